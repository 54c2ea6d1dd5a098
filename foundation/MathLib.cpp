/*
 * Implements the MathLib.h helpers. MGetTickLocations tries steps from a table of multipliers
 * scaled to the span's power of ten. It starts at the smallest step at least span/n and works
 * downward until two ticks fall inside the range. Degenerate input, or a result that does not
 * cover both ends, goes to PlainTicks, which takes its step from Impl::GetInterval.
 */
#include "foundation/MathLib.h"

#include <cmath>
#include <ctime>
#include <locale>
#include <sstream>

namespace MLib
{
namespace Impl
{
double GetInterval(double span, int32_t n)
{
    // p is the largest power of ten not above span. For span 3 and n 5, p gives only 3 intervals,
    // so 0.5 is returned with 6.
    double p = std::pow(10.0, std::floor(std::log10(span)));
    if (span / p >= n) return p;
    if (span / (0.5 * p) >= n) return 0.5 * p;
    if (span / (p / 5.0) >= n) return p / 5.0;
    // A zero span makes p zero and every ratio NaN, so this returns 0, which PlainTicks treats as
    // no step.
    return p / n;
}

void ScaleRange(double a, double b, int32_t n, double& scale, double& offset)
{
    double mid = (a + b) / 2.0;
    double span = std::fabs(b - a);
    offset = 0.0;
    // For a 1000, b 1002 and n 4, mid 1001 lies more than 100 spans from zero, so offset is 1000
    // and scale 0.1.
    if (std::fabs(mid) / span >= 100.0)
        offset = std::copysign(std::pow(10.0, std::floor(std::log10(std::fabs(mid)))), mid);
    scale = std::pow(10.0, std::floor(std::log10(span / n)));
}

bool CloseTo(double x, double y, double offset, double step)
{
    double tol = 1e-10;
    if (offset > 0) tol = std::clamp(std::pow(10.0, std::log10(offset / step) - 12.0), 1e-10, 0.4999);
    return std::fabs(x - y) < tol;
}
}  // namespace Impl

// Evenly spaced ticks from a multiple of the interval at or below vmin to one at or above vmax.
static std::vector<double> PlainTicks(int32_t n, double vmin, double vmax)
{
    double s = Impl::GetInterval(vmax - vmin, n);
    if (s == 0 || !std::isfinite(s)) return {vmin, vmax};
    // For vmin 0.3, vmax 2.7 and n 5, GetInterval gives 0.2, so first is 0.2 and last is 2.8.
    double first = std::floor(vmin / s) * s;
    double last = std::ceil(vmax / s) * s;
    int64_t count = (int64_t)((last - first) / s + 1.0);
    std::vector<double> ticks{first};
    for (int64_t i = 1; i < count; i++)
    {
        double v = first + (double)i * s;
        // The loop stops at the first multiple reaching last and adds it only when the ticks so
        // far stop short of vmax.
        if (v >= last)
        {
            if (ticks.back() < vmax) ticks.push_back(v);
            break;
        }
        ticks.push_back(v);
    }
    return ticks;
}

// floor(x / s), counting a value within 1e-10 below the next multiple as that multiple. The
// remainder is taken against the same rounded quotient, so a quotient that already rounded up
// is not counted twice.
static int64_t StepIndex(double x, double s)
{
    double q = std::floor(x / s);
    // For x 0.3 and s 0.1 the quotient floors to 2, but the remainder is within 1e-10 of s, so 3
    // is returned.
    if (std::fabs((x - q * s) / s - 1.0) < 1e-10) q += 1.0;
    return (int64_t)q;
}

std::vector<double> MGetTickLocations(int32_t n, double vmin, double vmax)
{
    static const double multipliers[] = {0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.8, 1,
                                         1.5, 2,    2.5, 3,    4,   5,   6,   8,   10,  15};
    const int count = (int)(sizeof(multipliers) / sizeof(multipliers[0]));
    double span = std::fabs(vmax - vmin);
    // A range whose middle lies 100 or more spans from zero also goes to PlainTicks.
    double mid = (vmin + vmax) / 2.0;
    // Without a positive, finite span or interval count there is no step to search for.
    if (n < 1 || !(span > 0) || !std::isfinite(span) || std::fabs(mid) / span >= 100.0)
        return PlainTicks(n < 1 ? 1 : n, vmin, vmax);

    // For vmin 0, vmax 7 and n 5, scale is 1 and raw 1.4, so the search starts at multiplier 1.5,
    // the first step not below raw.
    double scale = std::pow(10.0, std::floor(std::log10(span / n)));
    double raw = (vmax - vmin) / n;
    int start = 0;
    while (start < count - 1 && multipliers[start] * scale < raw) start++;

    std::vector<double> ticks;
    for (int k = start; k >= 0; k--)
    {
        double s = multipliers[k] * scale;
        double base = s == 0 ? 0.0 : std::floor(vmin / s) * s;
        int64_t low = StepIndex(vmin - base, s);
        int64_t high = StepIndex(vmax - base, s);
        ticks.clear();
        int inside = 0;
        // high + 1 adds the multiple past vmax: step 1.5 over 0 to 7 gives high 4 and ticks 0,
        // 1.5, 3, 4.5, 6 and 7.5.
        for (int64_t i = low; i <= high + 1; i++)
        {
            double t = (double)i * s + base;
            ticks.push_back(t);
            if (t >= vmin && t <= vmax) inside++;
        }
        if (inside >= 2) break;
    }
    // The first tick exceeds vmin when StepIndex counted vmin as the next multiple; then the plain
    // ticks are used.
    if (!ticks.empty() && ticks.front() <= vmin && ticks.back() >= vmax) return ticks;
    return PlainTicks(n, vmin, vmax);
}

std::vector<double> MSplitRange(int32_t count, double a, double b)
{
    if (count < 0) return {};
    if (count == 0) return {a};
    std::vector<double> out(count + 1);
    double step = (b - a) / count;
    for (int32_t i = 0; i <= count; i++) out[i] = a + step * i;
    return out;
}

bool MLineIntersect(const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3, const glm::vec2& p4,
                    glm::vec2& out)
{
    float a1 = p2.y - p1.y, b1 = p1.x - p2.x, c1 = a1 * p1.x + b1 * p1.y;
    float a2 = p4.y - p3.y, b2 = p3.x - p4.x, c2 = a2 * p3.x + b2 * p3.y;
    // Each line is written as a*x + b*y = c and the pair is solved by Cramer's rule; a det under
    // 1e-5 counts as parallel.
    float det = a1 * b2 - a2 * b1;
    if (std::fabs((double)det) < 1e-5) return false;
    out = glm::vec2((b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det);
    return true;
}

bool MLineSegIntersect(const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3, const glm::vec2& p4,
                       glm::vec2& out)
{
    glm::vec2 s1 = p2 - p1, s2 = p4 - p3;
    float d = s1.x * s2.y - s2.x * s1.y;
    if (d == 0) return false;
    float u = (s1.x * (p1.y - p3.y) - s1.y * (p1.x - p3.x)) / d;
    float t = (s2.x * (p1.y - p3.y) - s2.y * (p1.x - p3.x)) / d;
    // t runs along p1p2 and u along p3p4; only when both lie within [0, 1], ends included, is the
    // point on both segments.
    if (u < 0 || u > 1 || t < 0 || t > 1) return false;
    out = p1 + t * s1;
    return true;
}

float MSharpBlend(float x)
{
    if (x == 0) return 0.0f;
    return std::asin(x) / (3.14159265358979f / 2.0f);
}

float MSigmoid(float x) { return x / (1.0f + std::fabs(x)); }

float MSharpRamp(float x)
{
    float t = 6.0f * (x - 1.0f);
    // At x 0, t is -6 and t/(1+|t|) is -6/7, which dividing by 0.857143 scales to -1, so the
    // result runs from about 0 up to 1 at x 1.
    return 1.0f + (t / (1.0f + std::fabs(t))) / 0.857143f;
}

static std::string FormatNow(const std::string& format)
{
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char buf[80];
    // strftime returns 0 when the text and its NUL do not fit in 80 bytes, giving an empty string.
    size_t n = strftime(buf, sizeof(buf), format.c_str(), &local);
    return std::string(buf, n);
}

std::string CurrentDate(const std::string& sep) { return FormatNow("%m" + sep + "%d" + sep + "%Y"); }

std::string CurrentDateTime(const std::string& sep)
{
    return FormatNow("%m" + sep + "%d" + sep + "%Y %R %p");
}

template <typename V>
static std::string PointsToString(const std::vector<V>& points)
{
    std::ostringstream ss;
    // The classic locale writes a '.' decimal point whatever the global locale is.
    ss.imbue(std::locale::classic());
    ss << "{ ";
    for (size_t i = 0; i < points.size(); i++)
    {
        if (i > 0) ss << ", ";
        ss << "(";
        for (int c = 0; c < V::length(); c++) ss << (c > 0 ? "," : "") << points[i][c];
        ss << ")";
    }
    ss << " }";
    return ss.str();
}

std::string GLMVectorToString(const std::vector<glm::vec2>& points) { return PointsToString(points); }

std::string GLMVectorToString(const std::vector<glm::vec3>& points) { return PointsToString(points); }

}  // namespace MLib
