// Reading date-times from text: recognising one in free text, and reading one in a known layout.
#include "tables/IO_Datetimes.h"

namespace IO_Datetimes
{

using S = DateTimeSpec;

// The years that int64 nanoseconds since 1970 can hold.
int32_t DatetimeParser::MinYear = 1678;
int32_t DatetimeParser::MaxYear = 2262;

// Reads an optional '-' and then decimal digits starting at p. scanEnd is left after the last
// digit, and lastLength counts the sign too, so "-5" has length 2. scanError is 1 when no digit
// follows and 2 when the value leaves int32; both cases return false.
bool DatetimeParser::ReadNumber(const char* p, const char* end, int32_t& out)
{
    const char* q = p;
    bool negative = q < end && *q == '-';
    if (negative) ++q;
    const char* digits = q;
    int64_t v = 0;
    bool overflow = false;
    scanError = 0;
    while (q < end && *q >= '0' && *q <= '9')
    {
        if (!overflow)
        {  // past the int32 range only the number's end is still wanted
            v = v * 10 + (*q - '0');
            // Accumulation stops just past INT32_MAX + 1, which keeps v clear of int64 overflow
            // and still admits "-2147483648".
            overflow = v > (int64_t)INT32_MAX + 1;
        }
        ++q;
    }
    scanEnd = q;
    lastLength = (int32_t)(q - p);
    if (q == digits)
    {
        scanError = 1;
        return false;
    }
    if (negative) v = -v;
    if (overflow || v > INT32_MAX || v < INT32_MIN)
    {
        scanError = 2;
        return false;
    }
    out = (int32_t)v;
    return true;
}

namespace
{
// Scales the digits of a fraction of a second to nanoseconds; false for a negative value.
bool FractionToNs(int32_t v, int32_t digits, int32_t& ns)
{
    if (v < 0) return false;
    int64_t x = v;
    // digits is the count of characters read, so leading zeros matter: ".05" gives v 5 with 2
    // digits, which scales to 50000000 ns. Ten or more digits drop the extra places.
    for (int32_t d = digits; d > 9; --d) x /= 10;
    for (int32_t d = digits; d < 9; ++d) x *= 10;
    ns = (int32_t)x;
    return true;
}

// Width flags by digit count: 1..3 digits mean milliseconds, 4..6 microseconds, and 7 or more
// nanoseconds.
uint16_t FractionFlags(int32_t digits)
{
    if (digits >= 7) return S::FracOn | S::FracMicro | S::FracNano;
    if (digits >= 4) return S::FracOn | S::FracMicro;
    return S::FracOn;
}

// am/pm applied to a 24-hour reading; false for an hour that no marker can follow.
bool ApplyMarker(DateTime& v, bool pm)
{
    // For example, 12 am becomes 0, 3 pm becomes 15, and 12 pm stays 12; an hour of 13 is refused
    // with either marker.
    if (v.hour > 12) return false;
    if (pm && v.hour < 12) v.hour += 12;
    if (!pm && v.hour == 12) v.hour = 0;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Infers both the layout (spec) and the value from the start of the text, so a later
// ParseToDatetime can read similar text strictly. The width bits for day, month, hour, minute and
// second are never set, so such a spec accepts one or two digits in each. position ends at the
// offset, counted from the first non-space character, where recognition stopped.
bool DatetimeParser::DetectDatetime(const char* text, uint64_t length, int32_t& position)
{
    if (!text) return false;
    const char* p = text;
    const char* end = text + length;
    while (p < end && *p == ' ') ++p, ++position;
    // Text with fewer than six characters after the leading spaces is refused before position is
    // reset, so position then holds its incoming value plus the spaces skipped.
    if (p == end || end - p <= 5) return false;
    position = 0;
    spec.Clear();
    lastLength = 0;
    value.Clear();
    const char* start = p;
    auto at = [&]() { position = (int32_t)(p - start); };

    int32_t n1 = 0;
    if (!ReadNumber(p, end, n1)) return false;
    int32_t l1 = lastLength;
    p = scanEnd;
    at();
    // A first number below 1, including one with a leading '-', cannot start a date.
    if (n1 < 1) return false;

    // With choose set, accepts '-' or '/' and stores it; otherwise demands the stored separator. A
    // separator at the very end of the text fails.
    auto readSeparator = [&](bool choose)
    {
        if (p == end) return false;
        if (choose)
        {
            if (*p != '-' && *p != '/') return false;
            spec.dateSeparator = *p;
        }
        else if (*p != spec.dateSeparator)
        {
            return false;
        }
        ++p;
        at();
        return p != end;
    };
    auto readSmall = [&](int32_t lo, int32_t hi, int32_t& v)
    {
        if (!ReadNumber(p, end, v)) return false;
        p = scanEnd;
        at();
        return lastLength <= 2 && v >= lo && v <= hi;
    };
    // After the first of month/day: the separator, then the other one. Ambiguous dates read
    // month first.
    auto readSecondOfPair = [&](int32_t first, bool chooseSeparator)
    {
        int32_t second = 0;
        if (first <= 12)
        {
            value.month = first;
            spec.dateFlags |= S::MonthOn;
            if (!readSeparator(chooseSeparator) || !readSmall(1, 31, second)) return false;
            value.day = second;
            spec.dateFlags |= S::DayOn;
        }
        else if (first <= 31)
        {
            value.day = first;
            spec.dateFlags |= S::DayOn | S::DayFirst;
            if (!readSeparator(chooseSeparator) || !readSmall(1, 12, second)) return false;
            value.month = second;
            spec.dateFlags |= S::MonthOn;
        }
        else
        {
            return false;
        }
        return true;
    };

    if (l1 > 2)
    {
        // A first number longer than two characters must be a four-digit year in range, which
        // starts a year-first date such as "2024-12-25". The second number then picks the
        // month/day order, so "2024-25-12" reads day 25, month 12.
        if (l1 != 4 || n1 < MinYear || n1 > MaxYear) return false;
        value.year = n1;
        spec.dateFlags |= S::Year4 | S::YearFirst;
        if (!readSeparator(true)) return false;
        int32_t n2 = 0;
        if (!ReadNumber(p, end, n2)) return false;
        p = scanEnd;
        at();
        if (lastLength > 2 || n2 < 1) return false;
        if (!readSecondOfPair(n2, false)) return false;
    }
    else
    {
        if (!readSecondOfPair(n1, true)) return false;
        // The year after month and day must use the same separator as between them.
        if (!readSeparator(false)) return false;
        int32_t y = 0;
        if (!ReadNumber(p, end, y)) return false;
        p = scanEnd;
        at();
        if (y < 1) return false;
        if (lastLength == 2)
        {
            spec.dateFlags |= S::Year2;
            // Two-digit years pivot at 50: 50..99 become 1950..1999 and 01..49 become 2001..2049,
            // the same split ParseToDatetime uses.
            value.year = y > 49 ? y + 1900 : y + 2000;
        }
        else if (lastLength == 4 && y >= MinYear && y <= MaxYear)
        {
            spec.dateFlags |= S::Year4;
            value.year = y;
        }
        else
        {
            return false;
        }
    }

    auto skipSpaces = [&]()
    {
        while (p < end && *p == ' ') ++p;
        at();
        return true;
    };
    if (p == end) return true;
    if (*p == ' ')
    {
        // A space not followed by a digit ends the match at the date, with position moved past the
        // spaces; any text after them is left to the caller.
        if (p + 1 == end || !IsDigit(p[1])) return skipSpaces();
    }
    else if (*p == 'T')
    {
        // 'T' starts a time only after a '-' separated date with a four-digit year; otherwise the
        // match ends before the 'T'.
        bool isoDate = spec.dateSeparator == '-' && (spec.dateFlags & S::Year4);
        if (!isoDate || p + 1 == end || !IsDigit(p[1])) return true;
    }
    else
    {
        return true;
    }
    // From here a time has begun, so a malformed time fails the whole detection instead of falling
    // back to the date alone.
    spec.dateTimeSeparator = *p++;
    at();

    int32_t h = 0, mi = 0;
    if (!readSmall(0, 23, h)) return false;
    value.hour = h;
    spec.timeFlags |= S::HourOn | S::Hour24;
    if (p == end || *p != ':') return false;
    spec.timeSeparator = ':';
    ++p;
    at();
    if (p == end) return false;
    if (!readSmall(0, 59, mi)) return false;
    value.minute = mi;
    spec.timeFlags |= S::MinuteOn;

    // Requiring p + 1 < end keeps a trailing ':' or '.' with nothing after it from being read; the
    // match then ends before that character.
    if (p + 1 < end && *p == ':')
    {
        ++p;
        at();
        int32_t s = 0;
        if (!readSmall(0, 59, s)) return false;
        value.second = s;
        spec.timeFlags |= S::SecondOn;
        if (p + 1 < end && *p == '.')
        {
            ++p;
            at();
            int32_t v = 0;
            if (!ReadNumber(p, end, v)) return false;
            p = scanEnd;
            at();
            if (!FractionToNs(v, lastLength, value.nanosecond)) return false;
            spec.timeFlags |= FractionFlags(lastLength);
        }
    }

    if (p == end) return true;
    const char* mark = p;
    if (*p == ' ')
    {
        // A trailing space, or two spaces in a row, ends the match with the spaces skipped; a
        // single space may separate a marker.
        if (p + 1 == end || p[1] == ' ') return skipSpaces();
        mark = p + 1;
    }
    if (mark + 1 >= end) return true;
    bool lower = mark[0] == 'a' || mark[0] == 'p';
    bool upper = mark[0] == 'A' || mark[0] == 'P';
    // Anything other than am/pm after the time ends the match there and keeps the 24-hour reading.
    if (!(lower && mark[1] == 'm') && !(upper && mark[1] == 'M')) return true;
    // A marker after an hour above 12, as in "13:00 pm", fails the detection.
    if (!ApplyMarker(value, mark[0] == 'p' || mark[0] == 'P')) return false;
    if (mark != p) spec.ampmSeparator = ' ';
    p = mark + 2;
    at();
    spec.timeFlags &= ~S::Hour24;
    spec.timeFlags |= lower ? S::MarkLower : S::MarkUpper;
    return true;
}

// Reads text strictly in the layout held in spec and leaves spec unchanged; only value and
// position are written. Leading spaces, the six-character minimum and position work as in
// DetectDatetime.
bool DatetimeParser::ParseToDatetime(const char* text, uint64_t length, int32_t& position)
{
    if (!text) return false;
    const char* p = text;
    const char* end = text + length;
    while (p < end && *p == ' ') ++p, ++position;
    if (p == end || end - p <= 5) return false;
    position = 0;
    lastLength = 0;
    value.Clear();
    const char* start = p;
    auto at = [&]() { position = (int32_t)(p - start); };

    auto readSep = [&](char c)
    {
        if (!c) return true;
        if (p == end || *p != c) return false;
        ++p;
        at();
        return true;
    };
    // A number of at most two characters, exactly two when `two` is set, within lo..hi.
    auto readField = [&](int32_t lo, int32_t hi, bool two, int32_t& v)
    {
        if (!ReadNumber(p, end, v)) return false;
        p = scanEnd;
        at();
        // Without the two-digit bit, one or two characters pass; with it, exactly two must appear,
        // so "7" fails for "mm" but "07" passes.
        if (lastLength > 2 || (two && lastLength != 2)) return false;
        return v >= lo && v <= hi;
    };
    auto readYear = [&]()
    {
        int32_t y = 0;
        if (!ReadNumber(p, end, y)) return false;
        p = scanEnd;
        at();
        if (y < 1) return false;
        // The year's width must match the layout, so a four-digit year under "yy" fails.
        if (lastLength == 2 && (spec.dateFlags & S::Year2))
        {
            value.year = y < 50 ? y + 2000 : y + 1900;
            return true;
        }
        if (lastLength == 4 && (spec.dateFlags & S::Year4) && y >= MinYear && y <= MaxYear)
        {
            value.year = y;
            return true;
        }
        return false;
    };
    auto readMonthDay = [&]()
    {
        bool dayFirst = spec.dateFlags & S::DayFirst;
        int32_t a = 0, b = 0;
        bool firstTwo = spec.dateFlags & (dayFirst ? S::Day2 : S::Month2);
        bool secondTwo = spec.dateFlags & (dayFirst ? S::Month2 : S::Day2);
        if (!readField(1, dayFirst ? 31 : 12, firstTwo, a)) return false;
        if (!readSep(spec.dateSeparator)) return false;
        if (!readField(1, dayFirst ? 12 : 31, secondTwo, b)) return false;
        value.month = dayFirst ? b : a;
        value.day = dayFirst ? a : b;
        return true;
    };

    if (spec.HasDate())
    {
        bool hasYear = spec.dateFlags & (S::Year4 | S::Year2);
        if (spec.dateFlags & S::YearFirst)
        {
            if (!readYear() || !readSep(spec.dateSeparator) || !readMonthDay()) return false;
        }
        else
        {
            if (!readMonthDay()) return false;
            if (hasYear)
            {
                if (!readSep(spec.dateSeparator) || !readYear()) return false;
            }
            else
            {
                // A layout without a year reads as a date of the current year.
                value.year = DateTime().Today().year;
            }
        }
        // Only the date is checked against the calendar here, so "02/30" fails; the time fields
        // get their range checks in readField.
        if (!value.ValidateDate()) return false;
    }
    if (!spec.HasTime()) return true;

    if (!readSep(spec.dateTimeSeparator)) return false;
    // 12-hour layouts take hours 1..12, and 24-hour ones take 0..23.
    bool clock12 = !(spec.timeFlags & S::Hour24);
    int32_t h = 0, mi = 0;
    if (!readField(clock12 ? 1 : 0, clock12 ? 12 : 23, spec.timeFlags & S::Hour2, h)) return false;
    value.hour = h;
    if (!readSep(spec.timeSeparator)) return false;
    if (!readField(0, 59, spec.timeFlags & S::Minute2, mi)) return false;
    value.minute = mi;
    if (spec.timeFlags & S::SecondOn)
    {
        int32_t s = 0;
        if (!readSep(spec.timeSeparator) || !readField(0, 59, spec.timeFlags & S::Second2, s)) return false;
        value.second = s;
    }
    if (spec.timeFlags & S::FracOn)
    {
        int32_t v = 0;
        if (!readSep('.')) return false;
        // Any number of fraction digits is accepted, whatever the layout's fraction width: ".5"
        // and ".123456789" both read.
        if (!ReadNumber(p, end, v)) return false;
        p = scanEnd;
        at();
        if (!FractionToNs(v, lastLength, value.nanosecond)) return false;
    }

    if (!(spec.timeFlags & (S::MarkLower | S::MarkUpper))) return true;
    if (!readSep(spec.ampmSeparator)) return false;
    bool lower = spec.timeFlags & S::MarkLower;
    if (p == end) return false;
    char a = lower ? 'a' : 'A', pm = lower ? 'p' : 'P', m = lower ? 'm' : 'M';
    if (*p != a && *p != pm) return false;
    // If the marker's second letter is missing, reading ends with success and the hour is left in
    // its 12-hour form.
    if (p + 1 == end || p[1] != m) return true;
    if (!ApplyMarker(value, *p == pm)) return false;
    p += 2;
    at();
    return true;
}

}  // namespace IO_Datetimes
