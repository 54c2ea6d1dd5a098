// The file taken from a dropped text/uri-list: only a local file: address with an absolute path.
#include <gtest/gtest.h>

#include <string>

#include "engine/c_DropUri.h"

using AppCore::DropRefusal;

namespace
{

// One row of the table: the dropped list text, whether it arrived whole, and the path and refusal
// that ParseDroppedUriList must give when the own host is "box.example".
struct Case
{
    const char* what;
    std::string list;
    // False means the list was cut short: a first line that runs into the cut is then refused as
    // TooLong, while a first line that ended before the cut is still accepted.
    bool whole;
    std::string path;  // empty: refused
    DropRefusal refusal;
};

}  // namespace

TEST(DropUri, FirstAddressOfTheList)
{
    const std::string longName(400000, 'a');
    // Accepted rows come first. Only the first line that is neither blank nor a "#" comment is
    // judged, so a refused first address refuses the list even when the second is fine. The host
    // must be empty, "localhost" in any letter case, or exactly the own host. The scheme must be
    // lower-case "file:". Escapes take hex digits of either case, and %00 is refused.
    const Case cases[] = {
        {"plain", "file:///tmp/a.dp\r\n", true, "/tmp/a.dp", DropRefusal::Accepted},
        {"no line end", "file:///tmp/a.dp", true, "/tmp/a.dp", DropRefusal::Accepted},
        {"LF only", "file:///tmp/a.dp\n", true, "/tmp/a.dp", DropRefusal::Accepted},
        {"localhost", "file://localhost/tmp/a.dp\r\n", true, "/tmp/a.dp", DropRefusal::Accepted},
        {"LOCALHOST", "file://LOCALHOST/tmp/a.dp\r\n", true, "/tmp/a.dp", DropRefusal::Accepted},
        {"own host", "file://box.example/tmp/a.dp\r\n", true, "/tmp/a.dp", DropRefusal::Accepted},
        {"no authority", "file:/tmp/a.dp\r\n", true, "/tmp/a.dp", DropRefusal::Accepted},
        {"decoded", "file:///tmp/my%20file%23%25.dp\r\n", true, "/tmp/my file#%.dp", DropRefusal::Accepted},
        {"lower-case hex", "file:///tmp/%c3%a9.dp\r\n", true, "/tmp/\xC3\xA9.dp", DropRefusal::Accepted},
        {"f in escapes", "file:///tmp/a%2fb%af%fF%Ff.dp\r\n", true, "/tmp/a/b\xAF\xFF\xFF.dp",
         DropRefusal::Accepted},
        {"hex digits at their ends", "file:///t%09%0a%0f%0A%0F%90%a0%f0%A0%F0\r\n", true,
         "/t\x09\x0A\x0F\x0A\x0F\x90\xA0\xF0\xA0\xF0", DropRefusal::Accepted},
        {"comments and several", "# from a file manager\r\nfile:///tmp/a.dp\r\nfile:///tmp/b.dp\r\n", true,
         "/tmp/a.dp", DropRefusal::Accepted},
        {"blank line first", "\r\nfile:///tmp/a.dp\r\n", true, "/tmp/a.dp", DropRefusal::Accepted},
        {"second cut short", "file:///tmp/a.dp\r\nfile:///tm", false, "/tmp/a.dp", DropRefusal::Accepted},

        {"long, no slash", "file://" + longName, true, "", DropRefusal::OtherHost},
        {"long, no slash, cut short", "file://" + longName, false, "", DropRefusal::TooLong},
        {"nothing", "", true, "", DropRefusal::Empty},
        {"only comments", "# a\r\n# b\r\n", true, "", DropRefusal::Empty},
        {"NUL", "file:///tmp/nul.dp%00.evil\r\n", true, "", DropRefusal::NulInName},
        {"other host", "file://other.example/tmp/a.dp\r\n", true, "", DropRefusal::OtherHost},
        {"own host as prefix", "file://box.example.evil/tmp/a.dp\r\n", true, "", DropRefusal::OtherHost},
        {"prefix of own host", "file://box/tmp/a.dp\r\n", true, "", DropRefusal::OtherHost},
        {"prefix of localhost", "file://local/tmp/a.dp\r\n", true, "", DropRefusal::OtherHost},
        {"escape past hex", "file:///tmp/a%g0.dp\r\n", true, "", DropRefusal::BadEscape},
        {"escape past upper-case hex", "file:///tmp/a%G0.dp\r\n", true, "", DropRefusal::BadEscape},
        {"relative", "a.dp\r\n", true, "", DropRefusal::NotFile},
        {"relative file:", "file:a.dp\r\n", true, "", DropRefusal::NotAbsolute},
        {"host only", "file://localhost\r\n", true, "", DropRefusal::NotAbsolute},
        {"empty file:", "file:\r\n", true, "", DropRefusal::NotAbsolute},
        {"upper-case scheme", "FILE:///tmp/a.dp\r\n", true, "", DropRefusal::NotFile},
        {"http", "http://example.com/a.dp\r\n", true, "", DropRefusal::NotFile},
        {"absolute without scheme", "/tmp/a.dp\r\n", true, "", DropRefusal::NotFile},
        {"escape at the end", "file:///tmp/a%2\r\n", true, "", DropRefusal::BadEscape},
        {"escape not hex", "file:///tmp/a%zz.dp\r\n", true, "", DropRefusal::BadEscape},
        {"first refused, second fine", "http://x/a.dp\r\nfile:///tmp/b.dp\r\n", true, "",
         DropRefusal::NotFile},
    };
    for (const Case& c : cases)
    {
        // Each row is parsed on its own with the own host "box.example", so "box.example.evil" and
        // "box" do not match it.
        AppCore::DroppedFile got = AppCore::ParseDroppedUriList(c.list, c.whole, "box.example");
        EXPECT_EQ(got.path, c.path) << c.what;
        EXPECT_EQ(got.refusal, c.refusal) << c.what;
    }
}

// Each refusal reason must have non-empty text, NotReceived included, though no list row yields
// it; Accepted is not checked.
TEST(DropUri, EveryRefusalSaysWhy)
{
    for (DropRefusal r :
         {DropRefusal::Empty, DropRefusal::TooLong, DropRefusal::NotFile, DropRefusal::OtherHost,
          DropRefusal::NotAbsolute, DropRefusal::BadEscape, DropRefusal::NulInName, DropRefusal::NotReceived})
        EXPECT_STRNE(AppCore::DropRefusalText(r), "");
}
