// A time ruler in a form: ticks, labels and a current-time marker that the user presses or
// drags. The ruler leaves room at its right for the label of the range's end.
#pragma once

#include "uilib/UILibFormItem.h"
#include "uilib/UILibTimeline.h"

namespace UILib
{

class UIFormAnimationTimeline : public UIFormItem
{
public:
    UIDataTimeline timeline;  // the owner reads Current and State after the form's Draw

    UIFormAnimationTimeline(double start, double end, double current);
    void ResetDraw() override { timeline.State = UIDragIdle; }
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;

private:
    glm::vec2 EndLabelDim() const;
};

}  // namespace UILib
