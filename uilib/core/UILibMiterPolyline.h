// An open polyline of any thickness stroked as its own mesh: a solid core, an anti-aliasing
// fringe fading out on every outer edge, mitred joints that fall back to bevels or cuts where
// a miter would be too long, and square caps.
#pragma once

#include <glm/vec2.hpp>

#include <vector>

namespace UILib
{

// points global; miterLimit in radians, compared with half the angle between two segments.
// Fewer than two distinct points draw nothing.
void UIDrawMiterPolyline(const std::vector<glm::vec2>& points, int colour, float alpha, float thickness,
                         double miterLimit);

}  // namespace UILib
