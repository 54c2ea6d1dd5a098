/*
 * Evaluates cubic Bezier curves and fits one through four sample points. InverseBezierWithT solves
 * for the two inner control points, given the parameters at which the curve meets the middle
 * samples. BezierFitMinimized searches those parameters for the shortest control polygon.
 */
#include "foundation/Beziers.h"

glm::vec3 GetBezierPoint(std::vector<glm::vec3> P, float t)
{
    if (t > 1.0f) t = 1.0f;
    if (t < 0.0f) return P[0];
    float u = 1.0f - t;
    // These are the Bernstein weights; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    return u * u * u * P[0] + 3.0f * t * u * u * P[1] + 3.0f * t * t * u * P[2] + t * t * t * P[3];
}

std::vector<glm::vec3> InverseBezierWithT(const std::vector<glm::vec3>& pts, float t1, float t2)
{
    const glm::vec3 &p0 = pts[0], &q1 = pts[1], &q2 = pts[2], &p3 = pts[3];
    float u = 1.0f - t1, w = 1.0f - t2;
    float b1 = 3.0f * t1 * u * u, b2 = 3.0f * t2 * w * w;
    // Dividing each equation B(t) = q by 3tu² leaves c1 with coefficient 1, so subtracting the two
    // equations removes c1 and leaves c2 alone.
    glm::vec3 c2 = (q1 / b1 - q2 / b2 - p0 * (u / (3.0f * t1) - w / (3.0f * t2)) -
                    p3 * (t1 * t1 / (3.0f * u * u) - t2 * t2 / (3.0f * w * w))) /
                   (t1 / u - t2 / w);
    // c1 then follows from the first sample's equation.
    glm::vec3 c1 = (q1 - u * u * u * p0 - 3.0f * t1 * t1 * u * c2 - t1 * t1 * t1 * p3) / b1;
    return {p0, c1, c2, p3};
}

static float PolygonLength(const std::vector<glm::vec3>& c)
{
    return glm::length(c[1] - c[0]) + glm::length(c[2] - c[1]) + glm::length(c[3] - c[2]);
}

std::vector<glm::vec3> BezierFitMinimized(const std::vector<glm::vec3>& pts, float& ratio, float&)
{
    float bestT1 = 0.3f, bestLen = 100000.0f;
    // Fifteen t1 values, 0.3/14 apart, are tried with t2 held at 0.7. t2 is then swept with the
    // best t1, one coordinate at a time rather than jointly.
    for (int i = 0; i <= 14; i++)
    {
        float t1 = (float)i / 14.0f * 0.3f + 0.1f;
        float len = PolygonLength(InverseBezierWithT(pts, t1, 0.7f));
        if (len < bestLen) bestLen = len, bestT1 = t1;
    }
    float bestT2 = 0.6f;
    bestLen = 100000.0f;
    for (int j = 0; j <= 14; j++)
    {
        float t2 = (float)j / 14.0f * 0.3f + 0.6f;
        float len = PolygonLength(InverseBezierWithT(pts, bestT1, t2));
        if (len < bestLen) bestLen = len, bestT2 = t2;
    }
    // Both ends of the polygon are the chord's ends, so ratio is at least 1 whenever they differ.
    ratio = bestLen / glm::length(pts[0] - pts[3]);
    return InverseBezierWithT(pts, bestT1, bestT2);
}
