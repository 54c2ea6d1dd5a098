// The sheet model's conversions between screen points and cells, its visible ranges and its
// normalisers, on a small grid: 4 columns of 100 px, 50 rows of 20 px, a 500 x 300 cell area.
#include <gtest/gtest.h>

#include "app/Block_SheetState.h"

using AppCore::SheetCord;
using AppCore::SheetRange;
using AppCore::SheetRect;
using AppCore::SheetStateBase;

struct Grid : SheetStateBase
{
    Grid(int64_t cols = 4, int64_t rows = 50) : TUI_PaneBase(nullptr), SheetStateBase(nullptr, 1)
    {
        columnCount = cols;
        rowCount = rows;
        columnWidths.assign(size_t(cols), 100.0);
        SD_UpdateColumnLengths();
        cellsRect = ImRect(35, 56, 535, 356);
        viewWidth = 500;
        viewHeight = 300;
        contentHeight = double(rows) * rowHeight;
        contentWidth = columnStarts.back();
        overflowX = std::max(0.0, contentWidth - viewWidth);
        overflowY = std::max(0.0, contentHeight - viewHeight);
    }
};

TEST(SheetState, ConstructionLeavesAnEmptySheet)
{
    Grid g(0, 0);
    SheetStateBase& s = g;
    EXPECT_EQ(s.kindName, "Dataframe");
    EXPECT_FALSE(s.SD_HasActiveCell());
    EXPECT_TRUE(s.dirty && s.rowRangeDirty && s.columnRangeDirty);
    EXPECT_EQ(s.scrollerFormat.ThumbColor, 0x65ABD6);
    EXPECT_FLOAT_EQ(s.scrollerFormat.OutlineThickness, 0.0f);
    EXPECT_EQ(s.anchor, (SheetCord{-1, 0}));
    EXPECT_EQ(s.SD_GPosToCord(ImVec2(100, 100)), (SheetCord{-1, -1}));
    EXPECT_GT(s.SD_ImRectFromCell({0, 0}, false).Min.x, s.SD_ImRectFromCell({0, 0}, false).Max.x);
}

TEST(SheetState, ScreenPointToCell)
{
    Grid g;
    struct Case
    {
        float x, y;
        SheetCord want;
    } cases[] = {
        {35, 56, {0, 0}},    {134.9f, 75.9f, {0, 0}},
        {135, 76, {1, 1}},   {0, 100, {0, 2}},  // left of the cells: column 0
        {40, 40, {0, 0}},                       // less than a row above: still row 0
        {40, 30, {0, -1}},                      // further above: a negative row
        {40, 5000, {0, 49}},                    // below the last row: the last row
        {900, 100, {3, 2}},                     // right of the last column: the last column
    };
    for (const Case& c : cases) EXPECT_EQ(g.SD_GPosToCord(ImVec2(c.x, c.y)), c.want) << c.x << "," << c.y;
    g.scrollX = 150;
    g.scrollY = 400;
    EXPECT_EQ(g.SD_GPosToCord(ImVec2(35, 56)), (SheetCord{1, 20}));
}

TEST(SheetState, ScreenPointToCellStaysExactInATallTable)
{
    Grid g(2, 10'000'000);
    g.scrollY = 10'000'000.0 * 20 - 300;  // the end of the table
    EXPECT_EQ(g.SD_GPosToCord(ImVec2(40, 356 - 1)).row, 9'999'999);
    EXPECT_EQ(g.SD_GPosToCord(ImVec2(40, 356 - 21)).row, 9'999'998);
}

TEST(SheetState, CellRectangles)
{
    Grid g;
    g.scrollX = 50;
    g.scrollY = 20;
    ImRect r = g.SD_ImRectFromCell({1, 2}, false);
    EXPECT_FLOAT_EQ(r.Min.x, 35 + 100 - 50);
    EXPECT_FLOAT_EQ(r.Min.y, 56 + 40 - 20);
    EXPECT_FLOAT_EQ(r.GetWidth(), 100);
    EXPECT_FLOAT_EQ(r.GetHeight(), 20);
    // Far outside the view: clipped to 10 px beyond the cell area, else the true place.
    ImRect far = g.SD_ImRectFromCell({0, 40}, true);
    EXPECT_FLOAT_EQ(far.Min.y, 56 + 300 + 10);
    EXPECT_FLOAT_EQ(g.SD_ImRectFromCell({0, 40}, false).Min.y, 56 + 800 - 20);
    // Out-of-range cells are clamped to the sheet; corners in any order.
    EXPECT_FLOAT_EQ(g.SD_ImRectFromCell({9, 99}, false).Min.x, 35 + 300 - 50);
    ImRect block = g.SD_ImRectFromRect({2, 3, 0, 1}, false);
    EXPECT_FLOAT_EQ(block.Min.x, 35 - 50);
    EXPECT_FLOAT_EQ(block.Max.x, 35 + 300 - 50);
    EXPECT_FLOAT_EQ(block.Max.y, 56 + 80 - 20);
}

TEST(SheetState, ActiveCellRectangle)
{
    Grid g;
    EXPECT_GT(g.SD_GetActiveCellImRect().Min.x, g.SD_GetActiveCellImRect().Max.x);
    g.SD_SetActiveCell({2, 1});
    ImRect r = g.SD_GetActiveCellImRect();
    EXPECT_FLOAT_EQ(r.Min.x, 35 + 200);
    EXPECT_FLOAT_EQ(r.Min.y, 56 + 20);
    g.SD_ClearActiveCell();
    EXPECT_EQ(g.activeCell, (SheetCord{-1, 0}));
    EXPECT_FALSE(g.SD_HasActiveCell());
}

TEST(SheetState, VisibleRanges)
{
    Grid g(10, 50);
    g.SD_GetStartEndRowI();
    g.SD_GetStartEndColI();
    EXPECT_EQ(g.firstVisibleRow, 0);
    EXPECT_EQ(g.endVisibleRow, 15);
    EXPECT_EQ(g.firstVisibleColumn, 0);
    EXPECT_EQ(g.endVisibleColumn, 6);
    // Nothing changes until the flags are raised again.
    g.scrollY = 30;
    g.SD_GetStartEndRowI();
    EXPECT_EQ(g.firstVisibleRow, 0);
    g.rowRangeDirty = true;
    g.SD_GetStartEndRowI();
    EXPECT_EQ(g.firstVisibleRow, 1);
    EXPECT_EQ(g.endVisibleRow, 17);
    // Scrolled to the right edge: the end is the column count.
    g.scrollX = 1000 - 500;
    g.columnRangeDirty = true;
    g.SD_GetStartEndColI();
    EXPECT_EQ(g.firstVisibleColumn, 4);
    EXPECT_EQ(g.endVisibleColumn, 10);
    // At the end of the rows the range stops at the row count.
    g.scrollY = 1000 - 300;
    g.rowRangeDirty = true;
    g.SD_GetStartEndRowI();
    EXPECT_EQ(g.endVisibleRow, 50);
}

TEST(SheetState, ColumnLengthsClampTheSelection)
{
    Grid g(6, 10);
    g.columnWidths = {10, 20, 30, 40, 50, 60};
    g.cellRects = {{1, 0, 5, 3}};
    g.columnRanges = {{4, 5}};
    g.SD_SetActiveCell({5, 9});
    g.columnCount = 3;
    g.rowCount = 5;
    g.SD_UpdateColumnLengths();
    EXPECT_EQ(g.columnStarts, (std::vector<double>{0, 10, 30, 60}));
    EXPECT_EQ(g.cellRects[0], (SheetRect{1, 0, 2, 3}));
    EXPECT_EQ(g.columnRanges[0], (SheetRange{2, 2}));
    EXPECT_EQ(g.activeCell, (SheetCord{2, 4}));
    // No columns at all: nothing refers to a column any more.
    g.columnCount = 0;
    g.SD_UpdateColumnLengths();
    EXPECT_EQ(g.columnStarts, (std::vector<double>{0}));
    EXPECT_FALSE(g.SD_HasActiveCell());
}

TEST(SheetState, Normalisers)
{
    Grid g;
    SheetCord c{-3, 80};
    g.SD_ClipCoord(c);
    EXPECT_EQ(c, (SheetCord{0, 49}));
    SheetRect r{7, -1, -2, 70};
    g.SD_ClipRect(r);
    EXPECT_EQ(r, (SheetRect{3, 0, 0, 49}));
    SheetStateBase::SD_OrderRect(r);
    EXPECT_EQ(r, (SheetRect{0, 0, 3, 49}));
    SheetRange range{5, 2};
    SheetStateBase::SD_OrderRange(range);
    EXPECT_EQ(range, (SheetRange{2, 5}));
    EXPECT_TRUE(SheetStateBase::SD_RectContainsCell({3, 4, 1, 2}, {2, 3}));
    EXPECT_FALSE(SheetStateBase::SD_RectContainsCell({3, 4, 1, 2}, {0, 3}));
    EXPECT_TRUE(SheetStateBase::SD_RangeContainsIndex(6, 2, 6));
    EXPECT_FALSE(SheetStateBase::SD_RangeContainsIndex(6, 2, 7));
}

TEST(SheetState, SelectionQueries)
{
    Grid g;
    g.cellRects = {{2, 5, 1, 3}};
    g.columnRanges = {{3, 1}, {2, 2}};
    g.rowRanges = {{8, 9}};
    EXPECT_TRUE(g.SD_CellInSelection({1, 4}));
    EXPECT_FALSE(g.SD_CellInSelection({0, 4}));
    EXPECT_TRUE(g.SD_ColInCellSelection(2));
    EXPECT_FALSE(g.SD_RowInCellSelection(6));
    EXPECT_TRUE(g.SD_ColInSelection(3));
    EXPECT_TRUE(g.SD_RowInSelection(9));
    EXPECT_EQ(g.SD_GetSelCols(), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(g.SD_GetSelCount(), 4);
    g.SD_SetActiveCell({1, 3});
    g.selectAll = true;
    g.selectionKind = 0;
    g.SD_ResetSel();
    EXPECT_EQ(g.SD_GetSelCount(), 0);
    EXPECT_FALSE(g.selectAll);
    EXPECT_EQ(g.selectionKind, -1);
    EXPECT_EQ(g.activeCell, (SheetCord{1, 3}));  // the active cell stays
}

TEST(SheetState, RangeInRanges)
{
    struct Case
    {
        SheetRange range;
        std::vector<SheetRange> ranges;
        bool want;
    } cases[] = {
        {{2, 5}, {{0, 3}, {4, 9}}, true}, {{2, 5}, {{0, 3}, {5, 9}}, false},  // 4 is missing
        {{2, 5}, {{4, 9}, {0, 3}}, true},                                     // order does not matter
        {{2, 2}, {{2, 2}}, true},         {{0, 9}, {{0, 2}, {1, 4}, {5, 5}, {6, 9}}, true},
        {{-1, 3}, {{0, 9}}, false},       {{1, 3}, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(AppCore::SD_RangeInRanges(c.range, c.ranges), c.want);
}

TEST(SheetState, OverlapAndRemoveOverlaps)
{
    EXPECT_TRUE(AppCore::SD_HasOverlap({0, 0, 2, 2}, {2, 2, 3, 3}));
    EXPECT_FALSE(AppCore::SD_HasOverlap({0, 0, 2, 2}, {3, 0, 3, 3}));
    std::vector<SheetRange> ranges = {{5, 3}, {0, 1}, {2, 2}, {8, 9}, {4, 6}, {9, 12}};
    SheetStateBase::SD_RemoveOverlaps(ranges);
    // Touching ranges stay apart.
    EXPECT_EQ(ranges, (std::vector<SheetRange>{{0, 1}, {2, 2}, {3, 6}, {8, 12}}));
}

TEST(SheetState, MergedAreas)
{
    Grid g;
    g.merges = {{1, 1, 2, 2}};
    g.SD_SetActiveCell({2, 2});
    EXPECT_EQ(g.activeCell, (SheetCord{1, 1}));
    EXPECT_EQ(g.activeArea, (SheetRect{1, 1, 2, 2}));
    g.SD_SetActiveCell({0, 0});
    EXPECT_EQ(g.activeOrigin, (SheetCord{0, 0}));
    // A rectangle poking into the area grows over it; its anchor corner stays the anchor.
    SheetRect r{3, 0, 2, 1};
    g.SD_ExpandRectToMerges(r);
    EXPECT_EQ(r, (SheetRect{3, 0, 1, 2}));
    EXPECT_EQ(g.SD_CordInMerge({2, 1}).first, 0);
    EXPECT_EQ(g.SD_CordInMerge({3, 1}).first, -1);
}
