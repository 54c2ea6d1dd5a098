/*
 * Checks the shape helpers: lines in window-local, screen and rotated form, plain, bordered and
 * rounded rectangles, circles with segment guards, triangles in fixed directions, chevrons, arrow
 * lines and two-colour gradient boxes. ExpectSameVertices compares two vertex runs position by
 * position, so a local call can be checked against the matching global one. Window offsets are set
 * between frames, so local helpers place their vertices relative to the window position.
 */
#include "support/UITestSharp.h"

#include <gtest/gtest.h>

using namespace UILib;
using glm::vec2;
using UITest::Sharp;

// Compares count positions starting at a and at b, within eps, and reports the failing index.
static void ExpectSameVertices(Sharp& ui, int a, int b, int count, float eps = 0)
{
    for (int i = 0; i < count; i++)
    {
        EXPECT_NEAR(ui.Vtx(a + i).pos.x, ui.Vtx(b + i).pos.x, eps) << i;
        EXPECT_NEAR(ui.Vtx(a + i).pos.y, ui.Vtx(b + i).pos.y, eps) << i;
    }
}

TEST(UIShapes, LinesInBothSpaces)
{
    Sharp ui;
    ui.EndFrame();
    ui.WindowPos = ImVec2(100, 50);
    ui.BeginFrame();
    // A local line from (0,0) to (10,0) in a window at (100,50) must match the global line from
    // (100,50) to (110,50).
    UIAddLine(0, 0, 10, 0, 0, 1);
    const int n = ui.VtxCount();
    UIAddGlobalLine(100, 50, 110, 50, 0, 1);
    ASSERT_EQ(ui.VtxCount(), 2 * n);
    ExpectSameVertices(ui, 0, n, n);

    int mark = ui.VtxCount();
    // An angle of 0 leaves the global line unchanged.
    UIAddGlobalLineAngled(100, 50, 110, 50, 0, 1, vec2(0, 0), 0);
    ExpectSameVertices(ui, n, mark, n);
    mark = ui.VtxCount();
    UIAddGlobalLineAngled(0, 0, 10, 0, 0, 1, vec2(0, 0), IM_PI);  // redrawn to the left
    ImRect b = ui.Bounds(mark);
    // Half a turn about the origin sends x 0..10 to −10..0, seen here shifted by half a pixel.
    EXPECT_NEAR(b.Min.x, -10.5f, 1e-4);
    EXPECT_NEAR(b.Max.x, -0.5f, 1e-4);
}

TEST(UIShapes, RectanglesAndCircles)
{
    Sharp ui;
    ui.EndFrame();
    ui.WindowPos = ImVec2(10, 20);
    ui.BeginFrame();
    // The local rectangle lands at (10,20)–(40,60) once the window offset is added.
    UIAddRect(0, 0, 30, 40, 0xFF0000, true, 1);
    EXPECT_TRUE(ui.HasVertexAt(0, 10, 20));
    EXPECT_TRUE(ui.HasVertexAt(0, 40, 60));
    int mark = ui.VtxCount();
    UIAddBorderRect(0, 0, 30, 40, 0xFFFFFF, 0x000000, 2);
    EXPECT_EQ(ui.Vtx(mark).col, 0xFFFFFFFFu);  // fill first
    EXPECT_EQ(ui.Vtx(ui.VtxCount() - 1).col, 0xFF000000u);
    mark = ui.VtxCount();
    UIAddRoundRect(0, 0, 30, 40, 0, true, 1, 5, 0);  // corners 0: none rounded
    EXPECT_EQ(ui.VtxCount() - mark, 4);
    mark = ui.VtxCount();
    // "0001" rounds only the top-left corner. No vertex sits at (10,20), while the square corner
    // (40,60) keeps its vertex.
    UIAddRoundCornerRect(0, 0, 30, 40, 0, true, 1, 5, "0001");
    EXPECT_FALSE(ui.HasVertexAt(mark, 10, 20));
    EXPECT_TRUE(ui.HasVertexAt(mark, 40, 60));
    EXPECT_THROW(UIAddRoundCornerRect(0, 0, 30, 40, 0, true, 1, 5, "01a"), std::invalid_argument);

    mark = ui.VtxCount();
    // Segment counts of 2 and 0 draw nothing, and so does the next call. With 3 segments the
    // circle becomes a single filled triangle.
    UIAddCircle(0, 0, 10, 0, true, 1, 2);
    UIAddCircle(0, 0, 10, 0, true, 1, 0);
    UIAddGlobalCircleAlpha(0, 0, 10, 0, false, 1, 1, 1);
    EXPECT_EQ(ui.VtxCount(), mark);
    UIAddCircle(0, 0, 10, 0, true, 1, 3);
    EXPECT_EQ(ui.VtxCount() - mark, 3);  // a triangle
    mark = ui.VtxCount();
    // A filled circle of 12 segments writes exactly 12 vertices.
    UICircleGlobal(ImVec2(0, 0), 10, 0, true, 1, 12);
    EXPECT_EQ(ui.VtxCount() - mark, 12);
}

TEST(UIShapes, Triangles)
{
    Sharp ui;
    UIAddTriangle(0, 0, 10, true, 0);
    EXPECT_NEAR(ui.Vtx(0).pos.x, 0, 1e-5);  // apex first, at the bottom
    EXPECT_NEAR(ui.Vtx(0).pos.y, 10, 1e-5);
    // With false, the apex sits at (10, 0) on the right.
    UIAddTriangle(0, 0, 10, false, 0);
    EXPECT_NEAR(ui.Vtx(3).pos.x, 10, 1e-5);
    EXPECT_NEAR(ui.Vtx(3).pos.y, 0, 1e-5);
    UIAddFlipTriangle(0, 0, 10, false, 0);
    // The flipped version mirrors that apex to x −10.
    EXPECT_NEAR(ui.Vtx(6).pos.x, -10, 1e-5);

    struct Case
    {
        char dir;
        vec2 p0, p1, p2;
    };
    // Sizes 10 and 4: 'd' and 'D' point down, 'l' left, 'r' right, and 'u' or an unknown letter
    // such as 'x' up. Half of 10 gives the ±5 spread and half of 4 gives the ±2 depth.
    const Case cases[] = {
        {'d', {-5, -2}, {5, -2}, {0, 2}}, {'D', {-5, -2}, {5, -2}, {0, 2}}, {'l', {-2, 0}, {2, -5}, {2, 5}},
        {'r', {-2, -5}, {2, 0}, {-2, 5}}, {'u', {-5, 2}, {0, -2}, {5, 2}},  {'x', {-5, 2}, {0, -2}, {5, 2}},
    };
    for (const Case& c : cases)
    {
        int mark = ui.VtxCount();
        UIAddTriangleGlobal(vec2(0, 0), 10, 4, c.dir, 0);
        ASSERT_EQ(ui.VtxCount() - mark, 3);
        const vec2 want[3] = {c.p0, c.p1, c.p2};
        for (int i = 0; i < 3; i++)
        {
            EXPECT_EQ(ui.Vtx(mark + i).pos.x, want[i].x) << c.dir;
            EXPECT_EQ(ui.Vtx(mark + i).pos.y, want[i].y) << c.dir;
        }
    }
}

TEST(UIShapes, ChevronsArrowsAndGradients)
{
    Sharp ui;
    UIAddChevron(ImRect(0, 0, 100, 20), 0x00FF00, 0.5f, 0, 0);
    EXPECT_EQ(ui.VtxCount(), 4);  // a plain translucent box
    EXPECT_EQ(ui.Vtx(0).col, 0x8000FF00u);
    int mark = ui.VtxCount();
    // With both offsets non-zero, the box adds a 3-vertex tip and a 6-vertex notch.
    UIAddChevron(ImRect(0, 0, 100, 20), 0x00FF00, 1, 5, -5);
    EXPECT_EQ(ui.VtxCount() - mark, 4 + 3 + 6);
    EXPECT_TRUE(ui.HasVertexAt(mark, -5, 10));  // tip on the left
    EXPECT_TRUE(ui.HasVertexAt(mark, 95, 10));  // notch point 5 inside the right edge
    EXPECT_FALSE(ui.HasVertexAt(mark, 100, 10));

    mark = ui.VtxCount();
    UIAddArrowLine(0, 0, 10, 0, 0, 1, 6, 4);
    const int n = ui.VtxCount();
    // The last three vertices are the head: (6, −3), the tip at (10, 0), and a third corner at y
    // 3.
    EXPECT_NEAR(ui.Vtx(n - 3).pos.x, 6, 1e-4);
    EXPECT_NEAR(ui.Vtx(n - 3).pos.y, -3, 1e-4);
    EXPECT_NEAR(ui.Vtx(n - 2).pos.x, 10, 1e-4);
    EXPECT_NEAR(ui.Vtx(n - 1).pos.y, 3, 1e-4);

    mark = ui.VtxCount();
    // Vertical fade: 0x336699 reads 0x996633 once packed, with alpha 255 along y 0 and alpha 0 at
    // the bottom.
    UIAddGradientFade(0, 0, 10, 10, 0x336699, true);
    ASSERT_EQ(ui.VtxCount() - mark, 4);
    for (int i = mark; i < mark + 4; i++)
    {
        EXPECT_EQ(ui.Vtx(i).col & 0xFFFFFF, 0x996633u);
        EXPECT_EQ(ui.Vtx(i).col >> 24, ui.Vtx(i).pos.y == 0 ? 255u : 0u);
    }
    mark = ui.VtxCount();
    // false gives a horizontal gradient, with the first colour at x 0 and the second at x 10.
    UIAddGradientRect(0, 0, 10, 10, 0xFF0000, 0x0000FF, false);
    for (int i = mark; i < mark + 4; i++)
        EXPECT_EQ(ui.Vtx(i).col, ui.Vtx(i).pos.x == 0 ? 0xFF0000FFu : 0xFFFF0000u);

    mark = ui.VtxCount();
    UIAddChevronLeft(ImRect(0, 0, 10, 20), 0, 1, 1);
    EXPECT_EQ(ui.VtxCount() - mark, 8);  // two segments, open
}
