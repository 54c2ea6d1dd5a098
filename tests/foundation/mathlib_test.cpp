/*
 * Tests the MLib numeric and geometry helpers and the cubic Bezier routines, mostly through tables
 * of inputs and expected outputs. Each table row runs under SCOPED_TRACE, so a failure names its
 * row. Floating results are compared within a tolerance by ExpectValues and ExpectVec. Date text
 * is matched by MatchesShape against a digit pattern, because its value changes with the clock.
 * Outputs passed by reference are preset to sentinel values, so a test can prove that a failing
 * call leaves them alone.
 */
#include "foundation/Beziers.h"
#include "foundation/MathLib.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace MLib;

namespace
{
void ExpectValues(const std::vector<double>& got, const std::vector<double>& want, double tol = 1e-9)
{
    // ASSERT returns from this helper on a size mismatch, so the element loop below never indexes
    // past got.
    ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(got);
    for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(got[i], want[i], tol) << "at " << i;
}

// '9' in the pattern stands for any digit; every other byte must match itself.
bool MatchesShape(const std::string& text, const std::string& pattern)
{
    // Unequal lengths fail at once, which also keeps the indexing below in range.
    if (text.size() != pattern.size()) return false;
    // The cast to unsigned char is needed because isdigit is undefined for negative char values.
    for (size_t i = 0; i < text.size(); i++)
        if (pattern[i] == '9' ? !isdigit((unsigned char)text[i]) : text[i] != pattern[i]) return false;
    return true;
}

void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}
}  // namespace

TEST(MathLib, TickLocations)
{
    struct Case
    {
        int n;
        double vmin, vmax;
        std::vector<double> ticks;
    };
    // Ticks are multiples of a step, starting at or below vmin and ending at or above vmax. For 5
    // intervals over 0..1 the step is 0.2 and the list reaches 1.2, while over 0..0.9 it stops at
    // 1.0. Over -3..7 the step is 2 and the ticks run from -4 to 8.
    const Case cases[] = {
        {5, 0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2}},
        {5, 0, 0.9, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
        {5, -3, 7, {-4, -2, 0, 2, 4, 6, 8}},
        {10, 0, 100, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}},
        {5, 1000, 1001, {1000, 1000.2, 1000.4, 1000.6, 1000.8, 1001}},  // far from zero: plain placement
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.vmin << " " << c.vmax);
        ExpectValues(MGetTickLocations(c.n, c.vmin, c.vmax), c.ticks, 1e-9);
    }
}

TEST(MathLib, TickLocationsCoverRangeAndSurviveDegenerateInput)
{
    // Ranges of very different size, all-negative, tiny and symmetric; for each range and count
    // the result must have at least two ticks, enclose the range and be sorted.
    const double ranges[][2] = {{0, 1}, {-1e6, 3e6}, {0.001, 0.0013}, {-7.5, -2.25}, {1e-9, 5e-9}, {-1, 1}};
    for (const auto& r : ranges)
        for (int n : {1, 3, 7, 20})
        {
            SCOPED_TRACE(testing::Message() << n << " " << r[0] << " " << r[1]);
            std::vector<double> t = MGetTickLocations(n, r[0], r[1]);
            ASSERT_GE(t.size(), 2u);
            EXPECT_LE(t.front(), r[0]);
            EXPECT_GE(t.back(), r[1]);
            EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
        }
    // No span or no intervals: no step to search, the range itself comes back.
    ExpectValues(MGetTickLocations(5, 0, 0), {0, 0});
    ExpectValues(MGetTickLocations(5, 3, 3), {3, 3});
    EXPECT_FALSE(MGetTickLocations(0, 0, 1).empty());
    EXPECT_FALSE(MGetTickLocations(-4, 0, 1).empty());
}

TEST(MathLib, TickHelpers)
{
    // The expected steps match the quotient of the arguments rounded down to 1, 2 or 5 times a
    // power of ten: 7/5 = 1.4 gives 1, 3/5 = 0.6 gives 0.5, 1.5/5 = 0.3 gives 0.2, and 1/20 = 0.05
    // stays.
    EXPECT_DOUBLE_EQ(Impl::GetInterval(7, 5), 1.0);
    EXPECT_DOUBLE_EQ(Impl::GetInterval(3, 5), 0.5);
    EXPECT_DOUBLE_EQ(Impl::GetInterval(1.5, 5), 0.2);
    EXPECT_DOUBLE_EQ(Impl::GetInterval(1, 20), 0.05);

    double scale = 0, offset = 0;
    // A range that starts at zero needs no rescaling, so scale stays 1 and offset 0; the narrow
    // range far below zero expects both to change.
    Impl::ScaleRange(0, 10, 5, scale, offset);
    EXPECT_DOUBLE_EQ(scale, 1.0);
    EXPECT_DOUBLE_EQ(offset, 0.0);
    Impl::ScaleRange(-5000, -4999, 5, scale, offset);
    EXPECT_DOUBLE_EQ(scale, 0.1);
    EXPECT_DOUBLE_EQ(offset, -1000.0);

    // With no offset and step 1, a gap of 1e-11 counts as close and 1e-9 does not.
    EXPECT_TRUE(Impl::CloseTo(1.0, 1.0 + 1e-11, 0, 1));
    EXPECT_FALSE(Impl::CloseTo(1.0, 1.0 + 1e-9, 0, 1));
    EXPECT_TRUE(Impl::CloseTo(1e6, 1e6 + 1e-7, 1e6, 1e-3));  // tolerance grows with offset / step
    EXPECT_FALSE(Impl::CloseTo(0, 0.5, 1e300, 1e-300));      // but stays below one half
}

TEST(MathLib, SplitRange)
{
    // Returns n+1 evenly spaced points from the first bound to the second, descending when the
    // second is smaller; a negative count gives nothing and zero gives just the start.
    ExpectValues(MSplitRange(4, 0, 1), {0, 0.25, 0.5, 0.75, 1});
    ExpectValues(MSplitRange(2, 10, -10), {10, 0, -10});
    EXPECT_TRUE(MSplitRange(-1, 0, 1).empty());
    ExpectValues(MSplitRange(0, 3, 9), {3});
}

TEST(MathLib, LineIntersections)
{
    glm::vec2 out(42, 42);
    // The segments are treated as infinite lines: y = x and y = 2 - 0.5x meet at x = 4/3, outside
    // both segments.
    EXPECT_TRUE(MLineIntersect({0, 0}, {1, 1}, {0, 2}, {1, 1.5f}, out));  // lines, beyond the segments
    EXPECT_NEAR(out.x, 4.0f / 3.0f, 1e-5);
    EXPECT_NEAR(out.y, 4.0f / 3.0f, 1e-5);

    out = glm::vec2(42, 42);
    EXPECT_FALSE(MLineIntersect({0, 0}, {1, 1}, {0, 1}, {1, 2}, out));  // parallel
    // out keeps its sentinel when there is no intersection.
    EXPECT_EQ(out, glm::vec2(42, 42));

    EXPECT_TRUE(MLineSegIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}, out));
    EXPECT_NEAR(out.x, 1.0f, 1e-6);
    EXPECT_NEAR(out.y, 1.0f, 1e-6);

    out = glm::vec2(42, 42);
    EXPECT_FALSE(MLineSegIntersect({0, 0}, {1, 1}, {0, 2}, {1, 1.5f}, out));  // lines meet, segments do not
    EXPECT_FALSE(MLineSegIntersect({0, 0}, {1, 0}, {0, 1}, {1, 1}, out));     // parallel
    EXPECT_FALSE(MLineSegIntersect({0, 0}, {1, 0}, {2, 0}, {3, 0}, out));     // collinear
    // None of the three failing segment tests wrote to out.
    EXPECT_EQ(out, glm::vec2(42, 42));
    EXPECT_TRUE(MLineSegIntersect({0, 0}, {2, 0}, {1, 0}, {1, 5}, out));  // touching at an end point
    EXPECT_NEAR(out.x, 1.0f, 1e-6);
}

TEST(MathLib, EasingCurves)
{
    // Only sample points are pinned, so the shape of each curve between them can change without
    // this test noticing.
    EXPECT_EQ(MSharpBlend(0), 0.0f);
    EXPECT_NEAR(MSharpBlend(1), 1.0f, 1e-6);
    EXPECT_NEAR(MSharpBlend(-1), -1.0f, 1e-6);
    EXPECT_FLOAT_EQ(MSigmoid(1), 0.5f);
    EXPECT_FLOAT_EQ(MSigmoid(-3), -0.75f);
    EXPECT_FLOAT_EQ(MSharpRamp(1), 1.0f);
    EXPECT_NEAR(MSharpRamp(0), 0.0f, 1e-5);
}

TEST(MathLib, ConvertCharsToInt)
{
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    };
    // Only a leading minus is accepted, and scanning stops at the first non-digit once a digit is
    // seen ("12ab" gives 12). Empty text, a lone sign, a plus sign, leading space, and values
    // outside int are rejected, and out keeps 777.
    const Case cases[] = {
        {"0", true, 0},
        {"12ab", true, 12},
        {"-17", true, -17},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999", false, 0},  // also overflows 32 unsigned bits
        {"-", false, 0},
        {"", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"-x", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int out = 777;
        EXPECT_EQ(MConvertCharsToINT<int>(&out, c.text, strlen(c.text)), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : 777);
    }
    int out = 0;
    EXPECT_TRUE(MConvertCharsToINT<int>(&out, "12345", 3));  // bounded by length, not by the NUL
    EXPECT_EQ(out, 123);
}

TEST(MathLib, TextForms)
{
    // Components print with six significant digits, so 1234567 becomes 1.23457e+06, joined by
    // commas inside braces; an empty vector leaves the two spaces.
    EXPECT_EQ(GLMVectorToString(std::vector<glm::vec2>{{1, 2.5f}, {3, -4}}), "{ (1,2.5), (3,-4) }");
    EXPECT_EQ(GLMVectorToString(std::vector<glm::vec3>{{0.1f, 1234567.0f, 0}}), "{ (0.1,1.23457e+06,0) }");
    EXPECT_EQ(GLMVectorToString(std::vector<glm::vec2>{}), "{  }");

    // Only the shape is checked: two digits, separator, two digits, separator, four digits.
    EXPECT_TRUE(MatchesShape(CurrentDate("-"), "99-99-9999")) << CurrentDate("-");
    std::string dt = CurrentDateTime("/");
    EXPECT_TRUE(MatchesShape(dt.substr(0, 17), "99/99/9999 99:99 ")) << dt;
    EXPECT_GT(dt.size(), 17u) << dt;                    // followed by the AM/PM designator
    EXPECT_EQ(CurrentDate(std::string(100, '-')), "");  // does not fit the 80-byte buffer
}

TEST(MathLib, SortPermutation)
{
    std::vector<int> keys{3, 1, 2, 1, 3, 0};
    // p[i] is the index of the i-th smallest key. The two 1s at positions 1 and 3 come out in that
    // order, showing the sort is stable, and keys itself is not reordered.
    std::vector<size_t> p = MSortPermutation(keys, [](int a, int b) { return a < b; });
    EXPECT_EQ(p, (std::vector<size_t>{5, 1, 3, 2, 0, 4}));  // equal keys keep their order
    EXPECT_EQ(keys, (std::vector<int>{3, 1, 2, 1, 3, 0}));

    std::vector<std::string> items{"d", "b", "c", "b'", "d'", "a"};
    // Position i receives items[p[i]]; the primes mark which of the equal keys each item came
    // from.
    MApplyPermutationInPlace(items, p);
    EXPECT_EQ(items, (std::vector<std::string>{"a", "b", "b'", "c", "d", "d'"}));

    std::vector<int> none;
    // An empty vector with an empty permutation is left as it is.
    MApplyPermutationInPlace(none, {});
    EXPECT_TRUE(none.empty());
}

TEST(Beziers, PointClampsParameter)
{
    std::vector<glm::vec3> P{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 2}};
    // Tolerance 0 requires t = 0 to return the first control point exactly.
    ExpectVec(GetBezierPoint(P, 0), P[0], 0);
    ExpectVec(GetBezierPoint(P, 1), P[3], 1e-6f);
    // t is clamped to 0..1, so 2 gives the end point and -1 the start. At t = 0.5 a cubic is (P0 +
    // 3P1 + 3P2 + P3) / 8, which here is (16, 12, 5) / 8 = (2, 1.5, 0.625).
    ExpectVec(GetBezierPoint(P, 2), P[3], 1e-6f);
    ExpectVec(GetBezierPoint(P, -1), P[0], 0);
    ExpectVec(GetBezierPoint(P, 0.5f), {2.0f, 1.5f, 0.625f}, 1e-6f);
}

TEST(Beziers, InverseRecoversControlPoints)
{
    std::vector<glm::vec3> C{{0, 0, 0}, {10, 40, -5}, {60, -20, 5}, {80, 30, 0}};
    // Two interior points are sampled at known t values from the curve C, and the inverse must
    // rebuild all four control points within 1e-3; the last pair shows t1 need not be below t2.
    for (auto [t1, t2] : {std::pair{0.3f, 0.7f}, {0.1f, 0.9f}, {0.6f, 0.2f}})
    {
        SCOPED_TRACE(testing::Message() << t1 << " " << t2);
        std::vector<glm::vec3> pts{C[0], GetBezierPoint(C, t1), GetBezierPoint(C, t2), C[3]};
        std::vector<glm::vec3> got = InverseBezierWithT(pts, t1, t2);
        ASSERT_EQ(got.size(), 4u);
        for (int i = 0; i < 4; i++) ExpectVec(got[i], C[i], 1e-3f);
    }
}

TEST(Beziers, FitMinimized)
{
    glm::vec3 p0(1, 2, 3), d(0.5f, -1, 2);
    std::vector<glm::vec3> line{p0, p0 + d, p0 + 2.0f * d, p0 + 3.0f * d};
    float ratio = 0, unused = 123;
    // Four evenly spaced collinear points must give a ratio near 1, keep both end points exactly
    // and leave the third argument at 123.
    std::vector<glm::vec3> c = BezierFitMinimized(line, ratio, unused);
    EXPECT_NEAR(ratio, 1.0f, 1e-4f);
    EXPECT_EQ(unused, 123);
    ASSERT_EQ(c.size(), 4u);
    ExpectVec(c[0], line[0], 0);
    ExpectVec(c[3], line[3], 0);

    // A curved ramp: the fit passes through both interior points at some t in its grid.
    std::vector<glm::vec3> ramp{{0, 0, 0}, {20, 60, 10}, {70, 80, 40}, {100, 100, 100}};
    // For a curved input the ratio is at least 1, and sampling the fit at 1001 values of t must
    // come within 0.5 of each interior point.
    c = BezierFitMinimized(ramp, ratio, unused);
    EXPECT_GE(ratio, 1.0f);
    bool hits1 = false, hits2 = false;
    for (int i = 0; i <= 1000; i++)
    {
        glm::vec3 q = GetBezierPoint(c, i / 1000.0f);
        hits1 |= glm::length(q - ramp[1]) < 0.5f;
        hits2 |= glm::length(q - ramp[2]) < 0.5f;
    }
    EXPECT_TRUE(hits1);
    EXPECT_TRUE(hits2);
}
