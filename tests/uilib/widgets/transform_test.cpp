/*
 * Checks UITransformBB: which grip lies under the mouse, moving within bounds plus an overhang,
 * edge and corner resizing, and how blocking acts on hover and drag. It also checks where
 * UIPlaceRect puts a rect for each anchor. The Box fixture keeps the rectangle, its bounds and the
 * UITransformBBData across frames. At moves the mouse and then runs one frame, so each call is one
 * step of the interaction.
 */
#include "support/UITestSupport.h"

#include <gtest/gtest.h>

using namespace UILib;

namespace
{

struct Box
{
    UITest::UIHeadless ui;
    ImRect rect = ImRect(100, 100, 200, 160);
    ImRect bounds = ImRect(0, 0, 1000, 1000);
    // Carries Grip, State, GrabOffset and Overhang from one frame to the next; a drag depends on
    // it.
    UITransformBBData data;
    bool blocked = false, noResize = false, noMove = false;

    void Frame()
    {
        ui.Frame([&] { UITransformBB(rect, data, bounds, blocked, noResize, noMove); });
    }
    void At(float x, float y)
    {
        ui.MouseMove(x, y);
        Frame();
    }
    void ExpectRect(float x0, float y0, float x1, float y1)
    {
        EXPECT_FLOAT_EQ(rect.Min.x, x0);
        EXPECT_FLOAT_EQ(rect.Min.y, y0);
        EXPECT_FLOAT_EQ(rect.Max.x, x1);
        EXPECT_FLOAT_EQ(rect.Max.y, y1);
    }
};

}  // namespace

TEST(UITransformBox, GripUnderTheMouse)
{
    struct Case
    {
        float x, y;
        int grip;
    };
    // The grips reach about 10 px outside the 100..200 by 100..160 rect: (90, 90) still hits, (89,
    // 130) and (210, 130) miss, and y 169.9 hits while y 170 misses. Corners also reach inward, so
    // (101.9, 101.9) is top-left and (198, 158) is bottom-right, while (102, 130) already moves.
    const Case cases[] = {
        {95, 95, UIGripTopLeft},       {90, 90, UIGripTopLeft},       {101.9f, 101.9f, UIGripTopLeft},
        {205, 165, UIGripBottomRight}, {198, 158, UIGripBottomRight}, {205, 95, UIGripTopRight},
        {95, 165, UIGripBottomLeft},   {95, 130, UIGripLeft},         {205, 130, UIGripRight},
        {150, 95, UIGripTop},          {150, 159, UIGripBottom},      {150, 130, UIGripMove},
        {111, 130, UIGripMove},        {102, 130, UIGripMove},        {89, 130, UIGripNone},
        {210, 130, UIGripNone},        {150, 170, UIGripNone},        {150, 169.9f, UIGripBottom},
    };
    for (const Case& c : cases)
    {
        Box b;
        b.At(c.x, c.y);
        EXPECT_EQ(b.data.Grip, c.grip) << c.x << ", " << c.y;
        // The state is Hovered exactly when some grip is under the mouse.
        EXPECT_EQ(b.data.State, c.grip ? UIDragHovered : UIDragIdle) << c.x << ", " << c.y;
    }
    // Without resizing only the rectangle itself reacts; without moving the body is dead.
    Box b;
    b.noResize = true;
    b.At(95, 95);
    EXPECT_EQ(b.data.Grip, UIGripNone);
    b.At(101, 101);
    EXPECT_EQ(b.data.Grip, UIGripMove);
    b.noResize = false;
    b.noMove = true;
    b.At(150, 130);
    EXPECT_EQ(b.data.Grip, UIGripNone);
    b.At(101, 101);
    EXPECT_EQ(b.data.Grip, UIGripTopLeft);
}

TEST(UITransformBox, MoveWithinTheOverhang)
{
    Box b;
    // Half the width may leave the bounds horizontally, and nothing vertically.
    b.data.Overhang = glm::vec2(0.5f, 0);
    b.At(150, 130);
    b.ui.MouseDown();
    b.Frame();
    EXPECT_EQ(b.data.State, UIDragPressed);
    EXPECT_EQ(b.data.Grip, UIGripMove);
    // The grab offset is the mouse minus rect.Min: (150 - 100, 130 - 100).
    EXPECT_EQ(b.data.GrabOffset, glm::vec2(50, 30));
    b.ExpectRect(100, 100, 200, 160);
    b.At(170, 130);
    EXPECT_EQ(b.data.State, UIDragging);
    b.ExpectRect(120, 100, 220, 160);
    b.At(-500, -500);  // half the width may leave the bounds, none of the height
    // X is clamped to 0 - 0.5 * 100 = -50, and y to 0.
    b.ExpectRect(-50, 0, 50, 60);
    b.At(5000, 5000);
    // The right side may reach 1000 + 50 = 1050; the bottom stops at 1000, so the top is 940.
    b.ExpectRect(950, 940, 1050, 1000);
    b.ui.MouseUp();
    b.Frame();
    EXPECT_EQ(b.data.State, UIDragReleased);
    EXPECT_EQ(b.data.Grip, UIGripMove);
    b.Frame();
    EXPECT_EQ(b.data.State, UIDragIdle);  // the mouse is far outside now
}

TEST(UITransformBox, EdgeWaitsForTheMouse)
{
    Box b;
    b.At(201, 130);
    b.ui.MouseDown();
    b.Frame();
    ASSERT_EQ(b.data.Grip, UIGripRight);
    // The press at 201 grabbed the edge at 200, so it keeps a 1 px offset: the mouse at 150 gives
    // 149.
    b.At(150, 130);  // the edge is right of the mouse: it follows the move left
    b.ExpectRect(100, 100, 149, 160);
    b.At(106, 130);
    b.ExpectRect(100, 100, 105, 160);
    // The edge cannot come closer than 5 px to the left edge at 100, so it stays at 105.
    b.At(104, 130);  // within 5 of the left edge: stops
    b.ExpectRect(100, 100, 105, 160);
    b.At(90, 130);
    b.At(104, 130);  // coming back, still left of the edge
    b.ExpectRect(100, 100, 105, 160);
    b.At(120, 130);  // passes the edge again: follows from there
    // Once the mouse passes the edge again, the edge follows with the same 1 px offset, so 120
    // gives 121.
    b.ExpectRect(100, 100, 121, 160);
    b.At(5000, 131);  // and stops at the bound
    b.ExpectRect(100, 100, 1000, 160);
    b.ui.MouseUp();
    b.Frame();
    EXPECT_EQ(b.data.State, UIDragReleased);
}

TEST(UITransformBox, CornerResizesTwoEdges)
{
    Box b;
    b.At(99, 99);
    b.ui.MouseDown();
    b.Frame();
    ASSERT_EQ(b.data.Grip, UIGripTopLeft);
    b.At(89, 79);
    // The grab at (99, 99) keeps a 1 px offset on both axes, so the mouse at (89, 79) gives a
    // top-left of (90, 80).
    b.ExpectRect(90, 80, 200, 160);
    b.At(-100, -100);
    b.ExpectRect(0, 0, 200, 160);  // clamped to the bounds
}

// Blocking clears hover and ignores a new press. A drag begun before blocking keeps moving the
// rect: the mouse moving 10 px shifts it to 110..210. After release the state ends at Idle.
TEST(UITransformBox, BlockedDropsHoverButNotADrag)
{
    Box b;
    b.At(150, 130);
    b.blocked = true;
    b.Frame();
    EXPECT_EQ(b.data.Grip, UIGripNone);
    EXPECT_EQ(b.data.State, UIDragIdle);
    b.ui.MouseDown();
    b.Frame();
    EXPECT_EQ(b.data.State, UIDragIdle);

    b.blocked = false;
    b.ui.MouseUp();
    b.Frame();
    b.ui.MouseDown();
    b.Frame();
    ASSERT_EQ(b.data.State, UIDragPressed);
    b.blocked = true;
    b.At(160, 130);
    EXPECT_EQ(b.data.State, UIDragging);
    b.ExpectRect(110, 100, 210, 160);
    b.ui.MouseUp();
    b.Frame();
    EXPECT_EQ(b.data.State, UIDragReleased);
    b.Frame();
    EXPECT_EQ(b.data.State, UIDragIdle);
}

TEST(UITransformBox, PlaceRectAnchors)
{
    struct Case
    {
        int h, v;
        ImRect expect;
    };
    // The placed rect is 20 x 10, taken from the extent of the rect passed in, at the point (50,
    // 50). 1,1 centres it at (40, 45), and 2,2 puts the point at its far corner (30, 40). 0 puts
    // the point at the left edge, and 7 gives the same vertical result as a top anchor here.
    const Case cases[] = {
        {1, 1, ImRect(40, 45, 60, 55)},
        {2, 2, ImRect(30, 40, 50, 50)},
        {0, 7, ImRect(50, 50, 70, 60)},
    };
    for (const Case& c : cases)
    {
        UITest::UIHeadless ui;
        // The window offset (5, 7) is added to every expected coordinate below.
        ui.WindowPos = ImVec2(5, 7);
        ImRect drawn(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        // Without anti-aliased fill the vertices are exactly the rect's corners, so the drawn
        // bounds equal the placed rect.
        ImGui::GetStyle().AntiAliasedFill = false;
        ui.Frame(
            [&]
            {
                UIPlaceRect(50, 50, ImRect(300, 300, 320, 310), c.h, c.v, 0x123456);
                for (int i = 0; i < ui.VtxCount(); i++) drawn.Add(ui.Vtx(i).pos);
            });
        SCOPED_TRACE(std::to_string(c.h) + ", " + std::to_string(c.v));
        EXPECT_FLOAT_EQ(drawn.Min.x, c.expect.Min.x + 5);
        EXPECT_FLOAT_EQ(drawn.Min.y, c.expect.Min.y + 7);
        EXPECT_FLOAT_EQ(drawn.Max.x, c.expect.Max.x + 5);
        EXPECT_FLOAT_EQ(drawn.Max.y, c.expect.Max.y + 7);
        EXPECT_EQ(ui.Vtx(0).col, Cl(0x123456));
    }
}
