// Loads a table from a fuzzed Datapack image, linked and copied, and reads every cell; also
// feeds the bytes to the date-time readers.
#include "tables/MiniFrad.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// Reads every cell, with at most 100000 cells in all. The counter is not reset per column, so once
// the cap is hit later columns read no rows, though each still gets its GetCMintRange call.
void ReadAll(const MiniFrad& t)
{
    AppCore::CharBuffer buf;
    std::string text;
    int64_t cells = 0;
    for (int64_t c = 0; c < t.NbCols; ++c)
    {
        for (int64_t r = 0; r < t.NbRows && cells < 100000; ++r, ++cells)
        {
            t.ToBuffer(c, r, buf);
            t.ToString(c, r, text);
            t.ValueIsNull(c, r);
            double d;
            int64_t i;
            t.ToDouble(c, r, d, true);
            t.ToInt64(c, r, i, true);
            uint16_t len;
            // GetCMintPtr takes the row first, unlike the getters above.
            t.GetCMintPtr(r, c, len);
        }
        t.GetCMintRange((uint64_t)c);
    }
    t.GetSize(0, t.NbRows - 1);
    t.LogRows(20, "fuzz", true);
    t.LogInfo();
    if (t.NbRows > 0 && t.NbRows < 4096)
    {
        // Builds a view Datapack of rows from a third of the way in and loads it back as a table.
        Datapack view = t.GetViewDatapack(t.NbRows / 3, t.NbRows, "");
        MiniFrad v;
        v.Load(&view, true);
    }
}
// Edits a writable copy: every edit must keep the table readable, whatever its heap held.
void EditAll(MiniFrad& t)
{
    // Tables whose cTileSize or cMintSize exceed 1 MiB are skipped, which bounds the cost of
    // combining and copying.
    if (t.cTileSize > (1 << 20) || t.cMintSize > (1 << 20)) return;
    MiniFrad both = MiniFrad::CombineToMiniFrad(t, t, "both");
    ReadAll(both);
    Datapack dp(false);
    MiniFrad::CombineToDatapack(dp, t, t, "dp");
    MiniFrad copy = t.GenerateCopy("copy", "");
    // Adds one full row of four texts, then an empty one.
    copy.AddRow({"1", "text", "2024-05-20 13:45", "0.5"});
    copy.AddRow({});
    // Deletes the first row and the middle row.
    copy.DeleteRows({0, copy.NbRows / 2});
    std::vector<std::string> texts{"a", "bc"};
    copy.AddColumn("added", texts, true, 0);
    copy.AddColumnDT("when", texts, "yyyy-mm-dd");
    // Deletes the first column and the second-to-last column.
    copy.DeleteColumns({0, copy.NbCols - 2});
    copy.IncreaseRows(2);
    copy.DecreaseRows(3);
    ReadAll(copy);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> bytes(data, data + size);
    Datapack viewed(true);
    if (viewed.LoadStream(bytes.data(), bytes.size()))
    {
        MiniFrad t;
        // Tables loaded with true are only read; only the table loaded with false below is edited.
        if (t.Load(&viewed, true)) ReadAll(t);
    }
    Datapack owned(false);
    if (owned.LoadStream(bytes.data(), bytes.size()))
    {
        MiniFrad t;
        if (t.Load(&owned, false))
        {
            ReadAll(t);
            EditAll(t);
        }
    }

    IO_Datetimes::DatetimeParser p{};
    int32_t pos = 0;
    // When a date-time is detected, it is converted to nanoseconds and back.
    if (p.DetectDatetime((const char*)data, size, pos))
    {
        int64_t ns = 0;
        p.value.ToDatetime64_ns(ns);
        p.value.FromDatetime64_ns(ns);
    }
    IO_Datetimes::DatetimeParser q{};
    // The format spec is built from the first 32 input bytes at most. The same bytes are then
    // parsed with it, and p.value, which is default when nothing was detected, is formatted with
    // it.
    std::string code((const char*)data, size < 32 ? size : 32);
    q.spec.Set(code);
    q.spec.Description();
    pos = 0;
    q.ParseToDatetime((const char*)data, size, pos);
    q.spec.DatetimeToString(p.value);
    return 0;
}
