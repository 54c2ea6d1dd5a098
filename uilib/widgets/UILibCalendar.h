// The calendar's state (chosen date and time, shown month, look) with its three time combo
// boxes, and proleptic Gregorian date arithmetic without time zones.
#pragma once

#include <cstdint>
#include <string>

namespace UILib
{

// What the last calendar call did (UIDataCalendar::Event).
enum UICalendarEvent : int32_t
{
    UICalendarNone = 0,
    UICalendarDayPicked = 1,
    UICalendarTimeChanged = 2,
    UICalendarMonthMoved = 3,
    UICalendarListOpened = 4,
    UICalendarListClosed = 5,
    UICalendarCancel = 6,
    UICalendarOk = 7,
};

struct UIDataCalendar
{
    int32_t Year = 1970;
    int32_t Month = 1;
    int32_t Day = 1;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    int32_t ViewYear = -1;
    int32_t ViewMonth = -1;
    int32_t FirstWeekday = 0;  // 0 Sunday .. 6 Saturday
    int32_t LeadingWeek = 0;   // 1: the month starts on a Sunday and is shown after a whole week
    float Scale = 1.0f;
    int32_t HeaderFont = 0;
    float HeaderTextScale = 1.0f;
    int32_t HeaderColor = 0x000000;
    float HeaderHeight = 26.0f;
    bool ShowTime = false;
    float TimeBandHeight = 36.0f;
    float ButtonRowHeight = 25.0f;
    int32_t LineColor = 0xCCCCCC;
    std::string Name;
    bool HourListOpen = false;
    bool MinuteListOpen = false;
    bool PeriodListOpen = false;
    int32_t ChevronColor = 0xB5B4B2;
    int32_t DayFont = 0;
    int32_t SelectedFont = 0;
    int32_t DayNameFont = 0;
    float DayTextScale = 1.0f;
    float SelectedTextScale = 1.0f;
    float DayNameTextScale = 1.0f;
    int32_t DayColor = 0x000000;
    int32_t SelectedTextColor = 0xFFFFFF;
    int32_t DayNameColor = 0x000000;
    int32_t SelectedFillColor = 0x2EAADC;
    int32_t HoverColor = 0x000000;
    int32_t SelectedHoverColor = 0xFFFFFF;
    float HoverAlpha = 0.08f;
    float SelectedHoverAlpha = 0.0f;
    int32_t Event = UICalendarNone;

    static uint64_t calIndex;  // numbers the calendars' names

    UIDataCalendar();  // now by the UI clock (UINow), in the local zone
    UIDataCalendar(int year, int month, int day, int hour, int minute);
    ~UIDataCalendar();
    // The time combo boxes are registered under this calendar's name: a copy would remove
    // the original's boxes when it goes.
    UIDataCalendar(const UIDataCalendar&) = delete;
    UIDataCalendar& operator=(const UIDataCalendar&) = delete;

    void SetView(int year, int month);
    void SetDate(int year, int month, int day, int hour, int minute, int second);
    void SetToday();
    void SyncToCombo();
    void SyncFromCombo();
    void CloseComboBoxes();

    int DaysInMonth(int month, bool leap) const;
    std::string MonthAsString(int month, bool shortForm) const;
    bool IsLeapYear(int year) const;

    static void DatetimeFromS(int64_t seconds, int& year, int& month, int& day, int& hour, int& minute,
                              int& second);
    static int64_t DatetimeToS(int year, int month, int day, int hour, int minute, int second);
    static int32_t DatetimeToD(int year, int month, int day);
    static int32_t Weekday(int year, int month, int day);
};

}  // namespace UILib
