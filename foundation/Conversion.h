#pragma once
// Number text: deciding whether text is a number, and numbers to text. The decimal point is always
// '.', whatever the process locale.

#include <cstdint>
#include <string>

namespace SLib
{

bool STR_IsNum(const std::string& text);
bool STR_IsNum(const std::string& text, bool& hasPoint);  // also accepts a lone sign or point
bool STR_IsInt(const std::string& text);

std::string STR_FromNum(int32_t value);
std::string STR_FromNum(int64_t value);
std::string STR_FromNum(uint64_t value);

// Shortest text that reads back to the value, then the precision cleanup with the minimum decimals.
std::string STR_FromNum(float value);
std::string STR_FromNum(double value);
std::string STR_FromNumO(double value);

// Exactly `decimals` decimals, correctly rounded; falls back to the shortest form when too long.
std::string STR_FromNum(double value, int32_t decimals);
std::string STR_FromNum(float value, int32_t decimals);

// Fixed decimals, then the precision cleanup (unless the text has an exponent).
std::string STR_FromNum(double value, int32_t minDecimals, int32_t decimals, int32_t digitLimit);
std::string STR_FromNum(float value, int32_t minDecimals, int32_t decimals, int32_t digitLimit);

namespace Impl
{
// Hides representation noise such as 0.30000000000000004 (-> 0.30 with minDecimals 2).
void PrecisionTrim(std::string& text, int32_t minDecimals, int32_t digitLimit);
}  // namespace Impl

void STR_DecimalRound(std::string& text, int32_t decimals);  // on the characters; halves away from zero
void STR_TrimDecimalZeros(std::string& text);
void STR_NumTrimZeros(std::string& text, bool leadingZero);
void STR_NumCommaSep(std::string& text);
// Trailing digits as int32 (-1 when none); prefix gets the rest. Throws std::out_of_range past int32.
int32_t STR_GetEndDigits(const std::string& text, std::string& prefix);
std::string STR_PadZeros(const std::string& text, int32_t width);

void STR_ChangeMinDecimalPlaces(int32_t n);
void STR_ResetMinDecimalPlaces();

}  // namespace SLib
