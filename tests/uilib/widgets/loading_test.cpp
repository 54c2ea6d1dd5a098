/*
 * Checks the geometry of the loading ring and the layout and text of the load bar. Each test draws
 * into a UITest::Sharp context, records the vertex count before the call, and reads back only the
 * vertices added after it. The ring test rebuilds each dot's centre and radius from its vertices.
 * The load bar tests find each part's extent by colour, so every part is given a distinct colour.
 */
#include "support/DrawnText.h"
#include "support/UITestSharp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UILib;

TEST(UILoadingRing, DotsSwellAroundTheRing)
{
    UITest::Sharp ui;
    const int first = ui.VtxCount(), segments = 16;
    // The rect is 200 x 300, but the asserts below place the ring centre at (100, 100) with radius
    // 100, so the 200 width sets the ring size here. The time argument is 0.
    UILoadingIndicatorCircle(ImRect(0, 0, 200, 300), 0x336699, 12, 0.0f, segments);
    // Every dot is a polygon of exactly `segments` vertices, so twelve dots add 12 * 16 = 192
    // vertices and can be indexed as first + i * segments + k.
    ASSERT_EQ(ui.VtxCount() - first, 12 * segments);
    for (int i = 0; i < 12; i++)
    {
        // Each dot is a regular polygon: its centroid is the centre, its first point at angle 0.
        glm::vec2 c(0);
        for (int k = 0; k < segments; k++)
            c += glm::vec2(ui.Vtx(first + i * segments + k).pos.x, ui.Vtx(first + i * segments + k).pos.y);
        c /= (float)segments;
        // Dot angles run clockwise from the top in steps of 30 degrees. For i = 3, a = pi / 2,
        // which puts the centre at (200, 100).
        const double a = i * 2 * M_PI / 12;
        EXPECT_NEAR(c.x, 100 + 100 * std::sin(a), 1e-3) << i;
        EXPECT_NEAR(c.y, 100 - 100 * std::cos(a), 1e-3) << i;
        // The first vertex lies at angle 0, which is straight along +x from the centroid, so its x
        // offset is the dot's radius.
        const float radius = ui.Vtx(first + i * segments).pos.x - c.x;
        // At time 0 the base radius is 10. Dots past the sixth grow by 10 * sin(-a): i = 7 gives
        // 15 and i = 9 (a = 3 pi / 2) gives 20.
        const double swell = i > 6 ? std::sin(-a) * 10 : 0;  // the left half is enlarged
        EXPECT_NEAR(radius, 10 + swell, 1e-3) << i;
    }
    const int before = ui.VtxCount();
    // A dot count of zero must add no vertices at all.
    UILoadingIndicatorCircle(ImRect(0, 0, 200, 200), 0x336699, 0, 0.0f, segments);
    EXPECT_EQ(ui.VtxCount(), before);
}

namespace
{

// Bounds of the vertices of one colour drawn since `first`.
ImRect ColourBounds(UITest::Sharp& ui, int first, unsigned colour)
{
    // The box starts inverted so that the first Add sets it. If no vertex has the colour, Min
    // stays greater than Max, which the empty-remainder check relies on.
    ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = first; i < ui.VtxCount(); i++)
        if (ui.Vtx(i).col == Cl(colour)) r.Add(ui.Vtx(i).pos);
    return r;
}

}  // namespace

TEST(UILoadBar, SplitAndPercentage)
{
    struct Case
    {
        float progress;
        float split;  // right end of the done part; 0 when it fills the bar
        const char* text;
    };
    // The bar spans 50..250, which is 200 px. For 0.5 the split is 50 + 100 = 150, and for 0.125
    // it is 75, with 12.5 shown as 13%. For 0.9985 the split is 249.7 while the text already reads
    // 100%. For 0.9995 the done part fills the whole bar. For 0 a zero-width done part still sits
    // at 50.
    const Case cases[] = {
        {0.5f, 150, "Load50%"}, {0.9985f, 249.7f, "Load100%"}, {0.9995f, 0, "Load100%"},
        {0.0f, 50, "Load0%"},   {0.125f, 75, "Load13%"},       {1.0f, 0, "Load100%"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.progress);
        UITest::Sharp ui;
        const int first = ui.VtxCount();
        // The text colour 0x000001 differs from black, so the labels can be told apart from a
        // default-black part. DrawnText joins the caption and the percentage, for example
        // "Load50%".
        UILoadBar(ImRect(50, 100, 250, 120), c.progress, "Load", 0, {0x000001, 0x00FF00, 0x0000FF});
        const ImRect done = ColourBounds(ui, first, 0x00FF00), rest = ColourBounds(ui, first, 0x0000FF);
        EXPECT_FLOAT_EQ(done.Min.x, 50);
        EXPECT_FLOAT_EQ(done.Min.y, 100);
        EXPECT_FLOAT_EQ(done.Max.y, 120);
        if (c.split > 0)
        {
            EXPECT_NEAR(done.Max.x, c.split, 1e-3);
            EXPECT_NEAR(rest.Min.x, c.split, 1e-3);
            EXPECT_FLOAT_EQ(rest.Max.x, 250);
        }
        else
        {
            EXPECT_FLOAT_EQ(done.Max.x, 250);
            EXPECT_GT(rest.Min.x, rest.Max.x);  // no remaining part
        }
        EXPECT_EQ(UITest::DrawnText(ui, first), c.text);
        // The texts stand on a line above the bar.
        EXPECT_LT(ColourBounds(ui, first, 0x000001).Max.y, 100);
    }
}

TEST(UILoadBar, MissingColoursDrawBlack)
{
    UITest::Sharp ui;
    const int first = ui.VtxCount();
    // Only one colour is supplied. The remaining part falls back to black (0x000000) and still
    // reaches the bar's right end, and an empty caption leaves only "50%".
    UILoadBar(ImRect(50, 100, 250, 120), 0.5f, "", 0, {0x123456});
    EXPECT_EQ(UITest::DrawnText(ui, first), "50%");
    EXPECT_FLOAT_EQ(ColourBounds(ui, first, 0x000000).Max.x, 250);
}
