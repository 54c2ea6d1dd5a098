#include "support/UITestSupport.h"
#include "support/form_stage.h"
#include "support/form_support.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormCollapsers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace UILib;
using UITest::Leaf;

namespace
{

std::vector<bool> Collapsed(const std::vector<UIFormItem*>& items)
{
    std::vector<bool> c;
    for (UIFormItem* i : items) c.push_back(i->collapsed);
    return c;
}

}  // namespace

TEST(UIFormCollapsers, AddHideAndRestore)
{
    bool changed = false;
    UIFormCollapserButton button(10, 6, changed);
    Leaf a, b, c;
    b.collapsed = true;  // collapsed on its own before the collapser closes
    for (Leaf* l : {&a, &b, &c}) button.AddItem(l);
    EXPECT_EQ(Collapsed({&a, &b, &c}), (std::vector<bool>{false, false, false}));  // open: cleared
    EXPECT_FALSE(changed);
    b.collapsed = true;

    button.ToggleState();
    EXPECT_TRUE(changed);
    EXPECT_FALSE(button.open);
    EXPECT_EQ(Collapsed({&a, &b, &c}), (std::vector<bool>{true, true, true}));
    Leaf late;
    button.AddItem(&late);  // closed: hidden at once
    EXPECT_TRUE(late.collapsed);

    button.ToggleState();
    EXPECT_EQ(Collapsed({&a, &b, &c, &late}), (std::vector<bool>{false, true, false, false}));

    changed = false;
    button.SetState(true, false);  // nothing to do
    EXPECT_FALSE(changed);
    a.collapsed = true;
    button.SetState(true, true);  // re-applied
    EXPECT_TRUE(changed);
    EXPECT_FALSE(a.collapsed);
}

TEST(UIFormCollapsers, NestedCollapsersRestoreTheirState)
{
    bool changed = false;
    UIFormCollapserButton outer(10, 6, changed), inner(10, 6, changed);
    Leaf x, y, z;
    z.collapsed = true;
    outer.AddItem(&inner);
    outer.AddItem(&x);
    inner.AddItem(&y);
    inner.AddItem(&z);
    z.collapsed = true;

    inner.ToggleState();  // inner closed: y hidden
    outer.ToggleState();  // outer closed: everything hidden
    EXPECT_EQ(Collapsed({&inner, &x, &y, &z}), (std::vector<bool>{true, true, true, true}));
    outer.ToggleState();  // the inner button and x come back; y only when inner is open
    EXPECT_EQ(Collapsed({&inner, &x, &y, &z}), (std::vector<bool>{false, false, true, true}));
    inner.ToggleState();
    EXPECT_EQ(Collapsed({&inner, &x, &y, &z}), (std::vector<bool>{false, false, false, true}));

    outer.ToggleState();  // inner open, hidden with the outer one ...
    EXPECT_EQ(Collapsed({&inner, &x, &y, &z}), (std::vector<bool>{true, true, true, true}));
    EXPECT_TRUE(inner.open);
    outer.ToggleState();  // ... and back with everything it showed
    EXPECT_EQ(Collapsed({&inner, &x, &y, &z}), (std::vector<bool>{false, false, false, true}));

    // A program closes the inner one while the outer one hides it; it opens again later.
    outer.ToggleState();
    inner.open = false;
    outer.ToggleState();
    inner.SyncState();
    EXPECT_TRUE(y.collapsed);
    inner.SetState(true, false);
    EXPECT_EQ(Collapsed({&inner, &x, &y, &z}), (std::vector<bool>{false, false, false, true}));
}

TEST(UIFormCollapsers, ButtonDrawsItsTriangle)
{
    UITest::ItemStage s;
    ImGui::GetStyle().AntiAliasedFill = false;
    bool changed = false;
    UIFormCollapserButton button(10, 6, changed);
    EXPECT_EQ(button.GetAutoDim(), glm::vec2(10, 10));
    struct Case
    {
        int style;
        bool open;
        int vertices;
        ImVec2 min, max;  // the triangle's bounds around the centre (50, 50)
    } cases[] = {
        {UIFormArrow_Right, true, 3, {45, 47}, {55, 53}},   // down
        {UIFormArrow_Right, false, 3, {47, 45}, {53, 55}},  // right
        {UIFormArrow_Up, false, 3, {45, 47}, {55, 53}},     // up
        {2, true, 0, {}, {}},
        {2, false, 0, {}, {}},
    };
    s.Mouse(500, 500, false);
    for (const Case& c : cases)
    {
        button.arrowStyle = c.style;
        button.SetState(c.open, false);
        s.Draw(button, ImRect(40, 40, 60, 60));
        ASSERT_EQ((int)s.drawn.size(), c.vertices) << c.style << " " << c.open;
        if (!c.vertices) continue;
        ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (const ImDrawVert& v : s.drawn) r.Add(v.pos);
        EXPECT_EQ(r.Min, c.min);
        EXPECT_EQ(r.Max, c.max);
        EXPECT_EQ(s.drawn[0].col, Cl(0x000000));
    }
    button.arrowStyle = UIFormArrow_Up;
    button.SetState(true, false);
    s.Draw(button, ImRect(40, 40, 60, 60));
    EXPECT_EQ(s.drawn[2].pos.y, 53);  // open: the apex below the centre

    // Zero width: nothing drawn and a written state waits for a drawable size.
    Leaf item;
    button.AddItem(&item);
    changed = false;
    button.open = false;
    s.Draw(button, ImRect(40, 40, 40, 60));
    EXPECT_FALSE(item.collapsed);
    EXPECT_FALSE(changed);
    s.Draw(button, ImRect(40, 40, 60, 60));
    EXPECT_TRUE(item.collapsed);
    EXPECT_TRUE(changed);

    // A press toggles once; held, nothing more.
    s.Mouse(50, 50, true);
    s.Draw(button, ImRect(40, 40, 60, 60));
    EXPECT_TRUE(button.open);
    s.Draw(button, ImRect(40, 40, 60, 60));
    EXPECT_TRUE(button.open);
    EXPECT_FALSE(item.collapsed);
}

TEST(UIFormCollapsers, CheckBoxFollowsItsValue)
{
    UITest::ItemStage s;
    bool value = true, changed = false;
    UIFormCollapserCheckBox box(value, changed);
    Leaf a;
    box.AddItem(&a);
    EXPECT_FALSE(a.collapsed);
    s.Mouse(5, 5, true);  // a click closes the section in the same frame
    s.Draw(box, ImRect(0, 0, 15, 15));
    EXPECT_FALSE(value);
    EXPECT_TRUE(a.collapsed);
    EXPECT_TRUE(changed);
    s.Mouse(500, 500, false);

    value = true;  // written by the program: applied at the next draw, even at zero size
    s.Draw(box, ImRect(0, 0, 0, 15));
    EXPECT_FALSE(a.collapsed);
    EXPECT_TRUE(s.drawn.empty());

    // Built unticked: its items are hidden from the start and come back when ticked.
    bool off = false;
    UIFormCollapserCheckBox closed(off, changed);
    Leaf b;
    closed.AddItem(&b);
    EXPECT_TRUE(b.collapsed);
    closed.SetCollapse(true);  // hidden itself and shown again ...
    closed.SetCollapse(false);
    off = true;  // ... then ticked
    s.Draw(closed, ImRect(0, 0, 15, 15));
    EXPECT_FALSE(b.collapsed);
}

// Inverted: unticked shows the items, ticked hides them, whatever the value at construction.
TEST(UIFormCollapsers, InvertedCheckBox)
{
    for (bool initial : {false, true})
    {
        UITest::ItemStage s;
        s.Mouse(500, 500, false);
        bool value = initial, changed = false;
        UIFormCollapserCheckBox box(value, changed);
        box.inverted = true;
        Leaf a, b;
        b.collapsed = true;
        box.AddItem(&a);
        box.AddItem(&b);
        b.collapsed = true;
        for (int frame = 0; frame < 2; frame++)
        {
            s.Draw(box, ImRect(0, 0, 15, 15));
            EXPECT_EQ(a.collapsed, value) << "initial " << initial;
            EXPECT_TRUE(b.collapsed);
        }
        for (int k = 0; k < 3; k++)
        {
            s.Mouse(5, 5, true);
            s.Draw(box, ImRect(0, 0, 15, 15));
            s.Mouse(5, 5, false);
            s.Draw(box, ImRect(0, 0, 15, 15));
            EXPECT_EQ(a.collapsed, value) << "initial " << initial << " click " << k;
            EXPECT_TRUE(b.collapsed);
        }
    }
}

// An item removed from its form leaves every collapser that controls it, and the items kept keep
// their own saved flags. The leaves' addresses descend in form order, so a removal that takes the
// form's order for the addresses' order misses them.
TEST(UIFormCollapsers, RemovedItemsAreDetached)
{
    UITest::UIHeadless ui;
    UIForm form("page", UIFormFlow_TopDown, 0);
    UIFormCollapserButton* button = form.AddCollapserButton(10, 6);
    bool value = true, changed = false;
    UIFormCollapserCheckBox* box = form.AddCollapserCheckBox(value, changed, -1);
    std::vector<Leaf*> leaves;
    for (int i = 0; i < 6; i++) leaves.push_back(new Leaf);
    std::sort(leaves.begin(), leaves.end(), std::greater<Leaf*>());
    for (Leaf* l : leaves)
    {
        form.AddCustomItem(l);
        button->AddItem(l);
        box->AddItem(l);
    }
    // Hidden by the program before the section closes: hidden again when it reopens.
    leaves[1]->collapsed = leaves[4]->collapsed = true;
    button->SetState(false, false);
    form.RemoveItem(2);      // leaves[0]
    form.RemoveItems(3, 6);  // leaves[2], leaves[3] and leaves[4]
    const std::vector<UIFormItem*> kept = {leaves[1], leaves[5]};
    for (UIFormCollapser* c : {(UIFormCollapser*)button, (UIFormCollapser*)box})
    {
        EXPECT_EQ(c->controlledItems, kept);
        EXPECT_EQ(c->savedCollapsed.size(), kept.size());
    }
    button->SetState(true, false);
    EXPECT_EQ(Collapsed(kept), (std::vector<bool>{true, false}));
    button->ToggleState();
    EXPECT_EQ(Collapsed(kept), (std::vector<bool>{true, true}));
    button->ToggleState();
    EXPECT_EQ(Collapsed(kept), (std::vector<bool>{true, false}));
}

// A focused item that gets collapsed gives the focus up at once and takes no further keys,
// whoever collapsed it and however deep it sits.
TEST(UIFormCollapsers, CollapsedItemGivesTheFocusUp)
{
    enum How
    {
        ByItsCollapser,
        ByTheProgram,
        InANestedForm,
    };
    for (How how : {ByItsCollapser, ByTheProgram, InANestedForm})
    {
        UITest::UIHeadless ui;
        UIForm form("page", UIFormFlow_TopDown, 0);
        UIForm& owner = how == InANestedForm ? *form.AddForm(UIFormFlow_TopDown) : form;
        UIFormCollapserButton* button = owner.AddCollapserButton(10, 6);
        Leaf* leaf = UITest::AddFocusable(owner);
        leaf->eatsKeys = true;
        button->AddItem(leaf);
        auto frame = [&] { ui.Frame([&] { form.UpdateDim(200, 100), form.Draw(0, 0, false); }); };
        form.SetFocus(true, UIFocusForward, false);
        frame();
        ASSERT_TRUE(leaf->focused) << how;

        if (how == ByTheProgram)
            leaf->collapsed = true;
        else
            button->SetState(false, false);
        ui.KeyPress(KeyA);
        frame();
        EXPECT_EQ(leaf->keysTaken, 0) << how;
        EXPECT_FALSE(leaf->focused) << how;
        EXPECT_FALSE(form.GetFocus()) << how;
        EXPECT_EQ(owner.focusIndex, -1) << how;
    }
}

TEST(UIFormCollapsers, BuildersPickTheChangeFlag)
{
    UITest::UIHeadless ui;
    UIForm form("page", UIFormFlow_LeftRight, 0);
    bool changed = false;
    UIFormCollapserButton* own = form.AddCollapserButton(10, 6);
    UIFormCollapserButton* callers = form.AddCollapserButton(10, 6, changed);
    EXPECT_EQ(own->itemType, UIFormItemType_CollapserButton);
    EXPECT_EQ(own->triangleSize, glm::vec2(10, 6));
    form.UpdateDim(200, 50);
    EXPECT_FALSE(form.dirty);
    callers->ToggleState();
    EXPECT_TRUE(changed);
    EXPECT_FALSE(form.dirty);
    own->ToggleState();
    EXPECT_TRUE(form.dirty);

    bool value = false;
    UIFormCollapserCheckBox* box = form.AddCollapserCheckBox(value, changed, 0);
    EXPECT_EQ(box->itemType, UIFormItemType_CollapserCheckBox);
    EXPECT_EQ(box->width, "0.000000");  // the flow axis of a horizontal form
    EXPECT_TRUE(box->height.empty());
    EXPECT_FALSE(box->open);
}
