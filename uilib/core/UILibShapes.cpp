/*
 * Draws lines, rectangles, circles, triangles, chevrons, an arrow and gradient boxes into the
 * current Dear ImGui window. Window-local entry points add the window's Pos through WP and then
 * reach the same drawing as their Global counterparts, sharing static helpers such as Box and
 * Circle; Gradient adds the offset itself. Most shapes go straight to the window's draw list
 * through DL. The chevron box is built from UIDrawAlphaBB and UIAddTriPrim instead. The angled
 * lines hand the vertices they have just added to UIRotateVertices.
 */
#include "uilib/UILibShapes.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"

#include <cctype>
#include <cmath>

namespace UILib
{

// Fetched afresh on each call, so shapes land in whichever window is current at the moment they
// are drawn.
static ImDrawList* DL() { return ImGui::GetWindowDrawList(); }

// This is the window's outer top-left in screen space, title bar included. Local (0,0) is
// therefore that corner, not the content area or the cursor.
static ImVec2 WP() { return ImGui::GetCurrentWindow()->Pos; }

void UIAddLine(float x0, float y0, float x1, float y1, unsigned int colour, float thickness)
{
    ImVec2 p = WP();
    // Both ends move by the same window offset, so the line keeps its length and direction.
    UIAddGlobalLine(x0 + p.x, y0 + p.y, x1 + p.x, y1 + p.y, colour, thickness);
}

void UIAddLineAlpha(float x0, float y0, float x1, float y1, unsigned int colour, float thickness, float alpha)
{
    ImVec2 p = WP();
    UIAddGlobalLineAlpha(x0 + p.x, y0 + p.y, x1 + p.x, y1 + p.y, colour, thickness, alpha);
}

void UIAddGlobalLine(float x0, float y0, float x1, float y1, unsigned int colour, float thickness)
{
    DL()->AddLine(ImVec2(x0, y0), ImVec2(x1, y1), Cl(colour), thickness);
}

void UIAddGlobalLineAlpha(float x0, float y0, float x1, float y1, unsigned int colour, float thickness,
                          float alpha)
{
    DL()->AddLine(ImVec2(x0, y0), ImVec2(x1, y1), ClWithAlpha(colour, alpha), thickness);
}

void UIAddGlobalLineAngled(float x0, float y0, float x1, float y1, unsigned int colour, float thickness,
                           const glm::vec2& pivot, float angle)
{
    // The vertex count before drawing marks where this line's vertices begin, so only vertices
    // from index first onward are passed to UIRotateVertices.
    int first = DL()->VtxBuffer.Size;
    UIAddGlobalLine(x0, y0, x1, y1, colour, thickness);
    UIRotateVertices(DL(), first, pivot, angle);
}

void UIAddGlobalLineAngledAlpha(float x0, float y0, float x1, float y1, unsigned int colour, float thickness,
                                const glm::vec2& pivot, float angle, float alpha)
{
    // Same index capture as the opaque form; alpha changes only the colour, not which vertices are
    // rotated.
    int first = DL()->VtxBuffer.Size;
    UIAddGlobalLineAlpha(x0, y0, x1, y1, colour, thickness, alpha);
    UIRotateVertices(DL(), first, pivot, angle);
}

// Filled boxes use filledCorners and outlines use outlineCorners; thickness is read only for
// outlines.
static void Box(float x, float y, float w, float h, ImU32 col, bool filled, float thickness, float rounding,
                ImDrawFlags filledCorners, ImDrawFlags outlineCorners)
{
    // Size becomes the far corner: x 10, y 20, w 30, h 5 spans (10,20) to (40,25).
    ImVec2 a(x, y), b(x + w, y + h);
    if (filled)
        DL()->AddRectFilled(a, b, col, rounding, filledCorners);
    else
        DL()->AddRect(a, b, col, rounding, outlineCorners, thickness);
}

void UIAddRect(float x, float y, float w, float h, unsigned int colour, bool filled, float thickness)
{
    ImVec2 p = WP();
    // Rounding 0 draws square corners, so the corner flags passed here change nothing visible.
    Box(x + p.x, y + p.y, w, h, Cl(colour), filled, thickness, 0, ImDrawFlags_RoundCornersAll,
        ImDrawFlags_RoundCornersNone);
}

void UIAddRectAlpha(float x, float y, float w, float h, unsigned int colour, bool filled, float thickness,
                    float alpha)
{
    ImVec2 p = WP();
    Box(x + p.x, y + p.y, w, h, ClWithAlpha(colour, alpha), filled, thickness, 0, ImDrawFlags_RoundCornersAll,
        ImDrawFlags_RoundCornersNone);
}

void UIAddRoundRect(float x, float y, float w, float h, unsigned int colour, bool filled, float thickness,
                    float rounding)
{
    // Forwards a corner mask of 15 to the overload that turns the mask into flags through
    // UICornerFlags.
    UIAddRoundRect(x, y, w, h, colour, filled, thickness, rounding, 15);
}

void UIAddRoundRect(float x, float y, float w, float h, unsigned int colour, bool filled, float thickness,
                    float rounding, int corners)
{
    ImVec2 p = WP();
    // The same flags serve both the fill and the outline, unlike the square rectangles above.
    ImDrawFlags f = UICornerFlags(corners);
    Box(x + p.x, y + p.y, w, h, Cl(colour), filled, thickness, rounding, f, f);
}

void UIAddAlphaRoundRect(float x, float y, float w, float h, unsigned int colour, float alpha, bool filled,
                         float thickness, float rounding)
{
    UIAddAlphaRoundRect(x, y, w, h, colour, alpha, filled, thickness, rounding, 15);
}

void UIAddAlphaRoundRect(float x, float y, float w, float h, unsigned int colour, float alpha, bool filled,
                         float thickness, float rounding, int corners)
{
    ImVec2 p = WP();
    // Shifts to screen space and reuses the global form, so the two differ only by the window
    // offset.
    UIAddGlobalAlphaRoundRect(x + p.x, y + p.y, w, h, colour, alpha, filled, thickness, rounding, corners);
}

void UIAddGlobalAlphaRoundRect(float x, float y, float w, float h, unsigned int colour, float alpha,
                               bool filled, float thickness, float rounding, int corners)
{
    ImDrawFlags f = UICornerFlags(corners);
    Box(x, y, w, h, ClWithAlpha(colour, alpha), filled, thickness, rounding, f, f);
}

void UIAddRoundCornerRect(float x, float y, float w, float h, unsigned int colour, bool filled,
                          float thickness, float rounding, std::string corners)
{
    // UICornerBits turns the corner string into the integer mask, which then takes the usual
    // integer path.
    UIAddRoundRect(x, y, w, h, colour, filled, thickness, rounding, UICornerBits(corners));
}

void UIAddBorderRect(float x, float y, float w, float h, unsigned int fill, unsigned int border,
                     float thickness)
{
    ImVec2 p = WP();
    ImVec2 a(x + p.x, y + p.y), b(x + p.x + w, y + p.y + h);
    // The fill goes first so that the border, drawn afterwards, sits on top of its edge.
    DL()->AddRectFilled(a, b, Cl(fill), 0, ImDrawFlags_RoundCornersAll);
    DL()->AddRect(a, b, Cl(border), 0, ImDrawFlags_RoundCornersNone, thickness);
}

// Dear ImGui 1.86 picks its own segment count for 0 and clamps 1 and 2 up to 3; here a
// circle of fewer than 3 segments draws nothing.
static void Circle(ImVec2 c, float radius, ImU32 col, bool filled, float thickness, int segments)
{
    if (segments < 3) return;
    if (filled)
        DL()->AddCircleFilled(c, radius, col, segments);
    else
        DL()->AddCircle(c, radius, col, segments, thickness);
}

void UIAddCircle(float x, float y, float radius, unsigned int colour, bool filled, float thickness,
                 int segments)
{
    ImVec2 p = WP();
    Circle(ImVec2(x + p.x, y + p.y), radius, Cl(colour), filled, thickness, segments);
}

void UIAddGlobalCircle(float x, float y, float radius, unsigned int colour, bool filled, float thickness,
                       int segments)
{
    Circle(ImVec2(x, y), radius, Cl(colour), filled, thickness, segments);
}

void UICircleGlobal(const ImVec2& centre, float radius, unsigned int colour, bool filled, float thickness,
                    int segments)
{
    Circle(centre, radius, Cl(colour), filled, thickness, segments);
}

void UIAddAlphaCircle(float x, float y, float radius, unsigned int colour, bool filled, float alpha,
                      float thickness, int segments)
{
    ImVec2 p = WP();
    Circle(ImVec2(x + p.x, y + p.y), radius, ClWithAlpha(colour, alpha), filled, thickness, segments);
}

void UIAddGlobalCircleAlpha(float x, float y, float radius, unsigned int colour, bool filled, float alpha,
                            float thickness, int segments)
{
    Circle(ImVec2(x, y), radius, ClWithAlpha(colour, alpha), filled, thickness, segments);
}

// Equilateral triangle on a circle, apex first, angles in degrees (single precision).
static void CircleTriangle(float cx, float cy, float radius, const float (&deg)[3], unsigned int colour)
{
    ImVec2 p[3];
    for (int i = 0; i < 3; i++)
    {
        // Screen y grows downward, so 90 degrees lies below the centre. With radius 10 at (0,0),
        // the DownDeg table gives (0,10), (-8.66,-5) and (8.66,-5).
        float a = deg[i] * (float)IM_PI / 180.0f;
        p[i] = ImVec2(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    DL()->AddTriangleFilled(p[0], p[1], p[2], Cl(colour));
}

// Each table starts at the apex and steps 120 degrees the same way round, so all three triangles
// share one winding.
static const float DownDeg[3] = {90, 210, 330};
static const float RightDeg[3] = {0, 120, 240};
static const float LeftDeg[3] = {180, 300, 60};

void UIAddTriangle(float x, float y, float radius, bool down, unsigned int colour)
{
    ImVec2 p = WP();
    // Down takes precedence; otherwise the apex points right, and UIAddFlipTriangle differs only
    // by pointing left.
    CircleTriangle(x + p.x, y + p.y, radius, down ? DownDeg : RightDeg, colour);
}

void UIAddFlipTriangle(float x, float y, float radius, bool down, unsigned int colour)
{
    ImVec2 p = WP();
    CircleTriangle(x + p.x, y + p.y, radius, down ? DownDeg : LeftDeg, colour);
}

void UIAddTriangleGlobal(float x, float y, float radius, bool down, unsigned int colour)
{
    CircleTriangle(x, y, radius, down ? DownDeg : RightDeg, colour);
}

static void BoxTriangle(const glm::vec2& c, float width, float height, char direction, ImU32 col)
{
    // Up and down lay width across x and height along y. For 'l' and 'r' the roles swap: height
    // runs along x from base to tip and width along y.
    const float hw = width / 2, hh = height / 2;
    ImVec2 a, b, d;
    // The cast to unsigned char keeps tolower defined for negative char values.
    switch (std::tolower((unsigned char)direction))
    {
        case 'd':
            a = {c.x - hw, c.y - hh}, b = {c.x + hw, c.y - hh}, d = {c.x, c.y + hh};
            break;
        case 'l':
            // Example: centre (0,0), width 10, height 6 and 'l' give the tip (-3,0) and the base
            // corners (3,-5) and (3,5).
            a = {c.x - hh, c.y}, b = {c.x + hh, c.y - hw}, d = {c.x + hh, c.y + hw};
            break;
        case 'r':
            a = {c.x - hh, c.y - hw}, b = {c.x + hh, c.y}, d = {c.x - hh, c.y + hw};
            break;
        default:
            a = {c.x - hw, c.y + hh}, b = {c.x, c.y - hh}, d = {c.x + hw, c.y + hh};
            break;
    }
    DL()->AddTriangleFilled(a, b, d, col);
}

void UIAddTriangleGlobal(const glm::vec2& centre, float width, float height, char direction, int colour)
{
    // The int colour is converted to unsigned, which keeps its bit pattern, before it is turned
    // into a draw colour.
    BoxTriangle(centre, width, height, direction, Cl((unsigned)colour));
}

void UIAddTriangleGlobalAlpha(const glm::vec2& centre, float width, float height, char direction, int colour,
                              float alpha)
{
    BoxTriangle(centre, width, height, direction, ClWithAlpha((unsigned)colour, alpha));
}

void UIAddChevronLeft(const ImRect& rect, unsigned int colour, float alpha, float thickness)
{
    float ym = (rect.Min.y + rect.Max.y) / 2;
    // An open three-point polyline, with no closing flag, runs from the top-right corner to the
    // middle of the left edge and back to the bottom-right corner.
    ImVec2 p[3] = {{rect.Max.x, rect.Min.y}, {rect.Min.x, ym}, {rect.Max.x, rect.Max.y}};
    DL()->AddPolyline(p, 3, ClWithAlpha(colour, alpha), ImDrawFlags_None, thickness);
}

void UIAddChevronRight(const ImRect& rect, unsigned int colour, float alpha, float thickness)
{
    float ym = (rect.Min.y + rect.Max.y) / 2;
    // Mirror of the left chevron: the point sits at the middle of the right edge.
    ImVec2 p[3] = {{rect.Min.x, rect.Min.y}, {rect.Max.x, ym}, {rect.Min.x, rect.Max.y}};
    DL()->AddPolyline(p, 3, ClWithAlpha(colour, alpha), ImDrawFlags_None, thickness);
}

void UIAddChevron(ImRect rect, unsigned int colour, float alpha, float left, float right)
{
    const float x0 = rect.Min.x, y0 = rect.Min.y, x1 = rect.Max.x, y1 = rect.Max.y, ym = (y0 + y1) / 2;
    const int c = (int)colour;
    // A notch eats into the box, so the body starts the notch depth further in on that side. A tip
    // sits outside the box and leaves the body at full width. Example: x0 0, x1 100 and left -10
    // make the body start at x 10.
    UIDrawAlphaBB(ImRect(left < 0 ? x0 - left : x0, y0, right < 0 ? x1 + right : x1, y1), colour, alpha);
    // A positive left adds one triangle from the left edge out to a tip at x0-left on the middle
    // row. A zero on either side adds neither tip nor notch.
    if (left > 0)
        UIAddTriPrim({x0, y0}, {x0, y1}, {x0 - left, ym}, c, alpha);
    else if (left < 0)
    {
        // These two triangles fill the strip from x0 to x0-left above and below a V whose apex is
        // (x0-left, ym), leaving the notch open.
        UIAddTriPrim({x0, y0}, {x0 - left, y0}, {x0 - left, ym}, c, alpha);
        UIAddTriPrim({x0, y1}, {x0 - left, ym}, {x0 - left, y1}, c, alpha);
    }
    // The right side mirrors the left, with the tip at x1+right.
    if (right > 0)
        UIAddTriPrim({x1, y1}, {x1, y0}, {x1 + right, ym}, c, alpha);
    else if (right < 0)
    {
        // A negative right fills the strip from x1+right to x1 above and below a V pointing inward
        // to (x1+right, ym).
        UIAddTriPrim({x1, y0}, {x1 + right, ym}, {x1 + right, y0}, c, alpha);
        UIAddTriPrim({x1, y1}, {x1 + right, y1}, {x1 + right, ym}, c, alpha);
    }
}

void UIAddArrowLine(float x0, float y0, float x1, float y1, unsigned int colour, float thickness,
                    float headWidth, float headLength)
{
    const ImVec2 p = WP();
    const glm::vec2 s(x0 + p.x, y0 + p.y), t(x1 + p.x, y1 + p.y);
    // The shaft runs all the way to the tip, so the head is drawn over its end.
    DL()->AddLine(ImVec2(s.x, s.y), ImVec2(t.x, t.y), Cl(colour), thickness);
    glm::vec2 d = t - s;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero-length or NaN line still gets its shaft but no head, since no direction can be taken
    // from it.
    if (!(len > 0)) return;
    const glm::vec2 u = d / len;
    // In float, cos(pi/2) is a tiny nonzero value rather than 0, which is why each turned vector
    // is normalised again.
    const float c = std::cos((float)IM_PI / 2), sn = std::sin((float)IM_PI / 2);
    auto turn = [&](float sgn)
    {
        // With sgn 1, u turns a quarter turn to about (-u.y, u.x); with sgn -1 it turns to (u.y,
        // -u.x).
        glm::vec2 n(u.x * c - u.y * sn * sgn, u.x * sn * sgn + u.y * c);
        return n / std::sqrt(n.x * n.x + n.y * n.y);
    };
    const glm::vec2 nl = turn(1), nr = turn(-1);
    const glm::vec2 b = t - headLength * u;
    // Example: from (0,0) to (10,0) with headLength 4 and headWidth 6, u is (1,0), the base is
    // (6,0), the corners are r (6,-3) and l (6,3), and the tip is (10,0).
    const glm::vec2 r = b + nr * (headWidth / 2), l = b + nl * (headWidth / 2);
    DL()->AddTriangleFilled(ImVec2(r.x, r.y), ImVec2(t.x, t.y), ImVec2(l.x, l.y), Cl(colour));
}

// Unlike Box, Circle and the triangle helpers, this one takes window-local coordinates and adds WP
// itself.
static void Gradient(float x, float y, float w, float h, ImU32 a, ImU32 b, bool vertical)
{
    const ImVec2 p = WP();
    ImVec2 mn(x + p.x, y + p.y), mx(x + p.x + w, y + p.y + h);
    // Dear ImGui's corner order is upper-left, upper-right, bottom-right, bottom-left. Vertical
    // puts a on top and b at the bottom; otherwise a is on the left and b on the right.
    if (vertical)
        DL()->AddRectFilledMultiColor(mn, mx, a, a, b, b);
    else
        DL()->AddRectFilledMultiColor(mn, mx, a, b, b, a);
}

void UIAddGradientFade(float x, float y, float w, float h, unsigned int colour, bool vertical)
{
    // Starts at the full colour on the top or left and ends at what ClearCl returns for the same
    // colour.
    Gradient(x, y, w, h, Cl(colour), ClearCl(colour), vertical);
}

void UIAddGradientRect(float x, float y, float w, float h, unsigned int first, unsigned int second,
                       bool vertical)
{
    Gradient(x, y, w, h, Cl(first), Cl(second), vertical);
}

}  // namespace UILib
