// Dates as the date input shows and reads them: a token format ("m/d/yyyy", "hh:MM a", ...)
// and a tolerant reader of whatever the user typed.
#pragma once

#include "uilib/UILibCalendar.h"

#include <string>

namespace UILib
{

// Tokens are runs of one letter: y, m, d, H (0-23), h (1-12), M (minute), A / a (AM / am per
// letter); every other character is copied.
std::string UIFormatCalendar(const std::string& format, const UIDataCalendar& calendar);
// Reads a date (and, when the calendar shows the time, a time) into the calendar; parts the
// text does not give keep the calendar's values.
void UIParseCalendarText(const std::string& text, UIDataCalendar& calendar);

}  // namespace UILib
