/*
 * Drives the hue strips and the saturation-value square through mouse frames and checks the values
 * they write, the drag flag and the event each frame leaves. Picker holds these shared inputs and
 * outputs and places the pane at (200, 100), so local and global coordinates differ. It picks the
 * widget by kind: 0 for UIColorHuePickerV, which maps x; 1 for UIColorHuePicker, which maps y; and
 * 2 for the square with a fixed hue of 0.3. A drag starts in the press frame without moving the
 * value and updates from the next frame on.
 */
#include "support/UITestSupport.h"

#include <gtest/gtest.h>

using namespace UILib;

namespace
{

// Surfaces at window-local (10, 10), 120 x 60, in a pane at (200, 100): global (210, 110)-(330, 170).
constexpr float X0 = 210, Y0 = 110, W = 120, H = 60;

struct Picker
{
    UITest::UIHeadless ui;
    float hue = 0.5f, saturation = 0.5f, value = 0.5f;
    bool dragging = false, blocked = false;
    int event = -1;
    // ImGui's ActiveId after the widget has run. It is non-zero while the picker holds the mouse.
    ImGuiID activeAfter = 0;

    Picker() { ui.WindowPos = ImVec2(200, 100); }
    void Frame(int kind)
    {
        ui.Frame(
            [&]
            {
                if (kind == 0) UIColorHuePickerV(10, 10, W, H, hue, dragging, blocked, event);
                if (kind == 1) UIColorHuePicker(10, 10, W, H, hue, dragging, blocked, event);
                if (kind == 2)
                    UIColorSVPicker(10, 10, W, H, 0.3f, saturation, value, dragging, blocked, event);
                activeAfter = ImGui::GetCurrentContext()->ActiveId;
            });
    }
};

}  // namespace

TEST(UIColorPickers, HorizontalHueDragClampsToTheStrip)
{
    Picker p;
    p.ui.MouseMove(X0 + 30, Y0 + 5);
    p.ui.MouseDown();
    p.Frame(0);
    EXPECT_EQ(p.event, UIPickerDragStarted);
    EXPECT_TRUE(p.dragging);
    EXPECT_EQ(p.hue, 0.5f);  // unchanged in the press frame
    EXPECT_NE(p.activeAfter, 0u);
    p.Frame(0);
    EXPECT_EQ(p.event, UIPickerNone);
    // The press at x 30 of 120 is applied one frame later: 30 / 120 = 0.25.
    EXPECT_FLOAT_EQ(p.hue, 0.25f);
    p.ui.MouseMove(X0 + 500, Y0 + 300);
    p.Frame(0);
    // Positions beyond the strip clamp the hue to 0..1; they do not wrap around.
    EXPECT_FLOAT_EQ(p.hue, 1.0f);
    p.ui.MouseMove(X0 - 500, Y0 - 300);
    p.Frame(0);
    EXPECT_FLOAT_EQ(p.hue, 0.0f);
    p.ui.MouseUp();
    p.ui.MouseMove(X0 + 60, Y0 + 5);
    p.Frame(0);
    EXPECT_EQ(p.event, UIPickerDragEnded);
    EXPECT_FALSE(p.dragging);
    // The release frame ends the drag without reading the position, so the hue stays 0 although
    // the mouse is at 60.
    EXPECT_EQ(p.hue, 0.0f);
    EXPECT_EQ(p.activeAfter, 0u);
    p.Frame(0);
    EXPECT_EQ(p.event, UIPickerNone);
}

TEST(UIColorPickers, VerticalHueFollowsY)
{
    Picker p;
    p.ui.MouseMove(X0 + 100, Y0 + 15);
    p.ui.MouseDown();
    p.Frame(1);
    p.Frame(1);
    // On this strip y 15 of 60 gives 0.25, and x plays no part.
    EXPECT_FLOAT_EQ(p.hue, 0.25f);
    p.ui.MouseMove(X0 + 100, Y0 + 1000);
    p.Frame(1);
    EXPECT_FLOAT_EQ(p.hue, 1.0f);
}

TEST(UIColorPickers, SaturationValueSquare)
{
    Picker p;
    p.ui.MouseMove(X0 + 90, Y0 + 45);
    p.ui.MouseDown();
    p.Frame(2);
    EXPECT_EQ(p.event, UIPickerDragStarted);
    p.Frame(2);
    // Saturation grows with x and value falls with y. x 90 of 120 gives 0.75, and y 45 of 60 gives
    // 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(p.saturation, 0.75f);
    EXPECT_FLOAT_EQ(p.value, 0.25f);
    p.ui.MouseMove(X0 - 10, Y0 - 10);  // above the top: value 1
    p.Frame(2);
    EXPECT_FLOAT_EQ(p.saturation, 0.0f);
    EXPECT_FLOAT_EQ(p.value, 1.0f);
    p.ui.MouseMove(X0 + W + 10, Y0 + H + 10);  // below the bottom: value 0
    p.Frame(2);
    EXPECT_FLOAT_EQ(p.saturation, 1.0f);
    EXPECT_FLOAT_EQ(p.value, 0.0f);

    // The square's right corners are the pure hue, its bottom black.
    ImVec4 pure;
    // The square's hue at full saturation and value gives the colour expected along its right
    // edge.
    ImGui::ColorConvertHSVtoRGB(0.3f, 1, 1, pure.x, pure.y, pure.z);
    pure.w = 1;
    p.ui.BeginFrame();
    const int first = p.ui.VtxCount();
    UIColorSVPicker(10, 10, W, H, 0.3f, p.saturation, p.value, p.dragging, p.blocked, p.event);
    bool pureRight = false, blackBottom = false;
    for (int i = first; i < p.ui.VtxCount(); i++)
    {
        const ImDrawVert& v = p.ui.Vtx(i);
        pureRight |= v.pos.x == X0 + W && v.col == ImGui::ColorConvertFloat4ToU32(pure);
        blackBottom |= v.pos.y == Y0 + H && v.col == IM_COL32(0, 0, 0, 255);
    }
    p.ui.EndFrame();
    EXPECT_TRUE(pureRight);
    EXPECT_TRUE(blackBottom);
}

TEST(UIColorPickers, BlockedStopsNewDragsOnly)
{
    Picker p;
    p.blocked = true;
    p.ui.MouseMove(X0 + 30, Y0 + 5);
    p.ui.MouseDown();
    p.Frame(0);
    EXPECT_FALSE(p.dragging);
    EXPECT_EQ(p.event, UIPickerNone);
    // A press while blocked starts nothing, so the next frame leaves the hue alone.
    p.Frame(0);
    EXPECT_EQ(p.hue, 0.5f);

    p.blocked = false;
    p.ui.MouseUp();
    p.Frame(0);
    p.ui.MouseDown();
    p.Frame(0);
    ASSERT_TRUE(p.dragging);
    p.blocked = true;
    p.ui.MouseMove(X0 + 90, Y0 + 5);
    p.Frame(0);
    // A drag that began before the block keeps following the mouse: x 90 of 120 gives 0.75. The
    // release still ends it.
    EXPECT_FLOAT_EQ(p.hue, 0.75f);
    p.ui.MouseUp();
    p.Frame(0);
    EXPECT_EQ(p.event, UIPickerDragEnded);
    EXPECT_FALSE(p.dragging);
}

// The ramp runs red, yellow, green, cyan, blue, magenta and back to red: stop k lies at the
// k-th sixth of the strip, along x for the horizontal strip and along y for the vertical one.
TEST(UIColorPickers, HueStripsRunThroughTheStopsInOrder)
{
    const unsigned stops[7] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFF0000};
    for (bool horizontal : {true, false})
    {
        Picker p;
        p.ui.BeginFrame();
        const int first = p.ui.VtxCount();
        if (horizontal)
            UIColorHuePickerV(10, 10, W, H, p.hue, p.dragging, p.blocked, p.event);
        else
            UIColorHuePicker(10, 10, W, H, p.hue, p.dragging, p.blocked, p.event);
        for (int k = 0; k < 7; k++)
        {
            const float at = horizontal ? X0 + k * W / 6 : Y0 + k * H / 6;
            int matching = 0, other = 0;
            for (int i = first; i < p.ui.VtxCount(); i++)
            {
                const ImDrawVert& v = p.ui.Vtx(i);
                // Every vertex placed exactly at a stop must carry that stop's colour. A vertex of
                // any other colour there counts against the stop.
                if ((horizontal ? v.pos.x : v.pos.y) == at) (v.col == Cl(stops[k]) ? matching : other)++;
            }
            EXPECT_GT(matching, 0) << horizontal << " stop " << k;
            EXPECT_EQ(other, 0) << horizontal << " stop " << k;
        }
        p.ui.EndFrame();
    }
}
