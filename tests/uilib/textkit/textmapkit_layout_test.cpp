// Text-map toolkit layout: cells, line ranges, word wrap, newline forms, selection helpers.
#include "support/UITestSupport.h"
#include "support/textmapkit_support.h"

#include <gtest/gtest.h>

#include <random>

using namespace UILib;
using UITest::KitGlyph;
using UITest::KitLayout;
using UITest::KitLine;
using UITest::KitRows;
using Ranges = std::vector<std::pair<int32_t, int32_t>>;

// Layout tests that build a map share a headless UI; the tests declared with TEST below work on
// hand-filled maps or strings and need no fixture.
struct TextMapKitLayout : ::testing::Test
{
    UITest::UIHeadless ui{1};
};

TEST_F(TextMapKitLayout, EmptyText)
{
    // Empty text gets no cells at all, not even an end cell, yet still one {0, 0} line range;
    // minLineX keeps FLT_MAX because no line lowered it.
    TextMap m = KitLayout("");
    EXPECT_TRUE(m.cells.empty());
    EXPECT_EQ(m.lineCount, 0);
    EXPECT_EQ(m.lines, (Ranges{{0, 0}}));
    EXPECT_EQ(m.textTop, 0.0f);
    EXPECT_EQ(m.maxLineWidth, 0.0f);
    EXPECT_EQ(m.minLineX, FLT_MAX);
    EXPECT_TRUE(m.selections.empty());
    EXPECT_EQ(m.changeState, 2);
}

TEST_F(TextMapKitLayout, CellsRangesAndEndCell)
{
    // A line range is inclusive on both ends: {0, 3} covers the three byte cells and the end cell
    // at index 3, which sits one glyph right of the last byte with its own glyph width.
    TextMap m = KitLayout("abc", ImRect(0, 0, 400, KitLine));
    ASSERT_EQ(m.cells.size(), 4u);
    EXPECT_EQ(m.charWidth, KitGlyph);
    EXPECT_EQ(m.lineHeight, KitLine);
    EXPECT_EQ(m.cells[3].kind, CellEnd);
    EXPECT_EQ(m.cells[3].x, 3 * KitGlyph);
    EXPECT_EQ(m.cells[3].width, KitGlyph);
    EXPECT_EQ(m.cells[3].textIndex, 3);
    EXPECT_EQ(m.lines, (Ranges{{0, 3}, {3, 3}}));

    // The line-break cell ends its row and has a width, so a caret can stand on it; the end cell
    // then opens the next row at x 0.
    m = KitLayout("ab\n");
    ASSERT_EQ(m.cells.size(), 4u);
    EXPECT_EQ(m.cells[2].kind, CellLineBreak);
    EXPECT_EQ(m.cells[2].width, KitGlyph);
    EXPECT_EQ(m.cells[3].x, 0.0f);
    EXPECT_EQ(m.cells[3].y, m.cells[0].y + KitLine);
    EXPECT_EQ(m.lineCount, 1);
    EXPECT_EQ(m.lines, (Ranges{{0, 2}, {3, 3}}));

    // Only LF breaks a line: CR is an ordinary cell at the end of the first.
    m = KitLayout("a\r\nb");
    EXPECT_EQ(KitRows(m), (std::vector<std::string>{"a\r\n", "b"}));
    EXPECT_EQ(m.cells[1].kind, CellByte);
    EXPECT_EQ(m.lines, (Ranges{{0, 2}, {3, 4}, {4, 4}}));
}

TEST_F(TextMapKitLayout, AlignmentPlacesLinesInTheBox)
{
    TextFormat f;
    f.alignX = 1.0f;
    f.alignY = 1.0f;
    // Cell x and y are relative to the box, so right alignment in a box 100 wide puts the
    // two-glyph line at 100 - 2 glyphs, whatever the box's left edge of 10.
    TextMap m = KitLayout("ab\nabcd", ImRect(10, 20, 110, 120), false, f);
    EXPECT_EQ(m.cells[0].x, 100 - 2 * KitGlyph);
    EXPECT_EQ(m.cells[3].x, 100 - 4 * KitGlyph);
    EXPECT_EQ(m.cells[0].y, 100 - 2 * KitLine);
    EXPECT_EQ(m.textTop, 100 - 2 * KitLine);
    // minLineX is the leftmost line start, which with right alignment belongs to the longer line.
    EXPECT_EQ(m.minLineX, 100 - 4 * KitGlyph);
    EXPECT_EQ(m.maxLineWidth, 4 * KitGlyph);
    f.alignX = f.alignY = 0.5f;
    m = KitLayout("ab", ImRect(0, 0, 100, 100), false, f);
    EXPECT_EQ(m.cells[0].x, (100 - 2 * KitGlyph) / 2);
    EXPECT_EQ(m.cells[0].y, (100 - KitLine) / 2);
}

TEST_F(TextMapKitLayout, WordWrap)
{
    struct Case
    {
        const char* text;
        float width;
        std::vector<std::string> rows;
        int lineCount;
    };
    // 'aaa bbb' is 49 px wide; 'LONGWORD' 56.
    const Case cases[] = {
        {"aaa bbb ccc ddd", 52, {"aaa bbb ", "ccc ddd"}, 2},
        {"aaa bbb ccc", 52, {"aaa bbb", " ccc"}, 2},
        {"aaa LONGWORD bbb", 30, {"aaa ", "LONGWORD", " bbb"}, 3},
        {"LONGWORD bbb", 30, {"LONGWORD", " bbb"}, 3},  // an empty first line
        {"LONGWORD", 30, {"LONGWORD"}, 2},
        {"aaaaaaaaaa\nb", 20, {"aaaaaaaaaa\n", "b"}, 2},  // no wrap before a line break
    };
    for (const Case& c : cases)
    {
        TextMap m = KitLayout(c.text, ImRect(0, 0, c.width, 300), true);
        EXPECT_EQ(KitRows(m), c.rows) << c.text;
        EXPECT_EQ(m.lineCount, c.lineCount) << c.text;
    }
    TextFormat top;
    top.alignY = 0.0f;
    TextMap m = KitLayout("LONGWORD", ImRect(0, 0, 30, 300), true, top);
    // With the word too wide for any row, the first row stays empty: its range {0, -1} ends before
    // it starts, and the word's first cell lies one line lower.
    EXPECT_EQ(m.cells[0].y, KitLine);
    EXPECT_EQ(m.lines, (Ranges{{0, -1}, {0, 8}}));
    m = KitLayout("aaa bbb ccc", ImRect(0, 0, 52, 300), true);
    EXPECT_EQ(m.lines, (Ranges{{0, 6}, {7, 11}}));
    m = KitLayout("ab\n", ImRect(0, 0, 52, 300), true);
    EXPECT_EQ(m.lines, (Ranges{{0, 2}, {3, 3}}));
}

TEST_F(TextMapKitLayout, NegativeWrapWidthLaysOutAsZero)
{
    // A negative wrap width is handled like zero, so every word and every separating blank ends up
    // on its own row.
    TextMap m = KitLayout("aa b c", ImRect(0, 0, -10, 300), true);
    TextMap zero = KitLayout("aa b c", ImRect(0, 0, 0, 300), true);
    EXPECT_EQ(KitRows(m), KitRows(zero));
    EXPECT_EQ(KitRows(m), (std::vector<std::string>{"aa", " ", "b", " c"}));
}

// Whatever the text, width and wrapping, the cells hold the text's bytes in order, one each,
// and every line range stays within the cells.
TEST_F(TextMapKitLayout, CellsAlwaysHoldTheText)
{
    // A fixed seed keeps the 500 rounds the same on every run, so a failure can be reproduced.
    std::mt19937 rng(18);
    const char alphabet[] = {'a', 'b', ' ', ' ', '\n', '\r', '\t', (char)0xE9, 'W'};
    for (int round = 0; round < 500; round++)
    {
        std::string text;
        for (int len = rng() % 40; len > 0; len--) text.push_back(alphabet[rng() % sizeof(alphabet)]);
        // Widths run from -30 to 109, covering negative, zero and narrower-than-a-glyph boxes;
        // wrap is on in about two rounds of three.
        const float width = (float)((int)(rng() % 140) - 30);
        const bool wrap = rng() % 3 != 0;
        TextMap m = KitLayout(text, ImRect(0, 0, width, 300), wrap);
        std::string bytes;
        for (size_t i = 0; i < m.cells.size(); i++)
        {
            EXPECT_EQ(m.cells[i].textIndex, (int)i);
            if (m.cells[i].kind != CellEnd) bytes.push_back(m.cells[i].ch);
        }
        ASSERT_EQ(bytes, text) << "width " << width << " wrap " << wrap;
        // Non-empty text gets one cell per byte plus the end cell; empty text gets none.
        EXPECT_EQ(m.cells.size(), text.empty() ? 0u : text.size() + 1);
        const int n = (int)text.size();
        for (auto [first, last] : m.lines)
        {
            EXPECT_GE(first, 0);
            EXPECT_LE(first, n);
            EXPECT_LE(last, n);
            // last may be one below first, the form an empty wrapped row takes.
            EXPECT_GE(last, first - 1);
        }
    }
}

TEST(TextMapKitNewlines, DominantTypeAndConforming)
{
    struct Case
    {
        const char* text;
        int type;
    };
    // Types: -1 for no breaks, 0 LF, 1 CR, 2 CR LF; a tie between one LF and one CR, or one CR LF
    // and one LF, yields 0.
    const Case types[] = {{"", -1},         {"abc", -1},          {"a\nb\r", 0},
                          {"a\rb\rc\n", 1}, {"a\r\nb\nc\r\n", 2}, {"a\r\nb\n", 0}};
    for (const Case& c : types) EXPECT_EQ(UIGetNewlineType(c.text), c.type) << c.text;

    struct Conform
    {
        int type;
        const char* result;
    };
    // Type 0 turns every break, lone CR included, into LF, and type 2 into CR LF; types 1 and -1
    // leave the mixed text as it was.
    const Conform conforms[] = {
        {0, "a\nb\nc\n"}, {2, "a\r\nb\r\nc\r\n"}, {1, "a\r\nb\rc\n"}, {-1, "a\r\nb\rc\n"}};
    for (const Conform& c : conforms)
    {
        std::string text = "a\r\nb\rc\n";
        UIConformNewlines(text, c.type);
        EXPECT_EQ(text, c.result) << c.type;
    }
}

TEST(TextMapKitSelections, LineRangesOfTwoCells)
{
    TextMap m;
    m.lines = {{0, 3}, {3, 3}};
    EXPECT_EQ(GetTextSelRange(m, 1, 3), std::make_pair(0, 0));
    EXPECT_EQ(GetTextSelRange(m, 5, 1), std::make_pair(-1, 0));
    m.lines = {{0, 2}, {3, 5}, {5, 5}};
    EXPECT_EQ(GetTextSelRange(m, 1, 4), std::make_pair(0, 1));
    EXPECT_EQ(GetTextSelRange(m, 5, 0), std::make_pair(1, 0));
    m.lines.clear();
    EXPECT_EQ(GetTextSelRange(m, 0, 0), std::make_pair(-1, -1));
}

TEST(TextMapKitSelections, RecalibrateKeepsEveryFieldOnACell)
{
    TextMap m;
    m.cells.resize(4);
    // Four cells allow indices 0 to 3, so -2 is raised to 0 and 9 lowered to 3; the second
    // selection already fits and stays.
    m.selections = {UITextSelection{-2, 9, -2, 9, 0, true}, UITextSelection{1, 2, 1, 2, 0, true}};
    RecalibrateSel(m);
    const UITextSelection& s = m.selections[0];
    EXPECT_EQ((std::vector<int>{s.anchor, s.caret, s.start, s.end}), (std::vector<int>{0, 3, 0, 3}));
    EXPECT_EQ(m.selections[1].caret, 2);
    m.cells.clear();
    // With no cells every field is clamped to 0.
    RecalibrateSel(m);
    EXPECT_EQ(m.selections[0].end, 0);
}

TEST_F(TextMapKitLayout, ColumnSearchStaysOnItsLine)
{
    TextMap m = KitLayout("ab\n  cd");
    const auto line1 = m.lines[1];  // {3, 7}: two spaces, c, d, end cell
    ASSERT_EQ(line1, std::make_pair(3, 7));
    // A point left of the line gives its first cell, 3.
    EXPECT_EQ(ColumnSearch(m, line1, -5), 3);
    // Cell 5 (c) spans two to three glyphs from the left; a point right of its middle returns 6,
    // the position after c, and left of it returns 5.
    EXPECT_EQ(ColumnSearch(m, line1, 2 * KitGlyph + 4), 6);  // right half of c
    EXPECT_EQ(ColumnSearch(m, line1, 2 * KitGlyph + 2), 5);  // left half of c
    EXPECT_EQ(ColumnSearch(m, line1, KitGlyph + 3), 4);
    EXPECT_EQ(ColumnSearch(m, line1, 100), 7);
    // Exactly on the boundary before the end cell, and on a line without cells.
    EXPECT_EQ(ColumnSearch(m, line1, 4 * KitGlyph - KitGlyph / 2), 7);
    // The empty first row of a wrapped long word has no cells, so the search returns its range
    // start, 0.
    TextMap wrapped = KitLayout("LONGWORD", ImRect(0, 0, 30, 300), true);
    EXPECT_EQ(ColumnSearch(wrapped, wrapped.lines[0], 5), 0);
}
