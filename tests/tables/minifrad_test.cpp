// Column kinds, table layout, cell access and tables stored in a Datapack.
#include "support/TableFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace fixture;

namespace
{
// Copies exactly b.size bytes, so a text holding a zero byte keeps it; a null data pointer is read
// as an empty string.
std::string BufText(const AppCore::CharBuffer& b) { return std::string(b.data ? b.data : "", b.size); }

// The range is half-open: a pointer equal to block + size is outside.
bool Inside(const void* p, const char* block, uint64_t size)
{
    return (const char*)p >= block && (const char*)p < block + size;
}

// The sample's bytes laid out by hand: ints, text offsets, text lengths, date-times.
std::string SampleTileBytes()
{
    // The tile is column-major, and each column's block starts at its per-row offset times the row
    // count. For three rows: the INT block is 0..12, the TEXT offsets are 12..36, the TEXT lengths
    // are 36..42 and the DATETIME block is 42..66.
    std::string b(66, '\0');
    // Row 1 holds INT32_MIN, which the table reads as a NULL INT.
    int32_t ints[3] = {1, INT32_MIN, -42};
    // The text runs index a three-byte heap "ab\0". Row 0 is "ab" at 0 with length 2. Row 1 is the
    // single zero byte at 2, which reads as NULL. Row 2 has length 0 at offset 3, which is the
    // heap's end, and is an empty text rather than NULL.
    uint64_t offs[3] = {0, 2, 3};
    uint16_t lens[3] = {2, 1, 0};
    // The values are nanoseconds since the epoch. The first shows as 2024-05-20 in the round-trip
    // test, INT64_MIN is NULL, and 0 is the epoch itself.
    int64_t dts[3] = {1716163200000000000, INT64_MIN, 0};
    memcpy(&b[0], ints, 12);
    memcpy(&b[12], offs, 24);
    memcpy(&b[36], lens, 6);
    memcpy(&b[42], dts, 24);
    return b;
}

// Writes the header records and both blocks without going through MiniFrad, so tests can feed Load
// inconsistent tables. Every column gets size 300 and an empty format string.
Datapack HandLaidContainer(const std::string& tile, const std::string& mint, int64_t rows = 3,
                           std::vector<int32_t> kinds = {ck_Int, ck_Text, ck_DateTime},
                           std::vector<std::string> names = {"id", "name", "when"}, int64_t cols = INT64_MIN)
{
    Datapack dp(false);
    dp.AddString("Name", "Hand");
    // INT64_MIN is the "not given" default and stands for the number of kinds; an explicit count
    // lets NbCols disagree with the lists.
    dp.AddInt64("NbCols", cols != INT64_MIN ? cols : (int64_t)kinds.size());
    dp.AddInt64("NbRows", rows);
    dp.AddStringVector("ColNames", names);
    dp.AddInt32Vector("ColTypes", kinds);
    dp.AddInt32Vector("ColSizes", std::vector<int32_t>(kinds.size(), 300));
    dp.AddStringVector("ColFormat", std::vector<std::string>(kinds.size()));
    dp.AddBuffer("cTile", tile.data(), tile.size());
    dp.AddBuffer("cMint", mint.data(), mint.size());
    return dp;
}

// ToBuffer takes (col, row) and returns raw cell bytes: 4 for INT, 8 for DATETIME, and the run
// itself for TEXT. A NULL text comes back as its one zero byte and is not flagged in the buffer.
void ExpectSampleCells(const MiniFrad& t)
{
    AppCore::CharBuffer b;
    ASSERT_TRUE(t.ToBuffer(0, 0, b));
    ASSERT_EQ(b.size, 4u);
    int32_t i = 0;
    memcpy(&i, b.data, 4);
    EXPECT_EQ(i, 1);
    ASSERT_TRUE(t.ToBuffer(1, 0, b));
    EXPECT_EQ(BufText(b), "ab");
    ASSERT_TRUE(t.ToBuffer(1, 1, b));
    EXPECT_EQ(BufText(b), std::string(1, '\0'));
    ASSERT_TRUE(t.ToBuffer(1, 2, b));
    EXPECT_EQ(b.size, 0u);
    ASSERT_TRUE(t.ToBuffer(2, 0, b));
    ASSERT_EQ(b.size, 8u);
    int64_t ns = 0;
    memcpy(&ns, b.data, 8);
    EXPECT_EQ(ns, 1716163200000000000);

    // NULL comes from the per-kind markers: INT32_MIN, the lone zero-byte text and INT64_MIN. An
    // empty text and time 0 are ordinary values.
    EXPECT_FALSE(t.ValueIsNull(0, 0));
    EXPECT_TRUE(t.ValueIsNull(0, 1));
    EXPECT_TRUE(t.ValueIsNull(1, 1));
    EXPECT_FALSE(t.ValueIsNull(1, 2));
    EXPECT_TRUE(t.ValueIsNull(2, 1));
    EXPECT_FALSE(t.ValueIsNull(2, 2));
}
}  // namespace

TEST(ColumnTypes, LookupTable)
{
    // Entry ids equal their index, so a kind is valid only in 0..20; Load refuses kind 21 and kind
    // -1.
    ASSERT_EQ(column_types_lookup.size(), 21u);
    for (size_t i = 0; i < column_types_lookup.size(); ++i) EXPECT_EQ(column_types_lookup[i].id, (int32_t)i);
    EXPECT_EQ(column_types_lookup[0].name, "DROP");
    EXPECT_EQ(column_types_lookup[0].storageType, cs_Null);
    EXPECT_EQ(column_types_lookup[1].byteSize, 0);
    EXPECT_EQ(column_types_lookup[3].name, "BIG INT");
    EXPECT_EQ(column_types_lookup[3].storageName, "BIGINT");
    EXPECT_EQ(column_types_lookup[5].name, "BIG FLOAT");
    EXPECT_EQ(column_types_lookup[20].name, "DATETIME");
    // DATETIME shares BIGINT's storage type and its 8-byte width.
    EXPECT_EQ(column_types_lookup[20].storageType, column_types_lookup[3].storageType);
    EXPECT_EQ(column_types_lookup[20].byteSize, 8);
    EXPECT_EQ(column_types_lookup[7].byteSize, 1024);
    EXPECT_TRUE(column_types_lookup[7].isFileLink);
    EXPECT_EQ(column_types_lookup[7].suffix, "_ImagePath");
    EXPECT_EQ(column_types_lookup[6].byteSize, 65535);
    // A TEXT slot is an 8-byte heap offset plus a 2-byte length, so the TEXT column's stride is
    // 10.
    EXPECT_EQ(MiniFrad::TextStride[0] + MiniFrad::TextStride[1], 10);
}

TEST(ColumnFormat, ContainerImage)
{
    ColumnFormat f;
    Datapack dp = f.ToDatapack();
    EXPECT_EQ(dp.records.size(), 5u);
    // ImageSize predicts the container's stream size without building it, and must track
    // GetStreamSize exactly.
    EXPECT_EQ(dp.GetStreamSize(), 145u);
    EXPECT_EQ(f.ImageSize(), 145u);

    f.Code = "yyyy-mm-dd";
    f.Theme = {1, 2, 3};
    f.Reference = "A";
    f.DisplayName = "Date";
    Datapack full = f.ToDatapack();
    // The filled fields add 27 bytes over the empty image: 10 for the code, 12 for three int32
    // theme values, 1 for the reference and 4 for the display name.
    EXPECT_EQ(full.GetStreamSize(), 172u);
    EXPECT_EQ(f.ImageSize(), 172u);

    ColumnFormat back;
    // ReadFrom inverts ToDatapack field for field.
    back.ReadFrom(full);
    EXPECT_EQ(back, f);

    // A container without "Theme" still gives the other four fields.
    Datapack partial(false);
    partial.AddString("Code", "yyyy");
    partial.AddString("DisplayName", "D");
    ColumnFormat p;
    p.ReadFrom(partial);
    EXPECT_EQ(p.Code, "yyyy");
    EXPECT_EQ(p.DisplayName, "D");
    EXPECT_TRUE(p.Theme.empty());
}

TEST(MiniFrad, LayoutOfIntTextDatetime)
{
    MiniFrad t = MakeSample();
    // The INT column is 4 bytes, TEXT is 8+2 and DATETIME is 8. The per-row offsets accumulate to
    // {0,4,14}, the row stride is 22, and the tile is 22*3 = 66 bytes.
    EXPECT_EQ(t.ColStride, (std::vector<int32_t>{4, 10, 8}));
    EXPECT_EQ(t.ColOffsets, (std::vector<int32_t>{0, 4, 14}));
    EXPECT_EQ(t.RowStride, 22);
    EXPECT_EQ(t.cTileSize, 66);
    // GetCTilePtr(row, col, part) for row 2, TEXT, part 1 (lengths) is 4*3 for the column base,
    // plus 3*8 to skip the offsets, plus 2*2 for the row: 40.
    EXPECT_EQ(t.GetCTilePtr(2, 1, 1) - t.cTile, 40);
    EXPECT_EQ(t.GetCTilePtr(0, 1, 0) - t.cTile, 12);
    EXPECT_EQ(t.GetCTilePtr(1, 2, 0) - t.cTile, 50);
    // Only fixed-width kinds have their size forced to the width; the TEXT column keeps its
    // declared 300.
    EXPECT_EQ(t.ColSizes, (std::vector<int32_t>{4, 300, 8}));
    // A date spec is built only for the DATETIME column.
    EXPECT_TRUE(t.DateSpecs[2].valid);
    EXPECT_FALSE(t.DateSpecs[0].valid);
    EXPECT_EQ(std::string((char*)t.cTile, 66), SampleTileBytes());

    // An INT column's size follows its width whatever it held.
    t.ColSizes[0] = 100;
    t.SyncMetadata();
    EXPECT_EQ(t.ColSizes[0], 4);

    // A row or column outside the table, including negative, gives nullptr instead of a pointer.
    EXPECT_EQ(t.GetCTilePtr(3, 0), nullptr);
    EXPECT_EQ(t.GetCTilePtr(0, 3), nullptr);
    EXPECT_EQ(t.GetCTilePtr(-1, 0), nullptr);
    // ToBuffer (col, row) and GetCTilePtr (row, col) address the same cell.
    AppCore::CharBuffer b;
    ASSERT_TRUE(t.ToBuffer(2, 1, b));
    EXPECT_EQ(memcmp(b.data, t.GetCTilePtr(1, 2), 8), 0);
    ExpectSampleCells(t);
}

TEST(MiniFrad, CellReadersByClass)
{
    // Four rows, with a DROP column that holds no readable cells.
    MiniFrad t = MakeTable({"f", "d", "t", "x"}, {ck_Float, ck_BigFloat, ck_Text, ck_Drop}, 4);
    SetCell<float>(t, 0, 0, 2.9f);
    SetCell<float>(t, 0, 1, -2.9f);
    // 0xFFFFFFFF is the FLOAT NULL pattern, while 0x7FC00000 is an ordinary quiet NaN.
    SetCell<uint32_t>(t, 0, 2, 0xFFFFFFFFu);
    SetCell<uint32_t>(t, 0, 3, 0x7FC00000u);
    SetCell<double>(t, 1, 0, 1e300);
    SetCell<uint64_t>(t, 1, 1, ~0ull);
    SetTexts(t, 2, {std::string("a"), std::string("b"), std::string("c"), std::string("d")});

    int64_t i = 0;
    double d = 0;
    // Float-to-integer reads truncate toward zero: 2.9 gives 2 and -2.9 gives -2.
    ASSERT_TRUE(t.ToInt64(0, 0, i));
    EXPECT_EQ(i, 2);
    ASSERT_TRUE(t.ToInt64(0, 1, i));
    EXPECT_EQ(i, -2);
    ASSERT_TRUE(t.ToInt64(0, 2, i));
    // A NULL float reads as the BIGINT NULL, INT64_MIN.
    EXPECT_EQ(i, INT64_MIN);
    ASSERT_TRUE(t.ToInt64(1, 0, i));
    // 1e300 cannot fit in int64, and the read still succeeds but yields INT64_MIN.
    EXPECT_EQ(i, INT64_MIN);  // beyond int64
    ASSERT_TRUE(t.ToDouble(0, 0, d));
    EXPECT_FLOAT_EQ((float)d, 2.9f);

    EXPECT_TRUE(t.ValueIsNull(0, 2));
    EXPECT_FALSE(t.ValueIsNull(0, 3));  // a quiet NaN is a value
    EXPECT_TRUE(t.ValueIsNull(1, 1));
    EXPECT_FALSE(t.ValueIsNull(3, 0));
    EXPECT_FALSE(t.ValueIsNull(0, 4));

    // A reader refused by the column's kind still writes the NULL of its result type: the all-ones
    // double or INT64_MIN.
    d = 1;
    EXPECT_FALSE(t.ToDouble(2, 0, d));
    uint64_t bits = 0;
    memcpy(&bits, &d, 8);
    EXPECT_EQ(bits, ~0ull);
    EXPECT_FALSE(t.ToInt64(2, 0, i));
    EXPECT_EQ(i, INT64_MIN);
    AppCore::CharBuffer b;
    // ToBuffer refuses a DROP column, a row past the end and a column past the end.
    EXPECT_FALSE(t.ToBuffer(3, 0, b));
    EXPECT_FALSE(t.ToBuffer(0, 4, b));
    EXPECT_FALSE(t.ToBuffer(4, 0, b));
    // An out-of-range cell leaves the output untouched, unlike a kind mismatch.
    i = 7;
    EXPECT_FALSE(t.ToInt64(0, 4, i));
    EXPECT_EQ(i, 7);

    // DATETIME as a spreadsheet serial.
    MiniFrad dt = MakeTable({"when"}, {ck_DateTime}, 1);
    // 43200 s is half a day after the epoch, and 25569 is the spreadsheet serial of 1970-01-01.
    // The serial double is 25569.5, its integer form drops the fraction, and passing false returns
    // the raw nanoseconds.
    SetCell<int64_t>(dt, 0, 0, 43200000000000);
    ASSERT_TRUE(dt.ToDouble(0, 0, d, true));
    EXPECT_DOUBLE_EQ(d, 25569.5);
    ASSERT_TRUE(dt.ToInt64(0, 0, i, true));
    EXPECT_EQ(i, 25569);
    ASSERT_TRUE(dt.ToInt64(0, 0, i, false));
    EXPECT_EQ(i, 43200000000000);
}

TEST(MiniFrad, TextRunsAndSizes)
{
    // The last column uses kind 12, which stores its cells in the heap like TEXT.
    MiniFrad t = MakeTable({"n", "a", "b"}, {ck_Int, ck_Text, 12}, 6);
    // The heap is filled column by column. Column 1 takes 0..8, where "ab" is 0..2, "c" 2..3, ""
    // at 3, "def" 3..6, NULL's zero byte 6..7 and "g" 7..8. Column 2 then takes 8..15.
    SetTexts(t, 1,
             {std::string("ab"), std::string("c"), std::string(), std::string("def"), std::nullopt,
              std::string("g")});
    SetTexts(t, 2,
             {std::string("1"), std::string("22"), std::string("333"), std::string(), std::string(),
              std::string("4")});
    // Row bounds are inclusive and may come in either order. Rows 2..5 of column 1 span from the
    // empty text at 3 to the end of "g" at 8.
    EXPECT_EQ(t.GetCMintRange(1, 5, 2), t.GetCMintRange(1, 2, 5));
    EXPECT_EQ(t.GetCMintRange(1, 2, 5), (std::pair<uint64_t, uint64_t>{3, 8}));
    EXPECT_EQ(t.GetCMintRange(1), (std::pair<uint64_t, uint64_t>{0, 8}));
    // Bounds are clamped to the table. A range wholly past the end, or a column without a heap,
    // gives {0,0}.
    EXPECT_EQ(t.GetCMintRange(1, -5, 100), (std::pair<uint64_t, uint64_t>{0, 8}));
    EXPECT_EQ(t.GetCMintRange(1, 7, 9), (std::pair<uint64_t, uint64_t>{0, 0}));
    EXPECT_EQ(t.GetCMintRange(0), (std::pair<uint64_t, uint64_t>{0, 0}));
    EXPECT_EQ(t.GetCMintRange(2), (std::pair<uint64_t, uint64_t>{8, 15}));

    // -1 selects all rows. Each row is 4+10+10 = 24 tile bytes, and the heap is 15.
    EXPECT_EQ(t.GetSize(-1, -1), (std::pair<int64_t, int64_t>{6 * 24, 15}));
    EXPECT_EQ(t.GetSize(4, 1), t.GetSize(1, 4));
    // Rows 1..4 take 4*24 tile bytes and 5+5 heap bytes: column 1 spans 2..7 and column 2 spans
    // 9..14.
    EXPECT_EQ(t.GetSize(1, 4), (std::pair<int64_t, int64_t>{4 * 24, 10}));
    EXPECT_TRUE(t.Validate(true));

    // A last text run one byte past the heap fails the deep check only.
    SetTextSlot(t, 2, 5, 14, 2);
    EXPECT_TRUE(t.Validate(false));
    EXPECT_FALSE(t.Validate(true));
    AppCore::CharBuffer b;
    EXPECT_FALSE(t.ToBuffer(2, 5, b));
    // A run whose end wraps past 2^64 is refused too, and its cells are unreadable.
    SetTextSlot(t, 2, 5, UINT64_MAX, 2);
    EXPECT_FALSE(t.Validate(true));
    EXPECT_FALSE(t.ToBuffer(2, 5, b));
    uint16_t len = 99;
    // A failed GetCMintPtr leaves the length untouched, and a bad run is not reported as NULL.
    EXPECT_EQ(t.GetCMintPtr(5, 2, len), nullptr);
    EXPECT_EQ(len, 99);
    EXPECT_FALSE(t.ValueIsNull(2, 5));
    // One bad run empties the whole column's heap range.
    EXPECT_EQ(t.GetCMintRange(2), (std::pair<uint64_t, uint64_t>{0, 0}));
    ASSERT_NE(t.GetCMintPtr(0, 1, len), nullptr);
    EXPECT_EQ(len, 2);
}

TEST(MiniFrad, ValidateEdges)
{
    // With no rows, even a cleared name list passes the deep check.
    MiniFrad empty = MakeTable({"a"}, {ck_Int}, 0);
    empty.ColNames.clear();
    EXPECT_TRUE(empty.Validate(true));  // no rows: nothing to check

    // DROP and NULL columns pass the shallow check but fail the deep one once the table has rows.
    MiniFrad drops = MakeTable({"a", "b"}, {ck_Drop, ck_Null}, 3);
    EXPECT_TRUE(drops.Validate(false));
    EXPECT_FALSE(drops.Validate(true));

    MiniFrad t = MakeSample();
    EXPECT_TRUE(t.Validate(true));
    t.ColNames.pop_back();
    EXPECT_FALSE(t.Validate(false));
}

TEST(MiniFrad, ResizeByStorage)
{
    MiniFrad t = MakeSample();
    // Growing the heap keeps its existing bytes.
    EXPECT_TRUE(t.ResizeCMint(10));
    EXPECT_EQ(t.cMintSize, 10);
    EXPECT_EQ(memcmp(t.cMint, "ab", 2), 0);
    // A read-only table refuses both resizes and keeps its pointer and size.
    t.ReadOnly = true;
    uint8_t* tile = t.cTile;
    EXPECT_FALSE(t.ResizeCTile(5));
    EXPECT_FALSE(t.ResizeCMint(5));
    EXPECT_EQ(t.cTile, tile);
    EXPECT_EQ(t.cTileSize, 66);
    MiniFrad none;
    // A table that holds no tile cannot be resized.
    EXPECT_FALSE(none.ResizeCTile(5));
}

TEST(MiniFrad, MoveAndClear)
{
    MiniFrad a = MakeSample();
    // A move leaves the source unloaded, with no columns and no tile.
    MiniFrad b(std::move(a));
    EXPECT_FALSE(a.Loaded);
    EXPECT_EQ(a.NbCols, 0);
    EXPECT_EQ(a.cTile, nullptr);
    EXPECT_EQ(b.NbRows, 3);
    ExpectSampleCells(b);
    MiniFrad c;
    c = std::move(b);
    ExpectSampleCells(c);
    // Clear also drops the storage kind, the column formats and the tile buffer.
    c.Clear();
    EXPECT_EQ(c.StorageKind, NoStorage);
    EXPECT_TRUE(c.ColFormat.empty());
    EXPECT_EQ(c.TileBuffer.data, nullptr);
}

TEST(TableStorage, HandLaidFixtureLoadsLinked)
{
    std::string mint("ab\0", 3);
    Datapack dp = HandLaidContainer(SampleTileBytes(), mint);
    MiniFrad t;
    // A linked load points cTile into the container's own record instead of copying. It makes the
    // table read-only and, for a container that is not an open file image, leaves LinkedDatapack
    // null.
    ASSERT_TRUE(t.Load(&dp, true));
    EXPECT_TRUE(t.Loaded);
    EXPECT_TRUE(t.ReadOnly);
    EXPECT_EQ(t.StorageKind, LinkedToDatapack);
    EXPECT_EQ(t.LinkedDatapack, nullptr);
    EXPECT_EQ(t.Name, "Hand");
    uint64_t n = 0;
    char* rec = dp.GetBufferPtr("cTile", n);
    EXPECT_EQ((char*)t.cTile, rec);
    // Every cell of the linked table lies inside the cTile record.
    for (int64_t c = 0; c < 3; ++c)
        for (int64_t r = 0; r < 3; ++r) EXPECT_TRUE(Inside(t.GetCTilePtr(r, c), rec, n));
    ExpectSampleCells(t);
    EXPECT_EQ(t.ColFormat.size(), 3u);
    // A linked read-only table cannot resize, and its tile stays on the record.
    EXPECT_FALSE(t.ResizeCTile(10));
    EXPECT_EQ((char*)t.cTile, rec);
}

TEST(TableStorage, EmptyContainerLoadsAsEmptyTable)
{
    Datapack dp(false);
    MiniFrad t;
    // Load refuses a null container, but an empty one loads as a table with no rows or columns.
    EXPECT_FALSE(t.Load(nullptr, true));
    EXPECT_TRUE(t.Load(&dp, true));
    EXPECT_TRUE(t.Loaded);
    EXPECT_EQ(t.NbRows, 0);
    EXPECT_EQ(t.NbCols, 0);
    // A failed load of a loaded table clears it.
    MiniFrad s = MakeSample();
    // A failed load empties a table that was loaded before.
    EXPECT_FALSE(s.Load(nullptr, true));
    EXPECT_FALSE(s.Loaded);
    EXPECT_EQ(s.NbCols, 0);
}

TEST(TableStorage, BadTablesAreRefused)
{
    std::string tile = SampleTileBytes();
    std::string mint("ab\0", 3);
    auto offsetAt = [&](uint64_t v)
    {
        std::string b = tile;
        // Text offsets start at byte 12, so row 2's offset is at 12 + 2*8.
        memcpy(&b[12 + 16], &v, 8);  // row 2 offset of the text column
        return b;
    };
    auto lengthAt = [&](uint16_t v)
    {
        std::string b = tile;
        // Text lengths start at byte 36, so row 2's length is at 36 + 2*2.
        memcpy(&b[36 + 4], &v, 2);
        return b;
    };
    struct Case
    {
        const char* what;
        Datapack dp;
    };
    std::vector<Case> cases;
    cases.push_back({"cTile one byte short", HandLaidContainer(tile.substr(0, 65), mint)});
    cases.push_back({"cTile one byte long", HandLaidContainer(tile + "x", mint)});
    // With rows declared, a missing tile is an error.
    cases.push_back({"no cTile with rows", HandLaidContainer("", mint)});
    cases.push_back({"kind 21", HandLaidContainer(tile, mint, 3, {ck_Int, 21, ck_DateTime})});
    cases.push_back({"kind -1", HandLaidContainer(tile, mint, 3, {ck_Int, -1, ck_DateTime})});
    cases.push_back(
        {"NbCols beyond the kinds",
         HandLaidContainer(tile, mint, 3, {ck_Int, ck_Text, ck_DateTime}, {"id", "name", "when", "x"}, 4)});
    cases.push_back(
        {"names short", HandLaidContainer(tile, mint, 3, {ck_Int, ck_Text, ck_DateTime}, {"id"})});
    cases.push_back({"negative NbRows", HandLaidContainer(tile, mint, -3)});
    cases.push_back({"negative NbCols", HandLaidContainer(tile, mint, 3, {ck_Int, ck_Text, ck_DateTime},
                                                          {"id", "name", "when"}, -1)});
    // INT64_MAX/8 rows times the 22-byte stride overflows int64, and the load must catch that.
    cases.push_back({"NbRows overflowing the product", HandLaidContainer(tile, mint, INT64_MAX / 8)});
    // With a 2-byte heap, row 1's run 2..3 runs past its end.
    cases.push_back({"text run past cMint", HandLaidContainer(tile, mint.substr(0, 2))});
    // Length 1 at offset 3 reads one byte past the 3-byte heap.
    cases.push_back({"last length past cMint", HandLaidContainer(lengthAt(1), mint)});
    // Load rejects these offsets even with length 0, while offset 3, equal to the heap size, is
    // accepted.
    cases.push_back({"offset 2^64-1", HandLaidContainer(offsetAt(UINT64_MAX), mint)});
    cases.push_back({"offset past cMint", HandLaidContainer(offsetAt(4), mint)});
    for (Case& c : cases)
    {
        for (bool link : {true, false})
        {
            SCOPED_TRACE(std::string(c.what) + (link ? " linked" : " copied"));
            // Each case starts from a loaded table, to show that a refused load also clears it
            // whether linking or copying.
            MiniFrad t = MakeSample();
            EXPECT_FALSE(t.Load(&c.dp, link));
            EXPECT_FALSE(t.Loaded);
            EXPECT_EQ(t.NbCols, 0);
            EXPECT_EQ(t.NbRows, 0);
            EXPECT_EQ(t.cTile, nullptr);
            EXPECT_TRUE(t.ColNames.empty());
            EXPECT_EQ(t.StorageKind, NoStorage);
        }
    }
    // Header and lists alone, with no rows, load; 2 rows of one INT column need exactly 8 bytes.
    for (size_t size : {7u, 8u, 9u})
    {
        Datapack dp = HandLaidContainer(std::string(size, '\1'), "", 2, {ck_Int}, {"n"});
        MiniFrad t;
        EXPECT_EQ(t.Load(&dp, true), size == 8) << size;
    }
    // Zeroed TEXT slots mean offset 0 and length 0, which an empty heap accepts: 2*(4+10) = 28
    // bytes.
    Datapack twoCols = HandLaidContainer(std::string(28, '\0'), "", 2, {ck_Int, ck_Text}, {"n", "t"});
    MiniFrad t;
    EXPECT_TRUE(t.Load(&twoCols, true));
}

TEST(TableStorage, CopiedLoadOwnsItsBlocks)
{
    MiniFrad src = MakeSample();
    Datapack dp = ToContainer(src);
    MiniFrad t;
    // A copied load owns its blocks and stays writable. Overwriting the record afterwards does not
    // change its cells.
    ASSERT_TRUE(t.Load(&dp, false));
    EXPECT_EQ(t.StorageKind, OwnBuffers);
    EXPECT_FALSE(t.ReadOnly);
    uint64_t n = 0;
    char* rec = dp.GetBufferPtr("cTile", n);
    EXPECT_FALSE(Inside(t.cTile, rec, n));
    memset(rec, 0x55, n);
    ExpectSampleCells(t);
    EXPECT_EQ(t.ColFormat[2].Code, "yyyy-mm-dd");
    EXPECT_EQ(t.ColFormat[1].Theme, (std::vector<int32_t>{1, 2, 3}));
}

TEST(TableStorage, FileRoundTripReproducesTheTable)
{
    TempDir dir;
    std::string path = dir.path + "/sample.dp";
    MiniFrad src = MakeSample();
    bool written = false;
    {
        // With a path, the container writes the file and reports it through written. The scope
        // closes it before the file is read back.
        Datapack out = src.ToDatapack("", path, written);
        EXPECT_TRUE(written);
    }
    ASSERT_TRUE(Datapack::Validate(path));
    Datapack in(true);
    ASSERT_TRUE(in.Read(path));
    MiniFrad t;
    ASSERT_TRUE(t.Load(&in, true));
    EXPECT_EQ(t.Name, "Sample");
    EXPECT_EQ(t.ColNames, src.ColNames);
    EXPECT_EQ(t.ColTypes, src.ColTypes);
    EXPECT_EQ(t.ColSizes, src.ColSizes);
    EXPECT_EQ(t.ColFormat, src.ColFormat);
    EXPECT_EQ(t.cTileSize, src.cTileSize);
    EXPECT_EQ(t.cMintSize, src.cMintSize);
    ExpectSampleCells(t);
    std::string s;
    ASSERT_TRUE(t.ToString(2, 0, s));
    // The DATETIME column's own format code yyyy-mm-dd drives ToString.
    EXPECT_EQ(s, "2024-05-20");

    // Without a path the records are built in memory.
    Datapack mem = src.ToDatapack("Other", "", written);
    EXPECT_TRUE(written);
    EXPECT_EQ(mem.storageMode, OwnedRecords);
    MiniFrad m;
    ASSERT_TRUE(m.Load(&mem, true));
    EXPECT_EQ(m.Name, "Other");
    EXPECT_EQ(src.Name, "Sample");

    // A file that cannot be made is reported, and the records still exist in memory.
    Datapack failed = src.ToDatapack("", dir.path + "/missing/dir/x.dp", written);
    EXPECT_FALSE(written);
    MiniFrad f;
    EXPECT_TRUE(f.Load(&failed, true));
    ExpectSampleCells(f);
}

TEST(TableStorage, LoadFromAnOpenImageLinksWritably)
{
    TempDir dir;
    std::string path = dir.path + "/sample.dp";
    {
        MiniFrad src = MakeSample();
        bool ok = false;
        src.ToDatapack("", path, ok);
        ASSERT_TRUE(ok);
    }
    Datapack dp(false);
    ASSERT_TRUE(dp.Open(path));
    // Open maps the file as an image rather than reading it into owned records.
    ASSERT_EQ(dp.storageMode, ImageInFile);
    MiniFrad t;
    // From an open image, even a non-linking load links writably and remembers the container.
    ASSERT_TRUE(t.Load(&dp, false));
    EXPECT_EQ(t.LinkedDatapack, &dp);
    EXPECT_FALSE(t.ReadOnly);
    t.ColNames[0] = "identifier";
    // SyncDatapack rewrites the header records, and the table must re-fetch its block pointers in
    // case the records moved.
    t.SyncDatapack();
    ExpectSampleCells(t);  // block pointers follow a record move
    std::vector<std::string> names;
    ASSERT_TRUE(dp.GetStringVector("ColNames", names));
    EXPECT_EQ(names[0], "identifier");
    // Reading the file again shows the rename reached the file itself.
    dp.ClearAll();
    Datapack again(true);
    ASSERT_TRUE(again.Read(path));
    MiniFrad r;
    ASSERT_TRUE(r.Load(&again, true));
    EXPECT_EQ(r.ColNames[0], "identifier");
    ExpectSampleCells(r);
}

TEST(TableStorage, WritersAndPreAllocation)
{
    MiniFrad t = MakeTable({"a", "bc"}, {ck_Int, ck_Text}, 0, "T1");
    // Only one column format is set, so the sizes below are not per column.
    t.ColFormat.resize(1);
    t.ColNames = {"a", "bc"};
    // Each entry is a record name and its reserved byte size, in a fixed order of nine.
    auto info = t.PreAllocateInfo("");
    ASSERT_EQ(info.size(), 9u);
    EXPECT_EQ(std::get<0>(info[3]), "ColNames");
    EXPECT_EQ(std::get<2>(info[3]), 35u);
    // The ColFormat record holds one default format image of 145 bytes plus 24 more.
    EXPECT_EQ(std::get<2>(info[6]), 16u + 8 + 145);
    EXPECT_EQ(std::get<2>(info[0]), 2u);
    // The Name record's size follows the name argument ("T1" is 2 bytes, "Longer" is 6), and an
    // empty argument means the table's own name.
    EXPECT_EQ(std::get<2>(t.PreAllocateInfo("Longer")[0]), 6u);

    Datapack dp(false);
    EXPECT_TRUE(t.AddToDatapack(dp, "T2"));
    std::string name;
    ASSERT_TRUE(dp.GetString("Name", name));
    EXPECT_EQ(name, "T2");
    EXPECT_EQ(t.Name, "T1");
    Datapack view(true);
    // A container built with true refuses the write and gains no records.
    EXPECT_FALSE(t.AddToDatapack(view, ""));
    EXPECT_TRUE(view.records.empty());
}

TEST(TableStorage, LinkToDatapackReservesBlocks)
{
    MiniFrad t = MakeSample();
    Datapack dp(false);
    dp.PreAllocate({}, "");
    // Linking reserves tile and heap records of the table's sizes and points the table at them
    // writably. The bytes are then filled in directly.
    ASSERT_TRUE(t.LinkToDatapack(dp, ""));
    EXPECT_FALSE(t.ReadOnly);
    EXPECT_EQ(t.StorageKind, LinkedToDatapack);
    uint64_t n = 0;
    EXPECT_EQ((char*)t.cTile, dp.GetBufferPtr("cTile", n));
    EXPECT_EQ(n, 66u);
    // Fill the reserved records and read the table back through a load.
    MiniFrad src = MakeSample();
    memcpy(t.cTile, src.cTile, 66);
    memcpy(t.cMint, src.cMint, 3);
    MiniFrad back;
    ASSERT_TRUE(back.Load(&dp, true));
    ExpectSampleCells(back);

    MiniFrad bad = MakeSample();
    bad.ColNames.pop_back();
    Datapack other(false);
    // A table failing validation is refused before any record is added.
    EXPECT_FALSE(bad.LinkToDatapack(other, ""));
    EXPECT_TRUE(other.records.empty());
}

TEST(TableStorage, Views)
{
    MiniFrad t = MakeTable({"n", "s"}, {ck_Int, ck_Text}, 10);
    std::vector<std::optional<std::string>> texts;
    for (int r = 0; r < 10; ++r)
    {
        SetCell<int32_t>(t, 0, r, r * 10);
        // Row 2 is "ab", row 3 is empty, row 4 is "xyz" and every other row is "q".
        texts.push_back(r == 3 ? std::string() : std::string(r == 2 ? "ab" : r == 4 ? "xyz" : "q"));
    }
    SetTexts(t, 1, texts);

    // The view covers the half-open span between the two bounds, taken in either order: (5,2)
    // gives rows 2..4, or 3 rows starting at 2.
    Datapack v = t.GetViewDatapack(5, 2, "");
    int64_t x = 0;
    ASSERT_TRUE(v.GetInt64("NbRows", x));
    EXPECT_EQ(x, 3);
    ASSERT_TRUE(v.GetInt64("ViewStart", x));
    EXPECT_EQ(x, 2);
    ASSERT_TRUE(v.GetInt64("NbRowsTotal", x));
    EXPECT_EQ(x, 10);
    MiniFrad view;
    ASSERT_TRUE(view.Load(&v, true));
    // Only the view rows' texts are copied, "ab"+""+"xyz" = 5 bytes, with offsets rebased to 0, 2,
    // 2.
    EXPECT_EQ(view.cMintSize, 5);
    EXPECT_EQ(view.GetCMintRange(1), (std::pair<uint64_t, uint64_t>{0, 5}));
    std::string s;
    ASSERT_TRUE(view.ToString(1, 0, s));
    EXPECT_EQ(s, "ab");
    ASSERT_TRUE(view.ToString(1, 1, s));
    EXPECT_EQ(s, "");
    ASSERT_TRUE(view.ToString(1, 2, s));
    EXPECT_EQ(s, "xyz");
    ASSERT_TRUE(view.ToString(0, 2, s));
    // View row 2 is table row 4, so it holds 40.
    EXPECT_EQ(s, "40");
    uint64_t offs[3];
    for (int r = 0; r < 3; ++r) memcpy(&offs[r], view.GetCTilePtr(r, 1, 0), 8);
    EXPECT_EQ(offs[0], 0u);
    EXPECT_EQ(offs[1], 2u);
    EXPECT_EQ(offs[2], 2u);

    // Bounds are clamped: (2,100) keeps rows 2..9.
    Datapack all = t.GetViewDatapack(2, 100, "");
    ASSERT_TRUE(all.GetInt64("NbRows", x));
    EXPECT_EQ(x, 8);
    // A span past the end gives zero rows and empty blocks, which still load.
    Datapack none = t.GetViewDatapack(12, 15, "");
    ASSERT_TRUE(none.GetInt64("NbRows", x));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(none.GetRecordValueSize("cTile"), 0u);
    EXPECT_EQ(none.GetRecordValueSize("cMint"), 0u);
    MiniFrad empty;
    EXPECT_TRUE(empty.Load(&none, true));
}
