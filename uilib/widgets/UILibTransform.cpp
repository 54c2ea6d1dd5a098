/*
 * Moves or resizes a caller's rectangle with the mouse, and fills a rectangle anchored at a point.
 * Each frame, UITransformBB either continues a held press with the grip stored in the data, or
 * finds the grip under the mouse, trying the eight resize grips in order before the body. On a new
 * press it applies the first step at once. Grip and GrabOffset carry over in the caller's data
 * from frame to frame.
 */
#include "uilib/UILibTransform.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibGeometry.h"

#include <algorithm>

namespace UILib
{

namespace
{

constexpr float GripOut = 10.0f;  // how far grips reach outside the rectangle
constexpr float GripIn = 2.0f;    // and inside it
constexpr float MinClear = 5.0f;  // the mouse stays this clear of the opposite edge

// Side of each grip 2..9 per axis: -1 left / top, 0 middle, +1 right / bottom.
struct GripSides
{
    int x, y;
};
// The table is indexed directly by grip value, and resizing only reads entries 2 to 9: grip 4, for
// example, has x +1 and y -1.
const GripSides Sides[10] = {{0, 0},  {0, 0},  {-1, -1}, {1, 1},  {1, -1},
                             {-1, 1}, {-1, 0}, {1, 0},   {0, -1}, {0, 1}};

bool InBand(float v, float lo, float hi, int side)
{
    // A side band runs from GripOut outside the edge to GripIn inside: with lo 100 it covers 90 up
    // to 102, and the middle band starts where it ends.
    if (side < 0) return lo - GripOut <= v && v < lo + GripIn;
    if (side > 0) return hi - GripIn <= v && v < hi + GripOut;
    return lo + GripIn <= v && v < hi - GripIn;
}

bool OnGrip(const ImRect& r, int grip, const ImVec2& m)
{
    return InBand(m.x, r.Min.x, r.Max.x, Sides[grip].x) && InBand(m.y, r.Min.y, r.Max.y, Sides[grip].y);
}

// An edge follows the mouse only from the side it moves toward and while the mouse is
// clear of the opposite edge; it waits when the mouse has run past a limit.
bool EdgeFollows(float delta, float mouse, float edge, float opposite, bool low)
{
    const bool toward = (delta < 0 && mouse <= edge) || (delta > 0 && mouse >= edge);
    const bool clear = low ? mouse <= opposite - MinClear : mouse >= opposite + MinClear;
    return toward && clear;
}

void Resize(ImRect& rect, int grip, const ImRect& bounds)
{
    const ImVec2 m = GetMousePos(), d = GetMouseDelta();
    // Decisions use the edges as they were before this frame's moves.
    const ImRect old = rect;
    const GripSides s = Sides[grip];
    if (s.x < 0 && EdgeFollows(d.x, m.x, old.Min.x, old.Max.x, true)) rect.Min.x += d.x;
    if (s.x > 0 && EdgeFollows(d.x, m.x, old.Max.x, old.Min.x, false)) rect.Max.x += d.x;
    if (s.y < 0 && EdgeFollows(d.y, m.y, old.Min.y, old.Max.y, true)) rect.Min.y += d.y;
    if (s.y > 0 && EdgeFollows(d.y, m.y, old.Max.y, old.Min.y, false)) rect.Max.y += d.y;
    // Only moving sides are clamped to bounds; a side already outside bounds stays there until it
    // is dragged.
    if (s.x < 0) rect.Min.x = std::max(rect.Min.x, bounds.Min.x);
    if (s.x > 0) rect.Max.x = std::min(rect.Max.x, bounds.Max.x);
    if (s.y < 0) rect.Min.y = std::max(rect.Min.y, bounds.Min.y);
    if (s.y > 0) rect.Max.y = std::min(rect.Max.y, bounds.Max.y);
}

void Move(ImRect& rect, const UITransformBBData& data, const ImRect& bounds)
{
    const ImVec2 m = GetMousePos();
    const float w = rect.GetWidth(), h = rect.GetHeight();
    // The grab offset keeps the same point of the rectangle under the mouse. The rectangle is then
    // fitted into bounds widened by Overhang times its size: 20 pixels on each side for Overhang.x
    // 0.5 and width 40.
    const ImVec2 min(m.x - data.GrabOffset.x, m.y - data.GrabOffset.y);
    rect = ImRect(min, ImVec2(min.x + w, min.y + h));
    const float ox = data.Overhang.x * w, oy = data.Overhang.y * h;
    FitBBinBB(rect, ImRect(bounds.Min.x - ox, bounds.Min.y - oy, bounds.Max.x + ox, bounds.Max.y + oy));
}

void Apply(ImRect& rect, const UITransformBBData& data, const ImRect& bounds, bool noResize, bool noMove)
{
    // noMove and noResize are checked again here, since a grip stored at the press is reused for
    // the rest of the drag.
    if (data.Grip == UIGripMove && !noMove)
        Move(rect, data, bounds);
    else if (data.Grip >= UIGripTopLeft && data.Grip <= UIGripBottom && !noResize)
        Resize(rect, data.Grip, bounds);
}

}  // namespace

void UITransformBB(ImRect& rect, UITransformBBData& data, const ImRect& bounds, bool blocked, bool noResize,
                   bool noMove)
{
    // A held press skips hit testing and ignores blocked, so the drag goes on wherever the mouse
    // is; release gives Released for one frame.
    if (data.State == UIDragPressed || data.State == UIDragging)
    {
        if (!MouseDown())
        {
            data.State = UIDragReleased;
            return;
        }
        data.State = UIDragging;
        Apply(rect, data, bounds, noResize, noMove);
        return;
    }
    const ImVec2 m = GetMousePos();
    ImRect hit = rect;
    if (!noResize) hit.Expand(GripOut);
    // Grip and state are cleared every frame before hit testing, so they only name what is under
    // the mouse now.
    data.Grip = UIGripNone;
    data.State = UIDragIdle;
    if (blocked || !VecInBB(glm::vec2(m.x, m.y), hit)) return;
    if (!noResize)
        for (int g = UIGripTopLeft; g <= UIGripBottom && data.Grip == UIGripNone; g++)
            if (OnGrip(rect, g, m)) data.Grip = g;
    if (data.Grip == UIGripNone && !noMove && VecInBB(glm::vec2(m.x, m.y), rect))
    {
        data.Grip = UIGripMove;
        // GrabOffset is taken only at a press on the body.
        if (DragStart()) data.GrabOffset = glm::vec2(m.x - rect.Min.x, m.y - rect.Min.y);
    }
    if (data.Grip == UIGripNone) return;
    data.State = DragStart() ? UIDragPressed : UIDragHovered;
    if (data.State == UIDragPressed) Apply(rect, data, bounds, noResize, noMove);
}

void UIPlaceRect(float x, float y, ImRect size, int horizontalAnchor, int verticalAnchor, unsigned colour)
{
    auto start = [](float at, float length, int anchor) {
        // With x 100 and width 40, anchor 1 gives left 80, anchor 2 gives 60, and any other anchor
        // gives 100.
        return anchor == 1 ? at - length / 2 : anchor == 2 ? at - length : at;
    };
    const float w = size.GetWidth(), h = size.GetHeight();
    const ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    const float left = start(x, w, horizontalAnchor) + p.x, top = start(y, h, verticalAnchor) + p.y;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(left, top), ImVec2(left + w, top + h), Cl(colour), 0,
                                              ImDrawFlags_RoundCornersNone);
}

}  // namespace UILib
