/*
 * Tests polylines, filled polygons, indexed meshes and triangulation on a Sharp draw list. The G
 * and Global forms take screen points: a local polygon drawn with the window at (30, 40) matches a
 * global one shifted by that much. UITriangulate appends to its output, takes float and double
 * points, and on a polygon it cannot triangulate prints an error and appends nothing.
 */
#include "support/UITestSharp.h"

#include <gtest/gtest.h>

using namespace UILib;
using glm::dvec2;
using glm::vec2;
using UITest::Sharp;

TEST(UIPolygons, Polylines)
{
    Sharp ui;
    // A single point draws nothing.
    UIAddPolyline(std::vector<vec2>{vec2(0, 0)}, 0, 1, false);
    EXPECT_EQ(ui.VtxCount(), 0);
    UIAddGlobalPolyline(std::vector<vec2>{vec2(0, 0), vec2(10, 0)}, 0, 1, false);
    const int open = ui.VtxCount();
    UIAddGlobalPolyline(std::vector<vec2>{vec2(0, 0), vec2(10, 0)}, 0, 1, true);  // there and back
    // The closed form of two points has twice the vertices of the open one.
    EXPECT_EQ(ui.VtxCount() - open, 2 * open);

    int mark = ui.VtxCount();
    std::vector<vec2> pts = {vec2(1, 1), vec2(20, 5), vec2(7, 30)};
    UIAddPolylineG(pts, 0xFF, 2, false);
    int n = ui.VtxCount() - mark;
    UIAddGlobalPolyline(pts, 0xFF, 2, false);
    // UIAddPolylineG and UIAddGlobalPolyline produce the same vertices.
    for (int i = 0; i < n; i++) EXPECT_EQ(ui.Vtx(mark + i).pos.x, ui.Vtx(mark + n + i).pos.x);
    mark = ui.VtxCount();
    // Double points give the same vertices as float ones.
    UIAddGlobalPolyline(std::vector<dvec2>{dvec2(1, 1), dvec2(20, 5), dvec2(7, 30)}, 0xFF, 2, false);
    for (int i = 0; i < n; i++) EXPECT_EQ(ui.Vtx(mark + i).pos.y, ui.Vtx(mark - n + i).pos.y);
}

TEST(UIPolygons, FilledLocalEqualsGlobalMoved)
{
    Sharp ui;
    // The frame is restarted so the new WindowPos applies.
    ui.EndFrame();
    ui.WindowPos = ImVec2(30, 40);
    ui.BeginFrame();
    UIAddFilledAlphaPoly({vec2(0, 0), vec2(10, 0), vec2(0, 10)}, 0x00FF00, 0.5f);
    const int n = ui.VtxCount();
    UIAddFilledAlphaPolyG({vec2(30, 40), vec2(40, 40), vec2(30, 50)}, 0x00FF00, 0.5f);
    ASSERT_EQ(ui.VtxCount(), 2 * n);
    for (int i = 0; i < n; i++)
    {
        EXPECT_EQ(ui.Vtx(i).pos.x, ui.Vtx(n + i).pos.x);
        EXPECT_EQ(ui.Vtx(i).col, ui.Vtx(n + i).col);
    }
}

TEST(UIPolygons, MeshWriterOffsetsIndices)
{
    Sharp ui;
    // The box adds four vertices first, so the mesh's indices must be shifted by 4.
    UIDrawBB(ImRect(0, 0, 1, 1), 0);
    std::vector<vec2> pts = {vec2(0, 0), vec2(10, 0), vec2(10, 10), vec2(0, 10)};
    std::vector<uint16_t> idx = {0, 1, 2, 0, 2, 3};
    UIAddPolyFilled(pts, idx, 0xFF0000, 1);
    ASSERT_EQ(ui.VtxCount(), 8);
    ASSERT_EQ(ui.IdxCount(), 12);
    // Each caller index is offset by the four earlier vertices.
    for (int i = 0; i < 6; i++) EXPECT_EQ(ui.Idx(6 + i), 4u + idx[i]);
    // Mesh vertices carry no image.
    EXPECT_EQ(ui.Vtx(5).imageIndex, -1);
    std::vector<uint16_t> bad = {0, 1, 9};
    UIAddPolyFilled(pts, bad, 0xFF0000, 1);  // names a missing point
    // An index count that is not a multiple of three adds nothing either.
    std::vector<uint16_t> partial = {0, 1};
    UIAddPolyFilled(pts, partial, 0xFF0000, 1);
    EXPECT_EQ(ui.VtxCount(), 8);
}

// Sums the absolute cross-product area of each triangle in turn.
static double Area(const std::vector<dvec2>& t)
{
    double a = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        a += std::abs((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) -
                      (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) /
             2;
    return a;
}

TEST(UIPolygons, Triangulation)
{
    std::vector<vec2> quad = {vec2(0, 0), vec2(10, 0), vec2(12, 8), vec2(-1, 9)};
    std::vector<vec2> out = {vec2(-7, -7)};
    // The quad becomes two triangles, six points appended after the one already there.
    UITriangulate(quad, out);
    EXPECT_EQ(out.size(), 7u);  // appended, not cleared
    UITriangulate(quad, out);
    EXPECT_EQ(out.size(), 13u);
    // Every output point is one of the corners, so no new points are made.
    for (size_t i = 1; i < out.size(); i++)
    {
        bool corner = false;
        for (const vec2& q : quad) corner |= q == out[i];
        EXPECT_TRUE(corner);
    }

    // A concave polygon is covered exactly, with no triangle outside it.
    std::vector<dvec2> ell = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    std::vector<dvec2> tris;
    UITriangulate(ell, tris, 1, 0);
    EXPECT_EQ(tris.size(), 4u * 3);
    // The L-shape's area is 20 * 10 + 10 * 10 = 300, so its four triangles cover it with no
    // overlap or spill.
    EXPECT_NEAR(Area(tris), 300, 1e-9);

    std::vector<dvec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<dvec2> plain, scaled, repeated;
    UITriangulate(square, plain, 1, 1e-9);
    UITriangulate(square, scaled, 100, 1e-9);
    EXPECT_EQ(plain.size(), 6u);
    ASSERT_EQ(scaled.size(), plain.size());
    // A third argument of 100 yields the same points as 1.
    for (size_t i = 0; i < plain.size(); i++) EXPECT_EQ(plain[i], scaled[i]);
    std::vector<dvec2> closedSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.000001, 0}};
    // The last point lies within the last argument of the first, so it is skipped as a repeat,
    // leaving the square's two triangles.
    UITriangulate(closedSquare, repeated, 100, 0.001);
    EXPECT_EQ(repeated.size(), 6u);

    std::vector<dvec2> none;
    // A third argument of 0, or just two points, appends nothing.
    UITriangulate(square, none, 0, 0);
    UITriangulate(std::vector<dvec2>{{0, 0}, {1, 1}}, none, 1, 0);
    EXPECT_TRUE(none.empty());
}

TEST(UIPolygons, InvalidPolygonsAreReported)
{
    testing::internal::CaptureStdout();
    std::vector<vec2> bowtie = {vec2(0, 0), vec2(10, 10), vec2(10, 0), vec2(0, 10)};
    std::vector<vec2> out;
    // A self-crossing bowtie yields no triangles in either form, and the error is logged.
    UITriangulate(bowtie, out);
    std::vector<dvec2> dout;
    UITriangulate(std::vector<dvec2>{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, dout, 1, 0);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(dout.empty());
    EXPECT_NE(log.find("UITriangulate() Caught Runtime Error: "), std::string::npos);

    // Repeated points in the float form are skipped as in the double one.
    std::vector<vec2> dup = {vec2(0, 0), vec2(0, 0), vec2(10, 0), vec2(10, 10), vec2(0, 10)};
    UITriangulate(dup, out);
    // out was empty after the failure, so the two triangles give 6 points.
    EXPECT_EQ(out.size(), 6u);
    std::vector<vec2> line = {vec2(0, 0), vec2(0, 0), vec2(0, 0)};
    UITriangulate(line, out);
    // Three identical points add nothing.
    EXPECT_EQ(out.size(), 6u);
}
