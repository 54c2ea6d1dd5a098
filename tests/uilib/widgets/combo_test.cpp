/*
 * Covers the combo box registry kept in the context and the single drop-down list that it can
 * show. Boxes are found by name and tied to a page index, which removal and renumbering act on.
 * Opening a list stores the box, rectangle, items and scroll in the context's DropDown fields,
 * which carry the state between frames. Tests either open a list with a press on the box through
 * UIAddComboBox or call UIComboInitFocus directly. They then draw the list with UIDrawComboItems
 * to pick, scroll, tick or cancel.
 */
#include "support/UITestSupport.h"

#include <gtest/gtest.h>

using namespace UILib;

TEST(UICombo, RegistryAndPageTies)
{
    UITest::UIHeadless ui;
    UIComboBox* a = UIAddComboBox("a", 2, 0);
    // A name that is already registered returns the existing box; the selection and page of the
    // later call are ignored.
    EXPECT_EQ(UIAddComboBox("a", 7, 3), a);  // numbers of a second call change nothing
    EXPECT_EQ(a->Selected, 2);
    EXPECT_EQ(a->PageIndex, 0);
    EXPECT_EQ(a->Scale, 1.0f);
    EXPECT_EQ(a->ButtonHeight, 20.0f);
    EXPECT_EQ(UIGetComboBox("missing"), nullptr);
    // Removing an unknown name does nothing.
    UIRemoveComboBox("missing");

    UIAddComboBox("b", 0, 1);
    UIAddComboBox("c", 0, 2);
    UIAddComboBox("d", 0, 1);
    UIAddComboBox("e", 0, -1);
    // Removal by page drops b and d and keeps the rest in order; page -1 is left as it is.
    UIRemovePPGComboBoxes(1);
    ASSERT_EQ(ui.ctx->ComboBoxes.size(), 3u);
    EXPECT_EQ(ui.ctx->ComboBoxes[0]->PageIndex, 0);
    EXPECT_EQ(ui.ctx->ComboBoxes[1]->Name, "c");
    EXPECT_EQ(ui.ctx->ComboBoxes[1]->PageIndex, 1);
    EXPECT_EQ(ui.ctx->ComboBoxes[2]->PageIndex, -1);

    UIAddComboBox("f", 0, 2);
    // The vector maps each old page index to a new one: a goes from 0 to 2, c from 1 to 0 and f
    // from 2 to 1, while e's -1 stays.
    UIUpdateComboBoxPPGIndex({2, 0, 1});
    EXPECT_EQ(UIGetComboBox("a")->PageIndex, 2);
    EXPECT_EQ(UIGetComboBox("c")->PageIndex, 0);
    EXPECT_EQ(UIGetComboBox("f")->PageIndex, 1);
    EXPECT_EQ(UIGetComboBox("e")->PageIndex, -1);
    // With one entry, only page 0 is renumbered, so c goes from 0 to 1. a on page 2 and f on page
    // 1 fall outside the vector and keep their pages.
    UIUpdateComboBoxPPGIndex({1});  // too short for most: those keep their index
    EXPECT_EQ(UIGetComboBox("c")->PageIndex, 1);
    EXPECT_EQ(UIGetComboBox("a")->PageIndex, 2);
}

TEST(UICombo, RemovingAnOpenComboClosesItsList)
{
    UITest::UIHeadless ui;
    UIComboBox* a = UIAddComboBox("a", 0, 4);
    UIComboInitFocus(1, a, ImRect(0, 0, 10, 10), {"x"});
    UIRemoveComboBox("a");
    // Removing the focused box also clears the focus and the drop-down kind.
    EXPECT_EQ(UIComboGetFocusHandle(), nullptr);
    EXPECT_EQ(ui.ctx->DropDownKind, 0);
    UIComboBox* b = UIAddComboBox("b", 0, 4);
    UIComboInitFocus(1, b, ImRect(0, 0, 10, 10), {"x"});
    UIRemovePPGComboBoxes(4);
    EXPECT_EQ(UIComboGetFocusHandle(), nullptr);
    EXPECT_EQ(UIComboGetFocusedName(), "");
    UIComboBox* c = UIAddComboBox("c", 0, -1);
    UIComboInitFocus(1, c, ImRect(0, 0, 10, 10), {"x"});  // left open: the context cleans up
}

TEST(UICombo, OneOpenListAtATime)
{
    UITest::UIHeadless ui;
    UIComboBox* a = UIAddComboBox("a", 0, -1);
    UIComboBox* b = UIAddComboBox("b", 0, -1);
    UIComboInitFocus(1, a, ImRect(0, 0, 10, 30), {"1", "2"});
    ui.ctx->DropDownScroll = 0.5f;
    EXPECT_TRUE(a->IsOpen);
    // Opening a second list closes the first and resets the shared scroll to 0.
    UIComboInitFocus(2, b, ImRect(0, 0, 10, 30), {"3"});
    EXPECT_FALSE(a->IsOpen);
    EXPECT_TRUE(b->IsOpen);
    EXPECT_EQ(ui.ctx->DropDownScroll, 0.0f);
    EXPECT_EQ(UIComboGetFocusedName(), "b");
    b->Scale = 2;
    // UIGetComboRect keeps the stored Min and scales the height by the box's Scale: 30 x 2 = 60.
    // DropDownRect itself keeps 30.
    ImRect r = UIGetComboRect();
    EXPECT_EQ(r.Max.y, 60);  // height scaled, Min kept
    EXPECT_EQ(ui.ctx->DropDownRect.Max.y, 30);
    UIComboExitFocus();
    EXPECT_FALSE(b->IsOpen);
    // With no list open, the rect is inverted, with Min.x at FLT_MAX.
    EXPECT_EQ(UIGetComboRect().Min.x, FLT_MAX);
}

TEST(UICombo, BoxOpensOnPressAndClosesOnOutsidePress)
{
    UITest::UIHeadless ui;
    std::vector<std::string> items;
    for (int i = 0; i < 20; i++) items.push_back("item " + std::to_string(i));
    const ImRect box(10, 10, 110, 30);
    UIComboBox* combo = nullptr;
    auto frame = [&] { ui.Frame([&] { combo = UIAddComboBox("pick", box, items, 7, -1); }); };
    ui.MouseMove(110, 20);  // the right edge is outside
    ui.MouseDown();
    frame();
    EXPECT_FALSE(combo->IsOpen);
    ui.MouseUp();
    frame();
    ui.MouseMove(50, 20);
    ui.MouseDown();
    frame();
    ASSERT_TRUE(combo->IsOpen);
    EXPECT_EQ(ui.ctx->DropDownKind, 1);
    // The list opens one unit above the box's bottom edge at 30.
    EXPECT_EQ(ui.ctx->DropDownRect.Min.y, 29);
    EXPECT_EQ(ui.ctx->DropDownRect.GetHeight(), 150);  // 20 items of 20: capped, scrolls
    ui.MouseUp();
    frame();
    ui.MouseMove(50, 100);  // inside the list: stays open
    ui.MouseDown();
    frame();
    EXPECT_TRUE(combo->IsOpen);
    ui.MouseUp();
    frame();
    ui.MouseMove(500, 100);
    ui.MouseDown();
    frame();
    EXPECT_FALSE(combo->IsOpen);
    EXPECT_EQ(UIComboGetFocusHandle(), nullptr);

    UIComboBox* few = nullptr;
    std::vector<std::string> three = {"a", "b", "c"};
    ui.Frame([&] { few = UIAddComboBox("few", box, three, 7, -1); });
    // A stored selection past the end of the list is clamped to the last index. With no items it
    // becomes -1.
    EXPECT_EQ(few->Selected, 2);  // clamped to the last item
    std::vector<std::string> none;
    ui.Frame([&] { few = UIAddComboBox("few", box, none, 7, -1); });
    EXPECT_EQ(few->Selected, -1);
}

TEST(UICombo, SingleChoiceListPicksScrollsAndCloses)
{
    UITest::UIHeadless ui;
    std::vector<std::string> items;
    for (int i = 0; i < 10; i++) items.push_back(std::to_string(i));
    UIComboBox* combo = UIAddComboBox("list", 0, -1);
    combo->ItemPadding = 1;  // item height 20
    auto open = [&] { UIComboInitFocus(1, combo, ImRect(0, 0, 100, 150), items); };
    auto frame = [&]
    {
        ui.Frame(
            [&]
            {
                UIDrawComboItems(UIComboGetFocusHandle(), ui.ctx->DropDownRect, ui.ctx->DropDownItems,
                                 ui.ctx->DropDownScroll, ui.ctx->DropDownDrag);
            });
    };
    open();
    ui.ctx->DropDownScroll = 0.5f;  // content 200, over 50: offset 25, first row 1
    ui.MouseMove(50, 50);
    ui.Wheel(-1);
    frame();
    // One notch moves by one item of 20 over the overflow of 50, which is 0.4, and the wheel down
    // moves further down the list: 0.5 + 0.4 = 0.9.
    EXPECT_FLOAT_EQ(ui.ctx->DropDownScroll, 0.9f);  // one notch = one item
    EXPECT_EQ(UILibIS->Scroll, 0.0f);               // consumed

    // Outside the list the wheel is left for others.
    ui.MouseMove(500, 50);
    ui.Wheel(1);
    ui.BeginFrame();
    UIDrawComboItems(combo, ui.ctx->DropDownRect, ui.ctx->DropDownItems, ui.ctx->DropDownScroll,
                     ui.ctx->DropDownDrag);
    EXPECT_EQ(UILibIS->Scroll, 1.0f);
    ui.EndFrame();

    // Scroll 0.9: offset 45, first row 2, row offset -5: the row at y 15..35 is item 3.
    ui.MouseMove(50, 20);
    ui.MouseDown();
    frame();
    // A pick sets Selected and Changed and closes the list in the same frame.
    EXPECT_EQ(combo->Selected, 3);
    EXPECT_TRUE(combo->Changed);
    EXPECT_FALSE(combo->IsOpen);

    ui.MouseUp();
    frame();
    // Reopening resets the scroll, so a press at y 20 lands on the second 20-high row, item 1.
    open();
    ui.MouseDown();
    frame();  // scroll 0 now: y 20 is item 1
    EXPECT_EQ(combo->Selected, 1);
    ui.MouseUp();
    frame();
    open();
    ui.MouseDown();
    frame();  // the chosen item again: closes, no change
    EXPECT_FALSE(combo->Changed);
    EXPECT_FALSE(combo->IsOpen);
}

TEST(UICombo, CheckList)
{
    UITest::UIHeadless ui;
    std::vector<std::string> items = {"red", "green", "blue"};
    std::vector<int32_t> checks = {1, 1, 1};
    const ImRect box(0, 0, 200, 20);
    UIComboBox* combo = nullptr;
    // UIAddComboChecks makes a kind 1 box whose ticks live in the caller's vector, which it
    // reaches through the pointer.
    auto drawBox = [&] { combo = UIAddComboChecks("checks", box, items, 0, 1, &checks); };
    auto drawList = [&]
    {
        UIDrawComboItems(UIComboGetFocusHandle(), ui.ctx->DropDownRect, ui.ctx->DropDownItems,
                         ui.ctx->DropDownScroll, ui.ctx->DropDownDrag);
    };
    ui.MouseMove(50, 10);
    ui.MouseDown();
    ui.Frame(drawBox);
    ASSERT_TRUE(combo->IsOpen);
    // CheckSummary is 1 while all three entries are ticked and 2 once one is cleared.
    EXPECT_EQ(combo->CheckSummary, 1);
    EXPECT_EQ(combo->Kind, 1);
    // List: 3 items of 20 plus buttons 2 x 20 + 3.5 x 6.
    EXPECT_FLOAT_EQ(ui.ctx->DropDownRect.GetHeight(), 60 + 40 + 21);
    ui.MouseUp();
    ui.Frame(drawBox);

    // Inner list starts at y0 + 1.5 x 6 + 20 = 19 + 9 + 20 = 48; the first row is red.
    const float listTop = ui.ctx->DropDownRect.Min.y;
    // 29 is the inner list's offset from the top of the list, so +10 is the middle of red and +30
    // the middle of green.
    ui.MouseMove(60, listTop + 29 + 10);
    ui.MouseDown();
    ui.Frame(
        [&]
        {
            drawBox();
            drawList();
        });
    // A press toggles that row's entry in the caller's vector at once and marks the box changed.
    EXPECT_EQ(checks, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(combo->CheckSummary, 2);
    EXPECT_TRUE(combo->Changed);
    ui.MouseUp();
    ui.MouseMove(60, listTop + 29 + 30);  // green
    ui.Frame([&] { drawList(); });
    ui.MouseDown();
    ui.Frame([&] { drawList(); });
    EXPECT_EQ(checks, (std::vector<int32_t>{0, 0, 1}));
    ui.MouseUp();
    std::string shown;
    ui.Frame([&] { drawBox(); });

    // Cancel restores the states of the opening.
    const ImRect r = ui.ctx->DropDownRect;
    // Inside the padding of 6, 30 units from the left and 10 above the bottom, lies the Cancel
    // button.
    ui.MouseMove(r.Min.x + 6 + 30, r.Max.y - 6 - 10);
    ui.MouseDown();
    ui.Frame([&] { drawList(); });
    // The checks return to the copy taken when the list opened, undoing both unticks.
    EXPECT_EQ(checks, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_FALSE(combo->Changed);
    EXPECT_EQ(combo->CheckSummary, 1);
    EXPECT_EQ(UIComboGetFocusHandle(), nullptr);
    ui.MouseUp();
    ui.Frame(drawBox);

    // A state vector shorter than the items is refused, not read past.
    std::vector<int32_t> shortChecks = {1};
    UIComboBox* bad = UIAddComboBox("bad", 0, -1);
    bad->Kind = 1;
    bad->Checks = &shortChecks;
    UIComboInitFocus(1, bad, ImRect(0, 0, 200, 121), items);
    ui.MouseMove(10, 10);
    ui.MouseDown();
    ui.Frame(
        [&] {
            UIDrawComboItems(bad, ui.ctx->DropDownRect, items, ui.ctx->DropDownScroll, ui.ctx->DropDownDrag);
        });
    EXPECT_EQ(shortChecks.size(), 1u);
}

TEST(UICombo, SelectAllWhenAllTickedChangesNothing)
{
    UITest::UIHeadless ui;
    std::vector<std::string> items = {"a", "b"};
    std::vector<int32_t> checks = {1, 1};
    UIComboBox* c = UIAddComboBox("c", 0, -1);
    c->Kind = 1;
    c->Checks = &checks;
    UIComboInitFocus(1, c, ImRect(0, 0, 200, 101), items);
    c->CheckSummary = 2;
    ui.MouseMove(6 + 10, 6 + 10);  // "Select All"
    ui.MouseDown();
    ui.Frame(
        [&]
        { UIDrawComboItems(c, ui.ctx->DropDownRect, items, ui.ctx->DropDownScroll, ui.ctx->DropDownDrag); });
    // Select All with every entry already ticked leaves Changed false and the list open. It also
    // leaves the hand-set summary of 2 untouched, so it rewrites nothing.
    EXPECT_FALSE(c->Changed);
    EXPECT_EQ(c->CheckSummary, 2);
    EXPECT_TRUE(c->IsOpen);
}
