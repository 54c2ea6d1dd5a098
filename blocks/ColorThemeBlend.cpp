/*
 * Turns a list of theme colours into a ramp indexed by a weight from 0 to 1. The ramp mixes two
 * curves: a piecewise-linear RGB ramp over every colour, and a cubic Bezier in Lab space through
 * the first four colours, which is fitted and then smoothed. The blend value sets the mix, with 0
 * giving the linear ramp and 1 the curve. The free functions rebuild both lists on every call.
 * ColorThemeBlender caches them and rebuilds only when the theme or blend changes; DrawGradientBB
 * then emits quads sampled from that cache.
 */
#include "blocks/ColorThemeBlend.h"

#include "foundation/Beziers.h"
#include "foundation/ColorSpace.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibPrimitives.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>

namespace Blocks
{

constexpr size_t LabCurvePoints = 4;

glm::vec3 GetLabPnts(int colour)
{
    ColorSpace::Lab lab = UILib::ClToLab((uint32_t)colour);
    return glm::vec3((float)lab.l, (float)lab.a, (float)lab.b);
}

// Clamps value to [low, high], then maps it linearly; for example 7 in [5, 10] gives 0.4.
float GetPercInRange(float value, float low, float high)
{
    value = std::max(value, low);
    value = std::min(value, high);
    return (value - low) / (high - low);
}

std::vector<glm::vec3> ThemetoLinearClrs(const std::vector<int>& theme)
{
    std::vector<glm::vec3> out;
    out.reserve(theme.size());
    for (int c : theme) out.push_back(UILib::HexToRGBVec(c));
    return out;
}

std::vector<glm::vec3> ThemeToLabPnts(const std::vector<int>& theme)
{
    std::vector<glm::vec3> out;
    out.reserve(theme.size());
    for (int c : theme) out.push_back(GetLabPnts(c));
    return out;
}

// n + 1 colours make n segments of width 1/n, and a weight in (lo, hi] interpolates inside its
// segment. For three colours at weight 0.75: s = 0.5, segment 1, t = 0.5, so the result is halfway
// between colours 1 and 2. A weight that falls in no interval, including 0 and below, returns the
// first colour.
glm::vec3 GetLinearRGB(const std::vector<glm::vec3>& colours, float weight)
{
    if (colours.empty()) return glm::vec3(0);
    size_t n = colours.size() - 1;
    if (n == 0) return colours[0];
    // Bounds accumulate in single precision, so the last one may fall just short of 1.
    float s = 1.0f / (float)n, lo = 0;
    for (size_t i = 0; i < n; i++)
    {
        float hi = lo + s;
        if (lo < weight && weight <= hi)
        {
            float t = (weight - lo) / s;
            return colours[i] * (1.0f - t) + colours[i + 1] * t;
        }
        lo = hi;
    }
    return colours[0];
}

int GetLinearClr(const std::vector<int>& theme, float weight)
{
    return (int)UILib::RGBtoInt(GetLinearRGB(ThemetoLinearClrs(theme), weight));
}

std::vector<glm::vec3> SmoothBezierKnots(float ratio, std::vector<glm::vec3> points,
                                         std::vector<glm::vec3> fitted)
{
    // a rises from 0 at ratio 1 to 1 at ratio 2.5, and b rises from 0 at ratio 2 to 1 at ratio 8.
    float a = (std::clamp(ratio, 1.0f, 2.5f) - 1.0f) / 1.5f;
    float b = (std::clamp(ratio, 2.0f, 8.0f) - 2.0f) / 6.0f;
    const glm::vec3 &p0 = points[0], &p1 = points[1], &p2 = points[2], &p3 = points[3];
    // Each inner knot mixes the fitted knot (weight 1 - a) with a point that slides from the
    // theme's own point toward the midpoint of its neighbours as b grows. Ratio 1 keeps the fit;
    // ratio 5 gives a = 1, b = 0.5, so k1 = 0.25 p0 + 0.5 p1 + 0.25 p2.
    glm::vec3 k1 = a * (b * (p0 * 0.5f + p2 * 0.5f) + (1.0f - b) * p1) + (1.0f - a) * fitted[1];
    glm::vec3 k2 = a * (b * (p1 * 0.5f + p3 * 0.5f) + (1.0f - b) * p2) + (1.0f - a) * fitted[2];
    return {p0, k1, k2, p3};
}

// Smoothed knots of the Lab curve through the first four points; empty when there are fewer.
static std::vector<glm::vec3> LabCurveKnots(const std::vector<glm::vec3>& labPoints)
{
    if (labPoints.size() < LabCurvePoints) return {};
    // Colours beyond the fourth take no part in the curve, though the linear ramp still uses them.
    std::vector<glm::vec3> pts(labPoints.begin(), labPoints.begin() + LabCurvePoints);
    float ratio = 1, unused = 0;
    std::vector<glm::vec3> fitted = BezierFitMinimized(pts, ratio, unused);
    // Coinciding ends make the fit's ratio 0/0 (four equal colours) or x/0; the first keeps
    // the tight fit, the second is pulled fully toward the theme's own points by the clamps.
    if (std::isnan(ratio)) ratio = 1;
    // Four equal points serve directly as knots, giving a constant curve.
    if (pts[0] == pts[1] && pts[1] == pts[2] && pts[2] == pts[3]) return pts;
    return SmoothBezierKnots(ratio, pts, fitted);
}

static glm::vec3 LabCurveColour(const std::vector<glm::vec3>& knots, float weight)
{
    glm::vec3 p = GetBezierPoint(knots, weight);
    // Converts the Lab point back to RGB so it can be mixed with the linear ramp in the same
    // space.
    return UILib::HexToRGBVec((int32_t)UILib::LabtoInt(ColorSpace::Lab(p.x, p.y, p.z)));
}

static int BlendedColour(const std::vector<glm::vec3>& knots, const std::vector<glm::vec3>& linear,
                         float blend, float weight)
{
    glm::vec3 l = GetLinearRGB(linear, weight);
    // Without knots, blend is ignored; blend is not clamped here.
    if (knots.empty()) return (int)UILib::RGBtoInt(l);
    glm::vec3 q = LabCurveColour(knots, weight);
    return (int)UILib::RGBtoInt(l * (1.0f - blend) + q * blend);
}

int GetColorFromTheme(std::vector<int> theme, float blend, float weight)
{
    return BlendedColour(LabCurveKnots(ThemeToLabPnts(theme)), ThemetoLinearClrs(theme), blend, weight);
}

std::pair<std::vector<int>, std::vector<float>> GetColorStepsFromTheme(std::vector<int> theme, float blend,
                                                                       int steps)
{
    std::pair<std::vector<int>, std::vector<float>> out;
    if (steps < 1) return out;
    std::vector<glm::vec3> knots = LabCurveKnots(ThemeToLabPnts(theme)), linear = ThemetoLinearClrs(theme);
    for (int i = 0; i < steps; i++)
    {
        // A single step samples the middle; otherwise the weights run evenly from 0 to 1
        // inclusive, so three steps give 0, 0.5 and 1.
        float w = steps == 1 ? 0.5f : (float)i / (float)(steps - 1);
        out.first.push_back(BlendedColour(knots, linear, blend, w));
        out.second.push_back(w);
    }
    return out;
}

std::vector<int> GetColorsFromThemeWeights(std::vector<int> theme, float blend, std::vector<float>& weights)
{
    std::vector<glm::vec3> knots = LabCurveKnots(ThemeToLabPnts(theme)), linear = ThemetoLinearClrs(theme);
    std::vector<int> out;
    out.reserve(weights.size());
    // A negative weight yields colour 0 rather than a ramp sample.
    for (float w : weights) out.push_back(w < 0 ? 0 : BlendedColour(knots, linear, blend, w));
    return out;
}

void AutoBlendColorTheme(std::vector<int>& theme)
{
    // Rewrites colours 1 and 2 as Lab interpolations between colours 0 and 3 at one third and two
    // thirds; any other colours are left alone.
    if (theme.size() < LabCurvePoints) return;
    glm::vec3 l0 = GetLabPnts(theme[0]), l3 = GetLabPnts(theme[3]);
    auto at = [&](float f)
    {
        glm::vec3 p = l0 * (1.0f - f) + l3 * f;
        return (int)UILib::LabtoInt(ColorSpace::Lab(p.x, p.y, p.z));
    };
    theme[1] = at(0.33f);
    theme[2] = at(0.67f);
}

void FlipColorTheme(std::vector<int>& theme) { std::reverse(theme.begin(), theme.end()); }

ColorThemeBlender::ColorThemeBlender(const std::vector<int>& theme, float blend)
{
    UpdateTheme(theme, blend);
}

void ColorThemeBlender::UpdateTheme(const std::vector<int>& newTheme, float newBlend)
{
    // Exact comparison; only a real change pays for a rebuild.
    if (newTheme == theme && newBlend == blend) return;
    theme = newTheme;
    blend = newBlend;
    Rebuild();
}

void ColorThemeBlender::Rebuild()
{
    labPoints = ThemeToLabPnts(theme);
    bezierKnots = LabCurveKnots(labPoints);
    linearColors = ThemetoLinearClrs(theme);
    // A rebuild clears reverse, so SetReverse must come after UpdateTheme or AutoBlend.
    reverse = false;
}

int ColorThemeBlender::GetColorFromWeight(float weight)
{
    if (theme.empty()) return 0;
    // Clamping happens before reversal, so reversed weights also stay in 0..1.
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (reverse) weight = 1.0f - weight;
    return BlendedColour(bezierKnots, linearColors, blend, weight);
}

void ColorThemeBlender::AutoBlend()
{
    AutoBlendColorTheme(theme);
    Rebuild();
}

void ColorThemeBlender::DrawGradientBB(const ImRect& rect, int axis, int steps, float w0, float w1, float a0,
                                       float a1, bool feather)
{
    // Splits rect into steps bands along axis, with each band's edges carrying the colour and
    // alpha of consecutive weights. For a 100-wide rect on axis 0 with 4 steps, the bands are 25
    // wide and edge i has weight w0 + i (w1 - w0) / 4.
    if (steps < 1 || (axis != 0 && axis != 1)) return;
    int cross = 1 - axis;
    float band = (rect.Max[axis] - rect.Min[axis]) / steps;
    float wStep = (w1 - w0) / steps;
    float aStep = a0 == a1 ? 0.0f : (a1 - a0) / steps;
    float lo = rect.Min[cross], hi = rect.Max[cross];
    // Feathering insets both cross edges by half a pixel so the fringes added below straddle the
    // true edge.
    if (feather) lo += 0.5f, hi -= 0.5f;
    // Corner at a position along the axis and one across it.
    auto pt = [&](float along, float across)
    { return axis == 0 ? glm::vec2(along, across) : glm::vec2(across, along); };
    float prevPos = rect.Min[axis], prevA = a0;
    int prevC = GetColorFromWeight(w0);
    for (int i = 1; i <= steps; i++)
    {
        float pos = rect.Min[axis] + i * band, a = a0 + i * aStep;
        int c = GetColorFromWeight(w0 + i * wStep);
        // The vertex order differs per axis so that the corners lying at pos are the ones that
        // receive c and a.
        if (axis == 0)
            UILib::UIAddQuadPrim(pt(prevPos, lo), pt(pos, lo), pt(pos, hi), pt(prevPos, hi), prevC, c, c,
                                 prevC, prevA, a, a, prevA);
        else
            UILib::UIAddQuadPrim(pt(prevPos, lo), pt(prevPos, hi), pt(pos, hi), pt(pos, lo), prevC, prevC, c,
                                 c, prevA, prevA, a, a);
        if (feather)
        {
            // One-pixel fringes outside both cross edges fading to nothing.
            UILib::UIAddQuadPrim(pt(prevPos, lo - 1), pt(pos, lo - 1), pt(pos, lo), pt(prevPos, lo), prevC, c,
                                 c, prevC, 0, 0, a, prevA);
            UILib::UIAddQuadPrim(pt(prevPos, hi), pt(pos, hi), pt(pos, hi + 1), pt(prevPos, hi + 1), prevC, c,
                                 c, prevC, prevA, a, 0, 0);
        }
        // This edge becomes the next band's leading edge, so neighbouring bands share colours
        // exactly and show no seams.
        prevPos = pos, prevA = a, prevC = c;
    }
}

}  // namespace Blocks
