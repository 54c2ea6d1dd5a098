/*
 * Tests the ColorSpace converters and difference formulas. Each space type is filled from an Rgb
 * by Initialize and turned back by ToRgb. To converts between any two spaces, and within one space
 * it copies, whether called directly or through the IColorSpace base. The Comparison classes take
 * two spaces and return a distance. Tolerances follow each path: 1e-2 for the XYZ-based spaces,
 * 1e-9 for Hsl, Hsv, Hsb, Cmy and Cmyk. Reference values, greys, black and white, hue ranges and a
 * table of CIEDE2000 pairs pin exact outputs.
 */
#include "foundation/ColorSpace.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ColorSpace;

namespace
{
// Each channel is checked on its own, so a failure names the channel that drifted.
void ExpectRgb(const Rgb& c, double r, double g, double b, double tol)
{
    EXPECT_NEAR(c.r, r, tol);
    EXPECT_NEAR(c.g, g, tol);
    EXPECT_NEAR(c.b, b, tol);
}

// RGB -> T -> RGB for a spread of colours, including the channel extremes.
template <class T>
void ExpectRoundTrip(double tol)
{
    // The spread covers all-zero, all-full, each primary, near-black {1,2,3} and mid grey.
    const double colours[][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0}, {0, 0, 255},
                                 {12, 200, 99}, {250, 128, 3},   {77, 77, 200}, {1, 2, 3},   {128, 128, 128}};
    for (const auto& c : colours)
    {
        // The loop goes on after a failure, so the trace tags each failure with the space's type
        // name and the colour.
        SCOPED_TRACE(testing::Message() << typeid(T).name() << " " << c[0] << "," << c[1] << "," << c[2]);
        Rgb in(c[0], c[1], c[2]), out;
        T space;
        // Initialize reads the Rgb through the pointer into the space's own fields; ToRgb writes
        // them back into out.
        space.Initialize(&in);
        space.ToRgb(&out);
        ExpectRgb(out, c[0], c[1], c[2], tol);
    }
}
}  // namespace

TEST(ColorSpace, RoundTripThroughEverySpace)
{
    // Rgb to Rgb must come back exactly, with tolerance 0.
    ExpectRoundTrip<Rgb>(0);
    // The published sRGB matrices are rounded to 7 digits: their round trip is good to ~1e-3.
    ExpectRoundTrip<Xyz>(1e-2);
    ExpectRoundTrip<Lab>(1e-2);
    ExpectRoundTrip<Lch>(1e-2);
    // These spaces are held to 1e-9, far tighter than the XYZ-based ones.
    ExpectRoundTrip<Hsl>(1e-9);
    ExpectRoundTrip<Hsv>(1e-9);
    ExpectRoundTrip<Hsb>(1e-9);
    ExpectRoundTrip<Cmy>(1e-9);
    ExpectRoundTrip<Cmyk>(1e-9);
    ExpectRoundTrip<HunterLab>(1e-2);
}

TEST(ColorSpace, RoundTripThroughLuvAndYxyAwayFromBlack)
{
    // Black divides by zero on the way back (L = 0, y = 0): outside the supported range.
    const double colours[][3] = {{255, 255, 255}, {255, 0, 0}, {12, 200, 99}, {77, 77, 200}, {30, 31, 32}};
    // Luv and Yxy get their own loop because black is left out; {30,31,32} stays dark but nonzero.
    for (const auto& c : colours)
    {
        Rgb in(c[0], c[1], c[2]), out;
        Luv luv;
        luv.Initialize(&in);
        luv.ToRgb(&out);
        ExpectRgb(out, c[0], c[1], c[2], 1e-2);
        Yxy yxy;
        yxy.Initialize(&in);
        yxy.ToRgb(&out);
        ExpectRgb(out, c[0], c[1], c[2], 1e-2);
    }
}

TEST(ColorSpace, WhiteAndBlackReferenceValues)
{
    Rgb white(255, 255, 255), black(0, 0, 0);
    Xyz xyz;
    xyz.Initialize(&white);
    // White must give the white reference X, Y and Z within 1e-3, and Lab must give L 100 with a
    // and b at 0.
    EXPECT_NEAR(xyz.x, 95.047, 1e-3);
    EXPECT_NEAR(xyz.y, 100.000, 1e-3);
    EXPECT_NEAR(xyz.z, 108.883, 1e-3);
    Lab lab;
    lab.Initialize(&white);
    EXPECT_NEAR(lab.l, 100.0, 1e-4);
    EXPECT_NEAR(lab.a, 0.0, 1e-3);
    EXPECT_NEAR(lab.b, 0.0, 1e-3);

    // Black must give exact zeros in XYZ, while Lab is held to 1e-12.
    xyz.Initialize(&black);
    EXPECT_EQ(xyz.x, 0.0);
    EXPECT_EQ(xyz.y, 0.0);
    EXPECT_EQ(xyz.z, 0.0);
    lab.Initialize(&black);
    EXPECT_NEAR(lab.l, 0.0, 1e-12);
    EXPECT_NEAR(lab.a, 0.0, 1e-12);
    EXPECT_NEAR(lab.b, 0.0, 1e-12);
    // Luv and HunterLab start at 1s, so the checks show Initialize overwriting every field with an
    // exact zero for black.
    Luv luv(1, 1, 1);
    luv.Initialize(&black);
    EXPECT_EQ(luv.l, 0.0);
    EXPECT_EQ(luv.u, 0.0);
    EXPECT_EQ(luv.v, 0.0);
    HunterLab hunter(1, 1, 1);
    hunter.Initialize(&black);
    EXPECT_EQ(hunter.l, 0.0);
    EXPECT_EQ(hunter.a, 0.0);
    EXPECT_EQ(hunter.b, 0.0);

    // The static white reference must hold the same X and Z that white converted to.
    EXPECT_NEAR(IConverter<Xyz>::whiteReference.x, 95.047, 1e-12);
    EXPECT_NEAR(IConverter<Xyz>::whiteReference.z, 108.883, 1e-12);
}

TEST(ColorSpace, KnownValuesOfPureRed)
{
    // Hsl of red gives hue 0 with s and l on a 0–100 scale, while Hsv of blue gives hue 240 with s
    // and v on 0–1; the two spaces use different scales.
    Rgb red(255, 0, 0);
    Lab lab;
    lab.Initialize(&red);
    EXPECT_NEAR(lab.l, 53.2408, 1e-3);
    EXPECT_NEAR(lab.a, 80.0925, 1e-3);
    EXPECT_NEAR(lab.b, 67.2032, 1e-3);
    Hsl hsl;
    hsl.Initialize(&red);
    EXPECT_DOUBLE_EQ(hsl.h, 0);
    EXPECT_DOUBLE_EQ(hsl.s, 100);
    EXPECT_DOUBLE_EQ(hsl.l, 50);
    Rgb blue(0, 0, 255);
    Hsv hsv;
    hsv.Initialize(&blue);
    EXPECT_DOUBLE_EQ(hsv.h, 240);
    EXPECT_DOUBLE_EQ(hsv.s, 1);
    EXPECT_DOUBLE_EQ(hsv.v, 1);
}

TEST(ColorSpace, GreysAndCmykExtremes)
{
    // Grey 90 has equal channels, so hue and saturation must both be 0 in Hsl and in Hsv.
    Rgb grey(90, 90, 90), out;
    Hsl hsl;
    hsl.Initialize(&grey);
    EXPECT_EQ(hsl.h, 0);
    EXPECT_EQ(hsl.s, 0);
    Hsv hsv;
    hsv.Initialize(&grey);
    EXPECT_EQ(hsv.h, 0);
    EXPECT_EQ(hsv.s, 0);

    // Lightness 50 with no saturation gives 50% of 255, i.e. 127.5 in each channel, unrounded.
    Hsl half(0, 0, 50);
    half.ToRgb(&out);
    ExpectRgb(out, 127.5, 127.5, 127.5, 1e-12);

    // Black must be k = 1 with c, m and y at 0; white must be 0 in all four.
    Rgb black(0, 0, 0), white(255, 255, 255);
    Cmyk k;
    k.Initialize(&black);
    EXPECT_EQ(k.c, 0);
    EXPECT_EQ(k.m, 0);
    EXPECT_EQ(k.y, 0);
    EXPECT_EQ(k.k, 1);
    k.Initialize(&white);
    EXPECT_EQ(k.c, 0);
    EXPECT_EQ(k.m, 0);
    EXPECT_EQ(k.y, 0);
    EXPECT_EQ(k.k, 0);
}

TEST(ColorSpace, LchHueRangeAndRepeatableConversion)
{
    Lch lch;
    // Lab(50, -20, 0) has chroma sqrt(20²) = 20 and hue atan2(0, -20) = 180°.
    Lab(50, -20, 0).To(&lch);
    EXPECT_NEAR(lch.h, 180.0, 1e-4);
    EXPECT_NEAR(lch.c, 20.0, 1e-3);

    // The steps 0, 51, …, 255 give 6 values per channel, 216 colours, and each hue must fall in
    // [0, 360).
    for (double r = 0; r <= 255; r += 51)
        for (double g = 0; g <= 255; g += 51)
            for (double b = 0; b <= 255; b += 51)
            {
                Rgb c(r, g, b);
                lch.Initialize(&c);
                EXPECT_GE(lch.h, 0.0);
                EXPECT_LT(lch.h, 360.0);
            }

    // ToRgb must not change the Lch it reads and must give the same Rgb on both calls.
    Lch fixed(60, 40, 300);
    Rgb once, twice;
    fixed.ToRgb(&once);
    fixed.ToRgb(&twice);
    EXPECT_EQ(once.r, twice.r);
    EXPECT_EQ(once.g, twice.g);
    EXPECT_EQ(once.b, twice.b);
    EXPECT_EQ(fixed.l, 60);
    EXPECT_EQ(fixed.c, 40);
    EXPECT_EQ(fixed.h, 300);
}

TEST(ColorSpace, ToCopiesSameSpaceAndConvertsOthers)
{
    // To within the same type copies the fields as they are, even out-of-gamut values like a =
    // 200, b = -300.
    Lab outOfGamut(50, 200, -300), copy;
    outOfGamut.To(&copy);
    EXPECT_EQ(copy.l, 50);
    EXPECT_EQ(copy.a, 200);
    EXPECT_EQ(copy.b, -300);

    // Hsl to Lab must match the Lab of red from before, and Lab back to Rgb must give 255, 0, 0.
    Hsl hsl(0, 100, 50);  // pure red
    Lab lab;
    hsl.To(&lab);
    EXPECT_NEAR(lab.l, 53.2408, 1e-3);
    Rgb rgb;
    lab.To(&rgb);
    ExpectRgb(rgb, 255, 0, 0, 1e-3);

    // The same conversion through the base pointer, as the UI library uses it.
    IColorSpace* any = &hsl;
    // Red's Lab a 80.09 and b 67.20 give atan2(67.20, 80.09) ≈ 40°, the Lch hue expected here.
    Lch lch;
    any->To(&lch);
    EXPECT_NEAR(lch.h, 39.999, 1e-2);
}

TEST(ColorSpace, SimpleDifferences)
{
    // Black to white differs by 255 in each channel: sqrt(3 × 255²) = 255√3.
    Rgb black(0, 0, 0), white(255, 255, 255);
    EXPECT_NEAR(EuclideanComparison::Compare(&black, &white), 255.0 * std::sqrt(3.0), 1e-9);

    // a and c differ by 3 in L and 4 in a, a 3-4-5 triangle, so CIE76 is 5. a and b differ only by
    // 10 in L, so CIE94 gives 10 / kL: 10 for graphic arts (kL 1) and 5 for textiles (kL 2).
    Lab a(50, 0, 0), b(60, 0, 0), c(53, 4, 0);
    EXPECT_NEAR(Cie1976Comparison::Compare(&a, &c), 5.0, 1e-12);
    EXPECT_NEAR(Cie94Comparison::Compare(&a, &b, Cie94Comparison::GraphicArts), 10.0, 1e-12);
    EXPECT_NEAR(Cie94Comparison::Compare(&a, &b, Cie94Comparison::Textiles), 5.0, 1e-12);
    // CMC 2:1 of a pure lightness step: 10 / (2 * 0.040975 * 50 / (1 + 0.01765 * 50)).
    EXPECT_NEAR(CmcComparison::Compare(&a, &b), 10.0 / (2.0 * 0.040975 * 50.0 / (1.0 + 0.01765 * 50.0)),
                1e-4);

    // An Application built from the enum exposes the weights; the checks pin kL, K1 and K2 for
    // both presets.
    Cie94Comparison::Application ga(Cie94Comparison::GraphicArts), tx(Cie94Comparison::Textiles);
    EXPECT_EQ(ga.kL, 1.0);
    EXPECT_EQ(ga.K1, 0.045);
    EXPECT_EQ(tx.kL, 2.0);
    EXPECT_EQ(tx.K2, 0.014);
}

TEST(ColorSpace, EveryDifferenceOfAColourWithItselfIsZero)
{
    // The set includes a near-grey, 128,128,129. Euclidean must be exactly 0, and the other
    // formulas within 1e-12.
    Rgb colours[] = {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(12, 200, 99), Rgb(255, 0, 0), Rgb(128, 128, 129)};
    for (Rgb& c : colours)
    {
        Rgb same = c;
        EXPECT_EQ(EuclideanComparison::Compare(&c, &same), 0.0);
        EXPECT_NEAR(Cie1976Comparison::Compare(&c, &same), 0.0, 1e-12);
        EXPECT_NEAR(Cie94Comparison::Compare(&c, &same, Cie94Comparison::GraphicArts), 0.0, 1e-12);
        EXPECT_NEAR(Cie2000Comparison::Compare(&c, &same), 0.0, 1e-12);
        EXPECT_NEAR(CmcComparison::Compare(&c, &same), 0.0, 1e-12);
    }
}

// Sharma, Wu and Dalal (2005), "The CIEDE2000 color-difference formula", test data.
TEST(ColorSpace, Ciede2000PublishedPairs)
{
    // Each row holds two Lab colours and their expected CIEDE2000 difference.
    struct Pair
    {
        double l1, a1, b1, l2, a2, b2, dE;
    };
    const Pair pairs[] = {
        {50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425},
        {50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485, 2.8615},
        {50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485, 3.4412},
        {50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669},
        {50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000, 2.3669},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009, 7.1792},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011, 7.2195},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012, 7.2195},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900, 4.8045},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900, 4.7461},
        {50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000, 4.3065},
        {50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492},
        {50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000, 22.8977},
        {50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000, 31.9030},
        {50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000, 19.4535},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350, 1.0000},
        {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
        {63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630},
        {61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620, 1.8731},
        {35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901, 1.8645},
        {22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373},
        {36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231, 1.4146},
        {90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441},
        {90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239, 1.5381},
        {6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286, 0.6377},
        {2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082},
    };
    // Rows are numbered from 1 in the trace, so a failure names its row.
    int n = 1;
    for (const Pair& p : pairs)
    {
        SCOPED_TRACE(n++);
        Lab a(p.l1, p.a1, p.b1), b(p.l2, p.a2, p.b2);
        EXPECT_NEAR(Cie2000Comparison::Compare(&a, &b), p.dE, 5e-5);
        // Both orders are checked, so the difference must be symmetric; the table gives four
        // decimals, and 5e-5 is half of the last one.
        EXPECT_NEAR(Cie2000Comparison::Compare(&b, &a), p.dE, 5e-5);
    }
}
