/*
 * Two form items over the slider widgets. UIFormSlider draws a horizontal or vertical slider over
 * the caller's float and bools, placed relative to the window. UIFormLabeledSlider lays out that
 * slider and a text button showing the value along one axis with the form's run layout. The
 * label's natural width is the widest text of the range's ends, so the slider's length stays fixed
 * as the value changes.
 */
#include "uilib/UILibFormSliders.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibFormFlow.h"
#include "uilib/UILibSliders.h"
#include "uilib/UILibStrings.h"
#include "uilib/UILibText.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

// Only addresses are kept, so the caller's float and bools must outlive the item.
UIFormSlider::UIFormSlider(float& value, bool& blocked, bool& dragging, glm::vec2 range)
    : UIFormItem(UIFormItemType_Slider), value(&value), dragging(&dragging), blocked(&blocked), range(range)
{
}

void UIFormSlider::Draw(float ox, float oy, bool hoverBlocked)
{
    // The widget places itself relative to the window.
    const ImRect r = GetContentRect(ox - ImGui::GetWindowPos().x, oy - ImGui::GetWindowPos().y);
    // An overlay under a held button blocks new presses; the caller's bool is never written.
    bool b = MouseDown() && hoverBlocked ? true : *blocked;
    if (orientation == UIFormSlider_Horizontal)
        UIAddSliderH(r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight(), value, range.x, range.y, b, *dragging);
    else
        UIAddSliderV(r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight(), value, range.x, range.y, b, *dragging);
    // Rounding happens only during a drag, so a value set by code keeps its fraction.
    if (*dragging && roundMode == UIFormSlider_Whole) *value = std::round(*value);
}

glm::vec2 UIFormSlider::GetAutoDim()
{
    // Only the cross size is natural, 12 plus padding; the length comes from the layout.
    return PaddedDim(orientation == UIFormSlider_Vertical ? glm::vec2(12.0f, 0.0f) : glm::vec2(0.0f, 12.0f));
}

UIFormLabeledSlider::UIFormLabeledSlider(float& value, bool& blocked, bool& dragging, glm::vec2 range)
    : UIFormItem(UIFormItemType_LabeledSlider),
      slider(value, blocked, dragging, range),
      valueLabel(labelClicked, FloatToString(value, 2))
{
    valueLabel.normalFormat.outlineWidth = 0.0f;
    valueLabel.hoverFormat.textColor = 0x787878;
}

float UIFormLabeledSlider::GetValueLabelWidth()
{
    const int font = valueLabel.normalFormat.fontSlot;
    // Example with decimals 2 and range -100 to 5: the wider of -100.00 and 5.00 is taken.
    return std::max(UIGetTextWidth(FloatToString(slider.range.y, decimals), font),
                    UIGetTextWidth(FloatToString(slider.range.x, decimals), font));
}

// The digits before the point, as an integer conversion writes them.
static std::string WholeText(float v)
{
    const float t = std::trunc(v);
    // Truncates toward zero: 3.7 gives 3, -2.9 gives -2; at 1e18 and beyond the float is formatted
    // with no decimals instead of going through long long.
    return std::fabs(t) < 1e18f ? std::to_string((long long)t) : FloatToString(t, 0);
}

void UIFormLabeledSlider::Draw(float ox, float oy, bool hoverBlocked)
{
    // A slider not yet given a size draws nothing.
    if (dim.x == 0 || dim.y == 0) return;
    const ImRect box = GetItemRect(ox, oy);
    const glm::vec2 inner = {dim.x - padding.left - padding.right, dim.y - padding.top - padding.bottom};
    // Written before the slider moves the value: a drag shows the previous frame's value.
    const float v = *slider.value;
    valueLabel.label = slider.roundMode == UIFormSlider_Whole ? WholeText(v) : FloatToString(v, decimals);

    const bool x = Horizontal();
    glm::vec2 cursor = {padding.left, padding.top};
    for (UIFormItem* child : {(UIFormItem*)&slider, (UIFormItem*)&valueLabel})
    {
        const UIFormSides& m = child->margin;
        const glm::vec2 p =
            child->SetPos(cursor.x + m.left, cursor.y + m.top, inner.x, inner.y, padding.left, padding.top);
        child->Draw(box.Min.x, box.Min.y, hoverBlocked);
        float& along = x ? cursor.x : cursor.y;
        const float lead = x ? m.left : m.top, trail = x ? m.right : m.bottom;
        const float at = x ? p.x : p.y, length = x ? child->dim.x : child->dim.y;
        // A child left at its cursor moves the cursor past its margins; one placed elsewhere moves
        // it past its end, never back. Example: horizontal, no margins, slider 100 wide: cursor
        // goes to padding.left + 100, then 5 more for the gap.
        if (at == along + lead)
            along += lead + length + trail;
        else
            along = std::max(along, at + length + trail);
        along += gap;
    }
}

glm::vec2 UIFormLabeledSlider::ChildNatural(UIFormItem& child)
{
    const glm::vec2 natural = child.GetAutoDim();
    // The label's width is fixed to GetValueLabelWidth.
    if (&child == &valueLabel) return {GetValueLabelWidth(), natural.y};
    return natural;
}

// A form's run layout for the two children, less one gap.
void UIFormLabeledSlider::UpdateDim(float w, float h)
{
    // Same size returns at once, so the children keep their last sizes until the size changes.
    if (w == dim.x && h == dim.y) return;
    UIFormItem::UpdateDim(w, h);
    const glm::vec2 inner = {w - padding.left - padding.right, h - padding.top - padding.bottom};
    // The one gap between the two children is taken off the length.
    UIFormRunLayout({&slider, &valueLabel}, inner, !Horizontal(), (Horizontal() ? inner.x : inner.y) - gap,
                    [this](UIFormItem& c) { return ChildNatural(c); });
}

glm::vec2 UIFormLabeledSlider::GetAutoDim()
{
    return PaddedDim(UIFormFlowAutoDim({&slider, &valueLabel}, !Horizontal(),
                                       [this](UIFormItem& c) { return ChildNatural(c); }));
}

}  // namespace UILib
