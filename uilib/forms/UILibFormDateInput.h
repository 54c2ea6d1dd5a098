// A one-line field for a date (or a date and time) bound to a caller's string, with a calendar
// that drops down under it while it has the focus. What the user types is read into the
// calendar as they type; a commit writes the calendar back in the display format.
#pragma once

#include "uilib/UILibCalendar.h"
#include "uilib/UILibFormItem.h"
#include "uilib/UITextMap.h"

#include <functional>

namespace UILib
{

class UIFormDateInput : public UIFormItem
{
public:
    BoxFormat normalFormat;
    BoxFormat focusFormat;
    std::string* value;
    UITextMap textMap;
    UITextFormat textFormat;
    std::string shownValue;  // the string as it was when the field took the focus
    std::string timeFormat = "m/d/yyyy";
    float cornerRadius = 0.0f;
    std::string cornerMask = "0000";
    UIDataCalendar calendar;
    glm::vec2 overlaySize = {200.0f, 200.0f};
    glm::vec2 overlayInset = {2.0f, 2.0f};
    ImRect overlayRect;
    bool focused = false;
    bool focusLocked = false;
    // Replacement parser and formatter: true means the hook did the work.
    std::function<bool(const std::string&, UIDataCalendar&)> TextToTimeFunc =
        [](const std::string&, UIDataCalendar&) { return false; };
    std::function<bool(const std::string&, UIDataCalendar&)> TimeToTextFunc =
        [](const std::string&, UIDataCalendar&) { return false; };

    UIFormDateInput(std::string& value, bool withTime);
    ~UIFormDateInput() override;

    void TimeDataToText();
    void TextToTimeData();
    void UpdateTimeFormat(const std::string& format);
    void UpdateDateTime(int year, int month, int day, int hour, int minute, int second);
    void UpdateInputText(const std::string& text);

    void Draw(float ox, float oy, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;
    bool SetFocus(bool focus, int direction, bool revert) override;
    bool SetNextFocus(int direction, bool wrap) override { return EnterKeyFocus(); }
    bool GetFocus() override { return focused; }
    int32_t GetFocusType() override { return itemType; }
    bool RevertFocus() override { return SetFocus(!focused, UIFocusForward, true); }
    bool EscKeyFocus() override;
    bool EnterKeyFocus() override;
    bool ProcessKeyDown(int key) override;
    bool GetOverlayState() override { return focused; }
    std::vector<ImRect> GetOverlayRects() override;
    void DrawOverlay(float ox, float oy) override;

private:
    void Revert();  // Escape, Cancel and presses outside
    void HandleCalendarEvent();
    void PlaceOverlay(const ImRect& frame);
};

}  // namespace UILib
