/*
 * Formats floats in printf-style fixed notation and builds parenthesised, comma-separated lists of
 * them for glm vectors and ImRect, at two decimals per value.
 */
#include "uilib/UILibStrings.h"

#include <algorithm>
#include <cstdio>

namespace UILib
{

std::string FloatToString(float value, int precision)
{
    // printf follows the C locale's decimal point, as the fixed-notation form must.
    char buf[512];
    if (precision < 0)
        std::snprintf(buf, sizeof(buf), "%f", (double)value);
    else
        std::snprintf(buf, sizeof(buf), "%.*f", std::min(precision, 100), (double)value);
    return buf;
}

static std::string Join(const float* v, int n)
{
    std::string s = "(";
    for (int i = 0; i < n; i++)
    {
        if (i) s += ",";
        // VecToString(glm::vec2(1, 2.5f)) gives "(1.00,2.50)".
        s += FloatToString(v[i], 2);
    }
    return s + ")";
}

std::string VecToString(const glm::vec2& v) { return Join(&v.x, 2); }

std::string VecToString(const glm::vec3& v) { return Join(&v.x, 3); }

std::string VecToString(const glm::vec4& v) { return Join(&v.x, 4); }

std::string RectToString(const ImRect& r)
{
    const float v[4] = {r.Min.x, r.Min.y, r.Max.x - r.Min.x, r.Max.y - r.Min.y};
    return Join(v, 4);
}

}  // namespace UILib
