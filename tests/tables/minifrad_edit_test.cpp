// Tables in their own files, row and column editing, building and combining.
#include "support/TableFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace fixture;
namespace fs = std::filesystem;

namespace
{
// A failed ToString shows as "<fail>", so it cannot be mistaken for any real cell text, including
// "NULL".
std::string Cell(const MiniFrad& t, int64_t col, int64_t row)
{
    std::string s;
    if (!t.ToString(col, row, s)) return "<fail>";
    return s;
}

// Reads the column from row 0 to NbRows - 1.
std::vector<std::string> Column(const MiniFrad& t, int64_t col)
{
    std::vector<std::string> out;
    for (int64_t r = 0; r < t.NbRows; ++r) out.push_back(Cell(t, col, r));
    return out;
}

// For a text column, the first 8 bytes of the cell slot hold the run's start offset in the cMint
// heap. memcpy reads them without assuming the slot is aligned.
uint64_t Offset(const MiniFrad& t, int64_t col, int64_t row)
{
    uint64_t o = 0;
    memcpy(&o, t.GetCTilePtr(row, col, 0), 8);
    return o;
}

// Exactly cMintSize bytes, so embedded or trailing zero bytes are kept.
std::string Heap(const MiniFrad& t) { return std::string((const char*)t.cMint, (size_t)t.cMintSize); }

using Rows = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

MiniFrad TwoTextColumns()
{
    // 'ab','c' and 'xyz','' laid out packed: heap "abcxyz".
    return MiniFrad::GenMiniFrad("t", {ck_Text, ck_Text}, Rows{{"ab", "xyz"}, {"c", ""}}, {"a", "b"});
}
}  // namespace

// A table created in a directory is backed by the files T.cTile and T.cMint, each starting at one
// byte.
TEST(TableFiles, NewInADirectory)
{
    TempDir dir;
    MiniFrad t;
    EXPECT_TRUE(t.New("T", dir.path));
    EXPECT_EQ(t.StorageKind, TileFiles);
    EXPECT_EQ(t.cTileSize, 1);
    EXPECT_EQ(t.cMintSize, 1);
    EXPECT_TRUE(t.Validate(true));
    EXPECT_EQ(fs::file_size(dir.path + "/T.cTile"), 1u);
    EXPECT_EQ(fs::file_size(dir.path + "/T.cMint"), 1u);

    // Columns and rows through the files.
    ASSERT_TRUE(t.Set(0, {"n", "s"}, {ck_Int, ck_Text}, {4, 100}));
    ASSERT_TRUE(t.AddRow({"7", "hello"}));
    ASSERT_TRUE(t.AddRow({"8", "you"}));
    EXPECT_EQ(Column(t, 1), (Strings{"hello", "you"}));
    EXPECT_TRUE(t.Validate(true));
    t.Clear();
    // The tile file keeps the 28 bytes written for the two rows after Clear.
    EXPECT_EQ(fs::file_size(dir.path + "/T.cTile"), 28u);

    // An existing pair is not truncated unless asked.
    MiniFrad again;
    // A refused New falls back to own buffers and leaves the existing files untouched.
    EXPECT_FALSE(again.New("T", dir.path));
    EXPECT_EQ(again.StorageKind, OwnBuffers);
    EXPECT_EQ(fs::file_size(dir.path + "/T.cTile"), 28u);
    MiniFrad replaced;
    // With the third argument true, the existing pair is truncated back to one byte each.
    EXPECT_TRUE(replaced.New("T", dir.path, true));
    EXPECT_EQ(fs::file_size(dir.path + "/T.cTile"), 1u);

    // Names that cannot be file names, and missing directories, leave own buffers.
    for (const char* bad : {"a/b", ".", "..", "../escape"})
    {
        MiniFrad b;
        EXPECT_FALSE(b.New(bad, dir.path)) << bad;
        EXPECT_EQ(b.StorageKind, OwnBuffers);
    }
    MiniFrad nul;
    // The embedded NUL is caught, so no file named after the text before it, "a", is created.
    EXPECT_FALSE(nul.New(std::string("a\0b", 3), dir.path));
    EXPECT_FALSE(fs::exists(dir.path + "/a"));
    MiniFrad missing;
    // The missing directory is not created, but Directory still records the path that was asked
    // for.
    EXPECT_FALSE(missing.New("T", dir.path + "/nope"));
    EXPECT_EQ(missing.StorageKind, OwnBuffers);
    EXPECT_EQ(missing.Directory, dir.path + "/nope");
    EXPECT_FALSE(fs::exists(dir.path + "/nope"));
    MiniFrad plain;
    EXPECT_TRUE(plain.New("T"));
    EXPECT_EQ(plain.StorageKind, OwnBuffers);
    EXPECT_EQ(plain.cTileSize, 0);
}

// Rename moves both files, possibly into another directory, and keeps the table writable. Each
// refusal leaves the name, the files and the cells as they were.
TEST(TableFiles, RenameAndCopy)
{
    TempDir dir;
    fs::create_directories(dir.path + "/other");
    MiniFrad t;
    ASSERT_TRUE(t.New("T", dir.path));
    ASSERT_TRUE(t.Set(0, {"n", "s"}, {ck_Int, ck_Text}, {4, 100}));
    ASSERT_TRUE(t.AddRow({"1", "one"}));
    ASSERT_TRUE(t.AddRow({"2", "two"}));

    ASSERT_TRUE(t.Rename("U", dir.path + "/other"));
    EXPECT_EQ(t.Name, "U");
    EXPECT_TRUE(fs::exists(dir.path + "/other/U.cTile"));
    EXPECT_TRUE(fs::exists(dir.path + "/other/U.cMint"));
    EXPECT_FALSE(fs::exists(dir.path + "/T.cTile"));
    EXPECT_EQ(Column(t, 1), (Strings{"one", "two"}));
    EXPECT_TRUE(t.AddRow({"3", "three"}));  // still writable

    // Onto another table's files, or to a bad name: refused, nothing moves, cells still read.
    std::ofstream(dir.path + "/V.cTile") << "keep";
    EXPECT_FALSE(t.Rename("V", dir.path));
    EXPECT_FALSE(t.Rename("a/b", dir.path));
    EXPECT_EQ(t.Name, "U");
    EXPECT_EQ(fs::file_size(dir.path + "/V.cTile"), 4u);
    EXPECT_EQ(Column(t, 1), (Strings{"one", "two", "three"}));
    // A move that fails keeps the pair where it was and the table readable.
    EXPECT_FALSE(t.Rename("W", dir.path + "/missing"));
    EXPECT_EQ(t.Name, "U");
    EXPECT_TRUE(fs::exists(dir.path + "/other/U.cTile"));
    EXPECT_EQ(Column(t, 1), (Strings{"one", "two", "three"}));

    bool copied = false;
    // A copy given a directory gets its own file pair and validates on its own.
    MiniFrad c = t.GenerateCopy("C", dir.path, copied);
    EXPECT_TRUE(copied);
    EXPECT_EQ(c.StorageKind, TileFiles);
    EXPECT_EQ(Column(c, 1), (Strings{"one", "two", "three"}));
    EXPECT_TRUE(c.Validate(true));

    // Linked tables are not renamed.
    MiniFrad src = MakeSample();
    Datapack dp = ToContainer(src);
    MiniFrad linked;
    ASSERT_TRUE(linked.Load(&dp, true));
    // A table loaded from a Datapack refuses to be renamed. An own-buffer table has no files to
    // move, so Rename only changes its name.
    EXPECT_FALSE(linked.Rename("X", dir.path));
    EXPECT_EQ(linked.Name, "Sample");
    MiniFrad own = MakeSample();
    EXPECT_TRUE(own.Rename("Y", "d"));
    EXPECT_EQ(own.Name, "Y");

    // A copy of a read-only table is a writable own-buffer table with the same cells.
    MiniFrad copy = linked.GenerateCopy("C2", "", copied);
    EXPECT_TRUE(copied);
    EXPECT_FALSE(copy.ReadOnly);
    EXPECT_EQ(copy.StorageKind, OwnBuffers);
    EXPECT_EQ(copy.ColFormat, linked.ColFormat);
    for (int64_t col = 0; col < 3; ++col) EXPECT_EQ(Column(copy, col), Column(linked, col));
    // One value for a three-column table is accepted; the remaining columns are filled with NULL.
    EXPECT_TRUE(copy.AddRow({"5"}));
}

// AddRow with no values makes a row of NULLs, and the heap stays at one byte. A value that does
// not read as its column's kind, such as "12abc" or "not a date", becomes NULL. Values beyond the
// column count are ignored.
TEST(TableEdit, AddRowFillsEveryColumn)
{
    MiniFrad t = MakeTable({"i", "t", "d"}, {ck_Int, ck_Text, ck_DateTime}, 0);
    ASSERT_TRUE(t.AddRow({}));
    EXPECT_EQ(t.cMintSize, 1);
    EXPECT_TRUE(t.ValueIsNull(0, 0));
    EXPECT_TRUE(t.ValueIsNull(1, 0));
    EXPECT_TRUE(t.ValueIsNull(2, 0));
    ASSERT_TRUE(t.AddRow({"12abc", "x", "2024-05-20"}));
    EXPECT_TRUE(t.ValueIsNull(0, 1));
    int64_t ns = 0;
    ASSERT_TRUE(t.ToInt64(2, 1, ns));
    // 1716163200000000000 is 2024-05-20 00:00:00 counted in nanoseconds from 1970-01-01.
    EXPECT_EQ(ns, 1716163200000000000);
    ASSERT_TRUE(t.AddRow({"-5", "yz", "not a date", "ignored"}));
    EXPECT_EQ(Column(t, 0), (Strings{"NULL", "NULL", "-5"}));
    EXPECT_EQ(Column(t, 1), (Strings{"NULL", "x", "yz"}));
    EXPECT_EQ(Column(t, 2)[2], "NULL");
    EXPECT_TRUE(t.Validate(true));

    MiniFrad two = TwoTextColumns();
    EXPECT_EQ(Heap(two), "abcxyz");
    // Q goes in after column 0's run, at offset 3, and the column 1 runs shift by one, so xyz
    // moves from 3 to 4. The empty text at 7 and RS also at 7 share a start because the empty run
    // has length 0.
    ASSERT_TRUE(two.AddRow({"Q", "RS"}));
    EXPECT_EQ(Heap(two), "abcQxyzRS");
    EXPECT_EQ(Offset(two, 0, 0), 0u);
    EXPECT_EQ(Offset(two, 0, 1), 2u);
    EXPECT_EQ(Offset(two, 0, 2), 3u);
    EXPECT_EQ(Offset(two, 1, 0), 4u);
    EXPECT_EQ(Offset(two, 1, 1), 7u);
    EXPECT_EQ(Offset(two, 1, 2), 7u);
    EXPECT_EQ(Column(two, 1), (Strings{"xyz", "", "RS"}));

    // Texts are cut to the column's size.
    MiniFrad sizes = MakeTable({"t", "img"}, {ck_Text, ck_Image}, 0);
    // The 70000-byte text is cut to 65535, and the image value to 1024.
    ASSERT_TRUE(sizes.AddRow({std::string(70000, 'a'), std::string(2000, 'b')}));
    EXPECT_EQ(Cell(sizes, 0, 0).size(), 65535u);
    EXPECT_EQ(Cell(sizes, 1, 0).size(), 1024u);
    // GenMiniFrad sizes the column to its longest value, 12, and later rows are cut to that size.
    MiniFrad gen = MiniFrad::GenMiniFrad("g", {ck_Text}, Rows{{"123456789012"}}, {});
    EXPECT_EQ(gen.ColSizes[0], 12);
    ASSERT_TRUE(gen.AddRow({"abcdefghijklmnop"}));
    EXPECT_EQ(Cell(gen, 0, 1), "abcdefghijkl");

    // Read-only tables are not edited.
    MiniFrad src = MakeSample();
    Datapack dp = ToContainer(src);
    MiniFrad ro;
    ASSERT_TRUE(ro.Load(&dp, true));
    EXPECT_FALSE(ro.AddRow({"1"}));
    EXPECT_FALSE(ro.DeleteRows({0}));
    EXPECT_FALSE(ro.DeleteColumns({0}));
    EXPECT_EQ(ro.NewColumn("x", ck_Int, 0), nullptr);
    EXPECT_EQ(ro.NbRows, 3);
    EXPECT_EQ(ro.NbCols, 3);
}

TEST(TableEdit, AddRowOnRunsThatShareBytes)
{
    // Another producer may let two columns point at the same heap bytes.
    MiniFrad t = MakeTable({"a", "b"}, {ck_Text, ck_Text}, 2);
    t.ResizeCMint(3);
    memcpy(t.cMint, "abc", 3);
    for (int64_t c = 0; c < 2; ++c)
    {
        SetTextSlot(t, c, 0, 0, 2);
        SetTextSlot(t, c, 1, 2, 1);
    }
    // The new row must give each column its own value while both shared runs still read "ab" and
    // "c".
    ASSERT_TRUE(t.AddRow({"x", "yz"}));
    EXPECT_EQ(Column(t, 0), (Strings{"ab", "c", "x"}));
    EXPECT_EQ(Column(t, 1), (Strings{"ab", "c", "yz"}));
    EXPECT_TRUE(t.Validate(true));
}

// DecreaseRows removes rows from the end, and 0 changes nothing. IncreaseRows appends rows and
// keeps the earlier cells. Negative counts fail. Removing every row leaves an empty tile block.
TEST(TableEdit, IncreaseAndDecreaseRows)
{
    MiniFrad t = MiniFrad::GenMiniFrad("t", {ck_Int, ck_Text, ck_Float},
                                       Rows{{"1", "a", "0.5"}, {"2", "bb", "1.5"}, {"3", "ccc", "2.5"}}, {});
    std::string heap = Heap(t);
    ASSERT_TRUE(t.DecreaseRows(0));
    EXPECT_EQ(t.NbRows, 3);
    ASSERT_TRUE(t.DecreaseRows(1));
    EXPECT_EQ(Column(t, 0), (Strings{"1", "2"}));
    EXPECT_EQ(Column(t, 1), (Strings{"a", "bb"}));
    EXPECT_EQ(Column(t, 2), (Strings{"0.5", "1.5"}));
    EXPECT_EQ(Heap(t), heap);  // removed texts stay
    ASSERT_TRUE(t.AddRow({"9", "z", "3"}));
    EXPECT_EQ(Column(t, 1), (Strings{"a", "bb", "z"}));
    EXPECT_EQ(Column(t, 2), (Strings{"0.5", "1.5", "3"}));
    ASSERT_TRUE(t.IncreaseRows(2));
    EXPECT_EQ(t.NbRows, 5);
    EXPECT_EQ(Column(t, 0)[2], "9");
    EXPECT_FALSE(t.IncreaseRows(-1));
    EXPECT_FALSE(t.DecreaseRows(-1));
    ASSERT_TRUE(t.DecreaseRows(t.NbRows));
    EXPECT_EQ(t.NbRows, 0);
    EXPECT_EQ(t.cTileSize, 0);
}

TEST(TableEdit, DeleteRowsAndColumns)
{
    MiniFrad t = MiniFrad::GenMiniFrad("t", {ck_Int, ck_Text, ck_Text},
                                       Rows{{"0", "a", "x"}, {"1", "bb", "yy"}, {"2", "ccc", "zzz"}}, {});
    // Out-of-range and negative indices are skipped and duplicates count once. So {5, -1, 5}
    // removes nothing and {1, 1} removes row 1 a single time.
    ASSERT_TRUE(t.DeleteRows({5, -1, 5}));
    EXPECT_EQ(t.NbRows, 3);
    ASSERT_TRUE(t.DeleteRows({1, 1}));
    EXPECT_EQ(Column(t, 0), (Strings{"0", "2"}));
    EXPECT_EQ(Column(t, 1), (Strings{"a", "ccc"}));
    EXPECT_EQ(Column(t, 2), (Strings{"x", "zzz"}));
    // The heap is compacted to the surviving runs, column by column: "a" and "ccc", then "x" and
    // "zzz".
    EXPECT_EQ(Heap(t), "acccxzzz");
    EXPECT_TRUE(t.Validate(true));

    MiniFrad c =
        MiniFrad::GenMiniFrad("c", {ck_Int, ck_Text, ck_Float, ck_Text},
                              Rows{{"1", "a", "0.5", "p"}, {"2", "bb", "1.5", "qq"}}, {"i", "s", "f", "u"});
    ASSERT_TRUE(c.DeleteColumns({}));
    EXPECT_EQ(c.NbCols, 4);
    // Only columns 0 and 1 exist among these indices, and each is removed once. The heap keeps
    // only the remaining text column's "p" and "qq".
    ASSERT_TRUE(c.DeleteColumns({1, 1, 0, 99, -3}));
    EXPECT_EQ(c.ColNames, (Strings{"f", "u"}));
    EXPECT_EQ(Column(c, 0), (Strings{"0.5", "1.5"}));
    EXPECT_EQ(Column(c, 1), (Strings{"p", "qq"}));
    EXPECT_EQ(Heap(c), "pqq");
    EXPECT_EQ(c.RowStride, 14);
    EXPECT_TRUE(c.Validate(true));

    MiniFrad a = MiniFrad::GenMiniFrad("a", {ck_Int}, Rows{{"1"}, {"2"}}, {});
    ASSERT_TRUE(a.DeleteAllRows());
    EXPECT_EQ(a.NbRows, 0);

    // DedupVector leaves the values sorted with repeats removed.
    std::vector<long> v{5, 1, 5, 3, 1};
    MiniFrad::DedupVector(v);
    EXPECT_EQ(v, (std::vector<long>{1, 3, 5}));
}

TEST(TableEdit, Columns)
{
    MiniFrad t = MiniFrad::GenMiniFrad("t", {ck_Int}, Rows{{"1"}, {"2"}, {"3"}, {"4"}}, {});
    // For a text column, a size of 0 or anything above 65535 becomes 65535. After each PopColumn,
    // the tile is resized to NbRows * RowStride to match the narrower rows.
    for (auto [size, expected] : {std::pair{0, 65535}, std::pair{70000, 65535}, std::pair{100, 100}})
    {
        ASSERT_NE(t.NewColumn("s", ck_Text, size), nullptr);
        EXPECT_EQ(t.ColSizes.back(), expected);
        t.PopColumn();
        t.ResizeCTile((uint64_t)(t.NbRows * t.RowStride));
    }
    // An int column keeps 4 bytes whatever size is asked, and an unknown kind, 21 here, yields
    // nullptr.
    ASSERT_NE(t.NewColumn("n", ck_Int, 100), nullptr);
    EXPECT_EQ(t.ColSizes.back(), 4);
    EXPECT_EQ(t.NewColumn("bad", 21, 0), nullptr);
    t.PopColumn();
    t.ResizeCTile((uint64_t)(t.NbRows * t.RowStride));

    Strings texts{"ab", "c"};
    // With fewer texts than rows, the third argument chooses NULL (true) or empty text (false) for
    // the remaining rows.
    ASSERT_TRUE(t.AddColumn("null", texts, true, 0));
    EXPECT_EQ(Column(t, 1), (Strings{"ab", "c", "NULL", "NULL"}));
    ASSERT_TRUE(t.AddColumn("empty", texts, false, 0));
    EXPECT_EQ(Column(t, 2), (Strings{"ab", "c", "", ""}));
    // 86400000000000 nanoseconds is one day, so the second value formats as 1970-01-02.
    std::vector<int64_t> ns{0, 86400000000000};
    ASSERT_TRUE(t.AddColumnDT("when", ns.data(), ns.size(), "yyyy-mm-dd"));
    EXPECT_EQ(Column(t, 3), (Strings{"1970-01-01", "1970-01-02", "NULL", "NULL"}));
    Strings dates{"2024-05-20", "junk", "5/6/50"};
    // An empty layout detects each value and writes it in the default layout. "junk" becomes NULL,
    // and "5/6/50" pivots to 1950.
    ASSERT_TRUE(t.AddColumnDT("parsed", dates, ""));
    EXPECT_EQ(Column(t, 4)[0], "2024-05-20 00:00:00.000000");
    EXPECT_EQ(Column(t, 4)[1], "NULL");
    EXPECT_EQ(Column(t, 4)[2], "1950-05-06 00:00:00.000000");
    EXPECT_EQ(Column(t, 4)[3], "NULL");
    EXPECT_FALSE(t.AddColumnDT("none", nullptr, 0, ""));
    EXPECT_TRUE(t.Validate(true));

    // Deleting a DATETIME column leaves no date spec on the column that moves into its place.
    ASSERT_TRUE(t.DeleteColumns({3, 4}));
    ASSERT_TRUE(t.AddColumnDT("d2", ns.data(), ns.size(), "dd/mm/yyyy"));
    // The pushed column lands at index 4, the place the second deleted DATETIME column held.
    t.PushColumn("x", ck_Int, 0);
    EXPECT_FALSE(t.DateSpecs[4].valid);
    t.PopColumn();
    // d2, now at index 3, still formats with its own dd/mm/yyyy layout.
    EXPECT_EQ(Column(t, 3)[1], "02/01/1970");
}

TEST(TableBuild, GenMiniFrad)
{
    // A short name list is completed with generated names ("Column1"), and a short row is padded
    // with NULL.
    MiniFrad t = MiniFrad::GenMiniFrad("t", {ck_Int, ck_Text}, Rows{{"1", "ab"}, {"x"}}, {"id"});
    EXPECT_EQ(t.ColNames, (Strings{"id", "Column1"}));
    EXPECT_EQ(Column(t, 0), (Strings{"1", "NULL"}));
    EXPECT_EQ(Column(t, 1), (Strings{"ab", "NULL"}));
    // The NULL text in row 1 starts right after "ab", at offset 2.
    EXPECT_EQ(Offset(t, 1, 1), 2u);
    EXPECT_EQ(t.cMintSize, 3);
    EXPECT_EQ(t.ColSizes[1], 4);

    // Extra names are kept in ColNames, but NbCols follows the list of kinds.
    MiniFrad none = MiniFrad::GenMiniFrad("n", {ck_Int, ck_Text}, Rows{}, {"a", "b", "extra"});
    EXPECT_EQ(none.NbRows, 0);
    EXPECT_EQ(none.NbCols, 2);
    EXPECT_EQ(none.ColNames.size(), 3u);
    EXPECT_EQ(none.cMintSize, 0);

    MiniFrad big = MiniFrad::GenMiniFrad("b", {ck_Text}, Rows{{std::string(100000, 'q')}}, {});
    EXPECT_EQ(big.ColSizes[0], 65535);
    EXPECT_EQ(Cell(big, 0, 0).size(), 65535u);

    // Each kind reads and writes its value back as text. BigFloat prints 1e300 as "1e+300". The
    // DATETIME value is detected, so 1:45 PM becomes 13:45 in the default layout.
    MiniFrad kinds =
        MiniFrad::GenMiniFrad("k", {ck_BigInt, ck_Float, ck_BigFloat, ck_DateTime, ck_Drop},
                              Rows{{"-9223372036854775807", "1.5", "1e300", "2024-05-20 1:45 PM", "x"}}, {});
    EXPECT_EQ(Column(kinds, 0)[0], "-9223372036854775807");
    EXPECT_EQ(Column(kinds, 1)[0], "1.5");
    EXPECT_EQ(Column(kinds, 2)[0], "1e+300");
    EXPECT_EQ(Column(kinds, 3)[0], "2024-05-20 13:45:00.000000");
    EXPECT_TRUE(kinds.Validate(true));
}

TEST(TableBuild, GenerateFromRowsAndMask)
{
    MiniFrad t =
        MiniFrad::GenMiniFrad("t", {ck_Int, ck_Text}, Rows{{"0", "a"}, {"1", "bb"}, {"2", "ccc"}}, {});
    std::vector<long> rows{2, 0, 2};
    // Rows are copied in the order given, repeats included, and each repeat gets its own heap
    // copy, which gives "cccaccc".
    MiniFrad g = t.GenerateFromRows<long>(rows.data(), rows.size(), "g", "");
    EXPECT_EQ(Column(g, 0), (Strings{"2", "0", "2"}));
    EXPECT_EQ(Column(g, 1), (Strings{"ccc", "a", "ccc"}));
    EXPECT_EQ(Heap(g), "cccaccc");
    EXPECT_TRUE(g.Validate(true));

    std::vector<long> bad{0, 3};
    // Any index outside 0 to NbRows - 1 yields an unloaded table with no rows.
    MiniFrad b = t.GenerateFromRows<long>(bad.data(), bad.size(), "b", "");
    EXPECT_FALSE(b.Loaded);
    EXPECT_EQ(b.NbRows, 0);
    std::vector<long> negative{-1};
    EXPECT_FALSE(t.GenerateFromRows<long>(negative.data(), 1, "b", "").Loaded);

    bool mask[3] = {false, false, false};
    // An all-false mask still gives a loaded table with the source's columns and zero rows.
    MiniFrad m = t.GenerateFromMask(mask, "m", "");
    EXPECT_TRUE(m.Loaded);
    EXPECT_EQ(m.NbRows, 0);
    EXPECT_EQ(m.NbCols, 2);
    mask[1] = true;
    TempDir dir;
    // Given a directory, the masked table is backed by its own files.
    MiniFrad f = t.GenerateFromMask(mask, "m", dir.path);
    EXPECT_EQ(f.StorageKind, TileFiles);
    EXPECT_EQ(Column(f, 1), (Strings{"bb"}));
}

TEST(TableBuild, Combine)
{
    MiniFrad a = MiniFrad::GenMiniFrad("a", {ck_Int, ck_Text, ck_Text},
                                       Rows{{"1", "x", "p"}, {"2", "yy", "q"}}, {"n", "s", "u"});
    MiniFrad b =
        MiniFrad::GenMiniFrad("b", {ck_Int, ck_Text, ck_Text},
                              Rows{{"3", "zzz", "r"}, {"4", "", "ss"}, {"5", "w", "t"}}, {"n", "s", "u"});
    a.ColSizes[1] = 10;
    b.ColSizes[1] = 20;
    // For each column, the larger of the two sizes is taken, so 10 against 20 gives 20.
    std::vector<int32_t> sizes = MiniFrad::CombineColSizes(a, b);
    EXPECT_EQ(sizes[0], 4);
    EXPECT_EQ(sizes[1], 20);

    // b's rows follow a's. The heap is laid out column by column: column 1 holds x, yy, zzz, empty
    // and w, 7 bytes in [0,7), and column 2 holds p, q, r, ss and t, 6 bytes in [7,13).
    MiniFrad c = MiniFrad::CombineToMiniFrad(a, b, "c");
    ASSERT_EQ(c.NbRows, 5);
    EXPECT_EQ(Column(c, 0), (Strings{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Column(c, 1), (Strings{"x", "yy", "zzz", "", "w"}));
    EXPECT_EQ(Column(c, 2), (Strings{"p", "q", "r", "ss", "t"}));
    EXPECT_EQ(c.GetCMintRange(1), (std::pair<uint64_t, uint64_t>{0, 7}));
    EXPECT_EQ(c.GetCMintRange(2), (std::pair<uint64_t, uint64_t>{7, 13}));
    EXPECT_TRUE(c.Validate(true));

    Datapack dp(false);
    ASSERT_TRUE(MiniFrad::CombineToDatapack(dp, a, b, "d"));
    MiniFrad back;
    ASSERT_TRUE(back.Load(&dp, true));
    EXPECT_EQ(back.Name, "d");
    EXPECT_EQ(Column(back, 1), (Strings{"x", "yy", "zzz", "", "w"}));
    EXPECT_EQ(Column(back, 2), (Strings{"p", "q", "r", "ss", "t"}));

    // Mismatches: nothing built, nothing written.
    MiniFrad other =
        MiniFrad::GenMiniFrad("o", {ck_Int, ck_Text, ck_Text}, Rows{{"1", "x", "p"}}, {"N", "s", "u"});
    // Column names must match exactly, so "N" against "n" refuses the combine.
    EXPECT_EQ(MiniFrad::CombineToMiniFrad(a, other, "c").NbCols, 0);
    MiniFrad kinds =
        MiniFrad::GenMiniFrad("o", {ck_Int, ck_Text, 12}, Rows{{"1", "x", "p"}}, {"n", "s", "u"});
    // A different kind in any column, 12 here, gives an empty size list.
    EXPECT_TRUE(MiniFrad::CombineColSizes(a, kinds).empty());
    Datapack untouched(false);
    EXPECT_FALSE(MiniFrad::CombineToDatapack(untouched, a, other, "d"));
    EXPECT_TRUE(untouched.records.empty());
    MiniFrad formats = MiniFrad::GenMiniFrad("f", {ck_Int, ck_Text, ck_Text}, Rows{}, {"n", "s", "u"});
    // A differing format code is enough to refuse, and the Datapack gets no records.
    formats.ColFormat[0].Code = "x";
    EXPECT_FALSE(MiniFrad::CombineToDatapack(untouched, a, formats, "d"));
    EXPECT_TRUE(untouched.records.empty());

    // A table with a damaged run is not combined.
    MiniFrad damaged =
        MiniFrad::GenMiniFrad("b", {ck_Int, ck_Text, ck_Text}, Rows{{"3", "zzz", "r"}}, {"n", "s", "u"});
    // The run in column 1, row 0 now starts 1000 bytes in, past the end of the heap.
    SetTextSlot(damaged, 1, 0, 1000, 3);
    EXPECT_EQ(MiniFrad::CombineToMiniFrad(a, damaged, "c").NbCols, 0);
    // An empty second table adds nothing.
    MiniFrad empty = MiniFrad::GenMiniFrad("e", {ck_Int, ck_Text, ck_Text}, Rows{}, {"n", "s", "u"});
    // The result holds a's cells unchanged.
    MiniFrad same = MiniFrad::CombineToMiniFrad(a, empty, "s");
    EXPECT_EQ(Column(same, 1), (Strings{"x", "yy"}));
}

TEST(TableEdit, EditingATableInsideAnOpenFile)
{
    TempDir dir;
    std::string path = dir.path + "/t.dp";
    MiniFrad src = MakeSample();
    bool written = false;
    src.ToDatapack("", path, written);
    ASSERT_TRUE(written);
    {
        Datapack dp(false);
        ASSERT_TRUE(dp.Open(path));
        MiniFrad t;
        // Loaded with false, the table is linked to the open Datapack, so edits go into the file
        // image.
        ASSERT_TRUE(t.Load(&dp, false));
        ASSERT_EQ(t.LinkedDatapack, &dp);
        // Growing the blocks resizes records inside the file image, which may move them all.
        ASSERT_TRUE(t.AddRow({"7", "a longer text than before", "2024-05-21"}));
        ASSERT_TRUE(t.DeleteRows({1}));
        EXPECT_EQ(Column(t, 1), (Strings{"ab", "", "a longer text than before"}));
        // The sync runs inside the scope, while dp is still alive.
        t.SyncDatapack();
    }
    // A separate Datapack reads the file back, showing that the edits reached the disk.
    Datapack in(true);
    ASSERT_TRUE(in.Read(path));
    MiniFrad back;
    ASSERT_TRUE(back.Load(&in, true));
    EXPECT_EQ(Column(back, 0), (Strings{"1", "-42", "7"}));
    EXPECT_EQ(Column(back, 1), (Strings{"ab", "", "a longer text than before"}));
    EXPECT_EQ(Column(back, 2), (Strings{"2024-05-20", "1970-01-01", "2024-05-21"}));
}
