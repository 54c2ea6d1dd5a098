/*
 * Thin wrappers that draw point lists into the current window's ImGui draw list. Window-local
 * variants copy the points and add the window position first; the Global and G variants pass
 * draw-list coordinates through unchanged. Colours go through Cl or ClWithAlpha. UIAddPolyFilled
 * writes a pre-indexed mesh straight into the draw list's buffers.
 */
#include "uilib/UILibPolygons.h"

#include "uilib/UILibColors.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace UILib
{

static ImDrawList* DL() { return ImGui::GetWindowDrawList(); }

// glm::vec2 and ImVec2 are both two packed floats.
static const ImVec2* AsIm(const std::vector<glm::vec2>& points)
{
    // The cast below reinterprets the vector's storage as ImVec2; the assert guards the equal size
    // that needs.
    static_assert(sizeof(glm::vec2) == sizeof(ImVec2));
    return reinterpret_cast<const ImVec2*>(points.data());
}

static void MoveToWindow(std::vector<glm::vec2>& points)
{
    // Adding the window position turns window-local points into draw-list points. Example: window
    // at (100, 50) moves (10, 10) to (110, 60).
    ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    for (glm::vec2& v : points) v += glm::vec2(p.x, p.y);
}

static ImDrawFlags Closed(bool closed) { return closed ? ImDrawFlags_Closed : ImDrawFlags_None; }

void UIAddPolyline(const std::vector<glm::vec2>& points, unsigned int colour, float thickness, bool closed)
{
    // Works on a copy so the caller's points stay window-local.
    std::vector<glm::vec2> moved = points;
    MoveToWindow(moved);
    DL()->AddPolyline(AsIm(moved), (int)moved.size(), Cl(colour), Closed(closed), thickness);
}

void UIAddGlobalPolyline(const std::vector<glm::vec2>& points, unsigned int colour, float thickness,
                         bool closed)
{
    DL()->AddPolyline(AsIm(points), (int)points.size(), Cl(colour), Closed(closed), thickness);
}

void UIAddPolylineG(const std::vector<glm::vec2>& points, unsigned int colour, float thickness, bool closed)
{
    UIAddGlobalPolyline(points, colour, thickness, closed);
}

void UIAddGlobalPolyline(const std::vector<glm::dvec2>& points, unsigned int colour, float thickness,
                         bool closed)
{
    // The double points are narrowed into a float copy before drawing.
    std::vector<glm::vec2> f(points.begin(), points.end());
    UIAddGlobalPolyline(f, colour, thickness, closed);
}

void UIAddGlobalPolylineAlpha(const std::vector<glm::vec2>& points, unsigned int colour, float thickness,
                              float alpha, bool closed)
{
    DL()->AddPolyline(AsIm(points), (int)points.size(), ClWithAlpha(colour, alpha), Closed(closed),
                      thickness);
}

// points is taken by value, so shifting it leaves the caller's vector alone; ImGui's convex fill
// expects a convex polygon.
void UIAddFilledPolyline(std::vector<glm::vec2> points, unsigned int colour)
{
    MoveToWindow(points);
    DL()->AddConvexPolyFilled(AsIm(points), (int)points.size(), Cl(colour));
}

void UIAddFilledAlphaPoly(std::vector<glm::vec2> points, unsigned int colour, float alpha)
{
    MoveToWindow(points);
    DL()->AddConvexPolyFilled(AsIm(points), (int)points.size(), ClWithAlpha(colour, alpha));
}

void UIAddFilledAlphaPolyG(std::vector<glm::vec2> points, unsigned int colour, float alpha)
{
    DL()->AddConvexPolyFilled(AsIm(points), (int)points.size(), ClWithAlpha(colour, alpha));
}

void UIGlobalFilledPLine(const std::vector<glm::vec2>& points, unsigned int colour)
{
    DL()->AddConvexPolyFilled(AsIm(points), (int)points.size(), Cl(colour));
}

void UIGlobalFilledPLineA(const std::vector<glm::vec2>& points, unsigned int colour, float alpha)
{
    DL()->AddConvexPolyFilled(AsIm(points), (int)points.size(), ClWithAlpha(colour, alpha));
}

void UIAddPolyFilled(std::vector<glm::vec2>& points, std::vector<uint16_t>& indices, int colour, float alpha)
{
    // Any leftover index, or one naming a point that does not exist, draws nothing at all.
    if (indices.size() % 3 != 0) return;
    for (uint16_t i : indices)
        if (i >= points.size()) return;
    ImDrawList* dl = DL();
    const ImU32 col = ClWithAlpha((unsigned int)colour, alpha);
    // ImGui's white-pixel uv makes the texture contribute plain white, so only the colour shows.
    const ImVec2 uv = dl->_Data->TexUvWhitePixel;
    const unsigned int base = dl->_VtxCurrentIdx;
    // Reserves exactly one index per entry in indices and one vertex per point; both loops must
    // write those counts.
    dl->PrimReserve((int)indices.size(), (int)points.size());
    for (const glm::vec2& p : points)
    {
        dl->_VtxWritePtr->pos = ImVec2(p.x, p.y);
        dl->_VtxWritePtr->uv = uv;
        dl->_VtxWritePtr->col = col;
        dl->_VtxWritePtr++;
    }
    // Indices are relative to the first point, so each is shifted by the draw list's running
    // vertex index.
    for (uint16_t i : indices) *dl->_IdxWritePtr++ = (ImDrawIdx)(base + i);
    dl->_VtxCurrentIdx += (unsigned int)points.size();
}

}  // namespace UILib
