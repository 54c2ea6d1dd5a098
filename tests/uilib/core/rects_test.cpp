/*
 * Exercises the rectangle helpers: per-corner rounding strings, alpha and thickness guards,
 * rotated boxes, four-colour fills, dashed lines and rectangles, local against window-relative
 * coordinates, and fills with a rectangular cut-out. Checks use the Sharp fixture's vertex
 * readback. HasVertexAt tests for a vertex at an exact point, and Bounds gives the box around the
 * vertices from a given index on. A bad corner string must throw std::invalid_argument, while a
 * zero alpha or thickness returns before the string is read.
 */
#include "support/UITestSharp.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace UILib;

using UITest::Sharp;

TEST(UIRects, CornerTexts)
{
    struct Case
    {
        const char* text;
        bool tl, tr, bl, br;  // rounded?
    };
    // Strings behave as if padded on the left with zeros to four characters, and only the first
    // four of a longer string count. Within those four, the first character is bottom-right, then
    // bottom-left, top-right and top-left. So "0001" rounds only top-left, "10" only top-right and
    // "" nothing.
    const Case cases[] = {
        {"1111", true, true, true, true},    {"1000", false, false, false, true},
        {"0001", true, false, false, false}, {"0011", true, true, false, false},
        {"1100", false, false, true, true},  {"1", true, false, false, false},
        {"10", false, true, false, false},   {"", false, false, false, false},
        {"11111x", true, true, true, true},
    };
    for (const Case& c : cases)
    {
        Sharp ui;
        UIDrawAlphaRoundCornerBB(ImRect(0, 0, 100, 50), 0xFF0000, 1.0f, 10, c.text);
        ASSERT_GT(ui.VtxCount(), 0) << c.text;
        // A square corner leaves a vertex exactly on the box corner and a rounded one does not, so
        // a missing vertex means rounded.
        EXPECT_EQ(!ui.HasVertexAt(0, 0, 0), c.tl) << c.text;
        EXPECT_EQ(!ui.HasVertexAt(0, 100, 0), c.tr) << c.text;
        EXPECT_EQ(!ui.HasVertexAt(0, 0, 50), c.bl) << c.text;
        EXPECT_EQ(!ui.HasVertexAt(0, 100, 50), c.br) << c.text;
    }
    Sharp ui;
    // Any character other than 0 or 1 within the first four throws, including a digit such as '2'.
    EXPECT_THROW(UIDrawAlphaRoundCornerBB(ImRect(0, 0, 10, 10), 0, 1, 2, "1x"), std::invalid_argument);
    EXPECT_THROW(UIDrawRoundBBOutlineCorner(ImRect(0, 0, 10, 10), 0, 2, 1, "2"), std::invalid_argument);
    // The calls that threw added no vertices.
    EXPECT_EQ(ui.VtxCount(), 0);
    UIDrawAlphaRoundCornerBB(ImRect(0, 0, 10, 10), 0, 0, 2, "1x");  // guarded before parsing
    // A 0 in the fourth position of the outline call likewise returns before the string is
    // checked.
    UIDrawRoundBBOutlineCorner(ImRect(0, 0, 10, 10), 0, 2, 0, "1x");
    EXPECT_EQ(ui.VtxCount(), 0);
}

TEST(UIRects, GuardsAndColours)
{
    Sharp ui;
    // An alpha of 0 or below draws nothing.
    UIDrawAlphaRoundBB(ImRect(0, 0, 10, 10), 0xFF0000, 0, 2);
    UIDrawAlphaRoundBB(ImRect(0, 0, 10, 10), 0xFF0000, -1, 2);
    UIDrawAlphaBB(ImRect(0, 0, 10, 10), 0xFF0000, 0);  // reaches Dear ImGui, which skips alpha 0
    // Zero-thickness outlines and dashed rectangles draw nothing either.
    UIDrawBBOutline(ImRect(0, 0, 10, 10), 0, 0);
    UIDrawAlphaBBOutline(ImRect(0, 0, 10, 10), 0, 1, 0);
    UIDashRect(ImRect(0, 0, 100, 100), 0, 0);
    EXPECT_EQ(ui.VtxCount(), 0);

    UIDrawBB(ImRect(1, 2, 11, 12), 0x123456);
    ASSERT_EQ(ui.VtxCount(), 4);
    for (int i = 0; i < 4; i++)
    {
        // 0x123456 packs as 0xFF563412: fully opaque, with the colour bytes in blue, green, red
        // order.
        EXPECT_EQ(ui.Vtx(i).col, 0xFF563412u);
        EXPECT_EQ(ui.Vtx(i).imageIndex, -1);
    }
    EXPECT_TRUE(ui.HasVertexAt(0, 1, 2));
    EXPECT_TRUE(ui.HasVertexAt(0, 11, 12));
    UIDrawAlphaBB(ImRect(0, 0, 1, 1), 0x123456, 0.5f);
    // Half alpha puts 0x80 in the top byte.
    EXPECT_EQ(ui.Vtx(4).col, 0x80563412u);
}

TEST(UIRects, RotatedBoxes)
{
    Sharp ui;
    UIDrawAlphaBB(ImRect(0, 0, 20, 10), 0xFF, 1);
    // An angle of 0 must reproduce the unrotated box, whatever the pivot.
    UIDrawAlphaBBRotated(ImRect(0, 0, 20, 10), 0xFF, 1, glm::vec2(3, 3), 0);
    for (int i = 0; i < 4; i++)
    {
        EXPECT_NEAR(ui.Vtx(i).pos.x, ui.Vtx(4 + i).pos.x, 1e-5);
        EXPECT_NEAR(ui.Vtx(i).pos.y, ui.Vtx(4 + i).pos.y, 1e-5);
    }
    int mark = ui.VtxCount();
    // A quarter turn about the centre (10, 5) swaps the sides. The 20×10 box becomes 10 wide and
    // 20 tall, covering x 5–15 and y −5 to 15.
    UIDrawAlphaRoundBBRotated(ImRect(0, 0, 20, 10), 0xFF, 1, 0, glm::vec2(10, 5), IM_PI / 2);
    ImRect b = ui.Bounds(mark);
    EXPECT_NEAR(b.GetWidth(), 10, 1e-4);
    EXPECT_NEAR(b.GetHeight(), 20, 1e-4);
    EXPECT_NEAR(b.Min.x, 5, 1e-4);
    // Positive angles turn clockwise on screen: the top-left corner goes to the top-right.
    EXPECT_NEAR(ui.Vtx(mark).pos.x, 15, 1e-4);
    EXPECT_NEAR(ui.Vtx(mark).pos.y, -5, 1e-4);
    mark = ui.VtxCount();
    UIDrawRoundBBOutlineRotated(ImRect(0, 0, 20, 10), 0, 0, 0, glm::vec2(0, 0), 1);  // guarded
    EXPECT_EQ(ui.VtxCount(), mark);
}

TEST(UIRects, FourColours)
{
    Sharp ui;
    // Colours go to the corners clockwise from the top-left: red at (0,0), green at (10,0), blue
    // at (10,10) and white at (0,10).
    UIDrawMultiColorBB(ImRect(0, 0, 10, 10), {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {1, 1, 1, 1});
    ASSERT_EQ(ui.VtxCount(), 4);
    struct Corner
    {
        float x, y;
        ImU32 col;
    };
    const Corner corners[] = {
        {0, 0, 0xFF0000FF}, {10, 0, 0xFF00FF00}, {10, 10, 0xFFFF0000}, {0, 10, 0xFFFFFFFF}};
    for (const Corner& c : corners)
    {
        bool found = false;
        // Vertex order is not assumed; each expected corner is searched for among the four
        // vertices.
        for (int i = 0; i < 4; i++)
            if (ui.Vtx(i).pos.x == c.x && ui.Vtx(i).pos.y == c.y)
            {
                EXPECT_EQ(ui.Vtx(i).col, c.col);
                found = true;
            }
        EXPECT_TRUE(found);
    }
    UIDrawMultiColorBB(ImRect(0, 0, 10, 10), {0xFF0000}, {1, 1, 1, 1});  // too few: nothing
    EXPECT_EQ(ui.VtxCount(), 4);
}

// Dashes without anti-aliasing: one quad (4 vertices) per dash, offset by half a pixel.
static std::vector<std::pair<float, float>> DashSpans(Sharp& ui, int first)
{
    std::vector<std::pair<float, float>> out;
    // Each group of four vertices from first counts as one dash. The loop stops once fewer than
    // four remain, so a trailing partial group is dropped.
    for (int i = first; i + 3 < ui.VtxCount(); i += 4)
    {
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (int k = 0; k < 4; k++)
        {
            lo = std::min(lo, ui.Vtx(i + k).pos.x);
            hi = std::max(hi, ui.Vtx(i + k).pos.x);
        }
        out.push_back({lo - 0.5f, hi - 0.5f});
    }
    return out;
}

TEST(UIRects, DashedLines)
{
    Sharp ui;
    // A 23-long line with 5 on and 5 off should give exactly two dashes, at 0–5 and 10–15. The
    // period starting at 20 is not drawn.
    UIDashedLine(glm::vec2(0, 0), glm::vec2(23, 0), 5, 5, 0, 0, 1);
    auto spans = DashSpans(ui, 0);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].first, -0.5f, 1e-5);
    EXPECT_NEAR(spans[0].second, 4.5f, 1e-5);
    EXPECT_NEAR(spans[1].first, 9.5f, 1e-5);
    EXPECT_NEAR(spans[1].second, 14.5f, 1e-5);

    int mark = ui.VtxCount();
    // Neither call adds vertices: a run shorter than a full period draws nothing, and so does a
    // line with equal ends.
    UIDashedLine(glm::vec2(0, 0), glm::vec2(8, 0), 5, 5, 0, 0, 1);  // run 9 < one period
    UIDashedLine(glm::vec2(3, 3), glm::vec2(3, 3), 5, 5, 0, 0, 1);  // no direction
    EXPECT_EQ(ui.VtxCount(), mark);

    // 0.75 of the 10-unit period is the 7.5 offset that cuts the opening dash short.
    UIDashedLine(glm::vec2(0, 0), glm::vec2(23, 0), 5, 5, 0.75f, 0, 1);  // phase 7.5
    spans = DashSpans(ui, mark);
    ASSERT_GE(spans.size(), 1u);
    // The partial dash starts at the line's origin, not before it.
    EXPECT_NEAR(spans[0].first, -0.5f, 1e-5);
    EXPECT_NEAR(spans[0].second, 2.0f, 1e-5);  // 2.5 long partial dash
}

TEST(UIRects, LocalAndGlobalSpaces)
{
    Sharp ui;
    // The window position is changed between frames, so the next BeginFrame places the window at
    // (100, 50).
    ui.EndFrame();
    ui.WindowPos = ImVec2(100, 50);
    ui.BeginFrame();
    // Dashed rectangles take window-relative coordinates, so their vertices land at x ≥ 99 once
    // the fringe is allowed for.
    UIDashRect(ImRect(0, 0, 40, 40), 0, 1);
    EXPECT_GE(ui.Bounds(0).Min.x, 99);
    int mark = ui.VtxCount();
    // The plain outline uses screen coordinates and stays near 0.
    UIDrawBBOutline(ImRect(0, 0, 40, 40), 0, 1);
    EXPECT_LT(ui.Bounds(mark).Min.x, 1);
    mark = ui.VtxCount();
    // The local outline adds the window offset.
    UIDrawBBLocalOutline(ImRect(0, 0, 40, 40), 0, 1);
    EXPECT_GE(ui.Bounds(mark).Min.x, 99);
    mark = ui.VtxCount();
    // The animated dashed rectangle is only required to draw something.
    UIDashRectAni(ImRect(0, 0, 40, 40), 0, 1, 4, 4);
    EXPECT_GT(ui.VtxCount(), mark);
}

TEST(UIRects, Cutouts)
{
    const ImRect box(0, 0, 100, 100);
    struct Case
    {
        const char* what;
        ImRect cut;
        int vertices;
    };
    // A disjoint cut draws the whole box as 4 vertices, and a cut that equals or covers the box
    // draws nothing. Every other case is pinned to an exact vertex count.
    const Case cases[] = {
        {"disjoint", ImRect(200, 200, 300, 300), 4},
        {"equal", box, 0},
        {"covering", ImRect(-10, -10, 110, 110), 0},
        {"middle", ImRect(40, 40, 60, 60), 16},
        {"top-left corner", ImRect(-10, -10, 30, 30), 6},
        {"full height middle", ImRect(40, -20, 60, 120), 12},
        {"left edge", ImRect(0, 40, 30, 60), 12},
        {"bottom-right corner", ImRect(70, 70, 100, 100), 6},
        {"right strip", ImRect(70, -5, 105, 105), 6},
    };
    for (const Case& c : cases)
    {
        Sharp ui;
        UIDrawAlphaBBWithCutout(box, 0x00FF00, 0.5f, c.cut);
        EXPECT_EQ(ui.VtxCount(), c.vertices) << c.what;
        if (ui.VtxCount())
        {
            ImRect b = ui.Bounds(0);
            EXPECT_TRUE(box.Contains(b)) << c.what;  // nothing outside the box
        }
    }
    // The L-shaped piece starts at the cut-out's inner corner.
    Sharp ui;
    UIDrawAlphaBBWithCutout(box, 0x00FF00, 0.5f, ImRect(-10, -10, 30, 30));
    EXPECT_EQ(ui.Vtx(0).pos.x, 30);
    EXPECT_EQ(ui.Vtx(0).pos.y, 30);
}
