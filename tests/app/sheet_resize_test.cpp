// Resizing columns, rows and the header row by dragging their borders.
#include <gtest/gtest.h>

#include "app/Block_SheetState.h"

namespace
{

// 6 columns of 100 px, 100 rows of 20 px, a view of 1000 x 300.
struct Sheet : AppCore::SheetStateBase
{
    // TUI_PaneBase is initialised here, not by SheetStateBase, because a class may only name its
    // direct or virtual bases.
    Sheet() : TUI_PaneBase(nullptr), SheetStateBase(nullptr, 1)
    {
        columnCount = 6;
        rowCount = 100;
        columnWidths.assign(6, 100.0);
        // This builds columnStarts from the widths, which the resize code reads.
        SD_UpdateColumnLengths();
        viewWidth = 1000;
        viewHeight = 300;
        sheetRect = ImRect(0, 55, 1035, 400);
    }
    // resizeStartX is set by the start call, so dx is measured from where the drag began.
    void Drag(double dx) { mousePos.x = float(resizeStartX + dx); }
};

}  // namespace

TEST(SheetResize, OneColumn)
{
    Sheet s;
    s.mousePos = ImVec2(335, 60);
    // x 335 is 35 + 300, the left border of column 3, so the drag widens column 2.
    s.SD_StartColResize(3);
    s.Drag(40);
    s.SD_UpdateColResize();
    EXPECT_EQ(s.columnWidths, (std::vector<double>{100, 100, 140, 100, 100, 100}));
    // 5 × 100 + 140 gives 640; column 4 starts at 100 + 100 + 140 + 100 = 440.
    EXPECT_DOUBLE_EQ(s.contentWidth, 640);
    EXPECT_DOUBLE_EQ(s.columnStarts[4], 440);
    s.Drag(-500);  // far to the left: 10, not 5
    s.SD_UpdateColResize();
    EXPECT_DOUBLE_EQ(s.columnWidths[2], 10);
}

TEST(SheetResize, SelectedColumnsTogether)
{
    Sheet s;
    s.columnRanges = {{1, 4}};
    s.mousePos = ImVec2(335, 60);
    s.SD_StartColResize(3);
    EXPECT_TRUE(s.resizeSpanSelected);
    EXPECT_EQ(s.resizeFirstColumn, 1);
    s.Drag(30);
    s.SD_UpdateColResize();
    // Every selected column, 1 through 4, takes the same new width of 115.
    EXPECT_EQ(s.columnWidths, (std::vector<double>{100, 115, 115, 115, 115, 100}));
}

TEST(SheetResize, RowsAndHeader)
{
    Sheet s;
    s.mousePos = ImVec2(10, 200);
    s.SD_StartRowResize(5);
    s.mousePos.y = 150;  // up by 50: 30 px shorter
    s.SD_UpdateRowResize();
    EXPECT_DOUBLE_EQ(s.rowHeight, 10);  // 20 - 30 is below 5: 10
    s.SD_StartRowResize(5);
    s.mousePos.y = 150 + 50;
    s.SD_UpdateRowResize();
    // Dragging down 50 px adds back the 30 px: 10 + 30 = 40, so 100 rows are 4000 px.
    EXPECT_NEAR(s.rowHeight, 40, 1e-5);
    EXPECT_NEAR(s.contentHeight, 4000, 1e-3);

    s.SD_StartHeaderRowResize();
    s.mousePos.y -= 100;
    s.SD_UpdateHeaderRowResize();
    // Dragged up 100 px, the header stops at 26 px.
    EXPECT_DOUBLE_EQ(s.columnHeaderHeight, 26);
    s.mousePos.y += 10000;
    s.SD_UpdateHeaderRowResize();
    // Dragged far down, the header stops at 400 − 55 − 26 = 319 px.
    EXPECT_DOUBLE_EQ(s.columnHeaderHeight, 400 - 55 - 26);
    EXPECT_TRUE(s.dirty);
}
