// Triangulation of simple polygons with CGAL's constrained Delaunay triangulation.
// CGAL's headers are heavy: they stay in this one file.
#include "uilib/UILibPolygons.h"

// CGAL's polygon code trips a false maybe-uninitialized warning when optimised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace UILib
{

namespace
{

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<Kernel, CGAL::Default, CGAL::Exact_predicates_tag>;
using Point = Kernel::Point_2;
using Triangle = std::array<Point, 3>;

// Points that take part: each compared with the preceding input point (the first with the
// last), a repeat within epsilon on both axes left out.
std::vector<Point> DistinctPoints(const std::vector<glm::dvec2>& polygon, double scale, double epsilon)
{
    std::vector<Point> pts;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; i++)
    {
        glm::dvec2 p = polygon[i] * scale, prev = polygon[(i + n - 1) % n] * scale;
        if (std::abs(p.x - prev.x) <= epsilon && std::abs(p.y - prev.y) <= epsilon) continue;
        pts.emplace_back(p.x, p.y);
    }
    return pts;
}

// Triangles inside the polygon, each as its points 0, 2, 1.
std::vector<Triangle> Triangulate(const std::vector<Point>& pts)
{
    CGAL::Polygon_2<Kernel> poly(pts.begin(), pts.end());
    if (!poly.is_simple()) throw std::runtime_error("polygon is not simple");
    CDT cdt;
    cdt.insert_constraint(pts.begin(), pts.end(), true);
    std::vector<Triangle> out;
    for (CDT::Face_handle f : cdt.finite_face_handles())
    {
        const Point& a = f->vertex(0)->point();
        const Point& b = f->vertex(1)->point();
        const Point& c = f->vertex(2)->point();
        if (poly.bounded_side(CGAL::centroid(a, b, c)) == CGAL::ON_BOUNDED_SIDE) out.push_back({a, c, b});
    }
    return out;
}

bool TriangulateReported(const std::vector<Point>& pts, std::vector<Triangle>& tris)
{
    try
    {
        tris = Triangulate(pts);
        return true;
    }
    catch (const std::exception& e)
    {
        std::cout << "UITriangulate() Caught Runtime Error: " << e.what() << "\n";
    }
    catch (const char* e)
    {
        std::printf("UITriangulate() Caught Exception: %s\n", e);
    }
    return false;
}

}  // namespace

void UITriangulate(const std::vector<glm::vec2>& polygon, std::vector<glm::vec2>& out)
{
    if (polygon.size() < 3) return;
    std::vector<glm::dvec2> d(polygon.begin(), polygon.end());
    std::vector<Point> pts = DistinctPoints(d, 1.0, 0.0);
    std::vector<Triangle> tris;
    if (pts.size() < 3 || !TriangulateReported(pts, tris)) return;
    for (const Triangle& t : tris)
        for (const Point& p : t) out.emplace_back((float)p.x(), (float)p.y());
}

void UITriangulate(const std::vector<glm::dvec2>& polygon, std::vector<glm::dvec2>& out, double scale,
                   double epsilon)
{
    if (scale == 0 || polygon.size() < 3) return;
    std::vector<Point> pts = DistinctPoints(polygon, scale, epsilon);
    std::vector<Triangle> tris;
    if (pts.size() < 3 || !TriangulateReported(pts, tris)) return;
    for (const Triangle& t : tris)
        for (const Point& p : t) out.emplace_back(p.x() / scale, p.y() / scale);
}

}  // namespace UILib
