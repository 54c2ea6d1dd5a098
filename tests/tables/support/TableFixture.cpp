/*
 * Builds small in-memory tables for tests. MakeTable lays out the columns and a zeroed cell tile;
 * SetCell writes fixed-size cells, and SetTexts appends text bytes to the heap while each text
 * cell keeps an offset and a length. MakeSample combines these into a three-row table. ToContainer
 * serialises a table into a Datapack, and TempDir gives file tests a fresh temporary directory.
 */
#include "support/TableFixture.h"

#include <filesystem>
#include <random>

namespace fixture
{

MiniFrad MakeTable(const std::vector<std::string>& names, const std::vector<int32_t>& kinds, int64_t rows,
                   const std::string& name)
{
    MiniFrad t;
    t.Name = name;
    t.NbCols = (int64_t)kinds.size();
    t.NbRows = rows;
    t.ColNames = names;
    t.ColTypes = kinds;
    t.ColSizes.assign(kinds.size(), 0);
    // Each column's width comes from its kind's byteSize in column_types_lookup.
    for (size_t c = 0; c < kinds.size(); ++c) t.ColSizes[c] = column_types_lookup[kinds[c]].byteSize;
    t.StorageKind = OwnBuffers;
    t.Loaded = true;
    t.SyncMetadata();
    // The tile is sized as rows times RowStride, and RowStride is read only after SyncMetadata has
    // run on the new columns.
    t.ResizeCTile((uint64_t)(rows * t.RowStride));
    // A table with zero rows has no tile bytes, so there is nothing to clear.
    if (t.cTileSize) memset(t.cTile, 0, (size_t)t.cTileSize);
    return t;
}

void SetTextSlot(MiniFrad& t, int64_t col, int64_t row, uint64_t offset, uint16_t length)
{
    // Slot 0 of a text cell takes the 8-byte heap offset and slot 1 the 2-byte length.
    memcpy(t.GetCTilePtr(row, col, 0), &offset, 8);
    memcpy(t.GetCTilePtr(row, col, 1), &length, 2);
}

void SetTexts(MiniFrad& t, int64_t col, const std::vector<std::optional<std::string>>& texts)
{
    for (size_t r = 0; r < texts.size(); ++r)
    {
        // A NULL text is stored as one zero byte (length 1), while an empty string stores no bytes
        // (length 0), so the two stay apart.
        std::string bytes = texts[r] ? *texts[r] : std::string(1, '\0');
        // Each text starts at the current heap end, so the texts are packed in row order; for
        // "ab", NULL and "" that gives offsets 0, 2 and 3 with lengths 2, 1 and 0.
        uint64_t at = (uint64_t)t.cMintSize;
        t.ResizeCMint(at + bytes.size());
        if (!bytes.empty()) memcpy(t.cMint + at, bytes.data(), bytes.size());
        SetTextSlot(t, col, (int64_t)r, at, (uint16_t)bytes.size());
    }
}

MiniFrad MakeSample()
{
    MiniFrad t = MakeTable({"id", "name", "when"}, {ck_Int, ck_Text, ck_DateTime}, 3, "Sample");
    // The text column's width and the formats are changed after MakeTable, so SyncMetadata runs
    // again below.
    t.ColSizes[1] = 300;
    t.ColFormat[2].Code = "yyyy-mm-dd";
    t.ColFormat[2].DisplayName = "When";
    t.ColFormat[1].Theme = {1, 2, 3};
    t.SyncMetadata();
    SetCell<int32_t>(t, 0, 0, 1);
    // Row 1 holds the type minimums, which the header describes as the NULL row.
    SetCell<int32_t>(t, 0, 1, INT32_MIN);
    SetCell<int32_t>(t, 0, 2, -42);
    SetTexts(t, 1, {std::string("ab"), std::nullopt, std::string()});
    SetCell<int64_t>(t, 2, 0, 1716163200000000000);
    SetCell<int64_t>(t, 2, 1, INT64_MIN);
    SetCell<int64_t>(t, 2, 2, 0);
    return t;
}

Datapack ToContainer(const MiniFrad& t)
{
    Datapack dp(false);
    t.AddToDatapack(dp, "");
    return dp;
}

TempDir::TempDir()
{
    std::random_device rd;
    // A random number in the name keeps runs apart, though it does not guarantee uniqueness.
    path = (std::filesystem::temp_directory_path() / ("dpv-tables-" + std::to_string(rd()))).string();
    std::filesystem::create_directories(path);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ec);
}

}  // namespace fixture
