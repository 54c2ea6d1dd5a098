/*
 * Drives each widget through a headless UI one frame at a time. A test moves or presses the mouse,
 * runs a frame that calls the widget, and then checks the returned state or the colours and
 * positions of the vertices the call added. The vertex count taken just before a call marks where
 * that call's geometry starts, so the first vertex after it is the button face. Mouse state set
 * between frames is what the next frame sees, so every check depends on the order of MouseMove,
 * MouseDown/MouseUp and frame calls.
 */
#include "support/UITestSupport.h"

#include <gtest/gtest.h>

using namespace UILib;

// The palette for every button here. The checks show index 2 as the idle face, 3 as hovered and 4
// as held.
static const std::vector<int> Colours = {0x000000, 0x111111, 0xAAAAAA, 0xBBBBBB, 0xCCCCCC};

// Colour of the first vertex the call appended: the face.
static ImU32 FaceOf(UITest::UIHeadless& ui, int mark) { return ui.Vtx(mark).col; }

TEST(UIWidgets, TextButtonStates)
{
    UITest::UIHeadless ui;
    const ImRect r(10, 10, 110, 40);
    int result = -1, mark = 0;
    // Each frame stores the vertex count before the button is added, so FaceOf reads this call's
    // first vertex. noClick is passed through as the last argument.
    auto frame = [&](bool noClick = false)
    {
        ui.Frame(
            [&]
            {
                mark = ui.VtxCount();
                result = UIAddButtonRoundRect(r, "OK", Colours, 4, 1, noClick);
            });
    };
    // Point (0,0) lies outside r (10..110 by 10..40), so this frame must show the idle face and
    // return 0.
    ui.MouseMove(0, 0);
    frame();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FaceOf(ui, mark), Cl(0xAAAAAA));
    // Point (50,20) is inside r, so the face is hovered but nothing is pressed yet.
    ui.MouseMove(50, 20);
    frame();
    EXPECT_EQ(FaceOf(ui, mark), Cl(0xBBBBBB));
    // On the first frame that sees the button go down over r, the call returns 1 and shows the
    // held face.
    ui.MouseDown();
    frame();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(FaceOf(ui, mark), Cl(0xCCCCCC));
    frame();
    EXPECT_EQ(result, 0);  // only the press frame
    ui.MouseUp();
    frame();

    // A press that starts outside and is dragged on: held face, no press.
    ui.MouseMove(0, 0);
    ui.MouseDown();
    frame();
    ui.MouseMove(50, 20);
    frame();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FaceOf(ui, mark), Cl(0xCCCCCC));
    ui.MouseUp();
    frame();
    // After the release, a new press inside r is a fresh press edge. It is run with noClick set.
    ui.MouseDown();
    frame(true);
    EXPECT_EQ(result, 0);  // noClick keeps the looks only
    EXPECT_EQ(FaceOf(ui, mark), Cl(0xCCCCCC));
}

TEST(UIWidgets, ClippedPartsOfTextButtons)
{
    UITest::UIHeadless ui;
    const ImRect r(10, 10, 110, 40);
    // At x=100 the mouse is inside r but right of the clip rectangle, which ends at x=60.
    ui.MouseMove(100, 20);
    ui.MouseDown();
    int text = -1, corner = -1;
    bool shade = false;
    ui.Frame(
        [&]
        {
            // Only the part of r from x=10 to 60 stays visible under this clip.
            ImGui::PushClipRect(ImVec2(0, 0), ImVec2(60, 600), true);
            text = UIAddButtonRect(r, "Clipped", Colours, 1, false, glm::vec2(0.5f, 0.5f));
            corner = UIAddCornerButton(r, "C", Colours, 3, 1, false, 0, "1111");
            shade = UIAddShadeButton(r, {0x000000, 0x000000}, {0.2f, 0.4f}, 1, 2);
            ImGui::PopClipRect();
        });
    EXPECT_EQ(text, 0);    // the text button reacts only where it is visible
    EXPECT_EQ(corner, 2);  // the corner and shade buttons test the rectangle only
    EXPECT_TRUE(shade);
}

TEST(UIWidgets, CornerButtonStates)
{
    UITest::UIHeadless ui;
    const ImRect r(0, 0, 50, 20);
    int state = -1;
    auto frame = [&](bool noClick)
    { ui.Frame([&] { state = UIAddCornerButton(r, "X", Colours, 3, 0, noClick, 0, "0011"); }); };
    // This sequence walks the corner button through state 0 (outside r), 1 (hovered), 2 (the press
    // frame) and 3 (still held on a later frame).
    ui.MouseMove(100, 100);
    frame(false);
    EXPECT_EQ(state, 0);
    ui.MouseMove(10, 10);
    frame(false);
    EXPECT_EQ(state, 1);
    ui.MouseDown();
    frame(false);
    EXPECT_EQ(state, 2);
    frame(false);
    EXPECT_EQ(state, 3);
    ui.MouseUp();
    // One frame with the button up clears the press edge, so the next MouseDown is a new press.
    frame(true);
    ui.MouseDown();
    frame(true);
    EXPECT_EQ(state, 3);  // pressed with noClick
}

TEST(UIWidgets, ShadeButtonsToleratesShortLists)
{
    UITest::UIHeadless ui;
    const ImRect r(0, 0, 50, 20);
    ui.MouseMove(10, 10);
    ui.MouseDown();
    bool pressed = false;
    int mark = 0;
    // With both the colour and the shade lists empty, the call must still draw and report the
    // press.
    ui.Frame([&] { pressed = UIAddShadeButton(r, {}, {}, 1, 0); });
    EXPECT_TRUE(pressed);
    ASSERT_GT(ui.VtxCount(), 0);
    for (int i = 0; i < ui.VtxCount(); i++)
        EXPECT_EQ(ui.Vtx(i).col & 0xFFFFFF, 0u);  // no shade; a black outline
    // The button is still down, so this frame draws the held state. Its 4 vertices form a single
    // quad.
    ui.Frame(
        [&]
        {
            mark = ui.VtxCount();
            UIAddShadeButton(r, {0xFF0000}, {0.5f, 0.5f}, 0, 0);
        });
    EXPECT_EQ(ui.VtxCount(), 4);  // held shade only, no outline
    EXPECT_EQ(ui.Vtx(0).col, ClWithAlpha(0xFF0000, 0.5f));
}

TEST(UIWidgets, CheckBox)
{
    UITest::UIHeadless ui;
    // Anti-aliased lines add fringe vertices, so they are turned off to keep the vertex bounds
    // tight enough for the checks.
    ImGui::GetStyle().AntiAliasedLines = false;
    // The window origin moves local x=10 to global 110, which is what the bounds checks expect.
    ui.WindowPos = ImVec2(100, 100);
    int off = 0, on = 2;
    int empty = 0, ticked = 0;
    ui.Frame(
        [&]
        {
            UICheckBox(10, 10, 15, off, 0x228BC5);
            empty = ui.VtxCount();
            UICheckBox(10, 10, 15, on, 0x228BC5);
            ticked = ui.VtxCount() - empty;
        });
    EXPECT_GT(ticked, empty);  // any non-zero value shows the tick
    // These are the bounds of the empty box's vertices. 10 plus the window's 100 gives 110, and
    // 110 plus the size 15 is about 126 (within 1).
    ImRect box(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = 0; i < empty; i++) box.Add(ui.Vtx(i).pos);
    EXPECT_NEAR(box.Min.x, 110, 1);
    EXPECT_NEAR(box.Max.x, 126, 1);
    EXPECT_EQ(ui.Vtx(0).col, Cl(0xABABAB));
    EXPECT_EQ(ui.Vtx(ui.VtxCount() - 1).col, Cl(0x228BC5));
    // Tick thickness 3 for size 15: the tick's vertices span its thickness.
    ImRect tick(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    // The tick is taken to start after twice the empty count, because the second box draws the
    // same frame as the first.
    for (int i = 2 * empty; i < ui.VtxCount(); i++) tick.Add(ui.Vtx(i).pos);
    // Worked through: t=3 gives k=15-1.5-2=11.5 and third≈3.83. Then bx=110+1+0.75+3.83≈115.58 and
    // by=110+0.75+11.5-1.92≈120.33.
    const float t = 3, k = 15 - t / 2 - 2, third = k / 3;
    const float bx = 110 + 1 + t / 4 + third, by = 110 + t / 4 + k - third / 2;
    EXPECT_NEAR(tick.Min.x, bx - third - 1.5f, 0.8f);
    EXPECT_NEAR(tick.Max.x, bx + 2 * third + 1.5f, 0.8f);
    EXPECT_GT(tick.Max.y, by);
    EXPECT_LT(tick.Min.y, by - 2 * third);
}
