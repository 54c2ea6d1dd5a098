#include "support/UITestSupport.h"

#include <gtest/gtest.h>

using namespace UILib;

namespace
{

// A 280-wide calendar in a pane away from the origin. Without the time band: title 26 high,
// then 7 rows of 30 (weekday names, six weeks) of 40-wide cells.
struct CalendarFixture : ::testing::Test
{
    UITest::UIHeadless ui;
    ImRect rect = ImRect(100, 50, 380, 50 + 26 + 210);
    bool blocked = false;

    void Draw(UIDataCalendar& cal)
    {
        ui.Frame(
            [&]
            {
                UIAddCalendarWidget(rect, cal, blocked);
                // The overlay pane draws the open list last of all.
                UILibContext* ctx = ui.ctx;
                if (ctx->DropDownKind == 1 && ctx->DropDownCombo)
                    UIDrawComboItems(ctx->DropDownCombo, ctx->DropDownRect, ctx->DropDownItems,
                                     ctx->DropDownScroll, ctx->DropDownDrag);
            });
    }
    // A frame with the button up away from the calendar, then a frame with a press at (x, y):
    // Event is what the press frame left.
    void Click(UIDataCalendar& cal, float x, float y)
    {
        ui.MouseUp();
        ui.MouseMove(0, 0);
        Draw(cal);
        ui.MouseMove(x, y);
        ui.MouseDown();
        Draw(cal);
    }
    void ClickCell(UIDataCalendar& cal, int row, int column)
    {
        Click(cal, rect.Min.x + column * 40 + 20, rect.Min.y + 26 + row * 30 + 15);
    }
    void ExpectDate(const UIDataCalendar& cal, int y, int m, int d)
    {
        EXPECT_EQ(cal.Year, y);
        EXPECT_EQ(cal.Month, m);
        EXPECT_EQ(cal.Day, d);
    }
};

}  // namespace

// Each cell is checked by picking it: the pick names the day the cell shows.
TEST_F(CalendarFixture, MonthGridOfSeptember2024)
{
    struct Case
    {
        int row, column;
        int y, m, d;
    };
    const Case cases[] = {
        {1, 0, 2024, 8, 25}, {1, 6, 2024, 8, 31}, {2, 0, 2024, 9, 1},  {6, 1, 2024, 9, 30},
        {6, 2, 2024, 10, 1}, {6, 6, 2024, 10, 5}, {3, 3, 2024, 9, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        UIDataCalendar cal(2024, 9, 15, 10, 30);
        cal.Second = 33;
        ClickCell(cal, c.row, c.column);
        EXPECT_EQ(cal.Event, UICalendarDayPicked);
        ExpectDate(cal, c.y, c.m, c.d);
        EXPECT_EQ(cal.Second, 0);
        EXPECT_EQ(cal.ViewMonth, c.m);  // a greyed day moves the view to its month
    }
}

TEST_F(CalendarFixture, MonthGridEdges)
{
    struct Case
    {
        int viewY, viewM;
        int row, column;
        int y, m, d;
    };
    const Case cases[] = {
        {2024, 10, 1, 0, 2024, 9, 29},  // starts on a Tuesday
        {2024, 10, 1, 2, 2024, 10, 1},
        {2024, 10, 6, 6, 2024, 11, 9},
        {2024, 2, 5, 4, 2024, 2, 29},  // leap February: 29 days
        {2024, 2, 5, 5, 2024, 3, 1},
        {2023, 2, 5, 2, 2023, 2, 28},
        {2023, 2, 5, 3, 2023, 3, 1},
        {2024, 1, 1, 0, 2023, 12, 31},  // January leads with December of the year before
        {2024, 12, 6, 3, 2025, 1, 1},   // December trails with January of the next year
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.viewY) + "-" + std::to_string(c.viewM) + " " + std::to_string(c.row) +
                     "," + std::to_string(c.column));
        UIDataCalendar cal(c.viewY, c.viewM, 15, 0, 0);
        ClickCell(cal, c.row, c.column);
        EXPECT_EQ(cal.Event, UICalendarDayPicked);
        ExpectDate(cal, c.y, c.m, c.d);
    }
}

TEST_F(CalendarFixture, ArrowsMoveTheShownMonth)
{
    // Title inset max((40 - 14) / 2, 5) = 13: right arrow x 250..267, left 233..250 (pane-relative),
    // y 4.5..21.5.
    UIDataCalendar cal(2024, 1, 10, 0, 0);
    Click(cal, rect.Min.x + 241, rect.Min.y + 13);
    EXPECT_EQ(cal.Event, UICalendarMonthMoved);
    EXPECT_EQ(cal.ViewYear, 2023);
    EXPECT_EQ(cal.ViewMonth, 12);
    ExpectDate(cal, 2024, 1, 10);  // the chosen date stays
    Click(cal, rect.Min.x + 258, rect.Min.y + 13);
    Click(cal, rect.Min.x + 258, rect.Min.y + 13);
    EXPECT_EQ(cal.ViewYear, 2024);
    EXPECT_EQ(cal.ViewMonth, 2);

    // January 2025 starts on a Wednesday: a greyed 30 December picks 2024-12-30 and shows December.
    UIDataCalendar jan(2025, 1, 10, 0, 0);
    ClickCell(jan, 1, 1);
    EXPECT_EQ(jan.Event, UICalendarDayPicked);
    ExpectDate(jan, 2024, 12, 30);
    EXPECT_EQ(jan.ViewYear, 2024);
    EXPECT_EQ(jan.ViewMonth, 12);

    // A press elsewhere, and a frame without a press, leave Event 0.
    Click(cal, rect.Min.x + 5, rect.Min.y + 5);
    EXPECT_EQ(cal.Event, UICalendarNone);
}

TEST_F(CalendarFixture, BlockedIgnoresTheMouse)
{
    UIDataCalendar cal(2024, 9, 15, 0, 0);
    blocked = true;
    ClickCell(cal, 2, 3);
    Click(cal, rect.Min.x + 241, rect.Min.y + 13);
    EXPECT_EQ(cal.Event, UICalendarNone);
    ExpectDate(cal, 2024, 9, 15);
    EXPECT_EQ(cal.ViewMonth, 9);
}

// With the time band in a 262-high rect: grid rows of 25 down to 201, band 201..237, button
// row from 238 (labels 13 high: buttons 242.5..258.5; "Cancel" 51 wide, "Ok" 23). Boxes 46 wide
// ("30" is 14, plus 32), 19 high, 9 apart, centred: hour x 62..108, minute 117..163, AM/PM
// 172..218, y 209.5..228.5; a list opens from 227.5 with 20-high items.
TEST_F(CalendarFixture, TimePickAndButtons)
{
    rect.Max.y = rect.Min.y + 262;
    UIDataCalendar cal(2024, 9, 15, 9, 30);
    cal.ShowTime = true;
    const float x0 = rect.Min.x, y0 = rect.Min.y, boxY = y0 + 219, buttonY = y0 + 250.5f;

    Click(cal, x0 + 85, boxY);  // open the hour list
    EXPECT_EQ(cal.Event, UICalendarListOpened);
    ASSERT_EQ(UIComboGetFocusedName(), cal.Name + "H");
    Click(cal, x0 + 85, y0 + 227.5f + 2 * 20 + 10);  // "3" in the overlay list
    EXPECT_EQ(UIComboGetFocusHandle(), nullptr);
    EXPECT_EQ(cal.Event, UICalendarNone);  // read back in the next frame
    ui.MouseUp();
    Draw(cal);
    EXPECT_EQ(cal.Event, UICalendarTimeChanged);
    EXPECT_EQ(cal.Hour, 3);
    EXPECT_EQ(cal.Minute, 30);

    // Ok while a list is open: the list closes and Ok wins over the list's event.
    Click(cal, x0 + 140, boxY);
    ASSERT_EQ(UIComboGetFocusedName(), cal.Name + "M");
    Click(cal, rect.Max.x - 5, buttonY);
    EXPECT_EQ(cal.Event, UICalendarOk);
    EXPECT_EQ(UIComboGetFocusHandle(), nullptr);
    ui.MouseUp();
    Draw(cal);
    EXPECT_EQ(cal.Event, UICalendarNone);
    EXPECT_EQ(cal.Minute, 30);

    Click(cal, x0 + 5, buttonY);
    EXPECT_EQ(cal.Event, UICalendarCancel);
    Click(cal, x0 + 3 * 40 + 20, y0 + 26 + 3 * 25 + 12);
    EXPECT_EQ(cal.Event, UICalendarDayPicked);
    ExpectDate(cal, 2024, 9, 11);
    EXPECT_EQ(cal.Hour, 3);

    // Blocked: days and buttons are dead, the time boxes still open.
    blocked = true;
    Click(cal, rect.Max.x - 5, buttonY);
    EXPECT_EQ(cal.Event, UICalendarNone);
    Click(cal, x0 + 195, boxY);
    EXPECT_EQ(cal.Event, UICalendarListOpened);
    EXPECT_EQ(UIComboGetFocusedName(), cal.Name + "A");
}
