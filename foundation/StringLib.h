#pragma once
// Text helpers over 8-bit byte strings (no encoding awareness: one byte is one character).
// Functions marked "to NUL" read their input only up to its first zero byte. Character sets are
// given as strings (their bytes up to the first NUL). The number-text helpers live in Conversion.h.

#include "foundation/Conversion.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SLib
{

bool STR_StartsWith(const std::string& text, const std::string& prefix);
bool STR_EndsWith(const std::string& text, const std::string& suffix);
bool STR_Contains(const std::string& text, const std::string& part);
bool STR_IsAllOf(const std::string& text, char c);                                            // to NUL
bool STR_MatchStart(const std::string& a, const std::string& b, const std::string& ignored);  // to NUL
bool STR_IsQuoted(const std::string& text);

std::string STR_Trim(const std::string& text, const std::string& chars);
std::string STR_TrimSpaces(const std::string& text);                             // space and tab only
std::string STR_RemoveChars(const std::string& text, const std::string& chars);  // to NUL
std::string STR_FixedWidth(const std::string& text, uint64_t width);
std::string STR_JoinList(const std::vector<std::string>& list, const std::string& separator, bool dropLast);
std::string STR_JoinList(const std::vector<std::string>& list, char separator, bool dropLast);

// lineEnd: "" (index names one byte), "\n", "\r" or "\r\n"; any other gives "" / an unchanged copy.
std::string STR_GetTextLine(int32_t index, const std::string& text, const std::string& lineEnd);
// With lineEnd "" an index outside the text throws std::out_of_range.
std::string STR_ReplaceTextLine(int32_t index, const std::string& text, const std::string& newLine,
                                const std::string& lineEnd);

std::vector<int32_t> STR_LocateMap(const std::vector<std::string>& keys, const std::string& text);
std::string STR_DoubleBackSlashes(const std::string& text);    // to NUL
std::string STR_RemoveDoubleSlashes(const std::string& text);  // to NUL
std::string STR_RemoveQuotes(const std::string& text);
std::string STR_AddQuotes(const std::string& text);
std::string STR_AddSingleQuotes(const std::string& text);
std::string STR_RemoveLines(const std::string& text,
                            const std::string& prefix);  // to NUL; kept lines joined without breaks
std::vector<std::string> STR_SplitByDelimiter(const std::string& text, char delimiter);  // to NUL
std::vector<std::string> STR_SplitLines(const std::string& text);                        // to NUL

void STR_ToUpper(std::string& text);  // to NUL; toupper of the current locale
void STR_ToLower(std::string& text);
std::string STR_ReplaceFirst(std::string& text, const std::string& find, const std::string& replacement);
void STR_ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);

void ConsoleColor(int32_t code);  // no effect on this platform

}  // namespace SLib
