#include "support/UITestSupport.h"

#include <gtest/gtest.h>

using namespace UILib;

TEST(UISliders, ValueFollowsThePointerWhileDragged)
{
    UITest::UIHeadless ui;
    ui.WindowPos = ImVec2(10, 20);
    float value = 0.5f;
    bool blocked = false, active = false;
    auto frame = [&] { ui.Frame([&] { UIAddSliderH(0, 0, 109, 10, &value, 0, 1, blocked, active); }); };
    // Track starts at 10 + 4.5 and is 100 long.
    ui.MouseMove(14.5f + 25, 25);
    ui.MouseDown();
    frame();
    EXPECT_FLOAT_EQ(value, 0.25f);  // the press jumps the knob
    EXPECT_TRUE(active);
    ui.MouseMove(500, 500);  // beyond the end, off the slider
    frame();
    EXPECT_FLOAT_EQ(value, 1.0f);
    frame();
    EXPECT_TRUE(active);
    ui.MouseMove(-100, 25);
    frame();
    EXPECT_FLOAT_EQ(value, 0.0f);
    ui.MouseUp();
    frame();
    EXPECT_FALSE(active);
    ui.MouseMove(14.5f + 50, 25);
    frame();  // hover only
    EXPECT_FLOAT_EQ(value, 0.0f);

    blocked = true;
    ui.MouseDown();
    frame();
    EXPECT_FALSE(active);
    EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST(UISliders, VerticalSliderAndOutOfRangeKnob)
{
    UITest::UIHeadless ui;
    float value = 2;  // beyond max: the knob is drawn beyond the track
    bool blocked = false, active = false;
    ImRect drawn;
    ui.Frame(
        [&]
        {
            UIAddSliderV(0, 0, 10, 109, &value, 0, 1, blocked, active);
            drawn = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
            for (int i = 0; i < ui.VtxCount(); i++) drawn.Add(ui.Vtx(i).pos);
        });
    EXPECT_GT(drawn.Max.y, 109 + 50);
    ui.MouseMove(5, 4.5f + 75);
    ui.MouseDown();
    ui.Frame([&] { UIAddSliderV(0, 0, 10, 109, &value, 0, 1, blocked, active); });
    EXPECT_FLOAT_EQ(value, 0.75f);  // max at the bottom
}

TEST(UISliders, ZoomSliderStates)
{
    UITest::UIHeadless ui;
    float value = 0;
    bool blocked = false;
    int state = 0;
    auto frame = [&]
    { ui.Frame([&] { UIAddZoomSliderH(0, 0, 109, 10, &value, 0, 10, blocked, state, 1, 0); }); };
    ui.MouseMove(4.5f + 50, 5);
    frame();
    EXPECT_EQ(state, UIZoomHovered);
    ui.MouseDown();
    frame();
    EXPECT_EQ(state, UIZoomPressed);
    EXPECT_FLOAT_EQ(value, 5);
    ui.MouseMove(4.5f + 60, 50);  // off the slider, still dragging
    frame();
    EXPECT_EQ(state, UIZoomDragging);
    EXPECT_FLOAT_EQ(value, 6);
    ui.MouseMove(4.5f + 60, 5);
    ui.MouseUp();
    frame();
    EXPECT_EQ(state, UIZoomReleased);
    frame();
    EXPECT_EQ(state, UIZoomHovered);
    ui.MouseMove(300, 300);
    frame();
    EXPECT_EQ(state, UIZoomIdle);
}

TEST(UISliders, ToggleRowTextTable)
{
    UITest::UIHeadless ui;
    int selected = 0, held = -2;
    // "Text" is 4 x 7 wide, "Table" 5 x 7, padding 10: buttons at 0..48 and 47..102.
    auto frame = [&] {
        ui.Frame([&] { held = UIToggleButtons(0, 0, 20, 0x228BC5, 4, {"Text", "Table"}, &selected, 10, 9); });
    };
    ui.MouseMove(500, 500);
    frame();
    EXPECT_EQ(held, -1);
    ui.MouseMove(80, 10);
    ui.MouseDown();
    frame();
    EXPECT_EQ(held, 1);
    EXPECT_EQ(selected, 1);
    ui.MouseMove(20, 10);  // still held, now over the first button: the second stays active
    frame();
    EXPECT_EQ(held, 1);
    ui.MouseUp();
    frame();
    EXPECT_EQ(held, -1);
    EXPECT_EQ(selected, 1);

    // Overlapping press areas near the boundary: the later button wins.
    ui.MouseMove(47.5f, 10);
    ui.MouseDown();
    selected = 0;
    frame();
    EXPECT_EQ(held, 1);
    EXPECT_EQ(selected, 1);
    ui.MouseUp();
    frame();

    int none = 5;
    ui.Frame([&] { held = UIToggleButtons(0, 0, 20, 0, 4, {}, &none, 10, 9); });
    EXPECT_EQ(held, -1);
    EXPECT_EQ(ui.VtxCount(), 0);
}

// The first button is rounded on its left corners, the last on its right ones; the fill of the
// selected button shows which.
TEST(UISliders, ToggleRowRoundsItsOuterEnds)
{
    UITest::UIHeadless ui;
    ImGui::GetStyle().AntiAliasedFill = false;
    // "Text" fills 0..48, "Table" 47..102, both 20 high.
    struct Case
    {
        int selected;
        float left, right;
        bool roundLeft, roundRight;
    } cases[] = {{0, 0, 48, true, false}, {1, 47, 102, false, true}};
    for (const Case& c : cases)
    {
        int selected = c.selected;
        bool square[4] = {};
        ui.Frame(
            [&]
            {
                const int first = ui.VtxCount();
                UIToggleButtons(0, 0, 20, 0xFF0000, 4, {"Text", "Table"}, &selected, 10, 0);
                const ImVec2 corners[4] = {{c.left, 0}, {c.left, 20}, {c.right, 0}, {c.right, 20}};
                for (int i = first; i < ui.VtxCount(); i++)
                    for (int k = 0; k < 4; k++)
                        square[k] |= ui.Vtx(i).col == Cl(0xFF0000) && ui.Vtx(i).pos.x == corners[k].x &&
                                     ui.Vtx(i).pos.y == corners[k].y;
            });
        SCOPED_TRACE(c.selected);
        EXPECT_EQ(square[0], !c.roundLeft);
        EXPECT_EQ(square[1], !c.roundLeft);
        EXPECT_EQ(square[2], !c.roundRight);
        EXPECT_EQ(square[3], !c.roundRight);
    }
}

TEST(UISliders, Tabs)
{
    UITest::UIHeadless ui;
    int selected = 0;
    // Labels 6 and 9 glyphs wide (42 and 63 px) with padding 10: tabs at 0 and 69.
    auto frame = [&] {
        ui.Frame([&] { UIAddTabs(0, 0, 20, {"Pages!", "Settings!"}, &selected, 10, 9, 1); });
    };
    ui.MouseMove(65.4f, 10);  // hover areas meet in the middle of the gap, at 65.5
    ui.MouseDown();
    frame();
    EXPECT_EQ(selected, 0);
    ui.MouseUp();
    frame();
    ui.MouseMove(65.5f, 10);
    ui.MouseDown();
    frame();
    EXPECT_EQ(selected, 1);
    ui.MouseMove(0, 10);  // held: stays with the pressed tab
    frame();
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[9]->Scale, 1.0f);
}
