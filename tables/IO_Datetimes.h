#pragma once
// Calendar date-times with nanosecond resolution (proleptic Gregorian, no time zones), their text
// formats and the readers that turn text into them.
#include <cstdint>
#include <string>

namespace IO_Datetimes
{

// A broken-down date and time. A zeroed value is the cleared state.
struct DateTime
{
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t nanosecond = 0;
    // Scratch of the day-count conversions; nothing reads them afterwards.
    int32_t era = 0;
    uint32_t dayOfYear = 0;
    uint32_t dayOfEra = 0;
    uint32_t yearOfEra = 0;

    void Clear();
    std::string ToString() const;
    bool IsLeapYear() const;
    bool ValidateDate() const;

    void ShiftSeconds(double s);
    void ShiftDays(double d);
    void ShiftYears(double y);
    void ShiftMonths(double m);

    void FromDatetime64_ns(int64_t ns);
    void ToDatetime64_ns(int64_t& out);
    int32_t Weekday();
    void FromExcelTime(double serial);
    void ToExcelTime(double& out);

    DateTime& Today();
    DateTime& Now();
    DateTime& Now_ns();

    static int32_t DaysInMonth(int32_t month, bool leap);
    static bool IsLeapYear(int32_t year);
    static double Datetime64ToExcel(int64_t ns);
    static int64_t ExcelToDatetime64(double serial);
    static int64_t NanosecondsToUTC();

private:
    int64_t DaysFromCivil();
};

// A date-time format code ("yyyy-mm-dd HH:mm:ss.uss") parsed into separators and flag bits.
struct DateTimeSpec
{
    char dateSeparator = 0;
    char dateTimeSeparator = 0;
    char timeSeparator = 0;
    char ampmSeparator = 0;
    uint8_t dateFlags = 0;
    uint16_t timeFlags = 0;
    bool valid = false;

    // Date flag bits.
    static constexpr uint8_t YearFirst = 0x80, Year4 = 0x40, Year2 = 0x20, DayFirst = 0x10, MonthOn = 0x08,
                             DayOn = 0x04, Month2 = 0x02, Day2 = 0x01;
    // Time flag bits.
    static constexpr uint16_t Hour24 = 0x80, HourOn = 0x40, MinuteOn = 0x20, SecondOn = 0x10, FracOn = 0x08,
                              FracMicro = 0x04, FracNano = 0x02, Hour2 = 0x400, Minute2 = 0x200,
                              Second2 = 0x100, MarkLower = 0x800, MarkUpper = 0x1000;

    void Clear();
    bool Set(const std::string& code);
    std::string Description() const;
    std::string DatetimeToString(const DateTime& dt) const;

    bool HasDate() const { return (dateFlags & (MonthOn | DayOn)) == (MonthOn | DayOn); }
    bool HasTime() const { return (timeFlags & (HourOn | MinuteOn)) == (HourOn | MinuteOn); }
};

// Reads date-times from text that is not NUL-terminated: never looks past `length` bytes.
struct DatetimeParser
{
    DateTime value;
    DateTimeSpec spec;
    const char* scanEnd = nullptr;
    int32_t scanError = 0;
    int32_t lastLength = 0;

    static int32_t MinYear;
    static int32_t MaxYear;

    bool DetectDatetime(const char* text, uint64_t length, int32_t& position);
    bool ParseToDatetime(const char* text, uint64_t length, int32_t& position);

private:
    bool ReadNumber(const char* p, const char* end, int32_t& out);
};

}  // namespace IO_Datetimes
