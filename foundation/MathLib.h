#pragma once
// Numeric helpers: axis ticks, range splitting, 2-D intersections, easing curves, date text,
// point-list text, a bounded integer reader and sorting permutations.

#include <glm/glm.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <type_traits>
#include <vector>

namespace MLib
{
namespace Impl
{
double GetInterval(double span, int32_t n);
void ScaleRange(double a, double b, int32_t n, double& scale, double& offset);
bool CloseTo(double x, double y, double offset, double step);
}  // namespace Impl

// Tick positions for about n intervals over [vmin, vmax]; the first tick is at most vmin and the
// last at least vmax.
std::vector<double> MGetTickLocations(int32_t n, double vmin, double vmax);
// count + 1 evenly spaced values from a to b; empty for a negative count, [a] for 0.
std::vector<double> MSplitRange(int32_t count, double a, double b);

// Intersection of the infinite lines p1p2 and p3p4; out is written only on success.
bool MLineIntersect(const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3, const glm::vec2& p4,
                    glm::vec2& out);
// Intersection of the segments p1p2 and p3p4; out is written only on success.
bool MLineSegIntersect(const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3, const glm::vec2& p4,
                       glm::vec2& out);

float MSharpBlend(float x);  // asin(x) / (pi/2)
float MSigmoid(float x);     // x / (1 + |x|)
float MSharpRamp(float x);   // steep rise to 1 at x = 1

// Local date "%m<sep>%d<sep>%Y", and with " %R %p" for date and time; empty when too long.
std::string CurrentDate(const std::string& sep);
std::string CurrentDateTime(const std::string& sep);

// "{ (x,y), (x,y) }"
std::string GLMVectorToString(const std::vector<glm::vec2>& points);
std::string GLMVectorToString(const std::vector<glm::vec3>& points);

// Reads an optional '-' and decimal digits from text[0 .. length), stopping at the first other
// byte. Writes *out and returns true only when a digit was read and the value fits T.
template <typename T>
bool MConvertCharsToINT(T* out, const char* text, size_t length)
{
    static_assert(std::is_integral_v<T> && std::is_signed_v<T>);
    using U = std::make_unsigned_t<T>;
    size_t i = 0;
    bool negative = length > 0 && text[0] == '-';
    if (negative) i = 1;
    const U limit = negative ? (U)std::numeric_limits<T>::max() + 1 : (U)std::numeric_limits<T>::max();
    U value = 0;
    size_t digits = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; i++, digits++)
    {
        U d = (U)(text[i] - '0');
        if (value > (limit - d) / 10) return false;
        value = value * 10 + d;
    }
    if (digits == 0) return false;
    *out = negative ? (T)(0 - value) : (T)value;
    return true;
}

// Indices 0 .. n-1 stably ordered so that items[idx] ascend by `less`; items are not moved.
template <typename T, typename Less>
std::vector<size_t> MSortPermutation(const std::vector<T>& items, Less less)
{
    std::vector<size_t> p(items.size());
    std::iota(p.begin(), p.end(), size_t(0));
    std::stable_sort(p.begin(), p.end(), [&](size_t a, size_t b) { return less(items[a], items[b]); });
    return p;
}

// Reorders items so that the new k-th item is the old item p[k]; p must be a permutation.
template <typename T>
void MApplyPermutationInPlace(std::vector<T>& items, const std::vector<size_t>& p)
{
    std::vector<bool> done(items.size());
    for (size_t i = 0; i < items.size(); i++)
    {
        if (done[i]) continue;
        done[i] = true;
        size_t prev = i, next = p[i];
        while (next != i)
        {
            std::swap(items[prev], items[next]);
            done[next] = true;
            prev = next;
            next = p[next];
        }
    }
}

}  // namespace MLib
