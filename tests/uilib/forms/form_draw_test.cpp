/*
 * Tests UIForm drawing and focus through a Page that lays out and draws one top-level form per
 * headless frame. The Page records what Draw leaves in the input state: any wheel delta not taken,
 * whether keys were flushed, and whether the form holds focus. Children are test Leaf items from
 * AddLeaf or AddFocusable, which record where, how often and whether blocked they were drawn. The
 * tests cover scroll offsets per flow mode, margins and positioned children, wheel steps and
 * receivers, Tab order through grids and nested forms, keys that drop focus, overlay lists passed
 * up from nested forms, and the background, outline and scroll bar vertices. Most scenarios are
 * case tables, each case in a fresh Page.
 */
#include "support/UITestSupport.h"
#include "support/form_support.h"

#include "uilib/UILibForm.h"
#include "uilib/UILibFormGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace UILib;
using UITest::AddFocusable;
using UITest::AddLeaf;
using UITest::Leaf;

namespace
{

// A top-level form drawn by a page at `at` every frame.
struct Page
{
    UITest::UIHeadless ui;
    UIForm form{"page", UIFormFlow_TopDown, 0};
    glm::vec2 size = {100, 100};
    glm::vec2 at = {0, 0};
    bool hoverBlocked = false;
    // Seen right after the form's Draw, before the frame ends.
    float wheelLeft = 0;
    bool keyConsumed = false;
    bool focusedAfterDraw = false;

    // Lays the form out at size and draws it at at in one headless frame; tests change size, at
    // and hoverBlocked between calls.
    void Frame()
    {
        ui.Frame(
            [&]
            {
                form.UpdateDim(size.x, size.y);
                form.Draw(at.x, at.y, hoverBlocked);
                wheelLeft = UILibIS->Scroll;
                keyConsumed = UILibIS->FlushKeys;
                focusedAfterDraw = form.GetFocus();
            });
    }
    // One press spans two frames, one with the key down and one after release. Shift is held
    // through both and cleared afterwards, so the next press starts unshifted.
    void Press(int key, bool shift = false)
    {
        UILibIS->Shift = shift;
        ui.KeyPress(key);
        Frame();
        ui.KeyRelease(key);
        Frame();
        UILibIS->Shift = false;
    }
};

// Appends n leaves of 20 by 20 in order, so child i sits at 20 * i along the flow.
std::vector<Leaf*> AddLeaves(UIForm& form, int n, bool focusable = false)
{
    std::vector<Leaf*> leaves;
    for (int i = 0; i < n; i++) leaves.push_back(AddLeaf(form, {20, 20}, focusable));
    return leaves;
}

}  // namespace

TEST(UIFormDraw, ScrollOffsetPerFlowMode)
{
    // 15 children of 20 in a box of 100: overflow 200.
    struct Case
    {
        int mode;
        float scroll;
        bool scrollable;
        int child;
        float expected;  // the child's screen position on the flow axis
        int hidden;      // a child out of view
    } cases[] = {
        {UIFormFlow_TopDown, 0.5f, true, 5, 0, 0},  // 100 higher
        {UIFormFlow_TopDown, 0, true, 0, 0, 14},
        {UIFormFlow_TopDown, 0.5f, false, 0, 0, 14},  // no bar, no offset
        {UIFormFlow_LeftRight, 0.5f, true, 5, 0, 0},
        {UIFormFlow_BottomUp, 1, true, 0, 80, 14},    // anchored at the bottom
        {UIFormFlow_BottomUp, 0.5f, true, 5, 80, 0},  // 100 lower than anchored
        {UIFormFlow_RightLeft, 0.5f, true, 5, 80, 0},
        {UIFormFlow_RightLeft, 0, true, 14, 0, 0},
    };
    // Worked case: 15 children make 300 in a box of 100, so top-down scroll 0.5 shifts by 100 and
    // child 5 (at 100) draws at 0. Bottom-up at scroll 1 draws child 0 at 80 and child 5 at -20;
    // scroll 0.5 moves everything 100 lower, putting child 5 at 80. In the reversed modes scroll 0
    // shows the far end, so right-left draws child 14 at 0.
    for (const Case& c : cases)
    {
        Page p;
        p.at = {30, 40};
        p.form.flowMode = c.mode;
        p.form.scrollable = c.scrollable;
        p.form.scroll = c.scroll;
        std::vector<Leaf*> leaves = AddLeaves(p.form, 15);
        p.Frame();
        // Even flow modes run vertically, odd ones horizontally.
        const bool vertical = (c.mode & 1) == 0;
        const ImRect r = leaves[c.child]->drawnAt;
        EXPECT_EQ(leaves[c.child]->draws, 1) << "mode " << c.mode << " scroll " << c.scroll;
        EXPECT_FLOAT_EQ(vertical ? r.Min.y - 40 : r.Min.x - 30, c.expected)
            << "mode " << c.mode << " scroll " << c.scroll;
        // The cross axis is untouched by scrolling and stays at the page's origin.
        EXPECT_FLOAT_EQ(vertical ? r.Min.x : r.Min.y, vertical ? 30 : 40);
        EXPECT_EQ(leaves[c.hidden]->draws, 0) << "out of view: not drawn";
    }
}

TEST(UIFormDraw, PositionedChildrenAndMargins)
{
    for (int mode : {UIFormFlow_TopDown, UIFormFlow_BottomUp})
    {
        Page p;
        p.form.flowMode = mode;
        p.form.paddingLeft = "4";
        Leaf* a = AddLeaf(p.form);
        a->marginTop = "3";
        a->marginBottom = "3";
        Leaf* b = AddLeaf(p.form, {0, 0});
        b->posY = "50";
        b->height = "10";
        Leaf* c = AddLeaf(p.form);
        p.Frame();
        // Top-down the flow runs 3..23, then b at 50, then c after b; bottom-up the same
        // from the bottom edge (a's leading margin is then its bottom one).
        const float top[2][3] = {{3, 50, 60}, {77, 40, 20}};
        // Bottom-up numbers: a at 100 - 3 - 20 = 77, b's top at 100 - 50 - 10 = 40, and c directly
        // before b at 40 - 20 = 20.
        const int row = mode == UIFormFlow_TopDown ? 0 : 1;
        EXPECT_FLOAT_EQ(a->drawnAt.Min.y, top[row][0]);
        EXPECT_FLOAT_EQ(b->drawnAt.Min.y, top[row][1]);
        EXPECT_FLOAT_EQ(c->drawnAt.Min.y, top[row][2]);
        // The left padding of 4 moves a to x 4 and narrows it to 100 - 4 = 96.
        EXPECT_FLOAT_EQ(a->drawnAt.Min.x, 4);
        EXPECT_FLOAT_EQ(a->drawnAt.GetWidth(), 96);
    }
}

TEST(UIFormDraw, WheelStep)
{
    struct Case
    {
        const char* name;
        int mode;
        int children;
        bool shift, scrollable, hoverBlocked;
        float mouseX, delta, scroll;
        float scrollAfter;
        bool taken;
    } cases[] = {
        {"step", UIFormFlow_TopDown, 15, false, true, false, 50, 1, 0.5f, 0.35f, true},
        {"back", UIFormFlow_TopDown, 15, false, true, false, 50, -1, 0.5f, 0.65f, true},
        {"clamped", UIFormFlow_TopDown, 15, false, true, false, 50, -1, 0.95f, 1, true},
        {"shift swallowed", UIFormFlow_TopDown, 15, true, true, false, 50, 1, 0.5f, 0.5f, true},
        {"horizontal swallowed", UIFormFlow_LeftRight, 15, false, true, false, 50, 1, 0.5f, 0.5f, true},
        {"horizontal shift", UIFormFlow_LeftRight, 15, true, true, false, 50, 1, 0.5f, 0.35f, true},
        {"bottom-up", UIFormFlow_BottomUp, 15, false, true, false, 50, 1, 0.5f, 0.35f, true},
        {"content fits", UIFormFlow_TopDown, 3, false, true, false, 50, 1, 0.5f, 0.5f, false},
        {"mouse outside", UIFormFlow_TopDown, 15, false, true, false, 150, 1, 0.5f, 0.5f, false},
        {"not scrollable", UIFormFlow_TopDown, 15, false, false, false, 50, 1, 0.5f, 0.5f, false},
        {"hover blocked", UIFormFlow_TopDown, 15, false, true, true, 50, 1, 0.5f, 0.5f, false},
    };
    // Worked step: 15 children overflow a box of 100 by 200. One notch moves scroll by 0.15, about
    // 30 pixels, so 0.5 goes to 0.35, and 0.95 backwards would reach 1.1 and clamps to 1. A
    // vertical form swallows a shifted wheel without scrolling, and a horizontal form scrolls only
    // with Shift. In the last four cases the delta is left for others.
    for (const Case& c : cases)
    {
        Page p;
        p.form.flowMode = c.mode;
        p.form.scrollable = c.scrollable;
        p.hoverBlocked = c.hoverBlocked;
        AddLeaves(p.form, c.children);
        // The first frame lays out the children. Scroll, the mouse and the wheel are set
        // afterwards, so the second frame is the one that handles the wheel.
        p.Frame();
        p.form.scroll = c.scroll;
        p.ui.MouseMove(c.mouseX, 50);
        p.ui.Wheel(c.delta);
        UILibIS->Shift = c.shift;
        p.Frame();
        EXPECT_FLOAT_EQ(p.form.scroll, c.scrollAfter) << c.name;
        // A delta of zero left after Draw means the form consumed the wheel.
        EXPECT_EQ(p.wheelLeft == 0, c.taken) << c.name;
    }
}

TEST(UIFormDraw, WheelReceiversComeFirst)
{
    Page p;
    AddLeaves(p.form, 14);
    Leaf* receiver = AddLeaf(p.form);
    // Index 14 is the receiver, the fifteenth child.
    p.form.wheelReceivers = {14};
    p.form.scroll = 0.5f;
    p.ui.MouseMove(50, 50);
    for (bool takes : {true, false})
    {
        receiver->takesWheel = takes;
        p.ui.Wheel(1);
        p.Frame();
        // The receiver is offered the wheel before the form. When it takes the wheel the form does
        // not scroll; when it declines, the form steps from 0.5 to 0.35. Either way the delta is
        // consumed.
        EXPECT_FLOAT_EQ(p.form.scroll, takes ? 0.5f : 0.35f);
        EXPECT_EQ(p.wheelLeft, 0);
    }
    // Counts offers, not takes: one per pass of the loop.
    EXPECT_EQ(receiver->wheelSteps, 2);
}

TEST(UIFormDraw, TabWrapsOverFocusableChildren)
{
    Page p;
    Leaf* a = AddFocusable(p.form);
    AddLeaf(p.form);  // static: never takes focus
    Leaf* b = AddFocusable(p.form);
    Leaf* c = AddFocusable(p.form);
    p.Frame();
    struct Step
    {
        bool shift;
        Leaf* expected;
        int index;
    } steps[] = {{false, b, 2}, {false, c, 3}, {false, a, 0}, {true, c, 3}, {true, b, 2}};
    p.Press(KeyTab);  // keys reach the form only while a child is focused
    EXPECT_EQ(p.form.focusIndex, -1);
    // A forward SetFocus lands on the first focusable child, a at index 0.
    p.form.SetFocus(true, UIFocusForward, false);
    EXPECT_EQ(p.form.focusIndex, 0);
    // Tab skips the static child at index 1, wraps from c to a, and Shift+Tab wraps from a back to
    // c.
    for (const Step& s : steps)
    {
        p.Press(KeyTab, s.shift);
        EXPECT_EQ(p.form.focusIndex, s.index);
        for (Leaf* l : {a, b, c}) EXPECT_EQ(l->focused, l == s.expected) << "step to " << s.index;
    }
    EXPECT_EQ(p.form.GetFocusedItem(), b);
    // Reports the focused child's type; focusable leaves here carry the TextInput tag.
    EXPECT_EQ(p.form.GetFocusType(), UIFormItemType_TextInput);
}

TEST(UIFormDraw, TabScrollsTheFocusedChildIntoView)
{
    Page p;
    std::vector<Leaf*> leaves = AddLeaves(p.form, 10, true);  // 200 long in a box of 100
    p.form.SetFocus(true, UIFocusForward, false);
    // Four presses move focus from child 0 to child 4.
    for (int i = 0; i < 4; i++) p.Press(KeyTab);
    EXPECT_EQ(p.form.focusIndex, 4);
    EXPECT_EQ(p.form.scroll, 0);  // 80..100 is in view
    p.Press(KeyTab);
    // Worked case: child 5 spans 100..120 and the overflow is 100, so 20 pixels of scroll, or 0.2,
    // brings its end to the view's edge.
    EXPECT_FLOAT_EQ(p.form.scroll, 0.2f);  // 100..120 ends at the view's far edge
    EXPECT_FLOAT_EQ(leaves[5]->drawnAt.Max.y, 100);
    p.Press(KeyTab, true);
    p.Press(KeyTab, true);
    EXPECT_FLOAT_EQ(p.form.scroll, 0.2f);  // 60..80, drawn at 40..60
    p.Press(KeyTab, true);
    p.Press(KeyTab, true);
    EXPECT_EQ(p.form.focusIndex, 1);
    EXPECT_FLOAT_EQ(p.form.scroll, 0.2f);  // partly visible (20..40 at 0..20)
    // Child 0 at 0..20 would draw at -20..0, wholly above the view, so the form scrolls back to 0.
    p.Press(KeyTab, true);
    EXPECT_FLOAT_EQ(p.form.scroll, 0);
}

// Tab and Shift+Tab through children of 20: every flow mode scrolls each focused child into view.
// Ten in a box of 100 tile the view, so each one shows whole. In a box of 97 a child that shows in
// part stays where it is, and the offsets are no longer whole: float noise leaves slivers of
// children that lie beyond the view (thirteen children meet one at each end), which must count as
// out of view.
TEST(UIFormDraw, TabScrollsTheFocusedChildIntoViewInEveryMode)
{
    struct Case
    {
        int mode;
        float startScroll;  // showing the first child
        float box;
        int children;
        bool whole;  // the focused child shows whole, not only in part
    } cases[] = {
        {UIFormFlow_TopDown, 0, 100, 10, true},  {UIFormFlow_LeftRight, 0, 100, 10, true},
        {UIFormFlow_BottomUp, 1, 100, 10, true}, {UIFormFlow_RightLeft, 1, 100, 10, true},
        {UIFormFlow_TopDown, 0, 97, 13, false},  {UIFormFlow_LeftRight, 0, 97, 13, false},
        {UIFormFlow_BottomUp, 1, 97, 13, false}, {UIFormFlow_RightLeft, 1, 97, 13, false},
    };
    for (const Case& c : cases)
    {
        Page p;
        p.size = {c.box, c.box};
        p.form.flowMode = c.mode;
        // The reversed modes start at scroll 1, which is where their first child shows.
        p.form.scroll = c.startScroll;
        std::vector<Leaf*> leaves = AddLeaves(p.form, c.children, true);
        p.form.SetFocus(true, UIFocusForward, false);
        const bool vertical = (c.mode & 1) == 0;
        auto expectInView = [&](int i, const char* way)
        {
            // Resetting to -1 keeps a rectangle from an earlier frame from passing. An undrawn
            // child gives near = far = -1, which fails both checks: shown is -1 - 0 = -1.
            leaves[i]->drawnAt = ImRect(-1, -1, -1, -1);  // not drawn: out of view
            p.Frame();
            const ImRect r = leaves[i]->drawnAt;
            const float near = vertical ? r.Min.y : r.Min.x, far = vertical ? r.Max.y : r.Max.x;
            const float shown = std::min(far, c.box) - std::max(near, 0.0f);
            const bool inView = c.whole ? near > -0.01f && far < c.box + 0.01f  // float noise aside
                                        : shown >= 1;
            EXPECT_TRUE(inView) << "mode " << c.mode << " box " << c.box << " " << way << " child " << i
                                << " at " << near << ".." << far;
        };
        // Starts at 1 because SetFocus already put focus on child 0.
        for (int i = 1; i < c.children; i++)
        {
            p.Press(KeyTab);
            ASSERT_EQ(p.form.focusIndex, i);
            expectInView(i, "tab to");
        }
        // Walks back from the second to last child to child 0.
        for (int i = c.children - 2; i >= 0; i--)
        {
            p.Press(KeyTab, true);
            ASSERT_EQ(p.form.focusIndex, i);
            expectInView(i, "shift+tab to");
        }
    }
}

// A grid or nested form alone in its form: Tab past its last item wraps to its first, Shift+Tab
// before its first to its last.
TEST(UIFormDraw, TabWrapsInsideALoneContainer)
{
    for (bool grid : {true, false})
    {
        Page p;
        std::vector<Leaf*> leaves;
        UIFormItem* container;
        if (grid)
        {
            // One row of three cells, each filled with a focusable leaf.
            UIFormGrid* g = p.form.AddGrid(1, 3);
            for (int i = 0; i < 3; i++)
            {
                leaves.push_back(new Leaf({20, 20}, true));
                g->AddItem(leaves.back());
            }
            container = g;
        }
        else
        {
            UIForm* nested = p.form.AddForm(UIFormFlow_TopDown);
            leaves = AddLeaves(*nested, 3, true);
            container = nested;
        }
        p.form.SetFocus(true, UIFocusForward, false);
        struct Step
        {
            bool shift;
            int focused;
        } steps[] = {{false, 1}, {false, 2}, {false, 0}, {true, 2}, {true, 1}};
        for (const Step& s : steps)
        {
            p.Press(KeyTab, s.shift);
            // The container is the parent's only item, so the parent's index stays 0 while the
            // container wraps among its own leaves.
            EXPECT_EQ(p.form.focusIndex, 0) << (grid ? "grid" : "form");
            EXPECT_TRUE(container->GetFocus()) << (grid ? "grid" : "form");
            for (int i = 0; i < 3; i++)
                EXPECT_EQ(leaves[i]->focused, i == s.focused) << (grid ? "grid" : "form") << " leaf " << i;
        }
    }
}

TEST(UIFormDraw, NestedFormsHandFocusOver)
{
    Page p;
    Leaf* a = AddFocusable(p.form);
    UIForm* nested = p.form.AddForm(UIFormFlow_TopDown);
    Leaf* b = AddFocusable(*nested);
    Leaf* c = AddFocusable(*nested);
    Leaf* d = AddFocusable(p.form);
    // Focus starts on a, the parent's first child.
    p.form.SetFocus(true, UIFocusForward, false);
    struct Step
    {
        bool shift;
        Leaf* expected;
        int parentIndex, nestedIndex;
    } steps[] = {
        {false, b, 1, 0},  {false, c, 1, 1},
        {false, d, 2, -1}, {true, c, 1, 1},  // entering backwards lands on the nested form's last child
        {true, b, 1, 0},   {true, a, 0, -1},
    };
    for (const Step& s : steps)
    {
        p.Press(KeyTab, s.shift);
        EXPECT_EQ(p.form.focusIndex, s.parentIndex);
        EXPECT_EQ(nested->focusIndex, s.nestedIndex);
        for (Leaf* l : {a, b, c, d}) EXPECT_EQ(l->focused, l == s.expected);
    }
    // From a, two Tabs reach c inside the nested form.
    p.Press(KeyTab);
    p.Press(KeyTab);
    EXPECT_EQ(p.form.GetFocusType(), UIFormItemType_TextInput);
    p.Press(KeyEscape);  // the nested child drops it and so do both forms
    EXPECT_EQ(p.form.focusIndex, -1);
    EXPECT_EQ(nested->focusIndex, -1);
    EXPECT_FALSE(c->focused);
}

TEST(UIFormDraw, FocusKeys)
{
    struct Case
    {
        const char* name;
        int key;
        bool keepOnEscape, eatsKeys;
        bool focusedAfter, consumedByForm;
    } cases[] = {
        {"escape drops", KeyEscape, false, false, false, true},
        {"escape kept", KeyEscape, true, false, true, true},
        {"enter drops", KeyEnter, false, false, false, true},
        {"keypad enter drops", KeyKeypadEnter, false, false, false, true},
        {"arrow keeps", KeyDown, false, false, true, true},
        {"child eats escape", KeyEscape, false, true, true, false},
        {"other key", KeyA, false, false, true, false},
    };
    for (const Case& c : cases)
    {
        Page p;
        AddFocusable(p.form);
        Leaf* leaf = AddFocusable(p.form);
        leaf->keepOnEscape = c.keepOnEscape;
        leaf->eatsKeys = c.eatsKeys;
        // A backward SetFocus lands on the last child, so a kept focus shows as index 1.
        p.form.SetFocus(true, UIFocusBackward, false);
        ASSERT_TRUE(leaf->focused);
        // The key is pressed but not released, and the result is read in this single frame.
        p.ui.KeyPress(c.key);
        p.Frame();
        // By the table, Escape, Enter and keypad Enter drop focus unless the leaf keeps it on
        // Escape, and the form flushes those keys and arrows. A leaf that eats keys keeps focus
        // and leaves nothing for the form to flush, and an ordinary key is ignored.
        EXPECT_EQ(p.focusedAfterDraw, c.focusedAfter) << c.name;  // in the same frame
        EXPECT_EQ(p.form.focusIndex, c.focusedAfter ? 1 : -1) << c.name;
        EXPECT_EQ(leaf->focused, c.focusedAfter) << c.name;
        EXPECT_EQ(p.keyConsumed, c.consumedByForm) << c.name;
    }
}

TEST(UIFormDraw, FocusFollowsTheChildThatTakesIt)
{
    Page p;
    Leaf* a = AddFocusable(p.form);
    Leaf* b = AddFocusable(p.form);
    p.form.SetFocus(true, UIFocusForward, false);
    p.Frame();
    ASSERT_TRUE(a->focused);
    b->grabsFocus = true;  // clicked
    // The form follows the child that grabbed focus within this frame.
    p.Frame();
    EXPECT_EQ(p.form.focusIndex, 1);
    // The next frame lets a drop its focus and b show it.
    p.Frame();
    EXPECT_FALSE(a->focused);
    EXPECT_TRUE(b->focused);

    // Revert: the focus goes back to where it was before the last SetFocus.
    p.form.SetFocus(false, UIFocusForward, false);
    EXPECT_FALSE(b->focused);
    // RevertFocus returns false here, yet it restores index 1 and clears prevFocusIndex.
    EXPECT_FALSE(p.form.RevertFocus());
    EXPECT_EQ(p.form.focusIndex, 1);
    EXPECT_EQ(p.form.prevFocusIndex, -1);
    // A frame hands focus back to b itself.
    p.Frame();
    EXPECT_TRUE(b->focused);

    UIForm empty("", UIFormFlow_TopDown, 0);
    // A form with no children has nothing to focus.
    EXPECT_FALSE(empty.SetNextFocus(UIFocusForward, true));
    AddLeaf(empty);
    EXPECT_FALSE(empty.SetNextFocus(UIFocusBackward, true));  // one pass, no taker
    // Escape on a form without focus reports false.
    EXPECT_FALSE(empty.EscKeyFocus());
}

TEST(UIFormDraw, OverlaysAreListedDrawnAndHitTested)
{
    Page p;
    Leaf* a = AddFocusable(p.form);
    Leaf* b = AddLeaf(p.form);
    a->overlayOpen = b->overlayOpen = true;
    a->overlayRect = ImRect(200, 200, 300, 260);
    b->overlayRect = ImRect(400, 0, 450, 50);
    // Focus goes to a, the only focusable child, so a's overlay entry survives.
    p.form.SetFocus(true, UIFocusForward, false);
    p.Frame();
    p.Frame();
    // Both drew their overlay; b's entry closed with its (missing) focus.
    EXPECT_EQ(a->overlayDraws, 2);
    EXPECT_EQ(b->overlayDraws, 2);
    // Only a, at index 0, is listed.
    EXPECT_EQ(p.form.overlayItems, (std::vector<int32_t>{0}));

    a->overlayRect = ImRect(200, 200, 300, 300);  // already listed: only its rectangle changes
    p.ui.MouseMove(250, 280);
    p.Frame();
    EXPECT_EQ(p.form.overlayItems, (std::vector<int32_t>{0}));
    EXPECT_EQ(p.form.overlayRects[0].Max.y, 300);
    // 280 lies past the old bottom of 260, so the hit shows that the stored rectangle was updated.
    EXPECT_TRUE(p.form.OverlayHit());
    p.Frame();
    // Children are drawn blocked while the mouse is over any listed overlay.
    EXPECT_TRUE(a->drawnBlocked);  // the mouse is over an overlay
    p.ui.MouseMove(300, 250);      // right edge: outside
    EXPECT_FALSE(p.form.OverlayHit());

    a->overlayOpen = false;
    p.Frame();
    EXPECT_TRUE(p.form.overlayItems.empty());
    EXPECT_TRUE(p.form.overlayRects.empty());
}

TEST(UIFormDraw, NestedFormHandsItsOverlayUp)
{
    Page p;
    AddLeaf(p.form);
    UIForm* nested = p.form.AddForm(UIFormFlow_TopDown);
    Leaf* c = AddFocusable(*nested);
    c->overlayOpen = true;
    c->overlayRect = ImRect(500, 500, 600, 550);
    p.form.SetFocus(true, UIFocusForward, false);  // lands in the nested form
    EXPECT_EQ(p.form.focusIndex, 1);
    p.Frame();
    p.Frame();
    // overlayOwner is c's index within the nested form.
    EXPECT_EQ(nested->overlayOwner, 0);
    EXPECT_TRUE(nested->GetOverlayState());
    // The parent lists the nested form at index 1 under c's rectangle.
    EXPECT_EQ(p.form.overlayItems, (std::vector<int32_t>{1}));
    EXPECT_EQ(p.form.overlayRects[0].Min, ImVec2(500, 500));
    EXPECT_EQ(c->overlayDraws, 2);
    p.ui.MouseMove(510, 510);
    EXPECT_TRUE(nested->OverlayHit());
    // The parent hit-tests through the rectangle passed up from the nested form.
    EXPECT_TRUE(p.form.OverlayHit());

    c->overlayOpen = false;
    p.Frame();  // the nested form lets go of it; the parent prunes its entry next frame
    p.Frame();
    // Both forms are clear once the second frame has run.
    EXPECT_EQ(nested->overlayOwner, -1);
    EXPECT_TRUE(nested->GetOverlayRects().empty());
    EXPECT_TRUE(p.form.overlayItems.empty());
}

TEST(UIFormDraw, BackgroundOutlineAndScrollBar)
{
    Page p;
    p.at = {10, 20};
    p.form.backgroundColor = 0x102030;
    p.form.backgroundAlpha = 0.5f;
    p.form.outlineWidth = 2;
    p.form.outlineColor = 0x0000FF;
    std::vector<Leaf*> leaves = AddLeaves(p.form, 15);
    p.Frame();
    ASSERT_GE(p.ui.VtxCount(), 4);
    // Vertices 0 and 2 are opposite corners of the background, from at (10, 20) to at plus size
    // (110, 120).
    EXPECT_EQ(p.ui.Vtx(0).pos, ImVec2(10, 20));
    EXPECT_EQ(p.ui.Vtx(2).pos, ImVec2(110, 120));
    EXPECT_EQ(p.ui.Vtx(0).col, ClWithAlpha(0x102030, 0.5f));
    bool outline = false, bar = false;
    // Starts past the background quad's four vertices.
    for (int i = 4; i < p.ui.VtxCount(); i++)
    {
        outline |= p.ui.Vtx(i).col == Cl(0x0000FF);
        // The bar is found by its colour on the form's right side, since the form spans x 10..110.
        bar |= p.ui.Vtx(i).col == Cl(0xF1F0F0) && p.ui.Vtx(i).pos.x >= 100;
    }
    EXPECT_TRUE(outline);
    EXPECT_TRUE(bar);

    // A press on the bar's thumb blocks the children until the bar goes quiet.
    p.ui.MouseMove(105, 30);
    p.ui.MouseDown();
    p.Frame();
    EXPECT_TRUE(leaves[2]->drawnBlocked);
    p.ui.MouseUp();
    p.Frame();
    EXPECT_TRUE(leaves[2]->drawnBlocked);  // the drag ended this frame
    p.ui.MouseMove(50, 60);
    p.Frame();
    p.Frame();
    // Two frames after release, with the mouse away from the bar, children draw unblocked again.
    EXPECT_FALSE(leaves[2]->drawnBlocked);
    // Pressing the thumb without moving leaves the scroll where it was.
    EXPECT_EQ(p.form.scroll, 0);
}

TEST(UIFormDraw, FocusedRectIsWhereTheChildIsDrawn)
{
    Page p;
    p.at = {10, 20};
    std::vector<Leaf*> leaves = AddLeaves(p.form, 10, true);
    p.form.scroll = 1;  // offset -100
    // A backward SetFocus lands on the last child, index 9.
    p.form.SetFocus(true, UIFocusBackward, false);
    p.Frame();
    ASSERT_EQ(p.form.focusIndex, 9);
    const ImRect r = p.form.GetFocusedRect(10, 20);
    EXPECT_EQ(r.Min, leaves[9]->drawnAt.Min);
    // Worked: 20 + 9 * 20 - 100 = 100.
    EXPECT_FLOAT_EQ(r.Min.y, 20 + 180 - 100);
    p.form.focusIndex = -1;
    // With no focused child the returned rectangle starts at the given origin.
    EXPECT_EQ(p.form.GetFocusedRect(10, 20).Min, ImVec2(10, 20));
}
