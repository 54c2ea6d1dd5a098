// Colour ramps of a theme: the linear ramp, the Lab curve, their blend, steps and the cached blender.
#include "blocks/ColorThemeBlend.h"
#include "foundation/Beziers.h"
#include "foundation/ColorSpace.h"
#include "support/UITestSupport.h"
#include "uilib/UILibColors.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Blocks;

namespace
{

const std::vector<int> Default = {0x061B42, 0x225EA8, 0x7FCDBB, 0xFFFFD9};
const std::vector<int> Greys = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};  // a straight line in Lab

int Chan(int c, int shift) { return (c >> shift) & 0xFF; }

// Each channel of a within `tol` of b's.
::testing::AssertionResult Near(int a, int b, int tol = 1)
{
    for (int s : {16, 8, 0})
        if (std::abs(Chan(a, s) - Chan(b, s)) > tol)
            return ::testing::AssertionFailure() << std::hex << a << " vs " << b;
    return ::testing::AssertionSuccess();
}

}  // namespace

// Blend 0 is the linear RGB ramp: exact at the colours' own weights except the last, whose
// accumulated bound falls just short of 1 (the red channel of the default theme is one low).
TEST(ColorBlend, LinearRampTable)
{
    EXPECT_EQ(GetColorFromTheme(Default, 0, 0), 0x061B42);
    EXPECT_EQ(GetColorFromTheme(Default, 0, 1.0f / 3.0f), 0x225EA8);
    int last = GetColorFromTheme(Default, 0, 1);
    EXPECT_TRUE(Near(last, 0xFFFFD9));
    EXPECT_EQ(Chan(last, 16), 0xFE);
    EXPECT_EQ(GetLinearClr(Default, 0.5f), GetColorFromTheme(Default, 0, 0.5f));

    std::vector<glm::vec3> one = {glm::vec3(0.2f, 0.4f, 0.6f)};
    for (float w : {-1.f, 0.f, 0.3f, 1.f, 2.f}) EXPECT_EQ(GetLinearRGB(one, w), one[0]) << w;
    std::vector<glm::vec3> three = ThemetoLinearClrs({0xFF0000, 0x00FF00, 0x0000FF});
    for (float w : {-0.5f, 0.f, 1.5f}) EXPECT_EQ(GetLinearRGB(three, w), three[0]) << w;
    EXPECT_EQ(GetLinearRGB(three, 0.25f), glm::vec3(0.5f, 0.5f, 0));
    EXPECT_EQ(GetLinearRGB({}, 0.5f), glm::vec3(0));
}

// Blend 1 follows the Lab curve: along a straight line in Lab every step stays grey and the
// ends are the theme's ends, up to 8-bit quantisation.
TEST(ColorBlend, LabCurveOnStraightLine)
{
    auto [colours, weights] = GetColorStepsFromTheme(Greys, 1, 9);
    ASSERT_EQ(colours.size(), 9u);
    EXPECT_TRUE(Near(colours.front(), 0x000000));
    EXPECT_TRUE(Near(colours.back(), 0xFFFFFF));
    for (size_t i = 0; i < colours.size(); i++)
    {
        EXPECT_TRUE(Near(colours[i], (Chan(colours[i], 8) * 0x010101)));
        if (i)
        {
            EXPECT_GT(Chan(colours[i], 8), Chan(colours[i - 1], 8)) << i;
        }
    }
}

// The interior knots move from the fitted points (short fits) to the theme's own points (from
// ratio 2.5) and on to the midpoints of their neighbours (from ratio 8); the ends stay.
TEST(ColorBlend, SmoothedKnots)
{
    const std::vector<glm::vec3> P = {{10, 20, 30}, {40, -10, 5}, {70, 15, -25}, {90, 0, 10}};
    const std::vector<glm::vec3> F = {P[0], {30, 30, 30}, {60, -30, 0}, P[3]};
    struct Case
    {
        float ratio;
        glm::vec3 k1, k2;
    };
    for (const Case& c : {
             Case{0.5f, F[1], F[2]},
             Case{1, F[1], F[2]},
             Case{1.75f, {35, 10, 17.5f}, {65, -7.5f, -12.5f}},  // halfway to the theme's points
             Case{2, {36.666667f, 3.333333f, 13.333333f}, {66.666667f, 0, -16.666667f}},  // A = 2/3
             Case{2.5f, {40, -7.708333f, 4.791667f}, {69.583333f, 13.333333f, -22.291667f}},
             Case{5, {40, 3.75f, 3.75f}, {67.5f, 5, -8.75f}},  // halfway to the midpoints
             Case{8, {40, 17.5f, 2.5f}, {65, -5, 7.5f}},
             Case{20, {40, 17.5f, 2.5f}, {65, -5, 7.5f}},
         })
    {
        std::vector<glm::vec3> k = SmoothBezierKnots(c.ratio, P, F);
        ASSERT_EQ(k.size(), 4u);
        EXPECT_EQ(k[0], P[0]) << c.ratio;
        EXPECT_EQ(k[3], P[3]) << c.ratio;
        for (int i = 0; i < 3; i++)
        {
            EXPECT_NEAR(k[1][i], c.k1[i], 1e-4) << c.ratio << " " << i;
            EXPECT_NEAR(k[2][i], c.k2[i], 1e-4) << c.ratio << " " << i;
        }
    }
}

// A colourful theme whose ends nearly meet: its fit is long, so the Lab curve runs through the
// midpoints of the theme's neighbours, and halfway along it lies (5 P0 + 3 P1 + 3 P2 + 5 P3) / 16.
TEST(ColorBlend, LabCurveOfALoopingTheme)
{
    const std::vector<int> loop = {0x808080, 0xFF0000, 0x0000FF, 0x838383};
    std::vector<glm::vec3> P = ThemeToLabPnts(loop);
    float ratio = 0, unused = 0;
    BezierFitMinimized(P, ratio, unused);
    ASSERT_GE(ratio, 8);
    const glm::vec3 half = (5.0f * P[0] + 3.0f * P[1] + 3.0f * P[2] + 5.0f * P[3]) / 16.0f;
    const int want = (int)UILib::RGBtoInt(
        UILib::HexToRGBVec((int32_t)UILib::LabtoInt(ColorSpace::Lab(half.x, half.y, half.z))));
    EXPECT_TRUE(Near(GetColorFromTheme(loop, 1, 0.5f), want)) << std::hex << want;
    EXPECT_EQ(ColorThemeBlender(loop, 1).GetColorFromWeight(0.5f), GetColorFromTheme(loop, 1, 0.5f));
    // Weight 0 and 1 are the theme's ends.
    EXPECT_TRUE(Near(GetColorFromTheme(loop, 1, 0), loop[0]));
    EXPECT_TRUE(Near(GetColorFromTheme(loop, 1, 1), loop[3]));
}

TEST(ColorBlend, StepCounts)
{
    struct Case
    {
        int steps;
        std::vector<float> weights;
    };
    std::vector<float> twelve;
    for (int i = 0; i < 12; i++) twelve.push_back((float)i / 11.0f);
    for (const Case& c : {Case{12, twelve}, Case{1, {0.5f}}, Case{0, {}}, Case{-4, {}}})
    {
        auto [colours, weights] = GetColorStepsFromTheme(Default, 0.1f, c.steps);
        EXPECT_EQ(weights, c.weights) << c.steps;
        ASSERT_EQ(colours.size(), c.weights.size()) << c.steps;
        for (size_t i = 0; i < colours.size(); i++)
            EXPECT_EQ(colours[i], GetColorFromTheme(Default, 0.1f, c.weights[i])) << c.steps << " " << i;
    }
    std::vector<float> w = {0.25f, -0.1f, 1.0f};
    std::vector<int> byWeight = GetColorsFromThemeWeights(Default, 0.5f, w);
    EXPECT_EQ(byWeight, (std::vector<int>{GetColorFromTheme(Default, 0.5f, 0.25f), 0,
                                          GetColorFromTheme(Default, 0.5f, 1.0f)}));
}

// Themes the Lab curve cannot be built from still give a sound ramp.
TEST(ColorBlend, DegenerateThemes)
{
    // Fewer than four colours: the linear ramp whatever the blend.
    std::vector<int> two = {0x102030, 0xF0E0D0};
    for (float w : {0.f, 0.3f, 0.7f, 1.f})
    {
        EXPECT_EQ(GetColorFromTheme(two, 1, w), GetLinearClr(two, w)) << w;
        EXPECT_EQ(GetColorFromTheme({0x336699}, 0.8f, w), 0x336699) << w;
    }
    EXPECT_EQ(GetColorStepsFromTheme(two, 1, 3).first[1], GetLinearClr(two, 0.5f));
    ColorThemeBlender small(two, 1);
    EXPECT_EQ(small.GetColorFromWeight(0.5f), GetLinearClr(two, 0.5f));
    std::vector<int> autoTwo = two;
    AutoBlendColorTheme(autoTwo);
    EXPECT_EQ(autoTwo, two);

    // Four equal colours: a constant ramp, not the garbage of an undefined fit ratio.
    for (int c : {0xFFFFFF, 0x000000, 0x7FCDBB})
    {
        std::vector<int> same(4, c);
        for (int colour : GetColorStepsFromTheme(same, 1, 7).first)
            EXPECT_TRUE(Near(colour, c)) << std::hex << c;
        ColorThemeBlender b(same, 0.5f);
        for (const glm::vec3& k : b.bezierKnots) EXPECT_EQ(k, b.labPoints[0]);
    }
}

TEST(ColorBlend, Blender)
{
    ColorThemeBlender b(Default, 0.4f);
    EXPECT_EQ(b.GetColorFromWeight(1.5f), b.GetColorFromWeight(1));
    EXPECT_EQ(b.GetColorFromWeight(-2), b.GetColorFromWeight(0));
    EXPECT_EQ(b.GetColorFromWeight(0.3f), GetColorFromTheme(Default, 0.4f, 0.3f));
    int end = b.GetColorFromWeight(1);
    b.SetReverse(true);
    EXPECT_EQ(b.GetColorFromWeight(0), end);
    b.UpdateTheme(Default, 0.4f);
    EXPECT_TRUE(b.reverse);
    b.UpdateTheme(Default, 0.5f);
    EXPECT_FALSE(b.reverse);
    EXPECT_EQ(b.blend, 0.5f);

    EXPECT_EQ(ColorThemeBlender({}, 0.3f).GetColorFromWeight(0.5f), 0);
}

TEST(ColorBlend, AutoBlendAndFlip)
{
    std::vector<int> theme = {0x000000, 0x123456, 0xABCDEF, 0xFFFFFF, 0x777777};
    AutoBlendColorTheme(theme);
    EXPECT_NEAR(GetLabPnts(theme[1]).x, 33, 1);
    EXPECT_NEAR(GetLabPnts(theme[2]).x, 67, 1);
    EXPECT_EQ(theme[0], 0x000000);
    EXPECT_EQ(theme[3], 0xFFFFFF);
    EXPECT_EQ(theme[4], 0x777777);

    ColorThemeBlender b({0x000000, 0x123456, 0xABCDEF, 0xFFFFFF}, 0);
    b.SetReverse(true);
    b.AutoBlend();
    EXPECT_FALSE(b.reverse);
    EXPECT_EQ(b.GetColorFromWeight(1.0f / 3.0f), theme[1]);

    std::vector<int> flip = {1, 2, 3, 4};
    FlipColorTheme(flip);
    EXPECT_EQ(flip, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_FLOAT_EQ(GetPercInRange(5, 0, 10), 0.5f);
    EXPECT_FLOAT_EQ(GetPercInRange(-5, 0, 10), 0);
    EXPECT_FLOAT_EQ(GetPercInRange(50, 0, 10), 1);
}

TEST(ColorBlend, GradientQuads)
{
    UITest::UIHeadless ui;
    ColorThemeBlender b(Default, 0.1f);
    struct Case
    {
        int axis;
        bool feather;
        int quads;
    };
    for (const Case& c :
         {Case{0, false, 4}, Case{0, true, 12}, Case{1, false, 4}, Case{1, true, 12}, Case{2, false, 0}})
    {
        ui.BeginFrame();
        int mark = ui.VtxCount();
        b.DrawGradientBB(ImRect(10, 20, 110, 60), c.axis, 4, 0, 1, 0.6f, 0.6f, c.feather);
        int n = ui.VtxCount() - mark;
        EXPECT_EQ(n, c.quads * 4) << c.axis << c.feather;
        for (int i = 0; !c.feather && i < n; i++)
            EXPECT_EQ(ui.Vtx(mark + i).col >> IM_COL32_A_SHIFT, (unsigned)(0.6f * 255 + 0.5f)) << i;
        ui.EndFrame();
    }
    // Along x: the first band starts at the left edge in the colour of weight 0 and the
    // feathered band is inset half a pixel across.
    ui.BeginFrame();
    int mark = ui.VtxCount();
    b.DrawGradientBB(ImRect(10, 20, 110, 60), 0, 4, 0, 1, 1, 0, true);
    EXPECT_EQ(ui.Vtx(mark).pos.x, 10);
    EXPECT_EQ(ui.Vtx(mark).pos.y, 20.5f);
    EXPECT_EQ(ui.Vtx(mark + 1).pos.x, 35);
    EXPECT_EQ(ui.Vtx(mark).col & 0xFFFFFF, UILib::Cl(b.GetColorFromWeight(0)) & 0xFFFFFF);
    EXPECT_EQ(ui.Vtx(mark + 4).col >> IM_COL32_A_SHIFT, 0u);  // outer fringe edge
    ui.EndFrame();
}
