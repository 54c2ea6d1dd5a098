/*
 * Tests date text and the date input field. UIFormatCalendar turns a UIDataCalendar into text by
 * format tokens, and UIParseCalendarText reads text back into a calendar, keeping the fields the
 * text leaves out. UIFormDateInput binds a caller's string to an editable text map and a calendar
 * overlay. The field tests drive a DatePage through clicks, typing and key presses, each followed
 * by frames, and then check the bound string, the text map and the calendar. Enter commits a
 * reformatted date, Escape or a click outside restores the old text, and an unfocused field writes
 * nothing back.
 */
#include "support/form_page.h"
#include "support/text_support.h"

#include "uilib/UILibDateText.h"
#include "uilib/UILibFormDateInput.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace UILib;
using UITest::FormPage;

TEST(UIDateText, FormatTokens)
{
    UITest::UIHeadless ui;
    struct Case
    {
        int year, month, day, hour, minute;
        std::string format;
        std::string expected;
    } cases[] = {
        {2024, 3, 5, 14, 7, "m/d/yyyy", "3/5/2024"},
        {2024, 3, 5, 14, 7, "mm/dd/yyyy hh:MM a", " 3/05/2024 02:07 pm"},
        {2024, 11, 5, 14, 7, "mm", "11"},
        {2024, 3, 5, 14, 7, "mmm d, yyyy", "Mar 5, 2024"},
        {2024, 3, 5, 14, 7, "mmmm", "March"},
        {987, 1, 1, 0, 0, "yyyy", "0987"},
        {2024, 1, 1, 0, 0, "y", "24"},
        {2005, 1, 1, 0, 0, "yy", "05"},
        {2024, 1, 1, 0, 30, "h:MM", "12:30"},
        {2024, 1, 1, 12, 30, "h:MM", "12:30"},
        {2024, 1, 1, 13, 5, "h:M", "1:5"},
        {2024, 1, 1, 9, 0, "HH", "09"},
        {2024, 1, 1, 11, 0, "a", "am"},
        {2024, 1, 1, 12, 0, "a", "pm"},
        {2024, 1, 1, 12, 0, "AA", "PMPM"},
        {2024, 1, 1, 12, 0, "Tue x", "Tue x"},
        {2024, 1, 1, 12, 0, "", ""},
        {2024, 3, 5, 14, 7, std::string(40, 'd'), std::string(39, '0') + "5"},
        {2024, 3, 5, 14, 7, std::string(32, 'H') + ":" + std::string(64, 'M'),
         std::string(30, '0') + "14:" + std::string(63, '0') + "7"},
    };
    // By the table, "mm" pads the month with a space (" 3") while "dd", "HH" and "MM" pad with
    // zeros; "h" is 12-hour, so hours 0 and 12 both give 12 and 13 gives 1; "A" writes PM for each
    // letter; characters that are not tokens pass through. A run longer than a token pads to its
    // own length: 32 H's give 30 zeros and "14", 64 M's give 63 zeros and "7".
    for (const Case& c : cases)
    {
        // Arguments run year, month, day, hour, minute.
        UIDataCalendar cal(c.year, c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(UIFormatCalendar(c.format, cal), c.expected) << c.format;
    }
}

TEST(UIDateText, ParseKeepsWhatTheTextDoesNotGive)
{
    UITest::UIHeadless ui;
    struct Case
    {
        const char* text;
        bool withTime;
        int year, month, day, hour, minute;
    } cases[] = {
        // The calendar starts at 2020-01-31 10:45.
        {"3/5/2024", false, 2024, 3, 5, 0, 0},
        {"March 5, 2024", false, 2024, 3, 5, 0, 0},
        {"3/5/24", false, 2024, 3, 5, 0, 0},
        {"3/5/12", false, 2012, 3, 5, 0, 0},  // the final number completes the year
        {"3/5", false, 2020, 3, 5, 0, 0},
        {"2024/3/5", false, 2024, 3, 5, 0, 0},
        {"0/0/0", false, 2000, 1, 1, 0, 0},
        {"12/25/2023 11:30 pm", true, 2023, 12, 25, 23, 30},
        {"12/25/2023 11:30", true, 2023, 12, 25, 11, 30},  // the final number completes the minute
        {"12/25/2023 12:05 am", true, 2023, 12, 25, 0, 5},
        {"13:75", true, 2020, 1, 31, 13, 0},
        {"Feb", false, 2020, 2, 29, 0, 0},  // the kept day is limited to the month
        {"Feb 2023", false, 2023, 2, 28, 0, 0},
        {"jul 4 1999", false, 1999, 7, 4, 0, 0},
        {"Jun 1, 75", false, 1975, 6, 1, 0, 0},
        {"xyz", true, 2020, 1, 31, 10, 45},
    };
    // Each case starts from the same calendar. Two-digit years go to 2024 and 2012 for 24 and 12,
    // but to 1975 for 75. "0/0/0" clamps the day and month to 1 and turns year 0 into 2000.
    // "13:75" keeps the date and hour 13 but drops the minute to 0. "xyz" changes nothing. Every
    // case without time ends at 0:00.
    for (const Case& c : cases)
    {
        UIDataCalendar cal(2020, 1, 31, 10, 45);
        // ShowTime decides whether the parser reads a time at all.
        cal.ShowTime = c.withTime;
        UIParseCalendarText(c.text, cal);
        EXPECT_EQ(cal.Year, c.year) << c.text;
        EXPECT_EQ(cal.Month, c.month) << c.text;
        EXPECT_EQ(cal.Day, c.day) << c.text;
        EXPECT_EQ(cal.Hour, c.hour) << c.text;
        EXPECT_EQ(cal.Minute, c.minute) << c.text;
    }
}

namespace
{

// A form page holding a date field bound to text, laid out once before any test input.
struct DatePage : FormPage
{
    std::string text;
    UIFormDateInput* input = nullptr;

    explicit DatePage(std::string initial = "", bool withTime = false) : text(std::move(initial))
    {
        input = form.AddDateInput(text, withTime);
        // A height of 20 puts the test clicks at y 10 inside the field.
        input->height = "20";
        // One frame lays the field out so the first click has a rectangle to hit.
        Frame();
    }
};

}  // namespace

TEST(UIFormDateInput, AnEmptyStringBecomesToday)
{
    // The UI clock stands at noon of 5 March 2024, local time: no midnight can pass meanwhile.
    UITest::FakeClock clock;
    std::tm noon{};
    noon.tm_year = 2024 - 1900;
    noon.tm_mon = 2;
    noon.tm_mday = 5;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    // tm_isdst of -1 lets mktime work out daylight saving itself, so the clock reads local noon.
    clock.Now = UIClock::from_time_t(std::mktime(&noon));
    // An empty initial string is replaced by today's date in m/d/yyyy.
    DatePage p;
    EXPECT_EQ(p.text, "3/5/2024");
    EXPECT_EQ(p.input->textMap.GetText(), p.text);
}

TEST(UIFormDateInput, TypingFollowsEnterReformatsEscapeRestores)
{
    DatePage p("1/2/2003");
    // A click inside the field focuses it and opens the calendar, which gives one overlay
    // rectangle.
    p.Click(50, 10);
    ASSERT_TRUE(p.input->focused);
    EXPECT_EQ(p.input->GetOverlayRects().size(), 1u);
    p.Press(KeyEnd);
    p.Type("4");  // 1/2/20034: the calendar follows every keystroke
    EXPECT_EQ(p.text, "1/2/20034");
    EXPECT_EQ(p.input->calendar.Year, 20034);
    // Escape restores the text held before focus, parses it back into the calendar, and drops
    // focus.
    p.Press(KeyEscape);
    EXPECT_EQ(p.text, "1/2/2003");
    EXPECT_EQ(p.input->calendar.Year, 2003);
    EXPECT_FALSE(p.input->focused);

    p.Click(50, 10);
    // Sets the map directly instead of typing, then lets Enter parse it: 99 becomes 1999, written
    // in m/d/yyyy to both the string and the map.
    p.input->textMap.Set("march 5 99");
    p.Press(KeyEnter);
    EXPECT_EQ(p.text, "3/5/1999");
    EXPECT_EQ(p.input->textMap.GetText(), "3/5/1999");
}

TEST(UIFormDateInput, PressesInTheCalendarKeepItOpen)
{
    DatePage p("1/2/2003", true);
    EXPECT_EQ(p.input->overlaySize, glm::vec2(200, 261));
    p.Click(50, 10);
    const ImRect overlay = p.input->GetOverlayRects()[0];
    EXPECT_EQ(overlay.Min.y, 21 + 2 + 2);               // under the grown frame, less the inset
    // The click lands 5 pixels below the overlay's top edge, at its horizontal centre.
    p.Click(overlay.GetCenter().x, overlay.Min.y + 5);  // the month's title
    EXPECT_TRUE(p.input->focused);
    p.Click(150, 190);  // a day: a field with time stays open
    EXPECT_TRUE(p.input->focused);
    p.Click(400, 100);  // outside: the edit is thrown away
    EXPECT_FALSE(p.input->focused);
    // The bound string still holds the text from before focus, because nothing was committed.
    EXPECT_EQ(p.text, "1/2/2003");
}

TEST(UIFormDateInput, AnUnfocusedFieldCommitsNothing)
{
    DatePage p("1/2/2003");
    p.text = "5/6/2007";  // the program's, not yet shown
    // Focus is entered and left with no frame in between, so the field's own text still holds
    // 1/2/2003. Leaving must not write that over the program's newer value.
    p.input->EnterKeyFocus();
    p.input->SetNextFocus(UIFocusForward, false);
    EXPECT_EQ(p.text, "5/6/2007");
}
