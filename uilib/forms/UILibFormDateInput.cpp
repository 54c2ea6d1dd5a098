/*
 * Binds a caller's string to a one-line text field and a drop-down calendar, and keeps the two in
 * step. Every edit is parsed into calendar. Picks, time changes and commits format calendar back
 * into the string with timeFormat, unless the TextToTimeFunc or TimeToTextFunc hook does the work.
 * The calendar reports through calendar.Event while DrawOverlay runs, and Draw handles that event
 * at the start of the next frame. shownValue, taken when the focus arrives, is what Escape, Cancel
 * and outside presses restore.
 */
#include "uilib/UILibFormDateInput.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibCalendarWidget.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibCombo.h"
#include "uilib/UILibDateText.h"
#include "uilib/UILibFormInputs.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibText.h"

namespace UILib
{

UIFormDateInput::UIFormDateInput(std::string& value, bool withTime)
    : UIFormItem(UIFormItemType_DateInput),
      normalFormat(UIFormInputNormalFormat()),
      focusFormat(UIFormInputFocusFormat()),
      value(&value),
      textMap(UITextMap::SingleLine, "", UIFormInputTextFormat(),
              ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX)),
      textFormat(UIFormInputTextFormat())
{
    textMap.manageFocus = false;
    calendar.ShowTime = withTime;
    // A calendar that shows the time needs extra height for the time band and the button row.
    if (withTime) overlaySize.y += calendar.TimeBandHeight + calendar.ButtonRowHeight;
    // Parsed before the text map is filled. An empty string is replaced here by the calendar
    // formatted with timeFormat, and that text is what the field shows and what shownValue keeps.
    TextToTimeData();
    textMap.Set(value);
    shownValue = value;
}

UIFormDateInput::~UIFormDateInput()
{
    if (focused) textMap.SetFocus(false);
}

void UIFormDateInput::TimeDataToText()
{
    // When the hook reports true, nothing here changes the value or the text map. The hook
    // receives the value read-only.
    if (TimeToTextFunc(*value, calendar)) return;
    *value = UIFormatCalendar(timeFormat, calendar);
    textMap.Set(*value);
}

void UIFormDateInput::TextToTimeData()
{
    if (TextToTimeFunc(*value, calendar)) return;
    if (value->empty()) return TimeDataToText();  // the field refills itself
    UIParseCalendarText(*value, calendar);
}

void UIFormDateInput::UpdateTimeFormat(const std::string& format)
{
    timeFormat = format;
    // Reformats at once, so the field shows the new format without waiting for a commit.
    TimeDataToText();
}

void UIFormDateInput::UpdateDateTime(int year, int month, int day, int hour, int minute, int second)
{
    calendar.SetDate(year, month, day, hour, minute, second);
    TimeDataToText();
}

void UIFormDateInput::UpdateInputText(const std::string& text)
{
    *value = text;
    TextToTimeData();
    // shownValue is set too, so a later Revert returns to this text and not to the one before it.
    textMap.Set(*value);
    shownValue = *value;
}

void UIFormDateInput::HandleCalendarEvent()
{
    // Events come from the previous frame's DrawOverlay, because the form draws overlays after its
    // items.
    switch (calendar.Event)
    {
        case UICalendarDayPicked:
            // A date-only field closes on a pick, while one that shows the time stays open so the
            // time can be set. DrawOverlay has already written the text.
            if (!calendar.ShowTime) SetFocus(false, UIFocusForward, false);
            break;
        case UICalendarTimeChanged:
            TimeDataToText();
            break;
        case UICalendarCancel:
            if (focused) Revert();
            break;
        case UICalendarOk:
            // Ok commits the same way the Enter key does.
            EnterKeyFocus();
            break;
        default:
            break;
    }
    // Cleared so each event is handled once.
    calendar.Event = UICalendarNone;
}

void UIFormDateInput::PlaceOverlay(const ImRect& frame)
{
    // Two pixels under the frame, then moved to fit inside the display.
    const ImVec2 at(frame.Min.x, frame.Max.y + 2.0f);
    overlayRect = ImRect(at, ImVec2(at.x + overlaySize.x, at.y + overlaySize.y));
    FitBBinBB(overlayRect, ImRect(ImVec2(0, 0), UILibDS->DisplaySize));
}

static bool MouseInAny(const std::vector<ImRect>& rects)
{
    const ImVec2 m = GetGlobalMousePos();
    for (const ImRect& r : rects)
        if (r.Contains(m)) return true;
    return false;
}

void UIFormDateInput::Draw(float ox, float oy, bool hoverBlocked)
{
    if (dim.x == 0 || dim.y == 0) return;
    const ImRect content = GetContentRect(ox, oy);
    HandleCalendarEvent();
    ImRect frame;
    const BoxFormat style =
        UIFormInputDrawFrame(content, focused, normalFormat, focusFormat, cornerRadius, cornerMask, frame);
    // Placed again on every focused frame, so the calendar follows the field and the inset that
    // DrawOverlay applies never adds up.
    if (focused) PlaceOverlay(frame);
    // Any alignment the caller set in textFormat is overwritten on every draw.
    textFormat.alignX = 0.0f;
    textFormat.alignY = 0.5f;
    UIFormInputDrawText(textMap, textFormat, style, UIFormInputTextBox(content), frame);

    switch (UIFormInputPressOf(frame, hoverBlocked, focusLocked, focused))
    {
        case UIFormInputPress_Take:
            SetFocus(true, UIFocusForward, false);
            PlaceOverlay(frame);
            break;
        case UIFormInputPress_End:
            // Presses in the open calendar keep the field open.
            if (focused && !(MouseDown() && MouseInAny(GetOverlayRects()))) Revert();
            break;
        default:
            break;
    }

    // The string changes with every edit, not only on commit, so shownValue is the only copy of
    // the text from before the edit.
    if (textMap.focused && textMap.changed == 1)
    {
        *value = textMap.GetText();
        TextToTimeData();  // the calendar follows every keystroke
    }
}

glm::vec2 UIFormDateInput::GetAutoDim()
{
    return PaddedDim(UIGetTextDim(*value, normalFormat.fontSlot, normalFormat.textScale));
}

bool UIFormDateInput::SetFocus(bool focus, int direction, bool revert)
{
    if (focusLocked || focus == focused) return focused;
    focused = focus;
    textMap.SetFocus(focus);
    // Taking the focus records the text to revert to. Giving it up closes the calendar's own
    // lists.
    if (focus)
        shownValue = *value;
    else
        calendar.CloseComboBoxes();
    return focused;
}

void UIFormDateInput::Revert()
{
    // The focus goes first. The saved text then replaces whatever was typed, in the string, the
    // text map and the calendar.
    SetFocus(false, UIFocusForward, false);
    *value = shownValue;
    textMap.Set(*value);
    TextToTimeData();
}

bool UIFormDateInput::EscKeyFocus()
{
    if (!focused) return false;
    Revert();
    // False unless the focus is locked, since a locked SetFocus leaves focused set.
    return focused;
}

// Only an edit in progress is written back, as for the text inputs.
bool UIFormDateInput::EnterKeyFocus()
{
    if (!focused) return focused;
    SetFocus(false, UIFocusForward, false);
    *value = textMap.GetText();
    TextToTimeData();
    TimeDataToText();
    return focused;
}

bool UIFormDateInput::ProcessKeyDown(int key)
{
    if (!textMap.focused) return false;
    // While editing, it claims every key except these four, which it leaves unclaimed.
    return key != KeyEscape && key != KeyEnter && key != KeyTab && key != KeyKeypadEnter;
}

std::vector<ImRect> UIFormDateInput::GetOverlayRects()
{
    if (!focused) return {};
    std::vector<ImRect> rects = {overlayRect};
    // The hour, minute and period lists hang outside the calendar. Their rectangle is reported
    // too, so presses on them keep the field open in Draw.
    if (calendar.HourListOpen || calendar.MinuteListOpen || calendar.PeriodListOpen)
        rects.push_back(UIGetComboRect());
    return rects;
}

void UIFormDateInput::DrawOverlay(float ox, float oy)
{
    UIDropShadow(overlayRect, 13.0f, 0.18f, 15, 15, 0x222222, 1.0f, 1.0f);
    UIDrawAlphaBB(overlayRect, 0xFFFFFF, 1.0f);
    UIDrawBBOutline(overlayRect, 0xCCCCCC, 1.0f);
    // Shrinks the member itself. Draw places it afresh on each focused frame, before the form
    // draws overlays.
    overlayRect.Expand(ImVec2(-overlayInset.x, -overlayInset.y));
    UIAddCalendarWidget(overlayRect, calendar, focusLocked);
    if (calendar.Event == UICalendarDayPicked) TimeDataToText();  // shows the new date this frame
}

}  // namespace UILib
