/*
 * Declares colour-space value types behind one abstract interface, the IConverter specialisations
 * that take each space to and from RGB, and structs of static colour-difference functions. To
 * converts a colour between spaces: it copies straight across when source and target are the same
 * class. Otherwise it goes to RGB through the source's virtual ToRgb, then from RGB through the
 * target's IConverter. A macro declares each space's virtual methods, and they are implemented on
 * top of the converters.
 */
#pragma once
// Colour spaces and colour differences. Every conversion goes through RGB (0-255 doubles, not
// clamped); XYZ uses sRGB primaries and the D65 white (2 degree observer).

#include <typeinfo>

namespace ColorSpace
{
// Declared early so the interface can take Rgb* before Rgb is defined.
struct Rgb;

// A colour value in some space that can convert to any other space through RGB.
struct IColorSpace
{
    virtual ~IColorSpace() = default;
    virtual void Initialize(Rgb* rgb) = 0;      // set from RGB
    virtual void ToRgb(Rgb* out) = 0;           // write as RGB
    virtual void Copy(IColorSpace* other) = 0;  // components into an object of the same class

    // Defined below IConverter, which it needs; T must have an IConverter specialisation.
    template <class T>
    void To(T* target);
};

// Declares the three overrides that every space implements through COLORSPACE_METHODS_IMPL.
#define COLORSPACE_METHODS()            \
    void Initialize(Rgb* rgb) override; \
    void ToRgb(Rgb* out) override;      \
    void Copy(IColorSpace* other) override;

struct Rgb : IColorSpace
{
    // Nominally 0-255, but out-of-range values are kept unclamped.
    double r = 0, g = 0, b = 0;
    Rgb() = default;
    Rgb(double r, double g, double b) : r(r), g(g), b(b) {}
    COLORSPACE_METHODS()
};

struct Xyz : IColorSpace
{
    // Scaled so that white has Y = 100.
    double x = 0, y = 0, z = 0;
    Xyz() = default;
    Xyz(double x, double y, double z) : x(x), y(y), z(z) {}
    COLORSPACE_METHODS()
};

struct Hsl : IColorSpace
{
    double h = 0, s = 0, l = 0;  // degrees, 0-100, 0-100
    Hsl() = default;
    Hsl(double h, double s, double l) : h(h), s(s), l(l) {}
    COLORSPACE_METHODS()
};

struct Lab : IColorSpace
{
    // White gives L = 100 and a = b = 0.
    double l = 0, a = 0, b = 0;
    Lab() = default;
    Lab(double l, double a, double b) : l(l), a(a), b(b) {}
    COLORSPACE_METHODS()
};

struct Lch : IColorSpace
{
    double l = 0, c = 0, h = 0;  // hue in degrees [0, 360)
    Lch() = default;
    Lch(double l, double c, double h) : l(l), c(c), h(h) {}
    COLORSPACE_METHODS()
};

struct Luv : IColorSpace
{
    double l = 0, u = 0, v = 0;
    Luv() = default;
    Luv(double l, double u, double v) : l(l), u(u), v(v) {}
    COLORSPACE_METHODS()
};

struct Yxy : IColorSpace
{
    double Y = 0, x = 0, y = 0;  // luminance 0-100, chromaticity 0-1
    Yxy() = default;
    Yxy(double Y, double x, double y) : Y(Y), x(x), y(y) {}
    COLORSPACE_METHODS()
};

struct Cmy : IColorSpace
{
    double c = 0, m = 0, y = 0;  // 0-1
    Cmy() = default;
    Cmy(double c, double m, double y) : c(c), m(m), y(y) {}
    COLORSPACE_METHODS()
};

struct Cmyk : IColorSpace
{
    double c = 0, m = 0, y = 0, k = 0;  // 0-1
    Cmyk() = default;
    Cmyk(double c, double m, double y, double k) : c(c), m(m), y(y), k(k) {}
    COLORSPACE_METHODS()
};

struct Hsv : IColorSpace
{
    double h = 0, s = 0, v = 0;  // degrees, 0-1, 0-1
    Hsv() = default;
    Hsv(double h, double s, double v) : h(h), s(s), v(v) {}
    COLORSPACE_METHODS()
};

struct Hsb : IColorSpace
{
    double h = 0, s = 0, b = 0;  // as Hsv
    Hsb() = default;
    Hsb(double h, double s, double b) : h(h), s(s), b(b) {}
    COLORSPACE_METHODS()
};

struct HunterLab : IColorSpace
{
    double l = 0, a = 0, b = 0;
    HunterLab() = default;
    HunterLab(double l, double a, double b) : l(l), a(a), b(b) {}
    COLORSPACE_METHODS()
};

#undef COLORSPACE_METHODS

// Conversions of one space to and from RGB; one specialisation per space.
template <class T>
struct IConverter;

#define COLORSPACE_CONVERTER(T)                     \
    template <>                                     \
    struct IConverter<T>                            \
    {                                               \
        static void ToColorSpace(Rgb* from, T* to); \
        static void ToColor(Rgb* to, T* from);      \
    };

// Xyz is left out of this list because its own specialisation below also carries the white and the
// Luv constants.
COLORSPACE_CONVERTER(Rgb)
COLORSPACE_CONVERTER(Hsl)
COLORSPACE_CONVERTER(Lab)
COLORSPACE_CONVERTER(Lch)
COLORSPACE_CONVERTER(Luv)
COLORSPACE_CONVERTER(Yxy)
COLORSPACE_CONVERTER(Cmy)
COLORSPACE_CONVERTER(Cmyk)
COLORSPACE_CONVERTER(Hsv)
COLORSPACE_CONVERTER(Hsb)
COLORSPACE_CONVERTER(HunterLab)
#undef COLORSPACE_CONVERTER

template <>
struct IConverter<Xyz>
{
    static Xyz whiteReference;  // D65, 2 degree observer: (95.047, 100.000, 108.883)
    // kappa times eps is 8, the L at which the linear and cube-root branches of the Luv lightness
    // meet.
    static constexpr double eps = 216.0 / 24389.0;
    static constexpr double kappa = 24389.0 / 27.0;
    static void ToColorSpace(Rgb* from, Xyz* to);
    static void ToColor(Rgb* to, Xyz* from);
};

template <class T>
void IColorSpace::To(T* target)
{
    // typeid of *this is the dynamic type, so a target of the same class gets a direct Copy and
    // skips the RGB round trip with its rounding.
    if (typeid(*this) == typeid(T))
    {
        Copy(target);
        return;
    }
    Rgb rgb;
    ToRgb(&rgb);
    // Every other pair of spaces goes through RGB.
    IConverter<T>::ToColorSpace(&rgb, target);
}

// The HSL hue function.
double Hue_2_RGB(double m1, double m2, double hue);

struct EuclideanComparison
{
    static double Compare(IColorSpace* a, IColorSpace* b);  // RGB distance, 0-255 scale
};

struct Cie1976Comparison
{
    static double Compare(IColorSpace* a, IColorSpace* b);
};

struct Cie94Comparison
{
    // Selects the CIE94 weighting constants.
    enum APPLICATION
    {
        GraphicArts = 0,
        Textiles = 1,
    };
    struct Application
    {
        double kL, K1, K2;
        Application(APPLICATION app);  // unknown values get the graphic-arts factors
    };
    // The result is not symmetric, because a supplies the chroma used in the weights.
    static double Compare(IColorSpace* a, IColorSpace* b, APPLICATION app);
};

struct Cie2000Comparison
{
    // The weights use the means of both colours, unlike Cie94 and Cmc.
    static double Compare(IColorSpace* a, IColorSpace* b);
};

struct CmcComparison
{
    // Together with defaultChroma, this gives lightness twice the tolerance of chroma, a 2:1
    // weighting.
    static constexpr double defaultLightness = 2.0;
    static constexpr double defaultChroma = 1.0;
    static double Compare(IColorSpace* a, IColorSpace* b);  // a is the reference colour
};

}  // namespace ColorSpace
