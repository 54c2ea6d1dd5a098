/*
 * Tests three parts of the datetime text code. DateTimeSpec turns a layout code into separators,
 * flags and a description, and DateTimeSpec::DatetimeToString writes a DateTime through that
 * layout. DatetimeParser either detects the layout from the text or reads the text strictly in a
 * layout already set on its spec. The helpers Detect and Parse each start from a default-built
 * parser and run one read. They return the success flag, the end position and the parser itself,
 * so each case can look at the value and at the spec the read filled in. Detection records flags
 * and separators but leaves spec.valid false.
 */
#include "tables/IO_Datetimes.h"

#include "support/DateTimeFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using fixture::Make;
using IO_Datetimes::DateTime;
using IO_Datetimes::DatetimeParser;
using IO_Datetimes::DateTimeSpec;

namespace
{
// Outcome of one read: whether it succeeded, where reading stopped, and the parser holding both
// the value read and the spec it used.
struct Detected
{
    bool ok;
    // Passed by reference to the parser and returned as the offset just past the last character
    // consumed. For example, "2024-05-20xyz" gives 10.
    int32_t position;
    DatetimeParser parser;
};

// The parser is default-built for every call, so nothing detected in an earlier case carries over
// into this one.
Detected Detect(const std::string& text)
{
    Detected d{false, 0, {}};
    d.ok = d.parser.DetectDatetime(text.data(), text.size(), d.position);
    return d;
}

// A code that Set refuses is reported through EXPECT_TRUE, but the read still runs, so a wrong
// code also shows up as a failed parse.
Detected Parse(const std::string& code, const std::string& text)
{
    Detected d{false, 0, {}};
    EXPECT_TRUE(d.parser.spec.Set(code)) << code;
    d.ok = d.parser.ParseToDatetime(text.data(), text.size(), d.position);
    return d;
}
}  // namespace

// Each code must parse and yield these separators and flag words. A 0 separator means the layout
// has nothing in that place. The flag values are compared exactly as listed.
TEST(DateTimeSpec, CodesThatParse)
{
    struct Case
    {
        const char* code;
        char dateSep, dtSep, timeSep, ampmSep;
        int dateFlags, timeFlags;
    };
    // The empty code gives the same fields as "yyyy-mm-dd HH:mm:ss.uss", which is why the
    // Description check below expects that string for it.
    const Case cases[] = {
        {"yyyy-mm-dd HH:mm:ss.uss", '-', ' ', ':', 0, 0xCF, 0x07FC},
        {"", '-', ' ', ':', 0, 0xCF, 0x07FC},
        {"mm/dd/yyyy hh:mm ampm", '/', ' ', ':', ' ', 0x4F, 0x0E60},
        {"yyyymmdd", 0, 0, 0, 0, 0xCF, 0},
        {"dd-mm-yyyy HH:mm", '-', ' ', ':', 0, 0x5F, 0x06E0},
        {"yy/mm/dd hh:mm:ss.nss AMPM", '/', ' ', ':', ' ', 0xAF, 0x177E},
        {"yyyy-dd-mm", '-', 0, 0, 0, 0xDF, 0},
        {"mm-dd", '-', 0, 0, 0, 0x0F, 0},
        {"dd/mm", '/', 0, 0, 0, 0x1F, 0},
        {"m/d/yy h:mm AMPM", '/', ' ', ':', ' ', 0x2C, 0x1260},
        {"yyyy-mm-dd HH:mm:ssAMPM", '-', ' ', ':', 0, 0xCF, 0x17F0},
        {"yyyy-mm-ddTHH:mm:ss.mss", '-', 'T', ':', 0, 0xCF, 0x07F8},
        {"yyyymmddHHmmss", 0, 0, 0, 0, 0xCF, 0x07F0},
        {"yyyy-mm-ddHH:mm", '-', 0, ':', 0, 0xCF, 0x06E0},
    };
    for (const Case& c : cases)
    {
        // Without the trace, a failure inside the loop would not show which code caused it.
        SCOPED_TRACE(c.code);
        DateTimeSpec s;
        // ASSERT_TRUE returns from the whole test, so a code that fails here ends the loop instead
        // of skipping one case.
        ASSERT_TRUE(s.Set(c.code));
        EXPECT_TRUE(s.valid);
        EXPECT_EQ(s.dateSeparator, c.dateSep);
        EXPECT_EQ(s.dateTimeSeparator, c.dtSep);
        EXPECT_EQ(s.timeSeparator, c.timeSep);
        EXPECT_EQ(s.ampmSeparator, c.ampmSep);
        EXPECT_EQ(s.dateFlags, c.dateFlags);
        EXPECT_EQ(s.timeFlags, c.timeFlags);
        // The description gives back the code (the empty code stands for the default).
        EXPECT_EQ(s.Description(), *c.code ? c.code : "yyyy-mm-dd HH:mm:ss.uss");
    }
}

// These are rejected: a time alone, a missing day, wrong digit counts, mixed date separators, a
// dangling or too-long fraction, mixed-case markers, trailing spaces, tripled letters and unknown
// letters.
TEST(DateTimeSpec, CodesThatFail)
{
    for (const char* code : {"HH:mm",
                             "yyyy-mm",
                             "yyy",
                             "yyyyy",
                             "yyyy-mm/dd",
                             "d.m.yyyy",
                             "mm/dd HH:mm",
                             "yyyy-mm-dd HH",
                             "yyyy-mm-dd HH:mmss",
                             "yyyy-mm-dd HH:mm:ss.",
                             "yyyy-mm-dd HH:mm:ss.usss",
                             "AmPm",
                             "yyyy-mm-dd HH:mm:ss AmPm",
                             "yyyy-mm-dd HH:mm  ",
                             "yyyy-mm-dd ",
                             "yyyy-mmm-dd",
                             "mm-dd-yyy",
                             "yyyy-mm-dd HHH:mm",
                             "yyyy-mm-dd HH:mm ampm ",
                             "x"})
    {
        DateTimeSpec s;
        EXPECT_FALSE(s.Set(code)) << code;
        EXPECT_FALSE(s.valid) << code;
    }
    // A failed Set keeps what it parsed up to the fault.
    DateTimeSpec s;
    // The date part and the following space are kept from "yyyy-mm-dd ", while the hour with no
    // minutes makes Set return false.
    EXPECT_FALSE(s.Set("yyyy-mm-dd HH"));
    EXPECT_EQ(s.dateFlags, 0xCF);
    EXPECT_EQ(s.dateTimeSeparator, ' ');
}

// In these cases hh uses a 12-hour clock, so 0 becomes 12 and 13 becomes 01. H together with AMPM
// still writes 13 and adds the marker. The marker's case follows the code. .nss pads the fraction
// to nine digits, .mss keeps three (456789012 becomes 456) and the default keeps six. Single
// letters drop leading zeros, and yy keeps the last two digits, so 1999 becomes 99.
TEST(DateTimeSpec, DatetimeToString)
{
    struct Case
    {
        const char* code;
        DateTime dt;
        const char* text;
    };
    const Case cases[] = {
        {"", Make(2024, 3, 5, 7, 8, 9, 123456789), "2024-03-05 07:08:09.123456"},
        {"m/d/yy h:mm AMPM", Make(2024, 3, 5, 0, 8), "3/5/24 12:08 AM"},
        {"yyyy-mm-dd hh:mm", Make(2024, 3, 5, 0, 8), "2024-03-05 12:08"},
        {"yyyy-mm-dd hh:mm", Make(2024, 3, 5, 13, 8), "2024-03-05 01:08"},
        {"yyyy-mm-dd H:mm AMPM", Make(2024, 3, 5, 13, 8), "2024-03-05 13:08 PM"},
        {"yyyy-mm-dd h:mmampm", Make(2024, 3, 5, 12, 0), "2024-03-05 12:00pm"},
        {"yyyy-mm-dd HH:mm:ss.nss", Make(2024, 3, 5, 1, 2, 3, 4), "2024-03-05 01:02:03.000000004"},
        {"yyyy-mm-dd HH:mm:ss.mss", Make(2024, 3, 5, 1, 2, 3, 456789012), "2024-03-05 01:02:03.456"},
        {"dd/mm/yyyy", Make(2024, 3, 5), "05/03/2024"},
        {"d-m", Make(2024, 3, 5), "5-3"},
        {"yyyymmddTHHmmss", Make(2024, 12, 25, 23, 59, 58), "20241225T235958"},
        {"yy-dd-mm", Make(1999, 12, 25), "99-25-12"},
    };
    for (const Case& c : cases)
    {
        DateTimeSpec s;
        ASSERT_TRUE(s.Set(c.code)) << c.code;
        EXPECT_EQ(s.DatetimeToString(c.dt), c.text) << c.code;
    }
}

// Detection keeps the longest prefix it can read. Two-digit years pivot, so 50 gives 1950 and 49
// gives 2049. A fraction "1" gives 100000000. A tenth fraction digit is consumed (position 30) but
// dropped. A separator the detected layout does not take ends the read, as with the T after a
// slash date. A trailing ':' or '.' is left unread. "Pm" or a stray letter is not a marker, so the
// hour stays 1 and reading stops at 15. Trailing spaces are consumed, but two spaces before a time
// are not. Feb 31 passes detection.
TEST(DatetimeParser, DetectExamples)
{
    struct Case
    {
        const char* text;
        int y, mo, d, h, mi, s, ns;
        int dateFlags, timeFlags;
        int position;
    };
    const Case cases[] = {
        {"2024-05-20", 2024, 5, 20, 0, 0, 0, 0, 0xCC, 0, 10},
        {"05/20/2024", 2024, 5, 20, 0, 0, 0, 0, 0x4C, 0, 10},
        {"20/05/2024", 2024, 5, 20, 0, 0, 0, 0, 0x5C, 0, 10},
        {"2024-20-05", 2024, 5, 20, 0, 0, 0, 0, 0xDC, 0, 10},
        {"5/6/50", 1950, 5, 6, 0, 0, 0, 0, 0x2C, 0, 6},
        {"5/6/49", 2049, 5, 6, 0, 0, 0, 0, 0x2C, 0, 6},
        {"2024-05-20 1:45 PM", 2024, 5, 20, 13, 45, 0, 0, 0xCC, 0x1060, 18},
        {"2024-05-20 13:45:12.123456789", 2024, 5, 20, 13, 45, 12, 123456789, 0xCC, 0x00FE, 29},
        {"2024-05-20 13:45:12.1", 2024, 5, 20, 13, 45, 12, 100000000, 0xCC, 0x00F8, 21},
        {"2024-05-20 13:45:12.1234", 2024, 5, 20, 13, 45, 12, 123400000, 0xCC, 0x00FC, 24},
        {"2024-05-20 13:45:12.1234567891", 2024, 5, 20, 13, 45, 12, 123456789, 0xCC, 0x00FE, 30},
        {"2024-05-20xyz", 2024, 5, 20, 0, 0, 0, 0, 0xCC, 0, 10},
        {"  2024-05-20", 2024, 5, 20, 0, 0, 0, 0, 0xCC, 0, 10},
        {"05/20/2024T13:45", 2024, 5, 20, 0, 0, 0, 0, 0x4C, 0, 10},
        {"2024-05-20T13:45", 2024, 5, 20, 13, 45, 0, 0, 0xCC, 0xE0, 16},
        {"2024-05-20 13:45:", 2024, 5, 20, 13, 45, 0, 0, 0xCC, 0xE0, 16},
        {"2024-05-20 13:45:12.", 2024, 5, 20, 13, 45, 12, 0, 0xCC, 0xF0, 19},
        {"2024-05-20 12:45 AM", 2024, 5, 20, 0, 45, 0, 0, 0xCC, 0x1060, 19},
        {"2024-05-20 12:45 pm", 2024, 5, 20, 12, 45, 0, 0, 0xCC, 0x0860, 19},
        {"2024-05-20 1:45pm", 2024, 5, 20, 13, 45, 0, 0, 0xCC, 0x0860, 17},
        {"2024-05-20 1:45 Pm", 2024, 5, 20, 1, 45, 0, 0, 0xCC, 0xE0, 15},
        {"2024-05-20 1:45 x", 2024, 5, 20, 1, 45, 0, 0, 0xCC, 0xE0, 15},
        {"2024-05-20   ", 2024, 5, 20, 0, 0, 0, 0, 0xCC, 0, 13},
        {"2024-05-20  13:45", 2024, 5, 20, 0, 0, 0, 0, 0xCC, 0, 12},
        {"2024-02-31", 2024, 2, 31, 0, 0, 0, 0, 0xCC, 0, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Detected d = Detect(c.text);
        ASSERT_TRUE(d.ok);
        const DateTime& v = d.parser.value;
        EXPECT_EQ(v.year, c.y);
        EXPECT_EQ(v.month, c.mo);
        EXPECT_EQ(v.day, c.d);
        EXPECT_EQ(v.hour, c.h);
        EXPECT_EQ(v.minute, c.mi);
        EXPECT_EQ(v.second, c.s);
        EXPECT_EQ(v.nanosecond, c.ns);
        EXPECT_EQ(d.parser.spec.dateFlags, c.dateFlags);
        EXPECT_EQ(d.parser.spec.timeFlags, c.timeFlags);
        EXPECT_EQ(d.position, c.position);
        // Detection fills the flags and separators but never marks the spec as a valid layout.
        EXPECT_FALSE(d.parser.spec.valid);
    }
    // When a marker is present, the space before it is recorded as the ampm separator.
    Detected d = Detect("2024-05-20 1:45 PM");
    EXPECT_EQ(d.parser.spec.dateSeparator, '-');
    EXPECT_EQ(d.parser.spec.dateTimeSeparator, ' ');
    EXPECT_EQ(d.parser.spec.timeSeparator, ':');
    EXPECT_EQ(d.parser.spec.ampmSeparator, ' ');
}

// Among the rejects are hours 24, minutes 60, an hour with no minutes, month 13, the two-digit
// year 00, the years 1677 and 2263, a three-digit year, day 0, a 24-hour value with PM, a dangling
// colon, dot separators, a leading minus, a negative or eleven-digit fraction, blank text and bare
// digits.
TEST(DatetimeParser, DetectRejects)
{
    for (const char* text : {"2024-05-20 24:00",
                             "2024-05-20 13:60",
                             "2024-05-20 13",
                             "13/13/2024",
                             "2024-05",
                             "5/6/00",
                             "32/01/2024",
                             "2024-05-32",
                             "1677-01-01",
                             "2263-01-01",
                             "024-05-20",
                             "0/05/2024",
                             "5/6/202",
                             "2024-05-20 13:45 PM",
                             "2024-05-20 1:",
                             "2024.05.20",
                             "-2024-05-20",
                             "2024-05-20 13:45:12.-5",
                             "2024-05-20 13:45:12.99999999999",
                             "99999999999-1-1",
                             "",
                             "     ",
                             "  12345",
                             "1/1/1"})
    {
        EXPECT_FALSE(Detect(text).ok) << text;
    }
}

TEST(DatetimeParser, DetectStaysInsideItsLength)
{
    // The text is not terminated: the reader must stop at `length` even where a date goes on.
    const char text[] = "2024-05-20 13:45:12.123";
    // Every prefix length from 0 up to the full text is tried, so a date, a time and a fraction
    // are each cut at every character.
    for (size_t n = 0; n <= strlen(text); ++n)
    {
        std::string copy(text, n);  // exact-size heap block so a read past it is caught by ASan
        // At n == 0 one byte is still allocated, but nothing is copied into it and the parser is
        // told the length is 0.
        std::unique_ptr<char[]> exact(new char[n ? n : 1]);
        memcpy(exact.get(), copy.data(), n);
        DatetimeParser p{};
        int32_t pos = 0;
        p.DetectDatetime(exact.get(), n, pos);
        // Only the end position is checked here. Success on partial prefixes is not asserted,
        // because many of them are legitimately incomplete.
        EXPECT_LE(pos, (int32_t)n);
        DatetimeParser q{};
        // The fixed-layout path gets the same prefix check as detection.
        q.spec.Set("yyyy-mm-dd HH:mm:ss.uss");
        pos = 0;
        q.ParseToDatetime(exact.get(), n, pos);
        EXPECT_LE(pos, (int32_t)n);
    }
    // The text ends after the first hour digit. Detection must fail rather than accept a time with
    // no minutes.
    Detected d = Detect(std::string("2024-05-20 1", 12));
    EXPECT_FALSE(d.ok);
}

// A set layout is strict, unlike detection. Feb 31 and 2023-02-29 are refused, while the leap day
// 2024-02-29 passes. "mm" needs two digits, but a single letter such as m or H accepts one or two.
TEST(DatetimeParser, ParseInALayout)
{
    Detected d = Parse("yyyy-mm-dd HH:mm", "2024-05-20 13:45");
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.parser.value.hour, 13);
    EXPECT_EQ(d.position, 16);

    EXPECT_FALSE(Parse("yyyy-mm-dd", "2024-02-31").ok);
    EXPECT_TRUE(Parse("yyyy-mm-dd", "2024-02-29").ok);
    EXPECT_FALSE(Parse("yyyy-mm-dd", "2023-02-29").ok);
    EXPECT_FALSE(Parse("yyyy-mm-dd HH:mm", "2024-5-20 13:45").ok);
    EXPECT_FALSE(Parse("yyyy-mm-dd HH:mm", "2024-05-20 :45").ok);
    EXPECT_FALSE(Parse("yyyy-mm-dd HH:mm", "2024/05/20 13:45").ok);
    EXPECT_FALSE(Parse("yyyy-mm-dd HH:mm", "2024-05-20 24:00").ok);
    EXPECT_TRUE(Parse("yyyy-m-d H:m", "2024-5-20 3:4").ok);
    EXPECT_TRUE(Parse("yyyy-m-d H:m", "2024-05-20 03:04").ok);

    // .mss accepts a single fraction digit, so "5" becomes 500000000, and hh 01 with pm becomes
    // 13. Position 22 is the full text length.
    d = Parse("dd/mm/yy hh:mm:ss.mss ampm", "20/05/24 01:45:12.5 pm");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.parser.value.year, 2024);
    EXPECT_EQ(d.parser.value.month, 5);
    EXPECT_EQ(d.parser.value.day, 20);
    EXPECT_EQ(d.parser.value.hour, 13);
    EXPECT_EQ(d.parser.value.nanosecond, 500000000);
    EXPECT_EQ(d.position, 22);
    // 12 am maps to hour 0, and yy 99 maps to 1999.
    d = Parse("dd/mm/yy hh:mm ampm", "20/05/99 12:00 am");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.parser.value.year, 1999);
    EXPECT_EQ(d.parser.value.hour, 0);
    // A marker letter without its 'm' keeps the hour as read; another letter fails.
    d = Parse("dd/mm/yy hh:mm ampm", "20/05/99 01:00 px");
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.parser.value.hour, 1);
    // The marker must be a letter of the layout's case followed by m, and an hh value must lie
    // from 1 to 12.
    EXPECT_FALSE(Parse("dd/mm/yy hh:mm ampm", "20/05/99 01:00 xm").ok);
    EXPECT_FALSE(Parse("dd/mm/yy hh:mm ampm", "20/05/99 01:00 PM").ok);
    EXPECT_FALSE(Parse("dd/mm/yy hh:mm ampm", "20/05/99 13:00 pm").ok);
    EXPECT_FALSE(Parse("dd/mm/yy hh:mm ampm", "20/05/99 00:00 am").ok);  // 12-hour clock
    // .nss takes up to ten fraction digits here and refuses eleven.
    EXPECT_TRUE(Parse("yyyy-mm-dd HH:mm:ss.nss", "2024-05-20 13:45:12.1234567890").ok);
    EXPECT_FALSE(Parse("yyyy-mm-dd HH:mm:ss.nss", "2024-05-20 13:45:12.12345678901").ok);
    EXPECT_FALSE(Parse("yyyy-mm-dd HH:mm:ss.nss", "2024-05-20 13:45:12.-1").ok);
    // yy refuses 00, and yyyy refuses a two-digit year.
    EXPECT_FALSE(Parse("yy-mm-dd", "00-05-20").ok);
    EXPECT_FALSE(Parse("yyyy-mm-dd", "24-05-20").ok);

    // A layout without a year reads a date of the current year.
    d = Parse("mm-dd", "05-20 ");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.parser.value.year, DateTime().Today().year);
    EXPECT_EQ(d.parser.value.day, 20);
}
