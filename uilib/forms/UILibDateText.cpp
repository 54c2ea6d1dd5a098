/*
 * Turns a calendar into text through a pattern of letter runs, and reads loose date and time text
 * back into the calendar. Formatting walks the pattern one run of equal letters at a time. Parsing
 * scans the text once: DateScan holds each digit run as pending until a gap, a date separator, a
 * time separator or the end decides which field it fills. Month names, am and pm are read from
 * letters. Fields the text leaves out fall back to the calendar's own values before being clamped
 * and stored with SetDate.
 */
#include "uilib/UILibDateText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace UILib
{

// Tokens may be any length: the text is sized to what the conversion asks for.
static std::string Padded(int value, int digits)
{
    // snprintf with a null buffer returns the length needed. Padded(7, 3) is "007", while
    // Padded(2024, 2) stays "2024" because the width is only a minimum.
    const int n = std::snprintf(nullptr, 0, "%0*d", digits, value);
    std::string s(n, '\0');
    std::snprintf(s.data(), n + 1, "%0*d", digits, value);
    return s;
}

static int TwelveHour(int hour)
{
    // 0 and 12 both read 12; 13 reads 1.
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

static std::string FormatToken(char letter, int n, const UIDataCalendar& c)
{
    switch (letter)
    {
        case 'y':
            // One or two y's give the last two digits, so 2024 becomes "24"; three or more give at
            // least four digits.
            return n <= 2 ? Padded(c.Year % 100, 2) : Padded(c.Year, 4);
        case 'm':
            if (n == 1) return std::to_string(c.Month);
            // mm pads with a space, not a zero: March gives " 3".
            if (n == 2) return (c.Month < 10 ? " " : "") + std::to_string(c.Month);
            // Three letters or more give the name, and whether exactly three were written is
            // passed on.
            return c.MonthAsString(c.Month, n == 3);
        case 'd':
            return Padded(c.Day, n);
        case 'H':
            return Padded(c.Hour, n);
        case 'h':
            return Padded(TwelveHour(c.Hour), n);
        case 'M':
            return Padded(c.Minute, n);
        default:
            // Any other character, separators included, is copied as often as it was repeated.
            // Letters are not escaped, so a d inside literal text is read as a day token.
            return std::string(n, letter);
    }
}

std::string UIFormatCalendar(const std::string& format, const UIDataCalendar& calendar)
{
    std::string out;
    for (size_t i = 0; i < format.size();)
    {
        const char letter = format[i];
        // A and a are taken one character at a time: hours 0 to 11 give AM and 12 to 23 give PM.
        if (letter == 'A' || letter == 'a')
        {
            const bool pm = calendar.Hour > 11;
            out += letter == 'A' ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
            i++;
            continue;
        }
        size_t end = i;
        while (end < format.size() && format[end] == letter) end++;
        // With 5 March 2024, "dd/mm/yyyy" gives "05/ 3/2024".
        out += FormatToken(letter, (int)(end - i), calendar);
        i = end;
    }
    return out;
}

namespace
{

// Digit runs are never negative, so -1 can mark a field or the pending number as empty.
constexpr int Unset = -1;
enum : int
{
    NoMeridiem = 0,
    Am = 1,
    Pm = 2
};

// 0 to 49 read as 2000 to 2049 and 50 to 99 as 1950 to 1999; anything larger is taken as given, up
// to 999999.
int YearOf(long n) { return n <= 49 ? 2000 + (int)n : n <= 99 ? 1900 + (int)n : (int)std::min(n, 999999L); }

struct DateScan
{
    const UIDataCalendar& cal;
    long pending = Unset;  // the number read last, until something uses or clears it
    int month = Unset, day = Unset, year = Unset, hour = Unset, minute = Unset;
    int meridiem = NoMeridiem;
    int separators = 0;  // date separators seen
    char lastSeparator = 0;

    bool Has() const { return pending != Unset; }

    void Gap()  // ' ' or ','
    {
        if (!Has()) return;
        const long n = pending;
        // Numbers up to 31 fill the month (or the day, if above 12), then the day, a two-digit
        // year and the minute, in that order; larger numbers can only be a year. In "5 12 24", 5
        // becomes the month and 12 the day, and End turns 24 into 2024.
        if (n <= 31)
        {
            if (month == Unset)
            {
                if (n <= 12)
                    month = std::max<int>((int)n, 1);
                else if (day == Unset)
                    day = (int)n;
            }
            else if (day == Unset)
                day = (int)n;
            else if (year == Unset)
                year = 2000 + (int)n;
            else if (minute == Unset)
                minute = n < 60 ? (int)n : 0;
        }
        else if (year == Unset)
            year = YearOf(n);
        pending = Unset;
    }

    void DateSeparator()  // '-' or '/'
    {
        // Each separator closes one field. In "2024-03-05", the first dash sets year 2024 because
        // 2024 is too big for a month, the second sets month 3, and the end sets day 5.
        if (month == Unset)
        {
            if (!Has())
                month = separators == 0 ? cal.Month : 1;
            else if (pending <= 12)
                month = std::max<int>((int)pending, 1);
            else if (year == Unset)
                year = YearOf(pending);
        }
        else if (day == Unset)
        {
            if (!Has())
            {
                if (separators == 1) day = cal.Day;
            }
            else if (pending <= 31)
                day = (int)pending;
            else if (year == Unset)
                year = YearOf(pending);
        }
        else if (year == Unset)
            year = Has() ? YearOf(pending) : separators <= 1 ? 1999 : cal.Year;
        separators++;
        pending = Unset;
    }

    void TimeSeparator()  // ':'
    {
        if (hour == Unset)
            hour = !Has() ? cal.Hour : pending >= 24 ? 0 : (int)pending;
        else if (minute == Unset)
            minute = !Has() ? cal.Minute : pending >= 60 ? 0 : (int)pending;
        pending = Unset;
    }

    // A number left at the end: it completes the date or time part it follows ("3/5/12",
    // "11:30"); on its own it is a month or a year.
    void End()
    {
        if (!Has()) return;
        // The trailing 12 in "3/5/12" goes through DateSeparator and becomes year 2012; the
        // trailing 30 in "11:30" becomes the minute.
        if (lastSeparator == '/' || lastSeparator == '-') return DateSeparator();
        if (lastSeparator == ':') return TimeSeparator();
        if (pending <= 12 && month == Unset)
        {
            month = std::max<int>((int)pending, 1);
            if (year == Unset) year = cal.Year;
        }
        else if (pending > 12 && year == Unset)
            year = YearOf(pending);
    }
};

// Reads a month name's leading letters at text[i]; returns how many it used, 0 for none.
int MonthName(const std::string& text, size_t i, int& month)
{
    auto at = [&](size_t k) { return k < text.size() ? (char)std::tolower((unsigned char)text[k]) : '\0'; };
    switch (at(i))
    {
        case 'j':
            // Letter prefixes decide the month. "jul" uses three letters for July, any other "ju"
            // two for June, and a lone j one for January. "may" and "ma" split May from March, and
            // "au" and "a" split August from April.
            if (at(i + 1) == 'u') return at(i + 2) == 'l' ? (month = 7, 3) : (month = 6, 2);
            return month = 1, 1;
        case 'f':
            return month = 2, 1;
        case 'm':
            if (at(i + 1) == 'a') return at(i + 2) == 'y' ? (month = 5, 3) : (month = 3, 2);
            return month = 3, 1;
        case 'a':
            return at(i + 1) == 'u' ? (month = 8, 2) : (month = 4, 1);
        case 's':
            return month = 9, 1;
        case 'o':
            return month = 10, 1;
        case 'n':
            return month = 11, 1;
        case 'd':
            return month = 12, 1;
        default:
            return 0;
    }
}

}  // namespace

void UIParseCalendarText(const std::string& text, UIDataCalendar& calendar)
{
    DateScan s{calendar};
    auto lower = [&](size_t k)
    { return k < text.size() ? (char)std::tolower((unsigned char)text[k]) : '\0'; };
    for (size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (std::isdigit((unsigned char)c))
        {
            long n = 0;
            for (; i < text.size() && std::isdigit((unsigned char)text[i]); i++)
                n = std::min(n * 10 + (text[i] - '0'), 99999999L);
            s.pending = n;
            continue;
        }
        if (lower(i) == 'p')
        {
            // pm counts only after an hour has been read; otherwise just the p is skipped. Pending
            // is kept, so in "2:30pm" End still makes 30 the minute.
            if (lower(i + 1) == 'm' && s.hour != Unset)
            {
                s.meridiem = Pm;
                i += 2;
            }
            else
                i++;
            continue;
        }
        if (c == ' ' || c == ',')
            s.Gap();
        else if (c == '-' || c == '/')
            s.DateSeparator();
        else if (c == ':')
            s.TimeSeparator();
        else if (int used = s.month == Unset ? MonthName(text, i, s.month) : 0)
        {
            i += used;
            s.pending = Unset;
            continue;
        }
        else if (lower(i) == 'a' && lower(i + 1) == 'm' && s.hour != Unset)
        {
            s.meridiem = Am;
            s.pending = Unset;
            i += 2;
            continue;
        }
        else
            s.pending = Unset;
        // Only these separators update lastSeparator, so End still sees the separator that came
        // before a trailing number.
        if (c == ' ' || c == ',' || c == '-' || c == '/' || c == ':') s.lastSeparator = c;
        i++;
    }
    s.End();

    const int year = s.year == Unset ? calendar.Year : s.year;
    const int month = s.month == Unset ? calendar.Month : std::min(s.month, 12);
    int hour = 0, minute = 0;
    if (calendar.ShowTime)
    {
        // Without ShowTime the time is stored as midnight. With it, unread fields fall back to the
        // calendar's time and are capped at 23:59.
        hour = std::min(s.hour == Unset ? calendar.Hour : s.hour, 23);
        minute = std::min(s.minute == Unset ? calendar.Minute : s.minute, 59);
        if (s.meridiem == Am && hour > 11) hour -= 12;
        // Am moves hours 12 to 23 down by twelve and Pm moves 0 to 11 up, so "2:30pm" stores
        // 14:30.
        if (s.meridiem == Pm && hour <= 11) hour += 12;
    }
    int day = s.day == Unset ? calendar.Day : std::max(s.day, 1);
    // The day is capped by what DaysInMonth returns for the chosen month and the year's leap flag.
    day = std::min(day, calendar.DaysInMonth(month, calendar.IsLeapYear(year)));
    // Seconds are always stored as 0.
    calendar.SetDate(year, month, day, hour, minute, 0);
}

}  // namespace UILib
