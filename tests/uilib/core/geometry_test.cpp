/*
 * Exercises the geometry helpers. These cover window-local and global coordinates offset by the
 * current window position, and half-open hit tests on rects, clip rects, triangles, quads, line
 * bands and chevrons. They also cover fitting and scaling boxes, rotation and angle math, segment
 * intersection, clamping and the logging helpers. Cases that need a window run inside a headless
 * frame.
 */
#include "support/UITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace UILib;
using glm::vec2;

// Each corner is compared within eps, which defaults to 1e-4.
static void ExpectRect(const ImRect& r, float x0, float y0, float x1, float y1, float eps = 1e-4f)
{
    EXPECT_NEAR(r.Min.x, x0, eps);
    EXPECT_NEAR(r.Min.y, y0, eps);
    EXPECT_NEAR(r.Max.x, x1, eps);
    EXPECT_NEAR(r.Max.y, y1, eps);
}

TEST(UIGeometry, SpaceConversions)
{
    // Without a window GetGlobalBB adds nothing.
    ExpectRect(GetGlobalBB(1, 2, 3, 4), 1, 2, 4, 6);

    UITest::UIHeadless ui;
    ui.WindowPos = ImVec2(100, 50);
    ui.BeginFrame();
    // GetBB takes x, y, width and height, so Max is (1 + 3, 2 + 4).
    ExpectRect(GetBB(1, 2, 3, 4), 1, 2, 4, 6);
    ExpectRect(GetGlobalBB(1, 2, 3, 4), 101, 52, 104, 56);
    // The local centre (10, 10) becomes (110, 60), and half sizes 2 and 3 give x from 108 to 112
    // and y from 57 to 63.
    ExpectRect(GetCenteredBB(10, 10, 4, 6), 108, 57, 112, 63);
    ExpectRect(GetGlobalFromP(0, 0, 5, 5), 100, 50, 105, 55);
    ImRect r(0, 0, 10, 10);
    BBToGlobal(r);
    ExpectRect(r, 100, 50, 110, 60);
    BBToLocal(r);
    ExpectRect(r, 0, 0, 10, 10);
    vec2 v(1, 1);
    VecToGlobal(v);
    EXPECT_EQ(v, vec2(101, 51));
    VecToLocal(v);
    EXPECT_EQ(v, vec2(1, 1));
    // With the window at y 50, 70 becomes 20.
    EXPECT_EQ(YToGlobal(70), 20.0f);  // subtracts
    EXPECT_EQ(Pos(1, 2, ImVec2(3, 4)), vec2(4, 6));
    ExpectRect(VecBB(vec2(5, 5), vec2(1, 1)), 5, 5, 1, 1);  // unordered
    ui.EndFrame();
}

TEST(UIGeometry, HalfOpenHitTests)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ImRect r(0, 0, 10, 20);
    struct Case
    {
        vec2 p;
        ImRect r;
        bool in;
    };
    // Min is inclusive and Max exclusive. NaN fails every comparison, and an inverted or zero-size
    // rect contains nothing.
    const Case cases[] = {
        {{0, 0}, r, true},
        {{9.99f, 19.99f}, r, true},
        {{10, 5}, r, false},
        {{5, 20}, r, false},
        {{-0.01f, 5}, r, false},
        {{nan, 5}, r, false},
        {{5, 5}, ImRect(10, 10, 0, 0), false},
        {{0, 0}, ImRect(0, 0, 0, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(VecInBB(c.p, c.r), c.in) << c.p.x << "," << c.p.y;
}

TEST(UIGeometry, ClipRectTests)
{
    UITest::UIHeadless ui;
    ui.BeginFrame();
    ImGui::PushClipRect(ImVec2(0, 0), ImVec2(50, 50), true);
    ImRect r(0, 0, 100, 100);
    // VecInBBClip needs the point inside both the rect and the current clip rect.
    EXPECT_TRUE(VecInBBClip(vec2(10, 10), r));
    EXPECT_FALSE(VecInBBClip(vec2(60, 10), r));  // in the rect, outside the clip
    // VecIsClipped is true for points outside the clip rect.
    EXPECT_TRUE(VecIsClipped(vec2(60, 10)));
    EXPECT_TRUE(VecIsClipped(vec2(50, 10)));  // half-open
    EXPECT_FALSE(VecIsClipped(vec2(49, 49)));
    ImGui::PopClipRect();
    ui.EndFrame();
}

TEST(UIGeometry, Triangles)
{
    vec2 a(0, 0), b(10, 0), c(0, 10);
    struct Case
    {
        vec2 p;
        bool in;
    };
    // The hypotenuse is x + y = 10, so (6, 6) with a sum of 12 is outside and (4.9, 4.9) with 9.8
    // is inside. Winding order does not change the result.
    const Case cases[] = {{{2, 2}, true}, {{6, 6}, false}, {{-1, 2}, false}, {{4.9f, 4.9f}, true}};
    for (const Case& k : cases)
    {
        EXPECT_EQ(VecInTriangle(k.p, a, b, c), k.in) << k.p.x << "," << k.p.y;
        EXPECT_EQ(VecInTriangle(k.p, a, c, b), k.in) << "reversed winding";
    }
    // The two points lie on either side of the square's diagonal.
    EXPECT_TRUE(VecInQuad(vec2(8, 8), vec2(0, 0), vec2(10, 0), vec2(10, 10), vec2(0, 10)));
    EXPECT_TRUE(VecInQuad(vec2(2, 8), vec2(0, 0), vec2(10, 0), vec2(10, 10), vec2(0, 10)));
    EXPECT_FALSE(VecInQuad(vec2(12, 8), vec2(0, 0), vec2(10, 0), vec2(10, 10), vec2(0, 10)));
}

TEST(UIGeometry, LineBand)
{
    vec2 a(0, 0), b(10, 0);
    // The width is a distance on each side of the segment. There are no end caps, so (11, 0)
    // misses.
    EXPECT_TRUE(VecInLine(vec2(5, 1.9f), a, b, 2));
    EXPECT_TRUE(VecInLine(vec2(5, -1.9f), a, b, 2));
    EXPECT_FALSE(VecInLine(vec2(5, 2.1f), a, b, 2));
    EXPECT_FALSE(VecInLine(vec2(11, 0), a, b, 2));
    EXPECT_FALSE(VecInLine(vec2(0, 0), a, a, 2));  // zero length
}

TEST(UIGeometry, Chevron)
{
    ImRect r(0, 0, 100, 20);
    struct Case
    {
        vec2 p;
        float left, right;
        bool in;
    };
    // Zero offsets give the plain half-open rect. A positive right offset adds a point out to x
    // 110 at mid-height, so (105, 10) is in but (105, 1) is not. A negative right offset cuts a
    // notch, so (98, 10) is out while (98, 1) and (98, 19) are in; the left offset works the same
    // way on the other side.
    const Case cases[] = {
        {{0, 0}, 0, 0, true},     {{100, 10}, 0, 0, false}, {{50, 20}, 0, 0, false},
        {{105, 10}, 0, 10, true}, {{105, 1}, 0, 10, false}, {{98, 10}, 0, -10, false},
        {{98, 1}, 0, -10, true},  {{98, 19}, 0, -10, true}, {{-5, 10}, 10, 0, true},
        {{2, 10}, -10, 0, false}, {{2, 1}, -10, 0, true},   {{50, 10}, -10, -10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VecInChevron(c.p, r, c.left, c.right), c.in)
            << c.p.x << "," << c.p.y << " l=" << c.left << " r=" << c.right;
}

TEST(UIGeometry, Fitting)
{
    ImRect bounds(0, 0, 100, 100);
    // A box wider than the bounds (200 against 100) is placed at the bounds' left edge.
    ExpectRect(FitBoxinBB(ImRect(-20, 10, 180, 30), bounds), 0, 10, 200, 30);  // too wide: left aligned
    ExpectRect(FitBoxinBB(ImRect(50, 10, 250, 30), bounds), -100, 10, 100,
               30);  // starts inside: right aligned
    // A box past the bottom-right corner is shifted back by 10 and 5, keeping its size.
    ExpectRect(FitBoxinBB(ImRect(90, 95, 110, 105), bounds), 80, 90, 100, 100);
    ImRect box(-5, -5, 5, 5);
    // FitBBinBB works in place; here it moves the box by +5 on both axes.
    FitBBinBB(box, bounds);
    ExpectRect(box, 0, 0, 10, 10);

    // Mode 0 fits a 2:1 aspect to the target height: 10 tall and 20 wide, anchored at the
    // top-left. Mode 1 fits it to the width: 30 wide and 15 tall.
    ExpectRect(RectFromAspect(0, ImRect(0, 0, 4, 2), ImRect(10, 10, 40, 20)), 10, 10, 30, 20);
    ExpectRect(RectFromAspect(1, ImRect(0, 0, 4, 2), ImRect(10, 10, 40, 20)), 10, 10, 40, 25);

    // A 1:1 shape in a 200×100 rect becomes 100×100, centred horizontally.
    ExpectRect(UIGetUniformFitBB(ImRect(0, 0, 200, 100), 1, 1), 50, 0, 150, 100);
    ExpectRect(UIGetUniformFitBB(ImRect(0, 0, 100, 200), 1, 1), 0, 50, 100, 150);

    float w = 10, h = 5;
    // The box grows as well as shrinks, keeping its 2:1 ratio.
    RescaleToFit(w, h, 100, 100);
    EXPECT_FLOAT_EQ(w, 100);
    EXPECT_FLOAT_EQ(h, 50);
    w = 10, h = 5;
    RescaleToFit(w, h, 0, 0);  // limits raised to 0.0001
    EXPECT_NEAR(w, 0.0001f, 1e-7);

    float scale = 0;
    // The scale is min(100/20, 100/10) = 5, giving 100×50 centred vertically from 25 to 75.
    ExpectRect(RescaleToFitBox(ImRect(0, 0, 20, 10), ImRect(0, 0, 100, 100), scale), 0, 25, 100, 75);
    EXPECT_FLOAT_EQ(scale, 5);

    ImRect s(10, 10, 20, 20);
    ScaleBB(s, 2);  // triples about the centre
    ExpectRect(s, 0, 0, 30, 30);
    ImRect same(1, 2, 3, 4);
    ScaleBB(same, 1);
    ExpectRect(same, 1, 2, 3, 4);

    ImRect inv(10, 20, 0, 5);
    // CollateBB swaps coordinates so Min ≤ Max on each axis.
    CollateBB(inv);
    ExpectRect(inv, 0, 5, 10, 20);

    EXPECT_TRUE(BBIsSame(ImRect(1, 2, 3, 4), ImRect(1, 2, 3, 4)));
    EXPECT_FALSE(BBIsSame(ImRect(1, 2, 3, 4), ImRect(1, 2, 3, 4.001f)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The comparison is exact, so NaN never matches.
    EXPECT_FALSE(BBIsSame(ImRect(nan, 2, 3, 4), ImRect(nan, 2, 3, 4)));
}

TEST(UIGeometry, RotationsAndBounds)
{
    // A 20×10 rect rotated a quarter turn about its centre (10, 5) becomes 10×20.
    ExpectRect(GetBoundingBB(ImRect(0, 0, 20, 10), vec2(10, 5), IM_PI / 2), 5, -5, 15, 15);
    ExpectRect(GetArcBoundingBB(vec2(0, 0), 10, 0, IM_PI / 2), 0, 0, 10, 10);
    ExpectRect(GetArcBoundingBB(vec2(0, 0), 10, 0, 2 * IM_PI), -10, -10, 10, 10);
    ExpectRect(GetArcBoundingBB(vec2(0, 0), 10, IM_PI / 2, 0), 0, 0, 10, 10);  // order does not matter
    // The arc passes π/2, reaching y 15 (y grows downward). It spans x 5 ± 7.071, and the box also
    // takes in the centre, so its top is y 5.
    ExpectRect(GetArcBoundingBB(vec2(5, 5), 10, IM_PI * 0.25, IM_PI * 0.75), -2.0711f, 5, 12.0711f, 15,
               1e-3f);

    vec2 r = UIRotate(vec2(1, 0), IM_PI / 2);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);  // clockwise on screen
    r = UIRotate(vec2(1, 0), 0.0f, 1.0f);
    EXPECT_EQ(r, vec2(0, 1));
    // Rotating (2, 1) by π about (1, 1) gives (0, 1).
    r = UIRotate(vec2(2, 1), vec2(1, 1), IM_PI);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);

    EXPECT_NEAR(UIGetVectorAngle(vec2(1, 0), vec2(0, 3)), IM_PI / 2, 1e-6);
    EXPECT_NEAR(UIGetVectorAngle(vec2(1, 1), vec2(2, 2)), 0, 1e-3);  // rounding stays in acos range

    struct AngleCase
    {
        vec2 v;
        double a;
    };
    // UIGetAngle returns values in [0, 2π), so (1, -1) gives 7π/4; the zero vector gives 0.
    const AngleCase angles[] = {{{1, 0}, 0},      {{0, 1}, IM_PI / 2},
                                {{-1, 0}, IM_PI}, {{0, -1}, 3 * IM_PI / 2},
                                {{0, 0}, 0},      {{1, -1}, 7 * IM_PI / 4}};
    for (const AngleCase& c : angles) EXPECT_NEAR(UIGetAngle(c.v), c.a, 1e-6) << c.v.x << "," << c.v.y;

    // UIGetNormal turns (x, y) into (-y, x).
    EXPECT_EQ(UIGetNormal(vec2(2, 3)), vec2(-3, 2));
    EXPECT_EQ(UICrossProduct(vec2(1, 0), vec2(0, 1)), 1.0);
}

TEST(UIGeometry, SegmentIntersections)
{
    struct Case
    {
        vec2 p1, p2, q1, q2;
        bool hit;
        vec2 at;
    };
    // Touching at an end counts as a hit, while parallel and collinear segments count as misses.
    const Case cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, true, {1, 0}},
        {{0, 0}, {2, 0}, {2, 0}, {3, 5}, true, {2, 0}},  // touching at an end
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, {}},     // parallel
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},     // collinear
        {{0, 0}, {2, 0}, {3, -1}, {3, 1}, false, {}},    // beyond the end
    };
    for (const Case& c : cases)
    {
        // The sentinel shows that out is left untouched on a miss.
        vec2 out(-7, -7);
        EXPECT_EQ(UILineSegIntersect(c.p1, c.p2, c.q1, c.q2, out), c.hit);
        if (c.hit)
            EXPECT_EQ(out, c.at);
        else
            EXPECT_EQ(out, vec2(-7, -7));
    }
}

TEST(UIGeometry, ClampsAndLogs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ClipFloat(5, 0, 1), 1.0f);
    EXPECT_EQ(ClipFloat(-5, 0, 1), 0.0f);
    EXPECT_EQ(ClipFloat(0.5f, 1, 0), 1.0f);  // lo wins
    // NaN clamps to lo.
    EXPECT_EQ(ClipFloat((float)nan, 0.25f, 1), 0.25f);
    EXPECT_EQ(ClipDouble(nan, -1, 1), -1.0);
    EXPECT_EQ(ClipDouble(0.5, 0, 1), 0.5);

    testing::internal::CaptureStdout();
    // The bool adds a trailing newline. LogPos prints its prefix, then "x, y" and a newline.
    LogBB(ImRect(0, 0, 100.5f, 20), true);
    LogBB(ImRect(1, 2, 3, 4), false);
    LogPos("p: ", vec2(1.5f, 2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "min(0, 0), max(100.5, 20)\nmin(1, 2), max(3, 4)p: 1.5, 2\n");
}
