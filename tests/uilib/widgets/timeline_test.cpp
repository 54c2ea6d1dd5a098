/*
 * Checks the timeline ruler: the tick positions for different ranges and steps, the labels, where
 * the playhead label goes near the right edge, and the drag state machine. The Ruler fixture draws
 * one frame with anti-aliasing off, so every line and fill is exactly one four-vertex quad. Quad
 * and Ticks can then walk the vertex buffer in groups of four, starting from the count recorded at
 * the start of the frame. Start 0 and End 1 make times map to x = GX + t * W.
 */
#include "support/DrawnText.h"
#include "support/UITestSharp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace UILib;

namespace
{

// A 400 x 40 ruler at window-local (10, 5) in a pane at (30, 20): gx = 40, gy = 25.
constexpr float GX = 40, GY = 25, W = 400, H = 40;

// `x` is the line's position recovered from the quad centre, and `length` is the quad height,
// which tells minor ticks from major ones.
struct Line
{
    float x, length;
};

// Draws one frame without anti-aliasing and returns the vertical lines drawn (quads one unit
// wide, centred half a unit right of the line's x), in drawing order.
struct Ruler
{
    UITest::UIHeadless ui;
    UIDataTimeline tl;
    bool blocked = false;
    // The vertex count at the start of the latest frame; Quad and Ticks index from it.
    int first = 0;

    // Turning anti-aliasing off is what keeps every shape at exactly four vertices; with it on,
    // the grouping by four would be wrong.
    Ruler()
    {
        ui.WindowPos = ImVec2(30, 20);
        ImGui::GetStyle().AntiAliasedLines = false;
        ImGui::GetStyle().AntiAliasedFill = false;
        tl.BackAlpha = 0;
        tl.Start = 0;
        tl.End = 1;
    }
    void Frame()
    {
        ui.BeginFrame();
        // Recorded after BeginFrame, so Quad and Ticks only see this frame's vertices.
        first = ui.VtxCount();
        UIAddTimelineSlider(10, 5, W, H, blocked, tl);
        ui.EndFrame();
    }
    ImRect Quad(int i)
    {
        ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        // Assumes that quad i occupies vertices first + 4i to first + 4i + 3.
        for (int k = 0; k < 4; k++) r.Add(ui.Vtx(first + 4 * i + k).pos);
        return r;
    }
    std::vector<Line> Ticks()
    {
        std::vector<Line> out;
        for (int i = 0; first + 4 * i + 3 < ui.VtxCount(); i++)
        {
            ImRect q = Quad(i);
            // Keeps quads 1 px wide and shorter than the widget. That drops the 5 px playhead bar
            // and anything full-height.
            if (std::fabs(q.GetWidth() - 1) < 0.01f && q.GetHeight() < H)
                out.push_back({(q.Min.x + q.Max.x) / 2 - 0.5f, q.GetHeight()});
        }
        return out;
    }
};

// Counts the lines whose length is within 0.01 of `length`.
int Count(const std::vector<Line>& lines, float length)
{
    int n = 0;
    for (const Line& l : lines) n += std::fabs(l.length - length) < 0.01f;
    return n;
}

}  // namespace

TEST(UITimeline, DefaultTicks)
{
    Ruler r;
    r.Frame();
    std::vector<Line> ticks = r.Ticks();
    // Default steps give 21 minor ticks of length 5, every 20 px (0.05), and 6 major ticks of
    // length 10, every 80 px (0.2). The minor ticks are drawn first.
    ASSERT_EQ(Count(ticks, 5), 21);
    ASSERT_EQ(Count(ticks, 10), 6);
    for (int i = 0; i < 21; i++) EXPECT_NEAR(ticks[i].x, GX + 20 * i, 1e-3) << i;
    for (int i = 0; i < 6; i++) EXPECT_NEAR(ticks[21 + i].x, GX + 80 * i, 1e-3) << i;
    EXPECT_EQ(UITest::DrawnText(r.ui, r.first), "");  // the default label function says nothing
}

TEST(UITimeline, TickRanges)
{
    struct Case
    {
        double start, end, origin, step;
        std::vector<double> times;
    };
    // Ticks fall at origin + k * step inside [start, end]. For -0.5 with step 4 over 0..10, the
    // candidates -0.5, 3.5, 7.5 and 11.5 leave only 3.5 and 7.5. For 0.25 with step 1 over -1..1
    // they leave -0.75 and 0.25. For 0.1..0.2 none fall in range.
    const Case cases[] = {
        {0, 0.3, 0, 0.1, {0, 0.1, 0.2, 0.3}},  // 0.3 / 0.1 truncates to 2; the tolerance adds the end
        {0, 10, 0.5, 1, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5}},
        {0, 10, -0.5, 4, {3.5, 7.5}},
        {-1, 1, 0, 0.5, {-1, -0.5, 0, 0.5, 1}},
        {-1, 1, 0.25, 1, {-0.75, 0.25}},
        {0.1, 0.2, 0, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " origin " +
                     std::to_string(c.origin));
        Ruler r;
        r.tl.Start = c.start;
        r.tl.End = c.end;
        r.tl.Current = c.start;
        r.tl.TickOrigin = c.origin;
        r.tl.MajorStep = c.step;
        // A minor step of 0 removes minor ticks, so only the major ticks are compared.
        r.tl.MinorStep = 0;
        r.Frame();
        std::vector<Line> ticks = r.Ticks();
        ASSERT_EQ(ticks.size(), c.times.size());
        for (size_t i = 0; i < ticks.size(); i++)
            EXPECT_NEAR(ticks[i].x, GX + (c.times[i] - c.start) / (c.end - c.start) * W, 1e-3);
    }
}

TEST(UITimeline, NoLinesWithoutThickness)
{
    Ruler r;
    r.tl.LineThickness = 0;
    // With no tick lines no tick labels appear either, so the lone "1" must come from the
    // playhead.
    r.tl.LabelFunc = [](double) { return std::string("1"); };
    r.Frame();
    EXPECT_TRUE(r.Ticks().empty());
    EXPECT_EQ(UITest::DrawnText(r.ui, r.first), "1");  // only the playhead's label
}

TEST(UITimeline, LabelsSkipTheEndUnlessAsked)
{
    auto label = [](double t)
    {
        char buf[16];
        std::snprintf(buf, sizeof(buf), "%d", (int)std::lround(t * 5));
        return std::string(buf);
    };
    Ruler r;
    r.tl.MinorStep = 0;
    r.tl.LabelFunc = label;
    r.tl.Current = 0.5;  // the playhead reads "3" (2.5 rounds away from zero)
    r.Frame();
    // The major ticks at 0, 0.2, ... 1 give labels 0 to 5. The end label "5" is hidden by default,
    // and the trailing "3" is the playhead's.
    EXPECT_EQ(UITest::DrawnText(r.ui, r.first), "012343");
    r.tl.HideEndLabel = false;
    r.Frame();
    EXPECT_EQ(UITest::DrawnText(r.ui, r.first), "0123453");
}

TEST(UITimeline, PlayheadLabelFlipsAtTheRightEdge)
{
    Ruler r;
    // With no ticks and no line thickness, only two quads are drawn: the playhead bar, Quad(0),
    // and its label fill, Quad(1).
    r.tl.MinorStep = r.tl.MajorStep = 0;
    r.tl.LineThickness = 0;
    r.tl.LabelFunc = [](double) { return std::string("x"); };
    // Bar, then the label's fill (7 x 13, the glyph's size) at the bottom of the widget.
    auto labelLeft = [&](double current)
    {
        r.tl.Current = current;
        r.Frame();
        ImRect bar = r.Quad(0), fill = r.Quad(1);
        EXPECT_FLOAT_EQ(bar.GetWidth(), 5);
        EXPECT_FLOAT_EQ(fill.GetWidth(), 7);
        EXPECT_FLOAT_EQ(fill.Max.y, GY + H);
        return fill.Min.x;
    };
    // 0.5 puts the playhead at GX + 200, and the label starts 3 px right of that.
    EXPECT_FLOAT_EQ(labelLeft(0.5), GX + 200 + 3);
    EXPECT_FLOAT_EQ(labelLeft(0.975), GX + 390 + 3);  // ends at exactly gx + w
    // At 0.99 the playhead is at GX + 396. A label at 399 would pass the right edge, so it moves
    // 18 px left to GX + 381.
    EXPECT_FLOAT_EQ(labelLeft(0.99), GX + 396 + 3 - (6 + 5 + 7));
}

TEST(UITimeline, PressDragAndRelease)
{
    Ruler r;
    r.tl.Current = 0.5;
    r.ui.MouseMove(GX + 100, GY + 10);
    r.Frame();
    // The mouse is over the ruler but not pressed, so the state is hover only and Current is
    // unchanged.
    EXPECT_EQ(r.tl.State, UIDragHovered);
    EXPECT_EQ(r.tl.Current, 0.5);
    r.ui.MouseDown();
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragPressed);
    // The press alone jumps Current to the mouse: 100 / 400 = 0.25.
    EXPECT_DOUBLE_EQ(r.tl.Current, 0.25);
    r.ui.MouseMove(GX + 1000, GY + 500);  // far outside: clamped to the end
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragging);
    EXPECT_DOUBLE_EQ(r.tl.Current, 1.0);
    r.ui.MouseMove(GX + 300, GY + 10);
    r.ui.MouseUp();
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragReleased);
    EXPECT_DOUBLE_EQ(r.tl.Current, 1.0);
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragHovered);
    // The bottom edge at GY + H is outside, so hover drops back to Idle.
    r.ui.MouseMove(GX + 300, GY + H);  // the bottom edge is outside
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragIdle);

    // Left of gx but within half a playhead width: the press takes Start.
    r.ui.MouseMove(GX - 2, GY + 10);
    r.ui.MouseDown();
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragPressed);
    EXPECT_DOUBLE_EQ(r.tl.Current, 0.0);
}

// A press that starts outside the widget never becomes a drag, even after the held mouse moves
// onto the ruler, and Current stays 0.5.
TEST(UITimeline, APressElsewhereDoesNotDrag)
{
    Ruler r;
    r.tl.Current = 0.5;
    r.ui.MouseMove(GX + 100, GY + H + 20);
    r.ui.MouseDown();
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragIdle);
    r.ui.MouseMove(GX + 100, GY + 10);
    r.Frame();
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragIdle);
    EXPECT_EQ(r.tl.Current, 0.5);
}

// While blocked, hover and new presses are ignored. A drag begun before blocking keeps following
// the mouse (GX + 200 gives 0.5) until release. After that the state goes to Idle, not Hovered,
// because the widget is still blocked.
TEST(UITimeline, BlockedStopsNewPressesNotDrags)
{
    Ruler r;
    r.blocked = true;
    r.ui.MouseMove(GX + 100, GY + 10);
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragIdle);
    r.ui.MouseDown();
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragIdle);
    EXPECT_EQ(r.tl.Current, 0.0);

    r.ui.MouseUp();
    r.blocked = false;
    r.Frame();
    r.ui.MouseDown();
    r.Frame();
    ASSERT_EQ(r.tl.State, UIDragPressed);
    r.Frame();
    ASSERT_EQ(r.tl.State, UIDragging);
    r.blocked = true;
    r.ui.MouseMove(GX + 200, GY + 10);
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragging);
    EXPECT_DOUBLE_EQ(r.tl.Current, 0.5);
    r.ui.MouseUp();
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragReleased);
    r.Frame();
    EXPECT_EQ(r.tl.State, UIDragIdle);
}
