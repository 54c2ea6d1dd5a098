/*
 * Checks the vertex and index streams written by the low-level drawing helpers: quad and triangle
 * writers, plain, gradient and radial arcs, and drop shadows. Each test opens a Sharp fixture,
 * calls a helper, then reads counts, colours, alphas and positions back through Vtx, Idx, VtxCount
 * and IdxCount. Vertices pile up across calls within one fixture, so counts taken before a call
 * (base, mark) let each later call be checked on its own. Colours go in as 0xRRGGBB and come back
 * packed with alpha in the top byte and red in the low byte.
 */
#include "support/UITestSharp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UILib;
using glm::vec2;
using UITest::Sharp;

// Reads the top eight bits of the packed vertex colour, which hold the alpha.
static int Alpha(const ImDrawVert& v) { return (int)(v.col >> 24); }

TEST(UIPrimitives, QuadAndTriangleWriters)
{
    Sharp ui;
    UIDrawBB(ImRect(0, 0, 1, 1), 0);  // something before: indices must be offset
    // Both counts are read after the box, so the quad's indices are checked against where its own
    // vertices start.
    const int base = ui.VtxCount(), ibase = ui.IdxCount();
    // The four alphas that follow the colours are 1, 0.5, 0 and 1, one per corner in vertex order.
    UIAddQuadPrim(vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1), 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 1,
                  0.5f, 0, 1);
    ASSERT_EQ(ui.VtxCount(), base + 4);
    ASSERT_EQ(ui.IdxCount(), ibase + 6);
    // Two triangles that share the 0–2 diagonal: (0,1,2) and (0,2,3).
    const unsigned order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++) EXPECT_EQ(ui.Idx(ibase + i), base + order[i]);
    EXPECT_EQ(ui.Vtx(base).col, 0xFF0000FFu);
    // Alpha 0.5 becomes 0x80 in the top byte: 0.5 × 255 = 127.5, stored as 128.
    EXPECT_EQ(ui.Vtx(base + 1).col, 0x8000FF00u);
    EXPECT_EQ(Alpha(ui.Vtx(base + 2)), 0);
    // Untextured vertices sample the white pixel of the shared draw data and carry image index -1.
    const ImVec2 white = ui.DrawList()->_Data->TexUvWhitePixel;
    for (int i = base; i < base + 4; i++)
    {
        EXPECT_EQ(ui.Vtx(i).imageIndex, -1);
        EXPECT_EQ(ui.Vtx(i).uv.x, white.x);
    }
    // A triangle adds three vertices, and its first index points at base + 4, right after the
    // quad's four.
    UIAddTriPrim(vec2(0, 0), vec2(1, 0), vec2(1, 1), 0x123456, 0.5f);
    ASSERT_EQ(ui.VtxCount(), base + 7);
    EXPECT_EQ(ui.Idx(ibase + 6), (unsigned)base + 4);
    // 0x123456 at alpha 0.5 packs as 0x80563412: alpha 0x80, then blue 0x56, green 0x34 and red
    // 0x12.
    EXPECT_EQ(ui.Vtx(base + 6).col, 0x80563412u);
}

TEST(UIPrimitives, PlainArcs)
{
    Sharp ui;
    // A quarter arc of radius 20 in 4 segments. Each segment writes a 3-vertex fill triangle and a
    // 4-vertex fringe quad, giving 12 + 16 vertices and 12 + 24 indices.
    UIDrawArcAlpha(vec2(50, 50), 20, 0, IM_PI / 2, 0xFF0000, true, 1, 0, 4);
    EXPECT_EQ(ui.VtxCount(), 4 * 3 + 4 * 4);
    EXPECT_EQ(ui.IdxCount(), 4 * 3 + 4 * 6);
    // First fringe quad: vertices 1 and 2 fade to 0, 0 and 3 keep the alpha; rim at radius - 0.5.
    EXPECT_EQ(Alpha(ui.Vtx(3)), 255);
    EXPECT_EQ(Alpha(ui.Vtx(4)), 0);
    EXPECT_EQ(Alpha(ui.Vtx(5)), 0);
    EXPECT_EQ(Alpha(ui.Vtx(6)), 255);
    // Vertex 3 lies at angle 0 on radius 19.5, so x = 50 + 19.5 = 69.5. Its faded partner, vertex
    // 4, lies at radius 20.5, so x = 70.5.
    EXPECT_NEAR(ui.Vtx(3).pos.x, 69.5f, 1e-4);
    EXPECT_NEAR(ui.Vtx(4).pos.x, 70.5f, 1e-4);

    int mark = ui.VtxCount();
    // The next-to-last argument set to 1 keeps the 28 fill and fringe vertices and adds 4 vertices
    // per segment for the rim.
    UIDrawArcAlpha(vec2(50, 50), 20, 0, IM_PI / 2, 0xFF0000, true, 1, 1, 4);
    EXPECT_EQ(ui.VtxCount() - mark, 28 + 4 * 4);  // plus a 5-point rim polyline (4 segments)
    mark = ui.VtxCount();
    // None of the next three calls adds vertices. They use the boolean off with zero thickness,
    // zero segments and a negative segment count.
    UIDrawArcAlpha(vec2(50, 50), 20, 0, IM_PI / 2, 0xFF0000, false, 1, 0, 4);
    UIDrawArcAlpha(vec2(50, 50), 20, 0, IM_PI / 2, 0xFF0000, true, 1, 0, 0);
    UIDrawArcAlpha(vec2(50, 50), 20, 0, IM_PI / 2, 0xFF0000, true, 1, 1, -3);
    EXPECT_EQ(ui.VtxCount(), mark);
}

TEST(UIPrimitives, GradientArcs)
{
    Sharp ui;
    // A one-colour gradient arc must repeat the plain arc vertex for vertex, with the same
    // positions and the same colours.
    UIDrawArcAlpha(vec2(50, 50), 20, 0, IM_PI, 0x336699, true, 0.7f, 0, 6);
    const int plain = ui.VtxCount();
    UIDrawGradientArcAlpha(vec2(50, 50), 20, 0, IM_PI, std::vector<int>{0x336699}, 0, 0.7f, 6, 3);
    ASSERT_EQ(ui.VtxCount(), 2 * plain);
    for (int i = 0; i < plain; i++)
    {
        EXPECT_EQ(ui.Vtx(i).pos.x, ui.Vtx(plain + i).pos.x);
        EXPECT_EQ(ui.Vtx(i).col, ui.Vtx(plain + i).col);
    }
    int mark = ui.VtxCount();
    // An empty colour list draws nothing.
    UIDrawGradientArcAlpha(vec2(50, 50), 20, 0, IM_PI, std::vector<int>{}, 0, 1, 6, 3);
    EXPECT_EQ(ui.VtxCount(), mark);

    // A slice thinner than a pixel along the axis: one quad over the bounding box.
    UIDrawGradientArcAlpha(vec2(50, 50), 20, 0, 0, std::vector<int>{0xFF0000, 0x0000FF}, 1, 1, 6, 3);
    ASSERT_EQ(ui.VtxCount(), mark + 4);
    EXPECT_EQ(ui.Vtx(mark).col, 0xFF0000FFu);      // top: first colour
    EXPECT_EQ(ui.Vtx(mark + 2).col, 0xFFFF0000u);  // bottom: last colour

    // Along x, left is the first colour, right the last.
    mark = ui.VtxCount();
    // A full circle in 8 segments with two colours. Each segment writes 3 fill, 4 fringe and 4
    // further vertices, 88 in all.
    UIDrawGradientArcAlpha(vec2(50, 50), 20, 0, 2 * IM_PI, std::vector<int>{0xFF0000, 0x0000FF}, 0, 1, 8, 2);
    EXPECT_EQ(ui.VtxCount() - mark, 8 * (3 + 4 + 4));
    int left = mark, right = mark;
    for (int i = mark; i < ui.VtxCount(); i++)
    {
        if (ui.Vtx(i).pos.x < ui.Vtx(left).pos.x) left = i;
        if (ui.Vtx(i).pos.x > ui.Vtx(right).pos.x) right = i;
    }
    // Red sits in the low byte and blue in bits 16–23, so each check reads one channel and
    // compares it with near-full intensity.
    EXPECT_GT(ui.Vtx(left).col & 0xFF, 240u);           // red at the left
    EXPECT_GT((ui.Vtx(right).col >> 16) & 0xFF, 240u);  // blue at the right
    // The std::function overload calls its colour function, so an empty one throws
    // std::bad_function_call out of the helper.
    std::function<int(float)> none;
    EXPECT_THROW(UIDrawGradientArcAlpha(vec2(0, 0), 20, 0, 1, none, 0, 1, 4, 2), std::bad_function_call);
}

TEST(UIPrimitives, RadialArcs)
{
    Sharp ui;
    // Alphas run from the centre outwards, so {1, 0} leaves the outer ring transparent. Each of
    // the 4 segments then writes only 3 + 4 vertices.
    UIDrawRadialGradientArcAlpha(vec2(0, 0), 20, 0, IM_PI, {0xFF0000, 0x0000FF}, {1, 0}, 4, 2);
    EXPECT_EQ(ui.VtxCount(), 4 * (3 + 4));  // no fringe
    float maxR = 0;
    for (int i = 0; i < ui.VtxCount(); i++)
        maxR = std::max(maxR, std::hypot(ui.Vtx(i).pos.x, ui.Vtx(i).pos.y));
    // The farthest vertex stays on the radius, 20.
    EXPECT_NEAR(maxR, 20, 1e-4);
    int mark = ui.VtxCount();
    UIDrawRadialGradientArcAlpha(vec2(0, 0), 20, 0, IM_PI, {0xFF0000, 0x0000FF}, {0, 1}, 4, 2);
    EXPECT_EQ(ui.VtxCount() - mark, 4 * (3 + 4 + 4));
    // With a fringe the filled radius shrinks to 19.5, and two rings put the first ring at 19.5 /
    // 2 = 9.75.
    EXPECT_NEAR(std::hypot(ui.Vtx(mark + 3).pos.x, ui.Vtx(mark + 3).pos.y), 9.75f, 1e-4);  // ring 1 of 19.5
    EXPECT_EQ(Alpha(ui.Vtx(mark)), 0);  // centre: first alpha
    // The first colour, 0xFF0000, reads 0x0000FF once packed, so the centre takes the first colour
    // as well as the first alpha.
    EXPECT_EQ(ui.Vtx(mark).col & 0xFFFFFF, 0x0000FFu);
}

TEST(UIPrimitives, SquareShadow)
{
    Sharp ui;
    UIDropShadow(ImRect(0, 0, 10, 10), 4, 0.8f, 3, 0x000000, 1, 1);
    ASSERT_GE(ui.VtxCount(), 4);
    ImRect core(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    // The first four vertices form the core quad, which spans (2,2)–(10,10) for this 10×10 box.
    for (int i = 0; i < 4; i++) core.Add(ui.Vtx(i).pos);
    EXPECT_EQ(core.Min.x, 2);
    EXPECT_EQ(core.Min.y, 2);
    EXPECT_EQ(core.Max.x, 10);
    EXPECT_EQ(core.Max.y, 10);
    const int fans = 4 + 4 * 4;  // core, four edge quads
    // After the 20 core and edge vertices, each of the 4 corners is written as (3 + 1) separate
    // triangles of 3 vertices each.
    EXPECT_EQ(ui.VtxCount(), fans + 4 * (3 + 1) * 3);
    // Full alpha is 0.8 × 255 = 204 and half is 0.4 × 255 = 102.
    const int a = (int)std::lround(0.8f * 255), half = (int)std::lround(0.4f * 255);
    EXPECT_EQ(Alpha(ui.Vtx(fans)), a);          // top-left fan centre
    // Corner fans are 12 vertices apart (4 triangles × 3), so fans + 12 is the next fan's centre.
    EXPECT_EQ(Alpha(ui.Vtx(fans + 12)), half);  // bottom-right fan centre
    EXPECT_EQ(Alpha(ui.Vtx(fans + 13)), 0);
    EXPECT_NEAR(ui.Vtx(fans + 14).pos.y, 14, 1e-4);  // its first triangle closes on (x1, y1 + s)

    int mark = ui.VtxCount();
    // A negative fourth argument, with the last two at 0, skips the corners. That leaves the
    // 4-vertex core plus four 4-vertex edge quads.
    UIDropShadow(ImRect(0, 0, 10, 10), 4, 0.8f, -1, 0x000000, 0, 0);  // no corners
    EXPECT_EQ(ui.VtxCount() - mark, 20);
}

TEST(UIPrimitives, RoundedShadow)
{
    Sharp ui;
    UIDropShadow(ImRect(0, 0, 100, 50), 10, 0.5f, 1, 3, 0x000000, 0, 0);
    EXPECT_EQ(ui.VtxCount(), 4 * 4 + 1);  // only the fill: 16 directions plus the closing point
    int mark = ui.VtxCount();
    // Setting the fifth argument to 0 shrinks the fill to 4 vertices plus the closing point.
    UIDropShadow(ImRect(0, 0, 100, 50), 10, 0.5f, 1, 0, 0x000000, 0, 0);
    EXPECT_EQ(ui.VtxCount() - mark, 5);
    mark = ui.VtxCount();
    UIDropShadow(ImRect(0, 0, 100, 50), 10, 0.5f, 15, 15, 0x000000, 5, 5);
    // Each of the 64 rim directions (4 × 16) gets one 4-vertex quad per band over 14 bands,
    // followed by the 65-vertex fill.
    EXPECT_EQ(ui.VtxCount() - mark, 4 * 16 * 14 * 4 + 4 * 16 + 1);
    // Bands fade from the alpha at the rounded edge to 0 at the outermost ring.
    EXPECT_EQ(Alpha(ui.Vtx(mark)), 0 + (int)std::lround((0.5f - 0.5f / 14) * 255));
    EXPECT_EQ(Alpha(ui.Vtx(mark + 3)), (int)std::lround(0.5f * 255));
}
