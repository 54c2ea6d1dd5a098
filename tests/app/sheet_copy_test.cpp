// Which selections copy as a table, the console word each case prints, and the exact text.
#include <gtest/gtest.h>

#include "app/Block_SheetState.h"
#include "uilib/UIClipboard.h"

using AppCore::SheetRange;
using AppCore::SheetRect;

namespace
{

struct Sheet : AppCore::SheetStateBase
{
    Sheet() : TUI_PaneBase(nullptr), SheetStateBase(nullptr, 1)
    {
        columnCount = 5;
        rowCount = 6;
        columnNames = {"a", "b", "c", "d", "e"};
    }
};

struct Copy : testing::Test
{
    std::string clip = "<untouched>";
    void SetUp() override
    {
        UILib::UISetClipboardBackend({[this] { return clip.c_str(); }, [this](const char* t) { clip = t; }});
    }
    void TearDown() override { UILib::UISetClipboardBackend({}); }
    // Runs the copy; returns {result, console line}.
    std::pair<bool, std::string> Run(Sheet& s, AppCore::SheetCellText text = Cell)
    {
        testing::internal::CaptureStdout();
        bool ok = s.SD_CopySelection(text);
        return {ok, testing::internal::GetCapturedStdout()};
    }
    static std::string Cell(uint64_t row, uint64_t col)
    {
        return "r" + std::to_string(row) + "c" + std::to_string(col);
    }
};

}  // namespace

TEST_F(Copy, RefusalsLeaveTheClipboardAlone)
{
    struct Case
    {
        std::vector<SheetRect> rects;
        std::vector<SheetRange> cols, rows;
        std::string word;
    } cases[] = {
        {{}, {{0, 1}}, {{2, 2}}, "EXIT MULTI COL & ROW\n"},
        {{{0, 0, 3, 1}}, {{0, 2}}, {}, "EXIT COLUMN\n"},
        {{{0, 3, 1, 5}}, {}, {{2, 4}}, "EXIT ROW\n"},
        {{{0, 0, 1, 1}, {1, 1, 2, 2}}, {}, {}, "EXIT OVERLAPPING\n"},
        {{{0, 0, 0, 1}, {2, 0, 2, 2}}, {}, {}, "EXIT MISMATCH SIZE FOR FILLING REMAINING GRID\n"},
        // Two bands of equal size whose second band's columns do not line up with band 0.
        {{{0, 0, 0, 0}, {2, 0, 2, 0}, {0, 2, 0, 2}, {3, 2, 3, 2}}, {}, {}, "EXIT ROW NOT FILLED\n"},
        {{}, {}, {}, ""},
    };
    for (const Case& c : cases)
    {
        Sheet s;
        s.cellRects = c.rects;
        s.columnRanges = c.cols;
        s.rowRanges = c.rows;
        clip = "<untouched>";
        auto [ok, said] = Run(s);
        EXPECT_FALSE(ok) << c.word;
        EXPECT_EQ(said, c.word);
        EXPECT_EQ(clip, "<untouched>");
    }
}

TEST_F(Copy, SelectionsThatFormATable)
{
    struct Case
    {
        std::vector<SheetRect> rects;
        std::vector<SheetRange> cols, rows;
        bool all;
        std::string word, text;
    } cases[] = {
        {{{3, 2, 3, 2}}, {}, {}, false, "COPY SINGLE RECT\n", "r2c3"},
        {{{2, 1, 1, 0}}, {}, {}, false, "COPY SINGLE RECT\n", "r0c1\tr0c2\nr1c1\tr1c2"},
        // Columns 3 and 1 (in that order): names first, columns ascending.
        {{},
         {{3, 3}, {1, 1}},
         {},
         false,
         "COPY COLUMNS\n",
         "b\td\nr0c1\tr0c3\nr1c1\tr1c3\nr2c1\tr2c3\nr3c1\tr3c3\nr4c1\tr4c3\nr5c1\tr5c3"},
        // Overlapping ranges copy each column once; a rectangle inside them is fine.
        {{{2, 0, 2, 1}},
         {{1, 2}, {2, 1}},
         {},
         false,
         "COPY COLUMNS\n",
         "b\tc\nr0c1\tr0c2\nr1c1\tr1c2\nr2c1\tr2c2\nr3c1\tr3c2\nr4c1\tr4c2\nr5c1\tr5c2"},
        {{{0, 3, 4, 4}},
         {},
         {{2, 4}},
         false,
         "COPY ROWS\n",
         "r2c0\tr2c1\tr2c2\tr2c3\tr2c4\nr3c0\tr3c1\tr3c2\tr3c3\tr3c4\nr4c0\tr4c1\tr4c2\tr4c3\tr4c4"},
        // Two rectangles side by side: one band, the gap column left out.
        {{{3, 0, 4, 1}, {0, 0, 1, 1}},
         {},
         {},
         false,
         "COPY MULTI RECTS\n",
         "r0c0\tr0c1\tr0c3\tr0c4\nr1c0\tr1c1\tr1c3\tr1c4"},
        // A 2 x 2 tiling given in any order: the upper band first.
        {{{2, 4, 2, 4}, {0, 0, 0, 1}, {2, 0, 2, 1}, {0, 4, 0, 4}},
         {},
         {},
         false,
         "COPY MULTI RECTS\n",
         "r0c0\tr0c2\nr1c0\tr1c2\nr4c0\tr4c2"},
        // Two rectangles stacked in one column: two bands of one rectangle.
        {{{1, 3, 1, 3}, {1, 0, 1, 0}}, {}, {}, false, "COPY MULTI RECTS\n", "r0c1\nr3c1"},
    };
    for (const Case& c : cases)
    {
        Sheet s;
        s.cellRects = c.rects;
        s.columnRanges = c.cols;
        s.rowRanges = c.rows;
        s.selectAll = c.all;
        auto [ok, said] = Run(s);
        EXPECT_TRUE(ok) << c.text;
        EXPECT_EQ(said, c.word);
        EXPECT_EQ(clip, c.text);
    }
}

TEST_F(Copy, SelectAllHasTheNameLineAndTrimsOnlyAtTheEnd)
{
    Sheet s;
    s.columnCount = 3;
    s.rowCount = 2;
    s.columnNames = {"x", "y", "z"};
    s.cellRects = {{0, 0, 2, 1}};
    s.selectAll = true;
    auto blankTail = [](uint64_t row, uint64_t col) { return col == 2 ? std::string() : Cell(row, col); };
    auto [ok, said] = Run(s, blankTail);
    EXPECT_TRUE(ok);
    EXPECT_EQ(said, "COPY ALL\n");
    EXPECT_EQ(clip, "x\ty\tz\nr0c0\tr0c1\t\nr1c0\tr1c1");
}

TEST_F(Copy, RowCopiesDropTrailingTabsOfEveryLine)
{
    Sheet s;
    s.rowRanges = {{0, 1}};
    auto sparse = [](uint64_t row, uint64_t col)
    { return col < 2 && row == 0 ? Cell(row, col) : std::string(); };
    Run(s, sparse);
    EXPECT_EQ(clip, "r0c0\tr0c1");
    // A text of only empty cells is still put on the clipboard, empty.
    s.rowRanges = {{1, 1}};
    Run(s, sparse);
    EXPECT_EQ(clip, "");
}
