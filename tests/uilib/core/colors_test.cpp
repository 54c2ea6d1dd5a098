/*
 * Checks the colour helpers. These cover packing 0xRRGGBB into the draw-list form, which puts
 * alpha in the top byte and red in the low byte. They also cover conversions between packed ints,
 * float vectors, HSV, hex text and Lab, and blending along lists of stops.
 */
#include "uilib/UILibColors.h"

#include "foundation/ColorSpace.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UILib;

TEST(UIColors, DrawListForm)
{
    struct Case
    {
        uint32_t got, want;
    };
    // Cl drops the input's top byte, reverses the channel order and sets alpha to 0xFF.
    // ClWithAlpha maps 0.5 to 0x80 and 1.2 to 0x32 (1.2 × 255 = 306, which wraps to 50), so alpha
    // above 1 is not clamped.
    const Case cases[] = {
        {Cl(0x123456), 0xFF563412},
        {Cl(0xAB123456), 0xFF563412},
        {ClWithAlpha(0x123456, 0.5f), 0x80563412},
        {ClWithAlpha(0x123456, 0), 0x00563412},
        {ClearCl(0x123456), 0x00563412},
        {ClWithAlpha(0x123456, 1.2f), 0x32563412},
        {ClWithAlpha(0xFF0000, 1), 0xFF0000FF},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << std::hex << c.want;
}

TEST(UIColors, ComponentForms)
{
    // Float channels are scaled by 255 and truncated, so 0.5 gives 0x7F. Int channels are taken as
    // 0–255, so 256 wraps to 0.
    EXPECT_EQ(RGBtoInt(1.0f, 0.5f, 0.0f), 0xFF7F00u);
    EXPECT_EQ(RGBtoInt(256, 1, 2), 0x000102u);
    EXPECT_EQ(RGBtoInt(glm::vec3(0, 1, 0)), 0x00FF00u);
    // The vec4 form ignores alpha.
    EXPECT_EQ(RGBtoInt(glm::vec4(0, 0, 1, 0.2f)), 0x0000FFu);
    // IntToRGB yields components from 0 to 255, while HexToRGBVec yields them from 0 to 1.
    EXPECT_EQ(IntToRGB(0x102030), glm::vec3(16, 32, 48));
    EXPECT_EQ(HexToRGBVec(0x102030), glm::vec3(16 / 255.f, 32 / 255.f, 48 / 255.f));
    glm::vec4 v;
    IntToVec4(0xFF0080, v);
    EXPECT_EQ(v, glm::vec4(1, 0, 128 / 255.f, 1));

    float h, s, val;
    IntToHSV(0xFF0000, h, s, val);
    EXPECT_FLOAT_EQ(h, 0);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(val, 1);
    IntToHSV(0x00FF00, h, s, val);
    // Hue is a fraction of a turn, so green is 1/3 and cyan is 0.5.
    EXPECT_NEAR(h, 1 / 3.0f, 1e-6);
    EXPECT_EQ(HVStoInt(h, s, val), 0x00FF00u);
    float hh = 0.5f, ss = 1, vv = 1;
    EXPECT_EQ(HVStoInt(hh, ss, vv), 0x00FFFFu);
}

TEST(UIColors, HexText)
{
    EXPECT_EQ(IntToHexColor(0x0A0B0C), "0A0B0C");
    // IntToHexColor prints only the low 24 bits.
    EXPECT_EQ(IntToHexColor(0xFF00FFEE), "00FFEE");
    struct Case
    {
        const char* text;
        int32_t want;
    };
    // A "#" prefix yields 0, leading spaces and "0x" are accepted, parsing stops at the first
    // non-hex character ("12zz" gives 0x12), and empty text gives 0.
    const Case cases[] = {{"0A0B0C", 0x0A0B0C}, {"#0A0B0C", 0}, {"  ff", 0xFF},
                          {"0x10", 0x10},       {"12zz", 0x12}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(HexToInt(c.text), c.want) << c.text;
    float h, s, v;
    HexToHSV("0000FF", h, s, v);
    EXPECT_NEAR(h, 2 / 3.0f, 1e-6);
}

TEST(UIColors, BlendStops)
{
    std::vector<int> bw = {0x000000, 0xFFFFFF}, rgb = {0xFF0000, 0x00FF00, 0x0000FF};
    struct Case
    {
        std::vector<int>* stops;
        float t;
        uint32_t want;
    };
    // Stops are evenly spaced and t is clamped to [0, 1]. With three stops, 0.75 lies halfway from
    // green to blue, giving 0x007F7F after truncation.
    const Case cases[] = {{&bw, 0.5f, 0x7F7F7F},  {&bw, -1, 0x000000},     {&bw, 2, 0xFFFFFF},
                          {&rgb, 0.5f, 0x00FF00}, {&rgb, 0.75f, 0x007F7F}, {&rgb, 0.25f, 0x7F7F00}};
    for (const Case& c : cases) EXPECT_EQ(UIGetBlendClr(*c.stops, c.t), c.want) << c.t;
    std::vector<int> one = {0x123456};
    // A single stop is returned for any t.
    EXPECT_EQ(UIGetBlendClr(one, 0.7f), 0x123456u);

    std::vector<float> vals = {0, 10};
    EXPECT_FLOAT_EQ(UIGetBlendVal(vals, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(UIGetBlendVal(vals, -1), 0);
    EXPECT_FLOAT_EQ(UIGetBlendVal(vals, 2), 10);
    EXPECT_FLOAT_EQ(UIGetBlendVal(vals, std::nanf("")), 10);  // no segment: last stop
}

TEST(UIColors, Lab)
{
    EXPECT_EQ(LabtoInt(ColorSpace::Lab(0, 0, 0)), 0x000000u);
    // L above 100 lands on the same colour as 100, and an a of 500 lands on the same colour as
    // 98.254.
    EXPECT_EQ(LabtoInt(ColorSpace::Lab(100, 0, 0)), 0xFFFEFEu);  // white lands just below 255
    EXPECT_EQ(LabtoInt(ColorSpace::Lab(150, 20, -30)), LabtoInt(ColorSpace::Lab(100, 20, -30)));
    EXPECT_EQ(LabtoInt(ColorSpace::Lab(50, 500, 0)), LabtoInt(ColorSpace::Lab(50, 98.254, 0)));
    ColorSpace::Lab red = ClToLab(0xFF0000);
    EXPECT_NEAR(red.l, 53.24, 0.01);
    EXPECT_NEAR(red.a, 80.09, 0.01);
    EXPECT_NEAR(red.b, 67.20, 0.01);
    ColorSpace::Lab grey = ClToLab(0x777777);
    // A neutral grey has an a of about zero.
    EXPECT_NEAR(grey.a, 0, 0.01);
    // A round trip lands within a unit per channel (truncation).
    uint32_t back = LabtoInt(ClToLab(0x3366CC));
    EXPECT_NEAR((int)(back >> 16), 0x33, 1);
    EXPECT_NEAR((int)((back >> 8) & 0xFF), 0x66, 1);
    EXPECT_NEAR((int)(back & 0xFF), 0xCC, 1);
}
