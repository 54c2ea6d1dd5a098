// The single-line text input of the UI context: key handling, mouse, drawing, start and end.
#include "support/UITestSupport.h"
#include "support/text_support.h"

#include "uilib/UILibInput.h"

#include <gtest/gtest.h>

using namespace UILib;

namespace
{

// Each test gets its own headless UI context, fake clock and in-memory clipboard, and the
// clipboard helpers read and write `clipboard.Text` here. That is why the Ctrl+X case can be
// checked after the table has run.
struct SingleInput : ::testing::Test
{
    UITest::UIHeadless ui{2};
    UITest::FakeClock clock;
    UITest::MemoryClipboard clipboard;

    // `text` is what `UIGetKeyInput` returns. `caret`, `selectionEnd`, `keyHandled` and `focused`
    // are the in/out values it updates in place.
    struct Result
    {
        std::string text;
        int caret, selectionEnd, keyHandled;
        bool focused;
    };
    // One frame with a pressed key (or a typed character when key is 0).
    Result Run(const std::string& text, int caret, int selectionEnd, int key, int typed = 0,
               bool ctrl = false, bool shift = false)
    {
        // Modifiers are set before the press so the key is read with them in the same frame.
        UILibIS->Ctrl = ctrl;
        UILibIS->Shift = shift;
        if (key) ui.KeyPress(key);
        if (typed) ui.TypeChar(typed);
        ui.BeginFrame();
        // `keyHandled` starts at -7 so a call that never writes it shows up. `focused` starts true
        // so Enter's switch to false is visible.
        Result r{"", caret, selectionEnd, -7, true};
        r.text = UIGetKeyInput(text, r.caret, r.selectionEnd, r.keyHandled, r.focused);
        ui.EndFrame();
        // Releasing the key and running one empty frame makes the next `Run`'s press a fresh one
        // rather than a held, repeating key.
        if (key) ui.KeyRelease(key);
        ui.BeginFrame();
        ui.EndFrame();
        UILibIS->Ctrl = UILibIS->Shift = false;
        return r;
    }
};

// Key numbers are GLFW codes: 259 backspace, 261 delete, 262/263 right/left, 268/269 home/end, 256
// escape. A selection is the range between caret and `selectionEnd` in either order. For example,
// caret 1 and end 3 in "hello" replace "el" with X, giving "hXlo" with the caret at 2 and no
// selection (-1).
TEST_F(SingleInput, KeyTable)
{
    struct Case
    {
        const char* name;
        std::string text;
        int caret, sel, key, typed;
        bool ctrl;
        std::string result;
        int newCaret, newSel, handled;
    } cases[] = {
        {"type into selection", "hello", 1, 3, 0, 'X', false, "hXlo", 2, -1, 1},
        {"type into reversed selection", "hello", 3, 1, 0, 'X', false, "hXlo", 2, -1, 1},
        {"type at caret", "hello", 5, -1, 0, '!', false, "hello!", 6, -1, 1},
        {"backspace selection", "hello", 1, 3, 259, 0, false, "hlo", 1, -1, 1},
        {"backspace at start", "hello", 0, -1, 259, 0, false, "hello", 0, -1, 1},
        {"backspace selection at start", "hello", 0, 2, 259, 0, false, "llo", 0, -1, 1},
        {"backspace", "hello", 5, -1, 259, 0, false, "hell", 4, -1, 1},
        {"delete does nothing", "hello", 2, -1, 261, 0, false, "hello", 2, -1, 0},
        {"right at end", "ab", 2, -1, 262, 0, false, "ab", 2, -1, 1},
        {"left at start", "ab", 0, -1, 263, 0, false, "ab", 0, -1, 1},
        {"right in selection", "abcdef", 2, 5, 262, 0, false, "abcdef", 3, 5, 1},
        {"home", "abcdef", 4, 5, 268, 0, false, "abcdef", 0, -1, 1},
        {"end", "abcdef", 1, -1, 269, 0, false, "abcdef", 6, -1, 1},
        {"ctrl+a on empty", "", 0, -1, 'A', 0, true, "", 0, 0, 0},
        {"ctrl+x", "abcdef", 1, 3, 'X', 0, true, "adef", 1, -1, 1},
        {"ctrl+c without selection", "abc", 1, -1, 'C', 0, true, "abc", 1, -1, 0},
        {"printable key", "abc", 1, -1, 'Q', 0, false, "abc", 1, -1, 1},
        {"escape", "abc", 1, -1, 256, 0, false, "abc", 1, -1, 0},
    };
    // Cases share one UI context and run in order, so state a case leaves behind, such as the
    // clipboard, carries into later ones.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Result r = Run(c.text, c.caret, c.sel, c.key, c.typed, c.ctrl);
        EXPECT_EQ(r.text, c.result);
        EXPECT_EQ(r.caret, c.newCaret);
        EXPECT_EQ(r.selectionEnd, c.newSel);
        EXPECT_EQ(r.keyHandled, c.handled);
        EXPECT_TRUE(r.focused);
    }
    // Only the Ctrl+X case wrote the clipboard: it cut bytes 1 to 3 of "abcdef". Ctrl+C with no
    // selection wrote nothing.
    EXPECT_EQ(clipboard.Text, "bc");
}

TEST_F(SingleInput, EnterHidesTheCaretOnly)
{
    // 257 is Enter and 335 keypad Enter. Both drop the focus and report the key as not handled.
    Result r = Run("abc", 1, -1, 257);
    EXPECT_FALSE(r.focused);
    EXPECT_EQ(r.text, "abc");
    EXPECT_EQ(r.keyHandled, 0);
    r = Run("abc", 1, -1, 335);
    EXPECT_FALSE(r.focused);
}

TEST_F(SingleInput, PasteGoesThroughTheValidator)
{
    // The validator sees one character at a time and returns false to reject it.
    std::function<bool(unsigned int&)> noDigits = [](unsigned int& c) { return c < '0' || c > '9'; };
    std::string target = "xy";
    ASSERT_TRUE(
        UIInputTextInitFocus(&target, ImRect(10, 10, 210, 30), 0, 0, 1, "f", nullptr, nullptr, &noDigits));
    clipboard.Text = "a1";
    clipboard.HasText = true;
    // A paste containing any rejected character is dropped whole, not filtered down to "a".
    Result r = Run("xy", 1, -1, 'V', 0, true);
    EXPECT_EQ(r.text, "xy");
    EXPECT_EQ(r.keyHandled, 0);
    clipboard.Text = "ab";
    r = Run("xy", 1, -1, 'V', 0, true);
    EXPECT_EQ(r.text, "xaby");
    EXPECT_EQ(r.caret, 3);
    r = Run("xy", 1, -1, 0, '5');
    EXPECT_EQ(r.text, "xy") << "typed characters are validated too";
    clipboard.HasText = false;
    // With `HasText` false the paste does nothing, and the selection from 0 to 2 is not deleted.
    r = Run("xyz", 2, 0, 'V', 0, true);
    EXPECT_EQ(r.text, "xyz") << "a paste that brings no text leaves the selection";
    UIInputTextExitFocus(true);
}

// `RepeatKey` stores the character the key types, with Shift applied: keypad 0 and plus become '0'
// and '+'. Keypad Enter becomes 257, the Enter code.
TEST_F(SingleInput, ShiftedKeysRepeatAsTheirCharacter)
{
    struct Case
    {
        int key;
        bool shift;
        int remembered;
    } cases[] = {{'1', true, '!'},  {'/', true, '?'},  {'A', false, 'a'}, {'A', true, 'A'},
                 {320, false, '0'}, {334, false, '+'}, {335, false, 257}};
    for (const Case& c : cases)
    {
        Run("", 0, -1, c.key, 0, false, c.shift);
        EXPECT_EQ(UILibCTX->RepeatKey, c.remembered) << c.key;
    }
}

TEST_F(SingleInput, StartAndEnd)
{
    std::string target = "old";
    int exits = 0;
    bool allowExit = true;
    std::function<bool(bool)> onExit = [&](bool)
    {
        exits++;
        return allowExit;
    };
    ASSERT_TRUE(
        UIInputTextInitFocus(&target, ImRect(10, 10, 210, 30), 0, 0, 1, "a", nullptr, &onExit, nullptr));
    EXPECT_EQ(UIInputTextGetFocusHandle(), &target);
    UILibCTX->InputString = "edited";

    allowExit = false;
    // When the exit callback refuses, the edited text is not written back and the input keeps its
    // focus.
    EXPECT_FALSE(UIInputTextExitFocus(true));
    EXPECT_EQ(target, "old");
    EXPECT_EQ(UIInputTextGetFocusHandle(), &target);

    allowExit = true;
    // An accepted exit copies `InputString` into the target, clears the focus handle and resets
    // the selection end to -1.
    EXPECT_TRUE(UIInputTextExitFocus(true));
    EXPECT_EQ(target, "edited");
    EXPECT_EQ(UIInputTextGetFocusHandle(), nullptr);
    EXPECT_EQ(UILibCTX->InputSelectionEnd, -1);
    target = "untouched";
    // Exiting with nothing focused still returns true and leaves the target untouched.
    EXPECT_TRUE(UIInputTextExitFocus(true));
    EXPECT_EQ(target, "untouched");

    std::function<bool()> refuse = [] { return false; };
    // A start callback that returns false stops the input from taking focus at all.
    EXPECT_FALSE(
        UIInputTextInitFocus(&target, ImRect(10, 10, 210, 30), 0, 0, 1, "b", &refuse, &onExit, nullptr));
    EXPECT_EQ(UIInputTextGetFocusHandle(), nullptr);
    EXPECT_EQ(target, "untouched");

    // Starting a second input writes the first one's text back.
    std::string first = "one", second = "two";
    ASSERT_TRUE(
        UIInputTextInitFocus(&first, ImRect(10, 10, 210, 30), 0, 0, 1, "1", nullptr, nullptr, nullptr));
    UILibCTX->InputString = "ONE";
    ASSERT_TRUE(
        UIInputTextInitFocus(&second, ImRect(10, 10, 210, 30), 0, 0, 1, "2", nullptr, nullptr, nullptr));
    EXPECT_EQ(first, "ONE");
    EXPECT_EQ(UILibCTX->InputString, "two");
    UIInputTextExitFocus(true);
}

TEST_F(SingleInput, ClickThenDoubleClickSelectsWord)
{
    std::string target = "alpha beta";
    ASSERT_TRUE(
        UIInputTextInitFocus(&target, ImRect(10, 10, 210, 30), 0, 0, 1, "w", nullptr, nullptr, nullptr));
    // With 7 px glyphs from the left edge at 10, x = 67 lies 1 px into glyph 8, so the caret goes
    // to 8.
    ui.MouseMove(10 + 7 * 8 + 1, 20);
    ui.MouseDown();
    ui.BeginFrame();
    UIDrawTextInput();
    ui.EndFrame();
    EXPECT_EQ(UILibCTX->InputCaret, 8);
    ui.MouseUp();
    ui.BeginFrame();
    UIDrawTextInput();
    ui.EndFrame();

    ui.MouseMove(10 + 7 * 2 + 1, 20);
    ui.MouseDown();
    ui.BeginFrame();
    UIDrawTextInput();
    ui.EndFrame();
    ui.MouseUp();
    // The double-click flag set after the mouse-up makes the next draw select the word under the
    // mouse, "alpha" (0 to 5), and clear the flag.
    UILibIS->DoubleClick = true;
    ui.BeginFrame();
    UIDrawTextInput();
    ui.EndFrame();
    EXPECT_EQ(UILibCTX->InputCaret, 0);
    EXPECT_EQ(UILibCTX->InputSelectionEnd, 5);
    EXPECT_FALSE(UILibIS->DoubleClick);
    UIInputTextExitFocus(true);
}

TEST_F(SingleInput, PasswordShowsOneStarPerByte)
{
    auto vertices = [&](const std::string& text)
    {
        std::string target = text;
        UIInputTextInitFocus(&target, ImRect(10, 10, 210, 30), 0, 0, 2, "p", nullptr, nullptr, nullptr);
        ui.BeginFrame();
        int mark = ui.VtxCount();
        UIDrawPasswordInput();
        int n = ui.VtxCount() - mark;
        ui.EndFrame();
        UIInputTextExitFocus(true);
        return n;
    };
    int one = vertices("x");
    int three = vertices("x\xC3\xA9");
    // "x" is one byte and "x" plus é is three. Each star is a quad of 4 vertices, so the two extra
    // bytes add 8 vertices.
    EXPECT_EQ(three - one, 2 * 4) << "a two-byte character shows two stars";
}

TEST_F(SingleInput, OnlyTheFirstDrawOfAFrameHandlesAndDraws)
{
    std::string target = "ab";
    UIInputTextInitFocus(&target, ImRect(10, 10, 210, 30), 0, 0, 1, "d", nullptr, nullptr, nullptr);
    UILibCTX->InputCaret = 2;
    ui.TypeChar('c');
    ui.BeginFrame();
    UIDrawTextInput();
    int afterFirst = ui.VtxCount();
    // The typed 'c' was already handled and drawn by the first draw, so a second draw in the same
    // frame adds nothing.
    UIDrawPasswordInput();
    EXPECT_EQ(ui.VtxCount(), afterFirst);
    ui.EndFrame();
    EXPECT_EQ(UILibCTX->InputString, "abc");
    EXPECT_EQ(UILibCTX->InputKeyHandled, 0) << "cleared at the end of the frame";

    // Ctrl+A on an empty text: the same frame's drawing turns the empty selection into none.
    UILibCTX->InputString.clear();
    UILibCTX->InputCaret = 0;
    UILibIS->Ctrl = true;
    ui.KeyPress('A');
    ui.BeginFrame();
    UIDrawTextInput();
    ui.EndFrame();
    UILibIS->Ctrl = false;
    EXPECT_EQ(UILibCTX->InputSelectionEnd, -1);
    UIInputTextExitFocus(true);
    // The exit writes the emptied input text back into the target.
    EXPECT_EQ(target, "");
}

}  // namespace
