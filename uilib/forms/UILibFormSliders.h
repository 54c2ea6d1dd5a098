// Sliders that edit the caller's float within a range by dragging a knob, and a slider with a
// display of its value beside it. The caller's bools block the slider and report a drag.
#pragma once

#include "uilib/UILibFormButtons.h"

namespace UILib
{

enum : int32_t
{
    UIFormSlider_Vertical = 0,    // the value grows from top to bottom
    UIFormSlider_Horizontal = 1,  // from left to right
};

enum : int32_t
{
    UIFormSlider_NoRounding = 0,
    UIFormSlider_Whole = 1,  // every dragged value rounded to a whole number
};

class UIFormSlider : public UIFormItem
{
public:
    float* value;
    bool* dragging;  // true in every frame of a drag, false in every other drawn frame
    bool* blocked;   // while true a press starts no drag
    glm::vec2 range;
    int32_t orientation = UIFormSlider_Horizontal;
    int32_t roundMode = UIFormSlider_NoRounding;

    UIFormSlider(float& value, bool& blocked, bool& dragging, glm::vec2 range);
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;
};

// A slider and, after it on the flow axis, a text button showing the value; a press on the
// value sets labelClicked for that frame.
class UIFormLabeledSlider : public UIFormItem
{
public:
    UIFormSlider slider;
    UIFormTextButton valueLabel;
    bool labelClicked = false;
    int32_t decimals = 2;
    float gap = 5.0f;  // between the slider and the value

    UIFormLabeledSlider(float& value, bool& blocked, bool& dragging, glm::vec2 range);
    float GetValueLabelWidth();
    void Draw(float ox, float oy, bool hoverBlocked) override;
    void UpdateDim(float w, float h) override;
    glm::vec2 GetAutoDim() override;

private:
    bool Horizontal() const { return slider.orientation != UIFormSlider_Vertical; }
    glm::vec2 ChildNatural(UIFormItem& child);
};

}  // namespace UILib
