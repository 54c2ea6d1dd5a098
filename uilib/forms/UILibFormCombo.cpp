/*
 * Draws a combo box over a caller's vector of strings and runs its open list as the UI library's
 * shared drop-down. A press or Enter gives the focus, and OpenList registers comboState as the
 * drop-down's owner. The form then draws the list through DrawOverlay, where a press on a row, or
 * Enter on the highlighted row, sets comboState.Selected and lets the drop-down go. Ownership is
 * checked by the address of comboState. Each shown path that gives up the focus, hides the combo
 * or destroys it first releases the drop-down if this combo owns it.
 */
#include "uilib/UILibFormCombo.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibScrollbar.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

// Space between the left edge of the box or of a row and its text; Draw and DrawRow both use it.
constexpr float TextInset = 5.0f;
// Taken from the right side of the rows while the list scrolls, where the scroller is drawn.
constexpr float ScrollBarWidth = 10.0f;
constexpr float ArrowRadius = 4.5f;
constexpr float ArrowFromRight = 12.0f;
constexpr uint32_t ArrowColor = 0x898989;

// A negative fill colour means no fill: fillAlpha becomes -1, and DrawBox skips the fill on its
// colour test.
static UIFormItem::BoxFormat BoxStyle(float outlineWidth, int32_t outlineColor, int32_t fillColor)
{
    UIFormItem::BoxFormat f;
    f.outlineWidth = outlineWidth;
    f.outlineColor = outlineColor;
    f.fillColor = fillColor;
    f.fillAlpha = fillColor >= 0 ? 1.0f : -1.0f;
    return f;
}

UIFormComboBox::UIFormComboBox(std::string name, std::vector<std::string>& options)
    : UIFormItem(UIFormItemType_ComboBox),
      normalFormat(BoxStyle(1.0f, 0xABABAB, 0xFFFFFF)),
      focusFormat(BoxStyle(1.0f, 0x2BA9E0, -1)),
      options(&options),
      hoverFormat(BoxStyle(0.0f, 0x000000, 0x2EAADC))
{
    minDim = {20.0f, 16.0f};
    comboState.Name = std::move(name);
    // Starts on the first option. With an empty vector, Draw's bounds check shows no text instead
    // of reading past the end.
    comboState.Selected = 0;
}

UIFormComboBox::~UIFormComboBox()
{
    // The drop-down's owner is known by the address of comboState, so the drop-down is let go
    // before that address dies.
    if (OwnsDropDown()) UIComboExitFocus();
}

bool UIFormComboBox::OwnsDropDown() const
{
    return UILibCTX->DropDownKind == UIDropDown_FormList && UIComboGetFocusHandle() == &comboState;
}

static bool MouseIn(const ImRect& r)
{
    const ImVec2 m = GetGlobalMousePos();
    return VecInBBClip({m.x, m.y}, r);
}

// The list may hang outside the form's box, which clips the combo while it draws: only the
// list's own rectangle counts.
static bool OverList(const ImRect& list)
{
    const ImVec2 m = GetGlobalMousePos();
    return VecInBB({m.x, m.y}, list);
}

static void DrawBox(const ImRect& r, const UIFormItem::BoxFormat& f)
{
    if (f.fillColor >= 0) UIDrawAlphaBB(r, f.fillColor, f.fillAlpha);
    if (f.outlineWidth > 0) UIDrawBBOutline(r, f.outlineColor, f.outlineWidth);
}

// Under the box, overlapping it by a pixel; above it when it would leave the display.
ImRect UIFormComboBox::ListRect(const ImRect& content) const
{
    // The list is as tall as its rows up to maxListHeight: 10 options of 20 give 200, cut to 150.
    // Its top sits one pixel inside the box's bottom edge.
    const float h = std::min(maxListHeight, Count() * rowHeight);
    ImRect r(content.Min.x, content.Max.y - 1.0f, content.Max.x, content.Max.y - 1.0f + h);
    // Flipped up by the box's height plus the list's: box 300 to 320, list 319 to 469, display 400
    // gives 149 to 299, ending one pixel above the box.
    if (r.Max.y > UILibDS->DisplaySize.y) r.Translate(ImVec2(0, -(content.GetHeight() + h)));
    return r;
}

void UIFormComboBox::OpenList(const ImRect& content)
{
    // Hands the context this combo's state, the list rectangle and the caller's options. The
    // highlight is cleared, so no row looks chosen until the mouse or an arrow key picks one.
    UIComboInitFocus(UIDropDown_FormList, &comboState, ListRect(content), *options);
    hoveredIndex = -1;
}

void UIFormComboBox::ResetDraw()
{
    // A hidden combo also lets go of the drop-down, so that nothing stays claimed by it.
    if (OwnsDropDown()) UIComboExitFocus();
    // Cleared too, because Draw reopens the list for a focused combo whose IsOpen is still set.
    comboState.IsOpen = false;
}

void UIFormComboBox::Draw(float ox, float oy, bool hoverBlocked)
{
    // Reset on every call, so it holds only for the frame of the press and stays false while the
    // combo is hidden.
    clicked = false;
    if (dim.x == 0 || dim.y == 0) return;
    // A collapsed combo gives up its focus, and with it the drop-down, unless the focus is locked.
    if (collapsed && !focusLocked) SetFocus(false, UIFocusForward, false);
    const ImRect content = GetContentRect(ox, oy);
    if (MouseDown() && DragStart())
    {
        // A press outside the box drops the focus only when it also misses the open list. Presses
        // on the list are left to DrawOverlay, which picks the row.
        if (MouseIn(content))
        {
            if (!hoverBlocked)
            {
                // True only while the list was closed, so pressing an open combo's box reopens the
                // list without counting as a click.
                clicked = !comboState.IsOpen;
                if (!focusLocked)
                {
                    SetFocus(true, UIFocusForward, false);
                    OpenList(content);
                }
            }
        }
        else if (focused && !OverList(ListRect(content)) && !focusLocked)
            SetFocus(false, UIFocusForward, false);
    }

    BoxFormat style = normalFormat;
    if (focused)
    {
        style = GetBoxFormat(focusFormat, normalFormat);
        // Enter on a closed combo set the flag; the list opens here.
        if (comboState.IsOpen && !OwnsDropDown() && !focusLocked) OpenList(content);
    }
    DrawBox(content, style);
    const int selected = comboState.Selected;
    // The options may shrink between frames, so a Selected past the end, or -1, leaves the box
    // empty.
    if (selected >= 0 && selected < Count())
        UIAddTextWithFontBB(
            ImRect(content.Min.x + TextInset, content.Min.y + 1.0f, content.Max.x, content.Max.y),
            (*options)[selected], textColor, fontSlot, textAlign);
    if (!comboState.IsOpen)
        UIAddTriangleGlobal(content.Max.x - ArrowFromRight, (content.Min.y + content.Max.y) * 0.5f,
                            ArrowRadius, true, ArrowColor);
}

void UIFormComboBox::DrawRow(const ImRect& row, float width, int index, int colour) const
{
    // The text box ends at width, which leaves out the scroller while the list scrolls.
    const ImRect text(row.Min.x + TextInset, row.Min.y + 1.0f, row.Min.x + width, row.Max.y);
    UIAddTextWithFontBB(text, (*options)[index], colour, fontSlot, textAlign);
}

void UIFormComboBox::DrawOverlay(float ox, float oy)
{
    if (dim.x == 0 || dim.y == 0 || !OwnsDropDown() || !comboState.IsOpen) return;
    UILibContext* ctx = UILibCTX;
    // The list is drawn at the rectangle stored in the context, so it stays where OpenList placed
    // it.
    const ImRect list = ctx->DropDownRect;
    float w = list.GetWidth();
    const float h = list.GetHeight();
    DrawBox(list, normalFormat);

    const int n = Count();
    const float total = n * rowHeight;
    // The number of rows drawn after the first. floor(h / rowHeight) rows fit whole, and one more
    // covers a partial row. With h 150 and rowHeight 20, last is 7: eight rows drawn for 7.5 rows
    // of space.
    const int last = std::min(n - 1, (int)std::floor(h / rowHeight));
    // The small tolerance stops a list that fits exactly from getting a scroller through float
    // noise.
    const bool scrolls = total > h + 0.001f;
    float offset = 0.0f;
    int first = 0;
    if (scrolls)
    {
        ImGui::PushClipRect(list.Min, list.Max, true);
        // With 10 options (total 200), h 150 and DropDownScroll 0.5, offset is -25 and first is 1.
        // Rows 1 to 8 are drawn, row 1 starting 5 pixels above the list, cut by the clip rect
        // pushed here.
        offset = -ctx->DropDownScroll * (total - h);
        first = (int)std::floor(-offset / rowHeight);
        w -= ScrollBarWidth;
    }
    auto rowRect = [&](int r)
    {
        const float top = list.Min.y + offset + r * rowHeight;
        return ImRect(list.Min.x, top, list.Min.x + w, top + rowHeight);
    };
    // Rows past the last option are never drawn, however far the list is scrolled.
    const int end = std::min(first + last, n - 1);
    for (int r = std::max(first, 0); r <= end; r++)
    {
        const ImRect row = rowRect(r);
        // The row under the mouse is skipped here and drawn last, with the highlight over it.
        // While a button is held from an earlier frame the hover is not taken, so dragging the
        // scroller does not move the highlight.
        if (MouseIn(row) && (!MouseDown() || DragStart()))
        {
            hoveredIndex = r;
            if (DragStart())
            {
                // A press that starts on a row selects it. Unless the focus is locked, it also
                // releases the drop-down and drops the focus, and the form then removes the
                // overlay.
                comboState.Selected = r;
                if (!focusLocked)
                {
                    if (OwnsDropDown()) UIComboExitFocus();
                    SetFocus(false, UIFocusForward, false);
                }
            }
            continue;
        }
        DrawRow(row, w, r, textColor);
    }
    // Also draws a row highlighted by the arrow keys while the mouse is elsewhere. The bounds
    // check covers options removed after it was set.
    if (hoveredIndex >= 0 && hoveredIndex < n)
    {
        const ImRect row = rowRect(hoveredIndex);
        DrawBox(row, GetBoxFormat(hoverFormat, normalFormat));
        DrawRow(row, w, hoveredIndex, hoverTextColor);
    }
    // Returns before the pop only when no clip rect was pushed, which keeps the push and pop
    // paired.
    if (!scrolls) return;
    UIAddScrollerV(list.Max.x - ScrollBarWidth, list.Min.y, ScrollBarWidth, h, total, &ctx->DropDownScroll,
                   &ctx->DropDownDrag, ctx->DefaultScroller, nullptr, false);
    ImGui::PopClipRect();
}

void UIFormComboBox::ScrollToOverIndex()
{
    if (!OwnsDropDown() || !comboState.IsOpen || hoveredIndex == -1) return;
    UILibContext* ctx = UILibCTX;
    const ImRect list = ctx->DropDownRect;
    const float h = list.GetHeight();
    const float total = Count() * rowHeight;
    if (total <= h + 0.001f) return;
    const float overflow = total - h;
    // Top of the highlighted row on screen at the current scroll. A row above the view is brought
    // to the top edge, a row below it to the bottom edge. With 10 rows of 20, h 150 and row 8,
    // overflow is 50 and scroll becomes (180 - 150) / 50 = 0.6.
    const float top = list.Min.y - ctx->DropDownScroll * overflow + hoveredIndex * rowHeight;
    if (top < list.Min.y)
        ctx->DropDownScroll = hoveredIndex * rowHeight / overflow;
    else if (top + rowHeight > list.Max.y)
        ctx->DropDownScroll = ((hoveredIndex + 1) * rowHeight - h) / overflow;
}

bool UIFormComboBox::ArrowKeyFocus(int key)
{
    // Other keys change nothing and only report the focus.
    if (key != KeyDown && key != KeyUp) return focused;
    if (!focusLocked && !focused) SetFocus(true, UIFocusForward, false);
    const int n = Count();
    // Steps stay inside the list. With no options, n - 1 is -1, so a step down yields -1, which
    // Draw shows as an empty box.
    auto step = [&](int i) { return key == KeyDown ? std::min(i + 1, n - 1) : std::max(i - 1, 0); };
    if (comboState.IsOpen)
    {
        // While the list is open the keys move only the highlight, starting at row 0, and the list
        // scrolls to keep it in view. While it is closed they change the selection at once.
        hoveredIndex = hoveredIndex == -1 ? 0 : step(hoveredIndex);
        ScrollToOverIndex();
    }
    else
        comboState.Selected = step(comboState.Selected);
    return focused;
}

bool UIFormComboBox::EnterKeyFocus()
{
    if (!focusLocked) SetFocus(true, UIFocusForward, false);
    // The first Enter only marks the list open. The second, with a row highlighted, takes that row
    // and closes the list. Enter on an open list with no highlight does nothing more.
    if (!comboState.IsOpen)
        comboState.IsOpen = true;  // Draw opens the list
    else if (hoveredIndex >= 0)
    {
        comboState.Selected = hoveredIndex;
        if (OwnsDropDown()) UIComboExitFocus();  // the list is closed: nothing stays claimed
        comboState.IsOpen = false;
    }
    return focused;
}

bool UIFormComboBox::SetFocus(bool focus, int direction, bool revert)
{
    if (focusLocked) return false;
    if (focus == focused) return focused;
    // Giving up the focus by any route through here releases the drop-down this combo owns.
    if (!focus && OwnsDropDown()) UIComboExitFocus();
    focused = focus;
    return focus;
}

bool UIFormComboBox::RevertFocus()
{
    if (focusLocked) return focused;
    // Toggles the focus. The drop-down is released only when the focus is being given up.
    if (focused && OwnsDropDown()) UIComboExitFocus();
    focused = !focused;
    return focused;
}

std::vector<ImRect> UIFormComboBox::GetOverlayRects()
{
    // The form blocks hover under these rectangles. A combo that does not own the drop-down
    // reports none, even with IsOpen set.
    if (!OwnsDropDown()) return {};
    return {UILibCTX->DropDownRect};
}

glm::vec2 UIFormComboBox::GetAutoDim() { return {100.0f, UIGetFontHeight(fontSlot) + 4.0f}; }

}  // namespace UILib
