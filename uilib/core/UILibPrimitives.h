// Per-vertex triangles and quads written straight into the draw list, and the shapes built
// on them: pie arcs (plain, axis gradient, radial gradient) and soft drop shadows.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <functional>
#include <vector>

namespace UILib
{

void UIAddTriPrim(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, int c0, int c1, int c2,
                  float a0, float a1, float a2);
void UIAddTriPrim(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, int colour, float alpha);
void UIAddQuadPrim(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3, int c0,
                   int c1, int c2, int c3, float a0, float a1, float a2, float a3);

void UIDrawArcAlpha(const glm::vec2& centre, float radius, double start, double end, unsigned int colour,
                    bool filled, float alpha, float thickness, int segments);
void UIDrawGradientArcAlpha(const glm::vec2& centre, float radius, double start, double end,
                            const std::vector<int>& colours, int axis, float alpha, int segments, int rings);
void UIDrawGradientArcAlpha(const glm::vec2& centre, float radius, double start, double end,
                            std::function<int(float)> colourAt, int axis, float alpha, int segments,
                            int rings);
void UIDrawRadialGradientArcAlpha(const glm::vec2& centre, float radius, double start, double end,
                                  std::vector<int> colours, std::vector<float> alphas, int segments,
                                  int rings);

// Square shadow with quarter-disc corners.
void UIDropShadow(const ImRect& rect, float spread, float alpha, int segments, unsigned int colour,
                  float offsetX, float offsetY);
// Rounded shadow built from rings fading to 0 over the spread.
void UIDropShadow(const ImRect& rect, float spread, float alpha, int rings, int segments, unsigned int colour,
                  float offsetX, float offsetY);

}  // namespace UILib
