// Text-map toolkit keys and rebuild: the caller's cycle from a key to the new text and carets.
#include "support/UITestSupport.h"
#include "support/text_support.h"
#include "support/textmapkit_support.h"

#include "uilib/UIClipboard.h"
#include "uilib/UIInputState.h"

#include <gtest/gtest.h>

using namespace UILib;
using UITest::KitAlt;
using UITest::KitCtrl;
using UITest::KitEditor;
using UITest::KitShift;

namespace
{

enum
{
    Tab = KeyTab,
    Bksp = KeyBackspace,
    Del = KeyDelete,
    Keypad5 = KeyKeypad0 + 5
};

}  // namespace

struct TextMapKitEdit : ::testing::Test
{
    UITest::UIHeadless ui{1};
    UITest::FakeClock clock;
    UITest::MemoryClipboard clipboard;

    // A click right of the end of a line, then the release.
    void ClickRightOf(KitEditor& ed, int line)
    {
        ui.MouseMove(ed.box.Max.x - 1, ed.box.Min.y + ed.map.textTop + (line + 0.5f) * ed.map.lineHeight);
        ui.MouseDown(MouseLeft);
        ui.Frame([&] { UIMouseInputTM(ed.map); });
        ui.MouseUp(MouseLeft);
        ui.Frame([&] { UIMouseInputTM(ed.map); });
    }
};

namespace
{

std::string ToCrLf(const std::string& lf)
{
    std::string out;
    for (char c : lf) c == '\n' ? out += "\r\n" : out += c;
    return out;
}

}  // namespace

TEST_F(TextMapKitEdit, TypingBackspaceAndDelete)
{
    struct Case
    {
        const char* text;
        int anchor, caret;
        int key, mods;
        const char* result;
        int resultCaret;
    };
    const Case cases[] = {
        {"abc", 2, 2, 'X', 0, "abxc", 3},        {"abc", 2, 2, Bksp, 0, "ac", 1},
        {"abc", 0, 0, Del, 0, "bc", 0},          {"abc", 1, 1, Del, 0, "ac", 1},
        {"abc", 3, 3, Del, 0, "abc", 3},         {"abc", 0, 0, Bksp, 0, "abc", 0},
        {"abcd", 1, 3, 'X', 0, "axd", 2},        {"abcd", 0, 2, 'X', 0, "xcd", 1},
        {"abcd", 1, 3, Bksp, 0, "ad", 1},        {"abcd", 3, 1, Del, 0, "ad", 1},
        {"abc", 0, 2, Bksp, 0, "c", 0},  // a selection from the start leaves the caret there
        {"abc", 0, 3, 'X', 0, "x", 1},           {"abc", 0, 3, Bksp, 0, "", 0},
        {"abc", 1, 1, '2', KitShift, "a@bc", 2}, {"abc", 1, 1, ';', KitShift, "a:bc", 2},
        {"abc", 1, 1, Keypad5, 0, "a5bc", 2},    {"abc", 1, 1, Tab, 0, "a\tbc", 2},
        {"abcd", 1, 3, Tab, 0, "a\td", 2},
    };
    for (const Case& c : cases)
    {
        KitEditor ed(c.text);
        ed.Select(c.anchor, c.caret);
        ed.Key(c.key, c.mods);
        EXPECT_EQ(ed.text, c.result) << c.text << " key " << c.key;
        EXPECT_EQ(ed.CaretAt(), c.resultCaret) << c.text << " key " << c.key;
    }
}

TEST_F(TextMapKitEdit, TypingWithoutASelection)
{
    // An empty map takes the character as its whole text.
    KitEditor empty("");
    empty.map.selections.clear();
    empty.Key('A');
    EXPECT_EQ(empty.text, "a");
    EXPECT_EQ(empty.CaretAt(), 1);
    // A map with text and no caret appends at the end rather than dropping the character.
    KitEditor ed("abc");
    ed.map.selections.clear();
    ed.Key('X');
    EXPECT_EQ(ed.text, "abcx");
    EXPECT_EQ(ed.CaretAt(), 4);
}

TEST_F(TextMapKitEdit, SeveralCaretsTypeAtEach)
{
    KitEditor ed("ab\ncd");
    ed.map.selections = {BareCaret(1), BareCaret(4)};
    ed.Key('X');
    EXPECT_EQ(ed.text, "axb\ncxd");
    ASSERT_EQ(ed.map.selections.size(), 2u);
    EXPECT_EQ(ed.map.selections[0].caret, 2);
    EXPECT_EQ(ed.map.selections[1].caret, 6);
}

TEST_F(TextMapKitEdit, AnEarlierInsertionDoesNotMoveTheNextEditsCaret)
{
    KitEditor ed("a");
    ed.Caret(1);
    ed.Key('X');
    ASSERT_EQ(ed.text, "ax");
    ed.Key(KeyLeft);
    ed.Key(Bksp);
    EXPECT_EQ(ed.text, "x");
    EXPECT_EQ(ed.CaretAt(), 0);
}

TEST_F(TextMapKitEdit, BlockActions)
{
    struct Case
    {
        const char* text;
        int key, mods;
        const char* result;
    };
    const Case cases[] = {
        {"ab\ncd", Tab, 0, "\tab\n\tcd"},
        {"ab\ncd", ']', KitCtrl, "\tab\n\tcd"},
        {"    a\n \tb\n\t\tc\nd", Tab, KitShift, "a\nb\n\tc\nd"},
        {"    a\n \tb\n\t\tc\nd", '[', KitCtrl, "a\nb\n\tc\nd"},
        {"a\n# b", '/', KitCtrl, "# a\n# # b"},
        {"#a\n# b", '/', KitCtrl, "a\nb"},
        {"  x\n\ty", '/', KitCtrl, "  # x\n\t# y"},
    };
    for (const Case& c : cases)
    {
        KitEditor ed(c.text);
        ed.Key('A', KitCtrl);
        ed.Key(c.key, c.mods);
        EXPECT_EQ(ed.text, c.result) << c.text;
    }
    // The selection keeps its extent over the indented lines.
    KitEditor ed("ab\ncd");
    ed.Key('A', KitCtrl);
    ed.Key(Tab);
    ASSERT_EQ(ed.map.selections.size(), 1u);
    EXPECT_EQ(ed.map.selections[0].start, 0);
    EXPECT_EQ(ed.map.selections[0].end, 7);
}

TEST_F(TextMapKitEdit, LineBreakWithAutomaticIndentation)
{
    struct Case
    {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"    if x:", "    if x:\n    \t"}, {"call(", "call(\n\t"},         {"    x = 1", "    x = 1\n    "},
        {"else :", "else :\n\t"},           {"elsewhere:", "elsewhere:\n"},
    };
    for (const Case& c : cases)
    {
        KitEditor ed(c.text, EditCode);
        ed.Caret((int)std::string(c.text).size());
        ed.Key(KeyEnter, KitAlt);
        EXPECT_EQ(ed.text, c.result) << c.text;
        EXPECT_EQ(ed.CaretAt(), (int)std::string(c.result).size()) << c.text;
    }
    // Enter alone does nothing; plain text gets no indentation.
    KitEditor ed("    a", EditPlain);
    ed.Caret(5);
    ed.Key(KeyEnter);
    EXPECT_EQ(ed.rebuilds, 0);
    ed.Key(KeyKeypadEnter, KitAlt);
    EXPECT_EQ(ed.text, "    a\n");
}

TEST_F(TextMapKitEdit, CrLfTextKeepsItsForm)
{
    // A rebuild without an edit gives the same text back.
    KitEditor ed("a\r\nb\r\nc", EditPlain, NewlineCRLF);
    std::string empty;
    EXPECT_EQ(UITextFromTM(ed.map, empty, ed.text, NewlineCRLF), "a\r\nb\r\nc");
    // Edits around line breaks keep CR LF and land the caret after what they inserted.
    ed.Caret(7);
    ed.Key('X');
    EXPECT_EQ(ed.text, "a\r\nb\r\ncx");
    EXPECT_EQ(ed.CaretAt(), 8);
    ed.Key(KeyEnter, KitAlt);
    EXPECT_EQ(ed.text, "a\r\nb\r\ncx\r\n");
    EXPECT_EQ(ed.CaretAt(), 10);
    // A lone LF is written as CR LF, and the caret after it follows.
    KitEditor lone("a\nb", EditPlain, NewlineCRLF);
    lone.Caret(3);
    lone.Key('X');
    EXPECT_EQ(lone.text, "a\r\nbx");
    EXPECT_EQ(lone.CaretAt(), 5);
    // Removing the byte after a lone LF leaves the caret after the pair the LF became.
    KitEditor back("a\nb", EditPlain, NewlineCRLF);
    back.Caret(3);
    back.Key(Bksp);
    EXPECT_EQ(back.text, "a\r\n");
    EXPECT_EQ(back.CaretAt(), 3);
    back.Key('X');
    EXPECT_EQ(back.text, "a\r\nx");
}

// A CR LF pair is one line break: End, or a click right of the line, stops before the CR, and
// an edit there gives the LF text's result with every pair kept.
TEST_F(TextMapKitEdit, EditsAtTheEndOfACrLfLine)
{
    struct Case
    {
        const char* text;  // in LF form
        int editMode;
        int key, mods;
        const char* result;  // in LF form
        int resultCaret;     // in the LF result
    };
    const Case cases[] = {
        {"ab\ncd", EditPlain, 'X', 0, "abx\ncd", 3},
        {"ab\ncd", EditPlain, Del, 0, "abcd", 2},
        {"ab\ncd", EditPlain, Bksp, 0, "a\ncd", 1},
        {"ab\ncd", EditPlain, KeyEnter, 0, "ab\ncd", 2},
        {"ab\ncd", EditPlain, KeyEnter, KitAlt, "ab\n\ncd", 3},
        {"    if x:\nfoo", EditCode, KeyEnter, KitAlt, "    if x:\n    \t\nfoo", 15},
    };
    for (const Case& c : cases)
        for (int newlineType : {NewlineLF, NewlineCRLF})
            for (bool click : {false, true})
            {
                const bool crlf = newlineType == NewlineCRLF;
                SCOPED_TRACE(::testing::Message() << c.text << " key " << c.key << (crlf ? " CR LF" : " LF")
                                                  << (click ? " click" : " End"));
                KitEditor ed(crlf ? ToCrLf(c.text) : c.text, c.editMode, newlineType);
                ed.Caret(0);
                click ? ClickRightOf(ed, 0) : ed.Key(KeyEnd);
                EXPECT_EQ(ed.CaretAt(), (int)std::string(c.text).find('\n'));
                ed.Key(c.key, c.mods);
                const std::string result = c.result, before = result.substr(0, c.resultCaret);
                EXPECT_EQ(ed.text, crlf ? ToCrLf(result) : result);
                EXPECT_EQ(ed.CaretAt(), crlf ? (int)ToCrLf(before).size() : c.resultCaret);
            }
}

// Arrows step over a CR LF pair as over one byte, and no edit leaves half of it, also from a
// caret the caller placed between its CR and LF.
TEST_F(TextMapKitEdit, CrLfPairIsOnePosition)
{
    struct Case
    {
        int anchor, caret;
        int key, mods;
        const char* result;
        int resultAnchor, resultCaret;
    };
    const Case cases[] = {
        {2, 2, KeyRight, 0, "ab\r\ncd", 4, 4},
        {4, 4, KeyLeft, 0, "ab\r\ncd", 2, 2},
        {2, 2, KeyRight, KitShift, "ab\r\ncd", 2, 4},
        {4, 4, KeyLeft, KitShift, "ab\r\ncd", 4, 2},
        {4, 4, Bksp, 0, "abcd", 2, 2},
        {3, 3, Del, 0, "abcd", 2, 2},
        {3, 3, 'X', 0, "abx\r\ncd", 3, 3},
        {3, 5, 'X', 0, "abxd", 3, 3},
    };
    for (const Case& c : cases)
    {
        KitEditor ed("ab\r\ncd", EditPlain, NewlineCRLF);
        ed.Select(c.anchor, c.caret);
        ed.Key(c.key, c.mods);
        SCOPED_TRACE(::testing::Message() << c.anchor << "-" << c.caret << " key " << c.key);
        EXPECT_EQ(ed.text, c.result);
        ASSERT_EQ(ed.map.selections.size(), 1u);
        EXPECT_EQ(ed.map.selections[0].anchor, c.resultAnchor);
        EXPECT_EQ(ed.map.selections[0].caret, c.resultCaret);
    }
    // The indentation after a break looks past the CR, wherever the caret stands.
    KitEditor code("if x:\r\n", EditCode, NewlineCRLF);
    int key = -1;
    EXPECT_EQ(GetPythonIndent(6, code.map, key), "\t");
}

TEST_F(TextMapKitEdit, EndCellZeroByteIsNeverWritten)
{
    KitEditor ed("abc");
    ed.map.cells.back().insertMark = InsertAfter;
    std::string insert = "x";
    EXPECT_EQ(UITextFromTM(ed.map, insert, ed.text, NewlineLF), std::string("abcx"));
    ed.map.cells.back().insertMark = InsertAfterClosing;
    insert = "(";
    EXPECT_EQ(UITextFromTM(ed.map, insert, ed.text, NewlineLF), std::string("abc()"));
}

TEST_F(TextMapKitEdit, PasteReplacesAndLandsAfterThePastedText)
{
    struct Case
    {
        int anchor, caret;
        const char* result;
        int resultCaret;
    };
    const Case cases[] = {{1, 3, "aXYd", 3}, {0, 2, "XYcd", 2}, {1, 1, "aXYbcd", 3}};
    for (const Case& c : cases)
    {
        KitEditor ed("abcd");
        clipboard.Text = "XY";
        clipboard.HasText = true;
        ed.Select(c.anchor, c.caret);
        ed.Key('V', KitCtrl);
        EXPECT_EQ(ed.text, c.result);
        EXPECT_EQ(ed.CaretAt(), c.resultCaret);
    }
    KitEditor ed("ab");
    clipboard.Text = "x\r\ny";
    ed.Caret(1);
    ed.Key('V', KitCtrl);
    EXPECT_EQ(ed.text, "ax\nyb");
    EXPECT_EQ(ed.CaretAt(), 4);
    clipboard.HasText = false;
    ed.Key('V', KitCtrl);
    EXPECT_EQ(ed.text, "ax\nyb");
}

TEST_F(TextMapKitEdit, CopyAndCut)
{
    KitEditor ed("ab\ncd");
    UITextSelection first = BareCaret(0), second = BareCaret(3);
    ExtendSel(first, 2);
    ExtendSel(second, 5);
    ed.map.selections = {first, second};
    ed.Key('C', KitCtrl);
    EXPECT_EQ(clipboard.Text, "ab\ncd");
    ed.newlineType = NewlineCRLF;
    ed.Key('C', KitCtrl);
    EXPECT_EQ(clipboard.Text, "ab\r\ncd");
    // Bare carets copy nothing and leave the clipboard as it was.
    const int writes = clipboard.Writes;
    ed.map.selections = {BareCaret(1), BareCaret(2)};
    ed.Key('C', KitCtrl);
    EXPECT_EQ(clipboard.Writes, writes);

    KitEditor cut("hello world");
    cut.Select(0, 6);
    cut.Key('X', KitCtrl);
    EXPECT_EQ(clipboard.Text, "hello ");
    EXPECT_EQ(cut.text, "world");
    EXPECT_EQ(cut.CaretAt(), 0);
}

TEST_F(TextMapKitEdit, Navigation)
{
    KitEditor ed("abcdef\nxy\nlast");
    ed.Select(2, 5);
    ed.Key(KeyRight);
    EXPECT_EQ(ed.CaretAt(), 3);
    ed.Select(2, 5);
    ed.Key(KeyLeft);
    EXPECT_EQ(ed.CaretAt(), 1);
    EXPECT_EQ(ed.map.caretMoved, 1);
    ed.Caret(4);
    ed.Key(KeyDown);
    EXPECT_EQ(ed.CaretAt(), 9);  // the line break of the short line
    ed.Key(KeyDown);
    EXPECT_EQ(ed.CaretAt(), 12);
    ed.Key(KeyUp);
    ed.Key(KeyUp);
    EXPECT_EQ(ed.CaretAt(), 2);
    ed.Key(KeyEnd);
    EXPECT_EQ(ed.CaretAt(), 6);
    ed.Key(KeyHome, KitShift);
    EXPECT_EQ(ed.map.selections[0].start, 0);
    EXPECT_EQ(ed.map.selections[0].end, 6);
    // Shift+Down from a left-to-right selection lands at the anchor's column.
    ed.Select(1, 3);
    ed.Key(KeyDown, KitShift);
    EXPECT_EQ(ed.map.selections[0].caret, 8);
    EXPECT_EQ(ed.map.selections[0].anchor, 1);
    EXPECT_EQ(ed.rebuilds, 0);
}

TEST_F(TextMapKitEdit, KeyFilter)
{
    KitEditor ed("abc");
    ed.map.focused = 0;
    ed.Caret(1);
    ed.Key('X');
    ed.Key('C', KitCtrl);
    EXPECT_EQ(ed.text, "abc");
    EXPECT_EQ(clipboard.Writes, 0);
    ed.map.focused = 1;
    ed.Key('B', KitCtrl);
    ed.Key(Tab, KitCtrl);
    ed.Key(KeyEscape);
    EXPECT_EQ(ed.rebuilds, 0);
    ed.Key('A', KitCtrl);
    EXPECT_EQ(ed.map.selections[0].end, 3);
    ed.Caret(1);
    ed.map.blockedKeys = {'X'};
    ed.Key('X');
    ed.map.allowedKeys = {'Y'};
    ed.Key('Z');
    EXPECT_EQ(ed.text, "abc");
    ed.Key('Y');
    EXPECT_EQ(ed.text, "aybc");
    UILibIS->UpperCase = true;
    ed.Key('Y');
    UILibIS->UpperCase = false;
    EXPECT_EQ(ed.text, "ayYbc");
}

TEST_F(TextMapKitEdit, HeldKeyRepeats)
{
    KitEditor ed("");
    InputStateData* is = UILibIS;
    auto frame = [&](int state)
    {
        is->Key = 'X';
        is->KeyState = state;
        UIKeyInputSS(ed.map, ed.text, NewlineLF, ed.insertText);
        int fired = ed.map.changeState == 1;
        ed.map.changeState = 0;
        return fired;
    };
    EXPECT_EQ(frame(1), 1);
    clock.Advance(0.1);
    EXPECT_EQ(frame(0), 0);
    clock.Advance(0.11);
    EXPECT_EQ(frame(0), 1);
    clock.Advance(0.02);
    EXPECT_EQ(frame(0), 0);
    clock.Advance(0.011);
    EXPECT_EQ(frame(0), 1);
    EXPECT_EQ(frame(1), 1);  // pressed anew
    is->Key = is->KeyState = 0;
}
