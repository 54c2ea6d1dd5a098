/*
 * Drives the horizontal and vertical scrollers through mouse sequences in a headless context and
 * checks the reported event, the drag flag, the scroll fraction and the drawn thumb. The Bar
 * fixture keeps all scroller state between frames and runs one BeginFrame, UIAddScrollerH,
 * EndFrame cycle per Frame call, so input set before Frame acts on that frame. A press on the
 * thumb starts a drag that follows the mouse until release. A press beside it pages by the
 * proportional thumb length towards the mouse. The blocked flag stops new interaction without
 * ending a live drag.
 */
#include "support/UITestSupport.h"

#include <gtest/gtest.h>

using namespace UILib;

namespace
{

// A horizontal bar at (0, 100), 200 long and 10 thick, over content 400: thumb 100,
// travel 100, page 100.
struct Bar
{
    UITest::UIHeadless ui;
    // Scroll position from 0 to 1, which the scroller both reads and writes.
    float fraction = 0;
    // Set while a drag is live and carried into the next frame.
    bool dragging = false;
    // The last event reported, -1 before the first frame.
    int event = -1;
    bool blocked = false;
    float content = 400;
    UIFormatScroller format;
    // Thumb rectangle drawn in the last frame (the last four vertices).
    float thumbX0 = 0, thumbX1 = 0;

    void Frame()
    {
        ui.BeginFrame();
        const int before = ui.VtxCount();
        UIAddScrollerH(0, 100, 200, 10, content, &fraction, &dragging, format, &event, blocked);
        // Thumb extents come from the last four vertices the call wrote, or fewer if it wrote
        // fewer than four.
        thumbX0 = FLT_MAX, thumbX1 = -FLT_MAX;
        for (int i = std::max(before, ui.VtxCount() - 4); i < ui.VtxCount(); i++)
        {
            thumbX0 = std::min(thumbX0, ui.Vtx(i).pos.x);
            thumbX1 = std::max(thumbX1, ui.Vtx(i).pos.x);
        }
        ui.EndFrame();
    }
};

}  // namespace

TEST(UIScrollbar, GeometryAndIdle)
{
    Bar b;
    b.format.Rounding = 0;
    b.format.OutlineThickness = 0;
    b.fraction = 0.5f;
    // The mouse starts far away, so the idle frame reports no event.
    b.ui.MouseMove(500, 500);
    b.Frame();
    EXPECT_EQ(b.event, UIScrollNone);
    // Fraction 0.5 × travel 100 = 50, and the thumb is 100 long, so it spans 50 to 150.
    EXPECT_FLOAT_EQ(b.thumbX0, 50);
    EXPECT_FLOAT_EQ(b.thumbX1, 150);

    b.content = 100000;  // proportional 0.4 rounds to 0: the thumb is as long as the bar is thick
    b.fraction = 0;
    b.Frame();
    EXPECT_FLOAT_EQ(b.thumbX1 - b.thumbX0, 10);
    // x 100 lies right of the 10-long thumb, so the press pages instead of grabbing.
    b.ui.MouseMove(100, 105);
    b.ui.MouseDown();
    b.Frame();
    EXPECT_EQ(b.event, UIScrollPaged);
    // The minimum-length thumb leaves a travel of 200 − 10 = 190.
    EXPECT_NEAR(b.fraction * 190, 0.4f, 1e-4);  // one page of 0.4 units
}

TEST(UIScrollbar, DragFollowsTheMouseUntilRelease)
{
    Bar b;
    b.ui.MouseMove(20, 105);  // on the thumb (0..100)
    b.Frame();
    EXPECT_EQ(b.event, UIScrollHovered);
    b.ui.MouseDown();
    b.Frame();
    EXPECT_EQ(b.event, UIScrollThumbPressed);
    EXPECT_TRUE(b.dragging);
    EXPECT_EQ(b.fraction, 0.0f);
    b.ui.MouseMove(40, 105);
    b.Frame();
    EXPECT_EQ(b.event, UIScrollDragged);
    // The mouse moved 20 over a travel of 100, giving a fraction of 0.2.
    EXPECT_FLOAT_EQ(b.fraction, 0.2f);
    EXPECT_NEAR(b.thumbX0, 0, 0.6);  // drawn where the fraction stood at the call's start (plus its fringe)
    b.ui.MouseMove(300, 400);        // far outside the bar: still dragging
    b.Frame();
    EXPECT_EQ(b.event, UIScrollDragged);
    EXPECT_FLOAT_EQ(b.fraction, 1.0f);  // clamped
    b.Frame();
    EXPECT_EQ(b.event, UIScrollDragged);  // several frames: the capture stays alive
    b.ui.MouseUp();
    b.Frame();
    // Release reports DragEnded once and clears the flag, and the frame after is idle.
    EXPECT_EQ(b.event, UIScrollDragEnded);
    EXPECT_FALSE(b.dragging);
    b.Frame();
    EXPECT_EQ(b.event, UIScrollNone);
}

TEST(UIScrollbar, PagingStopsAtTheEnds)
{
    Bar b;
    b.fraction = 0.3f;  // thumb 30..130
    // x 10 lies left of the thumb at 30. A page of 100 over a travel of 100 lowers the fraction by
    // 1, which clamps to 0.
    b.ui.MouseMove(10, 105);
    b.ui.MouseDown();
    b.Frame();
    EXPECT_EQ(b.event, UIScrollPaged);
    EXPECT_EQ(b.fraction, 0.0f);
    b.ui.MouseUp();
    b.Frame();
    b.fraction = 0.8f;  // thumb 80..180
    b.ui.MouseMove(190, 105);
    b.ui.MouseDown();
    b.Frame();
    EXPECT_EQ(b.fraction, 1.0f);
}

TEST(UIScrollbar, BlockedIgnoresHoverButKeepsADrag)
{
    Bar b;
    // While blocked, a press on the thumb neither reports an event nor grabs.
    b.blocked = true;
    b.ui.MouseMove(20, 105);
    b.ui.MouseDown();
    b.Frame();
    EXPECT_EQ(b.event, UIScrollNone);
    EXPECT_FALSE(b.dragging);
    b.ui.MouseUp();
    b.Frame();

    b.blocked = false;
    b.ui.MouseDown();
    b.Frame();
    ASSERT_TRUE(b.dragging);
    // Blocking after the grab keeps the drag alive: the 10-pixel move gives 10 / 100 = 0.1.
    b.blocked = true;
    b.ui.MouseMove(30, 105);
    b.Frame();
    EXPECT_EQ(b.event, UIScrollDragged);
    EXPECT_FLOAT_EQ(b.fraction, 0.1f);
}

TEST(UIScrollbar, ThumbColours)
{
    Bar b;
    b.format.HoverAlpha = -1;   // keeps the thumb's alpha
    b.format.PressedAlpha = 0;  // hides the thumb while dragged
    b.ui.MouseMove(20, 105);
    b.Frame();
    const int hovered = b.ui.VtxCount();
    b.ui.MouseDown();
    b.Frame();
    EXPECT_EQ(b.event, UIScrollThumbPressed);
    // Fewer vertices than on the hovered frame shows the thumb quad was skipped.
    EXPECT_LT(b.ui.VtxCount(), hovered);  // no thumb drawn
}

TEST(UIScrollbar, DoubleFractionAndVerticalBar)
{
    UITest::UIHeadless ui;
    double fraction = 0;
    bool dragging = false;
    int event = -1;
    UIFormatScroller f;
    ui.MouseMove(5, 20);
    ui.MouseDown();
    // A vertical bar 200 long and 10 thick over 400: the thumb covers 0–100, so y 20 grabs it.
    ui.Frame([&] { UIAddScrollerV(0, 0, 10, 200, 400, &fraction, &dragging, f, &event, false); });
    EXPECT_EQ(event, UIScrollThumbPressed);
    ui.MouseMove(5, 21);
    ui.Frame([&] { UIAddScrollerV(0, 0, 10, 200, 400, &fraction, &dragging, f, &event, false); });
    EXPECT_EQ(event, UIScrollDragged);
    // A 1-pixel move over a travel of 100 gives exactly 0.01 in the double overload.
    EXPECT_DOUBLE_EQ(fraction, 0.01);
    ui.MouseUp();
    ui.MouseMove(5, 190);
    ui.Frame([&] { UIAddScrollerV(0, 0, 10, 200, 400, &fraction, &dragging, f, &event, false); });
    ui.MouseDown();
    // y 190 lies below the thumb (1–101 at fraction 0.01), so the press pages to the end.
    ui.Frame([&] { UIAddScrollerV(0, 0, 10, 200, 400, &fraction, &dragging, f, &event, false); });
    EXPECT_EQ(event, UIScrollPaged);
    EXPECT_DOUBLE_EQ(fraction, 1.0);
}

TEST(UIScrollbar, IdentityFromRoundedPosition)
{
    UITest::UIHeadless ui;
    float fraction = 0;
    bool dragging = false;
    UIFormatScroller f;
    ui.MouseMove(5, 25);
    ui.MouseDown();
    ui.BeginFrame();
    // The widget id joins the rounded position, 1 and 23, into "123" and adds the "#scrollH"
    // suffix.
    UIAddScrollerH(1.4f, 23, 200, 10, 400, &fraction, &dragging, f, nullptr, false);
    EXPECT_EQ(GImGui->ActiveId, ImGui::GetCurrentWindow()->GetID("123#scrollH"));
    ui.EndFrame();
}
