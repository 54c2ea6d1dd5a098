/*
 * Draws a form: its background and clip, its children laid out along the flow, its scroll bar, and
 * then the overlays its children open above everything. DrawChildren places each child at a cursor
 * that runs along the flow axis from the leading padding. It mirrors positions for the modes that
 * flow from the far edge, and keeps focusIndex and the overlay lists in step with what each child
 * reports while it draws. An active form collects its children's overlay rectangles, prunes them
 * before and after drawing, and blocks hover beneath them. An inactive form only records one child
 * as overlayOwner and forwards that child's overlay to its own parent.
 */
#include "uilib/UILibForm.h"

#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibScrollbar.h"

#include <algorithm>

namespace UILib
{

// Where a draw mode puts things: leading and trailing sides on the flow axis and the
// leading side across it.
struct DrawSides
{
    // Must be 0 to 3, since it indexes the four-entry tables. The leading side is top, left,
    // bottom or right for modes 0 to 3, and even modes flow vertically.
    int mode;
    bool vertical() const { return (mode & 1) == 0; }
    bool fromFarEdge() const { return mode >= UIFormFlow_BottomUp; }
    float lead(const UIFormSides& s) const
    {
        const float sides[4] = {s.top, s.left, s.bottom, s.right};
        return sides[mode];
    }
    float trail(const UIFormSides& s) const
    {
        const float sides[4] = {s.bottom, s.right, s.top, s.left};
        return sides[mode];
    }
    float crossLead(const UIFormSides& s) const { return vertical() ? s.left : s.top; }
};

constexpr float ViewSliver = 0.5f;

glm::vec2 UIForm::ScrollOffset() const
{
    if (!ShowsScrollBar()) return {0.0f, 0.0f};
    const bool vertical = DrawsVertical();
    float overflow = Overflow(vertical);
    // With overflow 100 and scroll 0.25, the offset is -25 for the near-edge modes and 75 for the
    // far-edge ones. In both, scroll 0 shows the top or left end of the content.
    float offset = DrawMode() < UIFormFlow_BottomUp ? -scroll * overflow : (1.0f - scroll) * overflow;
    return vertical ? glm::vec2(0.0f, offset) : glm::vec2(offset, 0.0f);
}

glm::vec2 UIForm::ItemsOrigin(float ox, float oy) const
{
    return glm::vec2(ox + pos.x, oy + pos.y) + ScrollOffset();
}

ImRect UIForm::ScrollBarRect(const ImRect& box) const
{
    if (DrawsVertical()) return GetBB(box.Max.x - scrollBarWidth, box.Min.y, scrollBarWidth, dim.y);
    return GetBB(box.Min.x, box.Max.y - scrollBarWidth, dim.x, scrollBarWidth);
}

void UIForm::KeepOverlays(bool (UIFormItem::*keep)())
{
    // Walks backwards so that erasing an entry does not skip the next one. Both vectors are erased
    // together and stay parallel.
    for (size_t k = overlayItems.size(); k-- > 0;)
    {
        if (ValidChild(overlayItems[k]) && (items[overlayItems[k]]->*keep)()) continue;
        overlayItems.erase(overlayItems.begin() + k);
        overlayRects.erase(overlayRects.begin() + k);
    }
}

// A hidden child takes no keys: whoever collapsed it, it gives the focus up.
void UIForm::ReleaseCollapsedFocus()
{
    if (ValidChild(focusIndex) && items[focusIndex]->collapsed) SetFocus(false, UIFocusForward, false);
}

void UIForm::Draw(float ox, float oy, bool hoverBlocked)
{
    ReleaseCollapsedFocus();
    // Only an active form handles keys, the wheel and pruning. An inactive one just drops
    // overlayOwner once that child's overlay is gone.
    if (active)
    {
        ProcessKeyEvents();
        // Only a step the form uses is taken from the input state.
        if (!hoverBlocked && AnyScroll() && ScrollChange(ox, oy, UILibIS->Scroll)) GetMouseScroll();
        KeepOverlays(&UIFormItem::GetOverlayState);
    }
    else if (!ValidChild(overlayOwner) || !items[overlayOwner]->GetOverlayState())
        overlayOwner = -1;
    // Hover under any open overlay is blocked for the children and the scroll bar.
    const bool blocked = hoverBlocked || OverlayHit();

    const ImRect box = GetItemRect(ox, oy);
    if (backgroundColor >= 0 && backgroundAlpha > 0) UIDrawAlphaBB(box, backgroundColor, backgroundAlpha);
    ImRect clip = box;
    // Widened by the outline width, so the outline drawn after the children is not clipped.
    if (outlineWidth > 0 && clipIncludesOutline) clip.Expand(outlineWidth);
    ImGui::PushClipRect(clip.Min, clip.Max, true);

    const bool bar = ShowsScrollBar();
    bool itemBlocked = blocked;
    // Items ignore the mouse while a press starts on the bar, while the form is blocked, or while
    // the scroller reports an event.
    if (bar) itemBlocked = (GetOverState(ScrollBarRect(box)) && DragStart()) || blocked || scrollEvent > 0;
    const glm::vec2 origin = ItemsOrigin(ox, oy);
    DrawChildren(box, origin, itemBlocked);

    if (outlineWidth > 0 && outlineColor >= 0) UIDrawBBOutline(box, outlineColor, outlineWidth);
    if (bar)
    {
        const ImRect r = ScrollBarRect(box);
        // Content length along the flow: the overflow plus the visible length.
        const float content = Overflow(DrawsVertical()) + (DrawsVertical() ? dim.y : dim.x);
        if (DrawsVertical())
            UIAddScrollerV(r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight(), content, &scroll, &dragging,
                           scrollerFormat, &scrollEvent, blocked);
        else
            UIAddScrollerH(r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight(), content, &scroll, &dragging,
                           scrollerFormat, &scrollEvent, blocked);
    }
    // Popped before the overlays are drawn, so they may reach past the form's box.
    ImGui::PopClipRect();
    DrawOverlayItems(origin.x, origin.y);
}

void UIForm::DrawChildren(const ImRect& box, glm::vec2 origin, bool itemBlocked)
{
    const DrawSides d{DrawMode()};
    const bool vertical = d.vertical();
    const glm::vec2 inner = {dim.x - padding.left - padding.right, dim.y - padding.top - padding.bottom};
    // The right-to-left and bottom-up modes measure from the right or bottom padding.
    const float originX = d.mode == UIFormFlow_RightLeft ? padding.right : padding.left;
    const float originY = d.mode == UIFormFlow_BottomUp ? padding.bottom : padding.top;
    const float crossStart = vertical ? padding.left : padding.top;
    // Flow-space distance from the leading edge, taken before any mirroring; along below is read
    // before mirroring too.
    float cursor = d.lead(padding);

    for (int i = 0; i < (int)items.size(); i++)
    {
        UIFormItem& c = *items[i];
        // A collapsed child takes no space and is not drawn. It is reset the same way as a child
        // out of view.
        if (c.collapsed)
        {
            ReleaseCollapsedFocus();
            c.ResetDraw();
            continue;
        }
        // The focus is pushed from focusIndex before each draw. The child may change it while
        // drawing, and that is read back below.
        c.SetFocus(i == focusIndex, UIFocusForward, false);
        const float flowPos = cursor + d.lead(c.margin);
        const float crossPos = crossStart + d.crossLead(c.margin);
        const glm::vec2 placed = vertical ? c.SetPos(crossPos, flowPos, inner.x, inner.y, originX, originY)
                                          : c.SetPos(flowPos, crossPos, inner.x, inner.y, originX, originY);
        const float along = vertical ? placed.y : placed.x;
        const float length = vertical ? c.dim.y : c.dim.x;
        // Far-edge modes mirror the position inside the form: dim.y 200, pos.y 10 and height 30
        // give 160.
        if (d.fromFarEdge())
        {
            if (vertical)
                c.pos.y = dim.y - c.pos.y - c.dim.y;
            else
                c.pos.x = dim.x - c.pos.x - c.dim.x;
        }

        if (c.IsVisible(box, origin.x, origin.y))
            c.Draw(origin.x, origin.y, itemBlocked);
        else
            c.ResetDraw();

        // A child left at flowPos advances the cursor by its margins and length: cursor 10,
        // margins 5 and 5, length 20 gives 40. A child placed elsewhere, say at 100, only pushes
        // the cursor to its end: max(10, 100 + 20 + 5) = 125.
        if (along == flowPos)
            cursor += d.lead(c.margin) + length + d.trail(c.margin);
        else
            cursor = std::max(cursor, along + length + d.trail(c.margin));

        if (c.GetFocus())
            focusIndex = i;
        else if (focusIndex == i)
            focusIndex = -1;

        // An active form records each overlay rectangle. An inactive form records the child as
        // overlayOwner for its parent.
        if (!c.GetOverlayState()) continue;
        if (active)
            for (const ImRect& r : c.GetOverlayRects()) AddOverlayItem(i, r);
        else
            overlayOwner = i;
    }
}

ImRect UIForm::GetFocusedRect(float ox, float oy)
{
    // With no valid focused child, the form's own content rect stands in.
    if (!ValidChild(focusIndex)) return GetContentRect(ox, oy);
    // Children are drawn at the items origin, scroll offset included.
    glm::vec2 origin = ItemsOrigin(ox, oy);
    return items[focusIndex]->GetFocusedRect(origin.x, origin.y);
}

void UIForm::ScrollToFocused()
{
    const bool vertical = DrawsVertical();
    if (!ValidChild(focusIndex) || !Overflows(vertical)) return;
    // The view and the child rect are both in the parent's space with ox and oy zero, and the
    // child is offset by the current scroll just as in drawing.
    const ImRect view = GetContentRect(0, 0);
    const glm::vec2 current = ScrollOffset();
    const ImRect r = items[focusIndex]->GetFocusedRect(pos.x + current.x, pos.y + current.y);
    const float viewNear = vertical ? view.Min.y : view.Min.x, viewFar = vertical ? view.Max.y : view.Max.x;
    const float near = vertical ? r.Min.y : r.Min.x, far = vertical ? r.Max.y : r.Max.x;
    // With overflow 100 and scroll 0.2 (offset -20), a child spanning viewNear - 15 to viewNear -
    // 5 moves the offset to -5. Scroll becomes 0.05, and the child's near edge meets the view's.
    float offset = vertical ? current.y : current.x;
    // Touching an edge is out of view, as for IsVisible; so is a sliver thinner than
    // ViewSliver, which is all that float noise of the mirrored modes leaves showing.
    if (far <= viewNear + ViewSliver)
        offset += viewNear - near;
    else if (near >= viewFar - ViewSliver)
        offset += viewFar - far;
    else
        return;
    const float overflow = Overflow(vertical);
    // The inverse of ScrollOffset for each group of modes, clamped to the bar's range.
    const float s = DrawMode() < UIFormFlow_BottomUp ? -offset / overflow : 1.0f - offset / overflow;
    scroll = std::clamp(s, 0.0f, 1.0f);
}

bool UIForm::ScrollChange(float ox, float oy, float delta)
{
    const glm::vec2 origin = ItemsOrigin(ox, oy);
    // Children registered for the wheel get it first, at the items origin, and the first that
    // takes the step ends the search.
    for (int32_t r : wheelReceivers)
        if (ValidChild(r) && items[r]->ScrollChange(origin.x, origin.y, delta)) return true;
    if (!scrollable) return false;
    ImVec2 mouse = GetGlobalMousePos();
    if (!VecInBBClip(glm::vec2(mouse.x, mouse.y), GetItemRect(ox, oy))) return false;
    // Content that fits leaves the step to whatever lies beneath.
    const float overflow = Overflow(Vertical());
    if (overflow <= 0.001f) return false;
    if (Vertical() == UILibIS->Shift) return true;  // the other axis's wheel: swallowed
    // With WheelStep 20, overflow 200, multiplier 1 and delta 1, scroll falls by 0.1, toward the
    // start.
    scroll =
        std::clamp(scroll - (UILibCTX->WheelStep / overflow) * delta * UILibCTX->WheelMultiplier, 0.0f, 1.0f);
    return true;
}

void UIForm::AddOverlayItem(int index, ImRect rect)
{
    // An item that reports again only updates its rectangle, so each child appears once.
    auto it = std::find(overlayItems.begin(), overlayItems.end(), index);
    if (it != overlayItems.end())
    {
        overlayRects[it - overlayItems.begin()] = rect;
        return;
    }
    overlayItems.push_back(index);
    overlayRects.push_back(rect);
}

void UIForm::DrawOverlayItems(float ox, float oy)
{
    // Every overlay is drawn before the focus check. An overlay that drops its owner's focus while
    // drawing, as a combo's row press does, is removed right after.
    for (int32_t i : overlayItems)
        if (ValidChild(i)) items[i]->DrawOverlay(ox, oy);
    KeepOverlays(&UIFormItem::GetFocus);  // an overlay closes with its owner's focus
}

static bool MouseInAny(const std::vector<ImRect>& rects)
{
    ImVec2 m = GetGlobalMousePos();
    for (const ImRect& r : rects)
        if (VecInBB(glm::vec2(m.x, m.y), r)) return true;
    return false;
}

bool UIForm::OverlayHit()
{
    if (active) return MouseInAny(overlayRects);
    return ValidChild(overlayOwner) && MouseInAny(items[overlayOwner]->GetOverlayRects());
}

// Reports an overlay through the one child recorded as overlayOwner. In the shown code only an
// inactive form sets that field.
bool UIForm::GetOverlayState() { return overlayOwner >= 0; }

std::vector<ImRect> UIForm::GetOverlayRects()
{
    if (!ValidChild(overlayOwner)) return {};
    return items[overlayOwner]->GetOverlayRects();
}

void UIForm::DrawOverlay(float ox, float oy)
{
    if (ValidChild(overlayOwner)) items[overlayOwner]->DrawOverlay(ox, oy);
}

}  // namespace UILib
