// Plain buttons (text, corner and shade buttons) and the check box. Buttons report a press
// in the frame the left button goes down over them; nothing is retained.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace UILib
{

// colours: text, outline, face at rest, face hovered, face hovered and held.
int UIAddButtonRect(const ImRect& rect, const std::string& label, std::vector<int> colours, float outline,
                    bool noClick, glm::vec2 align);
int UIAddButtonRoundRect(const ImRect& rect, const std::string& label, std::vector<int> colours,
                         float rounding, float outline, bool noClick);
int UIAddButtonRoundRectF(const ImRect& rect, const std::string& label, std::vector<int> colours,
                          float rounding, float outline, bool noClick, int font, float fontScale);
// 0 not hovered, 1 hovered, 2 pressed this frame, 3 held otherwise.
int UIAddCornerButton(const ImRect& rect, const std::string& label, const std::vector<int>& colours,
                      float rounding, float outline, bool noClick, int font, const std::string& corners);
// colours: shade, outline; alphas: hovered, held.
bool UIAddShadeButton(const ImRect& rect, std::vector<int> colours, std::vector<float> alphas, float outline,
                      float rounding);
bool UIAddCornerShadeButton(const ImRect& rect, std::vector<int> colours, std::vector<float> alphas,
                            float outline, float rounding, std::string corners);
// x, y window-local; draws a tick when value is not 0.
void UICheckBox(float x, float y, float size, int& value, int colour);

}  // namespace UILib
