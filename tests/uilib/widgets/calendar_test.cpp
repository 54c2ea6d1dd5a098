/*
 * Checks UIDataCalendar's date arithmetic and model state against fixed cases and the local clock.
 * The static helpers map a civil date to a day count and a weekday, and seconds to a date and
 * time. Each case is traced both ways, so each conversion checks the other. The model tests build
 * calendars inside a UIHeadless context, because each calendar registers its own time combo boxes.
 * They then call SetView, SetDate, SetToday and SyncFromCombo and check the view fields, the
 * boxes' selections and the Event each call leaves.
 */
#include "support/UITestSupport.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace UILib;

namespace
{

struct Date
{
    int y, m, d;
};

}  // namespace

TEST(UICalendarMath, DaysSince1970BothSidesOfTheEpoch)
{
    struct Case
    {
        Date date;
        int32_t days;
        int32_t weekday;
    };
    // Days count from 1970-01-01, and weekdays run from 0 for Sunday, as 1969-12-28 with weekday 0
    // shows. The rows straddle the epoch and include 1 March after leap days, the century rule
    // (1600 and 2000 leap, 1900 and 2100 not) and years 1 and -1.
    const Case cases[] = {
        {{1970, 1, 1}, 0, 4},     {{1969, 12, 31}, -1, 3},    {{2000, 3, 1}, 11017, 3},
        {{2000, 1, 1}, 10957, 6}, {{1969, 12, 28}, -4, 0},    {{1969, 12, 27}, -5, 6},
        {{1969, 12, 21}, -11, 0}, {{1969, 12, 20}, -12, 6},   {{1600, 3, 1}, -135080, 3},
        {{1, 1, 1}, -719162, 1},  {{-1, 12, 31}, -719529, 5}, {{2024, 2, 29}, 19782, 4},
        {{2100, 3, 1}, 47541, 1}, {{1900, 2, 28}, -25509, 3}, {{1900, 3, 1}, -25508, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.date.y) + "-" + std::to_string(c.date.m) + "-" +
                     std::to_string(c.date.d));
        EXPECT_EQ(UIDataCalendar::DatetimeToD(c.date.y, c.date.m, c.date.d), c.days);
        EXPECT_EQ(UIDataCalendar::Weekday(c.date.y, c.date.m, c.date.d), c.weekday);
        // Seconds and back, at the last second of the day.
        int y, m, d, hh, mm, ss;
        // At 23:59:59 the time sits at the top of the day, so going back must floor. 1969-12-31
        // gives -1 x 86400 + 86399 = -1, which has to land on 31 December, not on 1 January.
        const int64_t s = UIDataCalendar::DatetimeToS(c.date.y, c.date.m, c.date.d, 23, 59, 59);
        EXPECT_EQ(s, (int64_t)c.days * 86400 + 86399);
        UIDataCalendar::DatetimeFromS(s, y, m, d, hh, mm, ss);
        EXPECT_EQ(std::vector<int>({y, m, d, hh, mm, ss}),
                  std::vector<int>({c.date.y, c.date.m, c.date.d, 23, 59, 59}));
    }
}

TEST(UICalendarMath, SecondsToCivilDateTime)
{
    struct Case
    {
        int64_t seconds;
        int y, m, d, hh, mm, ss;
    };
    // Negative seconds floor to the day before: -86401 is day -2 plus 86399 seconds, which is
    // 1969-12-30 23:59:59. 951829261 is 11016 x 86400 + 13 x 3600 + 61, which is 2000-02-29
    // 13:01:01. The last row needs 64-bit seconds.
    const Case cases[] = {
        {0, 1970, 1, 1, 0, 0, 0},
        {-1, 1969, 12, 31, 23, 59, 59},
        {-86400, 1969, 12, 31, 0, 0, 0},
        {-86401, 1969, 12, 30, 23, 59, 59},
        {11016LL * 86400, 2000, 2, 29, 0, 0, 0},
        {951829261, 2000, 2, 29, 13, 1, 1},
        {253402300799LL, 9999, 12, 31, 23, 59, 59},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        int y, m, d, hh, mm, ss;
        UIDataCalendar::DatetimeFromS(c.seconds, y, m, d, hh, mm, ss);
        EXPECT_EQ(std::vector<int>({y, m, d, hh, mm, ss}),
                  std::vector<int>({c.y, c.m, c.d, c.hh, c.mm, c.ss}));
        // Feeding the decoded fields back must return the same seconds, so each row round-trips.
        EXPECT_EQ(UIDataCalendar::DatetimeToS(y, m, d, hh, mm, ss), c.seconds);
    }
}

TEST(UICalendarMath, MonthsAndLeapYears)
{
    UITest::UIHeadless ui;
    UIDataCalendar cal(2024, 1, 1, 0, 0);
    EXPECT_TRUE(cal.IsLeapYear(2000));
    EXPECT_FALSE(cal.IsLeapYear(1900));
    EXPECT_TRUE(cal.IsLeapYear(2024));
    EXPECT_FALSE(cal.IsLeapYear(2023));
    // The leap rule also holds for negative years: -4 is divisible by 4 and not by 100.
    EXPECT_TRUE(cal.IsLeapYear(-4));

    const int days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; m++) EXPECT_EQ(cal.DaysInMonth(m, false), days[m]) << m;
    EXPECT_EQ(cal.DaysInMonth(2, true), 29);
    EXPECT_EQ(cal.DaysInMonth(4, true), 30);
    // Months outside 1..12 give 0 days even with the leap flag set.
    for (int m : {0, -1, 13}) EXPECT_EQ(cal.DaysInMonth(m, true), 0) << m;

    EXPECT_EQ(cal.MonthAsString(9, true), "Sep");
    EXPECT_EQ(cal.MonthAsString(5, false), "May");
    EXPECT_EQ(cal.MonthAsString(12, false), "December");
    EXPECT_EQ(cal.MonthAsString(1, true), "Jan");
    EXPECT_EQ(cal.MonthAsString(0, false), "");
    EXPECT_EQ(cal.MonthAsString(13, true), "");
}

TEST(UICalendarModel, ViewOfAMonth)
{
    UITest::UIHeadless ui;
    UIDataCalendar cal(2024, 9, 15, 10, 30);
    EXPECT_EQ(cal.ViewYear, 2024);
    EXPECT_EQ(cal.ViewMonth, 9);
    EXPECT_EQ(cal.FirstWeekday, 0);  // September 2024 starts on a Sunday
    // LeadingWeek is 1 when the month starts on a Sunday, so the grid still opens with a full row
    // of the month before. October starts on a Tuesday and needs none.
    EXPECT_EQ(cal.LeadingWeek, 1);
    // The five-argument constructor takes no seconds, so Second starts at 0.
    EXPECT_EQ(cal.Second, 0);
    cal.SetView(2024, 10);
    EXPECT_EQ(cal.FirstWeekday, 2);
    EXPECT_EQ(cal.LeadingWeek, 0);
    // SetView clamps the month into 1..12 and does not carry into the year: 0 shows January 2024
    // and 13 shows December 2024.
    cal.SetView(2024, 0);
    EXPECT_EQ(cal.ViewMonth, 1);
    cal.SetView(2024, 13);
    EXPECT_EQ(cal.ViewMonth, 12);
    EXPECT_EQ(cal.FirstWeekday, 0);  // 1 December 2024

    // SetDate also moves the view to the date's month. February 2023 starts on a Wednesday, which
    // is weekday 3.
    cal.SetDate(2023, 2, 28, 23, 5, 7);
    EXPECT_EQ(cal.ViewYear, 2023);
    EXPECT_EQ(cal.ViewMonth, 2);
    EXPECT_EQ(cal.FirstWeekday, 3);
    EXPECT_EQ(cal.Second, 7);
}

TEST(UICalendarModel, TodayComesFromTheLocalClock)
{
    UITest::UIHeadless ui;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // Only the year is compared with the clock. The view must follow the date both after the
    // default constructor and after SetToday.
    localtime_r(&t, &tm);
    UIDataCalendar now;
    EXPECT_EQ(now.Year, tm.tm_year + 1900);
    EXPECT_EQ(now.ViewYear, now.Year);
    EXPECT_EQ(now.ViewMonth, now.Month);
    UIDataCalendar cal(1999, 1, 2, 3, 4);
    cal.SetToday();
    EXPECT_EQ(cal.Year, tm.tm_year + 1900);
    EXPECT_EQ(cal.ViewYear, cal.Year);
    EXPECT_EQ(cal.ViewMonth, cal.Month);
}

TEST(UICalendarModel, NamesAndTimeBoxes)
{
    UITest::UIHeadless ui;
    // calIndex is a static counter: each calendar names itself with the current value and then
    // advances it by one.
    const uint64_t k = UIDataCalendar::calIndex;
    UIDataCalendar a(2024, 1, 1, 0, 0), b(2024, 1, 1, 0, 0);
    EXPECT_EQ(a.Name, "_UIDataCalendar" + std::to_string(k));
    EXPECT_EQ(b.Name, "_UIDataCalendar" + std::to_string(k + 1));
    EXPECT_EQ(UIDataCalendar::calIndex, k + 2);
    // The time boxes are registered under the calendar's name plus a suffix, so two calendars
    // never share a box.
    for (const char* suffix : {"H", "M", "A"}) EXPECT_NE(UIGetComboBox(a.Name + suffix), nullptr) << suffix;
}

TEST(UICalendarModel, TwelveHourMapping)
{
    UITest::UIHeadless ui;
    UIDataCalendar cal(2024, 1, 1, 0, 0);
    struct Case
    {
        int hour, hourIndex, period;
    };
    // The hour box lists 12 hours, so its index is (hour + 11) mod 12, and the period is 1 from
    // noon on. Midnight is index 11 in period 0, noon is index 11 in period 1, and 13:00 is index
    // 0 in period 1.
    const Case cases[] = {{0, 11, 0}, {1, 0, 0}, {11, 10, 0}, {12, 11, 1}, {13, 0, 1}, {23, 10, 1}};
    UIComboBox* h = UIGetComboBox(cal.Name + "H");
    UIComboBox* m = UIGetComboBox(cal.Name + "M");
    UIComboBox* a = UIGetComboBox(cal.Name + "A");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hour);
        cal.SetDate(2024, 1, 1, c.hour, 42, 0);
        EXPECT_EQ(h->Selected, c.hourIndex);
        EXPECT_EQ(a->Selected, c.period);
        EXPECT_EQ(m->Selected, 42);
        // and back from the boxes
        cal.Hour = -1;
        cal.SyncFromCombo();
        EXPECT_EQ(cal.Hour, c.hour);
    }
}

TEST(UICalendarModel, SyncFromComboTracksTheLists)
{
    UITest::UIHeadless ui;
    UIDataCalendar cal(2024, 1, 1, 9, 15);
    UIComboBox* h = UIGetComboBox(cal.Name + "H");
    UIComboBox* m = UIGetComboBox(cal.Name + "M");

    // Values changed without a list: stored, but no event.
    m->Selected = 20;
    // Event is cleared by hand so that a value left by an earlier step cannot satisfy the check.
    cal.Event = 0;
    cal.SyncFromCombo();
    EXPECT_EQ(cal.Minute, 20);
    EXPECT_EQ(cal.Event, 0);

    UIComboInitFocus(1, h, ImRect(0, 0, 10, 10), {"1"});
    cal.SyncFromCombo();
    EXPECT_EQ(cal.Event, UICalendarListOpened);
    EXPECT_TRUE(cal.HourListOpen);
    // Index 2 with period 0 means hour 3. It is taken only once the list closes, together with
    // UICalendarTimeChanged.
    h->Selected = 2;  // picked 3 while open: not read yet
    cal.Event = 0;
    cal.SyncFromCombo();
    EXPECT_EQ(cal.Event, 0);
    EXPECT_EQ(cal.Hour, 9);
    UIComboExitFocus();
    cal.SyncFromCombo();
    EXPECT_EQ(cal.Event, UICalendarTimeChanged);
    EXPECT_EQ(cal.Hour, 3);
    EXPECT_FALSE(cal.HourListOpen);

    UIComboInitFocus(1, m, ImRect(0, 0, 10, 10), {"00"});
    cal.SyncFromCombo();
    // Closing the minute list without a new pick reports UICalendarListClosed, not a time change.
    UIComboExitFocus();  // dismissed
    cal.SyncFromCombo();
    EXPECT_EQ(cal.Event, UICalendarListClosed);

    // A missing box is recreated from the calendar's time.
    UIRemoveComboBox(cal.Name + "M");
    // Minute is still 20 from the first sync, so the new box must select index 20.
    cal.SyncFromCombo();
    ASSERT_NE(UIGetComboBox(cal.Name + "M"), nullptr);
    EXPECT_EQ(UIGetComboBox(cal.Name + "M")->Selected, 20);
}

TEST(UICalendarModel, DestroyingACalendarClosesItsOpenList)
{
    UITest::UIHeadless ui;
    std::string name;
    {
        UIDataCalendar cal(2024, 1, 1, 0, 0);
        name = cal.Name;
        UIComboInitFocus(1, UIGetComboBox(name + "M"), ImRect(0, 0, 10, 10), {"00", "01"});
        ASSERT_EQ(UIComboGetFocusedName(), name + "M");
    }
    // The destructor clears the focus, the drop-down kind and its items, and removes the
    // calendar's three boxes.
    EXPECT_EQ(UIComboGetFocusHandle(), nullptr);
    EXPECT_EQ(ui.ctx->DropDownKind, 0);
    EXPECT_TRUE(ui.ctx->DropDownItems.empty());
    for (const char* suffix : {"H", "M", "A"}) EXPECT_EQ(UIGetComboBox(name + suffix), nullptr);

    // Another combo's open list is left alone.
    UIComboBox* other = UIAddComboBox("other", 0, -1);
    UIComboInitFocus(1, other, ImRect(0, 0, 10, 10), {"x"});
    {
        UIDataCalendar cal(2024, 1, 1, 0, 0);
        // Both the explicit call and the destructor run here, and neither may close a list focused
        // by a combo outside the calendar.
        cal.CloseComboBoxes();
    }
    EXPECT_EQ(UIComboGetFocusHandle(), other);
}
