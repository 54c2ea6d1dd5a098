/*
 * Turns a record's value into display text: single values, 1-D vectors and 2-D vectors of the ten
 * numeric types and of strings. DatapackValueText picks one of three templates from the type code:
 * ScalarText, VectorText or Vector2DText. Each template takes counts and sizes from the value
 * itself and shows only elements that lie inside it. A maxChars limit stops the text once it
 * reaches that length and ends it with a count of what was left out. Strings are optionally
 * escaped by DatapackAppendEscaped, which the console dump also uses. The member functions
 * ValueToString and its siblings call the same templates unescaped and unlimited, and are
 * instantiated at the end for each element type.
 */
#include "datapack/DatapackText.h"

#include <algorithm>
#include <charconv>
#include <type_traits>

// One element as the viewer shows it: integers in decimal, floats as printf's "%f", strings
// between double quotes with their bytes unchanged (zero bytes included).
static void AppendQuoted(std::string& out, const char* bytes, uint64_t n, bool escape)
{
    out += '"';
    // With or without escaping, a double quote inside the text is written as it is.
    if (escape)
        DatapackAppendEscaped(out, bytes, n);
    else
        out.append(bytes, n);
    out += '"';
}

template <typename T>
static void AppendElem(std::string& out, const T& v, bool escape)
{
    if constexpr (DPIsText<T>)
        AppendQuoted(out, v.data(), v.size(), escape);
    else
    {
        // The widest "%f" text is that of the largest double: 309 digits, sign, point, 6 decimals.
        char buf[352];
        // Floats are widened to double and printed fixed with 6 decimals, as "%f" would print
        // them, so 1.5f gives "1.500000". int8_t and uint8_t take the integer overload, so -5
        // prints as "-5" rather than as a character.
        std::to_chars_result r;
        if constexpr (std::is_floating_point_v<T>)
            r = std::to_chars(buf, buf + sizeof(buf), (double)v, std::chars_format::fixed, 6);
        else
            r = std::to_chars(buf, buf + sizeof(buf), v);
        out.append(buf, r.ptr);
    }
}

// Length of the well-formed UTF-8 sequence that starts the n bytes at b; 0 when there is none
// (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut end).
static uint64_t Utf8SequenceLength(const uint8_t* b, uint64_t n)
{
    // lo and hi bound the second byte only. The narrower ranges after E0, ED, F0 and F4 reject
    // overlong forms, surrogates and values past U+10FFFF. For example, ED A0 80 fails because A0
    // > 9F. Lead bytes C0, C1 and F5..FF fall to the final else.
    uint8_t c = b[0], lo = 0x80, hi = 0xBF;
    uint64_t len;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF)
    {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    }
    else
        return 0;
    // n < len rejects a sequence cut off by the end of the bytes. Bytes after the second must be
    // plain continuation bytes, 80..BF.
    if (n < len || b[1] < lo || b[1] > hi) return 0;
    for (uint64_t i = 2; i < len; i++)
        if (b[i] < 0x80 || b[i] > 0xBF) return 0;
    return len;
}

// Text that could end a console line or start a terminal control sequence is escaped: C0
// controls, DEL, the C1 controls U+0080 .. U+009F, and every byte that is not part of
// well-formed UTF-8. Backslash is escaped too, so that the escaped text reads back
// unambiguously. Well-formed UTF-8 passes unchanged.
void DatapackAppendEscaped(std::string& out, const char* bytes, uint64_t n)
{
    static const char hex[] = "0123456789ABCDEF";
    auto put = [&](uint8_t c)
    {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    const auto* b = (const uint8_t*)bytes;
    for (uint64_t i = 0; i < n;)
    {
        uint8_t c = b[i];
        uint64_t len = Utf8SequenceLength(b + i, n - i);
        // U+0080..U+009F are encoded as C2 80..C2 9F: they are well-formed but are escaped byte by
        // byte, so C2 85 becomes \xC2\x85.
        bool c1 = len == 2 && c == 0xC2 && b[i + 1] <= 0x9F;
        if (len == 0)
            put(c);
        else if (c1)
        {
            put(c);
            put(b[i + 1]);
        }
        else if (c < 0x20 || c == 0x7F)
            put(c);
        else if (c == '\\')
            out += "\\\\";
        else
            out.append((const char*)b + i, len);
        // A malformed byte advances by one, so the byte after it is tried again as a start. E2 28
        // A1 gives \xE2, then "(", then \xA1.
        i += len ? len : 1;
    }
}

template <typename T>
static std::string ScalarText(const DatapackBuffer& b, bool escape)
{
    std::string out;
    // An invalid record gives empty text, and so does a numeric value shorter than sizeof(T).
    // memcpy reads the value whatever its alignment.
    if (!b.IsValid()) return out;
    if constexpr (DPIsText<T>)
        AppendQuoted(out, b.GetValue(), b.GetValueSize(), escape);
    else if (b.GetValueSize() >= sizeof(T))
    {
        T v;
        memcpy(&v, b.GetValue(), sizeof(T));
        AppendElem(out, v, escape);
    }
    return out;
}

// Whether the next element still goes in: the first always does.
static bool TakesMore(const std::string& out, uint64_t shown, uint64_t maxChars)
{
    // The limit is checked after the separator is appended, so the text can pass maxChars by up to
    // one element. With maxChars 10 and five ints 1..5, the result is "{ 1, 2, 3, ... [2 more
    // elements] }".
    return shown == 0 || out.size() < maxChars;
}

static void AppendLeftOut(std::string& out, uint64_t count, const char* what)
{
    out += "... [" + std::to_string(count) + " more " + what + "]";
}

template <typename T>
static std::string VectorText(const DatapackBuffer& b, bool escape, uint64_t maxChars)
{
    // A value under 8 bytes has no room for its count and shows as empty braces.
    if (!b.IsValid() || b.GetValueSize() < 8) return "{}";
    const char* v = b.GetValue();
    uint64_t vs = b.GetValueSize();
    uint64_t n = DPReadU64(v);
    std::string out = "{ ";
    // Counts and offsets come from the file: only the elements that lie inside the value are shown.
    if constexpr (DPIsText<T>)
    {
        DatapackItemTable t;
        // Parse only checks that the count and offset table fit. Items are walked by a running sum
        // of their sizes, and the walk stops at the first item that would pass the item bytes. A
        // falling pair of offsets gives a wrapped, huge size and stops the walk the same way. at
        // never exceeds itemBytes, so the subtraction cannot wrap.
        if (t.Parse(v, vs))
        {
            uint64_t at = 0;
            for (uint64_t i = 0; i < t.count; i++)
            {
                uint64_t len = t.ItemSize(i);
                if (len > t.itemBytes - at) break;
                if (i) out += ", ";
                if (!TakesMore(out, i, maxChars))
                {
                    AppendLeftOut(out, t.count - i, "elements");
                    break;
                }
                AppendQuoted(out, t.items + at, len, escape);
                at += len;
            }
        }
    }
    else
    {
        // A stored count larger than the value can hold is cut to the elements that fit. With 28
        // value bytes of int32_t, fit is (28 - 8) / 4 = 5, even if the count says 1000. The
        // left-out note then counts from m, not from n.
        uint64_t fit = (vs - 8) / sizeof(T);
        uint64_t m = n < fit ? n : fit;
        // The reservation is an estimate capped by maxChars, and m is already bounded by the value
        // size.
        out.reserve(8 + std::min<uint64_t>(m * (std::is_floating_point_v<T> ? 12 : 2 + sizeof(T)), maxChars));
        const char* e = v + 8;
        for (uint64_t i = 0; i < m; i++, e += sizeof(T))
        {
            if (i) out += ", ";
            if (!TakesMore(out, i, maxChars))
            {
                AppendLeftOut(out, m - i, "elements");
                break;
            }
            T x;
            memcpy(&x, e, sizeof(T));
            AppendElem(out, x, escape);
        }
    }
    out += " }";
    return out;
}

template <typename T>
static std::string Vector2DText(const DatapackBuffer& b, int32_t indent, bool escape, uint64_t maxChars)
{
    if (!b.IsValid()) return "{}";
    std::vector<std::vector<T>> rows;
    // The return value is ignored: whatever rows were decoded are shown, even when part of the
    // value reaches past its end.
    b.DecodeVector2D(rows);
    // A negative indent would become a huge size when converted for the string constructors below.
    if (indent < 0) indent = 0;
    std::string out(indent, ' ');
    out += "{ \n";
    for (size_t r = 0; r < rows.size(); r++)
    {
        // The row's indentation is appended before the limit check, so the left-out note lines up
        // with the rows above it.
        out.append(indent + 4, ' ');
        // Row and element limits both measure the whole text so far. Once earlier rows fill
        // maxChars, each later row shows only its first element, and no further rows are started.
        if (!TakesMore(out, r, maxChars))
        {
            AppendLeftOut(out, rows.size() - r, "rows");
            out += '\n';
            break;
        }
        out += "{ ";
        const std::vector<T>& row = rows[r];
        for (size_t i = 0; i < row.size(); i++)
        {
            if (i) out += ", ";
            if (!TakesMore(out, i, maxChars))
            {
                AppendLeftOut(out, row.size() - i, "elements");
                break;
            }
            AppendElem(out, row[i], escape);
        }
        out += " }\n";
    }
    out.append(indent, ' ');
    out += '}';
    return out;
}

template <typename T>
std::string DatapackBuffer::ValueToString() const
{
    // The member functions never escape and never limit: strings come out raw and vectors come out
    // whole.
    return ScalarText<T>(*this, false);
}
template <typename T>
std::string DatapackBuffer::VectorValueToString() const
{
    return VectorText<T>(*this, false, UINT64_MAX);
}
template <typename T>
std::string DatapackBuffer::Vector2DValueToString(int32_t indent) const
{
    return Vector2DText<T>(*this, indent, false, UINT64_MAX);
}

std::string DatapackValueText(const DatapackBuffer& record, int32_t indent, bool escape, uint64_t maxChars)
{
    // Codes not listed here, such as streams, buffers and codes past the last known type, give an
    // empty string.
    switch (record.GetType())
    {
        case dt_int8:
            return ScalarText<int8_t>(record, escape);
        case dt_uint8:
            return ScalarText<uint8_t>(record, escape);
        case dt_int16:
            return ScalarText<int16_t>(record, escape);
        case dt_uint16:
            return ScalarText<uint16_t>(record, escape);
        case dt_int32:
            return ScalarText<int32_t>(record, escape);
        case dt_uint32:
            return ScalarText<uint32_t>(record, escape);
        case dt_int64:
            return ScalarText<int64_t>(record, escape);
        case dt_uint64:
            return ScalarText<uint64_t>(record, escape);
        case dt_float:
            return ScalarText<float>(record, escape);
        case dt_double:
            return ScalarText<double>(record, escape);
        case dt_string:
            return ScalarText<std::string>(record, escape);
        case dt_int8_vector:
            return VectorText<int8_t>(record, escape, maxChars);
        case dt_uint8_vector:
            return VectorText<uint8_t>(record, escape, maxChars);
        case dt_int16_vector:
            return VectorText<int16_t>(record, escape, maxChars);
        case dt_uint16_vector:
            return VectorText<uint16_t>(record, escape, maxChars);
        case dt_int32_vector:
            return VectorText<int32_t>(record, escape, maxChars);
        case dt_uint32_vector:
            return VectorText<uint32_t>(record, escape, maxChars);
        case dt_int64_vector:
            return VectorText<int64_t>(record, escape, maxChars);
        case dt_uint64_vector:
            return VectorText<uint64_t>(record, escape, maxChars);
        case dt_float_vector:
            return VectorText<float>(record, escape, maxChars);
        case dt_double_vector:
            return VectorText<double>(record, escape, maxChars);
        case dt_string_vector:
            return VectorText<std::string>(record, escape, maxChars);
        case dt_int8_vector2D:
            return Vector2DText<int8_t>(record, indent, escape, maxChars);
        case dt_uint8_vector2D:
            return Vector2DText<uint8_t>(record, indent, escape, maxChars);
        case dt_int16_vector2D:
            return Vector2DText<int16_t>(record, indent, escape, maxChars);
        case dt_uint16_vector2D:
            return Vector2DText<uint16_t>(record, indent, escape, maxChars);
        case dt_int32_vector2D:
            return Vector2DText<int32_t>(record, indent, escape, maxChars);
        case dt_uint32_vector2D:
            return Vector2DText<uint32_t>(record, indent, escape, maxChars);
        case dt_int64_vector2D:
            return Vector2DText<int64_t>(record, indent, escape, maxChars);
        case dt_uint64_vector2D:
            return Vector2DText<uint64_t>(record, indent, escape, maxChars);
        case dt_float_vector2D:
            return Vector2DText<float>(record, indent, escape, maxChars);
        case dt_double_vector2D:
            return Vector2DText<double>(record, indent, escape, maxChars);
        case dt_string_vector2D:
            return Vector2DText<std::string>(record, indent, escape, maxChars);
        default:
            return {};
    }
}

// The template bodies exist only in this file, so other files link against these eleven explicit
// instances. Any new element type needs its own line here.
#define DP_TEXT_INSTANCES(T)                                             \
    template std::string DatapackBuffer::ValueToString<T>() const;       \
    template std::string DatapackBuffer::VectorValueToString<T>() const; \
    template std::string DatapackBuffer::Vector2DValueToString<T>(int32_t) const;

DP_TEXT_INSTANCES(int8_t)
DP_TEXT_INSTANCES(uint8_t)
DP_TEXT_INSTANCES(int16_t)
DP_TEXT_INSTANCES(uint16_t)
DP_TEXT_INSTANCES(int32_t)
DP_TEXT_INSTANCES(uint32_t)
DP_TEXT_INSTANCES(int64_t)
DP_TEXT_INSTANCES(uint64_t)
DP_TEXT_INSTANCES(float)
DP_TEXT_INSTANCES(double)
DP_TEXT_INSTANCES(std::string)
