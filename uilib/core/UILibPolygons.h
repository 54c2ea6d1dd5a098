// Point-list primitives: polylines, convex fills, a pre-triangulated mesh writer and the
// triangulation of a simple polygon.
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace UILib
{

void UIAddPolyline(const std::vector<glm::vec2>& points, unsigned int colour, float thickness, bool closed);
void UIAddGlobalPolyline(const std::vector<glm::vec2>& points, unsigned int colour, float thickness,
                         bool closed);
void UIAddPolylineG(const std::vector<glm::vec2>& points, unsigned int colour, float thickness, bool closed);
void UIAddGlobalPolyline(const std::vector<glm::dvec2>& points, unsigned int colour, float thickness,
                         bool closed);
void UIAddGlobalPolylineAlpha(const std::vector<glm::vec2>& points, unsigned int colour, float thickness,
                              float alpha, bool closed);
void UIAddFilledPolyline(std::vector<glm::vec2> points, unsigned int colour);
void UIAddFilledAlphaPoly(std::vector<glm::vec2> points, unsigned int colour, float alpha);
void UIAddFilledAlphaPolyG(std::vector<glm::vec2> points, unsigned int colour, float alpha);
void UIGlobalFilledPLine(const std::vector<glm::vec2>& points, unsigned int colour);
void UIGlobalFilledPLineA(const std::vector<glm::vec2>& points, unsigned int colour, float alpha);
// Mesh of points and triangles (three indices each, relative to the first point). A list
// that is not whole triangles or names a missing point draws nothing.
void UIAddPolyFilled(std::vector<glm::vec2>& points, std::vector<uint16_t>& indices, int colour, float alpha);

// Appends the triangles of a simple polygon (three points each) to out; never clears it.
// Repeated points are skipped; a polygon that is not simple is reported on standard output
// and appends nothing.
void UITriangulate(const std::vector<glm::vec2>& polygon, std::vector<glm::vec2>& out);
// The same on scaled points: a point within epsilon of its predecessor on both axes is
// left out; results are divided by the scale again.
void UITriangulate(const std::vector<glm::dvec2>& polygon, std::vector<glm::dvec2>& out, double scale,
                   double epsilon);

}  // namespace UILib
