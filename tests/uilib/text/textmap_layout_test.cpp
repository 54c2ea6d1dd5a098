// Text map records, layout with wrapping, carets and selections, positions and scrolling.
#include "support/UITestSupport.h"
#include "support/text_support.h"

#include "uilib/UITextMap.h"

#include <gtest/gtest.h>

using namespace UILib;
using UITest::TextFormat;
using TM = UITextMap;

namespace
{

struct TextMapLayout : ::testing::Test
{
    UITest::UIHeadless ui{2};
    UITest::FakeClock clock;
};

std::string Bytes(const TM& m)
{
    std::string s;
    for (const TM::CharData& c : m.chars) s.push_back(c.ch ? (char)c.ch : '$');
    return s;
}

std::string LineText(const TM& m, int l)
{
    std::string s;
    for (int i = m.lines[l].first; i < m.lines[l].first + m.lines[l].count; i++)
        s.push_back(m.chars[i].ch ? (char)m.chars[i].ch : '$');
    return s;
}

TEST_F(TextMapLayout, EmptyTextAndLineBreaks)
{
    TM m(TM::MultiLine, "", TextFormat(), ImRect(0, 0, 100, 100));
    ASSERT_EQ(m.chars.size(), 1u);
    EXPECT_EQ(m.chars[0].textIndex, -1);
    EXPECT_EQ(m.lineCount, 1);
    EXPECT_FLOAT_EQ(m.lines[0].height, 13.0f);
    EXPECT_EQ(m.maxI, 0);
    EXPECT_EQ(m.changed, 2);

    m.Set("a\r\nb\rc");
    EXPECT_EQ(Bytes(m), "a\nb\nc$");
    EXPECT_EQ(m.GetText(), "a\nb\nc");
    EXPECT_EQ(m.lineCount, 3);
    EXPECT_FLOAT_EQ(m.contentHeight, 39.0f);
    // Modes 2 to 4: a break is as wide as 'a' and the terminator has charWidth.
    EXPECT_FLOAT_EQ(m.chars[1].advance, 7.0f);
    EXPECT_FLOAT_EQ(m.chars.back().advance, 7.0f);
    EXPECT_FLOAT_EQ(m.lines[0].width, 14.0f);
    EXPECT_FLOAT_EQ(m.lines[2].width, 7.0f) << "the terminator is not part of the line's width";

    TM single(TM::SingleLine, "a\nb", TextFormat(), ImRect(0, 0, 100, 20));
    EXPECT_FLOAT_EQ(single.chars[1].advance, 0.0f);
    EXPECT_FLOAT_EQ(single.chars.back().advance, 0.0f);
    EXPECT_FLOAT_EQ(single.lines[1].height, 13.0f);
}

TEST_F(TextMapLayout, CrLfRecordsCountAsOneBreak)
{
    TM m(TM::MultiLine, "", TextFormat(), ImRect(0, 0, 100, 100));
    std::vector<TM::CharData> recs(5);
    const char text[] = "a\r\nbc";
    for (int i = 0; i < 5; i++)
    {
        recs[i].ch = (uint8_t)text[i];
        recs[i].slot = -1;
    }
    m.Set(recs);
    EXPECT_EQ(m.lineCount, 2);
    EXPECT_EQ(m.lines[0].first, 0);
    EXPECT_EQ(m.lines[0].count, 3);
    EXPECT_EQ(m.lines[1].first, 3);
    EXPECT_EQ(m.lines[1].count, 3);
    EXPECT_FLOAT_EQ(m.chars[1].advance, 0.0f);
}

TEST_F(TextMapLayout, WordWrapBreaksLongWordsWithHyphens)
{
    // 50 px: six 7 px letters leave room for a 7 px hyphen.
    TM m(TM::ReadOnly, "abcdefghijkl", TextFormat(UITextWrap_Word), ImRect(0, 0, 50, 100));
    ASSERT_EQ(m.lineCount, 2);
    EXPECT_EQ(LineText(m, 0), "abcdef-");
    EXPECT_EQ(LineText(m, 1), "ghijkl$");
    EXPECT_EQ(m.GetText(), "abcdefghijkl");
    EXPECT_EQ(m.chars[6].textIndex, -1);
    EXPECT_EQ(m.chars[7].textIndex, 6);

    m.SetCarets({m.maxI});  // after the word
    m.UpdateRect(ImRect(0, 0, 200, 100));
    EXPECT_EQ(m.lineCount, 1);
    EXPECT_EQ(Bytes(m), "abcdefghijkl$");
    EXPECT_EQ(m.selections[0].end, 12) << "the caret stays after the word";

    // Narrowing again puts the hyphen back and moves the caret with the text.
    m.SetCarets({8});  // before 'i'
    m.UpdateRect(ImRect(0, 0, 50, 100));
    EXPECT_EQ(m.chars[m.selections[0].end].ch, 'i');
}

TEST_F(TextMapLayout, WordAndCharacterWrapPlacement)
{
    struct Case
    {
        UITextWrap wrap;
        float width;
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        // Words move to the next line whole; the space after a word stays on its line.
        {UITextWrap_Word, 56, "aaa bbb ccc", {"aaa bbb ", "ccc$"}},
        // Character wrap breaks a word where the line ends, hyphenated.
        {UITextWrap_Char, 56, "aaa bbbbbb", {"aaa bbb-", "bbb$"}},
        // A run of spaces after the first wraps like words.
        {UITextWrap_Word, 35, "aa     bb", {"aa   ", "  bb$"}},
        // Line breaks still end lines.
        {UITextWrap_Word, 100, "ab\ncd", {"ab\n", "cd$"}},
        // No wrapping: one line whatever the width.
        {UITextWrap_None, 20, "aaa bbb", {"aaa bbb$"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TM m(TM::MultiLine, c.text, TextFormat(c.wrap), ImRect(0, 0, c.width, 200));
        ASSERT_EQ(m.lineCount, (int)c.lines.size());
        for (int l = 0; l < m.lineCount; l++) EXPECT_EQ(LineText(m, l), c.lines[l]);
        EXPECT_EQ(m.GetText(), c.text);
    }
}

TEST_F(TextMapLayout, CaretsAndSelectionsClamp)
{
    TM m(TM::MultiLine, "0123456789", TextFormat(), ImRect(0, 0, 200, 100));
    m.SetCarets({-5, 100, 4});
    ASSERT_EQ(m.selections.size(), 3u);
    EXPECT_EQ(m.selections[0].start, 0);
    EXPECT_EQ(m.selections[1].start, 10);
    EXPECT_EQ(m.selections[2].end, 4);

    m.SetSelection({{7, 3}, {2, 5}, {-1, 99}});
    const TM::SelectionData& s = m.selections[0];
    EXPECT_EQ(s.anchor, 7);
    EXPECT_EQ(s.start, 3);
    EXPECT_EQ(s.end, 7);
    EXPECT_FALSE(s.caretAtEnd);
    EXPECT_TRUE(m.selections[1].caretAtEnd);
    EXPECT_EQ(m.GetSelection()[2], std::make_pair(0, 10));

    // Each map clamps with its own limit.
    TM other(TM::MultiLine, "ab", TextFormat(), ImRect(0, 0, 200, 100));
    m.SetCarets({8});
    EXPECT_EQ(m.selections[0].end, 8);
    EXPECT_EQ(other.Clamp(8), 2);
    EXPECT_EQ(m.Clamp(8), 8);
}

TEST_F(TextMapLayout, SelectedLinesAreDistinct)
{
    TM m(TM::MultiLine, "ab\ncd\nef", TextFormat(), ImRect(0, 0, 200, 100));
    m.SetCarets({0, 1});
    EXPECT_EQ(m.GetSelectedLines(), std::vector<int>({0}));
    m.SetSelection({{7, 1}, {4, 4}});
    EXPECT_EQ(m.GetSelectedLines(), std::vector<int>({0, 1, 2}));
}

TEST_F(TextMapLayout, FormatChangesLayOutOnlyWhenMetricsChange)
{
    TM m(TM::MultiLine, "abc", TextFormat(), ImRect(0, 0, 200, 100));
    m.chars[0].advance = 99.0f;  // marker: survives as long as no layout runs
    UITextFormat f = TextFormat();
    f.caretColor = 0xFF0000;
    f.selectionColor = 0x00FF00;
    f.fonts[0].color = 0x123456;
    m.UpdateFormat(f);
    EXPECT_FLOAT_EQ(m.chars[0].advance, 99.0f);
    EXPECT_EQ(m.format.caretColor, 0xFF0000u);

    f.fonts[0].scale = 2.0f;
    m.UpdateFormat(f);
    EXPECT_FLOAT_EQ(m.chars[0].advance, 14.0f);
    EXPECT_FLOAT_EQ(m.charWidth, 14.0f);

    // Empty slot list gets the default slot; alignment is clamped by the layout.
    UITextFormat empty;
    empty.alignX = 3.0f;
    m.UpdateFormat(empty);
    ASSERT_EQ(m.format.fonts.size(), 1u);
    EXPECT_FLOAT_EQ(m.format.alignX, 1.0f);
}

TEST_F(TextMapLayout, AutoSizeBoxFollowsText)
{
    TM m(TM::AutoSize, "ab", TextFormat(), ImRect(100, 100, 120, 120));
    // 14 x 13 around the centre (110, 110).
    EXPECT_FLOAT_EQ(m.box.Min.x, 103.0f);
    EXPECT_FLOAT_EQ(m.box.Max.x, 117.0f);
    EXPECT_FLOAT_EQ(m.box.Min.y, 103.5f);
    m.Set("abcd");
    EXPECT_FLOAT_EQ(m.box.Min.x, 96.0f);
    EXPECT_FLOAT_EQ(m.box.Max.x, 124.0f);
    // A new rectangle only moves the box to its centre.
    m.UpdateRect(ImRect(0, 0, 10, 10));
    EXPECT_FLOAT_EQ(m.box.GetWidth(), 28.0f);
    EXPECT_FLOAT_EQ(m.box.GetCenter().x, 5.0f);
}

TEST_F(TextMapLayout, HitTesting)
{
    TM m(TM::MultiLine, "abc\nde\nfghij", TextFormat(), ImRect(10, 20, 210, 220));
    EXPECT_EQ(m.GetActiveLine(0.0f), 0);
    EXPECT_EQ(m.GetActiveLine(20 + 13 + 5), 1);
    EXPECT_EQ(m.GetActiveLine(1000.0f), 2);
    struct Case
    {
        float x, y;
        int index;
    } cases[] = {
        {0, 25, 0},             // left of the line: its start
        {13, 25, 0},            // first half of 'a'
        {15, 25, 1},            // second half of 'a'
        {100, 25, 3},           // right of the line: its break
        {100, 40, 6},           // line 2 end
        {10 + 35 + 3, 60, 12},  // past the last glyph: the terminator
    };
    for (const Case& c : cases) EXPECT_EQ(m.GetActiveChar(glm::vec2(c.x, c.y)), c.index) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(m.CharPosX(5), 10 + 7.0f);
    EXPECT_FLOAT_EQ(m.CharPosX(99), 0.0f);
    EXPECT_FLOAT_EQ(m.LinePosY(2), 20 + 26.0f);
    EXPECT_FLOAT_EQ(m.LineHeight(7), 0.0f);

    // A hyphen is never a caret position: the hit moves on to the next real record.
    TM w(TM::ReadOnly, "abcdefghijkl", TextFormat(UITextWrap_Word), ImRect(0, 0, 50, 100));
    EXPECT_EQ(w.GetActiveChar(glm::vec2(49, 5)), 7);
}

TEST_F(TextMapLayout, Matches)
{
    TM m(TM::MultiLine, "abcABCabc", TextFormat(), ImRect(0, 0, 200, 100));
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(m.GetMatches("bc", true, -1, -1), P({{1, 3}, {7, 9}}));
    EXPECT_EQ(m.GetMatches("bc", false, -1, -1), P({{1, 3}, {4, 6}, {7, 9}}));
    EXPECT_EQ(m.GetMatches("", true, -1, -1), P());
    EXPECT_EQ(m.GetMatches("bc", false, 5, 3), P({{1, 3}}));  // starts a term length early, stops at the end
    EXPECT_EQ(m.GetMatches("aa", true, -1, -1), P());

    TM w(TM::ReadOnly, "abcdefghijkl", TextFormat(UITextWrap_Word), ImRect(0, 0, 50, 100));
    EXPECT_EQ(w.GetMatches("fgh", true, -1, -1), P({{5, 9}})) << "across the wrap hyphen";
}

TEST_F(TextMapLayout, ScrollingKeepsOffsetsAndFractionsTogether)
{
    std::string text;
    for (int i = 0; i < 50; i++) text += "line " + std::to_string(i) + "\n";
    TM m(TM::MultiLine, text, TextFormat(), ImRect(0, 0, 200, 130));
    float range = 130 - m.contentHeight;
    m.SetScrollY(0.5f);
    EXPECT_FLOAT_EQ(m.offsetY, range * 0.5f);
    m.ShiftOffsetY(-1e6f);
    EXPECT_FLOAT_EQ(m.offsetY, 0.0f);
    EXPECT_DOUBLE_EQ(m.scrollFracY, 0.0);
    m.ShiftOffsetY(1e6f);
    EXPECT_FLOAT_EQ(m.offsetY, range);
    EXPECT_DOUBLE_EQ(m.scrollFracY, 1.0);

    // Caret above the view: its line comes to rest one line below the top edge.
    m.focused = true;
    m.SetCarets({m.lines[10].first});
    EXPECT_FLOAT_EQ(m.LinePosY(10), 13.0f);
    // Caret below the view: its line's bottom meets the bottom edge.
    m.SetCarets({m.lines[40].first});
    EXPECT_FLOAT_EQ(m.LinePosY(40) + 13.0f, 130.0f);

    // Text that fits does not scroll.
    TM small(TM::MultiLine, "ab", TextFormat(), ImRect(0, 0, 200, 130));
    small.SetScrollY(1.0f);
    small.ShiftOffsetY(50);
    EXPECT_FLOAT_EQ(small.offsetY, 0.0f);
}

TEST_F(TextMapLayout, SingleLineOffsetResetsWhenTextFitsAgain)
{
    TM m(TM::SingleLine, std::string(40, 'x'), TextFormat(), ImRect(0, 0, 100, 20));
    m.focused = true;
    m.SetCarets({40});
    EXPECT_LT(m.offsetX, 0.0f);
    m.SetSelection({{0, 40}});
    m.SetCarets(m.RemoveSelectionFromText());
    m.RebuildTextMap();
    EXPECT_FLOAT_EQ(m.offsetX, 0.0f);
    EXPECT_FLOAT_EQ(m.CharPosX(0), 0.0f);
}

TEST_F(TextMapLayout, FocusHooksCanRefuse)
{
    TM m(TM::MultiLine, "ab", TextFormat(), ImRect(0, 0, 200, 100));
    bool allow = false;
    m.EnterFocus = [&] { return allow; };
    m.ExitFocus = [&](bool) { return allow; };
    m.changed = 0;
    m.SetFocus(true);
    EXPECT_FALSE(m.focused);
    EXPECT_EQ(m.changed, 0);
    allow = true;
    m.SetFocus(true);
    EXPECT_TRUE(m.focused);
    EXPECT_EQ(m.changed, 3);
    allow = false;
    m.SetFocus(false);
    EXPECT_TRUE(m.focused);
}

TEST(TextMapWithoutContext, KeepsTextUntilFontsExist)
{
    ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
    TM m(TM::ReadOnly, "ab\ncd", TextFormat(), ImRect(0, 0, 200, 100));
    EXPECT_EQ(m.GetText(), "ab\ncd");
    EXPECT_EQ(m.lineCount, 0);

    UITest::UIHeadless ui(1);
    ImRect box(0, 0, 200, 100);
    ui.BeginFrame();
    m.Draw(box, box);
    ui.EndFrame();
    EXPECT_EQ(m.lineCount, 2);
    EXPECT_EQ(m.GetText(), "ab\ncd");
    EXPECT_GT(ui.VtxCount(), 0);
}

}  // namespace
