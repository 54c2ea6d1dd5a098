/*
 * Tests the SLib routines that judge and produce number text. This covers predicates for numeric
 * text, integer and floating conversion in shortest or fixed-decimal form, and the string edits
 * used to tidy that text. Several results depend on a process-wide minimum of decimal places, set
 * by STR_ChangeMinDecimalPlaces and restored by STR_ResetMinDecimalPlaces, so tests that rely on
 * the default reset it first. The last test switches LC_NUMERIC to a comma-decimal locale to show
 * that output and parsing still use a point.
 */
#include "foundation/Conversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>

using namespace SLib;

namespace
{

using namespace std::string_literals;

TEST(NumberText, Predicates)
{
    struct Case
    {
        std::string text;
        bool isNum, isNumLoose, hasPoint, isInt;
    };
    // STR_IsNum needs at least one digit. The hasPoint overload also accepts a bare sign or point
    // and reports whether a '.' was seen, even for "1.2.3", which fails. STR_IsInt accepts a bare
    // sign but rejects any point. Text built with the s suffix keeps embedded zero bytes, and a
    // leading zero byte makes the text count as empty.
    const Case cases[] = {
        {"5", true, true, false, true},
        {"-5", true, true, false, true},
        {"+5.", true, true, true, false},
        {".5", true, true, true, false},
        {"-.5", true, true, true, false},
        {"", false, false, false, false},
        {"-", false, true, false, true},
        {"+", false, true, false, true},
        {".", false, true, true, false},
        {"-.", false, true, true, false},
        {"+.", false, true, true, false},
        {"1.2.3", false, false, true, false},
        {"1e5", false, false, false, false},
        {" 1", false, false, false, false},
        {"1 ", false, false, false, false},
        {"1,000", false, false, false, false},
        {"--1", false, false, false, false},
        {"12\0ab"s, true, true, false, true},  // judged up to the zero byte
        {"\0"
         "5"s,
         false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("text: " + c.text);
        EXPECT_EQ(STR_IsNum(c.text), c.isNum);
        bool hasPoint = !c.hasPoint;  // must be overwritten
        EXPECT_EQ(STR_IsNum(c.text, hasPoint), c.isNumLoose);
        EXPECT_EQ(hasPoint, c.hasPoint);
        EXPECT_EQ(STR_IsInt(c.text), c.isInt);
    }
}

TEST(NumberText, Integers)
{
    EXPECT_EQ(STR_FromNum(int32_t(0)), "0");
    EXPECT_EQ(STR_FromNum(int32_t(-42)), "-42");
    // The minimum values cannot be negated within their own type, so they test digit output at the
    // very ends of the range.
    EXPECT_EQ(STR_FromNum(std::numeric_limits<int32_t>::min()), "-2147483648");
    EXPECT_EQ(STR_FromNum(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(STR_FromNum(std::numeric_limits<int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(STR_FromNum(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
}

TEST(NumberText, ShortestFormWithCleanup)
{
    // Resets the shared minimum so these results do not depend on an earlier test that changed it.
    STR_ResetMinDecimalPlaces();
    struct Case
    {
        double value;
        const char* text;
    };
    // The expected texts match picking the shorter of positional and exponent form, positional on
    // a tie. So 100000 becomes 1e+05 and 0.0001 becomes 1e-04, but 0.001 stays. Noisy sums are
    // cleaned and padded to the default minimum of two decimals, so 0.30000000000000004 gives
    // 0.30, while 1/3 has no such run and keeps all its digits.
    const Case doubles[] = {
        {1.0, "1"},
        {0.1, "0.1"},
        {123456.0, "123456"},
        {100000.0, "1e+05"},
        {9007199254740992.0, "9007199254740992"},
        {1e23, "1e+23"},
        {0.001, "0.001"},
        {0.0001, "1e-04"},
        {1.5e20, "1.5e+20"},  // an exponent text is never cleaned
        {1.5e-10, "1.5e-10"},
        {0.1 + 0.2, "0.30"},
        {0.7 + 0.1, "0.80"},
        {1.1 * 1.1, "1.21"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.5, "0.5"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const Case& c : doubles)
    {
        EXPECT_EQ(STR_FromNum(c.value), c.text) << c.text;
        // The O variant must agree with STR_FromNum on every double case.
        EXPECT_EQ(STR_FromNumO(c.value), c.text) << c.text;
    }
    EXPECT_EQ(STR_FromNum(-std::numeric_limits<double>::quiet_NaN()), "-nan");

    // Floats keep float precision: 1/3f prints eight significant digits, and 2.99999f is cleaned
    // to 3.00.
    EXPECT_EQ(STR_FromNum(1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(STR_FromNum(1.2345678e-9f), "1.2345678e-09");
    EXPECT_EQ(STR_FromNum(2.99999f), "3.00");
    EXPECT_EQ(STR_FromNum(0.1f), "0.1");
}

TEST(NumberText, MinimumDecimalsSetting)
{
    // The minimum sets how many decimals a cleaned value keeps: 0 gives 0.3 and 3, while 4 pads to
    // 0.3000.
    STR_ChangeMinDecimalPlaces(0);
    EXPECT_EQ(STR_FromNum(0.1 + 0.2), "0.3");
    EXPECT_EQ(STR_FromNum(2.99999f), "3");
    STR_ChangeMinDecimalPlaces(4);
    EXPECT_EQ(STR_FromNum(0.1 + 0.2), "0.3000");
    EXPECT_EQ(STR_FromNum(0.5), "0.5") << "the minimum never adds digits to a clean value";
    STR_ResetMinDecimalPlaces();
    EXPECT_EQ(STR_FromNum(0.1 + 0.2), "0.30");
}

TEST(NumberText, FixedDecimals)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    // Rounding acts on the exact binary value, so the halfway 0.125 goes to even and becomes 0.12.
    // Text too long for the buffer falls back to shortest form, and large values get the decimals
    // on the mantissa.
    const Case doubles[] = {
        {2.5, 0, "2"},  // ties to even on the exact value
        {3.5, 0, "4"},
        {0.125, 2, "0.12"},
        {-1.0 / 3.0, 3, "-0.333"},
        {0.1, 200, "0.1"},        // too long: shortest form
        {1e200, 15, "1e+200"},    // too long, more than 14 decimals: shortest form as is
        {1e200, 2, "1.00e+200"},  // mantissa gets the decimals
        {-2.5e150, 3, "-2.500e+150"},
        {9.9999e200, 2, "10.00e+200"},  // the mantissa is not renormalised
    };
    for (const Case& c : doubles) EXPECT_EQ(STR_FromNum(c.value, c.decimals), c.text) << c.text;

    // 126 decimals give "0." plus 126 digits, 128 characters, which fit; one more does not, and
    // the shortest form is returned.
    EXPECT_EQ(STR_FromNum(0.1, 127), "0.1") << "129 characters do not fit";
    std::string full = STR_FromNum(0.1, 126);
    EXPECT_EQ(full.size(), 128u);
    EXPECT_EQ(full.substr(0, 12), "0.1000000000");

    // Fixed decimals on a float expose its binary value: 0.1f to ten places is 0.1000000015.
    EXPECT_EQ(STR_FromNum(0.1f, 10), "0.1000000015");
    EXPECT_EQ(STR_FromNum(1e30f, 6), "1e+30");
    EXPECT_EQ(STR_FromNum(1e30f, 2), "1.00e+30");
    EXPECT_EQ(STR_FromNum(1.5f, 4), "1.5000");
}

TEST(NumberText, FixedDecimalsWithCleanup)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case doubles[] = {
        {0.1, "0.1"},
        {2.0, "2"},
        {1.0 / 3.0, "0.333333333333"},
        {2.0 / 3.0, "0.666666666667"},
        {0.1 + 0.2, "0.3"},
        {-0.5, "-0.5"},
        {1e-20, "0"},
        {-1e-20, "-0"},
        {0.99999999999999, "1"},
        {1e120, "1.000000000000e+120"},
    };
    // Results are rounded to at most 12 decimals, then stripped of trailing zeros. Tiny values
    // collapse to 0 or -0, 0.99999999999999 becomes 1, and 1e120 keeps exponent form with 12
    // decimals.
    for (const Case& c : doubles) EXPECT_EQ(STR_FromNum(c.value, 0, 12, 15), c.text) << c.text;

    struct FloatCase
    {
        float value;
        const char* text;
    };
    const FloatCase floats[] = {
        {0.1f, "0.1"},     {1.23456789f, "1.234568"}, {2.99999f, "3"},
        {100.5f, "100.5"}, {-3.25f, "-3.25"},         {1e30f, "1e+30"},
    };
    // With six decimals 1.23456789f rounds to 1.234568, and 2.99999f rounds to 3 once the zeros
    // are stripped.
    for (const FloatCase& c : floats) EXPECT_EQ(STR_FromNum(c.value, 0, 6, 6), c.text) << c.text;
}

TEST(NumberText, PrecisionTrim)
{
    struct Case
    {
        const char* in;
        int minDecimals, digitLimit;
        const char* out;
    };
    // The cases match a run of three or more 9s or 0s at the end being rounded away, then padded
    // to minDecimals: 1.2999 gives 1.30 and 0.999 gives 1.00, while 1.299 and 1.29 stay. Text
    // without decimals, or ending in a bare point, is untouched.
    const Case cases[] = {
        {"0.30000000000000004", 2, 15, "0.30"},
        {"0.7999999999999999", 2, 15, "0.80"},
        {"0.999", 2, 15, "1.00"},
        {"1.2999", 2, 15, "1.30"},
        {"1.29", 2, 15, "1.29"},
        {"1.299", 2, 15, "1.299"},
        {"1.50", 2, 15, "1.50"},
        {"12.000", 2, 15, "12.00"},
        {"2.999990", 0, 6, "3"},
        {"0.100000", 0, 6, "0.1"},
        {"1.234568", 0, 6, "1.234568"},
        {"42", 2, 15, "42"},
        {"5.", 2, 15, "5."},
        {"-9.9999", 1, 15, "-10.0"},
    };
    for (const Case& c : cases)
    {
        std::string s = c.in;
        Impl::PrecisionTrim(s, c.minDecimals, c.digitLimit);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(NumberText, DecimalRound)
{
    struct Case
    {
        const char* in;
        int decimals;
        const char* out;
    };
    // Rounds the decimal text itself, half away from zero (1.25 gives 1.3, -1.25 gives -1.3),
    // unlike the binary ties-to-even rounding above. Carries can add a digit, as in 99.99 to
    // 100.0, and 0 decimals drops the point. Asking for more decimals than present changes
    // nothing.
    const Case cases[] = {
        {"1.25", 1, "1.3"},  {"1.4", 0, "1"},       {"1.5", 0, "2"},      {"9.5", 0, "10"},
        {"9.96", 1, "10.0"}, {"-9.96", 1, "-10.0"}, {"-1.25", 1, "-1.3"}, {"99.99", 1, "100.0"},
        {"1.23", 5, "1.23"}, {"12.", 0, "12."},     {"0.125", 2, "0.13"}, {"0.1249", 2, "0.12"},
        {"123", 1, "123"},   {"0.96", 0, "1"},
    };
    for (const Case& c : cases)
    {
        std::string s = c.in;
        STR_DecimalRound(s, c.decimals);
        EXPECT_EQ(s, c.out) << c.in << " @" << c.decimals;
    }
}

TEST(NumberText, ZeroTrimming)
{
    // Zeros after the point are removed, then a bare point, also in front of an exponent; text
    // without a point is untouched.
    const std::pair<const char*, const char*> decimalZeros[] = {
        {"100.00", "100"}, {"2.50", "2.5"}, {"1.50e+10", "1.5e+10"},
        {"-0.000", "-0"},  {".000", ""},    {"100", "100"},
    };
    for (auto [in, out] : decimalZeros)
    {
        std::string s = in;
        STR_TrimDecimalZeros(s);
        EXPECT_EQ(s, out) << in;
    }

    struct Case
    {
        const char* in;
        bool leadingZero;
        const char* out;
    };
    // Leading zeros are stripped as well unless leadingZero keeps one before the point, so
    // 0.500000 becomes .5 or 0.5.
    const Case numZeros[] = {
        {"1.500000", false, "1.5"},
        {"0.500000", false, ".5"},
        {"0.500000", true, "0.5"},
        {"0.000000", false, "0"},
        {"-0.500000", false, "-0.5"},
        {"100", false, "100"},
        {"007", false, "7"},
        {"007.100", false, "7.1"},
        {"00.00", false, "00"},
        {"0", false, ""},
        {"000", true, ""},
        {"0.0", false, "0"},
        {"", false, ""},
    };
    for (const Case& c : numZeros)
    {
        std::string s = c.in;
        STR_NumTrimZeros(s, c.leadingZero);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(NumberText, CommaSeparatorsDigitsAndPadding)
{
    // Commas go every three digits counted back from the point or the end, and the sign is not
    // counted as a digit, so -123 gets none.
    const std::pair<const char*, const char*> commas[] = {
        {"1234567.89", "1,234,567.89"},
        {"1234", "1,234"},
        {"123", "123"},
        {"-123456", "-123,456"},
        {"-123", "-123"},
        {"123456", "123,456"},
        {"", ""},
        {"1000000", "1,000,000"},
    };
    for (auto [in, out] : commas)
    {
        std::string s = in;
        STR_NumCommaSep(s);
        EXPECT_EQ(s, out) << in;
    }

    struct Digits
    {
        const char* in;
        int value;
        const char* prefix;
    };
    // Returns the trailing digit run as a number and sets prefix to the text before it, or -1 with
    // the whole text as prefix; each case overwrites the stale prefix.
    const Digits digits[] = {
        {"file123", 123, "file"}, {"x007", 7, "x"}, {"a1b22", 22, "a1b"},
        {"abc", -1, "abc"},       {"123", 123, ""}, {"", -1, ""},
    };
    for (const Digits& d : digits)
    {
        std::string prefix = "stale";
        EXPECT_EQ(STR_GetEndDigits(d.in, prefix), d.value) << d.in;
        EXPECT_EQ(prefix, d.prefix) << d.in;
    }
    std::string prefix;
    // A digit run beyond int throws std::out_of_range, and prefix is already set when it does.
    EXPECT_THROW(STR_GetEndDigits("file99999999999", prefix), std::out_of_range);
    EXPECT_EQ(prefix, "file");

    // Pads on the left to the width counting every character, a minus sign included, and never
    // shortens longer text.
    EXPECT_EQ(STR_PadZeros("42", 6), "000042");
    EXPECT_EQ(STR_PadZeros("-5", 3), "0-5");
    EXPECT_EQ(STR_PadZeros("12345", 3), "12345");
    EXPECT_EQ(STR_PadZeros("", 0), "");
}

// Switches LC_NUMERIC to a locale whose decimal point is ','. When none is installed, one is built
// from the glibc locale sources (package "locales") into a private directory.
bool UseCommaLocale()
{
    // setlocale returns null for a locale that is not installed, so the first name that loads is
    // used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (setlocale(LC_NUMERIC, name)) return true;
    // Without localedef no comma locale can be built, and the caller skips the test.
    if (system("command -v localedef >/dev/null 2>&1") != 0) return false;
    static char dir[] = "/tmp/dpv_locale_XXXXXX";
    // mkdtemp rewrites the trailing X's in place to a unique name, so it needs a writable array
    // rather than a literal.
    if (!mkdtemp(dir)) return false;
    // Compiles the de_DE definition, whose decimal point is ',', into dir. A failed build shows up
    // as setlocale returning null below.
    std::string cmd = "localedef -i de_DE -f ISO-8859-1 " + std::string(dir) + "/dpv_comma >/dev/null 2>&1";
    if (system(cmd.c_str()) == -1) return false;
    // LOCPATH tells glibc where to look for locale data, so the freshly built locale can be found
    // by name.
    setenv("LOCPATH", dir, 1);
    return setlocale(LC_NUMERIC, "dpv_comma") != nullptr;
}

TEST(NumberText, PointWhateverTheLocale)
{
    if (!UseCommaLocale())
        GTEST_SKIP() << "no comma-decimal locale available (install the Debian package \"locales\")";
    // snprintf follows LC_NUMERIC, so "1,5" proves the switch took effect and the point results
    // below are meaningful.
    char probe[16];
    snprintf(probe, sizeof(probe), "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale in force must use a decimal comma";

    // Reset, so the default two decimals apply to 0.1 + 0.2.
    STR_ResetMinDecimalPlaces();
    EXPECT_EQ(STR_FromNum(0.5), "0.5");
    EXPECT_EQ(STR_FromNum(0.1 + 0.2), "0.30");
    EXPECT_EQ(STR_FromNum(2.5f), "2.5");
    EXPECT_EQ(STR_FromNum(3.14159, 2), "3.14");
    EXPECT_EQ(STR_FromNum(1e200, 2), "1.00e+200");
    EXPECT_EQ(STR_FromNum(0.1, 0, 12, 15), "0.1");
    EXPECT_EQ(STR_FromNum(100.5f, 0, 6, 6), "100.5");
    // Parsing ignores the locale too: a point is accepted and a comma rejected.
    EXPECT_TRUE(STR_IsNum("1.5"));
    EXPECT_FALSE(STR_IsNum("1,5"));
    // Restores the C locale and deletes the locale directory only if its path starts with this
    // test's mkdtemp prefix.
    setlocale(LC_NUMERIC, "C");
    if (const char* dir = getenv("LOCPATH"); dir && std::string(dir).find("/tmp/dpv_locale_") == 0)
        std::filesystem::remove_all(dir);
}

}  // namespace
