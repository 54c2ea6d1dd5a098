/*
 * String helpers. Functions that walk c_str() stop at the first NUL byte, while those built on
 * find, compare and size see the whole string. The line functions first cut the text at its first
 * NUL with UpToNul and then split it with CutLines. CharSet gives the byte-membership tests for
 * trimming, removing and skipping, and ConsoleColor has no effect.
 */
#include "foundation/StringLib.h"

#include <array>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace SLib
{

namespace
{

// Membership by unsigned byte value, so bytes 128..255 behave like all others.
struct CharSet
{
    std::array<bool, 256> in{};
    explicit CharSet(const std::string& chars)
    {
        // chars is read up to its first NUL, and an empty chars gives an empty set.
        for (const char* p = chars.c_str(); *p; p++) in[static_cast<unsigned char>(*p)] = true;
    }
    bool operator()(char c) const { return in[static_cast<unsigned char>(c)]; }
};

std::string UpToNul(const std::string& text) { return std::string(text.c_str()); }

enum class LineBreak
{
    None,
    Byte,
    CrLf
};

// Any other nonempty line end counts as None, for which STR_GetTextLine returns empty text and
// STR_ReplaceTextLine returns the text unchanged.
LineBreak ClassifyLineEnd(const std::string& lineEnd)
{
    if (lineEnd == "\n" || lineEnd == "\r") return LineBreak::Byte;
    if (lineEnd == "\r\n") return LineBreak::CrLf;
    return LineBreak::None;
}

// Cuts at every break; the part after the last break (possibly empty) is the last part.
std::vector<std::string> CutLines(const std::string& text, const std::string& lineEnd)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        // lineEnd must not be empty: an empty find matches at start every time and the loop would
        // never end, so both callers handle that case first.
        size_t at = text.find(lineEnd, start);
        if (at == std::string::npos) break;
        parts.push_back(text.substr(start, at - start));
        start = at + lineEnd.size();
    }
    // Cutting "a\nb\n" at "\n" gives "a", "b" and an empty last part.
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

bool STR_StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool STR_EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool STR_Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Empty text counts as all of c; bytes after a NUL are not checked.
bool STR_IsAllOf(const std::string& text, char c)
{
    for (const char* p = text.c_str(); *p; p++)
        if (*p != c) return false;
    return true;
}

bool STR_MatchStart(const std::string& a, const std::string& b, const std::string& ignored)
{
    CharSet skip(ignored);
    const char* pa = a.c_str();
    const char* pb = b.c_str();
    for (;;)
    {
        // Either string running out at the top of a step counts as a match, so "ab" matches "abc"
        // in either order; with ignored " ", "a b" matches "ab".
        if (!*pa || !*pb) return true;
        while (*pa && skip(*pa)) pa++;
        while (*pb && skip(*pb)) pb++;
        if (!*pa && *pb) return false;
        if (!*pb) return true;
        if (*pa != *pb) return false;
        pa++;
        pb++;
    }
}

bool STR_IsQuoted(const std::string& text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

std::string STR_Trim(const std::string& text, const std::string& chars)
{
    CharSet set(chars);
    size_t first = 0;
    while (first < text.size() && set(text[first])) first++;
    // Text that is empty or made only of trimmed bytes gives empty text.
    if (first >= text.size()) return std::string();
    size_t last = text.size() - 1;
    while (last > first && set(text[last])) last--;
    return text.substr(first, last - first + 1);
}

std::string STR_TrimSpaces(const std::string& text) { return STR_Trim(text, " \t"); }

std::string STR_RemoveChars(const std::string& text, const std::string& chars)
{
    CharSet set(chars);
    std::string out;
    for (const char* p = text.c_str(); *p; p++)
        if (!set(*p)) out += *p;
    return out;
}

std::string STR_FixedWidth(const std::string& text, uint64_t width)
{
    if (text.size() > width) return text.substr(0, width);
    // "abc" at width 5 gives "abc  ".
    return text + std::string(width - text.size(), ' ');
}

std::string STR_JoinList(const std::vector<std::string>& list, const std::string& separator, bool dropLast)
{
    if (list.empty()) return std::string();
    std::string out;
    // The separator follows every item and dropLast takes off the last one: {"a", "b"} with ","
    // gives "a,b," or "a,b". An empty list returns before the resize.
    for (const std::string& s : list) out += s + separator;
    if (dropLast) out.resize(out.size() - separator.size());
    return out;
}

std::string STR_JoinList(const std::vector<std::string>& list, char separator, bool dropLast)
{
    return STR_JoinList(list, std::string(1, separator), dropLast);
}

std::string STR_GetTextLine(int32_t index, const std::string& text, const std::string& lineEnd)
{
    // An empty line end makes each byte a line, so index picks one byte.
    if (lineEnd.empty())
        return (index >= 0 && size_t(index) < text.size()) ? std::string(1, text[size_t(index)])
                                                           : std::string();
    if (ClassifyLineEnd(lineEnd) == LineBreak::None || index < 0) return std::string();
    std::vector<std::string> parts = CutLines(UpToNul(text), lineEnd);
    // "a\nb\n" has three parts, so index 2 and beyond give empty text.
    return size_t(index) < parts.size() ? parts[size_t(index)] : std::string();
}

std::string STR_ReplaceTextLine(int32_t index, const std::string& text, const std::string& newLine,
                                const std::string& lineEnd)
{
    if (lineEnd.empty())
    {
        // Only this path throws, with std::out_of_range for an index outside the text.
        if (index < 0 || size_t(index) >= text.size())
            throw std::out_of_range("STR_ReplaceTextLine: index outside the text");
        return text.substr(0, size_t(index)) + newLine + text.substr(size_t(index) + 1);
    }
    if (ClassifyLineEnd(lineEnd) == LineBreak::None) return text;
    std::vector<std::string> parts = CutLines(UpToNul(text), lineEnd);
    std::string out;
    for (size_t i = 0; i < parts.size(); i++)
    {
        out += (index >= 0 && i == size_t(index)) ? newLine : parts[i];
        if (i + 1 < parts.size()) out += lineEnd;
    }
    return out;
}

std::vector<int32_t> STR_LocateMap(const std::vector<std::string>& keys, const std::string& text)
{
    std::vector<int32_t> out;
    out.reserve(keys.size());
    for (const std::string& key : keys)
    {
        // Each key gets the offset of its first occurrence, or -1 when absent; an empty key gives
        // 0.
        size_t at = text.find(key);
        out.push_back(at == std::string::npos ? -1 : int32_t(at));
    }
    return out;
}

std::string STR_DoubleBackSlashes(const std::string& text)
{
    std::string out;
    for (const char* p = text.c_str(); *p; p++)
    {
        out += *p;
        if (*p == '\\') out += '\\';
    }
    return out;
}

std::string STR_RemoveDoubleSlashes(const std::string& text)
{
    std::string out;
    for (const char* p = text.c_str(); *p; p++)
    {
        out += *p;
        // One following equal slash is skipped per kept one, so "//" becomes "/" and "///" becomes
        // "//"; "/\" stays.
        if ((*p == '/' || *p == '\\') && p[1] == *p) p++;
    }
    return out;
}

std::string STR_RemoveQuotes(const std::string& text)
{
    if (text.size() < 2) return text;
    char f = text.front(), l = text.back();
    if ((f == '"' && l == '"') || (f == '\'' && l == '\'')) return text.substr(1, text.size() - 2);
    return text;
}

// Puts text between `quote`, turning an enclosing pair of `other` quotes into `quote`.
static std::string Requote(const std::string& text, char quote, char other)
{
    // STR_AddQuotes turns 'x' into "x" and leaves "x" as it is; quotes inside the text are not
    // touched.
    if (text.size() >= 2 && text.front() == quote && text.back() == quote) return text;
    if (text.size() >= 2 && text.front() == other && text.back() == other)
        return quote + text.substr(1, text.size() - 2) + quote;
    return quote + text + quote;
}

std::string STR_AddQuotes(const std::string& text) { return Requote(text, '"', '\''); }

std::string STR_AddSingleQuotes(const std::string& text) { return Requote(text, '\'', '"'); }

std::string STR_RemoveLines(const std::string& text, const std::string& prefix)
{
    const char* p = text.c_str();
    std::vector<std::string> kept;
    while (*p)
    {
        std::string line;
        // The line is compared with prefix byte by byte; a line whose first prefix.size() bytes
        // equal prefix is read to its line feed and not kept.
        size_t matched = 0;
        bool differs = false;
        bool endedShort = false;  // a line feed came while the line was a shorter start of prefix
        while (matched < prefix.size())
        {
            if (!*p)
            {
                kept.push_back(line);  // text ended inside a shorter start of prefix: the line stays whole
                return STR_JoinList(kept, std::string(), false);
            }
            if (*p == '\n')
            {
                endedShort = true;
                p++;
                break;
            }
            if (*p != prefix[matched])
            {
                differs = true;
                break;
            }
            line += *p++;
            matched++;
        }
        if (endedShort)
        {
            kept.push_back(std::string());
            continue;
        }
        while (*p && *p != '\n') line += *p++;
        if (*p == '\n') p++;
        // Only a line that differed from prefix within those bytes is kept; its line feed is
        // consumed, not stored.
        if (differs) kept.push_back(line);
    }
    return STR_JoinList(kept, std::string(), false);
}

std::vector<std::string> STR_SplitByDelimiter(const std::string& text, char delimiter)
{
    std::vector<std::string> out;
    std::string field;
    for (const char* p = text.c_str(); *p; p++)
    {
        if (*p == delimiter)
        {
            out.push_back(field);
            field.clear();
        }
        else
            field += *p;
    }
    // Empty fields between delimiters are kept but a trailing one is not: "a,,b," gives "a", ""
    // and "b", and empty text gives no fields.
    if (!field.empty()) out.push_back(field);
    return out;
}

std::vector<std::string> STR_SplitLines(const std::string& text)
{
    // Every CR is removed, not only those before a line feed.
    return STR_SplitByDelimiter(STR_RemoveChars(text, "\r"), '\n');
}

void STR_ToUpper(std::string& text)
{
    for (char& c : text)
    {
        if (!c) break;
        c = char(toupper(static_cast<unsigned char>(c)));
    }
}

void STR_ToLower(std::string& text)
{
    for (char& c : text)
    {
        if (!c) break;
        c = char(tolower(static_cast<unsigned char>(c)));
    }
}

std::string STR_ReplaceFirst(std::string& text, const std::string& find, const std::string& replacement)
{
    size_t at = text.find(find);
    // An empty find matches at 0 and inserts the replacement at the front; the result is a copy of
    // the changed text.
    if (at != std::string::npos) text.replace(at, find.size(), replacement);
    return text;
}

void STR_ReplaceAll(std::string& text, const std::string& find, const std::string& replacement)
{
    // An empty find would match at the same place forever.
    if (find.empty()) return;
    size_t at = 0;
    while ((at = text.find(find, at)) != std::string::npos)
    {
        text.replace(at, find.size(), replacement);
        // Skipping past the replacement keeps it from being matched again, so replacing "a" by
        // "aa" ends.
        at += replacement.size();
    }
}

void ConsoleColor(int32_t code) {}

}  // namespace SLib
