// Date-time format codes and formatting date-times in a code's layout.
#include "tables/IO_Datetimes.h"

namespace IO_Datetimes
{

using S = DateTimeSpec;

namespace
{
// A cursor over a format code. It holds a reference, so the code string must outlive the reader. A
// read advances i only past what matched, and Peek gives 0 at the end so a test against a letter
// fails there.
struct CodeReader
{
    const std::string& code;
    size_t i = 0;

    bool AtEnd() const { return i >= code.size(); }
    char Peek() const { return AtEnd() ? 0 : code[i]; }
    // Consumes the whole run of c and returns its length, or 0 when the next character differs;
    // callers reject runs longer than they allow, so "mmm" fails rather than reading as "mm" plus
    // "m".
    size_t Run(char c)
    {
        size_t n = 0;
        while (i < code.size() && code[i] == c) ++i, ++n;
        return n;
    }
    bool Take(const char* word)
    {
        size_t n = 0;
        while (word[n]) ++n;
        // compare gives nonzero when fewer than n characters remain, so a word cut off by the end
        // fails and leaves i where it was.
        if (code.compare(i, n, word) != 0) return false;
        i += n;
        return true;
    }
};

// "m"/"mm" or "d"/"dd": sets the presence bit and, for two letters, the two-digit bit.
bool ReadDatePart(CodeReader& r, char letter, uint8_t& flags)
{
    size_t n = r.Run(letter);
    if (n < 1 || n > 2) return false;
    flags |= letter == 'm' ? S::MonthOn : S::DayOn;
    if (n == 2) flags |= letter == 'm' ? S::Month2 : S::Day2;
    return true;
}

bool ReadYear(CodeReader& r, uint8_t& flags)
{
    size_t n = r.Run('y');
    if (n == 2)
        flags |= S::Year2;
    else if (n == 4)
        flags |= S::Year4;
    else
        return false;
    return true;
}

// Month and day in either order; the first one may be followed by '-' or '/' when allowed.
bool ReadMonthDay(CodeReader& r, DateTimeSpec& s, bool mayChooseSeparator)
{
    char first = r.Peek();
    if (first != 'm' && first != 'd') return false;
    if (first == 'd') s.dateFlags |= S::DayFirst;
    if (!ReadDatePart(r, first, s.dateFlags)) return false;
    if (mayChooseSeparator && (r.Peek() == '-' || r.Peek() == '/'))
    {
        s.dateSeparator = r.Peek();
        ++r.i;
    }
    else if (s.dateSeparator)
    {
        if (r.Peek() != s.dateSeparator) return false;
        ++r.i;
    }
    // The second part must be the other letter, so "mm/mm" fails here.
    return ReadDatePart(r, first == 'm' ? 'd' : 'm', s.dateFlags);
}

// Reads an optional single space, then a lower- or upper-case marker that must end the code; "h:mm
// AMPM" sets ampmSeparator to ' ' and MarkUpper.
bool ReadMarker(CodeReader& r, DateTimeSpec& s)
{
    if (r.Peek() == ' ')
    {
        s.ampmSeparator = ' ';
        ++r.i;
    }
    if (r.Take("ampm"))
        s.timeFlags |= S::MarkLower;
    else if (r.Take("AMPM"))
        s.timeFlags |= S::MarkUpper;
    else
        return false;
    return r.AtEnd();
}

// The hour letter's case picks the clock: 'H' is 24-hour and 'h' is 12-hour. A ':' after the hour
// becomes the separator for the rest of the time, so "HH:mm:ss" and "HHmmss" are accepted but
// "HH:mmss" is not.
bool ReadTime(CodeReader& r, DateTimeSpec& s)
{
    char h = r.Peek();
    if (h != 'h' && h != 'H') return false;
    size_t n = r.Run(h);
    if (n < 1 || n > 2) return false;
    s.timeFlags |= S::HourOn;
    if (h == 'H') s.timeFlags |= S::Hour24;
    if (n == 2) s.timeFlags |= S::Hour2;
    if (r.Peek() == ':')
    {
        s.timeSeparator = ':';
        ++r.i;
    }
    n = r.Run('m');
    if (n < 1 || n > 2) return false;
    s.timeFlags |= S::MinuteOn | (n == 2 ? S::Minute2 : 0);
    if (r.AtEnd()) return true;

    // With a separator, seconds are announced by it; without one, by the 's' run itself.
    bool second = s.timeSeparator ? r.Peek() == ':' : r.Peek() == 's';
    if (second)
    {
        if (s.timeSeparator) ++r.i;
        n = r.Run('s');
        if (n < 1 || n > 2) return false;
        s.timeFlags |= S::SecondOn | (n == 2 ? S::Second2 : 0);
        if (r.AtEnd()) return true;
        if (r.Peek() == '.')
        {
            // Each longer fraction also sets the shorter fraction bits, so FracNano implies
            // FracMicro and FracOn; the writers test them from the longest down.
            if (r.Take(".mss"))
                s.timeFlags |= S::FracOn;
            else if (r.Take(".uss"))
                s.timeFlags |= S::FracOn | S::FracMicro;
            else if (r.Take(".nss"))
                s.timeFlags |= S::FracOn | S::FracMicro | S::FracNano;
            else
                return false;
            if (r.AtEnd()) return true;
        }
    }
    // Whatever follows minutes or seconds can only be a marker, and the marker must finish the
    // code.
    return ReadMarker(r, s);
}

// printf's zero-padded "%0Ni" without printf: formatting whole columns of dates is hot.
void Append(std::string& out, int width, int32_t v)
{
    char digits[12];
    int n = 0;
    // Negating in unsigned arithmetic keeps INT32_MIN workable, because its magnitude 2147483648
    // fits in uint32.
    uint32_t u = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
    do
    {
        digits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) out += '-';
    // The width counts the minus sign and never truncates: width 2 with 7 gives "07", width 4 with
    // -5 gives "-005", and width 2 with 2024 gives "2024".
    for (int pad = width - n - (v < 0 ? 1 : 0); pad > 0; --pad) out += '0';
    while (n) out += digits[--n];
}
}  // namespace

void DateTimeSpec::Clear() { *this = DateTimeSpec{}; }

// Parses a code made of a date part, optionally followed by a time part, into the flag and
// separator fields; valid is set true only on success. Clear runs first, so a failed code leaves
// only what was read before the failure.
bool DateTimeSpec::Set(const std::string& code)
{
    Clear();
    // An empty code stands for this layout, so Set("") gives a year-first date with a microsecond
    // time.
    static const std::string defaultCode = "yyyy-mm-dd HH:mm:ss.uss";
    CodeReader r{code.empty() ? defaultCode : code};
    // A code must start with a date letter, so a time-only code such as "HH:mm" returns false.
    char c = r.Peek();
    if (c == 'y')
    {
        dateFlags |= YearFirst;
        if (!ReadYear(r, dateFlags)) return false;
        if (r.Peek() == '-' || r.Peek() == '/')
        {
            dateSeparator = r.Peek();
            ++r.i;
        }
        if (!ReadMonthDay(r, *this, false)) return false;
    }
    else if (c == 'm' || c == 'd')
    {
        if (!ReadMonthDay(r, *this, true)) return false;
        if (r.AtEnd()) return valid = true;  // month and day only
        // A trailing year needs the same separator as month and day, as in "dd/mm/yyyy".
        if (dateSeparator)
        {
            if (r.Peek() != dateSeparator) return false;
            ++r.i;
        }
        if (!ReadYear(r, dateFlags)) return false;
    }
    else
    {
        return false;
    }
    if (r.AtEnd()) return valid = true;
    if (r.Peek() == ' ' || r.Peek() == 'T')
    {
        dateTimeSeparator = r.Peek();
        ++r.i;
    }
    if (!ReadTime(r, *this)) return false;
    return valid = true;
}

// Rebuilds a code from the flags in the same grammar that Set reads; for the default code it
// returns "yyyy-mm-dd HH:mm:ss.uss" unchanged.
std::string DateTimeSpec::Description() const
{
    std::string out;
    auto sep = [&](char c)
    {
        if (c) out += c;
    };
    auto monthDay = [&]()
    {
        const char* m = (dateFlags & Month2) ? "mm" : "m";
        const char* d = (dateFlags & Day2) ? "dd" : "d";
        out += (dateFlags & DayFirst) ? d : m;
        sep(dateSeparator);
        out += (dateFlags & DayFirst) ? m : d;
    };
    const char* y = (dateFlags & Year4) ? "yyyy" : "yy";
    bool hasYear = dateFlags & (Year4 | Year2);
    if (HasDate())
    {
        if (dateFlags & YearFirst)
        {
            out += y;
            sep(dateSeparator);
            monthDay();
        }
        else
        {
            monthDay();
            if (hasYear)
            {
                sep(dateSeparator);
                out += y;
            }
        }
    }
    if (HasTime())
    {
        sep(dateTimeSeparator);
        if (timeFlags & Hour24)
            out += (timeFlags & Hour2) ? "HH" : "H";
        else
            out += (timeFlags & Hour2) ? "hh" : "h";
        sep(timeSeparator);
        out += (timeFlags & Minute2) ? "mm" : "m";
        if (timeFlags & SecondOn)
        {
            sep(timeSeparator);
            out += (timeFlags & Second2) ? "ss" : "s";
            if (timeFlags & FracOn)
            {
                if (timeFlags & FracNano)
                    out += ".nss";
                else if (timeFlags & FracMicro)
                    out += ".uss";
                else
                    out += ".mss";
            }
        }
        if (timeFlags & MarkLower)
        {
            sep(ampmSeparator);
            out += "ampm";
        }
        else if (timeFlags & MarkUpper)
        {
            sep(ampmSeparator);
            out += "AMPM";
        }
    }
    return out;
}

// Lays the fields of dt out in this spec's order and widths. Values are written as they are,
// without range checks.
std::string DateTimeSpec::DatetimeToString(const DateTime& dt) const
{
    std::string out;
    out.reserve(32);
    auto sep = [&](char c)
    {
        if (c) out += c;
    };
    auto year = [&]()
    {
        if (dateFlags & Year4)
            Append(out, 4, dt.year);
        else
            Append(out, 2, ((dt.year % 100) + 100) % 100);
    };
    auto monthDay = [&]()
    {
        int mf = (dateFlags & Month2) ? 2 : 1;
        int df = (dateFlags & Day2) ? 2 : 1;
        if (dateFlags & DayFirst)
            Append(out, df, dt.day);
        else
            Append(out, mf, dt.month);
        sep(dateSeparator);
        if (dateFlags & DayFirst)
            Append(out, mf, dt.month);
        else
            Append(out, df, dt.day);
    };
    if (HasDate())
    {
        if (dateFlags & YearFirst)
        {
            year();
            sep(dateSeparator);
            monthDay();
        }
        else
        {
            monthDay();
            if (dateFlags & (Year4 | Year2))
            {
                sep(dateSeparator);
                year();
            }
        }
    }
    if (HasTime())
    {
        sep(dateTimeSeparator);
        int32_t h = dt.hour;
        // A 12-hour clock maps 0 to 12 and 13..23 to 1..11; 12 stays 12.
        if (!(timeFlags & Hour24)) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
        Append(out, (timeFlags & Hour2) ? 2 : 1, h);
        sep(timeSeparator);
        Append(out, (timeFlags & Minute2) ? 2 : 1, dt.minute);
        if (timeFlags & SecondOn)
        {
            sep(timeSeparator);
            Append(out, (timeFlags & Second2) ? 2 : 1, dt.second);
            if (timeFlags & FracOn)
            {
                out += '.';
                if (timeFlags & FracNano)
                    Append(out, 9, dt.nanosecond);
                else if (timeFlags & FracMicro)
                    Append(out, 6, dt.nanosecond / 1000);
                else
                    Append(out, 3, dt.nanosecond / 1000000);
            }
        }
        if (timeFlags & (MarkLower | MarkUpper))
        {
            sep(ampmSeparator);
            // The marker comes from the stored 24-hour value: hours 0..11 are am and 12..23 are
            // pm.
            bool am = dt.hour <= 11;
            if (timeFlags & MarkLower)
                out += am ? "am" : "pm";
            else
                out += am ? "AM" : "PM";
        }
    }
    return out;
}

}  // namespace IO_Datetimes
