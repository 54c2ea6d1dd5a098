/*
 * Table and example tests for the SLib string helpers: prefix, suffix and contains checks,
 * trimming, splitting and joining, line lookup and replacement, quoting, case conversion and
 * replacement. Many cases use "..."s literals with embedded NULs. These pin down which functions
 * work on the whole length and which stop at the first NUL.
 */
#include "foundation/StringLib.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace SLib;
using namespace std::string_literals;
using List = std::vector<std::string>;

namespace
{

TEST(Strings, Tests)
{
    EXPECT_TRUE(STR_StartsWith("abc", ""));
    EXPECT_TRUE(STR_StartsWith("abc", "ab"));
    EXPECT_FALSE(STR_StartsWith("ab", "abc"));
    EXPECT_TRUE(STR_EndsWith("abc", "bc"));
    EXPECT_TRUE(STR_EndsWith("abc", ""));
    EXPECT_FALSE(STR_EndsWith("c", "bc"));
    EXPECT_TRUE(STR_Contains("a\0bc"s, "\0b"s));  // whole length, NUL included
    EXPECT_TRUE(STR_Contains("abc", ""));
    EXPECT_FALSE(STR_Contains("abc", "cd"));

    EXPECT_TRUE(STR_IsAllOf("", 'x'));
    // IsAllOf reads only up to the NUL, so "xxx\0y" counts as all 'x'.
    EXPECT_TRUE(STR_IsAllOf("xxx\0y"s, 'x'));
    EXPECT_FALSE(STR_IsAllOf("xyx", 'x'));

    EXPECT_TRUE(STR_IsQuoted("\"x\""));
    EXPECT_TRUE(STR_IsQuoted("\"\""));
    // A lone double quote is not a quoted string; it takes an opening and a closing quote, as
    // "\"\"" shows.
    EXPECT_FALSE(STR_IsQuoted("\""));
    EXPECT_FALSE(STR_IsQuoted("'x'"));
}

TEST(Strings, MatchStart)
{
    struct Case
    {
        std::string a, b, ignored;
        bool result;
    };
    // The row "x\0y" against "x" shows that a is only read up to its NUL; a shorter string matches
    // as a prefix of a longer one in either order.
    const Case cases[] = {
        {"ab", "abc", "", true},
        {"abc", "ab", "", true},
        {"abc", "abd", "", false},
        {"a b", "abc", " ", true},
        {"ab ", "abc", " ", false},
        {"a ", "a  ", " ", true},
        {"", "", "", true},
        {"ab", "ab", "", true},
        {"x\0y"s, "x", "", true},
        {"a\xe9"
         "b",
         "ab", "\xe9", true},  // high bytes are set members like any other
    };
    for (const Case& c : cases)
        EXPECT_EQ(STR_MatchStart(c.a, c.b, c.ignored), c.result) << "'" << c.a << "' vs '" << c.b << "'";
}

TEST(Strings, TrimAndRemove)
{
    const std::string ws = " \t\n\r";
    EXPECT_EQ(STR_Trim("", ws), "");
    EXPECT_EQ(STR_Trim(" \t\n ", ws), "");
    EXPECT_EQ(STR_Trim("  x y \n", ws), "x y");
    // 0xe9 is not in ws, so it stays at both ends.
    EXPECT_EQ(STR_Trim("\xe9 x \xe9", ws), "\xe9 x \xe9");
    EXPECT_EQ(STR_Trim("\xe9x\xe9", "\xe9"), "x") << "bytes above 127 are looked up unsigned";
    EXPECT_EQ(STR_Trim(" \0 a "s, " "), "\0 a"s) << "NUL is never a set member";
    EXPECT_EQ(STR_Trim("xx", "x\0y"s), "") << "the set ends at its first NUL";
    EXPECT_EQ(STR_Trim("yxy", "x\0y"s), "yxy");
    // TrimSpaces only strips spaces and tabs: the leading space goes, but the trailing " \n" stays
    // because the newline is last.
    EXPECT_EQ(STR_TrimSpaces(" x \n"), "x \n");
    EXPECT_EQ(STR_TrimSpaces("\t x \t"), "x");

    EXPECT_EQ(STR_RemoveChars("a-b_c", "-_"), "abc");
    // RemoveChars stops at the input's first NUL, so "ab\0cd" gives "ab".
    EXPECT_EQ(STR_RemoveChars("ab\0cd"s, "x"), "ab");

    // FixedWidth pads with spaces or cuts, giving exactly n characters.
    EXPECT_EQ(STR_FixedWidth("abc", 5), "abc  ");
    EXPECT_EQ(STR_FixedWidth("abcdef", 3), "abc");
    EXPECT_EQ(STR_FixedWidth("abc", 3), "abc");
}

TEST(Strings, SplitAndJoin)
{
    // Empty fields between delimiters are kept, but an empty field after the last delimiter is
    // dropped; "," gives one empty field, and empty input gives none.
    EXPECT_EQ(STR_SplitByDelimiter("a,,b,", ','), (List{"a", "", "b"}));
    EXPECT_EQ(STR_SplitByDelimiter(",", ','), (List{""}));
    EXPECT_EQ(STR_SplitByDelimiter(",a", ','), (List{"", "a"}));
    EXPECT_EQ(STR_SplitByDelimiter("", ','), List{});
    // Splitting stops at the first NUL, even when NUL is the delimiter.
    EXPECT_EQ(STR_SplitByDelimiter("a,b\0,c"s, ','), (List{"a", "b"}));
    EXPECT_EQ(STR_SplitByDelimiter("a\0b"s, '\0'), (List{"a"}));

    // CR is deleted rather than treated as a break ("x\ry" gives "xy"), and a final LF adds no
    // empty line.
    EXPECT_EQ(STR_SplitLines("a\r\n\r\nb"), (List{"a", "", "b"}));
    EXPECT_EQ(STR_SplitLines("x\ry"), (List{"xy"}));
    EXPECT_EQ(STR_SplitLines("a\n"), (List{"a"}));

    // true omits the trailing separator, false puts one after every element; both char and string
    // separators are accepted.
    EXPECT_EQ(STR_JoinList({"a", "b"}, ", ", true), "a, b");
    EXPECT_EQ(STR_JoinList({"a", "b"}, ", ", false), "a, b, ");
    EXPECT_EQ(STR_JoinList({}, ", ", true), "");
    EXPECT_EQ(STR_JoinList({}, ',', false), "");
    EXPECT_EQ(STR_JoinList({"a", "b"}, ';', true), "a;b");
    EXPECT_EQ(STR_JoinList({"a"}, ';', false), "a;");

    // LocateMap gives each key's position in the text, or -1 when absent; the empty key is found
    // at 0.
    EXPECT_EQ(STR_LocateMap({"b", "z", ""}, "abc"), (std::vector<int32_t>{1, -1, 0}));
}

TEST(Strings, GetTextLine)
{
    struct Case
    {
        int index;
        std::string text, lineEnd, line;
    };
    const Case cases[] = {
        {1, "a\nb", "\n", "b"},     {2, "a\nb", "\n", ""},
        {1, "a\nb\n", "\n", "b"},   {2, "a\nb\n", "\n", ""},
        {0, "abc", "", "a"},        {-1, "abc", "", ""},
        {3, "abc", "", ""},         {0, "a\nb", "\n\r", ""},
        {1, "a\rb\nc", "\r\n", ""}, {1, "a\r\nb\nc", "\r\n", "b\nc"},
        {1, "x\ry", "\r", "y"},     {1, "a\nb\0\nc"s, "\n", "b"},
        {0, "a", "x", ""},          {-1, "a\nb", "\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(STR_GetTextLine(c.index, c.text, c.lineEnd), c.line) << c.index << " of '" << c.text << "'";
}

TEST(Strings, ReplaceTextLine)
{
    struct Case
    {
        int index;
        std::string text, newLine, lineEnd, result;
    };
    // An index equal to the line count after a trailing break appends ("a\nb\n", 2 gives
    // "a\nb\nX"). A larger index leaves the text unchanged. With an empty lineEnd, characters are
    // lines ("abc", 1 gives "aXYc").
    const Case cases[] = {
        {1, "a\r\nb\r\nc", "X", "\r\n", "a\r\nX\r\nc"},
        {2, "a\nb\n", "X", "\n", "a\nb\nX"},
        {7, "a\nb\n", "X", "\n", "a\nb\n"},
        {0, "", "X", "\n", "X"},
        {1, "", "X", "\n", ""},
        {1, "abc", "XY", "", "aXYc"},
        {0, "a\nb", "X", "\n", "X\nb"},
        {0, "a\nb", "X", "ab", "a\nb"},
        {0, "a\rb", "X", "\r", "X\rb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(STR_ReplaceTextLine(c.index, c.text, c.newLine, c.lineEnd), c.result) << c.index;
    // With an empty lineEnd, an index outside the characters throws instead of returning the text
    // unchanged.
    EXPECT_THROW(STR_ReplaceTextLine(3, "abc", "X", ""), std::out_of_range);
    EXPECT_THROW(STR_ReplaceTextLine(-1, "abc", "X", ""), std::out_of_range);
}

TEST(Strings, RemoveLines)
{
    // Matching lines go together with their line breaks, so "x\n%a\ny\n%z" becomes "xy"; an empty
    // prefix matches every line.
    EXPECT_EQ(STR_RemoveLines("x\n%a\ny\n%z", "%"), "xy");
    EXPECT_EQ(STR_RemoveLines("x\n%a\ny\n%z", ""), "");
    EXPECT_EQ(STR_RemoveLines("a\nkeep", "ab"), "keep")
        << "a shorter start of the prefix before a break goes";
    EXPECT_EQ(STR_RemoveLines("keep\na", "ab"), "keepa") << "a shorter start at the end stays whole";
    EXPECT_EQ(STR_RemoveLines("abc\nax\n", "ab"), "ax");
    EXPECT_EQ(STR_RemoveLines("", "x"), "");
    // The text is read only up to its NUL, so "q\0\n#x" gives "q".
    EXPECT_EQ(STR_RemoveLines("q\0\n#x"s, "#"), "q");
}

TEST(Strings, SlashesAndQuotes)
{
    EXPECT_EQ(STR_RemoveDoubleSlashes("a//b"), "a/b");
    // Pairs collapse left to right without overlap: "///" becomes "/" plus the remaining "/",
    // hence "//". A mixed "/\\" pair is left alone.
    EXPECT_EQ(STR_RemoveDoubleSlashes("///"), "//");
    EXPECT_EQ(STR_RemoveDoubleSlashes("a\\\\b"), "a\\b");
    EXPECT_EQ(STR_RemoveDoubleSlashes("/\\"), "/\\");
    EXPECT_EQ(STR_DoubleBackSlashes("a\\b"), "a\\\\b");

    // RemoveQuotes strips one matching pair of either quote kind; a mismatched pair or a lone
    // quote stays.
    const std::pair<std::string, std::string> remove[] = {
        {"\"\"", ""}, {"\"", "\""}, {"'x'", "x"}, {"\"x\"", "x"}, {"\"x'", "\"x'"}, {"", ""}, {"x", "x"},
    };
    for (const auto& [in, out] : remove) EXPECT_EQ(STR_RemoveQuotes(in), out) << in;

    // AddQuotes turns a single-quoted string into a double-quoted one, leaves a double-quoted one
    // as is and wraps anything else, including a lone quote.
    const std::pair<std::string, std::string> add[] = {
        {"", "\"\""}, {"\"", "\"\"\""}, {"'x'", "\"x\""}, {"\"x\"", "\"x\""}, {"x", "\"x\""},
    };
    for (const auto& [in, out] : add) EXPECT_EQ(STR_AddQuotes(in), out) << in;

    const std::pair<std::string, std::string> addSingle[] = {
        {"", "''"}, {"'", "'''"}, {"\"x\"", "'x'"}, {"'x'", "'x'"}, {"x", "'x'"},
    };
    for (const auto& [in, out] : addSingle) EXPECT_EQ(STR_AddSingleQuotes(in), out) << in;
}

TEST(Strings, CaseAndReplace)
{
    // Case conversion stops at the first NUL: "def" after it is never upper-cased.
    std::string s = "aBc\0def"s;
    STR_ToUpper(s);
    EXPECT_EQ(s, "ABC\0def"s);
    STR_ToLower(s);
    EXPECT_EQ(s, "abc\0def"s);
    std::string ext = "Png";
    STR_ToUpper(ext);
    EXPECT_EQ(ext, "PNG");

    std::string t = "aaa";
    STR_ReplaceAll(t, "a", "aa");
    EXPECT_EQ(t, "aaaaaa") << "the inserted text is never searched again";
    // An empty pattern leaves the text unchanged here, while ReplaceFirst below inserts at the
    // start.
    STR_ReplaceAll(t, "", "x");
    EXPECT_EQ(t, "aaaaaa");
    std::string u = "abab";
    STR_ReplaceAll(u, "ab", "");
    EXPECT_EQ(u, "");

    std::string v = "one two one";
    EXPECT_EQ(STR_ReplaceFirst(v, "one", "1"), "1 two one");
    // ReplaceFirst changes its argument in place and also returns the result.
    EXPECT_EQ(v, "1 two one");
    EXPECT_EQ(STR_ReplaceFirst(v, "zzz", "1"), "1 two one");
    EXPECT_EQ(STR_ReplaceFirst(v, "", ">"), ">1 two one");
}

}  // namespace
