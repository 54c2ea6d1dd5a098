/*
 * Converts a column's display format to and from a Datapack container keyed by field name, and
 * predicts the byte size of that container's image; ToDatapack and ReadFrom use the same five
 * record names.
 */
#include "tables/ColumnTypes.h"

#include "datapack/Datapack.h"

Datapack ColumnFormat::ToDatapack() const
{
    Datapack dp(false);
    dp.AddString("Code", Code);
    dp.AddString("Formula", Formula);
    dp.AddInt32Vector("Theme", Theme);
    dp.AddString("Reference", Reference);
    dp.AddString("DisplayName", DisplayName);
    return dp;
}

// The constant includes the key lengths, so it must change whenever a record is added to or
// renamed in ToDatapack.
uint64_t ColumnFormat::ImageSize() const
{
    // 8 count + 48 positions + 5 record headers with their keys (81) + 8 Theme count.
    return 145 + Code.size() + Formula.size() + Reference.size() + DisplayName.size() + 4 * Theme.size();
}

void ColumnFormat::ReadFrom(Datapack& container)
{
    container.GetString("Code", Code);
    container.GetString("Formula", Formula);
    container.GetInt32Vector("Theme", Theme);
    container.GetString("Reference", Reference);
    container.GetString("DisplayName", DisplayName);
}
