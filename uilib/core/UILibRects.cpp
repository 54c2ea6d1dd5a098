/*
 * Draws boxes into the current window's draw list: filled or outlined, square or rounded on all or
 * chosen corners, four-coloured, with a rectangular hole, and dashed. Corner choices arrive as
 * text of '0'/'1' characters, which UICornerBits turns into a number and UICornerFlags into Dear
 * ImGui rounding flags. The rotated variants note how many vertices the draw list holds, draw
 * normally, then turn only the vertices added since. Dashed outlines are built from UIDashedLine,
 * whose phase UIDashRectAni advances with wall-clock time.
 */
#include "uilib/UILibRects.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibPolygons.h"

#include <bitset>
#include <chrono>
#include <cmath>

namespace UILib
{

// Masks to four bits and shifts them onto Dear ImGui's corner flag bits; the text "1011" gives 11,
// rounding top-left, top-right and bottom-right. Dear ImGui reads a flag value with no corner bits
// as all corners, hence the explicit none flag for 0.
ImDrawFlags UICornerFlags(int corners)
{
    corners &= 15;
    return corners ? (corners << 4) : ImDrawFlags_RoundCornersNone;
}

int UICornerBits(const std::string& corners) { return (int)std::bitset<4>(corners).to_ulong(); }

// Plane rotation about pivot by angle in radians, applied in place to every vertex from first to
// the end of the buffer. Indices are untouched, so the shape keeps its triangles.
void UIRotateVertices(ImDrawList* dl, int first, const glm::vec2& pivot, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    for (int i = first; i < dl->VtxBuffer.Size; i++)
    {
        ImVec2& p = dl->VtxBuffer[i].pos;
        float x = p.x - pivot.x, y = p.y - pivot.y;
        p = ImVec2(pivot.x + x * c - y * s, pivot.y + x * s + y * c);
    }
}

static ImDrawList* DL() { return ImGui::GetWindowDrawList(); }

// With rounding 0 the corner flag has no effect, so this is a plain filled box.
void UIDrawBB(const ImRect& rect, unsigned int colour)
{
    DL()->AddRectFilled(rect.Min, rect.Max, Cl(colour), 0, ImDrawFlags_RoundCornersAll);
}

void UIDrawAlphaBB(const ImRect& rect, unsigned int colour, float alpha)
{
    DL()->AddRectFilled(rect.Min, rect.Max, ClWithAlpha(colour, alpha), 0, ImDrawFlags_RoundCornersAll);
}

void UIDrawRoundBB(const ImRect& rect, unsigned int colour, float rounding)
{
    DL()->AddRectFilled(rect.Min, rect.Max, Cl(colour), rounding, ImDrawFlags_RoundCornersAll);
}

void UIDrawAlphaRoundBB(const ImRect& rect, unsigned int colour, float alpha, float rounding)
{
    // Fully transparent boxes add no geometry.
    if (alpha <= 0) return;
    DL()->AddRectFilled(rect.Min, rect.Max, ClWithAlpha(colour, alpha), rounding,
                        ImDrawFlags_RoundCornersAll);
}

void UIDrawAlphaRoundCornerBB(const ImRect& rect, unsigned int colour, float alpha, float rounding,
                              std::string corners)
{
    if (alpha <= 0) return;
    ImDrawFlags flags = UICornerFlags(UICornerBits(corners));
    DL()->AddRectFilled(rect.Min, rect.Max, ClWithAlpha(colour, alpha), rounding, flags);
}

void UIDrawAlphaRoundBBRotated(const ImRect& rect, unsigned int colour, float alpha, float rounding,
                               const glm::vec2& pivot, float angle)
{
    if (alpha <= 0) return;
    // The vertex count is taken before drawing, so only this box's vertices turn; when the box is
    // skipped for zero alpha, nothing is rotated.
    int first = DL()->VtxBuffer.Size;
    UIDrawAlphaRoundBB(rect, colour, alpha, rounding);
    UIRotateVertices(DL(), first, pivot, angle);
}

void UIDrawAlphaBBRotated(const ImRect& rect, unsigned int colour, float alpha, const glm::vec2& pivot,
                          float angle)
{
    // This version has no alpha check, so it always adds the box and rotates it.
    int first = DL()->VtxBuffer.Size;
    UIDrawAlphaBB(rect, colour, alpha);
    UIRotateVertices(DL(), first, pivot, angle);
}

void UIDrawMultiColorBB(const ImRect& rect, std::vector<int> colours, std::vector<float> alphas)
{
    // Needs four colours and four alphas, used in the order top-left, top-right, bottom-right,
    // bottom-left; extra entries are ignored.
    if (colours.size() < 4 || alphas.size() < 4) return;
    ImU32 c[4];
    for (int i = 0; i < 4; i++) c[i] = ClWithAlpha((unsigned int)colours[i], alphas[i]);
    DL()->AddRectFilledMultiColor(rect.Min, rect.Max, c[0], c[1], c[2], c[3]);
}

void UIDrawAlphaBBWithCutout(const ImRect& rect, unsigned int colour, float alpha, const ImRect& cutout)
{
    const float x0 = rect.Min.x, y0 = rect.Min.y, x1 = rect.Max.x, y1 = rect.Max.y;
    float cx0 = cutout.Min.x, cy0 = cutout.Min.y, cx1 = cutout.Max.x, cy1 = cutout.Max.y;
    // Without strict overlap the whole box is drawn; when the cut-out covers the box, nothing is.
    if (!(y1 > cy0 && cy1 > y0 && x1 > cx0 && cx1 > x0))
    {
        DL()->AddRectFilled(rect.Min, rect.Max, ClWithAlpha(colour, alpha), 0, ImDrawFlags_RoundCornersAll);
        return;
    }
    if (x0 >= cx0 && y0 >= cy0 && cx1 >= x1 && cy1 >= y1) return;
    // Clamping keeps every piece below inside the box.
    cx0 = ImClamp(cx0, x0, x1);
    cx1 = ImClamp(cx1, x0, x1);
    cy0 = ImClamp(cy0, y0, y1);
    cy1 = ImClamp(cy1, y0, y1);

    auto box = [&](float a, float b, float c, float d) { UIDrawAlphaBB(ImRect(a, b, c, d), colour, alpha); };
    auto poly = [&](std::vector<glm::vec2> pts) { UIAddFilledAlphaPolyG(std::move(pts), colour, alpha); };
    // Each flag says the clamped cut-out reaches that edge of the box, within 0.01 pixel.
    const bool left = cx0 - x0<0.01f, right = cx1 - x1> - 0.01f;
    const bool top = cy0 - y0<0.01f, bottom = cy1 - y1> - 0.01f;

    // Each branch fills the box minus the cut-out with strips or an L-shaped six-point polygon
    // whose pieces only share edges, so alpha is never doubled. For a 0..100 box with a 40..60
    // cut-out touching no edge, the last branch draws the left column to 40, strips above and
    // below the hole, then the right column from 60.
    if (left && top)
    {
        // A cut-out spanning the full width from the top leaves only the strip below it; one
        // spanning the full height from the left leaves the strip to its right.
        if (right)
            box(x0, cy1, x1, y1);
        else if (bottom)
            box(cx1, y0, x1, y1);
        else
            poly({{cx1, cy1}, {cx1, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, cy1}});
    }
    else if (left)
    {
        // A cut-out on the left edge becomes an L shape if it also reaches the bottom, else a top
        // strip, the part to its right and a bottom strip; the right-edge branch mirrors this.
        if (bottom)
            poly({{cx1, cy0}, {x0, cy0}, {x0, y0}, {x1, y0}, {x1, y1}, {cx1, y1}});
        else
        {
            box(x0, y0, x1, cy0);
            box(cx1, cy0, x1, cy1);
            box(x0, cy1, x1, y1);
        }
    }
    else if (right)
    {
        if (top)
            poly({{cx0, cy1}, {x1, cy1}, {x1, y1}, {x0, y1}, {x0, y0}, {cx0, y0}});
        else if (bottom)
            poly({{cx0, cy0}, {cx0, y1}, {x0, y1}, {x0, y0}, {x1, y0}, {x1, cy0}});
        else
        {
            box(x0, y0, x1, cy0);
            box(x0, cy0, cx0, cy1);
            box(x0, cy1, x1, y1);
        }
    }
    else
    {
        box(x0, y0, cx0, y1);
        if (top)
            box(cx0, cy1, cx1, y1);
        else if (bottom)
            box(cx0, y0, cx1, cy0);
        else
        {
            box(cx0, y0, cx1, cy0);
            box(cx0, cy1, cx1, y1);
        }
        box(cx1, y0, x1, y1);
    }
}

void UIDrawBBOutline(const ImRect& rect, unsigned int colour, float thickness)
{
    if (thickness <= 0) return;
    DL()->AddRect(rect.Min, rect.Max, Cl(colour), 0, ImDrawFlags_RoundCornersNone, thickness);
}

void UIDrawAlphaBBOutline(const ImRect& rect, unsigned int colour, float thickness, float alpha)
{
    if (thickness <= 0 || alpha <= 0) return;
    DL()->AddRect(rect.Min, rect.Max, ClWithAlpha(colour, alpha), 0, ImDrawFlags_RoundCornersNone, thickness);
}

void UIDrawBBLocalOutline(const ImRect& rect, unsigned int colour, float thickness)
{
    if (thickness <= 0) return;
    // Takes a rectangle in window-local coordinates and shifts it by the current window's
    // position.
    ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    DL()->AddRect(ImVec2(rect.Min.x + p.x, rect.Min.y + p.y), ImVec2(rect.Max.x + p.x, rect.Max.y + p.y),
                  Cl(colour), 0, ImDrawFlags_RoundCornersNone, thickness);
}

void UIDrawRoundBBOutline(const ImRect& rect, unsigned int colour, float rounding, float thickness)
{
    if (thickness <= 0) return;
    DL()->AddRect(rect.Min, rect.Max, Cl(colour), rounding, ImDrawFlags_RoundCornersAll, thickness);
}

void UIDrawRoundBBOutlineCorner(const ImRect& rect, unsigned int colour, float rounding, float thickness,
                                std::string corners)
{
    if (thickness <= 0) return;
    DL()->AddRect(rect.Min, rect.Max, Cl(colour), rounding, UICornerFlags(UICornerBits(corners)), thickness);
}

void UIDrawRoundBBOutlineRotated(const ImRect& rect, unsigned int colour, float rounding, float thickness,
                                 const glm::vec2& pivot, float angle)
{
    if (thickness <= 0) return;
    int first = DL()->VtxBuffer.Size;
    UIDrawRoundBBOutline(rect, colour, rounding, thickness);
    UIRotateVertices(DL(), first, pivot, angle);
}

void UIDashedLine(const glm::vec2& start, const glm::vec2& end, float dash, float gap, float offset,
                  unsigned int colour, float thickness)
{
    if (thickness <= 0) return;
    // g is one dash plus one gap; offset is a fraction of g, so 0.5 shifts the pattern by half a
    // period.
    const float g = dash + gap, h = offset * g;
    glm::vec2 d = end - start;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero-length line or a non-positive period draws nothing; the negated comparisons also
    // reject NaN.
    if (!(len > 0) || !(g > 0)) return;
    const glm::vec2 u = d / len;
    // The run starts half a thickness before start and is one thickness longer than the line, so
    // dashes reach over both ends as square caps would.
    const float run = len + thickness;
    const glm::vec2 a = start - u * (thickness / 2);
    // Only whole periods count: a run of 42 with period 10 gives 4 dashes and leaves the rest
    // blank, and a run shorter than one period draws nothing.
    const int count = (int)(run / g);
    if (count < 1) return;
    // Points are window-local; the window position is added to each one.
    ImVec2 wp = ImGui::GetCurrentWindow()->Pos;
    const glm::vec2 w(wp.x, wp.y);
    const ImU32 col = Cl(colour);
    auto line = [&](glm::vec2 p, glm::vec2 q)
    { DL()->AddLine(ImVec2(p.x + w.x, p.y + w.y), ImVec2(q.x + w.x, q.y + w.y), col, thickness); };
    // When the phase pushes the first dash in past the gap, the tail of the dash before it shows
    // at the start. With dash 5, gap 5 and offset 0.8, h is 8, so a 3-pixel piece is drawn and the
    // dashes then start at 8, 18 and on.
    if (h > gap) line(a, a + u * (h - gap));
    for (int k = 0; k < count; k++)
    {
        float from = h + k * g;
        float length = dash;
        // Only the last dash is trimmed, to the end of the run.
        if (k == count - 1) length = std::min(dash, run - from);
        if (length <= 0) continue;  // a dash may not run backwards out of the line
        glm::vec2 s = a + u * from;
        line(s, s + u * length);
    }
}

static void DashedRect(const ImRect& rect, unsigned int colour, float thickness, float dash, float gap,
                       float offset)
{
    // Sides go clockwise on screen from the top-left corner, each restarting the pattern at its
    // own corner with the same phase.
    glm::vec2 p0(rect.Min.x, rect.Min.y), p1(rect.Max.x, rect.Min.y), p2(rect.Max.x, rect.Max.y),
        p3(rect.Min.x, rect.Max.y);
    UIDashedLine(p0, p1, dash, gap, offset, colour, thickness);
    UIDashedLine(p1, p2, dash, gap, offset, colour, thickness);
    UIDashedLine(p2, p3, dash, gap, offset, colour, thickness);
    UIDashedLine(p3, p0, dash, gap, offset, colour, thickness);
}

void UIDashRect(const ImRect& rect, unsigned int colour, float thickness)
{
    if (thickness <= 0) return;
    // Fixed 5-pixel dashes and gaps with no phase.
    DashedRect(rect, colour, thickness, 5, 5, 0);
}

void UIDashRectAni(const ImRect& rect, unsigned int colour, float thickness, float dash, float gap)
{
    if (thickness <= 0) return;
    // The start time is set on the first call and shared by every later call, so all animated
    // rectangles march in step.
    static const std::chrono::system_clock::time_point start = std::chrono::system_clock::now();
    double elapsed = std::chrono::duration<double>(std::chrono::system_clock::now() - start).count();
    // The phase moves one 1/60 step every 6.5 ms, a full period every 0.39 s; 0.2 s elapsed gives
    // 30 steps and offset 0.5.
    int steps = (int)std::floor((float)(elapsed / 0.0065));
    float offset = (float)(steps % 60) / 60.0f;
    DashedRect(rect, colour, thickness, dash, gap, offset);
}

}  // namespace UILib
