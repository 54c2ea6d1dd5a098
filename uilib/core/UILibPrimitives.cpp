/*
 * Writes coloured triangles and quads vertex by vertex into the current window's draw list, then
 * builds pie-shaped arcs and drop shadows out of them. UIAddTriPrim and UIAddQuadPrim reserve
 * space, write each vertex with its own colour and alpha, and append indices offset from the draw
 * list's running vertex index. Every shape below is a sequence of these calls. Arcs are fans of
 * segments, split into rings when the colour varies across an axis or along the radius. They end
 * in a one-pixel quad whose outer alpha is 0, so edges fade rather than step. Shadows use the same
 * fade-to-zero quads and fans around a rectangle.
 */
#include "uilib/UILibPrimitives.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibGeometry.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

// Every primitive goes to the draw list of the window being built, so these calls are valid only
// between a window's begin and end.
static ImDrawList* DL() { return ImGui::GetWindowDrawList(); }

// Must only be called for slots already reserved by PrimReserve; it fills one slot and advances
// the write pointer. The white-pixel UV makes the texture sample solid, so the vertex colour alone
// decides the pixel.
static void WriteVtx(ImDrawList* dl, const glm::vec2& p, ImU32 col)
{
    dl->_VtxWritePtr->pos = ImVec2(p.x, p.y);
    dl->_VtxWritePtr->uv = dl->_Data->TexUvWhitePixel;
    dl->_VtxWritePtr->col = col;
    dl->_VtxWritePtr++;
}

void UIAddTriPrim(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, int c0, int c1, int c2,
                  float a0, float a1, float a2)
{
    ImDrawList* dl = DL();
    // Indices are relative to _VtxCurrentIdx, which is read here and advanced by 3 at the end so
    // the next primitive's indices start after these vertices.
    const ImDrawIdx base = (ImDrawIdx)dl->_VtxCurrentIdx;
    dl->PrimReserve(3, 3);
    // Each corner carries its own colour and alpha, and the rasteriser interpolates between them
    // across the triangle.
    WriteVtx(dl, p0, ClWithAlpha((unsigned)c0, a0));
    WriteVtx(dl, p1, ClWithAlpha((unsigned)c1, a1));
    WriteVtx(dl, p2, ClWithAlpha((unsigned)c2, a2));
    for (ImDrawIdx i = 0; i < 3; i++) *dl->_IdxWritePtr++ = base + i;
    dl->_VtxCurrentIdx += 3;
}

void UIAddTriPrim(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, int colour, float alpha)
{
    UIAddTriPrim(p0, p1, p2, colour, colour, colour, alpha, alpha, alpha);
}

void UIAddQuadPrim(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3, int c0,
                   int c1, int c2, int c3, float a0, float a1, float a2, float a3)
{
    ImDrawList* dl = DL();
    const ImDrawIdx base = (ImDrawIdx)dl->_VtxCurrentIdx;
    dl->PrimReserve(6, 4);
    WriteVtx(dl, p0, ClWithAlpha((unsigned)c0, a0));
    WriteVtx(dl, p1, ClWithAlpha((unsigned)c1, a1));
    WriteVtx(dl, p2, ClWithAlpha((unsigned)c2, a2));
    WriteVtx(dl, p3, ClWithAlpha((unsigned)c3, a3));
    // Triangles (0,1,2) and (0,2,3) share the diagonal p0–p2, so the four points must be given in
    // order around the quad, in either direction.
    const ImDrawIdx order[6] = {0, 1, 2, 0, 2, 3};
    for (ImDrawIdx i : order) *dl->_IdxWritePtr++ = base + i;
    dl->_VtxCurrentIdx += 4;
}

// Unit direction at an angle, rounded to single precision.
static glm::vec2 Dir(double a) { return glm::vec2((float)std::cos(a), (float)std::sin(a)); }

// Filled fan with its one-pixel fringe fading outward.
static void FilledArc(const glm::vec2& centre, float radius, double start, double end, int colour,
                      float alpha, int segments)
{
    // Divides by segments, so callers pass only a positive count. The fan body stops half a pixel
    // inside the radius and the fringe runs one pixel further out: radius 10 gives solid fill to
    // 9.5 and a fade from 9.5 to 10.5.
    const double step = (end - start) / segments;
    const float r = radius - 0.5f;
    glm::vec2 d0 = Dir(start), p0 = centre + r * d0;
    for (int k = 1; k <= segments; k++)
    {
        glm::vec2 d1 = Dir(start + k * step), p1 = centre + r * d1;
        UIAddTriPrim(centre, p0, p1, colour, alpha);
        // Fringe quad with its inner edge at full alpha and its outer edge p+d at alpha 0, corners
        // ordered around the quad to suit UIAddQuadPrim's diagonal.
        UIAddQuadPrim(p0, p0 + d0, p1 + d1, p1, colour, colour, colour, colour, alpha, 0, 0, alpha);
        d0 = d1;
        p0 = p1;
    }
}

void UIDrawArcAlpha(const glm::vec2& centre, float radius, double start, double end, unsigned int colour,
                    bool filled, float alpha, float thickness, int segments)
{
    if (segments < 0) return;  // no rim of a negative point count
    // A zero count skips the fill, since FilledArc divides by it.
    if (filled && segments > 0) FilledArc(centre, radius, start, end, (int)colour, alpha, segments);
    if (thickness > 0)
    {
        // With 0 segments the step is 0 and the rim holds one point, which AddPolyline draws as
        // nothing. The rim sits on the same half-pixel-inset radius as the fill and is left open
        // (ImDrawFlags_None).
        const double step = segments > 0 ? (end - start) / segments : 0;
        const float r = radius - 0.5f;
        std::vector<ImVec2> rim;
        rim.reserve(segments + 1);
        for (int k = 0; k <= segments; k++)
        {
            glm::vec2 p = centre + r * Dir(start + k * step);
            rim.emplace_back(p.x, p.y);
        }
        DL()->AddPolyline(rim.data(), (int)rim.size(), ClWithAlpha(colour, alpha), ImDrawFlags_None,
                          thickness);
    }
}

// Axis gradient arc shared by both overloads; colourAt maps the position along the axis.
template <class F>
static void GradientArc(const glm::vec2& centre, float radius, double start, double end, F colourAt, int axis,
                        float alpha, int segments, int rings)
{
    // Any axis other than 1 is treated as 0, so the gradient runs along x; 1 runs along y.
    axis = axis == 1 ? 1 : 0;
    // Colour position is measured across the arc's bounding box, so t is 0 at the box's low edge
    // and 1 at its high edge whatever the arc's angles.
    const ImRect box = GetArcBoundingBB(centre, radius, start, end);
    const float lo = axis ? box.Min.y : box.Min.x;
    const float span = axis ? box.GetHeight() : box.GetWidth();
    // A box at most one pixel across the axis holds no useful gradient, so one quad fills the box
    // itself. Its corners a, b, c, d are top-left, top-right, bottom-right and bottom-left,
    // coloured first to last left to right for axis 0 or top to bottom for axis 1. This branch
    // runs even when segments is below 1.
    if (span <= 1)
    {
        const int first = colourAt(0.0f), last = colourAt(1.0f);
        glm::vec2 a(box.Min.x, box.Min.y), b(box.Max.x, box.Min.y), c(box.Max.x, box.Max.y),
            d(box.Min.x, box.Max.y);
        if (axis == 0)
            UIAddQuadPrim(a, b, c, d, first, last, last, first, alpha, alpha, alpha, alpha);
        else
            UIAddQuadPrim(a, b, c, d, first, first, last, last, alpha, alpha, alpha, alpha);
        return;
    }
    if (segments < 1) return;
    // Samples the colour at a vertex; a box spanning x 100 to 140 with axis 0 gives t = 0.75 for a
    // vertex at x 130.
    auto at = [&](const glm::vec2& q) { return colourAt(((axis ? q.y : q.x) - lo) / span); };
    // At least two rings, the outermost ending half a pixel inside the radius: radius 20.5 and 4
    // rings give ring radii 5, 10, 15, 20.
    const int n = std::max(rings, 2);
    const float ringStep = (radius - 0.5f) / n;
    const double step = (end - start) / segments;
    for (int k = 1; k <= segments; k++)
    {
        // Each segment is a wedge cut into a centre triangle and n−1 ring quads, each vertex
        // coloured by its own position. The gradient is therefore piecewise linear, and more rings
        // and segments follow colourAt more closely.
        const glm::vec2 d0 = Dir(start + (k - 1) * step), d1 = Dir(start + k * step);
        auto q0 = [&](int i) { return centre + d0 * (ringStep * i); };
        auto q1 = [&](int i) { return centre + d1 * (ringStep * i); };
        UIAddTriPrim(centre, q0(1), q1(1), at(centre), at(q0(1)), at(q1(1)), alpha, alpha, alpha);
        for (int i = 2; i <= n; i++)
            UIAddQuadPrim(q0(i - 1), q0(i), q1(i), q1(i - 1), at(q0(i - 1)), at(q0(i)), at(q1(i)),
                          at(q1(i - 1)), alpha, alpha, alpha, alpha);
        // The fringe keeps the outer ring's colours and fades alpha to 0 one pixel further out, as
        // in FilledArc.
        const int c0 = at(q0(n)), c1 = at(q1(n));
        UIAddQuadPrim(q0(n), q0(n) + d0, q1(n) + d1, q1(n), c0, c0, c1, c1, alpha, 0, 0, alpha);
    }
}

void UIDrawGradientArcAlpha(const glm::vec2& centre, float radius, double start, double end,
                            const std::vector<int>& colours, int axis, float alpha, int segments, int rings)
{
    // An empty list draws nothing. A single colour needs no gradient and uses the plain fan, which
    // ignores axis and rings.
    if (colours.empty()) return;
    if (colours.size() == 1)
    {
        if (segments > 0) FilledArc(centre, radius, start, end, colours[0], alpha, segments);
        return;
    }
    // UIGetBlendClr maps t in 0..1 across the list of colours.
    GradientArc(
        centre, radius, start, end, [&](float t) { return (int)UIGetBlendClr(colours, t); }, axis, alpha,
        segments, rings);
}

void UIDrawGradientArcAlpha(const glm::vec2& centre, float radius, double start, double end,
                            std::function<int(float)> colourAt, int axis, float alpha, int segments,
                            int rings)
{
    GradientArc(
        centre, radius, start, end, [&](float t) { return colourAt(t); }, axis, alpha, segments, rings);
}

void UIDrawRadialGradientArcAlpha(const glm::vec2& centre, float radius, double start, double end,
                                  std::vector<int> colours, std::vector<float> alphas, int segments,
                                  int rings)
{
    // Both lists are sampled by ring index rather than by screen position, so the first entry is
    // the centre and the last is the outer edge.
    if (colours.empty() || alphas.empty()) return;
    // The fade-out fringe is added only when the outer edge is visible; the rings then shrink by
    // half a pixel so the fringe ends half a pixel past radius.
    const bool fringe = alphas.back() > 0;
    if (fringe) radius -= 0.5f;
    if (segments < 1) return;
    const int n = std::max(rings, 2);
    // Unlike GradientArc, the rings here span the whole (possibly reduced) radius: radius 20, no
    // fringe and 4 rings give 5, 10, 15, 20.
    const float ringStep = radius / n;
    const double step = (end - start) / segments;
    std::vector<int> ringColour(n + 1);
    std::vector<float> ringAlpha(n + 1);
    // Colours and alphas are blended once per ring, not per vertex; with 2 rings the samples are
    // at t = 0, 0.5 and 1.
    for (int i = 0; i <= n; i++)
    {
        ringColour[i] = (int)UIGetBlendClr(colours, (float)i / n);
        ringAlpha[i] = UIGetBlendVal(alphas, (float)i / n);
    }
    for (int k = 1; k <= segments; k++)
    {
        const glm::vec2 d0 = Dir(start + (k - 1) * step), d1 = Dir(start + k * step);
        auto q0 = [&](int i) { return centre + d0 * (ringStep * i); };
        auto q1 = [&](int i) { return centre + d1 * (ringStep * i); };
        // The centre vertex takes the first list entries directly, while the first ring takes the
        // blended values.
        UIAddTriPrim(centre, q0(1), q1(1), colours[0], ringColour[1], ringColour[1], alphas[0], ringAlpha[1],
                     ringAlpha[1]);
        for (int i = 2; i <= n; i++)
            UIAddQuadPrim(q0(i - 1), q0(i), q1(i), q1(i - 1), ringColour[i - 1], ringColour[i], ringColour[i],
                          ringColour[i - 1], ringAlpha[i - 1], ringAlpha[i], ringAlpha[i], ringAlpha[i - 1]);
        if (fringe)
        {
            const int c = ringColour[n];
            UIAddQuadPrim(q0(n), q0(n) + d0, q1(n) + d1, q1(n), c, c, c, c, ringAlpha[n], 0, 0, ringAlpha[n]);
        }
    }
}

void UIDropShadow(const ImRect& rect, float spread, float alpha, int segments, unsigned int colour,
                  float offsetX, float offsetY)
{
    const float s = spread;
    const int c = (int)colour;
    // The filled core keeps the rectangle's max corner and moves only its min corner, by twice the
    // offset; every band and fan below hangs off this core.
    const ImRect k(rect.Min.x + 2 * offsetX, rect.Min.y + 2 * offsetY, rect.Max.x, rect.Max.y);
    DL()->AddRectFilled(k.Min, k.Max, ClWithAlpha(colour, alpha), 0, ImDrawFlags_RoundCornersNone);
    const float x0 = k.Min.x, y0 = k.Min.y, x1 = k.Max.x, y1 = k.Max.y;
    // Four edge bands reach spread pixels outward from the core's sides, at full alpha on the side
    // and 0 on the outer edge. Each lists the side first, then the outer edge in reverse, to
    // follow the quad's winding.
    UIAddQuadPrim({x0, y0}, {x1, y0}, {x1, y0 - s}, {x0, y0 - s}, c, c, c, c, alpha, alpha, 0, 0);
    UIAddQuadPrim({x1, y1}, {x0, y1}, {x0, y1 + s}, {x1, y1 + s}, c, c, c, c, alpha, alpha, 0, 0);
    UIAddQuadPrim({x0, y0}, {x0, y1}, {x0 - s, y1}, {x0 - s, y0}, c, c, c, c, alpha, alpha, 0, 0);
    UIAddQuadPrim({x1, y1}, {x1, y0}, {x1 + s, y0}, {x1 + s, y1}, c, c, c, c, alpha, alpha, 0, 0);
    // A negative count leaves the corners empty; zero still draws them, as traced below.
    if (segments < 0) return;

    const double quarter = IM_PI / 2;
    const double step = segments > 0 ? quarter / segments : 0;
    struct Fan
    {
        glm::vec2 corner;
        double start;
        bool bottomRight;
    };
    // Each corner's quarter turn faces away from the core in screen space (y down): top-left
    // sweeps π to 3π/2, bottom-right 0 to π/2, bottom-left π/2 to π, top-right 3π/2 to 2π.
    const Fan fans[4] = {{{x0, y0}, IM_PI, false},
                         {{x1, y1}, 0, true},
                         {{x0, y1}, quarter, false},
                         {{x1, y0}, 3 * quarter, false}};
    for (const Fan& f : fans)
    {
        auto point = [&](double a) { return f.corner + s * Dir(a); };
        // The bottom-right fan starts from its end point and carries half the alpha.
        glm::vec2 prev = f.bottomRight ? point(f.start + quarter) : point(f.start);
        const float centreAlpha = f.bottomRight ? alpha * 0.5f : alpha;
        // Each triangle runs from the corner at centreAlpha to two rim points at alpha 0. At k = 0
        // the other fans give a zero-area triangle because cur equals prev. The bottom-right fan's
        // first triangle instead spans the chord from its end point to its start point; with
        // segments 0, that chord triangle is all it draws.
        for (int k = 0; k <= segments; k++)
        {
            glm::vec2 cur = point(f.start + k * step);
            UIAddTriPrim(f.corner, cur, prev, c, c, c, centreAlpha, 0, 0);
            prev = cur;
        }
    }
}

void UIDropShadow(const ImRect& rect, float spread, float alpha, int rings, int segments, unsigned int colour,
                  float offsetX, float offsetY)
{
    const float s = spread;
    const int c = (int)colour;
    // Negative counts are treated as 0.
    const int n = std::max(rings, 0), m = std::max(segments, 0);
    // Here the offset moves the whole rectangle.
    const ImRect r(rect.Min.x + offsetX, rect.Min.y + offsetY, rect.Max.x + offsetX, rect.Max.y + offsetY);
    // Corner centres sit spread pixels inside the rectangle, so the innermost ring (radius s)
    // touches its edges and the filled outline covers it with corners rounded by s.
    const glm::vec2 centres[4] = {{r.Min.x + s, r.Min.y + s},
                                  {r.Max.x - s, r.Min.y + s},
                                  {r.Max.x - s, r.Max.y - s},
                                  {r.Min.x + s, r.Max.y - s}};
    // Ring alphas fall linearly from alpha to exactly 0 at ring n−1: n = 3 and alpha 0.6 give 0.6,
    // 0.3, 0. With n of 0 or 1 there is one entry and no bands are drawn.
    std::vector<float> a(std::max(n, 1));
    a[0] = alpha;
    for (int j = 1; j < n; j++) a[j] = a[j - 1] - alpha / (n - 1);

    std::vector<ImVec2> outline;
    // first keeps the very first column of ring points so the last band can close the loop; prev
    // holds the column before the current one.
    std::vector<glm::vec2> first, prev, cur(std::max(n, 1));
    const double step = m > 0 ? (IM_PI / 2) / m : 0;
    // Joins two neighbouring columns with one quad per pair of rings, taking alpha per ring so
    // each band fades outward.
    auto bands = [&](const std::vector<glm::vec2>& now, const std::vector<glm::vec2>& before)
    {
        for (int j = 0; j + 1 < n; j++)
            UIAddQuadPrim(now[j + 1], before[j + 1], before[j], now[j], c, c, c, c, a[j + 1], a[j + 1], a[j],
                          a[j]);
    };
    for (int corner = 0; corner < 4; corner++)
    {
        // Corner 0 sweeps −π to −π/2 (top-left on screen), and each next corner turns a further
        // quarter in the order of centres. Consecutive corners end and start on the same
        // direction, so the band joining them is a straight edge strip.
        const double a0 = -IM_PI + corner * (IM_PI / 2);
        for (int k = 0; k <= m; k++)
        {
            const glm::vec2 d = Dir(a0 + k * step);
            for (int j = 0; j < (int)cur.size(); j++)
                cur[j] = centres[corner] + (s + j * s / std::max(n, 1)) * d;
            // Only the innermost ring feeds the filled outline.
            outline.emplace_back(cur[0].x, cur[0].y);
            if (first.empty())
                first = cur;
            else if (n > 1)
                bands(cur, prev);
            prev = cur;
        }
    }
    // Closes the loop of bands between the last column of the last corner and the first column of
    // the first.
    if (n > 1) bands(first, prev);
    outline.push_back(outline.front());
    DL()->AddConvexPolyFilled(outline.data(), (int)outline.size(), ClWithAlpha(colour, alpha));
}

}  // namespace UILib
