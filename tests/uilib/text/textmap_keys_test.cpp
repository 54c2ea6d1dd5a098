// Text map keyboard: typed characters, repeat timing, navigation per mode, clipboard keys.
#include "support/UITestSupport.h"
#include "support/text_support.h"

#include "uilib/UITextMap.h"

#include <gtest/gtest.h>

using namespace UILib;
using UITest::TextFormat;
using TM = UITextMap;

namespace
{

// Key codes the headless UI accepts in KeyPress; Escape's value 256 is also the one vetoed in the
// focus test below.
enum
{
    Esc = 256,
    Enter = 257,
    Tab = 258,
    Bksp = 259,
    Del = 261,
    Right = 262,
    Left = 263,
    Down = 264,
    Up = 265,
    Home = 268,
    End = 269
};

struct TextMapKeys : ::testing::Test
{
    UITest::UIHeadless ui{2};
    UITest::FakeClock clock;
    UITest::MemoryClipboard clipboard;
    ImRect box{10, 10, 410, 310};
    // Rebuilt by each Make call, so one test can try several texts and modes in turn.
    std::unique_ptr<TM> map;

    void Make(const std::string& text, TM::ModeType mode = TM::MultiLine)
    {
        map = std::make_unique<TM>(mode, text, TextFormat(), box);
        // An unfocused map ignores typing and keys, so every map starts focused with one caret at
        // 0.
        map->focused = true;
        map->SetCarets({0});
    }
    // Keys and typed characters take effect while the map draws inside a frame.
    void Frame()
    {
        ui.BeginFrame();
        map->Draw(box, box);
        ui.EndFrame();
    }
    // One key press and release, with modifiers held for both frames.
    void Key(int key, bool ctrl = false, bool shift = false)
    {
        // Modifiers are set before the press and cleared only after the release frame, so both
        // frames see the same state.
        UILibIS->Ctrl = ctrl;
        UILibIS->Shift = shift;
        ui.KeyPress(key);
        Frame();
        ui.KeyRelease(key);
        Frame();
        UILibIS->Ctrl = UILibIS->Shift = false;
        // Spaces successive presses half a second apart on the fake clock.
        clock.Advance(0.5);
    }
    void Type(const std::string& s)
    {
        for (char c : s)
        {
            // One frame per character, so each one is handled in its own frame.
            ui.TypeChar((unsigned char)c);
            Frame();
        }
    }
    // Reads the last selection, which is the only one in most tests here.
    int Caret() { return map->CaretOf(map->selections.back()); }
};

TEST_F(TextMapKeys, UnfocusedMapIgnoresKeys)
{
    Make("abc");
    map->focused = false;
    Type("x");
    Key(Right);
    EXPECT_EQ(map->GetText(), "abc");
    EXPECT_EQ(Caret(), 0);
}

TEST_F(TextMapKeys, TypingInsertsAndConsumesTheKey)
{
    Make("abc");
    map->SetCarets({1, 3});
    Type("xy");
    // Each of the carets 1 and 3 receives "xy": "a" + "xy" + "bc" + "xy".
    EXPECT_EQ(map->GetText(), "axybcxy");
    EXPECT_EQ(map->changed, 1);

    bool asked = false;
    // Returning false drops the character; writing to c changes the one inserted, so 'q' vanishes
    // and 'u' arrives as 'U' at both carets.
    map->ValidateKey = [&](unsigned int& c)
    {
        asked = true;
        if (c == 'q') return false;
        if (c == 'u') c = 'U';
        return true;
    };
    Type("qu");
    EXPECT_TRUE(asked);
    EXPECT_EQ(map->GetText(), "axyUbcxyU");
}

TEST_F(TextMapKeys, HeldKeyRepeatsAfterDelayThenFast)
{
    Make("0123456789");
    ui.KeyPress(Right);
    Frame();
    EXPECT_EQ(Caret(), 1) << "moves in the frame the key goes down";
    // The clock reaches 0.1, 0.2, 0.22, 0.23, 0.24 and 0.27 s, and the caret reads 1, 2, 2, 3, 3,
    // 4: the first repeat waits 0.2 s, later ones come at shorter steps.
    struct Step
    {
        double advance;
        int caret;
    } steps[] = {{0.1, 1}, {0.1, 2}, {0.02, 2}, {0.01, 3}, {0.01, 3}, {0.03, 4}};
    for (const Step& s : steps)
    {
        clock.Advance(s.advance);
        Frame();
        EXPECT_EQ(Caret(), s.caret);
    }
    ui.KeyRelease(Right);
    Frame();
    ui.KeyPress(Right);
    Frame();
    EXPECT_EQ(Caret(), 5);
    clock.Advance(0.1);
    Frame();
    EXPECT_EQ(Caret(), 5) << "a new press starts with the 0.2 s delay again";
}

TEST_F(TextMapKeys, HorizontalMovesAndSelections)
{
    Make("abcdefghij");
    Key(Left, false, true);
    EXPECT_EQ(map->GetSelection()[0], std::make_pair(0, 0));
    EXPECT_FLOAT_EQ(map->offsetX, 0.0f);

    map->SetCarets({2});
    for (int i = 0; i < 4; i++) Key(Right, false, true);
    EXPECT_EQ(map->GetSelection()[0], std::make_pair(2, 6));
    // Left without Shift collapses a selection to its start, and Right collapses it to its end,
    // without stepping one more place.
    Key(Left);
    EXPECT_EQ(map->GetSelection()[0], std::make_pair(2, 2));
    map->SetSelection({{2, 6}});
    Key(Right);
    EXPECT_EQ(map->GetSelection()[0], std::make_pair(6, 6));
    map->SetSelection({{2, 6}});
    // The caret is at the selection's end, so Shift+Left shrinks 2..6 to 2..5.
    Key(Left, false, true);
    EXPECT_EQ(map->GetSelection()[0], std::make_pair(2, 5));

    map->SetCarets({10});
    Key(Right);
    EXPECT_EQ(Caret(), 10) << "stays on the terminator";
}

TEST_F(TextMapKeys, WordJumps)
{
    Make("foo bar");
    // Ctrl+Right stops at word ends (3, then 7) and Ctrl+Left at word starts (4, then 0).
    Key(Right, true);
    EXPECT_EQ(Caret(), 3);
    Key(Right, true);
    EXPECT_EQ(Caret(), 7);
    Key(Left, true);
    EXPECT_EQ(Caret(), 4);
    Key(Left, true);
    EXPECT_EQ(Caret(), 0);
}

TEST_F(TextMapKeys, VerticalHomeAndEnd)
{
    Make("abc\n   xyz\nq");
    map->SetCarets({2});
    // The second line starts at 4, so column 2 maps to 6; the third line "q" is shorter, so the
    // next Down lands on the terminator at 12.
    Key(Down);
    EXPECT_EQ(Caret(), 6);
    Key(Down);
    EXPECT_EQ(Caret(), 12) << "past the last line's end: its terminator";
    Key(Down);
    EXPECT_EQ(Caret(), 12);
    map->SetCarets({1});
    Key(Up);
    EXPECT_EQ(Caret(), 0);

    map->SetCarets({9});
    // Index 7 is the first non-blank of "   xyz" (4+3); a second Home stays there.
    Key(Home);
    EXPECT_EQ(Caret(), 7) << "first non-blank";
    Key(Home);
    EXPECT_EQ(Caret(), 7);
    Key(End, false, true);
    EXPECT_EQ(map->GetSelection()[0], std::make_pair(7, 10));
}

TEST_F(TextMapKeys, DeleteAndBackspace)
{
    Make("ab");
    Key(Bksp);
    EXPECT_EQ(map->GetText(), "ab");
    map->SetCarets({2});
    Key(Del);
    EXPECT_EQ(map->GetText(), "ab");
    Key(Bksp);
    EXPECT_EQ(map->GetText(), "a");

    // In Code mode, backspace between "()" removes both brackets; MultiLine removes only '('.
    Make("f()", TM::Code);
    map->SetCarets({2});
    Key(Bksp);
    EXPECT_EQ(map->GetText(), "f");
    Make("f()", TM::MultiLine);
    map->SetCarets({2});
    Key(Bksp);
    EXPECT_EQ(map->GetText(), "f)");
}

TEST_F(TextMapKeys, CopyJoinsNonEmptyRangesOnly)
{
    Make("one two three");
    clipboard.Text = "before";
    clipboard.HasText = true;

    map->SetCarets({1, 5});
    Key('C', true);
    EXPECT_EQ(clipboard.Writes, 0) << "nothing selected: the clipboard keeps its text";
    EXPECT_EQ(clipboard.Text, "before");

    map->SetSelection({{0, 0}, {4, 7}});
    Key('C', true);
    EXPECT_EQ(clipboard.Text, "two") << "no line feed for the bare caret before it";

    // Ranges are joined in text order with a line feed, and {1, 2} inside {0, 3} adds nothing.
    map->SetSelection({{8, 13}, {0, 3}, {1, 2}});
    Key('C', true);
    EXPECT_EQ(clipboard.Text, "one\nthree");

    map->SetSelection({{0, 5}, {4, 7}});
    Key('C', true);
    EXPECT_EQ(clipboard.Text, "one two") << "overlapping selections copy once";
}

TEST_F(TextMapKeys, ReadOnlyMovesSelectsAndCopiesButNeverEdits)
{
    Make("alpha beta", TM::ReadOnly);
    clipboard.Text = "PASTE";
    clipboard.HasText = true;
    Type("x");
    Key(Bksp);
    Key(Enter);
    Key(Tab);
    Key('V', true);
    EXPECT_EQ(map->GetText(), "alpha beta");

    // Ctrl+Shift+Right selects up to the end of the first word.
    Key(Right, true, true);
    EXPECT_EQ(map->GetSelection()[0], std::make_pair(0, 5));
    // In ReadOnly mode Ctrl+X copies but leaves the text.
    Key('X', true);
    EXPECT_EQ(clipboard.Text, "alpha");
    EXPECT_EQ(map->GetText(), "alpha beta");
    Key('A', true);
    EXPECT_EQ(map->GetSelection()[0], std::make_pair(0, 10));
    Key('C', true);
    EXPECT_EQ(clipboard.Text, "alpha beta");
}

TEST_F(TextMapKeys, CutAndPaste)
{
    Make("alpha beta");
    clipboard.Text = "XY";
    clipboard.HasText = true;
    map->SetSelection({{0, 6}});
    Key('X', true);
    EXPECT_EQ(map->GetText(), "beta");
    EXPECT_EQ(clipboard.Text, "alpha ");
    map->SetCarets({4});
    // The cut replaced the clipboard's "XY", so the paste inserts "alpha ".
    Key('V', true);
    EXPECT_EQ(map->GetText(), "betaalpha ");
    clipboard.HasText = false;
    map->SetSelection({{0, 4}});
    Key('V', true);
    EXPECT_EQ(map->GetText(), "betaalpha ") << "a paste that brings no text leaves the selection";
}

TEST_F(TextMapKeys, EnterTabAndIndentKeysPerMode)
{
    Make("ab", TM::SingleLine);
    map->SetCarets({1});
    Key(Tab);
    EXPECT_EQ(map->GetText(), "a\tb");
    // In SingleLine mode Tab inserts a tab, and Enter ends focus.
    Key(Enter);
    EXPECT_FALSE(map->focused) << "Enter ends a single-line map's focus";

    Make("ab\ncd");
    map->SetSelection({{0, 1}});
    Key(Tab);
    EXPECT_EQ(map->GetText(), "\tb\ncd") << "a selection inside one line is replaced by a tab";
    map->SetSelection({{1, 4}});
    // Indices 1 to 4 reach from "b" into "cd", so both lines get a tab.
    Key(Tab);
    EXPECT_EQ(map->GetText(), "\t\tb\n\tcd") << "a selection over two lines indents both";
    Key('[', true);
    EXPECT_EQ(map->GetText(), "\tb\ncd");
    // The second line has no indentation left, so only the first loses its tab.
    Key(Tab, false, true);
    EXPECT_EQ(map->GetText(), "b\ncd");
    map->SetCarets({1});
    Key(Enter);
    EXPECT_EQ(map->GetText(), "b\n\ncd");
}

TEST_F(TextMapKeys, CommentToggle)
{
    Make("  x", TM::Code);
    map->commentPrefix = "#";
    map->SetCarets({3});
    // The prefix goes after the indentation, followed by a space; toggling again removes both.
    Key('/', true);
    EXPECT_EQ(map->GetText(), "  # x");
    Key('/', true);
    EXPECT_EQ(map->GetText(), "  x");
    Make("  #x", TM::Code);
    map->commentPrefix = "#";
    // Make leaves the caret at 0, and a prefix with no space after it is still removed.
    Key('/', true);
    EXPECT_EQ(map->GetText(), "  x");
}

TEST_F(TextMapKeys, EscapeEndsFocusUnlessVetoed)
{
    Make("abc", TM::ReadOnly);
    Key(Esc);
    EXPECT_FALSE(map->focused);
    Make("abc", TM::MultiLine);
    // A ValidateKey that refuses Escape keeps focus.
    map->ValidateKey = [](unsigned int& k) { return k != 256; };
    Key(Esc);
    EXPECT_TRUE(map->focused);
    // With manageFocus off, Escape leaves focus alone even when ValidateKey allows it.
    map->manageFocus = false;
    map->ValidateKey = [](unsigned int&) { return true; };
    Key(Esc);
    EXPECT_TRUE(map->focused);
}

}  // namespace
