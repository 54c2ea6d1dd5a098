/*
 * Puts a timeline widget in a form: the widget works on the item's timeline data inside a
 * rectangle relative to the window, and the item keeps room at the right for the end label.
 */
#include "uilib/UILibFormTimeline.h"

#include "uilib/UILibText.h"

#include <algorithm>

namespace UILib
{

UIFormAnimationTimeline::UIFormAnimationTimeline(double start, double end, double current)
    : UIFormItem(UIFormItemType_AnimationTimeline)
{
    timeline.Start = start;
    timeline.End = end;
    timeline.Current = current;
}

glm::vec2 UIFormAnimationTimeline::EndLabelDim() const
{
    if (timeline.HideEndLabel) return {0.0f, 0.0f};
    return UIGetTextDim(timeline.LabelFunc(timeline.End), timeline.Font, timeline.FontScale);
}

void UIFormAnimationTimeline::Draw(float ox, float oy, bool hoverBlocked)
{
    // The widget places itself relative to the window.
    const ImRect r = GetContentRect(ox - ImGui::GetWindowPos().x, oy - ImGui::GetWindowPos().y);
    // Example: width 300, label offset 10, end label 40 wide: the ruler gets 250.
    const float w = r.GetWidth() - timeline.LabelOffsetX - EndLabelDim().x;
    // A ruler without width maps the mouse to no time.
    if (w <= 0) return ResetDraw();
    bool blocked = hoverBlocked;
    UIAddTimelineSlider(r.Min.x, r.Min.y, w, r.GetHeight(), blocked, timeline);
}

glm::vec2 UIFormAnimationTimeline::GetAutoDim()
{
    const glm::vec2 end = EndLabelDim();
    // Natural height is the tallest of the end label and both tick lengths.
    return PaddedDim({timeline.PlayheadWidth + timeline.LabelOffsetX + end.x,
                      std::max({end.y, timeline.MinorTickLength, timeline.MajorTickLength})});
}

}  // namespace UILib
