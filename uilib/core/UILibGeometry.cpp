/*
 * Rectangle and vector geometry for laying out and hit-testing widgets: boxes built from a
 * position and a size, conversion between window-local and screen coordinates through the current
 * Dear ImGui window's position, point-in-shape tests, fitting and scaling of boxes, rotation and
 * angles, segment intersection, clamping and console logging. Every function that reads the window
 * position through WindowPos or VecIsClipped needs a current window, while GetGlobalBB falls back
 * to no offset without one. The quad, line and chevron tests are all built on the cross-product
 * side test in VecInTriangle.
 */
#include "uilib/UILibGeometry.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace UILib
{

static ImVec2 WindowPos() { return ImGui::GetCurrentWindow()->Pos; }

// Width and height extend from the given corner; a negative size is not swapped.
ImRect GetBB(float x, float y, float w, float h) { return ImRect(x, y, x + w, y + h); }

ImRect GetGlobalBB(float x, float y, float w, float h)
{
    ImVec2 p(0, 0);
    // Without a context or a current window, the box stays untranslated.
    if (ImGui::GetCurrentContext() && GImGui->CurrentWindow) p = GImGui->CurrentWindow->Pos;
    return ImRect(x + p.x, y + p.y, x + p.x + w, y + p.y + h);
}

ImRect GetCenteredBB(float x, float y, float w, float h)
{
    ImVec2 p = WindowPos();
    float cx = x + p.x, cy = y + p.y;
    // (x, y) is the window-local centre: w = 10 at x = 50 spans 45..55 before the window offset is
    // added.
    return ImRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
}

ImRect GetGlobalFromP(float x0, float y0, float x1, float y1)
{
    ImVec2 p = WindowPos();
    return ImRect(x0 + p.x, y0 + p.y, x1 + p.x, y1 + p.y);
}

void BBToGlobal(ImRect& rect) { rect.Translate(WindowPos()); }

void BBToLocal(ImRect& rect)
{
    ImVec2 p = WindowPos();
    rect.Translate(ImVec2(-p.x, -p.y));
}

void VecToGlobal(glm::vec2& v)
{
    ImVec2 p = WindowPos();
    v += glm::vec2(p.x, p.y);
}

void VecToLocal(glm::vec2& v)
{
    ImVec2 p = WindowPos();
    v -= glm::vec2(p.x, p.y);
}

float YToGlobal(float y) { return y - WindowPos().y; }

glm::vec2 Pos(float x, float y, const ImVec2& offset) { return glm::vec2(x + offset.x, y + offset.y); }

ImRect VecBB(const glm::vec2& a, const glm::vec2& b) { return ImRect(a.x, a.y, b.x, b.y); }

bool VecInBB(const glm::vec2& p, const ImRect& r)
{
    // Half-open bounds: a point on a Min edge is inside and one on a Max edge is not, so two
    // adjacent boxes never both claim a point.
    return r.Min.x <= p.x && p.x < r.Max.x && r.Min.y <= p.y && p.y < r.Max.y;
}

bool VecInBBClip(const glm::vec2& p, const ImRect& r) { return VecInBB(p, r) && !VecIsClipped(p); }

// Tested against the current window's clip rectangle, which Dear ImGui keeps in screen
// coordinates.
bool VecIsClipped(const glm::vec2& p) { return !VecInBB(p, ImGui::GetCurrentWindow()->ClipRect); }

static float Cross(const glm::vec2& u, const glm::vec2& v) { return u.x * v.y - u.y * v.x; }

bool VecInTriangle(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c)
{
    // p is inside when it lies on the same side of every edge, whichever way the triangle winds.
    // AB and AC must disagree, because AC runs the other way round, and then BC must agree with
    // AB.
    bool sAB = Cross(b - a, p - a) > 0;
    bool sAC = Cross(c - a, p - a) > 0;
    if (sAC == sAB) return false;
    bool sBC = Cross(c - b, p - b) > 0;
    return sBC == sAB;
}

bool VecInQuad(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c,
               const glm::vec2& d)
{
    // Split along the diagonal from a to c, so the corners must be given in order around the quad.
    return VecInTriangle(p, a, b, c) || VecInTriangle(p, a, c, d);
}

bool VecInLine(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, float w)
{
    glm::vec2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero-length or NaN segment has no direction, so it hits nothing.
    if (!(len > 0)) return false;
    glm::vec2 n = glm::vec2(-d.y, d.x) / len;
    // n is the unit normal, so the quad reaches w out on each side of the segment and the band is
    // 2w wide.
    return VecInQuad(p, a + w * n, a - w * n, b - w * n, b + w * n);
}

bool VecInChevron(glm::vec2 p, ImRect r, float left, float right)
{
    float mid = (r.Min.y + r.Max.y) / 2;
    // A negative end cuts a notch: the straight body starts |left| inside the box, and the two
    // triangles below fill the corners beside the notch. A positive end keeps the full body and
    // adds a point out at r.Min.x - left, at mid-height.
    float xl = left < 0 ? r.Min.x - left : r.Min.x;
    float xr = right < 0 ? r.Max.x + right : r.Max.x;
    if (xl <= p.x && p.x < xr && r.Min.y <= p.y && p.y < r.Max.y) return true;
    glm::vec2 tl(r.Min.x, r.Min.y), bl(r.Min.x, r.Max.y), tr(r.Max.x, r.Min.y), br(r.Max.x, r.Max.y);
    if (left > 0 && VecInTriangle(p, tl, bl, {r.Min.x - left, mid})) return true;
    if (left < 0 && (VecInTriangle(p, tl, {r.Min.x - left, r.Min.y}, {r.Min.x - left, mid}) ||
                     VecInTriangle(p, bl, {r.Min.x - left, mid}, {r.Min.x - left, r.Max.y})))
        return true;
    // The right end mirrors the left: a positive value adds a point out at r.Max.x + right, and a
    // negative one notches inward.
    if (right > 0 && VecInTriangle(p, br, tr, {r.Max.x + right, mid})) return true;
    if (right < 0 && (VecInTriangle(p, tr, {r.Max.x + right, mid}, {r.Max.x + right, r.Min.y}) ||
                      VecInTriangle(p, br, {r.Max.x + right, r.Max.y}, {r.Max.x + right, mid})))
        return true;
    return false;
}

ImRect FitBoxinBB(const ImRect& box, const ImRect& bounds)
{
    ImRect r = box;
    FitBBinBB(r, bounds);
    return r;
}

void FitBBinBB(ImRect& box, const ImRect& bounds)
{
    float dx = 0, dy = 0;
    // A box wider than bounds is aligned to the Min edge, because that branch is tested first; the
    // same holds vertically.
    if (box.Min.x < bounds.Min.x)
        dx = bounds.Min.x - box.Min.x;
    else if (box.Max.x > bounds.Max.x)
        dx = bounds.Max.x - box.Max.x;
    if (box.Min.y < bounds.Min.y)
        dy = bounds.Min.y - box.Min.y;
    else if (box.Max.y > bounds.Max.y)
        dy = bounds.Max.y - box.Max.y;
    box.Translate(ImVec2(dx, dy));
}

ImRect RectFromAspect(int mode, const ImRect& source, const ImRect& target)
{
    // Mode 0 keeps target's height and sets the width from source's aspect, and any other mode
    // keeps the width and sets the height. A 4x3 source in a 30-high target gives a width of 40 in
    // mode 0.
    float aspect = source.GetWidth() / source.GetHeight();
    if (mode == 0)
        return ImRect(target.Min.x, target.Min.y, target.Min.x + aspect * target.GetHeight(), target.Max.y);
    return ImRect(target.Min.x, target.Min.y, target.Max.x, target.Min.y + target.GetWidth() / aspect);
}

ImRect UIGetUniformFitBB(const ImRect& rect, float w, float h)
{
    float a = w / h;
    ImRect r = rect;
    // The spare room is split evenly on the longer side, so the result keeps w/h and stays
    // centred: a 200x100 rect with w = h gets 50 of padding left and right, leaving a 100x100 box.
    if (rect.GetWidth() / a > rect.GetHeight())
    {
        float pad = (rect.GetWidth() - a * rect.GetHeight()) / 2;
        r.Min.x += pad;
        r.Max.x -= pad;
    }
    else
    {
        float pad = (rect.GetHeight() - rect.GetWidth() / a) / 2;
        r.Min.y += pad;
        r.Max.y -= pad;
    }
    return r;
}

void RescaleToFit(float& w, float& h, float maxW, float maxH)
{
    maxW = std::max(maxW, 0.0001f);
    maxH = std::max(maxH, 0.0001f);
    // Scales by whichever limit is tighter: fitting 200x100 into 100x100 compares 1 with 2, so f =
    // 100/200 = 0.5 and the result is 100x50. The floor on the limits keeps the aspect test from
    // dividing by zero.
    float f = (maxW / maxH >= w / h) ? maxH / h : maxW / w;
    w *= f;
    h *= f;
}

ImRect RescaleToFitBox(const ImRect& content, const ImRect& box, float& scale)
{
    float maxW = std::max(box.GetWidth(), 0.0001f);
    float maxH = std::max(box.GetHeight(), 0.0001f);
    float w = content.GetWidth(), h = content.GetHeight();
    // The factor is chosen as in RescaleToFit; the scaled content is then centred on box, and the
    // factor is returned through scale.
    scale = (maxW / maxH >= w / h) ? maxH / h : maxW / w;
    ImVec2 size(w * scale, h * scale);
    ImVec2 c = box.GetCenter();
    ImVec2 mn(c.x - size.x / 2, c.y - size.y / 2);
    return ImRect(mn, ImVec2(mn.x + size.x, mn.y + size.y));
}

void ScaleBB(ImRect& rect, float s)
{
    // Each edge moves out by (s - 1) of the full width or height: s = 1.5 on a 10-wide box moves
    // each side by 5, giving a width of 20.
    float dx = (s - 1) * rect.GetWidth(), dy = (s - 1) * rect.GetHeight();
    rect.Min.x -= dx;
    rect.Min.y -= dy;
    rect.Max.x += dx;
    rect.Max.y += dy;
}

void CollateBB(ImRect& rect)
{
    // Orders each axis so that Min <= Max.
    if (rect.Min.x > rect.Max.x) std::swap(rect.Min.x, rect.Max.x);
    if (rect.Min.y > rect.Max.y) std::swap(rect.Min.y, rect.Max.y);
}

bool BBIsSame(const ImRect& a, const ImRect& b)
{
    return a.Min.x == b.Min.x && a.Min.y == b.Min.y && a.Max.x == b.Max.x && a.Max.y == b.Max.y;
}

ImRect GetBoundingBB(const ImRect& rect, const glm::vec2& pivot, float angle)
{
    // Cosine and sine are computed once and shared by all four corners, each rotated about pivot;
    // the result is the axis-aligned box around the rotated corners.
    float c = std::cos(angle), s = std::sin(angle);
    glm::vec2 corners[4] = {{rect.Min.x, rect.Min.y},
                            {rect.Max.x, rect.Min.y},
                            {rect.Max.x, rect.Max.y},
                            {rect.Min.x, rect.Max.y}};
    ImRect out(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (glm::vec2& p : corners)
    {
        glm::vec2 q = UIRotate(p - pivot, c, s) + pivot;
        out.Add(ImVec2(q.x, q.y));
    }
    return out;
}

ImRect GetArcBoundingBB(const glm::vec2& centre, float radius, double a0, double a1)
{
    double lo = std::min(a0, a1), hi = std::max(a0, a1);
    auto at = [&](double a)
    { return ImVec2(centre.x + radius * (float)std::cos(a), centre.y + radius * (float)std::sin(a)); };
    // Because the box starts at the centre, it bounds the whole pie slice and not just the arc.
    ImRect box(ImVec2(centre.x, centre.y), ImVec2(centre.x, centre.y));
    box.Add(at(lo));
    box.Add(at(hi));
    const float q = (float)(IM_PI / 2);
    // The arc's axis extremes lie at multiples of pi/2; those within lo..hi are added, at most
    // four. For lo = 0.2 and hi = 2.0, first and last are both 1, so only the point at pi/2 is
    // added.
    double first = std::ceil(lo / q);
    double last = std::min(first + 3, std::floor(hi / q));
    for (double k = first; k <= last; k += 1) box.Add(at(k * q));
    return box;
}

glm::vec2 UIRotate(const glm::vec2& v, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    return glm::vec2((float)(v.x * c - v.y * s), (float)(v.x * s + v.y * c));
}

glm::vec2 UIRotate(const glm::vec2& v, float c, float s)
{
    return glm::vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

glm::vec2 UIRotate(const glm::vec2& v, const glm::vec2& pivot, double angle)
{
    return UIRotate(v - pivot, angle) + pivot;
}

// Clamped because rounding can push a normalised dot product just past ±1, where acos gives NaN.
static float SafeAcos(float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)); }

float UIGetVectorAngle(const glm::vec2& a, const glm::vec2& b)
{
    float la = std::sqrt(a.x * a.x + a.y * a.y), lb = std::sqrt(b.x * b.x + b.y * b.y);
    glm::vec2 na = a / la, nb = b / lb;
    // Unsigned angle from 0 to pi, with no sign for direction.
    return SafeAcos(na.x * nb.x + na.y * nb.y);
}

double UIGetAngle(const glm::vec2& v)
{
    // Results run from 0 to 2pi: (0, -1) gives acos(0) = pi/2, and because y < 0 the result
    // becomes 2pi - pi/2 = 3pi/2. Horizontal vectors are answered directly, without dividing by
    // the length.
    if (v.y == 0) return v.x < 0 ? IM_PI : 0.0;
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    float a = SafeAcos(v.x / len);
    return v.y < 0 ? 2 * IM_PI - a : (double)a;
}

glm::vec2 UIGetNormal(const glm::vec2& v) { return glm::vec2(-v.y, v.x); }

double UICrossProduct(const glm::vec2& a, const glm::vec2& b) { return Cross(a, b); }

bool UILineSegIntersect(const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& q1, const glm::vec2& q2,
                        glm::vec2& out)
{
    glm::vec2 d1 = p2 - p1, d2 = q2 - q1, e = p1 - q1;
    // Solves p1 + t·d1 = q1 + u·d2 with cross products. den is zero for parallel or collinear
    // segments, which report no intersection even when they overlap.
    float den = d2.y * d1.x - d2.x * d1.y;
    if (den == 0) return false;
    float u = (d1.x * e.y - d1.y * e.x) / den;
    float t = (d2.x * e.y - d2.y * e.x) / den;
    // Both parameters must lie in 0..1, end points included, for the point to be on both segments.
    if (u < 0 || u > 1 || t < 0 || t > 1) return false;
    out = p1 + t * d1;
    return true;
}

double ClipDouble(double v, double lo, double hi)
{
    double r = std::min(v, hi);
    // NaN would pass through min and max unchanged, so it is mapped to lo instead.
    if (std::isnan(v)) r = lo;
    return std::max(r, lo);
}

float ClipFloat(float v, float lo, float hi)
{
    float r = std::min(v, hi);
    if (std::isnan(v)) r = lo;
    return std::max(r, lo);
}

void LogPos(const std::string& label, const glm::vec2& p)
{
    // No separator follows the label, so the label carries its own.
    std::cout << label << p.x << ", " << p.y << "\n";
}

void LogBB(const ImRect& rect, bool newline)
{
    std::cout << "min(" << rect.Min.x << ", " << rect.Min.y << "), max(" << rect.Max.x << ", " << rect.Max.y
              << (newline ? ")\n" : ")");
}

}  // namespace UILib
