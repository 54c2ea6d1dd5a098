/*
 * Checks the grid container: how a box is split into equal cells, where items sit in them and how
 * big they are, the natural size the grid reports, guarded division when rows or columns are below
 * 1, focus and overlay bookkeeping across its items, and which items it deletes. A local helper
 * heap-allocates leaves and hands them to the grid, which then owns them. Layout cases draw
 * through an item stage; focus cases need only a headless context.
 */
#include "support/UITestSupport.h"
#include "support/form_stage.h"
#include "support/form_support.h"

#include "uilib/UILibForm.h"
#include "uilib/UILibFormGrid.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UILib;
using UITest::Leaf;

namespace
{

// Builds a leaf with the given natural size and focus flag and hands it to the grid with AddItem;
// the grid then owns it, which is what lets the deletion count at the end see these leaves go.
Leaf* AddLeaf(UIFormGrid& grid, glm::vec2 natural = {40, 20}, bool focusable = false)
{
    Leaf* leaf = new Leaf(natural, focusable);
    grid.AddItem(leaf);
    return leaf;
}

}  // namespace

TEST(UIFormGrid, CellGeometry)
{
    UITest::ItemStage s;
    UIFormGrid grid(2, 2);
    grid.columnGap = 24;
    grid.rowGap = 2;
    std::vector<Leaf*> leaves;
    for (int i = 0; i < 5; i++) leaves.push_back(AddLeaf(grid));
    leaves[1]->width = "50%";
    // With 200 by 100, two columns and a gap of 24, cells are (200 - 24) / 2 = 88 wide; with two
    // rows and a gap of 2 they are (100 - 2) / 2 = 49 high. The spans are the cells without gaps,
    // 2 * 88 and 2 * 49.
    s.Draw(grid, ImRect(0, 0, 200, 100));
    EXPECT_EQ(grid.cellWidth, 88);
    EXPECT_EQ(grid.cellHeight, 49);
    EXPECT_EQ(grid.spanWidth, 176);
    EXPECT_EQ(grid.spanHeight, 98);
    // Items are centred in their cells: (88 - 40) / 2 = 24 across and (49 - 20) / 2 = 14.5 down.
    EXPECT_EQ(leaves[0]->pos, glm::vec2(24, 14.5f));
    EXPECT_EQ(leaves[1]->dim.x, 44);  // half the cell
    // A second draw in the same box does not size items again, so this hand-set width survives and
    // places the leaf at 112 + (88 - 40) / 2 = 136, the second cell starting at 88 + 24.
    leaves[1]->dim.x = 40;
    s.Draw(grid, ImRect(0, 0, 200, 100));  // same size: the items keep theirs
    EXPECT_EQ(leaves[1]->pos, glm::vec2(136, 14.5f));
    // The fifth item starts a third row below the two of the box.
    EXPECT_EQ(leaves[4]->pos, glm::vec2(24, 2 * (49 + 2) + 14.5f));
    // The fifth item lies below the box yet is drawn on both passes.
    EXPECT_EQ(leaves[4]->draws, 2);
    // Row and column come from the index and the column count: 4 / 2 = 2 and 4 % 2 = 0; with three
    // columns, 7 gives row 2, column 1.
    EXPECT_EQ(grid.GetRowCol(4), std::make_pair(2, 0));

    UIFormGrid three(1, 3);
    EXPECT_EQ(three.GetRowCol(7), std::make_pair(2, 1));
}

TEST(UIFormGrid, NaturalSize)
{
    UITest::UIHeadless ui;
    UIFormGrid grid(1, 2);
    grid.columnGap = 10;
    AddLeaf(grid, {30, 20});
    Leaf* b = AddLeaf(grid, {50, 10});
    EXPECT_EQ(grid.GetAutoDim(), glm::vec2(110, 20));
    b->width = "50%";  // counts 0
    b->marginLeft = "3";
    b->marginTop = "10%";  // dropped
    EXPECT_EQ(grid.GetAutoDim(), glm::vec2(2 * 30 + 10, 20));
    grid.paddingTop = "4";
    EXPECT_EQ(grid.GetAutoDim(), glm::vec2(70, 24));
}

// Rows or columns below 1 count as 1, so nothing divides by zero.
TEST(UIFormGrid, WithoutRowsOrColumns)
{
    for (glm::ivec2 size : {glm::ivec2(0, 0), glm::ivec2(-1, 3), glm::ivec2(3, -5)})
    {
        UITest::ItemStage s;
        UIFormGrid grid(size.x, size.y);
        Leaf* a = AddLeaf(grid);
        AddLeaf(grid);
        s.Draw(grid, ImRect(0, 0, 100, 50));
        EXPECT_TRUE(std::isfinite(grid.cellWidth) && std::isfinite(grid.cellHeight));
        EXPECT_TRUE(std::isfinite(a->pos.x) && std::isfinite(a->pos.y));
        // Zeroed after construction as well, so the guard must hold when the values are used, not
        // only in the constructor; index 1 over one column is row 1, column 0.
        grid.rows = grid.columns = 0;
        EXPECT_TRUE(std::isfinite(grid.GetAutoDim().x) && std::isfinite(grid.GetAutoDim().y));
        EXPECT_EQ(grid.GetRowCol(1), std::make_pair(1, 0));
        s.Draw(grid, ImRect(0, 0, 90, 50));
        EXPECT_TRUE(std::isfinite(grid.cellWidth));
    }
}

TEST(UIFormGrid, FocusMovesThroughTheItems)
{
    UITest::UIHeadless ui;
    UIFormGrid grid(1, 3);
    std::vector<Leaf*> l = {AddLeaf(grid, {40, 20}, true), AddLeaf(grid, {40, 20}, true),
                            AddLeaf(grid, {40, 20}, true)};
    // Entering backward picks the last focusable item.
    EXPECT_TRUE(grid.SetFocus(true, UIFocusBackward, false));
    EXPECT_EQ(grid.focusIndex, 2);
    // Without wrapping, stepping past the last item returns false, resets the grid's index to -1
    // and unfocuses the leaf, so the owner can move on.
    EXPECT_FALSE(grid.SetNextFocus(UIFocusForward, false));  // leaves the grid
    EXPECT_EQ(grid.focusIndex, -1);
    EXPECT_FALSE(l[2]->focused);

    EXPECT_TRUE(grid.SetFocus(true, UIFocusForward, false));
    EXPECT_EQ(grid.focusIndex, 0);
    EXPECT_EQ(grid.GetFocusedItem(), l[0]);
    EXPECT_EQ(grid.GetFocusType(), UIFormItemType_TextInput);
    // The index and the leaves' flags are moved together by hand so the grid's state matches what
    // SetNextFocus expects to find.
    grid.focusIndex = 2;
    l[0]->focused = false;
    l[2]->focused = true;
    EXPECT_TRUE(grid.SetNextFocus(UIFocusForward, true));  // wraps
    EXPECT_EQ(grid.focusIndex, 0);

    // An empty grid has nothing to focus in either direction and reports no overlay.
    UIFormGrid empty(1, 1);
    EXPECT_FALSE(empty.SetFocus(true, UIFocusForward, false));
    EXPECT_FALSE(empty.SetNextFocus(UIFocusForward, true));
    EXPECT_FALSE(empty.GetOverlayState());
}

// In a form, Tab goes through the grid's items and on to the form's next child.
TEST(UIFormGrid, InAFormTabAndOverlays)
{
    UITest::UIHeadless ui;
    UIForm form("page", UIFormFlow_TopDown, 0);
    UIFormGrid* grid = form.AddGrid(1, 2);
    Leaf* a = AddLeaf(*grid, {40, 20}, true);
    Leaf* b = AddLeaf(*grid, {40, 20}, true);
    grid->height = "30";
    Leaf* after = UITest::AddFocusable(form);
    // One frame lays the form out at 200 by 100 and draws it; a tab presses and releases the key
    // with a frame after each, so the key is seen down and then up.
    auto frame = [&] { ui.Frame([&] { form.UpdateDim(200, 100), form.Draw(0, 0, false); }); };
    auto tab = [&]
    {
        ui.KeyPress(KeyTab);
        frame();
        ui.KeyRelease(KeyTab);
        frame();
    };
    form.SetFocus(true, UIFocusForward, false);
    frame();
    EXPECT_TRUE(a->focused);
    tab();
    EXPECT_TRUE(b->focused);
    EXPECT_FALSE(a->focused);
    tab();
    EXPECT_TRUE(after->focused);
    // After the grid's last item focus passes to the form's next child, and the grid keeps no
    // index.
    EXPECT_EQ(grid->focusIndex, -1);

    // An open overlay on the second leaf is collected by the grid on the next frame, with its
    // index and its one rectangle; closing it clears the grid's overlay state on the frame after.
    b->overlayOpen = true;
    b->overlayRect = ImRect(0, 0, 10, 10);
    frame();
    EXPECT_EQ(grid->overlayIndex, 1);
    EXPECT_EQ(grid->GetOverlayRects().size(), 1u);
    b->overlayOpen = false;
    frame();
    EXPECT_FALSE(grid->GetOverlayState());
}

TEST(UIFormGrid, DeletesAllButCustomItems)
{
    int deletions = 0;
    // Lives on the stack, so the grid must not delete it; it still receives the next index, 2.
    Leaf custom({10, 10}, false, UIFormItemType_Custom);
    {
        UIFormGrid grid(1, 1);
        AddLeaf(grid)->deletions = &deletions;
        AddLeaf(grid)->deletions = &deletions;
        grid.AddItem(&custom);
        EXPECT_EQ(custom.index, 2);
    }
    // Only the two heap leaves are deleted when the grid goes out of scope.
    EXPECT_EQ(deletions, 2);
}
