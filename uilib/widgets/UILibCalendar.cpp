/*
 * Holds a calendar's selected date and time together with the month on view. It mirrors the time
 * into three combo boxes named by a unique per-instance name plus "H", "M" or "A" for hour, minute
 * and AM/PM. SetDate and SetToday store the fields, move the view when the month differs and push
 * the time into the boxes. SyncFromCombo reads the time back and reports list openings, closings
 * and time changes in Event. Dates convert to and from days counted from 1970-01-01 in 400-year
 * eras, which also yields each month's first weekday.
 */
#include "uilib/UILibCalendar.h"

#include "uilib/UIClipboard.h"
#include "uilib/UILibCombo.h"
#include "uilib/UILibContext.h"

#include "tables/IO_Datetimes.h"

#include <algorithm>
#include <ctime>

namespace UILib
{

// A shared counter: each calendar takes the next value for its name, so each calendar's boxes get
// their own names.
uint64_t UIDataCalendar::calIndex = 0;

namespace
{

constexpr int DaysTo1970 = 719468;  // 1970-01-01 counted from 0000-03-01
constexpr int DaysPerEra = 146097;  // 400 years
constexpr int64_t SecondsPerDay = 86400;
const char* const ComboSuffix[3] = {"H", "M", "A"};

// Time boxes: hour "1".."12", minute "00".."59", "AM"/"PM".
int HourIndex(int hour) { return (hour == 0 || hour == 12) ? 11 : hour > 12 ? hour - 13 : hour - 1; }
int PeriodIndex(int hour) { return hour > 11 ? 1 : 0; }
// Inverse of HourIndex and PeriodIndex. Index 11 is "12", so 12 AM gives 0 and 12 PM gives 12;
// hour 13 maps to index 0 with period 1 and back to 13.
int HourFromIndices(int hourIndex, int periodIndex)
{
    return (hourIndex == 11 ? 0 : hourIndex + 1) + (periodIndex == 1 ? 12 : 0);
}

// Day 0, 1970-01-01, is a Thursday, so 0 is Sunday. Before day -4 the second form corrects the
// truncating %, so z = -5 gives 6, Saturday.
int32_t WeekdayFromDays(int32_t z) { return z >= -4 ? (z + 4) % 7 : (z + 5) % 7 + 6; }

// The UI clock, so that a frozen clock also freezes the date a new calendar starts on.
std::tm LocalNow()
{
    const std::time_t t = UIClock::to_time_t(UINow());
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::string NextName() { return "_UIDataCalendar" + std::to_string(UIDataCalendar::calIndex++); }

}  // namespace

UIDataCalendar::UIDataCalendar() : Name(NextName()) { SetToday(); }

UIDataCalendar::UIDataCalendar(int year, int month, int day, int hour, int minute)
    : Year(year), Month(month), Day(day), Hour(hour), Minute(minute), Second(0), Name(NextName())
{
    SetView(Year, Month);
    SyncToCombo();
}

UIDataCalendar::~UIDataCalendar()
{
    if (!UILibCTX) return;  // the context went first and took the boxes with it
    // An open time list must not outlive the box it belongs to.
    CloseComboBoxes();
    for (const char* suffix : ComboSuffix) UIRemoveComboBox(Name + suffix);
}

void UIDataCalendar::SetView(int year, int month)
{
    if (year == ViewYear && month == ViewMonth) return;
    ViewYear = year;
    ViewMonth = std::clamp(month, 1, 12);
    FirstWeekday = Weekday(ViewYear, ViewMonth, 1);
    // 1 when the month starts on a Sunday, else 0.
    LeadingWeek = FirstWeekday == 0 ? 1 : 0;
}

void UIDataCalendar::SetDate(int year, int month, int day, int hour, int minute, int second)
{
    Year = year;
    Month = month;
    Day = day;
    Hour = hour;
    Minute = minute;
    Second = second;
    if (year != ViewYear || month != ViewMonth) SetView(year, month);
    SyncToCombo();
}

void UIDataCalendar::SetToday()
{
    const std::tm now = LocalNow();
    SetDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
}

void UIDataCalendar::SyncToCombo()
{
    // Minute is its own list index, so 14:05 selects {1, 5, 1}.
    const int selected[3] = {HourIndex(Hour), Minute, PeriodIndex(Hour)};
    for (int i = 0; i < 3; i++) UIAddComboBox(Name + ComboSuffix[i], 0, -1)->Selected = selected[i];
}

// A missing box is recreated through SyncToCombo instead. While any list is open, only open and
// close changes are tracked, the last one setting Event, and the time is not read. Once all lists
// are closed the time is read, and each list remembered as open reports a time change or a close.
void UIDataCalendar::SyncFromCombo()
{
    UIComboBox* box[3];
    for (int i = 0; i < 3; i++)
    {
        box[i] = UIGetComboBox(Name + ComboSuffix[i]);
        if (!box[i])
        {
            SyncToCombo();
            return;
        }
    }
    bool* remembered[3] = {&HourListOpen, &MinuteListOpen, &PeriodListOpen};
    if (box[0]->IsOpen || box[1]->IsOpen || box[2]->IsOpen)
    {
        for (int i = 0; i < 3; i++)
        {
            if (box[i]->IsOpen == *remembered[i]) continue;
            *remembered[i] = box[i]->IsOpen;
            Event = box[i]->IsOpen ? UICalendarListOpened : UICalendarListClosed;
        }
        return;
    }
    const int hour = HourFromIndices(box[0]->Selected, box[2]->Selected);
    const int minute = box[1]->Selected;
    const bool changed = hour != Hour || minute != Minute;
    Hour = hour;
    Minute = minute;
    for (bool* open : remembered)
    {
        if (!*open) continue;
        *open = false;
        Event = changed ? UICalendarTimeChanged : UICalendarListClosed;
    }
}

void UIDataCalendar::CloseComboBoxes()
{
    const std::string focused = UIComboGetFocusedName();
    for (const char* suffix : ComboSuffix)
        if (focused == Name + suffix) UIComboExitFocus();
}

int UIDataCalendar::DaysInMonth(int month, bool leap) const
{
    return IO_Datetimes::DateTime::DaysInMonth(month, leap);
}

std::string UIDataCalendar::MonthAsString(int month, bool shortForm) const
{
    static const char* const Names[12] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    if (month < 1 || month > 12) return std::string();
    std::string name = Names[month - 1];
    return shortForm ? name.substr(0, 3) : name;
}

bool UIDataCalendar::IsLeapYear(int year) const
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

// Seconds count from 1970-01-01 00:00. A negative remainder borrows a day so the division floors:
// -1 gives 23:59:59 on 1969-12-31. Days are shifted to start at 0000-03-01 so the leap day ends a
// year; 0 seconds gives z 719468, era 4, year of era 369 and March-based month 10, which is
// January 1970.
void UIDataCalendar::DatetimeFromS(int64_t seconds, int& year, int& month, int& day, int& hour, int& minute,
                                   int& second)
{
    int64_t r = seconds % SecondsPerDay;
    if (r < 0)
    {
        r += SecondsPerDay;
        seconds -= SecondsPerDay;
    }
    hour = (int)(r / 3600);
    minute = (int)(r / 60 % 60);
    second = (int)(r % 60);
    const int64_t z = seconds / SecondsPerDay + DaysTo1970;
    const int64_t era = (z >= 0 ? z : z - (DaysPerEra - 1)) / DaysPerEra;
    const int64_t doe = z - era * DaysPerEra;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = (int)(doy - (153 * mp + 2) / 5 + 1);
    month = (int)(mp < 10 ? mp + 3 : mp - 9);
    year = (int)(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int64_t UIDataCalendar::DatetimeToS(int year, int month, int day, int hour, int minute, int second)
{
    return (int64_t)DatetimeToD(year, month, day) * SecondsPerDay + (int64_t)hour * 3600 +
           (int64_t)minute * 60 + second;
}

// Inverse of DatetimeFromS's day part: January and February count in the previous March-based
// year, and 1970-01-01 gives 0. Fields are not range-checked and roll over linearly.
int32_t UIDataCalendar::DatetimeToD(int year, int month, int day)
{
    const int64_t y = month <= 2 ? (int64_t)year - 1 : year;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return (int32_t)(era * DaysPerEra + doe - DaysTo1970);
}

int32_t UIDataCalendar::Weekday(int year, int month, int day)
{
    return WeekdayFromDays(DatetimeToD(year, month, day));
}

}  // namespace UILib
