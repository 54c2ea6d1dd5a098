// The text the grid shows for a cell, by the storage kind of its column.
#include <cstring>

#include <gtest/gtest.h>

#include "app/TUI_DataSheet.h"
#include "app/user_AppDataIO.h"
#include "foundation/Conversion.h"
#include "uilib/UIClipboard.h"

namespace
{

struct Cell
{
    bool ok;
    std::string text;
    int colour;
};

struct Sheet : AppCore::DataSheet
{
    Sheet() : TUI_PaneBase(nullptr), SheetStateBase(nullptr, 1), DataSheet(nullptr) {}
    Cell Get(int64_t col, int64_t row)
    {
        Cell c{false, "x", 7};
        c.ok = GetCellData(col, row, c.text, c.colour);
        return c;
    }
};

// Columns: INT, BIG INT, FLOAT, BIG FLOAT, TEXT, DATETIME (no code), DATETIME ("dd/mm/yyyy"),
// DATETIME (a code that does not parse), NULL.
MiniFrad SampleTable()
{
    std::vector<int32_t> types = {ck_Int,      ck_BigInt,   ck_Float,    ck_BigFloat, ck_Text,
                                  ck_DateTime, ck_DateTime, ck_DateTime, ck_Null};
    std::vector<std::vector<std::string>> rows = {
        {"-2147483647", "9007199254740993", "0.1", "0.30000000000000004", "caf\xC3\xA9\ttab\n",
         "2024-03-05 07:08:09.123456", "2024-03-05 07:08:09", "2024-03-05", ""},
        {"", "", "", "", "", "", "", ""},  // NULL numbers, an empty text, NULL date-times
        {"42", "-5", "1e30", "2.5", "NULL", "1970-01-01 00:00:00", "1999-12-31 23:59:59", "1999-12-31"},
        {"-2147483648", "0", "-0.5", "-1e-300"},  // the text cells of this row are NULL
    };
    MiniFrad t = MiniFrad::GenMiniFrad("T", types, rows, {});
    t.ColFormat[6].Code = "dd/mm/yyyy";
    t.ColFormat[7].Code = "not a format";
    t.SyncMetadata();
    return t;
}

}  // namespace

TEST(SheetCellText, ByStorageKind)
{
    Sheet s;
    s.table = SampleTable();
    s.table.Loaded = true;
    struct Case
    {
        int64_t col, row;
        std::string text;
        int colour;
    } cases[] = {
        {0, 0, "-2147483647", -1},
        {0, 1, "NULL", 0},
        {0, 3, "NULL", 0},
        {0, 2, "42", -1},
        {1, 0, "9007199254740993", -1},
        {1, 1, "NULL", 0},
        {2, 0, "0.1", -1},
        {2, 2, "1e+30", -1},
        {2, 1, "NULL", 0},
        {3, 0, "0.3", -1},
        {3, 3, "-0", -1},
        {3, 1, "NULL", 0},
        // Control and non-ASCII bytes are shown as [XX].
        {4, 0, "caf[C3][A9][09]tab[0A]", -1},
        {4, 1, "", 0},                            // an empty text
        {4, 3, "NULL", 0},                        // one byte 0
        {4, 2, "NULL", -1},                       // the four letters: drawn the same
        {5, 0, "2024-03-05 07:08:09.123456", 0},  // no code: the default format
        {5, 2, "1970-01-01 00:00:00.000000", 0},
        {5, 1, "NULL", 0},
        {6, 2, "31/12/1999", 0},                  // the column's own format
        {7, 2, "1999-12-31 00:00:00.000000", 0},  // a code that does not parse: the default
    };
    for (const Case& c : cases)
    {
        Cell got = s.Get(c.col, c.row);
        EXPECT_TRUE(got.ok) << c.col << "," << c.row;
        EXPECT_EQ(got.text, c.text) << c.col << "," << c.row;
        EXPECT_EQ(got.colour, c.colour) << c.col << "," << c.row;
    }
}

TEST(SheetCellText, UnreadableCellsGiveFalse)
{
    Sheet s;
    EXPECT_FALSE(s.Get(0, 0).ok);  // nothing loaded
    s.table = SampleTable();
    s.table.Loaded = true;
    for (auto [col, row] :
         std::vector<std::pair<int64_t, int64_t>>{{8, 0}, {-1, 0}, {9, 0}, {0, -1}, {0, 4}, {0, INT64_MAX}})
    {
        Cell c = s.Get(col, row);
        EXPECT_FALSE(c.ok) << col << "," << row;
        EXPECT_EQ(c.text, "");
        EXPECT_EQ(c.colour, 0);
    }
}

TEST(SheetCellText, LinkedFromAContainerLikeAnOpenFile)
{
    Datapack dp(false);
    ASSERT_TRUE(SampleTable().AddToDatapack(dp));
    Sheet s;
    ASSERT_TRUE(s.table.Load(&dp, true));
    EXPECT_EQ(s.Get(6, 0).text, "05/03/2024");
    EXPECT_EQ(s.Get(4, 0).text, "caf[C3][A9][09]tab[0A]");
}

TEST(SheetCellText, CopyingOneCellAlsoKeepsItsBytes)
{
    AppCore::AppDataIO app("dpviewer");
    Sheet s;
    s.appData = &app;
    s.table = SampleTable();
    s.table.Loaded = true;
    s.rowCount = s.table.NbRows;
    s.columnCount = s.table.NbCols;
    std::string clip;
    UILib::UISetClipboardBackend({[&] { return clip.c_str(); }, [&](const char* t) { clip = t; }});
    testing::internal::CaptureStdout();

    s.cellRects = {{0, 0, 0, 0}};
    s.SD_CopySelection([&](uint64_t r, uint64_t c) { return s.CopyCellText(r, c); });
    EXPECT_EQ(clip, "-2147483647");
    ASSERT_EQ(app.clipboard.size, 4u);
    int32_t v;
    memcpy(&v, app.clipboard.data, 4);
    EXPECT_EQ(v, -2147483647);

    app.clipboard.Clear();
    s.cellRects = {{4, 0, 4, 0}};
    s.SD_CopySelection([&](uint64_t r, uint64_t c) { return s.CopyCellText(r, c); });
    EXPECT_EQ(clip, "caf[C3][A9][09]tab[0A]");
    EXPECT_EQ(std::string(app.clipboard.data, app.clipboard.size), "caf\xC3\xA9\ttab\n");

    app.clipboard.Clear();
    s.cellRects = {{0, 0, 1, 0}};
    s.SD_CopySelection([&](uint64_t r, uint64_t c) { return s.CopyCellText(r, c); });
    EXPECT_EQ(clip, "-2147483647\t9007199254740993");
    EXPECT_EQ(app.clipboard.size, 0u);  // two cells: no bytes
    testing::internal::GetCapturedStdout();
    UILib::UISetClipboardBackend({});
}
