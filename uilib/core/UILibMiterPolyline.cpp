/*
 * Strokes an open polyline as its own triangles through UIAddQuadPrim and UIAddTriPrim: a solid
 * core of half-width w, plus a Fringe-wide band on every outer edge whose alpha fades to zero.
 * UIDrawMiterPolyline skips repeated points, draws a start cap and carries a Run holding the start
 * points of the current straight stretch on its two edges. At each bend Join picks Miter,
 * Reversal, Cut or Bevel; that function emits the finished run's core and fringe and returns the
 * Run for the next segment. Straight continuations only lengthen the run, and the end cap emits
 * the last one.
 */
#include "uilib/UILibMiterPolyline.h"

#include "uilib/UILibGeometry.h"
#include "uilib/UILibPrimitives.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace UILib
{

namespace
{

using glm::vec2;

// Width of the fading band; it is also taken off the stroke thickness so core plus fringe stays
// close to it.
constexpr float Fringe = 1.2f;
// The sum of the reversed incoming and the outgoing directions is near zero only when the line
// carries straight on.
constexpr float StraightOn = 0.001f;     // both components of the sum of the two unit directions
constexpr double ReversalAngle = 0.008;  // half-angles below this double back
// Caps the inner fringe offset on bevels, which would grow as 1/sin of the half-angle.
constexpr float BevelFringeLimit = 2.4f;
// A corner fan's middle point sits at this fraction of its middle vector from the corner.
constexpr float FanReach = 0.75f;

// Rotates a direction a quarter turn: (1, 0) gives (0, 1).
vec2 NA(vec2 d) { return vec2(-d.y, d.x); }  // normal on a run's edge A
vec2 NB(vec2 d) { return -NA(d); }

// A point on a run's edge and its fringe point.
struct EdgePoint
{
    // F lies outward from P by the fringe width; alpha is full at P and zero at F.
    vec2 P, F;
};

struct Run
{
    EdgePoint A, B;  // start points
    // d is the run's unit direction; len is its length so far and grows over straight joints.
    vec2 d;
    double len;
};

struct Pen
{
    int colour;
    float alpha;

    void Quad(vec2 p0, vec2 p1, vec2 p2, vec2 p3) const
    {
        UIAddQuadPrim(p0, p1, p2, p3, colour, colour, colour, colour, alpha, alpha, alpha, alpha);
    }
    // Solid along p0-p1, fading to 0 at p2-p3.
    void FringeQuad(vec2 p0, vec2 p1, vec2 p2, vec2 p3) const
    {
        UIAddQuadPrim(p0, p1, p2, p3, colour, colour, colour, colour, alpha, alpha, 0, 0);
    }
    // Rounds the fringe around a corner with two triangles, solid at c and fading to zero at c +
    // Fringe * e1, the middle point and c + Fringe * e2.
    void Fan(vec2 c, vec2 e1, vec2 m, vec2 e2) const
    {
        const vec2 mid = c + FanReach * m;
        UIAddTriPrim(c, c + Fringe * e1, mid, colour, colour, colour, alpha, 0, 0);
        UIAddTriPrim(c, mid, c + Fringe * e2, colour, colour, colour, alpha, 0, 0);
    }
    // Uses e1 + e2 as the middle; for unit perpendicular e1 and e2 it has length √2, so the middle
    // point ends about 1.06 from the corner.
    void Fan(vec2 c, vec2 e1, vec2 e2) const { Fan(c, e1, e1 + e2, e2); }

    // Ae and Be are the run's end points on edges A and B; the core quad spans start to end, then
    // each edge gets a fringe quad.
    void EmitRun(const Run& run, const EdgePoint& Ae, const EdgePoint& Be) const
    {
        Quad(run.A.P, run.B.P, Be.P, Ae.P);
        FringeQuad(run.A.P, Ae.P, Ae.F, run.A.F);
        FringeQuad(Be.P, run.B.P, run.B.F, Be.F);
    }
};

// The next run starts at two points given per edge of the joint; they go to its edges A and
// B by the side of its centre line they lie on.
Run StartRun(vec2 P, vec2 d, double len, const EdgePoint& x, const EdgePoint& y)
{
    // The point lying farther along NA(d) from the centre line becomes edge A of the new run.
    const bool xIsA = glm::dot(x.P - P, NA(d)) >= glm::dot(y.P - P, NA(d));
    return Run{xIsA ? x : y, xIsA ? y : x, d, len};
}

// The unit direction across b that lies on the side n points to.
vec2 Across(vec2 b, vec2 n)
{
    // Example: b = (1, 0) gives NA(b) = (0, 1); with n = (0, -1) the result is (0, -1).
    const vec2 t = NA(b);
    return glm::dot(t, n) > 0 ? t : -t;
}

// A single segment drawn as a rectangle w on either side of its centre line, with fringe on all
// four sides and fans at all four corners; p0 differs from p1 because the caller skips repeats.
void TwoPoints(const Pen& pen, vec2 p0, vec2 p1, float w)
{
    const vec2 d = glm::normalize(p1 - p0), n = NA(d);
    const vec2 As = p0 + w * n, Bs = p0 - w * n, Ae = p1 + w * n, Be = p1 - w * n;
    pen.Quad(As, Bs, Be, Ae);
    pen.FringeQuad(As, Ae, Ae + Fringe * n, As + Fringe * n);
    pen.FringeQuad(Ae, Be, Be + Fringe * d, Ae + Fringe * d);
    pen.FringeQuad(Be, Bs, Bs - Fringe * n, Be - Fringe * n);
    pen.FringeQuad(Bs, As, As - Fringe * d, Bs - Fringe * d);
    pen.Fan(As, n, -d);
    pen.Fan(Bs, -d, -n);
    pen.Fan(Be, -n, d);
    pen.Fan(Ae, d, n);
}

struct Joint
{
    // b is the unit bisector of the reversed incoming direction and dOut, so it points into the
    // inside of the turn. h is half the angle between those two directions, L is the outgoing
    // length and c = w / cos h.
    vec2 P, dOut, b;
    double L, h, c;
    float w;
    int turn;       // +1 or -1
    bool innerIsA;  // the incoming run's edge A is on the inside of the turn
};

Run Miter(const Pen& pen, const Run& run, const Joint& j)
{
    // Both miter points lie w / sin h along the bisector. Example: a right-angle turn has h = 45°,
    // so with w = 1 they are √2 from P.
    const double k = 1 / std::sin(j.h);
    const EdgePoint in{j.P + float(j.w * k) * j.b, j.P + float(j.w * k) * j.b + float(Fringe * k) * j.b};
    const EdgePoint out{j.P - float(j.w * k) * j.b, j.P - float(j.w * k) * j.b - float(Fringe * k) * j.b};
    pen.EmitRun(run, j.innerIsA ? in : out, j.innerIsA ? out : in);
    return StartRun(j.P, j.dOut, j.L, in, out);
}

Run Bevel(const Pen& pen, const Run& run, const Joint& j)
{
    const double k = 1 / std::sin(j.h);
    // The inside of the turn is still mitred; only the outside is bevelled.
    const vec2 Min = j.P + float(j.w * k) * j.b;
    const EdgePoint in{Min, Min + std::min(float(Fringe * k), BevelFringeLimit) * j.b};
    const vec2 nIn = j.innerIsA ? NB(run.d) : NA(run.d);
    // The same inside-of-turn test as Join uses, applied to the outgoing direction.
    const bool outInnerIsA = glm::dot(j.b, NA(j.dOut)) > 0;
    const vec2 nOut = outInnerIsA ? NB(j.dOut) : NA(j.dOut);
    // Points c across the bisector lie exactly w from each centre line: Oin on the incoming run's
    // outer edge and Oout on the outgoing run's.
    const vec2 Oin = j.P + float(j.c) * Across(j.b, nIn);
    const vec2 t = Across(j.b, nOut), Oout = j.P + float(j.c) * t;
    const EdgePoint outEnd{Oin, Oin + Fringe * nIn};
    pen.EmitRun(run, j.innerIsA ? in : outEnd, j.innerIsA ? outEnd : in);

    // The turn's sign decides which of Oin and Oout comes first in the bevel triangle, its fringe
    // quad and the fans.
    const bool inFirst = j.turn < 0;
    const vec2 U = inFirst ? Oin : Oout, V = inFirst ? Oout : Oin;
    UIAddTriPrim(Min, U, V, pen.colour, pen.alpha);
    // The bevel's outer edge U-V fades outward, away from the bisector.
    pen.FringeQuad(V, U, U - Fringe * j.b, V - Fringe * j.b);
    const vec2 uOuter = inFirst ? nIn : t, uMid = (inFirst ? nIn : nOut) - j.b;
    const vec2 vOuter = inFirst ? t : nIn, vMid = (inFirst ? nOut : nIn) - j.b;
    pen.Fan(U, uOuter, uMid, -j.b);
    pen.Fan(V, -j.b, vMid, vOuter);
    return StartRun(j.P, j.dOut, j.L, in, EdgePoint{Oout, Oout + Fringe * t});
}

// The points where the cut line through the joint meets the incoming run's edges A and B.
void CutPoints(const Run& run, const Joint& j, EdgePoint& CA, EdgePoint& CB)
{
    // The cut line is perpendicular to the bisector through P; at ±c along it, it meets the
    // incoming run's edges A and B.
    const vec2 tA = Across(j.b, NA(run.d));
    CA.P = j.P + float(j.c) * tA;
    CB.P = j.P - float(j.c) * tA;
    CA.F = CA.P + Fringe * NA(run.d);
    CB.F = CB.P + Fringe * NB(run.d);
}

Run Cut(const Pen& pen, const Run& run, const Joint& j)
{
    EdgePoint CA, CB;
    CutPoints(run, j, CA, CB);
    // Both edges of the incoming run end on the cut line; the cut itself gets a fringe and corner
    // fans, and the next run starts from the same two points.
    pen.EmitRun(run, CA, CB);
    pen.FringeQuad(CA.P, CB.P, CB.P - Fringe * j.b, CA.P - Fringe * j.b);
    pen.Fan(CB.P, NB(run.d), NB(run.d) - j.b, -j.b);
    pen.Fan(CA.P, -j.b, NB(j.dOut) - j.b, NA(run.d));
    return StartRun(j.P, j.dOut, j.L, CA, CB);
}

// Doubling back: the stretch before is drawn only where the return does not cover it.
Run Reversal(const Pen& pen, const Run& run, const Joint& j)
{
    EdgePoint CA, CB;
    CutPoints(run, j, CA, CB);
    // Nearly doubling back, the return covers the incoming stretch when it is at least as long;
    // only a longer incoming stretch is drawn.
    if (run.len > j.L)
    {
        pen.EmitRun(run, CA, CB);
        pen.FringeQuad(CA.P, CB.P, CB.P - Fringe * j.b, CA.P - Fringe * j.b);
        pen.Fan(CB.P, NB(run.d), -j.b);
        pen.Fan(CA.P, -j.b, NA(run.d));
    }
    return StartRun(j.P, j.dOut, j.L, CA, CB);
}

Run Join(const Pen& pen, const Run& run, vec2 P, vec2 dOut, double L, float w, double miterLimit)
{
    const vec2 r = -run.d;
    Joint j;
    j.P = P;
    j.dOut = dOut;
    j.L = L;
    j.w = w;
    // r + dOut is never zero here, because the caller handles straight-on joints before calling
    // Join.
    j.b = glm::normalize((r + dOut) / 2.0f);
    j.h = UIGetVectorAngle(r, dOut) / 2.0;
    // The sign of the 2D cross product of r and dOut gives the side the line turns to.
    j.turn = r.x * dOut.y - r.y * dOut.x >= 0 ? 1 : -1;
    j.c = w / std::cos(j.h);
    j.innerIsA = glm::dot(j.b, NA(run.d)) > 0;
    // The inner miter point lies w / tan h from P along each segment, so it fits inside both only
    // when h ≥ atan(w / shorter length). Example: w = 2 and a shorter length of 4 give atan(0.5),
    // about 0.46 rad.
    const double limit = std::atan(w / std::min(L, run.len));
    // A larger half-angle is a gentler turn: mitre when h clears both limits; otherwise
    // near-reversals go to Reversal, joints whose inner point would overrun a segment are cut, and
    // the rest are bevelled.
    if (j.h >= miterLimit && j.h >= limit) return Miter(pen, run, j);
    if (j.h < ReversalAngle) return Reversal(pen, run, j);
    if (j.h < limit) return Cut(pen, run, j);
    return Bevel(pen, run, j);
}

}  // namespace

void UIDrawMiterPolyline(const std::vector<glm::vec2>& points, int colour, float alpha, float thickness,
                         double miterLimit)
{
    // Repeated points have no direction: the stroke runs over the distinct ones.
    auto next = [&](size_t i)
    {
        size_t j = i + 1;
        while (j < points.size() && points[j] == points[i]) j++;
        return j;
    };
    if (points.empty()) return;
    size_t prev = 0, cur = next(0);
    if (cur >= points.size()) return;
    const Pen pen{colour, alpha};
    // Example: thickness 3 gives w = (3 - 1.2) / 2 = 0.9; any thickness below Fringe gives 0,
    // leaving only the fringe.
    const float w = std::max((thickness - Fringe) * 0.5f, 0.0f);
    // With exactly two distinct points there is no joint, and TwoPoints draws the whole stroke.
    if (next(cur) >= points.size())
    {
        TwoPoints(pen, points[prev], points[cur], w);
        return;
    }

    vec2 d = glm::normalize(points[cur] - points[prev]), n = NA(d);
    const vec2 As = points[prev] + w * n, Bs = points[prev] - w * n;
    // The start cap: a fringe behind the first point and fans at its two corners; the core is left
    // to the first run.
    pen.FringeQuad(Bs, As, As - Fringe * d, Bs - Fringe * d);
    pen.Fan(As, n, -d);
    pen.Fan(Bs, -d, -n);
    Run run{{As, As + Fringe * n}, {Bs, Bs - Fringe * n}, d, glm::length(points[cur] - points[prev])};

    // prev trails cur, so the end cap below takes its direction from the last two distinct points.
    for (size_t after = next(cur); after < points.size(); prev = cur, cur = after, after = next(cur))
    {
        const vec2 P = points[cur], dOut = glm::normalize(points[after] - P);
        const double L = glm::length(points[after] - P);
        const vec2 r = -run.d;
        // r + dOut near zero means dOut nearly equals run.d; the run keeps its start points, so
        // one quad later covers both segments.
        if (std::fabs(r.x + dOut.x) < StraightOn && std::fabs(r.y + dOut.y) < StraightOn)
            run.len += L;
        else
            run = Join(pen, run, P, dOut, L, w, miterLimit);
    }

    d = glm::normalize(points[cur] - points[prev]);
    n = NA(d);
    const vec2 Ae = points[cur] + w * n, Be = points[cur] - w * n;
    // The last run ends square at the final point, followed by a fringe beyond it and corner fans.
    pen.EmitRun(run, {Ae, Ae + Fringe * n}, {Be, Be - Fringe * n});
    pen.FringeQuad(Ae, Be, Be + Fringe * d, Ae + Fringe * d);
    pen.Fan(Be, -n, d);
    pen.Fan(Ae, d, n);
}

}  // namespace UILib
