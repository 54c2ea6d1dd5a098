// Cell text conversion: text to cell values, cells to text, and the float noise cleanup.
#include "tables/MiniFrad.h"

#include "tables/CellBytes.h"

#include "foundation/Conversion.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>

using MF::ReadAt;

namespace MF
{

void DecimalRound(std::string& text, int32_t decimals) { SLib::STR_DecimalRound(text, decimals); }

// Works on fixed-notation text with at least two characters after the point. The scan cannot cross
// the point, because '.' is neither '9' nor '0'. For "1.2999999" with minDecimals 0: P=1, K stops
// at index 2, and DecimalRound is called with 1 decimal.
void PrecisionTrim(std::string& text, int32_t minDecimals)
{
    size_t point = text.find('.');
    if (point == std::string::npos) return;
    int64_t P = (int64_t)point, L = (int64_t)text.size(), M = P + minDecimals;
    // The last character is representation noise; a run of '9'/'0' before it is cut.
    auto nines = [](char c) { return c == '9' || c == '0'; };
    if (P < L - 2 && nines(text[L - 2]))
    {
        int64_t K = L - 2;
        while (K > 0 && nines(text[K])) --K;
        DecimalRound(text, (int32_t)(std::max(K, M) - P));
    }
    // Strips trailing zeros but keeps minDecimals digits, and drops a bare point. With minDecimals
    // 0, "2.500" becomes "2.5" and "3.000" becomes "3".
    if (M < (int64_t)text.size())
    {
        int64_t last = (int64_t)text.find_last_not_of('0');
        text.resize((size_t)std::max(last, M) + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
}

}  // namespace MF

// out holds the fallback until every check passes. The text is an optional '-' followed only by
// digits, with no '+' or spaces. "-" alone or any overflow keeps the fallback.
template <typename T>
void MiniFrad::ConvertCharsToINT(T* out, const char* text, uint64_t length, const T& fallback)
{
    using U = std::make_unsigned_t<T>;
    *out = fallback;
    if (!text || length == 0) return;
    bool negative = text[0] == '-';
    uint64_t i = negative ? 1 : 0;
    if (i == length) return;
    U v = 0;
    for (; i < length; ++i)
    {
        char c = text[i];
        if (c < '0' || c > '9') return;
        if (__builtin_mul_overflow(v, (U)10, &v) || __builtin_add_overflow(v, (U)(c - '0'), &v)) return;
    }
    // A negative value may reach max+1. For int, "-2147483648" is accepted and "2147483648" is
    // refused. The unsigned 0 - v yields the two's-complement bit pattern.
    U limit = negative ? (U)std::numeric_limits<T>::max() + 1 : (U)std::numeric_limits<T>::max();
    if (v > limit) return;
    *out = negative ? (T)(U)(0 - v) : (T)v;
}

// The whole text must be consumed: "1.5x" keeps the fallback.
template <typename T>
void MiniFrad::ConvertCharsToFLT(T* out, const char* text, uint64_t length, const T& fallback)
{
    *out = fallback;
    if (!text || length == 0) return;
    T v{};
    auto r = fast_float::from_chars(text, text + length, v, fast_float::chars_format::general);
    // Overflow and underflow give an infinity or a zero: not a failure.
    bool parsed = r.ec == std::errc() || r.ec == std::errc::result_out_of_range;
    if (parsed && r.ptr == text + length) *out = v;
}

// These four are the only instantiations emitted here.
template void MiniFrad::ConvertCharsToINT<int>(int*, const char*, uint64_t, const int&);
template void MiniFrad::ConvertCharsToINT<long>(long*, const char*, uint64_t, const long&);
template void MiniFrad::ConvertCharsToFLT<float>(float*, const char*, uint64_t, const float&);
template void MiniFrad::ConvertCharsToFLT<double>(double*, const char*, uint64_t, const double&);

namespace
{
// out's storage is the to_chars buffer, grown with NULs to at least minLength. A conversion that
// does not fit gives "NULL". Exponent forms skip PrecisionTrim, which would treat exponent digits
// as decimals.
template <typename T>
void FloatText(T value, std::string& out, uint8_t minDecimals, uint8_t precision, size_t minLength)
{
    if (out.size() < minLength) out.resize(minLength, '\0');
    char* first = out.data();
    // The general format of std::to_chars is printf's %g without its locale.
    auto r = std::to_chars(first, first + out.size(), value, std::chars_format::general, (int)precision);
    if (r.ec != std::errc())
    {
        out = "NULL";
        return;
    }
    out.resize((size_t)(r.ptr - first));
    if (out.find('e') == std::string::npos) MF::PrecisionTrim(out, minDecimals);
}

IO_Datetimes::DateTimeSpec DefaultSpec()
{
    IO_Datetimes::DateTimeSpec s;
    s.Set("");
    return s;
}
}  // namespace

// Floats use a 32-character buffer and six significant digits from ToString.
void MiniFrad::FloatToString(float value, std::string& out, uint8_t minDecimals, uint8_t precision) const
{
    FloatText(value, out, minDecimals, precision, 32);
}

void MiniFrad::DoubleToString(double value, std::string& out, uint8_t minDecimals, uint8_t precision) const
{
    FloatText(value, out, minDecimals, precision, 64);
}

// The checks run in order. A bad column returns false with out untouched. A null or 0 storage
// class gives "NULL" and false. A bad row clears out and returns false.
bool MiniFrad::ToString(int64_t col, int64_t row, std::string& out) const
{
    if (col < 0 || col >= NbCols) return false;
    int32_t cls = StorageOf(col);
    if (cls == cs_Null || cls == 0)
    {
        out = "NULL";
        return false;
    }
    if (row < 0 || row >= NbRows)
    {
        out.clear();
        return false;
    }
    if (cls == cs_Text)
    {
        // A zero 16-bit value in the text cell's tile slot means an empty string. Otherwise
        // TextCell gives the offset and length into cMint, and a one-byte zero string reads as
        // NULL.
        const uint8_t* pl = GetCTilePtr(row, col, 1);
        if (pl && ReadAt<uint16_t>(pl) == 0)
        {
            out.clear();
            return true;
        }
        uint64_t offset = 0;
        uint16_t length = 0;
        if (!TextCell(row, col, offset, length) || !cMint)
        {
            out.clear();
            return false;
        }
        if (length == 1 && cMint[offset] == 0)
            out = "NULL";
        else
            out.assign((const char*)cMint + offset, length);
        return true;
    }
    const uint8_t* p = GetCTilePtr(row, col, 0);
    if (!p)
    {
        out.clear();
        return false;
    }
    if (ValueIsNull(col, row))
    {
        out = "NULL";
        return true;
    }
    switch (cls)
    {
        case cs_Int:
            out = std::to_string(ReadAt<int32_t>(p));
            break;
        case cs_BigInt:
        {
            int64_t v = ReadAt<int64_t>(p);
            // A BigInt column of kind ck_DateTime holds nanoseconds and is formatted through a
            // date spec. Any other BigInt is printed as an integer.
            if (ColTypes[col] != ck_DateTime)
            {
                out = std::to_string(v);
                break;
            }
            IO_Datetimes::DateTime dt{};
            dt.FromDatetime64_ns(v);
            // The column's own spec, valid or not: a code that failed part-way shows what it
            // did set. Only a table whose layout was never derived lacks the entry.
            static const IO_Datetimes::DateTimeSpec fallback = DefaultSpec();
            bool own = (uint64_t)col < DateSpecs.size();
            out = (own ? DateSpecs[col] : fallback).DatetimeToString(dt);
            break;
        }
        case cs_Float:
            FloatToString(ReadAt<float>(p), out, 0, 6);
            break;
        // Doubles are printed with 12 significant digits; floats with 6.
        case cs_BigFloat:
            DoubleToString(ReadAt<double>(p), out, 0, 12);
            break;
    }
    return true;
}

// With count > 0, rows[i] gives each row; otherwise rows 0..NbRows-1 are read in order. Text cells
// in range that fail show "ERROR". Other failures keep what ToString wrote, either cleared or
// "NULL". For example, NbRows 5, count 0 and out.size() 3 fill rows 0 to 2.
bool MiniFrad::ToStringVector(std::vector<std::string>& out, int64_t col, int64_t count,
                              const uint32_t* rows) const
{
    if (col < 0 || col >= NbCols) return false;
    int32_t cls = StorageOf(col);
    if (cls == cs_Null || cls == 0)
    {
        out.clear();
        return false;
    }
    if (count > 0 && !rows) return false;
    // Never writes past the strings the caller provided.
    uint64_t n = count > 0 ? (uint64_t)count : (uint64_t)std::max<int64_t>(NbRows, 0);
    n = std::min<uint64_t>(n, out.size());
    for (uint64_t i = 0; i < n; ++i)
    {
        int64_t row = count > 0 ? (int64_t)rows[i] : (int64_t)i;
        if (!ToString(col, row, out[i]) && cls == cs_Text && row >= 0 && row < NbRows) out[i] = "ERROR";
    }
    return true;
}

// Copies nothing when the length is zero or either pointer is null.
void MiniFrad::MemCpy(uint8_t* destination, const uint8_t* source, uint64_t length, int32_t)
{
    if (length && destination && source) memcpy(destination, source, length);
}
