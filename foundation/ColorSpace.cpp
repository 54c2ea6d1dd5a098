/*
 * Implements each colour space's conversion to and from RGB, together with five colour-difference
 * formulas. A macro connects every space's virtual methods to its IConverter specialisation, so
 * each space supplies only its two static functions. Spaces built on CIE data pass through XYZ,
 * scaled so that white has Y = 100; Lch passes through Lab. HSL, HSV, HSB, CMY and CMYK work
 * directly from RGB scaled to 0-1. The comparisons use To to convert both colours into the space
 * their formula needs.
 */
#include "foundation/ColorSpace.h"

#include <algorithm>
#include <cmath>

namespace ColorSpace
{
static constexpr double Pi = 3.14159265358979323846;

// Copy writes this object's components into other, and does nothing when other belongs to a
// different class.
#define COLORSPACE_METHODS_IMPL(T)                                           \
    void T::Initialize(Rgb* rgb) { IConverter<T>::ToColorSpace(rgb, this); } \
    void T::ToRgb(Rgb* out) { IConverter<T>::ToColor(out, this); }           \
    void T::Copy(IColorSpace* other)                                         \
    {                                                                        \
        if (T* o = dynamic_cast<T*>(other)) *o = *this;                      \
    }

COLORSPACE_METHODS_IMPL(Rgb)
COLORSPACE_METHODS_IMPL(Xyz)
COLORSPACE_METHODS_IMPL(Hsl)
COLORSPACE_METHODS_IMPL(Lab)
COLORSPACE_METHODS_IMPL(Lch)
COLORSPACE_METHODS_IMPL(Luv)
COLORSPACE_METHODS_IMPL(Yxy)
COLORSPACE_METHODS_IMPL(Cmy)
COLORSPACE_METHODS_IMPL(Cmyk)
COLORSPACE_METHODS_IMPL(Hsv)
COLORSPACE_METHODS_IMPL(Hsb)
COLORSPACE_METHODS_IMPL(HunterLab)
#undef COLORSPACE_METHODS_IMPL

Xyz IConverter<Xyz>::whiteReference(95.047, 100.000, 108.883);

// ---- RGB <-> XYZ (sRGB transfer curve) -------------------------------------------------------

static double Linearise(double channel)
{
    // Undoes the sRGB curve and scales the result to 0-100. Channel 255 becomes 100, so white
    // converts to Y = 100 and X = 95.047, the first matrix row summing to 0.95047.
    double t = channel / 255.0;
    return (t > 0.04045 ? std::pow((t + 0.055) / 1.055, 2.4) : t / 12.92) * 100.0;
}

static double Compand(double t)
{
    // The output is not clamped: a negative t takes the linear branch and stays negative, and a t
    // above 1 gives more than 255.
    return (t > 0.0031308 ? 1.055 * std::pow(t, 1.0 / 2.4) - 0.055 : 12.92 * t) * 255.0;
}

// x, y, z relative to a white of Y = 1.
static void RelativeXyzToRgb(double x, double y, double z, Rgb* to)
{
    // This is the inverse of the matrix in IConverter<Xyz>::ToColorSpace.
    to->r = Compand(3.2404542 * x - 1.5371385 * y - 0.4985314 * z);
    to->g = Compand(-0.969266 * x + 1.8760108 * y + 0.041556 * z);
    to->b = Compand(0.0556434 * x - 0.2040259 * y + 1.0572252 * z);
}

void IConverter<Xyz>::ToColorSpace(Rgb* from, Xyz* to)
{
    double r = Linearise(from->r), g = Linearise(from->g), b = Linearise(from->b);
    to->x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    to->y = 0.2126729 * r + 0.7151522 * g + 0.072175 * b;
    to->z = 0.0193339 * r + 0.119192 * g + 0.9503041 * b;
}

void IConverter<Xyz>::ToColor(Rgb* to, Xyz* from)
{
    // Scales 0-100 XYZ down to the relative range RelativeXyzToRgb expects.
    RelativeXyzToRgb(from->x / 100.0, from->y / 100.0, from->z / 100.0, to);
}

// ---- RGB -------------------------------------------------------------------------------------

void IConverter<Rgb>::ToColorSpace(Rgb* from, Rgb* to)
{
    to->r = from->r;
    to->g = from->g;
    to->b = from->b;
}

// ToColor reuses ToColorSpace with the arguments swapped, since both directions are plain copies.
void IConverter<Rgb>::ToColor(Rgb* to, Rgb* from) { ToColorSpace(from, to); }

// ---- CIE L*a*b* and LCh ----------------------------------------------------------------------

static double LabF(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

// LabFInverse tests the cube, so it switches branches at the same point as LabF. These two use the
// rounded 0.008856 and 7.787, while Luv uses the exact eps and kappa.
static double LabFInverse(double t)
{
    double t3 = t * t * t;
    return t3 > 0.008856 ? t3 : (t - 16.0 / 116.0) / 7.787;
}

void IConverter<Lab>::ToColorSpace(Rgb* from, Lab* to)
{
    Xyz xyz;
    IConverter<Xyz>::ToColorSpace(from, &xyz);
    // The divisors equal whiteReference, so white gives fx = fy = fz = 1, which means L = 100 and
    // a = b = 0.
    double fx = LabF(xyz.x / 95.047), fy = LabF(xyz.y / 100.0), fz = LabF(xyz.z / 108.883);
    to->l = 116.0 * fy - 16.0;
    to->a = 500.0 * (fx - fy);
    to->b = 200.0 * (fy - fz);
}

void IConverter<Lab>::ToColor(Rgb* to, Lab* from)
{
    // Runs the steps of ToColorSpace backwards: L gives fy, and then a and b give fx and fz.
    double fy = (from->l + 16.0) / 116.0;
    double fx = from->a / 500.0 + fy;
    double fz = fy - from->b / 200.0;
    Xyz xyz(95.047 * LabFInverse(fx), 100.0 * LabFInverse(fy), 108.883 * LabFInverse(fz));
    IConverter<Xyz>::ToColor(to, &xyz);
}

void IConverter<Lch>::ToColorSpace(Rgb* from, Lch* to)
{
    Lab lab;
    IConverter<Lab>::ToColorSpace(from, &lab);
    // atan2 yields (-180, 180] degrees, and negative angles gain 360: a = b = -10 gives -135,
    // stored as 225.
    double h = std::atan2(lab.b, lab.a) * 180.0 / Pi;
    if (h < 0)
        h += 360.0;
    else if (h >= 360.0)
        h -= 360.0;
    to->l = lab.l;
    // Chroma is the distance from the neutral axis in the a-b plane.
    to->c = std::sqrt(lab.a * lab.a + lab.b * lab.b);
    to->h = h;
}

void IConverter<Lch>::ToColor(Rgb* to, Lch* from)
{
    double h = from->h * Pi / 180.0;
    // Converts the polar chroma and hue back to rectangular a and b.
    Lab lab(from->l, from->c * std::cos(h), from->c * std::sin(h));
    IConverter<Lab>::ToColor(to, &lab);
}

// ---- CIE L*u*v* ------------------------------------------------------------------------------

void IConverter<Luv>::ToColorSpace(Rgb* from, Luv* to)
{
    const Xyz& w = IConverter<Xyz>::whiteReference;
    Xyz xyz;
    IConverter<Xyz>::ToColorSpace(from, &xyz);
    double yr = xyz.y / w.y;
    // yr is relative luminance, so white gives L = 116 - 16 = 100.
    double l = yr > IConverter<Xyz>::eps ? 116.0 * std::cbrt(yr) - 16.0 : IConverter<Xyz>::kappa * yr;
    // d is the denominator of the chromaticities u' = 4X/d and v' = 9Y/d. The factors 52 = 13·4
    // and 117 = 13·9 absorb those 4 and 9.
    double d = xyz.x + 15.0 * xyz.y + 3.0 * xyz.z;
    double dn = w.x + 15.0 * w.y + 3.0 * w.z;
    // For black d is 0; the 0.001 guard sets both ratios to 0 instead of dividing by it.
    double xd = d > 0.001 ? xyz.x / d : 0.0;
    double yd = d > 0.001 ? xyz.y / d : 0.0;
    to->l = l;
    to->u = 52.0 * l * (xd - w.x / dn);
    to->v = 117.0 * l * (yd - w.y / dn);
}

void IConverter<Luv>::ToColor(Rgb* to, Luv* from)
{
    const Xyz& w = IConverter<Xyz>::whiteReference;
    double l = from->l;
    double dn = w.x + 15.0 * w.y + 3.0 * w.z;
    // 8 is kappa times eps (24389/27 · 216/24389), the L at which the two branches meet. y is
    // relative, so x, y and z go to RelativeXyzToRgb without any division by 100.
    double y = l > 8.0 ? std::pow((l + 16.0) / 116.0, 3.0) : l / IConverter<Xyz>::kappa;
    // Recovers X and Z from u and v. The white's u' and v' do not depend on scale, so
    // whiteReference on its 0-100 scale works with a relative Y.
    double a = (52.0 * l / (from->u + 13.0 * l * (4.0 * w.x / dn)) - 1.0) / 3.0;
    double x = (y * (39.0 * l / (from->v + 13.0 * l * (9.0 * w.y / dn)) - 5.0) + 5.0 * y) / (a + 1.0 / 3.0);
    double z = x * a - 5.0 * y;
    RelativeXyzToRgb(x, y, z, to);
}

// ---- Yxy and Hunter Lab ----------------------------------------------------------------------

void IConverter<Yxy>::ToColorSpace(Rgb* from, Yxy* to)
{
    Xyz xyz;
    IConverter<Xyz>::ToColorSpace(from, &xyz);
    double s = xyz.x + xyz.y + xyz.z;
    to->Y = xyz.y;
    // s is 0 only for black, and the chromaticity is then set to 0.
    to->x = s == 0 ? 0.0 : xyz.x / s;
    to->y = s == 0 ? 0.0 : xyz.y / s;
}

void IConverter<Yxy>::ToColor(Rgb* to, Yxy* from)
{
    // Y/y equals X+Y+Z, and X and Z follow from that sum.
    double k = from->Y / from->y;
    Xyz xyz(from->x * k, from->Y, (1.0 - from->x - from->y) * k);
    IConverter<Xyz>::ToColor(to, &xyz);
}

void IConverter<HunterLab>::ToColorSpace(Rgb* from, HunterLab* to)
{
    Xyz xyz;
    IConverter<Xyz>::ToColorSpace(from, &xyz);
    // Hunter L is 10√Y on the 0-100 XYZ scale, so white gives 100.
    double sy = std::sqrt(xyz.y);
    to->l = 10.0 * sy;
    // With Y = 0 the division by √Y would be by zero, so a and b are set to 0.
    to->a = xyz.y == 0 ? 0.0 : 17.5 * (1.02 * xyz.x - xyz.y) / sy;
    to->b = xyz.y == 0 ? 0.0 : 7.0 * (xyz.y - 0.847 * xyz.z) / sy;
}

void IConverter<HunterLab>::ToColor(Rgb* to, HunterLab* from)
{
    // Inverts L = 10√Y first, then uses √Y = L/10 to undo a and b.
    double y = from->l * from->l / 100.0;
    double x = (from->a / 17.5 * from->l / 10.0 + y) / 1.02;
    double z = -(from->b / 7.0 * from->l / 10.0 - y) / 0.847;
    Xyz xyz(x, y, z);
    IConverter<Xyz>::ToColor(to, &xyz);
}

// ---- HSL, HSV, HSB ---------------------------------------------------------------------------

// Hue in degrees [0, 360) of r, g, b in 0-1 with the given extremes; 0 for a grey.
static double HueOf(double r, double g, double b, double max, double delta)
{
    // Greys have no hue, and returning early also avoids dividing by delta = 0.
    if (delta == 0) return 0.0;
    double hue;
    // The channel that is largest picks the sector base, 0, 2 or 4 in sixths of a turn. r = 1, g =
    // 0, b = 0.5 gives -0.5, so -30 + 360 = 330.
    if (r == max)
        hue = (g - b) / delta;
    else if (g == max)
        hue = (b - r) / delta + 2.0;
    else
        hue = (r - g) / delta + 4.0;
    // The raw value is never below -1, so adding 360 before fmod is enough to keep the result
    // non-negative.
    return std::fmod(hue * 60.0 + 360.0, 360.0);
}

void IConverter<Hsl>::ToColorSpace(Rgb* from, Hsl* to)
{
    double r = from->r / 255.0, g = from->g / 255.0, b = from->b / 255.0;
    double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    double l = (max + min) / 2.0;
    double s = 0.0;
    // For l ≥ 0.5 the divisor 1 - |2l - 1| equals 2 - max - min.
    if (delta != 0) s = l < 0.5 ? delta / (max + min) : delta / (1.0 - std::fabs(2.0 * l - 1.0));
    to->h = HueOf(r, g, b, max, delta);
    to->s = s * 100.0;
    to->l = l * 100.0;
}

double Hue_2_RGB(double m1, double m2, double hue)
{
    // hue is measured in turns. Callers pass h ± 1/3, so for h in [0, 1) a single wrap in either
    // direction brings it into [0, 1].
    if (hue < 0) hue += 1.0;
    if (hue > 1) hue -= 1.0;
    // The output ramps up over the first sixth, holds m2 up to one half, ramps down until two
    // thirds, and is m1 after that.
    if (6.0 * hue < 1.0) return m1 + (m2 - m1) * 6.0 * hue;
    if (2.0 * hue < 1.0) return m2;
    if (3.0 * hue < 2.0) return m1 + (m2 - m1) * (2.0 / 3.0 - hue) * 6.0;
    return m1;
}

void IConverter<Hsl>::ToColor(Rgb* to, Hsl* from)
{
    double s = from->s / 100.0, l = from->l / 100.0;
    // A grey needs no hue: every channel equals the lightness.
    if (s == 0)
    {
        to->r = to->g = to->b = l * 255.0;
        return;
    }
    // t2 is the top and t1 the bottom of the channel range, and l lies midway between them.
    double t2 = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    double t1 = 2.0 * l - t2;
    double h = from->h / 360.0;
    to->r = 255.0 * Hue_2_RGB(t1, t2, h + 1.0 / 3.0);
    to->g = 255.0 * Hue_2_RGB(t1, t2, h);
    to->b = 255.0 * Hue_2_RGB(t1, t2, h - 1.0 / 3.0);
}

static void RgbToHsv(const Rgb* from, double& h, double& s, double& v)
{
    double r = from->r / 255.0, g = from->g / 255.0, b = from->b / 255.0;
    double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    v = max;
    // A maximum at or below 0.001 gives saturation 0 rather than dividing by a max close to 0.
    s = max > 0.001 ? delta / max : 0.0;
    h = HueOf(r, g, b, max, delta);
}

static void HsvToRgb(double h, double s, double v, Rgb* to)
{
    // c is the chroma, m is added to every channel, and x is the middle channel before m is added.
    double c = s * v, m = v - c, hh = h / 60.0;
    double x = c * (1.0 - std::fabs(std::fmod(hh, 2.0) - 1.0));
    double r, g, b;
    // The sector is floor(h/60), and default covers sector 5 and any other value. h = 360 gives
    // sector 6 with x = 0, which is pure red.
    switch ((int)std::floor(hh))
    {
        case 0:
            r = c, g = x, b = 0;
            break;
        case 1:
            r = x, g = c, b = 0;
            break;
        case 2:
            r = 0, g = c, b = x;
            break;
        case 3:
            r = 0, g = x, b = c;
            break;
        case 4:
            r = x, g = 0, b = c;
            break;
        default:
            r = c, g = 0, b = x;
            break;
    }
    to->r = (r + m) * 255.0;
    to->g = (g + m) * 255.0;
    to->b = (b + m) * 255.0;
}

// Hsv and Hsb share the same maths; their s and v (or b) run 0-1, not the 0-100 of Hsl.
void IConverter<Hsv>::ToColorSpace(Rgb* from, Hsv* to) { RgbToHsv(from, to->h, to->s, to->v); }
void IConverter<Hsv>::ToColor(Rgb* to, Hsv* from) { HsvToRgb(from->h, from->s, from->v, to); }
void IConverter<Hsb>::ToColorSpace(Rgb* from, Hsb* to) { RgbToHsv(from, to->h, to->s, to->b); }
void IConverter<Hsb>::ToColor(Rgb* to, Hsb* from) { HsvToRgb(from->h, from->s, from->b, to); }

// ---- CMY and CMYK ----------------------------------------------------------------------------

void IConverter<Cmy>::ToColorSpace(Rgb* from, Cmy* to)
{
    to->c = 1.0 - from->r / 255.0;
    to->m = 1.0 - from->g / 255.0;
    to->y = 1.0 - from->b / 255.0;
}

void IConverter<Cmy>::ToColor(Rgb* to, Cmy* from)
{
    to->r = (1.0 - from->c) * 255.0;
    to->g = (1.0 - from->m) * 255.0;
    to->b = (1.0 - from->y) * 255.0;
}

void IConverter<Cmyk>::ToColorSpace(Rgb* from, Cmyk* to)
{
    Cmy cmy;
    IConverter<Cmy>::ToColorSpace(from, &cmy);
    // k is the smallest of c, m and y, and the 1.0 caps it when CMY values exceed 1.
    double k = std::min({cmy.c, cmy.m, cmy.y, 1.0});
    to->k = k;
    // For black or near-black, 1 - k would be a divisor close to zero, so c, m and y are set to 0.
    if (std::fabs(k - 1.0) < 0.001)
    {
        to->c = to->m = to->y = 0.0;
        return;
    }
    to->c = (cmy.c - k) / (1.0 - k);
    to->m = (cmy.m - k) / (1.0 - k);
    to->y = (cmy.y - k) / (1.0 - k);
}

void IConverter<Cmyk>::ToColor(Rgb* to, Cmyk* from)
{
    double k = from->k;
    // Undoes the normalisation: each CMY component equals its CMYK value times (1 - k), plus k.
    to->r = (1.0 - (from->c * (1.0 - k) + k)) * 255.0;
    to->g = (1.0 - (from->m * (1.0 - k) + k)) * 255.0;
    to->b = (1.0 - (from->y * (1.0 - k) + k)) * 255.0;
}

// ---- Comparisons -----------------------------------------------------------------------------

static double Sq(double v) { return v * v; }

double EuclideanComparison::Compare(IColorSpace* a, IColorSpace* b)
{
    Rgb ra, rb;
    a->ToRgb(&ra);
    b->ToRgb(&rb);
    // This is the plain distance in 0-255 RGB.
    return std::sqrt(Sq(ra.r - rb.r) + Sq(ra.g - rb.g) + Sq(ra.b - rb.b));
}

double Cie1976Comparison::Compare(IColorSpace* a, IColorSpace* b)
{
    Lab la, lb;
    // To copies directly when a colour already is a Lab.
    a->To(&la);
    b->To(&lb);
    return std::sqrt(Sq(la.l - lb.l) + Sq(la.a - lb.a) + Sq(la.b - lb.b));
}

Cie94Comparison::Application::Application(APPLICATION app)
{
    // Textiles use kL = 2; any other value gets the graphic-arts factors.
    if (app == Textiles)
        kL = 2.0, K1 = 0.048, K2 = 0.014;
    else
        kL = 1.0, K1 = 0.045, K2 = 0.015;
}

double Cie94Comparison::Compare(IColorSpace* a, IColorSpace* b, APPLICATION app)
{
    Application k(app);
    Lab la, lb;
    a->To(&la);
    b->To(&lb);
    double c1 = std::sqrt(Sq(la.a) + Sq(la.b)), c2 = std::sqrt(Sq(lb.a) + Sq(lb.b));
    double dL = la.l - lb.l, dC = c1 - c2;
    // Rounding can make dH^2 slightly negative for near-identical hues.
    double dH2 = std::max(0.0, Sq(la.a - lb.a) + Sq(la.b - lb.b) - Sq(dC));
    // sc and sh depend only on a's chroma, so Compare(a, b) and Compare(b, a) can differ.
    double sc = 1.0 + k.K1 * c1, sh = 1.0 + k.K2 * c1;
    return std::sqrt(Sq(dL / k.kL) + Sq(dC / sc) + dH2 / Sq(sh));
}

double Cie2000Comparison::Compare(IColorSpace* a, IColorSpace* b)
{
    // This is 25 to the 7th power.
    const double pow25_7 = 6103515625.0;
    const double deg = Pi / 180.0;
    Lab l1, l2;
    a->To(&l1);
    b->To(&l2);
    double cMean = (std::sqrt(Sq(l1.a) + Sq(l1.b)) + std::sqrt(Sq(l2.a) + Sq(l2.b))) / 2.0;
    double cMean7 = std::pow(cMean, 7.0);
    // g stretches a* for low-chroma colours and falls toward 0 once the mean chroma is well above
    // 25.
    double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + pow25_7)));
    double a1 = l1.a * (1.0 + g), a2 = l2.a * (1.0 + g);
    double c1 = std::sqrt(Sq(a1) + Sq(l1.b)), c2 = std::sqrt(Sq(a2) + Sq(l2.b));
    // Hues are in radians, wrapped into [0, 2π).
    double h1 = std::fmod(std::atan2(l1.b, a1) + 2.0 * Pi, 2.0 * Pi);
    double h2 = std::fmod(std::atan2(l2.b, a2) + 2.0 * Pi, 2.0 * Pi);

    double dL = l2.l - l1.l, dC = c2 - c1, dh = h2 - h1;
    // Takes the shorter way round, keeping the hue difference within [-π, π].
    if (dh > Pi)
        dh -= 2.0 * Pi;
    else if (dh < -Pi)
        dh += 2.0 * Pi;
    double dH = 2.0 * std::sqrt(c1 * c2) * std::sin(dh / 2.0);

    double lMean = (l1.l + l2.l) / 2.0, cMeanP = (c1 + c2) / 2.0;
    double hMean;
    if (std::fabs(h1 - h2) <= 3.141602653589793)
        hMean = (h1 + h2) / 2.0;
    else if (h1 + h2 < 2.0 * Pi)
        hMean = (h1 + h2 + 2.0 * Pi) / 2.0;
    else
        hMean = (h1 + h2 - 2.0 * Pi) / 2.0;

    // The hue weighting T; its offsets are in degrees, converted by deg.
    double t = 1.0 - 0.17 * std::cos(hMean - 30.0 * deg) + 0.24 * std::cos(2.0 * hMean) +
               0.32 * std::cos(3.0 * hMean + 6.0 * deg) - 0.20 * std::cos(4.0 * hMean - 63.0 * deg);
    double sl = 1.0 + 0.015 * Sq(lMean - 50.0) / std::sqrt(20.0 + Sq(lMean - 50.0));
    double sc = 1.0 + 0.045 * cMeanP;
    double sh = 1.0 + 0.015 * cMeanP * t;
    // dTheta peaks at 30 degrees when the mean hue is 275 degrees; hMean / deg converts the mean
    // back to degrees.
    double dTheta = 30.0 * deg * std::exp(-Sq((hMean / deg - 275.0) / 25.0));
    double cMeanP7 = std::pow(cMeanP, 7.0);
    double rt = -2.0 * std::sqrt(cMeanP7 / (cMeanP7 + pow25_7)) * std::sin(2.0 * dTheta);
    // No parametric factors appear, so sl, sc and sh divide the differences directly, as if kL, kC
    // and kH were all 1.
    return std::sqrt(Sq(dL / sl) + Sq(dC / sc) + Sq(dH / sh) + rt * (dC / sc) * (dH / sh));
}

double CmcComparison::Compare(IColorSpace* a, IColorSpace* b)
{
    const double deg = Pi / 180.0;
    Lch c1, c2;
    a->To(&c1);
    b->To(&c2);
    double c1_4 = Sq(Sq(c1.c));
    // f and t shape the hue weight from a's chroma and hue; hues from 164 to 345 degrees select
    // the first cosine form.
    double f = std::sqrt(c1_4 / (c1_4 + 1900.0));
    double t = (c1.h >= 164.0 && c1.h <= 345.0) ? 0.56 + std::fabs(0.2 * std::cos((c1.h + 168.0) * deg))
                                                : 0.36 + std::fabs(0.4 * std::cos((c1.h + 35.0) * deg));
    // Below L = 16 the lightness weight is fixed at 0.511.
    double sl = c1.l < 16.0 ? 0.511 : 0.040975 * c1.l / (1.0 + 0.01765 * c1.l);
    double sc = 0.0638 * c1.c / (1.0 + 0.0131 * c1.c) + 0.638;
    double sh = sc * (f * t + 1.0 - f);
    double dL = c1.l - c2.l, dC = c1.c - c2.c;
    // Rebuilds each colour's a and b from chroma and hue to obtain the squared hue difference,
    // clamped at 0 as in Cie94.
    double da = c1.c * std::cos(c1.h * deg) - c2.c * std::cos(c2.h * deg);
    double db = c1.c * std::sin(c1.h * deg) - c2.c * std::sin(c2.h * deg);
    double dH2 = std::max(0.0, Sq(da) + Sq(db) - Sq(dC));
    // Each difference is divided by its weight, and lightness and chroma also by their l and c
    // factors.
    return std::sqrt(Sq(dL / (defaultLightness * sl)) + Sq(dC / (defaultChroma * sc)) + dH2 / Sq(sh));
}

}  // namespace ColorSpace
