// Shapes from plain coordinates: lines, rectangles by position and size, circles,
// triangles, chevrons, a ribbon box, an arrow and gradient boxes. Functions without
// "Global" in their names take window-local coordinates.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <string>

namespace UILib
{

// Window-local: both ends are offset by the current window's Pos before drawing.
void UIAddLine(float x0, float y0, float x1, float y1, unsigned int colour, float thickness);
void UIAddLineAlpha(float x0, float y0, float x1, float y1, unsigned int colour, float thickness,
                    float alpha);
// Screen coordinates, drawn as given into the current window's draw list.
void UIAddGlobalLine(float x0, float y0, float x1, float y1, unsigned int colour, float thickness);
void UIAddGlobalLineAlpha(float x0, float y0, float x1, float y1, unsigned int colour, float thickness,
                          float alpha);
// Draws the line in screen coordinates, then passes its vertices with pivot and angle to
// UIRotateVertices.
void UIAddGlobalLineAngled(float x0, float y0, float x1, float y1, unsigned int colour, float thickness,
                           const glm::vec2& pivot, float angle);
void UIAddGlobalLineAngledAlpha(float x0, float y0, float x1, float y1, unsigned int colour, float thickness,
                                const glm::vec2& pivot, float angle, float alpha);

// thickness is used only when filled is false; the corners stay square.
void UIAddRect(float x, float y, float w, float h, unsigned int colour, bool filled, float thickness);
void UIAddRectAlpha(float x, float y, float w, float h, unsigned int colour, bool filled, float thickness,
                    float alpha);
// Rounds the corners given by a fixed mask of 15; the overload below takes the mask from the
// caller.
void UIAddRoundRect(float x, float y, float w, float h, unsigned int colour, bool filled, float thickness,
                    float rounding);
void UIAddRoundRect(float x, float y, float w, float h, unsigned int colour, bool filled, float thickness,
                    float rounding, int corners);
// Note the parameter order: alpha follows colour here, unlike UIAddRectAlpha, where it comes last.
void UIAddAlphaRoundRect(float x, float y, float w, float h, unsigned int colour, float alpha, bool filled,
                         float thickness, float rounding);
void UIAddAlphaRoundRect(float x, float y, float w, float h, unsigned int colour, float alpha, bool filled,
                         float thickness, float rounding, int corners);
void UIAddGlobalAlphaRoundRect(float x, float y, float w, float h, unsigned int colour, float alpha,
                               bool filled, float thickness, float rounding, int corners);
// The corner string goes through UICornerBits, which defines the letters it accepts.
void UIAddRoundCornerRect(float x, float y, float w, float h, unsigned int colour, bool filled,
                          float thickness, float rounding, std::string corners);
// Square box in window-local coordinates, filled with fill and outlined with border at the given
// thickness.
void UIAddBorderRect(float x, float y, float w, float h, unsigned int fill, unsigned int border,
                     float thickness);

// segments below 3 draw nothing; this holds for every circle form here.
void UIAddCircle(float x, float y, float radius, unsigned int colour, bool filled, float thickness,
                 int segments);
void UIAddGlobalCircle(float x, float y, float radius, unsigned int colour, bool filled, float thickness,
                       int segments);
void UICircleGlobal(const ImVec2& centre, float radius, unsigned int colour, bool filled, float thickness,
                    int segments);
// alpha sits before thickness here, not last as in the line and rectangle alpha forms.
void UIAddAlphaCircle(float x, float y, float radius, unsigned int colour, bool filled, float alpha,
                      float thickness, int segments);
void UIAddGlobalCircleAlpha(float x, float y, float radius, unsigned int colour, bool filled, float alpha,
                            float thickness, int segments);

// radius is the distance from the centre to each corner. Down points the apex down; otherwise it
// points right.
void UIAddTriangle(float x, float y, float radius, bool down, unsigned int colour);
// As UIAddTriangle, but pointing left when down is false.
void UIAddFlipTriangle(float x, float y, float radius, bool down, unsigned int colour);
void UIAddTriangleGlobal(float x, float y, float radius, bool down, unsigned int colour);
// Direction 'u', 'd', 'l' or 'r' (any case; anything else points up).
void UIAddTriangleGlobal(const glm::vec2& centre, float width, float height, char direction, int colour);
void UIAddTriangleGlobalAlpha(const glm::vec2& centre, float width, float height, char direction, int colour,
                              float alpha);

// Draws an open V across rect with its point on the left edge; thickness is the stroke width.
void UIAddChevronLeft(const ImRect& rect, unsigned int colour, float alpha, float thickness);
void UIAddChevronRight(const ImRect& rect, unsigned int colour, float alpha, float thickness);
// A box whose ends get a tip (positive) or a notch (negative) of that length.
void UIAddChevron(ImRect rect, unsigned int colour, float alpha, float left, float right);
// Window-local ends. The filled head, headLength along the line and headWidth across it, ends at
// (x1, y1).
void UIAddArrowLine(float x0, float y0, float x1, float y1, unsigned int colour, float thickness,
                    float headWidth, float headLength);

// Full colour on the top (vertical) or left side, fading across the box.
void UIAddGradientFade(float x, float y, float w, float h, unsigned int colour, bool vertical);
// first is on the top or left, second on the bottom or right.
void UIAddGradientRect(float x, float y, float w, float h, unsigned int first, unsigned int second,
                       bool vertical);

}  // namespace UILib
