// Short texts of floats, vectors and rectangles for labels and diagnostics.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace UILib
{

// Negative precision: "%f"; otherwise fixed notation with exactly that many decimals.
std::string FloatToString(float value, int precision);
std::string VecToString(const glm::vec2& v);
std::string VecToString(const glm::vec3& v);
std::string VecToString(const glm::vec4& v);
// (Min.x,Min.y,width,height)
std::string RectToString(const ImRect& r);

}  // namespace UILib
