// Keyboard navigation, hot keys, wheel and target scrolling, and the mouse selection rules,
// driven through the UI library's input record.
#include <gtest/gtest.h>

#include "app/Block_SheetState.h"
#include "uilib/UIClipboard.h"
#include "uilib/UILibContext.h"

using AppCore::SheetCord;
using AppCore::SheetRange;
using AppCore::SheetRect;

namespace
{

enum Key
{
    Right = 262,
    Left = 263,
    Down = 264,
    Up = 265,
    PageUp = 266,
    PageDown = 267,
    Home = 268,
    Enter = 257,
    Tab = 258
};

// 10 columns of 100 px, 100 rows of 20 px, a 500 x 200 cell area at (35, 56).
struct Sheet : AppCore::SheetStateBase
{
    Sheet() : TUI_PaneBase(nullptr), SheetStateBase(nullptr, 1)
    {
        columnCount = 10;
        rowCount = 100;
        columnWidths.assign(10, 100.0);
        SD_UpdateColumnLengths();
        cellsRect = ImRect(35, 56, 535, 256);
        viewWidth = 500;
        viewHeight = 200;
        contentHeight = 2000;
        contentWidth = 1000;
        overflowX = 500;
        overflowY = 1800;
    }
};

struct Keys : testing::Test
{
    UILib::UILibContext* ctx = nullptr;
    Sheet s;
    void SetUp() override { ctx = UILib::UICreateContext(); }
    void TearDown() override { UILib::UIDestroyContext(ctx); }
    UILib::InputStateData& In() { return *UILib::UILibIS; }
    // One key press this frame, with modifiers; returns what the sheet's event step would do.
    bool Press(int key, bool ctrl = false, bool shift = false, bool alt = false)
    {
        In().Key = key;
        In().KeyState = 1;
        In().Ctrl = ctrl;
        In().Shift = shift;
        In().Alt = alt;
        bool handled = s.SD_UpdateSelHotKeys() || s.SD_UpdateKeyNavigation();
        In().KeyState = 0;
        In().Key = 0;
        return handled;
    }
    void Click(SheetCord cell, bool ctrl = false, bool shift = false)
    {
        s.mousePos = ImVec2(35 + float(cell.col) * 100 + 5 - float(s.scrollX),
                            56 + float(cell.row) * 20 + 5 - float(s.scrollY));
        In().Ctrl = ctrl;
        In().Shift = shift;
        In().Buttons[0].Down = true;
        if (shift)
            s.SD_ShiftClickSel();
        else
            s.SD_StartSelDrag();
    }
    void DragTo(SheetCord cell)
    {
        s.mousePos = ImVec2(35 + float(cell.col) * 100 + 5 - float(s.scrollX),
                            56 + float(cell.row) * 20 + 5 - float(s.scrollY));
        s.SD_UpdateSelDrag();
    }
    void Release()
    {
        In().Buttons[0].Down = false;
        s.SD_UpdateSelDrag();
        In().Ctrl = In().Shift = false;
    }
};

}  // namespace

TEST_F(Keys, ArrowsMoveAndShiftExtends)
{
    EXPECT_TRUE(Press(Home, true));  // Ctrl+Home selects the first cell
    EXPECT_EQ(s.activeCell, (SheetCord{0, 0}));
    EXPECT_TRUE(Press(Right));
    EXPECT_TRUE(Press(Down));
    EXPECT_EQ(s.activeCell, (SheetCord{1, 1}));
    EXPECT_EQ(s.cellRects, (std::vector<SheetRect>{{1, 1, 1, 1}}));
    for (int i = 0; i < 3; i++) Press(Right, false, true);
    EXPECT_EQ(s.cellRects.back(), (SheetRect{1, 1, 4, 1}));
    Press(Left, false, true);
    EXPECT_EQ(s.cellRects.back(), (SheetRect{1, 1, 3, 1}));
    EXPECT_EQ(s.activeCell, (SheetCord{1, 1}));
    Press(Left);
    Press(Left);
    Press(Left);  // stops at column 0
    EXPECT_EQ(s.activeCell, (SheetCord{0, 1}));
}

TEST_F(Keys, PageEnterAndTab)
{
    Press(Home, true);
    EXPECT_TRUE(Press(PageDown));
    EXPECT_EQ(s.activeCell, (SheetCord{0, 10}));  // 200 px view, 20 px rows
    Press(PageDown, false, true);
    EXPECT_EQ(s.cellRects.back(), (SheetRect{0, 10, 0, 20}));
    Press(Enter);
    EXPECT_EQ(s.activeCell, (SheetCord{0, 11}));
    Press(Enter, false, true);
    EXPECT_EQ(s.cellRects.back(), (SheetRect{0, 10, 0, 11}));
    EXPECT_FALSE(Press(Enter, false, false, true));  // Alt+Enter is not ours
    Press(Tab);
    EXPECT_EQ(s.activeCell, (SheetCord{1, 11}));
    Press(Tab, false, true);
    EXPECT_EQ(s.cellRects.back(), (SheetRect{0, 11, 1, 11}));
    EXPECT_FALSE(Press(65));  // a letter without Ctrl
}

TEST_F(Keys, CtrlJumpsAndSelectAll)
{
    EXPECT_TRUE(Press(Right, true));  // no active cell: the first cell
    EXPECT_EQ(s.activeCell, (SheetCord{0, 0}));
    Press(Right, true);
    EXPECT_EQ(s.activeCell, (SheetCord{9, 0}));
    Press(Down, true);
    EXPECT_EQ(s.activeCell, (SheetCord{9, 99}));
    EXPECT_EQ(s.cellRects, (std::vector<SheetRect>{{9, 99, 9, 99}}));
    EXPECT_DOUBLE_EQ(s.scrollFractionY, 1.0);
    Press(Up, true);
    EXPECT_EQ(s.activeCell, (SheetCord{9, 0}));
    EXPECT_DOUBLE_EQ(s.scrollY, 0.0);

    EXPECT_TRUE(Press(65, true));
    EXPECT_EQ(s.cellRects, (std::vector<SheetRect>{{0, 0, 9, 99}}));
    EXPECT_TRUE(s.selectAll);
    EXPECT_EQ(s.activeCell, (SheetCord{9, 0}));  // kept
    EXPECT_TRUE(Press(Right, false, true));      // consumed, changes nothing
    EXPECT_EQ(s.cellRects, (std::vector<SheetRect>{{0, 0, 9, 99}}));
    EXPECT_FALSE(Press(66, true));  // other Ctrl keys are not ours
}

TEST_F(Keys, CtrlShiftExtendsToTheEdges)
{
    Press(Home, true);
    Press(Right);
    Press(Down);
    Press(Down, true, true);
    EXPECT_EQ(s.cellRects.back(), (SheetRect{1, 1, 1, 99}));
    Press(Right, true, true);
    EXPECT_EQ(s.cellRects.back(), (SheetRect{1, 1, 9, 99}));
    Press(Home, true, true);
    EXPECT_EQ(s.cellRects.back(), (SheetRect{0, 0, 9, 99}));

    // Whole rows: left and right are consumed and change nothing.
    s.SD_ResetSel();
    s.rowRanges = {{5, 5}};
    s.selectionKind = 2;
    s.activeCell = {0, 5};
    s.anchor = {0, 5};
    EXPECT_TRUE(Press(Right, true, true));
    EXPECT_EQ(s.rowRanges.back(), (SheetRange{5, 5}));
    Press(Down, true, true);
    EXPECT_EQ(s.rowRanges.back(), (SheetRange{5, 99}));
    EXPECT_DOUBLE_EQ(s.scrollFractionX, 1.0);  // active column 0: the last column is shown
}

TEST_F(Keys, ShiftRightAtTheLastColumnShowsIt)
{
    // The selection already reaches the last column, which lies right of the view.
    s.SD_SetActiveCell({8, 0});
    s.anchor = {8, 0};
    s.cellRects = {{8, 0, 9, 0}};
    s.selectionKind = 0;
    EXPECT_TRUE(Press(Right, false, true));
    EXPECT_EQ(s.cellRects.back(), (SheetRect{8, 0, 9, 0}));
    EXPECT_DOUBLE_EQ(s.scrollX, 1000 - 500);
    // The same at the last row.
    s.cellRects = {{0, 98, 0, 99}};
    s.SD_SetActiveCell({0, 98});
    s.anchor = {0, 98};
    s.scrollY = 0;
    EXPECT_TRUE(Press(Down, false, true));
    EXPECT_DOUBLE_EQ(s.scrollY, 2000 - 200);
}

TEST_F(Keys, WholeColumnExtension)
{
    s.columnRanges = {{8, 8}};
    s.selectionKind = 1;
    s.activeCell = {8, 0};
    s.anchor = {8, 0};
    Press(Right, false, true);
    Press(Right, false, true);
    EXPECT_EQ(s.columnRanges.back(), (SheetRange{8, 9}));  // stops at the last column
    Press(Left, false, true);
    Press(Left, false, true);
    EXPECT_EQ(s.columnRanges.back(), (SheetRange{7, 8}));
    EXPECT_TRUE(Press(Up, true, true));
    EXPECT_EQ(s.columnRanges.back(), (SheetRange{7, 8}));
}

TEST_F(Keys, NothingWithoutATable)
{
    s.rowCount = 0;
    EXPECT_FALSE(Press(Right));
    EXPECT_FALSE(Press(65, true));
    EXPECT_FALSE(s.SD_HasActiveCell());
}

TEST_F(Keys, WheelAndTargetScrolling)
{
    s.SD_UpdateMouseScroll(-1, 20, 0);
    EXPECT_DOUBLE_EQ(s.scrollFractionY, 60.0 / 1800);
    s.SD_UpdateMouseScroll(5, 20, 0);
    EXPECT_DOUBLE_EQ(s.scrollFractionY, 0.0);  // stays at the top
    s.SD_UpdateMouseScroll(-1, 150, 1);
    EXPECT_DOUBLE_EQ(s.scrollFractionX, 450.0 / 500);

    s.scrollX = 0;
    s.scrollY = 0;
    s.SD_ScrollToTargetCell({7, 50});
    EXPECT_DOUBLE_EQ(s.scrollX, 800 - 500);
    EXPECT_DOUBLE_EQ(s.scrollY, 1020 - 200);
    s.SD_ScrollToTargetCell({-1, 2});  // a negative column leaves x alone
    EXPECT_DOUBLE_EQ(s.scrollX, 300);
    EXPECT_DOUBLE_EQ(s.scrollY, 40);
    // While a drag runs the view moves at most 10 px per step.
    s.dragKind = 0;
    s.SD_ScrollToTargetCell({0, 90});
    EXPECT_DOUBLE_EQ(s.scrollY, 50);
    s.dragKind = -1;
}

TEST_F(Keys, ClickDragAndShiftClick)
{
    Click({1, 1});
    DragTo({3, 4});
    Release();
    EXPECT_EQ(s.cellRects, (std::vector<SheetRect>{{1, 1, 3, 4}}));
    EXPECT_EQ(s.activeCell, (SheetCord{1, 1}));
    EXPECT_EQ(s.dragKind, -1);
    Click({4, 6}, false, true);
    Release();
    EXPECT_EQ(s.cellRects, (std::vector<SheetRect>{{1, 1, 4, 6}}));
    // A press on the active cell changes nothing, even with Ctrl.
    Click({1, 1}, true);
    EXPECT_EQ(s.dragKind, -1);
    EXPECT_EQ(s.cellRects.size(), 1u);
}

TEST_F(Keys, CtrlDragCutsAHoleOutOfTheSelection)
{
    s.cellRects = {{0, 0, 3, 3}};
    s.activeCell = {0, 0};
    Click({1, 1}, true);
    EXPECT_EQ(s.dragOp, 2);
    DragTo({2, 2});
    Release();
    // Full-width bands are produced first, then the rest row by row; every cell is covered
    // once; the list is kept newest first and the active cell goes to the first piece.
    std::vector<SheetRect> want = {{3, 1, 3, 2}, {0, 1, 0, 2}, {0, 3, 3, 3}, {0, 0, 3, 0}};
    EXPECT_EQ(s.cellRects, want);
    EXPECT_EQ(s.activeCell, (SheetCord{0, 0}));
}

TEST(SheetRanges, CutOutColumns)
{
    struct Case
    {
        SheetRange cut;
        std::vector<SheetRange> want;
    } cases[] = {
        {{4, 4}, {{2, 3}, {5, 6}}}, {{2, 6}, {}},       {{1, 6}, {}}, {{2, 9}, {}},
        {{6, 8}, {{2, 5}}},         {{0, 1}, {{2, 6}}},
    };
    for (const Case& c : cases)
    {
        struct S : AppCore::SheetStateBase
        {
            S() : TUI_PaneBase(nullptr), SheetStateBase(nullptr, 1) {}
        } s;
        s.columnRanges = {{2, 6}, c.cut};
        s.SD_CutOutCol();
        EXPECT_EQ(s.columnRanges, c.want);
    }
}
