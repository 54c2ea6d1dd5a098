// Colours: the library passes 0xRRGGBB integers with a separate alpha; the draw list
// stores Dear ImGui's packed ABGR form. Conversions between the two and to other forms.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ColorSpace
{
struct Lab;
}

namespace UILib
{

// To the draw-list form
uint32_t Cl(uint32_t colour);
uint32_t ClWithAlpha(uint32_t colour, float alpha);
uint32_t ClearCl(uint32_t colour);

// From components to 0xRRGGBB
uint32_t RGBtoInt(int32_t r, int32_t g, int32_t b);
uint32_t RGBtoInt(float r, float g, float b);
uint32_t RGBtoInt(const glm::vec3& c);
uint32_t RGBtoInt(const glm::vec4& c);
uint32_t HVStoInt(float& h, float& s, float& v);
uint32_t LabtoInt(ColorSpace::Lab lab);

// From 0xRRGGBB to components
glm::vec3 HexToRGBVec(int32_t colour);
glm::vec3 IntToRGB(uint32_t colour);
void IntToVec4(uint32_t colour, glm::vec4& out);
void IntToHSV(uint32_t colour, float& h, float& s, float& v);
ColorSpace::Lab ClToLab(uint32_t colour);

// Hexadecimal text
std::string IntToHexColor(uint32_t colour);
int32_t HexToInt(const std::string& text);
void HexToHSV(const std::string& text, float& h, float& s, float& v);

// Evenly spaced gradient stops
uint32_t UIGetBlendClr(const std::vector<int>& stops, float t);
float UIGetBlendVal(const std::vector<float>& stops, float t);

}  // namespace UILib
