// Text map edit operations on every caret at once, and the history executors.
#include "support/UITestSupport.h"
#include "support/text_support.h"

#include "uilib/UITextMap.h"

#include <gtest/gtest.h>

using namespace UILib;
using UITest::TextFormat;
using TM = UITextMap;

namespace
{

// Every map in these tests comes from Map with the default TextFormat and a 400 by 300 box, while
// the headless UI and the fake clock live for the whole test.
struct TextMapEdit : ::testing::Test
{
    UITest::UIHeadless ui{2};
    UITest::FakeClock clock;
    std::unique_ptr<TM> Map(const std::string& text, TM::ModeType mode = TM::MultiLine)
    {
        return std::make_unique<TM>(mode, text, TextFormat(), ImRect(0, 0, 400, 300));
    }
    // Reads CaretOf for each selection in order, so a test can compare all carets at once against
    // a plain list.
    static std::vector<int> Carets(const TM& m)
    {
        std::vector<int> out;
        for (const TM::SelectionData& s : m.selections) out.push_back(m.CaretOf(s));
        return out;
    }
};

TEST_F(TextMapEdit, TypingAtSeveralCaretsAndSelections)
{
    // Worked case: carets 3 and 7 typing "ab" give 3+2 = 5 for the first, and the second shifts by
    // the first insertion and then its own, 7+2+2 = 11; overlapping {2, 6} and {4, 8} act as one
    // range 2..8, leaving "0189" and a single caret at 2.
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> sel;
        std::string typed;
        std::string text;
        std::vector<int> carets;
    } cases[] = {
        {"two carets", {{3, 3}, {7, 7}}, "ab", "012ab3456ab789", {5, 11}},
        {"two selections", {{1, 3}, {5, 7}}, "x", "0x34x789", {2, 5}},
        {"overlapping selections merge", {{2, 6}, {4, 8}}, "", "0189", {2}},
        {"caret on the terminator", {{10, 10}}, "z", "0123456789z", {11}},
        {"reversed selection", {{6, 2}}, "-", "01-6789", {3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto m = Map("0123456789");
        m->SetSelection(c.sel);
        // Zeroed so the check below proves one InsertOrReplace raises changed to exactly 1,
        // however many carets it touches.
        m->changed = 0;
        m->InsertOrReplace(c.typed);
        EXPECT_EQ(m->GetText(), c.text);
        EXPECT_EQ(Carets(*m), c.carets);
        EXPECT_EQ(m->changed, 1);
        // The record with textIndex -1 is the terminator, and edits at index 10 must still leave
        // it at the end.
        EXPECT_EQ(m->chars.back().textIndex, -1) << "the terminator stays last";
    }
}

TEST_F(TextMapEdit, RemoveSelectionKeepsEachPositionOnce)
{
    auto m = Map("abcdefgh");
    // Removing "bc" and "fg" moves the carets to 1, 1, 3 and 1; the returned list keeps each
    // position once, as {3, 1}.
    m->SetSelection({{1, 3}, {3, 3}, {5, 7}, {1, 1}});
    std::vector<int> carets = m->RemoveSelectionFromText();
    EXPECT_EQ(m->GetText(), "adeh");
    EXPECT_EQ(carets, std::vector<int>({3, 1}));
}

TEST_F(TextMapEdit, InsertedCharactersTakeTheSlotBeforeThem)
{
    UITextFormat f = TextFormat();
    // Adds a second font slot at scale 2, so slot 1 glyphs advance 14 px against the default 7 px.
    f.fonts.push_back(UIFontData{1, 2.0f, 0xFF0000});
    TM m(TM::MultiLine, "", f, ImRect(0, 0, 400, 300));
    std::vector<TM::CharData> recs(4);
    for (int i = 0; i < 4; i++)
    {
        recs[i].ch = (uint8_t)('a' + i);
        recs[i].slot = i < 2 ? 0 : 1;
    }
    m.Set(recs);
    // The caret at 0 has no record before it and gets slot 0; the caret at 4 follows 'd' in slot
    // 1, so its 'x' is drawn at slot 1's scale.
    m.SetCarets({0, 4});
    m.InsertOrReplace("x");
    ASSERT_EQ(m.GetText(), "xabcdx");
    EXPECT_EQ(m.chars[0].slot, 0);
    EXPECT_EQ(m.chars[5].slot, 1);
    EXPECT_FLOAT_EQ(m.chars[5].advance, 14.0f);
}

TEST_F(TextMapEdit, MultiInsertOrReplace)
{
    auto m = Map("0123456789");
    m->SetCarets({5});
    m->changed = 0;
    std::vector<TM::Edit> none;
    // An empty edit list must not count as a change.
    m->MultiInsertOrReplace(none);
    EXPECT_EQ(m->changed, 0);

    // The edits come unsorted. Trace for the caret at 5: removing 1..3 takes it to 3, and the "ab"
    // inserted there moves it to 5 again.
    std::vector<TM::Edit> edits = {{8, 9, "X"}, {1, 3, ""}, {5, 5, "ab"}};
    m->MultiInsertOrReplace(edits);
    EXPECT_EQ(m->GetText(), "034ab567X9");
    EXPECT_EQ(Carets(*m), std::vector<int>({5})) << "a caret at an insertion point ends after it";
    EXPECT_EQ(m->changed, 1);
}

TEST_F(TextMapEdit, NestNewlineCopiesIndentation)
{
    auto m = Map("    if x {");
    m->nestChars = {'{'};
    // Caret 10 is after '{', so the new line copies the four spaces and adds a tab: 10+1+4+1 = 16.
    m->SetCarets({10});
    m->NestNewline();
    EXPECT_EQ(m->GetText(), "    if x {\n    \t");
    EXPECT_EQ(Carets(*m), std::vector<int>({16}));

    auto top = Map("{abc");
    top->nestChars = {'{'};
    top->SetCarets({0});
    top->NestNewline();
    EXPECT_EQ(top->GetText(), "\n{abc");

    // Each caret keeps its own line's indentation.
    auto two = Map("\tx\n  y");
    // No line holds ':', so each caret gets only a line break and its own line's leading
    // whitespace.
    two->nestChars = {':'};
    two->SetCarets({2, 6});
    two->NestNewline();
    EXPECT_EQ(two->GetText(), "\tx\n\t\n  y\n  ");
}

TEST_F(TextMapEdit, TabIndentRewritesIndentationAsTabs)
{
    struct Case
    {
        const char* text;
        bool indent;
        const char* result;
    } cases[] = {
        {"  x", true, "\tx"},     {"\tx", true, "\t\tx"}, {"  x", false, "x"},
        {"     x", false, "\tx"}, {"\tx", false, "x"},    {"x", false, "x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto m = Map(c.text);
        m->SetCarets({(int)std::string(c.text).size()});
        m->TabIndent(c.indent);
        EXPECT_EQ(m->GetText(), c.result);
        EXPECT_EQ(m->CaretOf(m->selections[0]), (int)std::string(c.result).size())
            << "caret stays at line end";
    }

    // From the start of line 2 to the start of line 4: lines 2, 3 and 4.
    auto m = Map("a\nb\nc\nd\ne");
    // Index 2 starts "b" and 6 starts "d". After indenting, the start stays at 2 while the end
    // moves past the two tabs inserted before it: 6+2 = 8.
    m->SetSelection({{2, 6}});
    m->TabIndent(true);
    EXPECT_EQ(m->GetText(), "a\n\tb\n\tc\n\td\ne");
    EXPECT_EQ(m->selections[0].start, 2);
    EXPECT_EQ(m->selections[0].end, 8);

    // A selection reaching the terminator is clamped before it.
    auto last = Map("ab");
    last->SetSelection({{0, 2}});
    last->TabIndent(false);
    // maxI is the last index a selection may reach.
    EXPECT_LE(last->selections[0].end, last->maxI);
}

TEST_F(TextMapEdit, QuotesPairAndStepOverPerCaret)
{
    auto m = Map("say", TM::Code);
    // In Code mode a quote typed at a caret inserts a pair and leaves the caret between them; the
    // next quote steps over the closing one.
    m->SetCarets({3});
    m->QuoteSelection('"');
    EXPECT_EQ(m->GetText(), "say\"\"");
    EXPECT_EQ(Carets(*m), std::vector<int>({4}));
    m->QuoteSelection('"');
    EXPECT_EQ(m->GetText(), "say\"\"");
    EXPECT_EQ(Carets(*m), std::vector<int>({5}));

    auto a = Map("it", TM::Code);
    a->SetCarets({2});
    // An apostrophe after a word inserts one quote, not a pair.
    a->QuoteSelection('\'');
    EXPECT_EQ(a->GetText(), "it'");

    // Two carets that decide differently: a pair on the first line, one quote on the second.
    auto two = Map("a\n\"b", TM::Code);
    // Carets end at 1+1 = 2 and at 4+2+1 = 7, the second moved by the pair inserted before it.
    two->SetCarets({1, 4});
    two->QuoteSelection('"');
    EXPECT_EQ(two->GetText(), "a\"\"\n\"b\"");
    EXPECT_EQ(Carets(*two), std::vector<int>({2, 7}));

    auto wrap = Map("x abc y", TM::Code);
    wrap->SetSelection({{2, 5}});
    wrap->QuoteSelection('"');
    EXPECT_EQ(wrap->GetText(), "x \"abc\" y");
    // Wrapping leaves the caret after the closing quote.
    EXPECT_EQ(Carets(*wrap), std::vector<int>({7}));
}

TEST_F(TextMapEdit, BracketsPairWrapAndStepOverPerCaret)
{
    auto m = Map("abc", TM::Code);
    m->SetSelection({{0, 3}});
    m->BracketSelection('(');
    EXPECT_EQ(m->GetText(), "(abc)");
    EXPECT_EQ(Carets(*m), std::vector<int>({5}));

    auto p = Map("f", TM::Code);
    p->SetCarets({1});
    p->BracketSelection('[');
    EXPECT_EQ(p->GetText(), "f[]");
    EXPECT_EQ(Carets(*p), std::vector<int>({2}));

    // Line one holds an unmatched '(' before its caret, line two does not.
    auto two = Map("(x)\ny)", TM::Code);
    // Caret 2 sits before the ')' of "(x)" and steps over it to 3; caret 5 on "y)" gets a new ')'
    // and ends at 6.
    two->SetCarets({2, 5});
    two->BracketSelection(')');
    EXPECT_EQ(two->GetText(), "(x)\ny))");
    EXPECT_EQ(Carets(*two), std::vector<int>({3, 6}));
}

TEST_F(TextMapEdit, UndoThenRedoRestoresTextAndCarets)
{
    auto m = Map("hello world");
    m->recordHistory = true;
    m->SetSelection({{0, 5}, {6, 11}});
    // Emptied so the single InsertOrReplace below is the only recorded step.
    m->doHistory.clear();
    m->undoHistory.clear();
    m->InsertOrReplace("X");
    ASSERT_EQ(m->GetText(), "X X");
    ASSERT_EQ(m->doHistory.size(), 1u) << "one keystroke, one step";
    std::vector<int> after = Carets(*m);

    // Runs the whole undo list, which restores both the text and the two original selection
    // ranges.
    m->ExecuteUndoActions(m->undoHistory);
    EXPECT_EQ(m->GetText(), "hello world");
    EXPECT_EQ(m->GetSelection(), (std::vector<std::pair<int, int>>{{0, 5}, {6, 11}}));

    m->ExecuteDoActions(m->doHistory);
    EXPECT_EQ(m->GetText(), "X X");
    EXPECT_EQ(Carets(*m), after);

    // Several edits undone in reverse order.
    m->InsertOrReplace("yz");
    m->TabIndent(true);
    ASSERT_EQ(m->GetText(), "\tXyz Xyz");
    m->ExecuteUndoActions(m->undoHistory);
    EXPECT_EQ(m->GetText(), "hello world");
}

TEST_F(TextMapEdit, ExecutorsNeverWritePastTheTerminator)
{
    auto m = Map("abc");
    TM::ActionData step;
    TM::CharData x;
    x.ch = 'x';
    step.actions.push_back({4, -1, {x}});  // one past the terminator
    step.actions.push_back({1, 4, {}});    // would take the terminator
    // The caret entry lies beyond the text as well; after execution it must sit on maxI.
    step.carets.push_back({9, 9, 9, true});
    m->ExecuteDoActions({step});
    EXPECT_EQ(m->GetText(), "a");
    EXPECT_EQ(m->chars.back().textIndex, -1);
    EXPECT_EQ(m->selections[0].end, m->maxI);
}

}  // namespace
