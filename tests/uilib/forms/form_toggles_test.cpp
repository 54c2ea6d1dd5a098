/*
 * Tests the segmented toggle strip and the check box. Each item is drawn by itself through
 * ItemStage, or inside a form driven by UIHeadless. Each test sets the bound value, scripts the
 * mouse or keys frame by frame, and then checks the bound value, the change flag, and the colours
 * and positions of the drawn vertices.
 */
#include "support/UITestSupport.h"
#include "support/form_stage.h"
#include "support/form_support.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormToggles.h"

#include <gtest/gtest.h>

using namespace UILib;
using UITest::GlyphAdvance;

// The selection moves only on a fresh press over a segment that is not hover-blocked, and
// `changed` is true only in the frame of that move.
TEST(UIFormToggles, StripSelectsOnPress)
{
    UITest::ItemStage s;
    int selected = 7;
    bool changed = true;
    UIFormToggleButtons strip(selected, changed, {"A", "B", "C"});
    EXPECT_EQ(selected, 0);  // reset by the constructor
    // Each label is one glyph wide (7) plus 24 of padding, so each segment is 31 wide: 3 x 31 = 93
    // wide and one font size (13) high.
    EXPECT_EQ(strip.GetAutoDim(), glm::vec2(3 * (GlyphAdvance + 24), UITest::FontSize));

    selected = 1;
    const ImRect box(10, 10, 200, 30);
    // The mouse starts well outside the box, so the first draw sees no hover.
    s.Mouse(500, 500, false);
    s.Draw(strip, box);
    // A draw that does not change the selection clears `changed`, even though it started true.
    EXPECT_FALSE(changed);
    // Only the middle segment is filled; its label is white, the others grey.
    EXPECT_EQ(s.CountColour(Cl(0xFFFFFF)), 4);
    EXPECT_GT(s.CountColour(Cl(0xABABAB)), 8);

    // Segments are 7 + 24 + 0.5 wide and overlap by half an outline: C starts at 10 + 2 x 31.
    const float c = 10 + 2 * 31 + 5;
    // A press while hover is blocked must leave the selection at 1.
    s.hoverBlocked = true;
    s.Mouse(c, 20, true);
    s.Draw(strip, box);
    EXPECT_EQ(selected, 1);
    EXPECT_FALSE(changed);
    s.hoverBlocked = false;
    // Releasing and pressing again gives the strip a new press once hover is no longer blocked.
    s.Mouse(c, 20, false);
    s.Draw(strip, box);
    s.Mouse(c, 20, true);
    s.Draw(strip, box);
    EXPECT_EQ(selected, 2);
    EXPECT_TRUE(changed);
    // The button is still down in the next frame, so `changed` falls back to false.
    s.Draw(strip, box);  // held
    EXPECT_FALSE(changed);
    strip.ResetDraw();
    EXPECT_FALSE(changed);
}

TEST(UIFormToggles, CheckBoxSquareAndTick)
{
    UITest::ItemStage s;
    // With anti-aliasing off, every vertex sits exactly on its shape and carries the plain colour.
    ImGui::GetStyle().AntiAliasedLines = false;
    ImGui::GetStyle().AntiAliasedFill = false;
    bool value = false;
    UIFormCheckBox box(value);
    EXPECT_EQ(box.GetAutoDim(), glm::vec2(15, 15));
    s.Mouse(500, 500, false);
    s.Draw(box, ImRect(10, 10, 25, 25));
    // Unchecked, no vertex carries the tick colour.
    EXPECT_EQ(s.CountColour(Cl(0xFFFFFF)), 4);
    EXPECT_GT(s.CountColour(Cl(0xABABAB)), 0);
    EXPECT_EQ(s.CountColour(Cl(0x228BC5)), 0);

    value = true;
    s.Draw(box, ImRect(10, 10, 25, 25));
    // Thickness 3 inside the outline: s = 15 - 1.5 - 2 = 11.5, the corner at (15.58, 22.08).
    const float third = 11.5f / 3, bx = 10 + 1 + 0.75f + third, by = 10 + 1 + 11.5f - third / 2;
    // third ≈ 3.83, bx ≈ 15.58 and by ≈ 20.58, so the tick's vertices should span x ≈ 10.25..24.75
    // and reach down to y ≈ 22.08, each within 0.8.
    ImRect tick(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& v : s.drawn)
        if (v.col == Cl(0x228BC5)) tick.Add(v.pos);
    EXPECT_NEAR(tick.Min.x, bx - third - 1.5f, 0.8f);
    EXPECT_NEAR(tick.Max.x, bx + 2 * third + 1.5f, 0.8f);
    EXPECT_NEAR(tick.Max.y, by + 1.5f, 0.8f);

    // 40 x 20: a 20 x 20 square at the content's top-left takes the presses.
    UIFormCheckBox wide(value);
    // x = 45 is outside the square (x 10..30), so the press leaves the value true.
    s.Mouse(45, 15, true);  // inside the item, right of the square
    s.Draw(wide, ImRect(10, 10, 50, 30));
    EXPECT_TRUE(value);
    s.Mouse(45, 15, false);
    s.Draw(wide, ImRect(10, 10, 50, 30));
    // x = 25 is inside the square, so this fresh press toggles the value to false.
    s.Mouse(25, 15, true);
    s.Draw(wide, ImRect(10, 10, 50, 30));
    EXPECT_FALSE(value);
    s.Mouse(25, 15, false);
    s.Draw(wide, ImRect(10, 10, 50, 30));
    // A blocked press inside the square leaves the value unchanged.
    s.hoverBlocked = true;
    s.Mouse(25, 15, true);
    s.Draw(wide, ImRect(10, 10, 50, 30));
    EXPECT_FALSE(value);
}

// Tab brings the focus to the box (drawn with a blue outline a pixel outside it), Enter
// toggles it and keeps the focus, a press elsewhere takes the focus away.
TEST(UIFormToggles, CheckBoxTakesTabThenEnter)
{
    UITest::UIHeadless ui;
    ImGui::GetStyle().AntiAliasedLines = false;
    UIForm form("page", UIFormFlow_TopDown, 0);
    UITest::Leaf* field = UITest::AddFocusable(form);
    bool value = false;
    UIFormCheckBox* box = form.AddCheckBox(value, 15);
    // The height argument is stored as text with six decimals.
    EXPECT_EQ(box->height, "15.000000");
    int first = 0;
    auto frame = [&]
    {
        ui.Frame(
            [&]
            {
                form.UpdateDim(200, 100);
                // Marks where this frame's form vertices begin, so the colour scan below reads
                // only them.
                first = ui.VtxCount();
                form.Draw(0, 0, false);
            });
    };
    auto press = [&](int key)
    {
        ui.KeyPress(key);
        frame();
        ui.KeyRelease(key);
        frame();
    };
    // The mouse rests outside the 200 x 100 form, so no hover interferes with the focus moves.
    ui.MouseMove(300, 300);
    // Focus moving forward lands on the first item that accepts it, the leaf.
    form.SetFocus(true, UIFocusForward, false);
    frame();
    EXPECT_TRUE(field->focused);

    press(KeyTab);
    EXPECT_TRUE(box->focused);
    EXPECT_EQ(form.focusIndex, 1);
    EXPECT_EQ(form.GetFocusType(), UIFormItemType_CheckBox);
    ImRect blue(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = first; i < ui.VtxCount(); i++)
        if (ui.Vtx(i).col == Cl(0x2BA9E0)) blue.Add(ui.Vtx(i).pos);
    // The leaf is 20 high, so the 15-high box spans y 20..35, and its outline lies one pixel
    // outside that, at 19..36.
    EXPECT_NEAR(blue.Min.y, 20 - 1, 0.6f);  // below the 20-high field
    EXPECT_NEAR(blue.Max.y, 20 + 15 + 1, 0.6f);

    press(KeyEnter);
    EXPECT_TRUE(value);
    EXPECT_TRUE(box->focused);
    // Keypad Enter toggles the value just as Enter does.
    press(KeyKeypadEnter);
    EXPECT_FALSE(value);

    // A press inside the form but away from both items clears the focus, leaving focusIndex at -1.
    ui.MouseMove(150, 80);
    ui.MouseDown();
    frame();
    ui.MouseUp();
    frame();
    EXPECT_FALSE(box->focused);
    EXPECT_EQ(form.focusIndex, -1);
    EXPECT_FALSE(value);
}

// Only the strip's outer ends are rounded: the first segment on its left, the last on its right.
TEST(UIFormToggles, StripRoundsOnlyItsOuterEnds)
{
    UITest::ItemStage s;
    ImGui::GetStyle().AntiAliasedFill = false;
    int selected = 0;
    bool changed = false;
    UIFormToggleButtons strip(selected, changed, {"A", "B", "C"});
    // A distinct fill colour lets the selected segment's fill vertices be picked out.
    strip.format.fillColor = 0xFF0000;
    struct Case
    {
        int selected;
        bool roundLeft, roundRight;
    } cases[] = {{0, true, false}, {1, false, false}, {2, false, true}};
    s.Mouse(500, 500, false);
    for (const Case& c : cases)
    {
        selected = c.selected;
        s.Draw(strip, ImRect(10, 10, 200, 30));
        ImRect fill(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (const ImDrawVert& v : s.drawn)
            if (v.col == Cl(0xFF0000)) fill.Add(v.pos);
        // A square corner has a fill vertex exactly at that corner of the fill's bounds; a rounded
        // corner has none there.
        auto square = [&](float x, float y)
        {
            for (const ImDrawVert& v : s.drawn)
                if (v.col == Cl(0xFF0000) && v.pos.x == x && v.pos.y == y) return true;
            return false;
        };
        SCOPED_TRACE(c.selected);
        EXPECT_EQ(square(fill.Min.x, fill.Min.y), !c.roundLeft);
        EXPECT_EQ(square(fill.Min.x, fill.Max.y), !c.roundLeft);
        EXPECT_EQ(square(fill.Max.x, fill.Min.y), !c.roundRight);
        EXPECT_EQ(square(fill.Max.x, fill.Max.y), !c.roundRight);
    }
}
