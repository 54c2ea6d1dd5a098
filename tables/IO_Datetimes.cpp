/*
 * Holds a date-time as separate civil fields and converts it to and from int64 nanoseconds since
 * 1970 and spreadsheet serial day numbers. It also shifts the fields by calendar units and reads
 * the system clock. The nanosecond conversions go through a day count on the proleptic Gregorian
 * calendar split into 400-year eras, and as a by-product they fill era, dayOfEra, yearOfEra and
 * dayOfYear for years that start on March 1. The Shift methods change the fields directly with
 * carries and call each other for whole days and fractions.
 */
#include "tables/IO_Datetimes.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace IO_Datetimes
{

namespace
{
constexpr int64_t NsPerSecond = 1000000000;
constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t DaysToEpoch = 719468;  // 0000-03-01 .. 1970-01-01
constexpr int64_t DaysPerEra = 146097;

// Whole part of a double as int64, saturating instead of overflowing on huge or NaN input.
int64_t WholeOf(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN + 1;
    return (int64_t)v;
}

// Signed products and sums that may leave the int64 range wrap instead of being undefined.
int64_t WrapMul(int64_t a, int64_t b) { return (int64_t)((uint64_t)a * (uint64_t)b); }
int64_t WrapAdd(int64_t a, int64_t b) { return (int64_t)((uint64_t)a + (uint64_t)b); }

// Gives the seconds since 1970 of a broken-down time: the date goes through ToDatetime64_ns at
// midnight, then the clock fields are added. tm_isdst is not consulted.
int64_t DaysOfBrokenDown(const tm& t)
{
    DateTime dt;
    dt.year = t.tm_year + 1900;
    dt.month = t.tm_mon + 1;
    dt.day = t.tm_mday;
    int64_t ns = 0;
    dt.ToDatetime64_ns(ns);
    return ns / NsPerSecond + t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}
}  // namespace

void DateTime::Clear() { year = month = day = hour = minute = second = nanosecond = 0; }

std::string DateTime::ToString() const
{
    char buf[96];
    snprintf(buf, sizeof buf, "%02i/%02i/%04i %02i:%02i:%02i.%06i", month, day, year, hour, minute, second,
             nanosecond / 1000);
    return buf;
}

bool DateTime::IsLeapYear(int32_t y) { return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0); }

bool DateTime::IsLeapYear() const { return IsLeapYear(year); }

// Bit m of 0x15AA marks the 31-day months (1, 3, 5, 7, 8, 10, 12), and bit m of 0xA50 marks the
// 30-day ones (4, 6, 9, 11). Month 0, and any negative month, which becomes huge as uint32, gives
// 0.
int32_t DateTime::DaysInMonth(int32_t month, bool leap)
{
    uint32_t m = (uint32_t)month;
    if (m > 12) return 0;
    if (0x15AA & (1u << m)) return 31;
    if (0xA50 & (1u << m)) return 30;
    if (m == 2) return leap ? 29 : 28;
    return 0;
}

bool DateTime::ValidateDate() const
{
    if (month < 1 || month > 12) return false;
    return day >= 1 && day <= DaysInMonth(month, IsLeapYear());
}

void DateTime::FromDatetime64_ns(int64_t ns)
{
    // Floor division keeps nanosecond in 0..999999999: ns -1 gives secs -1 and nanosecond
    // 999999999, which is 1969-12-31 23:59:59.999999999.
    int64_t secs = ns / NsPerSecond;
    int64_t rem = ns - secs * NsPerSecond;
    if (rem < 0)
    {
        nanosecond = (int32_t)(rem + NsPerSecond);
        secs -= 1;
    }
    else
    {
        nanosecond = (int32_t)rem;
    }
    int64_t days = secs / SecondsPerDay;
    if (days * SecondsPerDay > secs) days -= 1;  // floor
    int64_t sod = secs - days * SecondsPerDay;

    // Every int64 nanosecond count lies after year 0, so z is never negative.
    uint64_t z = (uint64_t)(days + DaysToEpoch);
    uint64_t e = z / DaysPerEra;
    uint64_t doe = z - e * DaysPerEra;
    // Years here start on March 1, so the leap day ends each one. For days 0: z is 719468, era 4,
    // doe 135080, yoe 369, doy 306 and mp 10, giving January 1 of 1969 + 1 = 1970.
    uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = (int64_t)yoe + (int64_t)e * 400;
    uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    uint64_t mp = (5 * doy + 2) / 153;
    day = (int32_t)(doy - (153 * mp + 2) / 5 + 1);
    month = (int32_t)(mp < 10 ? mp + 3 : mp - 9);
    year = (int32_t)(y + (month <= 2 ? 1 : 0));
    era = (int32_t)e;
    dayOfYear = (uint32_t)doy;
    dayOfEra = (uint32_t)doe;
    yearOfEra = (uint32_t)yoe;

    hour = (int32_t)(sod / 3600);
    minute = (int32_t)((sod / 60) % 60);
    second = (int32_t)(sod % 60);
}

// Inverse of the civil split in FromDatetime64_ns, with the era floored for negative years through
// y - 399. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 -
// 719468 = 0. The fields are not validated, so day 0 or day 32 simply offsets the count.
int64_t DateTime::DaysFromCivil()
{
    int64_t y = (int64_t)year - (month <= 2 ? 1 : 0);
    int64_t e = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - e * 400;
    int64_t mPrime = month > 2 ? (int64_t)month - 3 : (int64_t)month + 9;
    int64_t doy = (153 * mPrime + 2) / 5 + day - 1;
    int64_t doe = 365 * yoe + yoe / 4 - yoe / 100 + doy;
    era = (int32_t)e;
    dayOfYear = (uint32_t)doy;
    dayOfEra = (uint32_t)doe;
    yearOfEra = (uint32_t)yoe;
    return e * DaysPerEra + doe - DaysToEpoch;
}

void DateTime::ToDatetime64_ns(int64_t& out)
{
    int64_t days = DaysFromCivil();
    int64_t sod = (int64_t)hour * 3600 + (int64_t)minute * 60 + second;
    // Fields outside the int64 range wrap rather than trap; in-range dates are exact.
    int64_t secs = WrapAdd(WrapMul(days, SecondsPerDay), sod);
    out = WrapAdd(WrapMul(secs, NsPerSecond), nanosecond);
}

// 0 is Sunday, since day 0 (1970-01-01) was a Thursday and gives 4. Before day -4, the C++ %
// operator leaves a negative remainder, which + 6 corrects: -5 gives 6 (Saturday) and -11 gives 0
// (Sunday).
int32_t DateTime::Weekday()
{
    int64_t days = DaysFromCivil();
    if (days >= -4) return (int32_t)((days + 4) % 7);
    return (int32_t)((days + 5) % 7 + 6);
}

// Serials count days, with day 1 being 1900-01-01 and day 60 the nonexistent 1900-02-29; the
// fraction is the time of day.
void DateTime::FromExcelTime(double serial)
{
    // Beyond some 5 million years the day count leaves the int32 fields; such serials read as cleared.
    if (!(serial > -2.0e9 && serial < 2.0e9))
    {
        Clear();
        return;
    }
    // Negative serials count back from day 0 with a positive time of day.
    double whole = serial < 0 ? std::floor(serial) : std::trunc(serial);
    int64_t n = (int64_t)whole;
    if (n == 60)
    {  // the 1900 leap day that never was
        year = 1900;
        month = 2;
        day = 29;
        return;
    }
    // The + 1 below day 60 lines the earlier serials up with the real calendar: serial 1 gives l
    // 2483590 and 1900-01-01, while serial 61 gives 1900-03-01.
    int64_t l = n + 2483588 + (n < 60 ? 1 : 0);
    int64_t k = 4 * l / 146097;
    l = l - (146097 * k + 3) / 4;
    int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    int64_t j = 80 * l / 2447;
    day = (int32_t)(l - 2447 * j / 80);
    l = j / 11;
    month = (int32_t)(j + 2 - 12 * l);
    year = (int32_t)(100 * (k - 49) + i + l);

    // The time of day comes from peeling hours, minutes and seconds off the fraction in turn;
    // because negatives use floor, the fraction is never negative.
    double x = 24.0 * (serial - whole);
    hour = (int32_t)x;
    x = 60.0 * (x - hour);
    minute = (int32_t)x;
    x = 60.0 * (x - minute);
    second = (int32_t)x;
    x = 1000000.0 * (x - second);
    int32_t us = (int32_t)x;
    // A microsecond reading of 999999 with more than half a microsecond left over is float error
    // just below the next second, so it carries up; other readings are truncated.
    if (us == 999999 && x - 999999.0 > 0.5)
    {
        nanosecond = 0;
        if (++second == 60)
        {
            second = 0;
            if (++minute == 60)
            {
                minute = 0;
                ++hour;
            }
        }
        if (hour == 24)
        {  // the carry reached midnight: it belongs to the next day
            hour = 0;
            ShiftDays(1);
        }
    }
    else if (us == 999999)
    {
        nanosecond = 999999000;
    }
    else
    {
        nanosecond = us * 1000;
    }
}

// Computes a day number of the civil date with integer Gregorian arithmetic, offset so 1900-03-01
// gives jd 2447155 and serial 61. Below 61, one is subtracted, so 1900-01-01 gives 1.
void DateTime::ToExcelTime(double& out)
{
    int64_t a = ((int64_t)month - 14) / 12;
    int64_t jd = 1461 * ((int64_t)year + 4800 + a) / 4 + 367 * ((int64_t)month - 2 - 12 * a) / 12 -
                 3 * (((int64_t)year + 4900 + a) / 100) / 4 + day;
    int64_t serial = jd - 2447094;
    if (serial < 61) serial -= 1;
    int64_t us = (int64_t)hour * 3600000000LL + nanosecond / 1000 + (int64_t)second * 1000000 +
                 (int64_t)minute * 60000000;
    double frac = (double)us / 86400000000.0;
    frac = std::floor(frac * 1e11 + 0.5) / 1e11;
    out = (double)serial + frac;
}

// ns 0 gives 25568 before the shift past day 60, hence serial 25569 for 1970-01-01.
double DateTime::Datetime64ToExcel(int64_t ns)
{
    double x = (double)ns / 86400000000000.0 + 1.0 + 25567.0;
    return x >= 60.0 ? x + 1.0 : x;
}

// Inverse of Datetime64ToExcel at millisecond precision: serial 25569 gives s 25568 and ms 0. The
// range test runs in double first, so the int64 conversions below cannot overflow.
int64_t DateTime::ExcelToDatetime64(double serial)
{
    double s = serial >= 60.0 ? serial - 1.0 : serial;
    double whole = std::trunc(s);
    double frac = s - whole;
    // Serials whose nanosecond count leaves int64 (or NaN) have no value: the NULL sentinel.
    double msd = (whole - 1.0) * 86400000.0 + std::trunc(frac * 86400000.0) - 2208988800000.0;
    if (!(msd > -9.2e12 && msd < 9.2e12)) return INT64_MIN;
    int64_t ms = (int64_t)(whole - 1.0) * 86400000 + (int64_t)(frac * 86400000.0) - 2208988800000LL;
    return ms * 1000000;
}

// Whole days go to ShiftDays first. The remaining seconds, which keep the sign of s, move the
// clock fields with at most one day of carry: 23:59:30 plus 45 gives t 86415, then 00:00:15 on the
// next day.
void DateTime::ShiftSeconds(double s)
{
    double whole = 0;
    double f = std::modf(s, &whole);
    int64_t n = WholeOf(whole);
    if (n >= SecondsPerDay || n <= -SecondsPerDay) ShiftDays((double)(n / SecondsPerDay));
    int64_t r = n % SecondsPerDay;
    int64_t t = (int64_t)hour * 3600 + (int64_t)minute * 60 + second + r;
    if (t >= SecondsPerDay)
    {
        ShiftDays(1);
        t -= SecondsPerDay;
    }
    else if (t < 0)
    {
        ShiftDays(-1);
        t += SecondsPerDay;
    }
    hour = (int32_t)(t / 3600);
    minute = (int32_t)((t / 60) % 60);
    second = (int32_t)(t % 60);
    if (f != 0)
    {
        // The fraction is added as truncated nanoseconds; crossing a second boundary shifts one
        // whole second by recursion.
        int64_t ns = (int64_t)nanosecond + (int64_t)(f * 1e9);
        if (ns < 0)
        {
            ShiftSeconds(-1);
            ns += NsPerSecond;
        }
        else if (ns > 999999999)
        {
            ShiftSeconds(1);
            ns -= NsPerSecond;
        }
        nanosecond = (int32_t)ns;
    }
}

// Whole 400-year eras of 146097 days move only the year, and the rest is walked month by month.
// For example, Jan 30 + 5 has r = 2 days to Feb 1, which leaves 3 and gives Feb 4.
void DateTime::ShiftDays(double d)
{
    double whole = 0;
    double f = std::modf(d, &whole);
    int64_t n = WholeOf(whole);
    // The Gregorian calendar repeats every 400 years, so whole eras move the year only.
    if (n >= DaysPerEra || n <= -DaysPerEra)
    {
        year = (int32_t)((int64_t)year + n / DaysPerEra * 400);
        n %= DaysPerEra;
    }
    if (n > 0)
    {
        while (n > 0)
        {
            int64_t r = (int64_t)DaysInMonth(month, IsLeapYear()) - day + 1;
            if (n < r)
            {
                day += (int32_t)n;
                break;
            }
            day = 1;
            if (++month > 12)
            {
                month = 1;
                ++year;
            }
            n -= r;
        }
    }
    else if (n < 0)
    {
        int64_t c = -n;
        while (c > 0)
        {
            // Going backward, each step lands on the last day of the previous month after using
            // oldDay days: in a non-leap year, Mar 2 minus 3 goes to Feb 28 with 1 left, then to
            // Feb 27.
            if (c < day)
            {
                day -= (int32_t)c;
                break;
            }
            int32_t oldDay = day;
            ShiftMonths(-1);
            day = DaysInMonth(month, IsLeapYear());
            c -= oldDay;
            if (oldDay <= 0 && day <= 0) break;  // a month with no days cannot be walked
        }
    }
    if (f != 0) ShiftSeconds(f * 86400.0);
}

// Only year and month move; day stays as it was. A fractional part becomes days of the resulting
// month, so 0.5 in a leap-year February is 14.5 days.
void DateTime::ShiftMonths(double m)
{
    double whole = 0;
    double f = std::modf(m, &whole);
    int64_t n = WholeOf(whole);
    if (n >= 0)
    {
        year = (int32_t)((int64_t)year + n / 12);
        // n % 12 can push month past 12 once: November plus 3 gives 14, which becomes February of
        // the next year.
        month += (int32_t)(n % 12);
        if (month > 12)
        {
            month -= 12;
            ++year;
        }
    }
    else
    {
        int64_t c = -n;
        year = (int32_t)((int64_t)year - c / 12);
        month -= (int32_t)(c % 12);
        if (month <= 0)
        {
            month += 12;
            --year;
        }
    }
    if (f != 0) ShiftDays(f * DaysInMonth(month, IsLeapYear()));
}

void DateTime::ShiftYears(double y)
{
    double whole = 0;
    double f = std::modf(y, &whole);
    year = (int32_t)((int64_t)year + WholeOf(whole));
    // The fraction of a year is measured in days of the resulting year.
    if (f != 0) ShiftDays(f * (IsLeapYear() ? 366.0 : 365.0));
}

DateTime& DateTime::Today()
{
    Now();
    hour = minute = second = nanosecond = 0;
    return *this;
}

DateTime& DateTime::Now()
{
    time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    year = t.tm_year + 1900;
    month = t.tm_mon + 1;
    day = t.tm_mday;
    hour = t.tm_hour;
    minute = t.tm_min;
    second = t.tm_sec;
    nanosecond = 0;
    return *this;
}

DateTime& DateTime::Now_ns()
{
    // Unlike Now, this fills UTC fields with nanoseconds, since FromDatetime64_ns applies no time
    // zone.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    FromDatetime64_ns((int64_t)ts.tv_sec * NsPerSecond + ts.tv_nsec);
    return *this;
}

int64_t DateTime::NanosecondsToUTC()
{
    time_t now = time(nullptr);
    tm local{}, utc{};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    // Gives local time minus UTC at the current moment, positive east of Greenwich: a zone two
    // hours ahead gives 7200000000000.
    return (DaysOfBrokenDown(local) - DaysOfBrokenDown(utc)) * NsPerSecond;
}

}  // namespace IO_Datetimes
