// Cell text conversion and the table console dump.
#include "support/TableFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fixture;

namespace
{
int ToInt(const std::string& s)
{
    // The output starts at 7 so a test can see it replaced; a failed parse writes the given null
    // value.
    int v = 7;
    MiniFrad::ConvertCharsToINT<int>(&v, s.data(), s.size(), MiniFrad::_null_value_int);
    return v;
}

long ToLong(const std::string& s)
{
    long v = 7;
    MiniFrad::ConvertCharsToINT<long>(&v, s.data(), s.size(), (long)MiniFrad::_null_value_bigint);
    return v;
}

// The fallback is what a rejected text yields.
double ToDbl(const std::string& s, double fallback = -12345)
{
    double v = 7;
    MiniFrad::ConvertCharsToFLT<double>(&v, s.data(), s.size(), fallback);
    return v;
}

std::string Flt(float v)
{
    MiniFrad t;
    std::string out;
    // Formats with 0 minimum decimals and 6 significant digits.
    t.FloatToString(v, out, 0, 6);
    return out;
}

std::string Dbl(double v)
{
    MiniFrad t;
    std::string out;
    // Formats with 0 minimum decimals and 12 significant digits.
    t.DoubleToString(v, out, 0, 12);
    return out;
}

std::string Trim(std::string s, int minDecimals)
{
    MF::PrecisionTrim(s, minDecimals);
    return s;
}
}  // namespace

TEST(CellText, TextToIntegers)
{
    // Leading zeros and "-0" parse, and both 32-bit limits parse exactly.
    EXPECT_EQ(ToInt("0042"), 42);
    EXPECT_EQ(ToInt("-0"), 0);
    EXPECT_EQ(ToInt("2147483647"), 2147483647);
    EXPECT_EQ(ToInt("-2147483648"), INT32_MIN);
    // A sign other than '-', a decimal point, spaces, an empty or sign-only text, trailing letters
    // or overflow all give the null value.
    for (const char* bad :
         {"2147483648", "-2147483649", "+1", "1.0", " 1", "1 ", "", "-", "12abc", "99999999999999999999"})
        EXPECT_EQ(ToInt(bad), INT32_MIN) << bad;
    EXPECT_EQ(ToLong("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ToLong("-9223372036854775808"), INT64_MIN);
    // One past INT64_MAX gives INT64_MIN, the same as the BIGINT null.
    EXPECT_EQ(ToLong("9223372036854775808"), INT64_MIN);
    EXPECT_EQ(ToLong("18446744073709551616"), INT64_MIN);
    EXPECT_EQ(ToLong("-17"), -17);
    // The text need not be terminated: only `length` bytes count.
    int v = 0;
    MiniFrad::ConvertCharsToINT<int>(&v, "12345", 2, -1);
    EXPECT_EQ(v, 12);
}

TEST(CellText, TextToFloatingPoint)
{
    // Overflow becomes infinity and underflow becomes a zero that keeps its sign.
    EXPECT_EQ(ToDbl("1e400"), INFINITY);
    EXPECT_EQ(ToDbl("-1e-400"), 0.0);
    EXPECT_TRUE(std::signbit(ToDbl("-1e-400")));
    EXPECT_EQ(ToDbl("Infinity"), INFINITY);
    EXPECT_EQ(ToDbl("-inf"), -INFINITY);
    EXPECT_EQ(ToDbl(".5"), 0.5);
    EXPECT_EQ(ToDbl("5."), 5.0);
    EXPECT_EQ(ToDbl("1.25E2"), 125.0);
    EXPECT_EQ(ToDbl("-2.5e-1"), -0.25);
    // A parsed NaN is a real NaN, not the BIGFLOAT null bit pattern.
    double nan = ToDbl("NaN");
    ASSERT_TRUE(std::isnan(nan));
    uint64_t bits = 0;
    memcpy(&bits, &nan, 8);
    EXPECT_NE(bits, MiniFrad::_null_value_bigfloat);
    EXPECT_TRUE(std::isnan(ToDbl("nan(abc_1)")));
    // Spaces, '+', a comma, hex floats, a bare "." or exponent and partial "inf" words are all
    // refused.
    for (const char* bad : {".", "", " 1", "1 ", "+1", "1,5", "0x1p3", "1e", "infin", "abc", "--1"})
        EXPECT_EQ(ToDbl(bad), -12345) << bad;
    float f = 0;
    MiniFrad::ConvertCharsToFLT<float>(&f, "0.1", 3, 9.f);
    EXPECT_EQ(f, 0.1f);
    // 1e39 exceeds float's range and becomes infinity, not the fallback.
    MiniFrad::ConvertCharsToFLT<float>(&f, "1e39", 4, 9.f);
    EXPECT_EQ(f, INFINITY);
}

TEST(CellText, FloatingPointToText)
{
    EXPECT_EQ(Flt(0.1f), "0.1");
    EXPECT_EQ(Flt(100.0f), "100");
    // The value goes through six-significant-digit formatting and then the precision trim, so
    // 1.99999 gives "2" and 12.3491 gives "12.35".
    EXPECT_EQ(Flt(1234567.0f), "1.23457e+06");
    EXPECT_EQ(Flt(1.99999f), "2");
    EXPECT_EQ(Flt(12.3491f), "12.35");
    // 0.0001 trims to "0", while 0.00001 comes out in exponent form and is left as it is.
    EXPECT_EQ(Flt(0.0001f), "0");
    EXPECT_EQ(Flt(0.00001f), "1e-05");
    EXPECT_EQ(Flt(0.0f), "0");
    EXPECT_EQ(Flt(-2.5f), "-2.5");
    EXPECT_EQ(Flt(INFINITY), "inf");
    EXPECT_EQ(Flt(-INFINITY), "-inf");
    EXPECT_EQ(Flt(NAN), "nan");
    EXPECT_EQ(Dbl(0.1 + 0.2), "0.3");
    EXPECT_EQ(Dbl(2.0 / 3), "0.666666666667");
    EXPECT_EQ(Dbl(1e12), "1e+12");
    // At 12 digits, 99.999999999999 rounds to "100".
    EXPECT_EQ(Dbl(99.999999999999), "100");
    EXPECT_EQ(Dbl(-9.99999), "-10");  // the last digit counts as noise

    // The value is written into the whole string the caller gives, then cut.
    MiniFrad t;
    // The output string is overwritten from its start and cut to the written length, so no filler
    // remains.
    std::string out(100, 'x');
    t.DoubleToString(1.5, out, 0, 12);
    EXPECT_EQ(out, "1.5");
    out = std::string(100, 'x');
    t.FloatToString(2.25f, out, 0, 6);
    EXPECT_EQ(out, "2.25");
    // Minimum 2 decimals and 3 significant digits give "0.333".
    t.DoubleToString(1.0 / 3, out, 2, 3);
    EXPECT_EQ(out, "0.333");
}

TEST(CellText, PrecisionTrimAndRound)
{
    struct Case
    {
        const char* in;
        int minDecimals;
        const char* out;
    };
    const Case cases[] = {
        {"0.30000000000000004", 0, "0.3"},
        {"1.99999", 0, "2"},
        {"-9.99999", 0, "-10"},
        {"12.3491", 0, "12.35"},
        {"0.0001", 0, "0"},
        {"0.333333", 0, "0.333333"},
        {"1.5", 0, "1.5"},
        {"2.50", 0, "2.5"},
        {"0.30000000000000004", 2, "0.30"},
        {"1.99999", 2, "2.00"},
        {"100", 0, "100"},
        {"10.9099", 0, "11"},
        {"99.990", 0, "100"},
        {"1.2340", 0, "1.234"},
    };
    for (const Case& c : cases) EXPECT_EQ(Trim(c.in, c.minDecimals), c.out) << c.in << " " << c.minDecimals;
    std::string s = "-9.99";
    // DecimalRound carries through the integer part and keeps the sign: -9.99 to 1 decimal is
    // -10.0.
    MF::DecimalRound(s, 1);
    EXPECT_EQ(s, "-10.0");
    s = "1.23";
    // Asking for more decimals than the text has changes nothing, with no padding.
    MF::DecimalRound(s, 5);
    EXPECT_EQ(s, "1.23");
}

TEST(CellText, CellsToText)
{
    MiniFrad t = MakeTable({"i", "b", "f", "d", "t", "dt", "x"},
                           {ck_Int, ck_BigInt, ck_Float, ck_BigFloat, ck_Text, ck_DateTime, ck_Drop}, 3);
    SetCell<int32_t>(t, 0, 0, -42);
    SetCell<int32_t>(t, 0, 1, INT32_MIN);
    SetCell<int64_t>(t, 1, 0, 1234567890123);
    SetCell<int64_t>(t, 1, 1, INT64_MIN);
    SetCell<uint32_t>(t, 2, 0, 0x7FC00000u);
    SetCell<uint32_t>(t, 2, 1, 0xFFFFFFFFu);
    SetCell<double>(t, 3, 0, 0.1 + 0.2);
    SetCell<uint64_t>(t, 3, 1, ~0ull);
    SetTexts(t, 4, {std::string("hello"), std::nullopt, std::string()});
    SetCell<int64_t>(t, 5, 0, 0);
    SetCell<int64_t>(t, 5, 1, INT64_MIN);
    // The nanoseconds carry 789 past the microseconds, and the default format drops them.
    SetCell<int64_t>(t, 5, 2, 1716163200123456789);

    struct Case
    {
        int64_t col, row;
        bool ok;
        const char* text;
    };
    // Each NULL cell converts successfully to "NULL". A quiet-NaN float prints "nan", and a
    // DATETIME defaults to date, time and six fraction digits.
    const Case cases[] = {
        {0, 0, true, "-42"},
        {0, 1, true, "NULL"},
        {1, 0, true, "1234567890123"},
        {1, 1, true, "NULL"},
        {2, 0, true, "nan"},
        {2, 1, true, "NULL"},
        {3, 0, true, "0.3"},
        {3, 1, true, "NULL"},
        {4, 0, true, "hello"},
        {4, 1, true, "NULL"},
        {4, 2, true, ""},
        {5, 0, true, "1970-01-01 00:00:00.000000"},
        {5, 1, true, "NULL"},
        {5, 2, true, "2024-05-20 00:00:00.123456"},
        {6, 0, false, "NULL"},
        {0, 3, false, ""},
        {4, -1, false, ""},
    };
    for (const Case& c : cases)
    {
        std::string out = "junk";
        EXPECT_EQ(t.ToString(c.col, c.row, out), c.ok) << c.col << "," << c.row;
        EXPECT_EQ(out, c.text) << c.col << "," << c.row;
    }
    std::string out = "keep";
    // A column out of range fails and leaves the output as it was.
    EXPECT_FALSE(t.ToString(7, 0, out));
    EXPECT_EQ(out, "keep");

    // The column's own format, when its code parses.
    t.ColFormat[5].Code = "dd/mm/yyyy";
    t.SyncMetadata();
    ASSERT_TRUE(t.ToString(5, 2, out));
    EXPECT_EQ(out, "20/05/2024");
    // A code that does not parse: the column's own spec all the same, with what it did set.
    t.ColFormat[5].Code = "dd/mm/yyyy HH:mm:ss AmPm";
    t.SyncMetadata();
    ASSERT_FALSE(t.DateSpecs[5].valid);
    ASSERT_TRUE(t.ToString(5, 2, out));
    EXPECT_EQ(out, "20/05/2024 00:00:00");
    // A code with no usable fields yields an empty text that still counts as success.
    t.ColFormat[5].Code = "nonsense";
    t.SyncMetadata();
    ASSERT_TRUE(t.ToString(5, 2, out));
    EXPECT_EQ(out, "");

    // A text cell of length 0 is empty even when its offset lies at or past the heap's end;
    // a text outside the heap is no text.
    SetTextSlot(t, 4, 2, (uint64_t)t.cMintSize + 5, 0);
    ASSERT_TRUE(t.ToString(4, 2, out));
    EXPECT_EQ(out, "");
    // A run one byte short of fitting fails and clears the output.
    SetTextSlot(t, 4, 0, (uint64_t)t.cMintSize - 1, 2);
    EXPECT_FALSE(t.ToString(4, 0, out));
    EXPECT_EQ(out, "");

    std::vector<std::string> v(3, "x");
    // Writes one string per slot from the start row. A bad run becomes "ERROR" without failing the
    // whole call.
    ASSERT_TRUE(t.ToStringVector(v, 4, 0, nullptr));
    EXPECT_EQ(v, (std::vector<std::string>{"ERROR", "NULL", ""}));
    uint32_t rows[] = {2, 0};
    std::vector<std::string> w(2);
    // A row list picks the rows in its own order instead of counting from the start row.
    ASSERT_TRUE(t.ToStringVector(w, 0, 2, rows));
    EXPECT_EQ(w, (std::vector<std::string>{"0", "-42"}));
    // Never writes more strings than it was given.
    std::vector<std::string> small(1);
    ASSERT_TRUE(t.ToStringVector(small, 0, 0, nullptr));
    EXPECT_EQ(small, (std::vector<std::string>{"-42"}));
    // A DROP column fails and empties the vector, while a column out of range fails and leaves it
    // as it was.
    EXPECT_FALSE(t.ToStringVector(w, 6, 0, nullptr));
    EXPECT_TRUE(w.empty());
    std::vector<std::string> keep{"k"};
    EXPECT_FALSE(t.ToStringVector(keep, 9, 0, nullptr));
    EXPECT_EQ(keep.size(), 1u);

    MiniFrad empty = MakeTable({"i"}, {ck_Int}, 0);
    std::vector<std::string> none;
    // No rows and no slots is a success.
    EXPECT_TRUE(empty.ToStringVector(none, 0, 0, nullptr));
}

TEST(TableDump, Dividers)
{
    // The title is set off by spaces and fill characters. Below the minimum width the result is "=
    // abc =", and a spare character goes to the right.
    EXPECT_EQ(HeaderDivider("abc", 7, '='), "= abc =");
    EXPECT_EQ(HeaderDivider("abc", 4, '='), "= abc =");
    EXPECT_EQ(HeaderDivider("abc", 8, '='), "= abc ==");
    EXPECT_EQ(HeaderDivider("abc", 10, '='), "== abc ===");
    // An empty title still keeps its two spaces: 39 + 2 + 39 = 80.
    EXPECT_EQ(HeaderDivider("", 80, '-'), std::string(39, '-') + "  " + std::string(39, '-'));
    EXPECT_EQ(Divider(0, '-'), "");
    EXPECT_EQ(Divider(3, '*'), "***");
}

TEST(TableDump, RowsAndInfo)
{
    MiniFrad t = MakeTable({"id", "name"}, {ck_Int, ck_Text}, 2, "T");
    SetCell<int32_t>(t, 0, 0, 1);
    SetCell<int32_t>(t, 0, 1, 2);
    SetTexts(t, 1, {std::string("ab"), std::nullopt});
    // LogRows prints the titled divider, the LogInfo summary line, the column names and the kind
    // names. It then prints the rows and closes with an 80-character rule.
    std::string head = std::string(37, '-') + " Rows " + std::string(37, '-') + "\n" +
                       "Name: T, NbCols: 2, NbRows: 2, cTileSize: 28, cMintSize: 3\nid, name\nINT, TEXT\n";
    std::string tail = std::string(80, '-') + "\n";
    EXPECT_EQ(t.LogRows(-1, "Rows", false), head + "1, \"ab\"\n2, NULL\n" + tail);
    // Passing true prefixes each text with its [offset,length] slot.
    EXPECT_EQ(t.LogRows(-1, "Rows", true), head + "1, [0,2]\"ab\"\n2, [2,1]NULL\n" + tail);
    // A row limit prints that many rows and then "..."; -1 prints all rows.
    EXPECT_EQ(t.LogRows(1, "Rows", false), head + "1, \"ab\"\n...\n" + tail);
    EXPECT_EQ(t.LogRows(0, "Rows", false), head + "...\n" + tail);

    EXPECT_EQ(t.LogInfo(),
              "Name: T, NbCols: 2, NbRows: 2, cTileSize: 28, cMintSize: 3\n"
              "  ColTypes: { 2, 6 }\n  ColOffsets: { 0, 4 }\n  ColSizes: { 4, 65535 }\n"
              "  ColStride: { 4, 10 }\n");
    MiniFrad none;
    EXPECT_EQ(none.LogInfo(),
              "Name: , NbCols: 0, NbRows: 0, cTileSize: 0, cMintSize: 0\n  ColTypes: {  }\n"
              "  ColOffsets: {  }\n  ColSizes: {  }\n  ColStride: {  }\n");
    // With no rows, only the divider and summary line are printed, with no closing rule.
    MiniFrad noRows = MakeTable({"id"}, {ck_Int}, 0, "E");
    EXPECT_EQ(
        noRows.LogRows(-1, "x", false),
        HeaderDivider("x", 80, '-') + "\n" + "Name: E, NbCols: 1, NbRows: 0, cTileSize: 0, cMintSize: 0\n");

    // A text holding the four letters NULL is shown like the NULL text; a bad text as ERROR.
    MiniFrad n = MakeTable({"a", "b"}, {ck_Text, ck_Text}, 1, "N");
    SetTexts(n, 0, {std::string("zz")});
    SetTexts(n, 1, {std::string("NULL")});
    // A text holding the letters NULL is printed unquoted, exactly like a NULL text.
    EXPECT_NE(n.LogRows(-1, "R", false).find("\nzz, NULL\n"), std::string::npos);
    // An offset past the heap makes the cell print as ERROR, after its slot.
    SetTextSlot(n, 1, 0, 100, 2);
    EXPECT_NE(n.LogRows(-1, "R", true).find("\nzz, [100,2]ERROR\n"), std::string::npos);
}
