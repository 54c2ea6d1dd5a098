/*
 * Draws a month calendar and turns presses on it into changes to the UIDataCalendar passed in.
 * Measure derives every size from the rectangle and the calendar's scale. The title, weekday row,
 * day grid and optional time band are then drawn in that order, and each only reports a press
 * instead of acting on it. UIAddCalendarWidget applies the result last: an event from the time
 * band wins, then a picked day, then a month move, so one call changes at most one of these. The
 * three time boxes are combo boxes found by the calendar's name plus a suffix.
 */
#include "uilib/UILibCalendarWidget.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibCombo.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibShapes.h"
#include "uilib/UILibText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace UILib
{

namespace
{

// Six rows of seven cells hold the whole month, with the days before it taken from the previous
// month and the cells after it filled from the next.
constexpr int GridCells = 42;  // 6 weeks
constexpr float CellInset = 2.0f;
constexpr float GreyedAlpha = 0.35f;
constexpr float ArrowHoverAlpha = 0.07f;

// Screen sizes for one call: s is the scale; hh, tb and br are the scaled header, time band and
// button row heights; gt and gb are the grid's top and bottom; cw and ch are one cell's size; dw
// and dh are the size of "30" in the day font.
struct Metrics
{
    float s, hh, tb, br;
    float gt, gb, cw, ch;
    float dw, dh;
};

struct Pick
{
    bool Any = false;
    int Year = 0, Month = 0, Day = 0;
};

bool Hovered(const ImRect& r, bool blocked) { return !blocked && GetOverState(r); }

Metrics Measure(const ImRect& rect, const UIDataCalendar& cal)
{
    Metrics m;
    m.s = cal.Scale;
    m.hh = cal.HeaderHeight * m.s;
    m.tb = cal.TimeBandHeight * m.s;
    m.br = cal.ButtonRowHeight * m.s;
    m.gt = rect.Min.y + m.hh;
    // Without the time band the grid runs to the bottom of the rectangle.
    m.gb = cal.ShowTime ? rect.Max.y - (m.tb + m.br) : rect.Max.y;
    m.cw = rect.GetWidth() / 7;
    // The grid is split into seven rows because the weekday names take the first one.
    m.ch = (m.gb - m.gt) / 7;
    glm::vec2 d = UIGetTextDim("30", cal.DayFont, cal.DayTextScale);
    m.dw = d.x;
    m.dh = d.y;
    return m;
}

// One month arrow; returns the month move a press asks for, else 0.
int Arrow(const ImRect& box, int direction, const UIDataCalendar& cal, float s, bool blocked)
{
    int move = 0;
    if (Hovered(box, blocked))
    {
        UIDrawAlphaRoundBB(box, 0x000000, ArrowHoverAlpha, 3 * s);
        if (DragStart()) move = direction;
    }
    // The chevron is inset 2s top and bottom and a quarter of the inner width at each side; for a
    // 17-pixel box at scale 1, side is 2 + 13 / 4 = 5.25, which leaves a chevron 6.5 pixels wide.
    const float side = 2 * s + (box.GetWidth() - 4 * s) / 4;
    const ImRect chevron(box.Min.x + side, box.Min.y + 2 * s, box.Max.x - side, box.Max.y - 2 * s);
    if (direction > 0)
        UIAddChevronRight(chevron, (unsigned)cal.ChevronColor, 1.0f, 1.5f * s);
    else
        UIAddChevronLeft(chevron, (unsigned)cal.ChevronColor, 1.0f, 1.5f * s);
    return move;
}

// Title and arrows; returns the month move.
int DrawTitle(const ImRect& rect, const UIDataCalendar& cal, const Metrics& m, bool blocked)
{
    // This padding lines the title's left edge up with a two-digit day centred in the first
    // column, and it is never less than 5s.
    const float p = std::max((m.cw - m.dw) / 2, 5 * m.s);
    const ImRect title(rect.Min.x + p, rect.Min.y, rect.Max.x - p, rect.Min.y + m.hh);
    UIAddTextWithFontBB(title, cal.MonthAsString(cal.ViewMonth, false) + " " + std::to_string(cal.ViewYear),
                        cal.HeaderColor, cal.HeaderFont, glm::vec2(0, 0.5f), cal.HeaderTextScale);
    const float a = 17 * m.s, top = rect.Min.y + (m.hh - a) / 2, right = title.Max.x;
    // The forward arrow takes the right end of the title area and the back arrow sits just left of
    // it; the returned move is the sum of both arrows.
    int move = Arrow(ImRect(right - a, top, right, top + a), 1, cal, m.s, blocked);
    move += Arrow(ImRect(right - 2 * a, top, right - a, top + a), -1, cal, m.s, blocked);
    return move;
}

// Row 0 holds the weekday names and rows 1 to 6 hold the weeks.
ImRect Cell(const ImRect& rect, const Metrics& m, int row, int column)
{
    return ImRect(rect.Min.x + column * m.cw, m.gt + row * m.ch, rect.Min.x + (column + 1) * m.cw,
                  m.gt + (row + 1) * m.ch);
}

void DrawWeekdays(const ImRect& rect, const UIDataCalendar& cal, const Metrics& m)
{
    static const char* const Names[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    for (int i = 0; i < 7; i++)
        UIAddTextWithFontBB(Cell(rect, m, 0, i), Names[i], cal.DayNameColor, cal.DayNameFont, glm::vec2(0.5f),
                            cal.DayNameTextScale);
}

// One day cell: hover tint, press and number. chosen: the calendar's own date;
// greyed: a day of a neighbouring month.
void DrawDay(const ImRect& cell, const UIDataCalendar& cal, int year, int month, int day, bool greyed,
             bool blocked, Pick& pick)
{
    ImRect inset = cell;
    inset.Expand(-CellInset);
    // A cell from a neighbouring month is never drawn as chosen, even when it holds the chosen
    // date.
    const bool chosen = !greyed && day == cal.Day && month == cal.Month && year == cal.Year;
    if (chosen) UIDrawBB(inset, (unsigned)cal.SelectedFillColor);
    if (Hovered(cell, blocked))
    {
        if (chosen)
            UIDrawAlphaBB(inset, (unsigned)cal.SelectedHoverColor, cal.SelectedHoverAlpha);
        else
            UIDrawAlphaBB(inset, (unsigned)cal.HoverColor, cal.HoverAlpha);
        // The press is only recorded here; the date changes after the whole grid has been drawn.
        if (DragStart()) pick = Pick{true, year, month, day};
    }
    const std::string text = std::to_string(day);
    if (chosen)
        UIAddTextWithFontBB(cell, text, cal.SelectedTextColor, cal.SelectedFont, glm::vec2(0.5f),
                            cal.SelectedTextScale);
    else
        UIAddAlphaTextWithFontBB(cell, text, cal.DayColor, greyed ? GreyedAlpha : 1.0f, cal.DayFont,
                                 glm::vec2(0.5f), cal.DayTextScale);
}

Pick DrawDays(const ImRect& rect, const UIDataCalendar& cal, const Metrics& m, bool blocked)
{
    const int year = cal.ViewYear, month = cal.ViewMonth;
    // The view year's leap flag also serves the previous month: February is the previous month
    // only when the view is March of the same year, and December's length does not depend on the
    // year.
    const bool leap = cal.IsLeapYear(year);
    const int prevYear = month > 1 ? year : year - 1, prevMonth = month > 1 ? month - 1 : 12;
    const int nextYear = month < 12 ? year : year + 1, nextMonth = month < 12 ? month + 1 : 1;
    // The count of previous-month cells is the month's first weekday, plus seven when a leading
    // week is shown; for a month starting on Wednesday, lead is 3.
    const int lead = cal.LeadingWeek * 7 + cal.FirstWeekday;
    const int prevDays = cal.DaysInMonth(prevMonth, leap), days = cal.DaysInMonth(month, leap);
    Pick pick;
    for (int k = 0; k < GridCells; k++)
    {
        const ImRect cell = Cell(rect, m, 1 + k / 7, k % 7);
        // With lead 3 and a previous month of 30 days, cells 0, 1 and 2 show 30 - 3 + 1 + k, which
        // gives 28, 29 and 30, and cell 3 then shows day 1.
        if (k < lead)
            DrawDay(cell, cal, prevYear, prevMonth, prevDays - lead + 1 + k, true, blocked, pick);
        else if (k < lead + days)
            DrawDay(cell, cal, year, month, k - lead + 1, false, blocked, pick);
        else
            DrawDay(cell, cal, nextYear, nextMonth, k - lead - days + 1, true, blocked, pick);
    }
    return pick;
}

// A text button of the Cancel / Ok row; true when pressed.
bool RowButton(const ImRect& r, const std::string& label, const UIDataCalendar& cal, float s, bool blocked)
{
    bool pressed = false;
    if (Hovered(r, blocked))
    {
        UIDrawAlphaRoundBB(r, (unsigned)cal.HoverColor, cal.HoverAlpha, 3 * s);
        pressed = DragStart();
    }
    UIAddTextWithFontBB(r, label, cal.DayColor, cal.DayFont, glm::vec2(0.5f), cal.DayTextScale);
    return pressed;
}

void DrawTimeBoxes(const ImRect& rect, UIDataCalendar& cal, const Metrics& m)
{
    static std::vector<std::string> HList, MList, AList = {"AM", "PM"};
    // The lists are built once and shared by every calendar: hours 1 to 12, minutes 00 to 59, and
    // AM / PM.
    if (HList.empty())
    {
        for (int i = 1; i <= 12; i++) HList.push_back(std::to_string(i));
        for (int i = 0; i < 60; i++) MList.push_back((i < 10 ? "0" : "") + std::to_string(i));
    }
    std::vector<std::string>* lists[3] = {&HList, &MList, &AList};
    static const char* const Suffix[3] = {"H", "M", "A"};
    const float bw = m.dw + 32 * m.s, bh = m.dh + 6 * m.s, g = 9 * m.s;
    const float top = m.gb + (m.tb - bh) / 2;
    // The three boxes are centred as a group; with dw 14 at scale 1, each box is 46 wide, the
    // group is 156 wide with its gaps, and in a 250-wide rect it starts 47 in.
    float x = rect.Min.x + (rect.GetWidth() - 3 * bw - 2 * g) / 2;
    for (int i = 0; i < 3; i++, x += bw + g)
    {
        // UIAddComboBox returns the existing box for this name, so the boxes are made on the first
        // draw and reused after that.
        UIComboBox* combo = UIAddComboBox(cal.Name + Suffix[i], 0, -1);
        combo->Scale = m.s;
        // The boxes take no blocked flag, so they answer the mouse even when the rest of the
        // calendar is blocked.
        UIDrawComboBox(combo, ImRect(x, top, x + bw, top + bh), *lists[i]);
    }
}

// Lines, Cancel / Ok and the time boxes; sets Event for what happened there.
void DrawTimeBand(const ImRect& rect, UIDataCalendar& cal, const Metrics& m, bool blocked)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (float y : {m.gb, m.gb + m.tb})
        dl->AddLine(ImVec2(rect.Min.x, y), ImVec2(rect.Max.x, y), Cl((unsigned)cal.LineColor), 1.0f);
    const float row = m.gb + m.tb + m.s;
    const glm::vec2 c = UIGetTextDim("Cancel", cal.DayFont, cal.DayTextScale);
    const float yc = row + (m.br - (c.y + 3)) / 2;
    const bool cancel =
        RowButton(ImRect(rect.Min.x, yc, rect.Min.x + c.x + 9, yc + c.y + 3), "Cancel", cal, m.s, blocked);
    const glm::vec2 o = UIGetTextDim("Ok", cal.DayFont, cal.DayTextScale);
    const float yo = row + (m.br - (o.y + 3)) / 2;
    const bool ok =
        RowButton(ImRect(rect.Max.x - (o.x + 9), yo, rect.Max.x, yo + o.y + 3), "Ok", cal, m.s, blocked);
    DrawTimeBoxes(rect, cal, m);
    // The boxes are read back after they are drawn, so a choice made in them during this call
    // reaches the calendar's fields.
    cal.SyncFromCombo();
    // Cancel is tested first and wins if both buttons report a press.
    if (cancel)
        cal.Event = UICalendarCancel;
    else if (ok)
        cal.Event = UICalendarOk;
}

void MoveMonth(UIDataCalendar& cal, int move)
{
    // A move of one step wraps across the year; for a view of January 2024, a move of -1 gives
    // month 0, which becomes December 2023.
    int year = cal.ViewYear, month = cal.ViewMonth + move;
    if (month < 1)
    {
        month = 12;
        year--;
    }
    else if (month > 12)
    {
        month = 1;
        year++;
    }
    cal.SetView(year, month);
}

}  // namespace

void UIAddCalendarWidget(const ImRect& rect, UIDataCalendar& cal, bool blocked)
{
    const Metrics m = Measure(rect, cal);
    const int move = DrawTitle(rect, cal, m, blocked);
    DrawWeekdays(rect, cal, m);
    const Pick pick = DrawDays(rect, cal, m, blocked);
    // The title and grid only report presses and leave Event alone, so clearing it here makes this
    // call's events start from none.
    cal.Event = UICalendarNone;
    // A time band of zero height is skipped.
    if (cal.ShowTime && m.tb > 0)
    {
        DrawTimeBand(rect, cal, m, blocked);
        if (cal.Event != UICalendarNone) return;  // a pick or move of the same call is dropped
    }
    if (pick.Any)
    {
        cal.Year = pick.Year;
        cal.Month = pick.Month;
        cal.Day = pick.Day;
        cal.Second = 0;
        // The view follows the pick, so pressing a greyed day also turns the calendar to that
        // day's month.
        cal.SetView(pick.Year, pick.Month);
        // The new date is pushed into the time boxes so that the next SyncFromCombo does not undo
        // it.
        cal.SyncToCombo();
        cal.Event = UICalendarDayPicked;
    }
    else if (move != 0)
    {
        MoveMonth(cal, move);
        cal.Event = UICalendarMonthMoved;
    }
}

}  // namespace UILib
