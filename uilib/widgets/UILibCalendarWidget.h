// The month calendar: title with month arrows, weekday names, a 6 x 7 day grid and, when the
// calendar shows the time, hour / minute / AM-PM boxes with a Cancel and an Ok button.
#pragma once

#include "uilib/UILibCalendar.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace UILib
{

// rect is global; leaves in calendar.Event what this call did. blocked stops the mouse
// everywhere but in the time boxes.
void UIAddCalendarWidget(const ImRect& rect, UIDataCalendar& calendar, bool blocked);

}  // namespace UILib
