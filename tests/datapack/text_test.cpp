// Value texts exactly as the viewer shows them.

#include "support/DatapackTestUtil.h"
#include "datapack/DatapackText.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

// Builds a record keyed "k" with any code and copies the value bytes in as given. The code is only
// cast, so the value's width need not match the type. Tests use this to make records whose values
// are too short, too long or internally inconsistent.
static DatapackBuffer Raw(uint8_t code, const Bytes& value)
{
    DatapackBuffer b("k", (DatapackDataType)code, value.size());
    DPCopy(b.GetValue(), value.data(), value.size());
    return b;
}

// Returns the raw bytes of v via PutPod, in host byte order. This is the layout the scalar readers
// below take as a value.
template <typename T>
static Bytes Pod(T v)
{
    Bytes b;
    PutPod(b, v);
    return b;
}

TEST(DatapackText, Scalars)
{
    struct Case
    {
        DatapackBuffer record;
        std::string text;
    };
    // Each case pairs a record with its expected text. The same byte 0xFF reads as -1 under
    // dt_int8 and 255 under dt_uint8. Floats and doubles get six decimals as with "%f", so 6e-7
    // shows as 0.000001 while 5e-7 and 4e-7 both show as 0.000000. Strings are quoted without
    // escaping, so the expected text for {'a','"',0,'\n','b'} is built with an explicit length of
    // 7 to keep its NUL.
    Case cases[] = {
        {Raw(dt_int8, {(char)0xFF}), "-1"},
        {Raw(dt_uint8, {(char)0xFF}), "255"},
        {Raw(dt_int16, Pod<int16_t>(-300)), "-300"},
        {Raw(dt_uint16, Pod<uint16_t>(65535)), "65535"},
        {Raw(dt_int32, Pod<int32_t>(7)), "7"},
        {Raw(dt_uint32, Pod<uint32_t>(4000000000u)), "4000000000"},
        {Raw(dt_int64, Pod<int64_t>(INT64_MIN)), "-9223372036854775808"},
        {Raw(dt_uint64, Pod<uint64_t>(UINT64_MAX)), "18446744073709551615"},
        {Raw(dt_float, Pod<float>(0.1f)), "0.100000"},
        {Raw(dt_float, Pod<float>(2)), "2.000000"},
        {Raw(dt_double, Pod<double>(1.5)), "1.500000"},
        {Raw(dt_double, Pod<double>(1e20)), "100000000000000000000.000000"},
        {Raw(dt_double, Pod<double>(-0.0)), "-0.000000"},
        {Raw(dt_double, Pod<double>(6e-7)), "0.000001"},
        {Raw(dt_double, Pod<double>(5e-7)), "0.000000"},
        {Raw(dt_double, Pod<double>(4e-7)), "0.000000"},
        {Raw(dt_double, Pod<double>(INFINITY)), "inf"},
        {Raw(dt_double, Pod<double>(-INFINITY)), "-inf"},
        {Raw(dt_double, Pod<double>(NAN)), "nan"},
        {Raw(dt_string, {}), "\"\""},
        {Raw(dt_string, {'a', '"', 0, '\n', 'b'}), std::string("\"a\"\0\nb\"", 7)},
        // A scalar narrower than its type has no text.
        {Raw(dt_int32, {1, 2}), ""},
        {Raw(dt_double, {}), ""},
    };
    // Streaming the type's name from DatapackDataStrings labels which case failed.
    for (Case& c : cases)
        EXPECT_EQ(DatapackValueText(c.record, 0), c.text) << DatapackDataStrings[c.record.GetType()];

    // DBL_MAX under "%f" is 309 integer digits, a point and six decimals, so 316 characters. 400
    // leaves room, and the check shows ValueToString<double> does not cut long values short.
    char buf[400];
    snprintf(buf, sizeof(buf), "%f", DBL_MAX);
    EXPECT_EQ(Raw(dt_double, Pod<double>(DBL_MAX)).ValueToString<double>(), buf);
    EXPECT_EQ(strlen(buf), 309u + 7);
}

// Four broken records: a null buffer, one too short for its header, one whose key length overruns
// it, and one with code byte 58. Scalar texts come out as "" and vector texts as "{}", which
// differs from the "{  }" of a valid empty vector.
TEST(DatapackText, InvalidRecordsGiveFixedTexts)
{
    DatapackBuffer null(false);
    DatapackBuffer eight("k", dt_int32_vector, 0);
    // The code byte plus the 8-byte key length written at data + 1 need 9 bytes. A record of 8
    // bytes therefore cannot hold even its header.
    eight.Resize(8);
    DatapackBuffer longKey = Raw(dt_int32_vector, Bytes(8, 0));
    // A key length of 100 would reach past this record's 18 bytes: 1 code, 8 length, 1 key and 8
    // value.
    DPWriteU64(longKey.data + 1, 100);
    DatapackBuffer code58 = Raw(dt_int32_vector, Bytes(8, 0));
    code58.data[0] = 58;
    for (DatapackBuffer* b : {&null, &eight, &longKey, &code58})
    {
        EXPECT_EQ(b->ValueToString<int32_t>(), "");
        EXPECT_EQ(b->ValueToString<std::string>(), "");
        EXPECT_EQ(b->VectorValueToString<int32_t>(), "{}");
        EXPECT_EQ(b->Vector2DValueToString<int32_t>(4), "{}");
    }
}

// One-dimensional texts read "{ a, b }", and an empty vector gives "{  }" with two spaces.
// Elements use the scalar formats. String elements are quoted unescaped, so the element "\"" shows
// as three quote marks.
TEST(DatapackText, Vectors)
{
    Datapack dp;
    dp.AddInt32Vector("empty", {});
    dp.AddInt32Vector("one", {7});
    dp.AddInt32Vector("three", {1, -2, 3});
    dp.AddDoubleVector("d", {2, -0.0, 0.0000004});
    dp.AddFloatVector("f", {0.1f});
    dp.AddStringVector("s", {"a", "b"});
    dp.AddStringVector("quotes", {"\"", ""});
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("empty"), 0), "{  }");
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("one"), 0), "{ 7 }");
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("three"), 0), "{ 1, -2, 3 }");
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("d"), 0), "{ 2.000000, -0.000000, 0.000000 }");
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("f"), 0), "{ 0.100000 }");
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("s"), 0), "{ \"a\", \"b\" }");
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("quotes"), 0), "{ \"\"\", \"\" }");

    // An 8-byte count of 4 followed by four bytes, read once as signed and once as unsigned. 0x80
    // gives -128 or 128, and 0xFF gives -1 or 255.
    Bytes raw;
    PutU64(raw, 4);
    PutBytes(raw, "\x80\xFF\x00\x7F", 4);
    EXPECT_EQ(Raw(dt_int8_vector, raw).VectorValueToString<int8_t>(), "{ -128, -1, 0, 127 }");
    EXPECT_EQ(Raw(dt_uint8_vector, raw).VectorValueToString<uint8_t>(), "{ 128, 255, 0, 127 }");
}

TEST(DatapackText, VectorsShowOnlyWhatTheValueHolds)
{
    // A count of 2^62 in an 8-byte value: no element, at once.
    Bytes huge;
    // The claimed 2^62 elements are not there, since no bytes follow the count. The text is an
    // empty list, produced without looping over or allocating for the count.
    PutU64(huge, uint64_t(1) << 62);
    EXPECT_EQ(Raw(dt_int64_vector, huge).VectorValueToString<int64_t>(), "{  }");
    EXPECT_EQ(Raw(dt_string_vector, huge).VectorValueToString<std::string>(), "{  }");
    // A count of 5 with two elements present shows the two.
    Bytes two;
    PutU64(two, 5);
    PutPod<int16_t>(two, 4);
    PutPod<int16_t>(two, 5);
    // The value is 8 + 2 + 2 + 1 = 13 bytes. After the count, (13 - 8) / 2 gives two whole int16
    // elements, and the odd byte is ignored.
    two.push_back(1);  // half an element
    EXPECT_EQ(Raw(dt_int16_vector, two).VectorValueToString<int16_t>(), "{ 4, 5 }");
    // String elements: lengths come from offset differences, starting at the first character.
    Bytes s;
    PutU64(s, 3);
    // There are three strings, so four offsets (5, 6, 8, 100), then the characters. The first
    // offset marks 'a'. The lengths 6-5=1 and 8-6=2 give "a" and "bc". The third length of 92
    // overruns the six characters, so the list ends there.
    for (uint64_t o : {5, 6, 8, 100}) PutU64(s, o);
    PutBytes(s, "abcdef", 6);
    EXPECT_EQ(Raw(dt_string_vector, s).VectorValueToString<std::string>(), "{ \"a\", \"bc\" }");
    // Falling offsets stop the list.
    Bytes f;
    PutU64(f, 2);
    // Offsets 0 and 2 give "ab". The next offset, 1, is below 2, so listing stops after one
    // element.
    for (uint64_t o : {0, 2, 1}) PutU64(f, o);
    PutBytes(f, "abc", 3);
    EXPECT_EQ(Raw(dt_string_vector, f).VectorValueToString<std::string>(), "{ \"ab\" }");
    // No room for the count at all.
    EXPECT_EQ(Raw(dt_int32_vector, {1, 2}).VectorValueToString<int32_t>(), "{}");
}

TEST(DatapackText, TwoDimensional)
{
    Datapack dp;
    dp.AddInt32Vector2D("m", {{1, 2}, {3}});
    dp.AddInt32Vector2D("zero", {});
    dp.AddInt32Vector2D("emptyRow", {{}, {1}});
    dp.AddStringVector2D("s", {{"a", ""}, {"b"}});
    dp.AddFloatVector2D("f", {{1.5f}});
    // A 2-D text starts at the given indent with "{ " and a newline. Each row follows on its own
    // line, indented four more. The closing brace returns to the given indent. An indent of 4
    // therefore puts rows at 8 spaces.
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("m"), 4), "    { \n        { 1, 2 }\n        { 3 }\n    }");
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("zero"), 0), "{ \n}");
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("zero"), 8), "        { \n        }");
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("emptyRow"), 0), "{ \n    {  }\n    { 1 }\n}");
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("s"), 0), "{ \n    { \"a\", \"\" }\n    { \"b\" }\n}");
    EXPECT_EQ(DatapackValueText(*dp.GetRecord("f"), 0), "{ \n    { 1.500000 }\n}");

    // Rows whose lengths reach past the value: the rows and elements that are there.
    Bytes v;
    PutU64(v, 2);
    PutU64(v, 1);
    PutU64(v, uint64_t(1) << 62);
    PutPod<int32_t>(v, 7);
    PutPod<int32_t>(v, 8);
    // The layout is a row count of 2, row lengths 1 and 2^62, then two int32 values. Row 0 takes
    // 7. Row 1 claims far more than remains, so it shows only the 8 that is present.
    EXPECT_EQ(Raw(dt_int32_vector2D, v).Vector2DValueToString<int32_t>(0), "{ \n    { 7 }\n    { 8 }\n}");
    Bytes r;
    PutU64(r, uint64_t(1) << 62);
    // The row count claims 2^62 rows, but no row lengths follow, so no rows are shown.
    EXPECT_EQ(Raw(dt_int32_vector2D, r).Vector2DValueToString<int32_t>(0), "{ \n}");
}

TEST(DatapackText, OtherCodesHaveNoText)
{
    // Each code gets a 16-byte zero value, and none of them has a text.
    for (uint8_t code : {dt_none, dt_vec2, dt_mat4_vector, dt_mat4_vector2D, dt_buffer, dt_stream,
                         dt_stream_vector, dt_json})
        EXPECT_EQ(DatapackValueText(Raw(code, Bytes(16, 0)), 0), "") << (int)code;
}

TEST(DatapackText, EscapedFormForTerminals)
{
    std::string out;
    const char bytes[] = "a\n\x1b[2J\\\x7f\xc2\x9b\xc3\xa9\x00z";
    // sizeof - 1 drops the array's closing NUL but keeps the embedded \x00. Control bytes, DEL and
    // the UTF-8 form of U+009B become uppercase \xNN, and the backslash is doubled. The two-byte é
    // passes through unchanged.
    DatapackAppendEscaped(out, bytes, sizeof(bytes) - 1);
    EXPECT_EQ(out, "a\\x0A\\x1B[2J\\\\\\x7F\\xC2\\x9B\xc3\xa9\\x00z");
    DatapackBuffer s = Raw(dt_string, {'x', '\r', 'y'});
    // The third argument selects the escaped form for string values, turning \r into \x0D. With
    // false, the raw byte is kept.
    EXPECT_EQ(DatapackValueText(s, 0, true), "\"x\\x0Dy\"");
    EXPECT_EQ(DatapackValueText(s, 0, false), "\"x\ry\"");
}

TEST(DatapackText, EscapedFormPassesWellFormedUtf8)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Well-formed UTF-8 passes through unless it encodes a C1 control, as U+0085 does. Every byte
    // of a malformed sequence is escaped on its own. This covers sequences cut short by the end or
    // by ASCII, overlong forms, surrogates, values past U+10FFFF, and bytes 0xFF and 0xFE.
    const Case cases[] = {
        {"\xe2\x82\xac", "\xe2\x82\xac"},  // euro sign: its 0x82 is no control
        {"\xf0\x9f\x98\x80|\xef\xbf\xbd", "\xf0\x9f\x98\x80|\xef\xbf\xbd"},  // 4-byte form, U+FFFD
        {"\xc2\xa0\xc2\x85", "\xc2\xa0\\xC2\\x85"},                          // U+0085 is a C1 control
        {"\x9b[2J", "\\x9B[2J"},                                             // a stray 8-bit CSI
        {"\xe2\x82", "\\xE2\\x82"},                                          // cut short at the end
        {"\xe2\x82x", "\\xE2\\x82x"},                                        // cut short by ASCII
        {"\xc0\xaf", "\\xC0\\xAF"},                                          // overlong '/'
        {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},                                 // overlong, 3 bytes
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                                 // surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},                        // past U+10FFFF
        {"\xff\xfe", "\\xFF\\xFE"},
    };
    for (const Case& c : cases)
    {
        std::string out;
        DatapackAppendEscaped(out, c.in, strlen(c.in));
        // The expected text is streamed so a failure shows which case it was.
        EXPECT_EQ(out, c.out) << c.out;
    }
}
