/*
 * Turns a dropped text/uri-list into one local file path or a refusal reason. ParseDroppedUriList
 * skips blank and '#' lines and hands the first address to ParseFileUri, which checks the scheme,
 * the host and the leading '/', then percent-decodes the path into the result. Every failure
 * returns an empty path with the refusal set, so callers test the refusal, not the path, and
 * DropRefusalText turns that refusal into a phrase for the user.
 */
#include "engine/c_DropUri.h"

#include <strings.h>

namespace AppCore
{

const char* DropRefusalText(DropRefusal why)
{
    switch (why)
    {
        case DropRefusal::Empty:
            return "the drop names no file";
        case DropRefusal::TooLong:
            return "its address is too long";
        case DropRefusal::NotFile:
            return "its address is not a file: address";
        case DropRefusal::OtherHost:
            return "its address names another computer";
        case DropRefusal::NotAbsolute:
            return "its path is not absolute";
        case DropRefusal::BadEscape:
            return "its address has a malformed % escape";
        case DropRefusal::NulInName:
            return "its name holds a NUL byte";
        case DropRefusal::NotReceived:
            return "the list of files did not arrive";
        default:
            // Accepted and any unlisted value give an empty phrase.
            return "";
    }
}

static bool SameText(std::string_view a, std::string_view b)
{
    // Lengths are compared first, so "localhostx" never matches "localhost"; strncasecmp then
    // reads only that many bytes and needs no terminator.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 marks a non-hex digit, which the caller turns into BadEscape.
    return -1;
}

static DroppedFile Refused(DropRefusal why) { return DroppedFile{"", why}; }

DroppedFile ParseFileUri(std::string_view uri, std::string_view hostName)
{
    constexpr std::string_view scheme = "file:";
    // The scheme match is case-sensitive: "FILE:/x" is refused as NotFile.
    if (uri.substr(0, scheme.size()) != scheme) return Refused(DropRefusal::NotFile);
    std::string_view rest = uri.substr(scheme.size());
    if (rest.substr(0, 2) == "//")
    {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !SameText(host, "localhost") && !SameText(host, hostName))
            return Refused(DropRefusal::OtherHost);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/') return Refused(DropRefusal::NotAbsolute);
    DroppedFile out;
    out.path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); i++)
    {
        char c = rest[i];
        if (c == '%')
        {
            // Two characters must follow '%': for "/a%4", i is 2 and i+2 is 4, not below the size
            // 4, so BadEscape.
            if (i + 2 >= rest.size()) return Refused(DropRefusal::BadEscape);
            int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
            if (hi < 0 || lo < 0) return Refused(DropRefusal::BadEscape);
            // For "%20", hi is 2 and lo is 0, giving 32, a space; i then skips the two digits.
            c = char(hi * 16 + lo);
            i += 2;
        }
        // Checked after decoding, so both "%00" and a raw NUL byte are refused.
        if (c == '\0') return Refused(DropRefusal::NulInName);
        out.path += c;
    }
    return out;
}

DroppedFile ParseDroppedUriList(std::string_view list, bool whole, std::string_view hostName)
{
    while (!list.empty())
    {
        size_t end = list.find('\n');
        // An unfinished line in a cut-short list, even a comment line, gives TooLong, since the
        // address might continue past what was read.
        if (end == std::string_view::npos && !whole) return Refused(DropRefusal::TooLong);
        std::string_view line = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        // Strips the CR of a CRLF line ending.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        // Only the first address counts; later lines are never read.
        return ParseFileUri(line, hostName);
    }
    // Reached for empty input or input holding only blank and comment lines.
    return Refused(DropRefusal::Empty);
}

}  // namespace AppCore
