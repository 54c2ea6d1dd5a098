/*
 * Tests the form button items, a check box and a toggle strip, each drawn on a UITest::ItemStage.
 * The stage feeds mouse input, draws an item into a rectangle and keeps the vertices that draw
 * produced in s.drawn. The click table runs every item class through one frame sequence, with and
 * without hover blocked, and compares what each reports as a press. The other tests check sizing,
 * fill and outline bounds, formats and the hand-off to DrawNullButton.
 */
#include "support/UITestSupport.h"
#include "support/form_stage.h"
#include "support/form_support.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibFormButtons.h"
#include "uilib/UILibFormCollapsers.h"
#include "uilib/UILibFormToggles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace UILib;
using UITest::FontSize;
using UITest::GlyphAdvance;

namespace
{

// The caller's variables an item is bound to.
struct Bound
{
    // Written by the button items on each drawn frame: true only on the frame of a click, which
    // Flag reads.
    bool flag = false;
    // The check box's value; a press shows up as a difference between the copies taken before and
    // after the frame.
    bool value = false;
    // Change flag for the collapser button and the toggle strip; the strip's press is read from
    // it.
    bool changed = false;
    int index = 1;
};

// One row of the click table: how to build the item bound to a fresh Bound, how to tell a press,
// and what the button state must be on the held step.
struct ClickCase
{
    const char* name;
    // The Bound passed in must outlive the item, because the item writes its fields on later
    // frames.
    std::function<std::unique_ptr<UIFormItem>(Bound&)> make;
    // Whether the item reported a press in the frame just drawn.
    std::function<bool(UIFormItem&, const Bound& before, const Bound& after)> pressed;
    // heldState is expected with hover unblocked and heldStateBlocked with it blocked; the -1 rows
    // are not UIFormButtons, so their check is skipped.
    int heldState, heldStateBlocked;  // UIFormButton::state while held over it; -1 no button
    // Whether each press must flip the item's selected field, read through IsSelected.
    bool selectable;
};

// Press test for the button rows: only the bound flag after the draw matters.
bool Flag(UIFormItem&, const Bound&, const Bound& b) { return b.flag; }

template <class T>
bool Selected(UIFormItem& item)
{
    return static_cast<T&>(item).selected;
}

// The check box and the toggle strip detect a press from their bound values, and the collapser
// button from its clickFlag.
const ClickCase clickCases[] = {
    {"button", [](Bound& b) { return std::make_unique<UIFormButton>(b.flag); }, Flag, 2, 0, false},
    {"selectable button", [](Bound& b) { return std::make_unique<UIFormSelButton>(b.flag); }, Flag, 2, 0,
     true},
    {"text button", [](Bound& b) { return std::make_unique<UIFormTextButton>(b.flag, "OK"); }, Flag, 2, 2,
     false},
    {"selectable text button", [](Bound& b) { return std::make_unique<UIFormSelTextButton>(b.flag, "OK"); },
     Flag, 0, 0, true},
    {"image button",
     [](Bound& b) { return std::make_unique<UIFormImageButton>(b.flag, 0, glm::vec2(8, 8), glm::vec4(0)); },
     Flag, 2, 2, false},
    {"selectable image button",
     [](Bound& b)
     { return std::make_unique<UIFormSelImageButton>(b.flag, "x", glm::vec2(8, 8), glm::vec4(0)); },
     Flag, 0, 0, true},
    {"collapser button", [](Bound& b) { return std::make_unique<UIFormCollapserButton>(6, 6, b.changed); },
     [](UIFormItem& i, const Bound&, const Bound&)
     { return static_cast<UIFormCollapserButton&>(i).clickFlag; },
     2, 2, false},
    {"check box", [](Bound& b) { return std::make_unique<UIFormCheckBox>(b.value); },
     [](UIFormItem&, const Bound& before, const Bound& after) { return before.value != after.value; }, -1, -1,
     false},
    {"toggle strip",
     [](Bound& b)
     { return std::make_unique<UIFormToggleButtons>(b.index, b.changed, std::vector<std::string>{"A"}); },
     [](UIFormItem&, const Bound&, const Bound& after) { return after.changed; }, -1, -1, false},
};

// Anything that is neither of the first two classes is taken as a selectable image button, so this
// must only be called for rows marked selectable.
bool IsSelected(UIFormItem& item)
{
    if (auto* b = dynamic_cast<UIFormSelButton*>(&item)) return b->selected;
    if (auto* b = dynamic_cast<UIFormSelTextButton*>(&item)) return b->selected;
    return static_cast<UIFormSelImageButton&>(item).selected;
}

}  // namespace

// A click is the frame the left button goes down over the item: never while it is held, on
// release, for a press dragged in from outside, or (for any class) with hover blocked.
TEST(UIFormButtons, ClickFrameSemantics)
{
    // One frame of input. The item spans x 10..70, so x 200 is outside it. The press field is the
    // expected report with hover unblocked.
    struct Step
    {
        float x;
        bool down;
        bool press;  // reported unblocked
        bool held;   // the step whose state is checked
    } steps[] = {
        {20, false, false, false},  // hover
        {20, true, true, false},    // press
        {20, true, false, true},    // held
        {20, false, false, false},  // release
        {200, true, false, false},  // a press elsewhere ...
        {20, true, false, false},   // ... dragged onto the item
        {20, false, false, false},
    };
    // Each class gets a fresh stage and Bound for each blocked setting, so nothing carries between
    // runs.
    for (const ClickCase& c : clickCases)
        for (bool blocked : {false, true})
        {
            UITest::ItemStage s;
            s.hoverBlocked = blocked;
            Bound b;
            std::unique_ptr<UIFormItem> item = c.make(b);
            for (const Step& step : steps)
            {
                // Copied before the frame so that a row can compare bound values across the draw.
                const Bound before = b;
                // Read before the frame: afterwards a selectable item must have flipped exactly
                // when a press was expected (wasSelected != expected).
                const bool wasSelected = c.selectable && IsSelected(*item);
                s.Mouse(step.x, 15, step.down);
                s.Draw(*item, ImRect(10, 10, 70, 30));
                // Blocked hover suppresses every press. For example, the press step expects true
                // unblocked and false blocked.
                const bool expected = step.press && !blocked;
                EXPECT_EQ(c.pressed(*item, before, b), expected)
                    << c.name << (blocked ? " blocked" : "") << " at x " << step.x << " down " << step.down;
                if (c.selectable) EXPECT_EQ(IsSelected(*item), wasSelected != expected) << c.name;
                // Null for the check box and the toggle strip, which skips the held-state check.
                auto* button = dynamic_cast<UIFormButton*>(item.get());
                if (step.held && button)
                    EXPECT_EQ(button->state, blocked ? c.heldStateBlocked : c.heldState) << c.name;
            }
        }
}

TEST(UIFormButtons, ZeroSizeDrawsNothingAndReportsNothing)
{
    UITest::ItemStage s;
    bool clicked = true;
    UIFormTextButton button(clicked, "OK");
    button.state = UIFormButton_Hovered;
    s.Mouse(5, 5, true);
    // Zero width (Min.x equals Max.x): no vertices, and neither the bound flag nor the state is
    // touched.
    s.Draw(button, ImRect(0, 0, 0, 20));
    EXPECT_TRUE(s.drawn.empty());
    EXPECT_TRUE(clicked);  // left as it was
    EXPECT_EQ(button.state, UIFormButton_Hovered);
    // ResetDraw clears the flag and returns the state to idle, whatever the skipped draw left.
    button.ResetDraw();
    EXPECT_FALSE(clicked);
    EXPECT_EQ(button.state, UIFormButton_Idle);
}

TEST(UIFormButtons, NullButtonIsDrawnByItsOwner)
{
    UITest::ItemStage s;
    bool clicked = false;
    UIFormButton button(clicked);
    // The left padding of 4 moves the rectangle handed to DrawNullButton from x 10 to 14.
    button.paddingLeft = "4";
    std::vector<ImRect> calls;
    button.DrawNullButton = [&](ImRect r) { calls.push_back(r); };
    s.Draw(button, ImRect(10, 10, 50, 30));
    EXPECT_TRUE(calls.empty());  // the default format outlines
    // With outline width -1 the button draws nothing itself and calls DrawNullButton once per
    // draw.
    button.normalFormat.outlineWidth = -1;
    s.Draw(button, ImRect(10, 10, 50, 30));
    s.Draw(button, ImRect(10, 10, 50, 30));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Min, ImVec2(14, 10));
    EXPECT_EQ(calls[0].Max, ImVec2(50, 30));
    EXPECT_TRUE(s.drawn.empty());
}

// A text button fills its whole item box, paddings included; the selectable one only its
// content rectangle.
TEST(UIFormButtons, TextButtonFillCoversItsPadding)
{
    UITest::ItemStage s;
    // With anti-aliasing off, the fill vertices sit exactly on the rectangle's edges, so the
    // bounds compare exactly.
    ImGui::GetStyle().AntiAliasedFill = false;
    bool clicked = false;
    UIFormTextButton plain(clicked, "OK");
    UIFormSelTextButton selectable(clicked, "OK");
    struct Case
    {
        UIFormTextButton* button;
        ImRect fill;
    } cases[] = {{&plain, ImRect(10, 10, 110, 40)}, {&selectable, ImRect(15, 15, 105, 35)}};
    for (const Case& c : cases)
    {
        UIFormTextButton& b = *c.button;
        b.paddingLeft = b.paddingTop = b.paddingRight = b.paddingBottom = "5";
        b.normalFormat.fillColor = 0xFF0000;
        b.normalFormat.outlineWidth = 0;
        // The mouse is away from the button, so the normal format applies.
        s.Mouse(300, 300, false);
        s.Draw(b, ImRect(10, 10, 110, 40));
        // The bounds start inverted, so the first Add sets them.
        ImRect fill(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (const ImDrawVert& v : s.drawn)
            if (v.col == Cl(0xFF0000)) fill.Add(v.pos);
        EXPECT_EQ(fill.Min, c.fill.Min) << b.itemType;
        EXPECT_EQ(fill.Max, c.fill.Max) << b.itemType;
    }
}

// The help page's links: blue text underlined only under the mouse, one line plus 2 high.
TEST(UIFormButtons, LinkButton)
{
    UITest::ItemStage s;
    bool clicked = false;
    UIFormTextButton link(clicked, "Site");
    link.normalFormat.outlineWidth = 0;
    link.normalFormat.fillAlpha = 0;
    link.normalFormat.textColor = 0x0000FF;
    link.align = {0, 0};
    for (UIFormItem::BoxFormat* f : {&link.hoverFormat, &link.pressedFormat})
    {
        f->textColor = 0x0000FF;
        f->underlineWidth = 1;
    }
    // Four glyph advances for "Site", and the font size plus 2 in height.
    EXPECT_EQ(link.GetAutoDim(), glm::vec2(4 * GlyphAdvance, FontSize + 2));

    // With the mouse outside, the normal format has no underline.
    s.Mouse(200, 200, false);
    s.Draw(link, ImRect(0, 0, 100, 20));
    const size_t plain = s.drawn.size();
    EXPECT_EQ(plain, 16u);  // four glyphs, no box
    // Every one of the 16 vertices is in the text's blue.
    EXPECT_EQ(s.CountColour(Cl(0x0000FF)), 16);
    // Under the mouse, the hover format adds the underline vertices, in the same blue.
    s.Mouse(5, 5, false);
    s.Draw(link, ImRect(0, 0, 100, 20));
    EXPECT_GT(s.drawn.size(), plain);  // the underline
    EXPECT_EQ(s.CountColour(Cl(0x0000FF)), (int)s.drawn.size());
}

// Focused and not under the mouse: the focus style over the hover one, a pixel outside the box.
TEST(UIFormButtons, FocusedStyleGrowsThePlainButton)
{
    UITest::ItemStage s;
    // With line anti-aliasing off, the outline's extent is predictable to within a pixel.
    ImGui::GetStyle().AntiAliasedLines = false;
    bool clicked = false;
    UIFormButton button(clicked);
    button.focused = true;
    // The hover outline is green, so an all-green result shows the hover format in use with the
    // mouse away and the focus outline width applied.
    button.hoverFormat.outlineColor = 0x00FF00;
    button.focusFormat.outlineWidth = 2;
    s.Mouse(300, 300, false);
    s.Draw(button, ImRect(10, 10, 50, 30));
    ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& v : s.drawn) r.Add(v.pos);
    EXPECT_EQ(s.CountColour(Cl(0x00FF00)), (int)s.drawn.size());
    // The 2-wide outline reaches about one pixel past the 10..50 box on each side.
    EXPECT_NEAR(r.Min.x, 9, 1.01f);
    EXPECT_NEAR(r.Max.x, 51, 1.01f);
}

TEST(UIFormButtons, ImageButtonSizesItsImageAndLayer)
{
    UITest::ItemStage s;
    bool clicked = false;
    UIFormImageButton button(clicked, 3, glm::vec2(64, 32), glm::vec4(0));
    button.paddingLeft = button.paddingRight = "5";
    button.image.marginLeft = "2";
    // Natural width 64, plus the image's margin of 2, plus paddings of 5 and 5; the height of 32
    // comes from the image.
    EXPECT_EQ(button.GetAutoDim(), glm::vec2(64 + 2 + 10, 32));
    button.image.width = "50%";
    // At 50%, 2 / 0.5 = 4, plus 10 of padding, gives 14 wide.
    EXPECT_EQ(button.GetAutoDim(), glm::vec2(2 / 0.5f + 10, 32));  // a percentage replaces the natural width

    s.Draw(button, ImRect(0, 0, 100, 40));
    // Drawn at 100 by 40, the image gets what is left after 10 of padding and 2 of margin: 88 by
    // 40.
    EXPECT_EQ(button.image.dim, glm::vec2(100 - 10 - 2, 40));
    button.normalFormat.outlineWidth = -1;
    s.Draw(button, ImRect(0, 0, 100, 40));
    EXPECT_EQ(s.drawn.size(), 4u);  // the image alone
    // With imageLayer set to 2 and the outline off, the stage records no vertices at all.
    button.imageLayer = 2;
    s.Draw(button, ImRect(0, 0, 100, 40));
    EXPECT_TRUE(s.drawn.empty());
}
