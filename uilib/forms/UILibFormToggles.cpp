/*
 * Draws two form items bound to caller-owned variables through pointers, so those variables must
 * outlive the items. The first is a horizontal strip of text segments: a press on a segment writes
 * its index to the caller's int and raises the caller's changed flag for that frame. The second is
 * a square check box: a press on it flips the caller's bool. Both lay out inside GetContentRect of
 * the offsets given to Draw, and both read presses with DragStart, ignoring presses on themselves
 * while hoverBlocked is set. The check box also keeps its own focus flag, which Enter-key focus
 * sets and a press outside the box clears.
 */
#include "uilib/UILibFormToggles.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibText.h"

#include <algorithm>

namespace UILib
{

UIFormToggleButtons::UIFormToggleButtons(int& selected, bool& changed, std::vector<std::string> options)
    : UIFormItem(UIFormItemType_ToggleButtons),
      selectedIndex(&selected),
      changed(&changed),
      options(std::move(options))
{
    format.outlineWidth = 1.0f;
    format.outlineColor = 0xABABAB;
    format.fillColor = 0xABABAB;
    format.fillAlpha = 1.0f;
    format.fontSlot = 0;
    format.textColor = 0xABABAB;
    // The caller's index is reset here, so the first segment starts selected whatever the variable
    // held before.
    selected = 0;
}

// Hit test of the global mouse position, using the clipped containment check.
static bool MouseOver(const ImRect& r)
{
    const ImVec2 mouse = GetGlobalMousePos();
    return VecInBBClip(glm::vec2(mouse.x, mouse.y), r);
}

void UIFormToggleButtons::Draw(float ox, float oy, bool hoverBlocked)
{
    *changed = false;
    const ImRect content = GetContentRect(ox, oy);
    const float halfOutline = format.outlineWidth * 0.5f;
    float left = content.Min.x;
    const int n = (int)options.size();
    for (int i = 0; i < n; i++)
    {
        // Half the outline width is added to each segment and then taken back from the step, so
        // neighbours share one edge. With outline 1 and a 40-pixel label plus 2 × 12 padding, a
        // segment is 64.5 wide and the next one starts 64 further right.
        const float w =
            UIGetTextWidth(options[i], format.fontSlot, format.textScale) + 2 * textPadding + halfOutline;
        const ImRect segment = GetBB(left, content.Min.y, w, content.GetHeight());
        // Only the strip's outer ends are rounded; a single segment rounds its left end.
        const char* corners = i == 0 ? "0101" : i == n - 1 ? "1010" : "";
        // An empty corner string marks an inner segment, which is drawn with square corners.
        const float radius = *corners ? cornerRadius : 0.0f;
        const bool selected = i == *selectedIndex;
        if (selected) UIFormDrawBox(segment, format.fillColor, format.fillAlpha, -1, 0.0f, radius, corners);
        UIFormDrawBox(segment, -1, 0.0f, format.outlineColor, format.outlineWidth, radius, corners);
        // Only the selected segment is filled, and its label is drawn white over that fill; the
        // others use the format's text colour.
        UIAddTextWithFontBB(segment, options[i], selected ? 0xFFFFFF : format.textColor, format.fontSlot,
                            glm::vec2(0.5f, 0.45f), 1.0f);
        left += w - halfOutline;  // neighbouring outlines overlap by half their width
        // The hit test runs after the segment is drawn, so a new selection shows its fill from the
        // next frame. Where segments overlap, the later one wins.
        if (!hoverBlocked && DragStart() && MouseOver(segment))
        {
            *selectedIndex = i;
            *changed = true;
        }
    }
}

// The natural size is the labels' widths plus padding on both sides, by the height of one line of
// the font, measured on a capital letter.
glm::vec2 UIFormToggleButtons::GetAutoDim()
{
    float w = 0;
    for (const std::string& o : options)
        w += UIGetTextWidth(o, format.fontSlot, format.textScale) + 2 * textPadding;
    return {w, UIGetTextHeight("A", format.fontSlot, format.textScale)};
}

UIFormCheckBox::UIFormCheckBox(bool& value) : UIFormItem(UIFormItemType_CheckBox), value(&value)
{
    format.outlineWidth = 1.0f;
    format.outlineColor = 0xABABAB;
    format.fillColor = 0xFFFFFF;
    format.fillAlpha = 1.0f;
    focusFormat.outlineWidth = 1.0f;
    focusFormat.outlineColor = 0x2BA9E0;
}

bool UIFormCheckBox::EnterKeyFocus()
{
    // Enter both gives the box keyboard focus and flips the value; the call always returns true.
    focused = true;
    *value = !*value;
    return true;
}

void UIFormCheckBox::Draw(float ox, float oy, bool hoverBlocked)
{
    // Nothing is drawn or hit-tested until the item has a size.
    if (dim.x == 0 || dim.y == 0) return;
    // The box is a square whose side is the item's smaller side, anchored at the content's
    // top-left corner.
    const float S = std::min(dim.x, dim.y);
    const ImRect content = GetContentRect(ox, oy);
    const ImRect square = GetBB(content.Min.x, content.Min.y, S, S);
    if (MouseOver(square))
    {
        // A press inside the box toggles the value only when hover is not blocked. A press outside
        // it drops focus even when hover is blocked.
        if (DragStart() && !hoverBlocked) *value = !*value;
    }
    else if (DragStart())
        focused = false;  // a press elsewhere takes the focus away

    // Styles are layered: checkedFormat goes over format while the value is checked, then
    // focusFormat goes over that while focused. The focused box is also grown by one pixel on each
    // side.
    BoxFormat style = *value ? GetBoxFormat(checkedFormat, format) : format;
    ImRect box = square;
    if (focused)
    {
        style = GetBoxFormat(focusFormat, style);
        box.Expand(1.0f);
    }
    // A negative fill colour skips the fill.
    if (style.fillColor >= 0) UIDrawAlphaBB(box, style.fillColor, style.fillAlpha);
    if (style.outlineWidth > 0) UIDrawBBOutline(box, style.outlineColor, style.outlineWidth);
    if (!*value) return;

    // The tick is sized from the square's side S. Stroke thickness T is a fifth of S, at least 1.
    // s is the side left after the outline and half the stroke, split into thirds. For the default
    // S = 15 with W = 1: T = 3, s = 11.5, third ≈ 3.83. The path goes down one third to the corner
    // point (bx, by), then up two thirds. It is placed on the unexpanded square, so focus does not
    // move it.
    const float W = style.outlineWidth, T = std::max(1.0f, S / 5);
    const float s = S - T / 2 - 2 * W, third = s / 3;
    const float bx = square.Min.x + W + T / 4 + third, by = square.Min.y + W + s - third / 2;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PathLineTo(ImVec2(bx - third, by - third));
    dl->PathLineTo(ImVec2(bx, by));
    dl->PathLineTo(ImVec2(bx + 2 * third, by - 2 * third));
    dl->PathStroke(Cl(tickColor), false, T);
}

}  // namespace UILib
