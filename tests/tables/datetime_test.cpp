/*
 * Tests DateTime conversions between calendar fields and nanoseconds since 1970-01-01, and between
 * fields and spreadsheet day serials. It also tests the day, month, year and second shifts. Fixed
 * cases cover the int64 limits and calendar edges, and random round trips use a fixed seed so any
 * failure repeats. ExpectFields compares all seven fields, ExpectShifts applies a member pointer
 * to a copy of each start value, and ToNs reads back the nanosecond count.
 */
#include "tables/IO_Datetimes.h"

#include "support/DateTimeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using fixture::Make;
using IO_Datetimes::DateTime;

namespace
{
// Checks each field on its own, so a failure names the field that differs.
void ExpectFields(const DateTime& dt, int y, int mo, int d, int h, int mi, int s, int ns)
{
    EXPECT_EQ(dt.year, y);
    EXPECT_EQ(dt.month, mo);
    EXPECT_EQ(dt.day, d);
    EXPECT_EQ(dt.hour, h);
    EXPECT_EQ(dt.minute, mi);
    EXPECT_EQ(dt.second, s);
    EXPECT_EQ(dt.nanosecond, ns);
}

// One shift of a date-time and the fields it must give.
struct ShiftCase
{
    DateTime from;
    // Pointer to the shift member to call, so one table can mix ShiftDays, ShiftMonths, ShiftYears
    // and ShiftSeconds.
    void (DateTime::*shift)(double);
    double by;
    DateTime to;
};

void ExpectShifts(const std::vector<ShiftCase>& cases)
{
    for (const ShiftCase& c : cases)
    {
        SCOPED_TRACE(c.from.ToString() + " by " + std::to_string(c.by));
        // Shifts a copy, leaving the table's const entry unchanged.
        DateTime dt = c.from;
        (dt.*c.shift)(c.by);
        ExpectFields(dt, c.to.year, c.to.month, c.to.day, c.to.hour, c.to.minute, c.to.second,
                     c.to.nanosecond);
    }
}

// Wraps the out-parameter call so tests can compare nanosecond counts in a single expression.
int64_t ToNs(DateTime dt)
{
    int64_t ns = 0;
    dt.ToDatetime64_ns(ns);
    return ns;
}
}  // namespace

// Negative counts must floor to the earlier day rather than truncate toward zero: -1 ns is
// 1969-12-31 23:59:59.999999999. The INT64_MAX and INT64_MIN rows check both ends of the range,
// and every case must convert back to the same count.
TEST(DateTime, NanosecondsAroundTheEpoch)
{
    struct Case
    {
        int64_t ns;
        int y, mo, d, h, mi, s, n;
    };
    const Case cases[] = {
        {0, 1970, 1, 1, 0, 0, 0, 0},
        {-1, 1969, 12, 31, 23, 59, 59, 999999999},
        {1, 1970, 1, 1, 0, 0, 0, 1},
        {-1000000000, 1969, 12, 31, 23, 59, 59, 0},
        {-86400000000000, 1969, 12, 31, 0, 0, 0, 0},
        {1716163200000000000, 2024, 5, 20, 0, 0, 0, 0},
        {951782400000000000, 2000, 2, 29, 0, 0, 0, 0},
        {INT64_MAX, 2262, 4, 11, 23, 47, 16, 854775807},
        {INT64_MIN, 1677, 9, 21, 0, 12, 43, 145224192},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ns);
        DateTime dt;
        dt.FromDatetime64_ns(c.ns);
        ExpectFields(dt, c.y, c.mo, c.d, c.h, c.mi, c.s, c.n);
        EXPECT_EQ(ToNs(dt), c.ns);
    }
}

// 200000 random 64-bit counts from a fixed seed cover the whole int64 range. Each count must give
// a valid date with in-range fields and must convert back exactly.
TEST(DateTime, NanosecondRoundTripOverRandomValues)
{
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 200000; ++i)
    {
        int64_t ns = (int64_t)rng();
        DateTime dt;
        dt.FromDatetime64_ns(ns);
        ASSERT_TRUE(dt.ValidateDate()) << ns;
        ASSERT_GE(dt.hour, 0);
        ASSERT_LT(dt.hour, 24);
        ASSERT_GE(dt.nanosecond, 0);
        ASSERT_LT(dt.nanosecond, 1000000000);
        ASSERT_EQ(ToNs(dt), ns);
    }
    // Fields to nanoseconds and back, over valid calendar dates of the int64 range.
    std::uniform_int_distribution<int> year(1678, 2261), month(1, 12), hour(0, 23), minsec(0, 59);
    std::uniform_int_distribution<int> nano(0, 999999999);
    for (int i = 0; i < 100000; ++i)
    {
        DateTime dt = Make(year(rng), month(rng), 1, hour(rng), minsec(rng), minsec(rng), nano(rng));
        // The day is drawn after year and month, within DaysInMonth for that year's leap flag, so
        // every generated date is valid.
        dt.day = 1 + (int)(rng() % DateTime::DaysInMonth(dt.month, dt.IsLeapYear()));
        DateTime back;
        back.FromDatetime64_ns(ToNs(dt));
        ExpectFields(back, dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, dt.nanosecond);
    }
}

// A year is a leap year when it is divisible by 4, except for centuries not divisible by 400. The
// rule holds for negative years too. DaysInMonth returns 0 for months outside 1 to 12.
TEST(DateTime, LeapYearsAndMonthLengths)
{
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_TRUE(DateTime::IsLeapYear(2024));
    EXPECT_TRUE(DateTime::IsLeapYear(-4));
    EXPECT_FALSE(DateTime::IsLeapYear(-100));
    EXPECT_EQ(DateTime::DaysInMonth(2, true), 29);
    EXPECT_EQ(DateTime::DaysInMonth(2, false), 28);
    EXPECT_EQ(DateTime::DaysInMonth(4, false), 30);
    EXPECT_EQ(DateTime::DaysInMonth(12, false), 31);
    EXPECT_EQ(DateTime::DaysInMonth(13, false), 0);
    EXPECT_EQ(DateTime::DaysInMonth(0, false), 0);
    EXPECT_EQ(DateTime::DaysInMonth(-1, false), 0);
    EXPECT_FALSE(Make(2023, 2, 29).ValidateDate());
    EXPECT_TRUE(Make(2024, 2, 29).ValidateDate());
    EXPECT_FALSE(Make(2024, 13, 1).ValidateDate());
    EXPECT_FALSE(Make(2024, 4, 0).ValidateDate());
}

// Days count from 0 for Sunday to 6 for Saturday; 1970-01-01 is 4, a Thursday. The 1969 cases
// check days before the epoch, where a plain remainder of a negative day count would go wrong.
TEST(DateTime, Weekday)
{
    EXPECT_EQ(Make(1970, 1, 1).Weekday(), 4);
    EXPECT_EQ(Make(1969, 12, 28).Weekday(), 0);
    EXPECT_EQ(Make(1969, 12, 27).Weekday(), 6);
    EXPECT_EQ(Make(1969, 12, 26).Weekday(), 5);
    EXPECT_EQ(Make(1969, 12, 21).Weekday(), 0);
    EXPECT_EQ(Make(2024, 5, 20).Weekday(), 1);
    EXPECT_EQ(Make(1900, 1, 1).Weekday(), 1);
}

// Serial 0 is 1899-12-31 and serial 1 is 1900-01-01. Serial 60 is not a real day, so 59 is
// 1900-02-28 and 61 is 1900-03-01. 25569 is 1970-01-01.
TEST(DateTime, SpreadsheetSerialsToFields)
{
    struct Case
    {
        double serial;
        int y, mo, d;
    };
    const Case cases[] = {{0, 1899, 12, 31}, {1, 1900, 1, 1},     {59, 1900, 2, 28},
                          {61, 1900, 3, 1},  {25569, 1970, 1, 1}, {45432, 2024, 5, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.serial);
        DateTime dt;
        dt.FromExcelTime(c.serial);
        ExpectFields(dt, c.y, c.mo, c.d, 0, 0, 0, 0);
    }
    // Serial 60 is the 1900 leap day that never was; the time fields stay as they were.
    DateTime dt = Make(2000, 1, 1, 7, 8, 9, 10);
    dt.FromExcelTime(60.5);
    ExpectFields(dt, 1900, 2, 29, 7, 8, 9, 10);
}

TEST(DateTime, SpreadsheetFractions)
{
    DateTime dt;
    dt.FromExcelTime(25569.75);
    // 25569.75 is three quarters of a day after the epoch: 18:00.
    ExpectFields(dt, 1970, 1, 1, 18, 0, 0, 0);

    // Serials near 1 leave enough precision to place the fraction below one microsecond.
    // 999999 microseconds with a remainder above one half: the next whole second.
    dt.FromExcelTime(1.0 + (12 * 3600 + 59.9999997) / 86400.0);
    ExpectFields(dt, 1900, 1, 1, 12, 1, 0, 0);
    // ... with a remainder of at most one half: 999999000 nanoseconds.
    dt.FromExcelTime(1.0 + (12 * 3600 + 59.9999992) / 86400.0);
    ExpectFields(dt, 1900, 1, 1, 12, 0, 59, 999999000);
    // Other fractions are truncated to whole microseconds.
    dt.FromExcelTime(1.0 + (12 * 3600 + 1.2345678) / 86400.0);
    ExpectFields(dt, 1900, 1, 1, 12, 0, 1, 234567000);

    // Rounding up from 23:59:59.9999997 carries into the next day, not to hour 24.
    dt.FromExcelTime(1.0 + (86400 - 0.0000003) / 86400.0);
    ExpectFields(dt, 1900, 1, 2, 0, 0, 0, 0);
    // From serial 59 the carry lands on 1900-03-01, skipping the serial 60 day.
    dt.FromExcelTime(59.0 + (86400 - 0.0000003) / 86400.0);
    ExpectFields(dt, 1900, 3, 1, 0, 0, 0, 0);

    // Negative serials keep a positive time of day; out-of-range serials clear the value.
    dt.FromExcelTime(-0.25);
    // -0.25 floors to day -1, 1899-12-30, with a fraction of 0.75, which is 18:00.
    ExpectFields(dt, 1899, 12, 30, 18, 0, 0, 0);
    dt = Make(2000, 1, 1, 1, 1, 1, 1);
    dt.FromExcelTime(NAN);
    ExpectFields(dt, 0, 0, 0, 0, 0, 0, 0);
    // A serial too large for the range clears the value, as the year of 0 shows.
    dt.FromExcelTime(1e300);
    EXPECT_EQ(dt.year, 0);
}

TEST(DateTime, FieldsToSpreadsheetSerials)
{
    double out = 0;
    Make(1900, 2, 28).ToExcelTime(out);
    EXPECT_EQ(out, 59);
    Make(1900, 3, 1).ToExcelTime(out);
    EXPECT_EQ(out, 61);
    Make(1900, 2, 29).ToExcelTime(out);
    // 1900-02-29 maps to 61, the same as 1900-03-01, so no date ever produces the serial 60.
    EXPECT_EQ(out, 61);
    Make(1900, 1, 1).ToExcelTime(out);
    EXPECT_EQ(out, 1);
    Make(1970, 1, 1, 18).ToExcelTime(out);
    EXPECT_DOUBLE_EQ(out, 25569.75);
    Make(2024, 5, 20, 12, 0, 0, 0).ToExcelTime(out);
    EXPECT_DOUBLE_EQ(out, 45432.5);
    // Round trip of a time of day through the serial, at microsecond resolution.
    DateTime dt = Make(2024, 5, 20, 13, 45, 12, 123456000);
    dt.ToExcelTime(out);
    DateTime back;
    back.FromExcelTime(out);
    // At this magnitude the serial's double keeps only about microsecond precision, so the
    // nanoseconds are checked within 2000 ns rather than exactly.
    ExpectFields(back, 2024, 5, 20, 13, 45, 12, back.nanosecond);
    EXPECT_NEAR(back.nanosecond, 123456000, 2000);
}

TEST(DateTime, NanosecondsAndSerialsWithoutFields)
{
    // 0 ns is serial 25569, and half a day, 43200 s, adds 0.5.
    EXPECT_DOUBLE_EQ(DateTime::Datetime64ToExcel(0), 25569);
    EXPECT_DOUBLE_EQ(DateTime::Datetime64ToExcel(43200000000000), 25569.5);
    // 1900-03-01 00:00 is -2203891200 seconds.
    EXPECT_DOUBLE_EQ(DateTime::Datetime64ToExcel(-2203891200LL * 1000000000), 61);

    EXPECT_EQ(DateTime::ExcelToDatetime64(25569), 0);
    EXPECT_EQ(DateTime::ExcelToDatetime64(25569.5), 43200000000000);
    // Serials 59 and 60 give the same instant, 1900-02-28 00:00.
    EXPECT_EQ(DateTime::ExcelToDatetime64(59), DateTime::ExcelToDatetime64(60));
    DateTime dt;
    dt.FromDatetime64_ns(DateTime::ExcelToDatetime64(59));
    ExpectFields(dt, 1900, 2, 28, 0, 0, 0, 0);
    // Whole milliseconds only.
    EXPECT_EQ(DateTime::ExcelToDatetime64(25569.0 + 0.0015 / 86400.0) % 1000000, 0);
    // A serial outside the int64 nanosecond range has no value.
    EXPECT_EQ(DateTime::ExcelToDatetime64(1e9), INT64_MIN);
    EXPECT_EQ(DateTime::ExcelToDatetime64(NAN), INT64_MIN);
}

TEST(DateTime, ShiftDaysAndMonths)
{
    // ShiftDays(0.5) adds 12 hours. ShiftYears from 2024-02-29 keeps day 29 in 2025, as month
    // shifts do below.
    ExpectShifts({
        {Make(2024, 1, 31), &DateTime::ShiftDays, 1, Make(2024, 2, 1)},
        {Make(2023, 12, 31), &DateTime::ShiftDays, 1, Make(2024, 1, 1)},
        {Make(2024, 3, 1), &DateTime::ShiftDays, -1, Make(2024, 2, 29)},
        {Make(2024, 3, 1), &DateTime::ShiftDays, -366, Make(2023, 3, 1)},
        {Make(2024, 5, 20), &DateTime::ShiftDays, 0.5, Make(2024, 5, 20, 12)},
        {Make(2024, 1, 15), &DateTime::ShiftMonths, -1, Make(2023, 12, 15)},
        {Make(2024, 11, 15), &DateTime::ShiftMonths, 14, Make(2026, 1, 15)},
        {Make(2024, 2, 29), &DateTime::ShiftYears, 1, Make(2025, 2, 29)},
    });

    // Large shifts agree with the day count.
    DateTime dt;
    // Each shift must change the nanosecond count by exactly n days of 86400000000000 ns and still
    // give a valid date.
    for (int64_t n : {50000LL, -50000LL, 1000LL, -1000LL, 366LL, -366LL})
    {
        dt = Make(2000, 2, 29);
        int64_t before = ToNs(dt);
        dt.ShiftDays((double)n);
        EXPECT_TRUE(dt.ValidateDate());
        EXPECT_EQ(ToNs(dt) - before, n * 86400000000000LL) << n;
    }

    // Whole 400-year eras.
    dt = Make(2000, 2, 29);
    // 146097 days is one 400-year Gregorian cycle, so a leap day maps to a leap day. Going back
    // two cycles and one day from 2400-02-29 reaches 1600-02-28.
    dt.ShiftDays(146097);
    ExpectFields(dt, 2400, 2, 29, 0, 0, 0, 0);
    dt.ShiftDays(-2 * 146097 - 1);
    ExpectFields(dt, 1600, 2, 28, 0, 0, 0, 0);

    // A month shift keeps the day, even where the month has no such day.
    dt = Make(2024, 1, 31);
    dt.ShiftMonths(1);
    ExpectFields(dt, 2024, 2, 31, 0, 0, 0, 0);
    EXPECT_FALSE(dt.ValidateDate());
}

TEST(DateTime, ShiftSeconds)
{
    // One second before 2024-03-01 borrows into the leap day, and 90000 s is one day plus one
    // hour. Fractions carry through the nanoseconds: 0.6 s + 0.5 s gives 1.1 s.
    ExpectShifts({
        {Make(2024, 3, 1), &DateTime::ShiftSeconds, -1, Make(2024, 2, 29, 23, 59, 59)},
        {Make(2024, 5, 20, 10), &DateTime::ShiftSeconds, 90000, Make(2024, 5, 21, 11)},
        {Make(2024, 5, 20, 10, 0, 0, 600000000), &DateTime::ShiftSeconds, 0.5,
         Make(2024, 5, 20, 10, 0, 1, 100000000)},
        {Make(2024, 5, 20, 10, 0, 0, 100000000), &DateTime::ShiftSeconds, -0.5,
         Make(2024, 5, 20, 9, 59, 59, 600000000)},
    });
    DateTime dt = Make(2024, 5, 20);
    dt.ShiftSeconds(1e300);  // saturates instead of overflowing
    // These calls check only that extreme and NaN amounts return; the fields are not checked
    // afterwards.
    dt.ShiftSeconds(NAN);
}

TEST(DateTime, TextFormAndClock)
{
    // The form is month/day/year with six fraction digits, so the last three nanosecond digits,
    // 789, are dropped. The width is fixed at 26 characters for every value.
    EXPECT_EQ(Make(2024, 3, 5, 7, 8, 9, 123456789).ToString(), "03/05/2024 07:08:09.123456");
    EXPECT_EQ(Make(2024, 3, 5).ToString().size(), 26u);

    DateTime dt = Make(1, 2, 3, 4, 5, 6, 7);
    dt.Clear();
    ExpectFields(dt, 0, 0, 0, 0, 0, 0, 0);

    // The clock results are only bounded: a valid date in 2024 or later, hour 0 after Today, and
    // nanosecond 0 after Now.
    dt.Now_ns();
    EXPECT_GE(dt.year, 2024);
    EXPECT_TRUE(dt.ValidateDate());
    dt.Today();
    EXPECT_TRUE(dt.ValidateDate());
    EXPECT_EQ(dt.hour, 0);
    dt.Now();
    EXPECT_EQ(dt.nanosecond, 0);
    int64_t offset = DateTime::NanosecondsToUTC();
    // The UTC offset is a whole number of minutes and at most 15 hours in either direction.
    EXPECT_EQ(offset % 60000000000LL, 0);
    EXPECT_LE(std::llabs(offset), 15LL * 3600 * 1000000000);
}
