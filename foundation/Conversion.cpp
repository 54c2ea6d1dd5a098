/*
 * Converts between numbers and decimal text with std::to_chars and std::from_chars, and edits
 * number text in place (rounding, zero trimming, comma grouping, padding, splitting off trailing
 * digits). The float paths first produce text, either shortest round-trip or fixed decimals, and
 * then hand it to Impl::PrecisionTrim. That function finds a trailing run of 0s or 9s and rounds
 * it away through STR_DecimalRound. The one-argument float and double overloads read a
 * process-wide minimum decimal count that STR_ChangeMinDecimalPlaces and STR_ResetMinDecimalPlaces
 * set.
 */
#include "foundation/Conversion.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

// std::to_chars/from_chars never consult the locale, which keeps the decimal point a '.'.

namespace SLib
{

// Shared by every caller of the one-argument float and double STR_FromNum, so a change affects all
// later conversions until it is reset to 2.
static int32_t SLIB_MIN_DECIMAL_PLACES = 2;

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---------------------------------------------------------------------------------------------
// Predicates (they read up to the first NUL)

bool STR_IsNum(const std::string& text)
{
    // Accepts an optional sign, then digits with at most one point anywhere. At least one digit is
    // required, so "", "-" and "+." fail while ".5" and "5." pass.
    const char* p = text.c_str();
    if (*p == '+' || *p == '-') p++;
    int digits = 0, points = 0;
    for (; *p; p++)
    {
        if (IsDigit(*p))
            digits++;
        else if (*p != '.' || ++points > 1)
            return false;
    }
    return digits > 0;
}

bool STR_IsNum(const std::string& text, bool& hasPoint)
{
    hasPoint = false;
    const char* p = text.c_str();
    // Only the empty string fails for lack of digits; "-." passes too, with hasPoint set.
    if (!*p) return false;
    if (*p == '+' || *p == '-') p++;
    for (; *p; p++)
    {
        if (*p == '.')
        {
            if (hasPoint) return false;
            hasPoint = true;
        }
        else if (!IsDigit(*p))
            return false;
    }
    return true;
}

bool STR_IsInt(const std::string& text)
{
    bool hasPoint = false;
    // Inherits the two-argument overload's leniency, so a lone "+" or "-" counts as an integer
    // while "12." does not.
    return STR_IsNum(text, hasPoint) && !hasPoint;
}

// ---------------------------------------------------------------------------------------------
// Numbers to text

// std::to_chars's default text: an integer, or a float's shortest round-trip text (the plain layout
// when it is not longer than the exponent one); "Invalid" when it does not fit N characters.
template <size_t N, typename T>
static std::string CharsText(T value)
{
    char buf[N];
    auto [end, ec] = std::to_chars(buf, buf + N, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("Invalid");
}

// 12 characters hold "-2147483648" (11) and 24 hold any 64-bit value (at most 20), so these
// overloads never return "Invalid".
std::string STR_FromNum(int32_t value) { return CharsText<12>(value); }
std::string STR_FromNum(int64_t value) { return CharsText<24>(value); }
std::string STR_FromNum(uint64_t value) { return CharsText<24>(value); }

template <size_t N, typename T>
static std::string ShortestCleaned(T value, int32_t digitLimit)
{
    std::string s = CharsText<N>(value);
    if (s.find('e') == std::string::npos && s != "Invalid")
        Impl::PrecisionTrim(s, SLIB_MIN_DECIMAL_PLACES, digitLimit);
    return s;
}

std::string STR_FromNum(float value) { return ShortestCleaned<32>(value, 6); }
std::string STR_FromNum(double value) { return ShortestCleaned<128>(value, 15); }
std::string STR_FromNumO(double value) { return STR_FromNum(value); }

// Plain notation with exactly `decimals` decimals, or false when it does not fit N characters.
template <size_t N, typename T>
static bool FixedText(T value, int32_t decimals, std::string& out)
{
    char buf[N];
    auto [end, ec] =
        std::to_chars(buf, buf + N, value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    if (ec != std::errc()) return false;
    out.assign(buf, end);
    return true;
}

template <size_t N, typename T>
static std::string FixedOrShortest(T value, int32_t decimals, int32_t maxExpDecimals)
{
    std::string s;
    // Fixed text fails when it exceeds N characters, either from a large magnitude (1e200 has 201
    // digits before the point) or from a large decimals count.
    if (FixedText<N>(value, decimals, s)) return s;
    s = CharsText<N>(value);
    size_t e = s.find('e');
    // When decimals exceed maxExpDecimals (14 for double, 5 for float), the shortest text is
    // returned as is, exponent and all.
    if (s == "Invalid" || e == std::string::npos || decimals > maxExpDecimals) return s;
    // Fixed decimals on the mantissa keep the exponent: 1e200 with 2 decimals gives 1.00e+200.
    double mantissa = 0;
    std::from_chars(s.data(), s.data() + e, mantissa);
    std::string m;
    if (!FixedText<128>(mantissa, decimals, m)) return s;
    return m + s.substr(e);
}

std::string STR_FromNum(double value, int32_t decimals) { return FixedOrShortest<128>(value, decimals, 14); }
std::string STR_FromNum(float value, int32_t decimals) { return FixedOrShortest<32>(value, decimals, 5); }

std::string STR_FromNum(double value, int32_t minDecimals, int32_t decimals, int32_t digitLimit)
{
    std::string s = STR_FromNum(value, decimals);
    if (s.find('e') == std::string::npos) Impl::PrecisionTrim(s, minDecimals, digitLimit);
    return s;
}

std::string STR_FromNum(float value, int32_t minDecimals, int32_t decimals, int32_t digitLimit)
{
    std::string s = STR_FromNum(value, decimals);
    if (s.find('e') == std::string::npos) Impl::PrecisionTrim(s, minDecimals, digitLimit);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Cleanup and rounding on the characters

void Impl::PrecisionTrim(std::string& text, int32_t minDecimals, int32_t digitLimit)
{
    // Inspects the last decimal, or the one before it when there are at least digitLimit decimals
    // (noise), and measures the run of equal 0s or 9s ending there. The digits from that run on
    // are rounded off, keeping at least minDecimals. Trace "0.30000000000000004", min 2, limit 15:
    // 17 decimals means noise, so e lands on the last 0. The run of 15 zeros begins after the '3',
    // keep is 1, and rounding to 2 decimals gives "0.30".
    size_t point = text.find('.');
    if (point == std::string::npos || text.empty()) return;
    size_t last = text.size() - 1;
    size_t decimals = last - point;
    bool noise = digitLimit >= 0 && decimals >= size_t(digitLimit);
    size_t e = noise ? last - 1 : last;
    if (e <= point || (text[e] != '9' && text[e] != '0')) return;
    char c = text[e];
    size_t k = e;
    while (k > 0 && text[k - 1] == c) k--;
    size_t run = e - k + 1;
    k--;  // the character just before the run (possibly the point)
    // Zeros of any run length are rounded away, but short runs of 9 stay: "1.299" (run 2) is kept,
    // while "1.2999" (run 3) with minDecimals 2 becomes "1.30".
    if (c != '0' && run + (noise ? 1 : 0) <= 2) return;
    int32_t keep = int32_t(k - point);
    STR_DecimalRound(text, keep > minDecimals ? keep : minDecimals);
}

void STR_DecimalRound(std::string& text, int32_t decimals)
{
    // Only the first dropped digit decides: 5 or more adds one to the last kept digit, carrying
    // left through 9s and past the point. Text with that many decimals or fewer is untouched.
    size_t point = text.find('.');
    if (point == std::string::npos || decimals < 0) return;
    if (text.size() - 1 - point <= size_t(decimals)) return;
    size_t cut = point + 1 + size_t(decimals);  // index of the first dropped digit
    bool carryOut = false;
    size_t carryPos = 0;  // where a '1' goes when the carry runs past the first digit
    if (text[cut] >= '5')
    {
        size_t i = cut;
        for (;;)
        {
            // A carry past every digit needs a new leading 1. "9.5" to 0 decimals is cut to "0"
            // and becomes "10". "-9.99" to 1 decimal stops at the sign and inserts after it,
            // giving "-10.0".
            if (i == 0)
            {
                carryOut = true;
                carryPos = 0;
                break;
            }
            i--;
            char& d = text[i];
            if (d == '.') continue;
            if (d == '9')
            {
                d = '0';
                continue;
            }
            if (IsDigit(d))
            {
                d++;
                break;
            }
            carryOut = true;  // a sign (or any other character) stops the carry
            carryPos = i + 1;
            break;
        }
    }
    text.resize(cut);
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (carryOut) text.insert(carryPos, 1, '1');
}

void STR_TrimDecimalZeros(std::string& text)
{
    // Text without a point keeps its zeros ("100"). An exponent is set aside so the zeros before
    // it are trimmed: "1.500e+10" becomes "1.5e+10", "2.000" becomes "2".
    if (text.find('.') == std::string::npos) return;
    std::string exponent;
    size_t e = text.find('e');
    if (e != std::string::npos)
    {
        exponent = text.substr(e);
        text.resize(e);
    }
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    text += exponent;
}

void STR_NumTrimZeros(std::string& text, bool leadingZero)
{
    size_t zeros = text.find_first_not_of('0');
    if (zeros == std::string::npos)
    {
        text.clear();
        return;
    }
    if (text.find('.', zeros) != std::string::npos)
    {
        size_t end = text.find_last_not_of('0');
        text.resize(end + 1);  // stops at the point at the latest
        if (text.back() == '.') text.pop_back();
    }
    // Leading zeros are measured again after the trailing trim: "007.500" gives "7.5" and "0.50"
    // gives ".5", or "0.5" with leadingZero. "0.0" ends as "0", since the second scan finds no
    // other character.
    zeros = text.find_first_not_of('0');
    if (zeros != std::string::npos && zeros > 0) text.erase(0, zeros);
    if (leadingZero && !text.empty() && text[0] == '.') text.insert(0, 1, '0');
}

void STR_NumCommaSep(std::string& text)
{
    // Groups only the integer part, inserting from the right so earlier positions stay valid; a
    // leading sign is not counted. "1234567.89" gives "1,234,567.89", "-1234" gives "-1,234".
    size_t intEnd = text.find('.');
    if (intEnd == std::string::npos) intEnd = text.size();
    size_t first = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    for (size_t pos = intEnd; pos > first + 3;)
    {
        pos -= 3;
        text.insert(pos, 1, ',');
    }
}

int32_t STR_GetEndDigits(const std::string& text, std::string& prefix)
{
    // "frame0012" gives prefix "frame" and 12. Signs are not digits, so no result but -1 is
    // negative.
    size_t start = text.size();
    while (start > 0 && IsDigit(text[start - 1])) start--;
    prefix = text.substr(0, start);
    if (start == text.size()) return -1;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (ec != std::errc()) throw std::out_of_range("STR_GetEndDigits: trailing digits exceed int32");
    return value;
}

std::string STR_PadZeros(const std::string& text, int32_t width)
{
    // "7" with width 3 gives "007"; a negative width or text already that wide comes back
    // unchanged.
    if (width < 0 || text.size() >= size_t(width)) return text;
    return std::string(size_t(width) - text.size(), '0') + text;
}

void STR_ChangeMinDecimalPlaces(int32_t n) { SLIB_MIN_DECIMAL_PLACES = n; }
void STR_ResetMinDecimalPlaces() { SLIB_MIN_DECIMAL_PLACES = 2; }

}  // namespace SLib
