/*
 * Converts between the library's 0xRRGGBB integers, Dear ImGui's packed ABGR draw-list colours,
 * float and glm component forms, HSV, Lab and hexadecimal text, and blends evenly spaced gradient
 * stops. The R, G and B helpers pull each channel out of 0xRRGGBB for every conversion. Float
 * channels reach an integer through Chan, and integer channels through the int32_t RGBtoInt, so a
 * value outside 0..255 keeps only its low byte rather than being clamped.
 */
#include "uilib/UILibColors.h"

#include "foundation/ColorSpace.h"

#include <imgui.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace UILib
{

static uint32_t R(uint32_t c) { return (c >> 16) & 0xFF; }
static uint32_t G(uint32_t c) { return (c >> 8) & 0xFF; }
static uint32_t B(uint32_t c) { return c & 0xFF; }

// Float channel to byte: truncation toward zero, low 8 bits kept, no clamp.
static uint32_t Chan(float v) { return (uint32_t)(int64_t)(v * 255.0f) & 0xFF; }

// Reorders to ABGR with alpha 0xFF: 0x112233 becomes 0xFF332211.
uint32_t Cl(uint32_t colour) { return 0xFF000000u | (B(colour) << 16) | (G(colour) << 8) | R(colour); }

uint32_t ClWithAlpha(uint32_t colour, float alpha)
{
    // Alpha is rounded, unlike the colour channels: 0.5 gives 127.5, which rounds to 128.
    uint32_t a = (uint32_t)(int64_t)std::round(alpha * 255.0f) & 0xFF;
    return (a << 24) | (B(colour) << 16) | (G(colour) << 8) | R(colour);
}

// Same ABGR order with alpha 0, a fully transparent colour of that hue.
uint32_t ClearCl(uint32_t colour) { return (B(colour) << 16) | (G(colour) << 8) | R(colour); }

uint32_t RGBtoInt(int32_t r, int32_t g, int32_t b)
{
    return ((uint32_t)(r & 0xFF) << 16) | ((uint32_t)(g & 0xFF) << 8) | (uint32_t)(b & 0xFF);
}

// Channels are fractions 0..1: 1.0 gives 255, and 0.5 gives 127.5, which truncates to 127.
uint32_t RGBtoInt(float r, float g, float b) { return (Chan(r) << 16) | (Chan(g) << 8) | Chan(b); }

uint32_t RGBtoInt(const glm::vec3& c) { return RGBtoInt(c.x, c.y, c.z); }

// The fourth component is dropped.
uint32_t RGBtoInt(const glm::vec4& c) { return RGBtoInt(c.x, c.y, c.z); }

uint32_t HVStoInt(float& h, float& s, float& v)
{
    float r, g, b;
    ImGui::ColorConvertHSVtoRGB(h, s, v, r, g, b);
    return RGBtoInt(r, g, b);
}

uint32_t LabtoInt(ColorSpace::Lab lab)
{
    // Clamped to the bounding ranges of the sRGB gamut first; channels outside 0..255 that
    // remain keep only their low 8 bits.
    lab.l = std::clamp(lab.l, 0.0, 100.0);
    lab.a = std::clamp(lab.a, -86.185, 98.254);
    lab.b = std::clamp(lab.b, -107.863, 94.482);
    ColorSpace::Rgb rgb;
    lab.ToRgb(&rgb);
    return RGBtoInt((int32_t)rgb.r, (int32_t)rgb.g, (int32_t)rgb.b);
}

ColorSpace::Lab ClToLab(uint32_t colour)
{
    ColorSpace::Rgb rgb((double)R(colour), (double)G(colour), (double)B(colour));
    ColorSpace::Lab lab;
    ColorSpace::IConverter<ColorSpace::Lab>::ToColorSpace(&rgb, &lab);
    return lab;
}

// Channels are scaled to 0..1, where IntToRGB below keeps them as 0..255.
glm::vec3 HexToRGBVec(int32_t colour)
{
    uint32_t c = (uint32_t)colour;
    return glm::vec3(R(c) / 255.0f, G(c) / 255.0f, B(c) / 255.0f);
}

glm::vec3 IntToRGB(uint32_t colour)
{
    return glm::vec3((float)R(colour), (float)G(colour), (float)B(colour));
}

void IntToVec4(uint32_t colour, glm::vec4& out)
{
    out = glm::vec4(R(colour) / 255.0f, G(colour) / 255.0f, B(colour) / 255.0f, 1.0f);
}

void IntToHSV(uint32_t colour, float& h, float& s, float& v)
{
    ImGui::ColorConvertRGBtoHSV(R(colour) / 255.0f, G(colour) / 255.0f, B(colour) / 255.0f, h, s, v);
}

std::string IntToHexColor(uint32_t colour)
{
    // Six hex digits and the terminator: each channel is masked to 8 bits, so none prints more
    // than two digits.
    char buf[8];
    std::snprintf(buf, sizeof(buf), "%02X%02X%02X", R(colour), G(colour), B(colour));
    return buf;
}

// Parsed in base 16 by strtoul, which also accepts a leading 0x; the unsigned result is narrowed
// to int32_t.
int32_t HexToInt(const std::string& text) { return (int32_t)std::strtoul(text.c_str(), nullptr, 16); }

void HexToHSV(const std::string& text, float& h, float& s, float& v)
{
    IntToHSV((uint32_t)HexToInt(text), h, s, v);
}

// Index of the segment holding t (lower end excluded, upper end included) and the weight
// on its upper stop; -1 when t lies outside every segment.
static int BlendSegment(size_t n, float t, float& f)
{
    // With n stops each segment is 1/(n-1) wide: for 3 stops and t = 0.75, step is 0.5, segment 1
    // matches (0.5 < 0.75 <= 1) and f is 0.5. Both callers return early for fewer than two stops.
    float step = 1.0f / (float)(n - 1);
    for (size_t i = 0; i + 1 < n; i++)
    {
        float lo = i * step, hi = (i + 1) * step;
        if (lo < t && t <= hi)
        {
            f = (t - lo) / step;
            return (int)i;
        }
    }
    return -1;
}

uint32_t UIGetBlendClr(const std::vector<int>& stops, float t)
{
    if (stops.empty()) return 0;
    // A single stop, or any t at or below 0, gives the first stop with its high byte dropped.
    if (stops.size() == 1 || t <= 0) return (uint32_t)stops.front() & 0xFFFFFF;
    if (t >= 1) return (uint32_t)stops.back() & 0xFFFFFF;
    float f = 0;
    int i = BlendSegment(stops.size(), t, f);
    // Covers a t that float rounding of the segment ends leaves outside every segment.
    if (i < 0) return (uint32_t)stops.back() & 0xFFFFFF;
    uint32_t a = (uint32_t)stops[i], b = (uint32_t)stops[i + 1];
    // Each channel blends as a 0..1 fraction for the float RGBtoInt: halfway between 0x00 and 0xFF
    // gives 127.5, which truncates to 127.
    auto mix = [f](uint32_t ca, uint32_t cb) { return (cb / 255.0f) * f + (ca / 255.0f) * (1 - f); };
    return RGBtoInt(mix(R(a), R(b)), mix(G(a), G(b)), mix(B(a), B(b)));
}

float UIGetBlendVal(const std::vector<float>& stops, float t)
{
    if (stops.empty()) return 0;
    if (stops.size() == 1 || t <= 0) return stops.front();
    if (t >= 1) return stops.back();
    float f = 0;
    int i = BlendSegment(stops.size(), t, f);
    if (i < 0) return stops.back();
    // Linear blend weighted f toward the upper stop, as in UIGetBlendClr.
    return stops[i + 1] * f + stops[i] * (1 - f);
}

}  // namespace UILib
