// Two small value items: a strip of joined text segments of which the one at the caller's
// index is selected, and a square check box bound to the caller's bool that a press or Enter
// (while it has the keyboard focus) toggles.
#pragma once

#include "uilib/UILibFormStatic.h"

namespace UILib
{

class UIFormToggleButtons : public UIFormItem
{
public:
    int32_t* selectedIndex;
    bool* changed;  // true only in the frame a press selected a segment
    std::vector<std::string> options;
    BoxFormat format;           // grey outline, fill and text, font 0
    float cornerRadius = 5.0f;  // of the strip's two outer ends
    float textPadding = 12.0f;  // left and right of each label

    // Sets selected to 0.
    UIFormToggleButtons(int& selected, bool& changed, std::vector<std::string> options);
    void ResetDraw() override { *changed = false; }
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;
};

class UIFormCheckBox : public UIFormItem
{
public:
    bool* value;
    BoxFormat format;         // white box, grey 1-pixel outline
    BoxFormat checkedFormat;  // over format while the value is true
    BoxFormat focusFormat;    // over both while focused: blue outline
    uint32_t tickColor = 0x228BC5;
    bool focused = false;

    explicit UIFormCheckBox(bool& value);
    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override { return {15.0f, 15.0f}; }
    bool SetFocus(bool focus, int direction, bool revert) override { return focused = focus; }
    bool GetFocus() override { return focused; }
    int32_t GetFocusType() override { return itemType; }
    bool RevertFocus() override { return focused; }
    bool EnterKeyFocus() override;
};

}  // namespace UILib
