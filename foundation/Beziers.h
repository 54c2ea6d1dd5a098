#pragma once
// Cubic Bezier curves over three-float points (positions or colours).

#include <glm/glm.hpp>

#include <vector>

// Point at t of the cubic with control points P[0..3]; t above 1 counts as 1, below 0 gives P[0].
glm::vec3 GetBezierPoint(std::vector<glm::vec3> P, float t);
// Control points [P0, C1, C2, P3] of the cubic from pts[0] to pts[3] that passes through pts[1]
// at t1 and pts[2] at t2 (0 < t1, t2 < 1, t1 != t2).
std::vector<glm::vec3> InverseBezierWithT(const std::vector<glm::vec3>& pts, float t1, float t2);
// As InverseBezierWithT, with t1 in [0.1, 0.4] and t2 in [0.6, 0.9] chosen for the shortest control
// polygon; ratio receives that polygon's length over |P3 - P0|. The third argument is unused.
std::vector<glm::vec3> BezierFitMinimized(const std::vector<glm::vec3>& pts, float& ratio, float& unused);
