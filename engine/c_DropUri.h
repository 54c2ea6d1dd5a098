#pragma once
// The file named by a dropped text/uri-list: the first address in the list, taken only when it
// is a file: address of this computer with an absolute path.
#include <string>
#include <string_view>

namespace AppCore
{

enum class DropRefusal
{
    Accepted,
    Empty,        // no address in the list
    TooLong,      // the first address does not end within what was read
    NotFile,      // another scheme, or no scheme (a relative address)
    OtherHost,    // a host other than this computer
    NotAbsolute,  // no path, or a path that does not start with '/'
    BadEscape,    // '%' not followed by two hex digits
    NulInName,    // a NUL byte after decoding
    NotReceived,  // the drag source did not hand the list over
};
const char* DropRefusalText(DropRefusal why);

struct DroppedFile
{
    std::string path;
    DropRefusal refusal = DropRefusal::Accepted;
};

// One address: a file: address whose host is empty, "localhost" or `hostName`, with an absolute
// path and no NUL once decoded.
DroppedFile ParseFileUri(std::string_view uri, std::string_view hostName);

// `list` holds a text/uri-list (lines end in CRLF or LF; lines starting with '#' are comments).
// `whole` is false when the list was cut short after `list`: its last, unfinished line is then
// not an address. `hostName` is this computer's name; "localhost" and an empty host are too.
DroppedFile ParseDroppedUriList(std::string_view list, bool whole, std::string_view hostName);

}  // namespace AppCore
