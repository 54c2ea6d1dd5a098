// Filled and outlined boxes: square, rounded (all or chosen corners), rotated,
// four-coloured, dashed, and with a rectangular cut-out.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace UILib
{

// Dear ImGui 1.86 corner flags for a 4-bit corner set (1 top-left, 2 top-right,
// 4 bottom-left, 8 bottom-right); 0 rounds no corner.
ImDrawFlags UICornerFlags(int corners);
// A corner text of '0'/'1' read as a 4-bit number, first character most significant;
// throws std::invalid_argument for any other character among the first four.
int UICornerBits(const std::string& corners);
// Turns the vertices appended since `first` about the pivot (clockwise on screen).
void UIRotateVertices(ImDrawList* dl, int first, const glm::vec2& pivot, float angle);

void UIDrawBB(const ImRect& rect, unsigned int colour);
void UIDrawAlphaBB(const ImRect& rect, unsigned int colour, float alpha);
void UIDrawRoundBB(const ImRect& rect, unsigned int colour, float rounding);
void UIDrawAlphaRoundBB(const ImRect& rect, unsigned int colour, float alpha, float rounding);
void UIDrawAlphaRoundCornerBB(const ImRect& rect, unsigned int colour, float alpha, float rounding,
                              std::string corners);
void UIDrawAlphaRoundBBRotated(const ImRect& rect, unsigned int colour, float alpha, float rounding,
                               const glm::vec2& pivot, float angle);
void UIDrawAlphaBBRotated(const ImRect& rect, unsigned int colour, float alpha, const glm::vec2& pivot,
                          float angle);
void UIDrawMultiColorBB(const ImRect& rect, std::vector<int> colours, std::vector<float> alphas);
void UIDrawAlphaBBWithCutout(const ImRect& rect, unsigned int colour, float alpha, const ImRect& cutout);
void UIDrawBBOutline(const ImRect& rect, unsigned int colour, float thickness);
void UIDrawAlphaBBOutline(const ImRect& rect, unsigned int colour, float thickness, float alpha);
void UIDrawBBLocalOutline(const ImRect& rect, unsigned int colour, float thickness);
void UIDrawRoundBBOutline(const ImRect& rect, unsigned int colour, float rounding, float thickness);
void UIDrawRoundBBOutlineCorner(const ImRect& rect, unsigned int colour, float rounding, float thickness,
                                std::string corners);
void UIDrawRoundBBOutlineRotated(const ImRect& rect, unsigned int colour, float rounding, float thickness,
                                 const glm::vec2& pivot, float angle);
void UIDashedLine(const glm::vec2& start, const glm::vec2& end, float dash, float gap, float offset,
                  unsigned int colour, float thickness);
void UIDashRect(const ImRect& rect, unsigned int colour, float thickness);
void UIDashRectAni(const ImRect& rect, unsigned int colour, float thickness, float dash, float gap);

}  // namespace UILib
