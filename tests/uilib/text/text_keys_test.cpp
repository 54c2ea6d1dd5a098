// Clipboard helpers over the in-memory back end, the shared key-repeat timer and its key
// readers, and word selection for the single-line input.
#include "support/UITestSupport.h"
#include "support/text_support.h"

#include "uilib/UIClipboard.h"

#include <gtest/gtest.h>

using namespace UILib;

namespace
{

struct KeyHelpers : ::testing::Test
{
    UITest::UIHeadless ui{1};
    UITest::FakeClock clock;
    UITest::MemoryClipboard clipboard;
    int Step(double seconds = 0.0)
    {
        clock.Advance(seconds);
        ui.BeginFrame();
        int d = UIGetKeyDirection();
        ui.EndFrame();
        return d;
    }
};

TEST_F(KeyHelpers, ClipboardTextAndSize)
{
    EXPECT_EQ(UIGetClipboard(), "");
    EXPECT_EQ(UIGetClipboardChars(), nullptr);
    EXPECT_EQ(UIClipboardSize(true), 0);
    UISetClipboard("a\r\nb");
    EXPECT_EQ(UIGetClipboard(), "a\r\nb");
    EXPECT_EQ(UIClipboardSize(false), 4);
    EXPECT_EQ(UIClipboardSize(true), 3);
    UISetClipboard(std::string("ab\0cd", 5));
    EXPECT_EQ(UIGetClipboard(), "ab") << "only the part before an embedded NUL";
}

TEST_F(KeyHelpers, NavigationKeyRepeat)
{
    ui.KeyPress(262);
    EXPECT_EQ(Step(), 0) << "fires in the press frame";
    EXPECT_EQ(Step(0.1), -1);
    EXPECT_EQ(Step(0.1), 0) << "again after 0.2 s";
    EXPECT_EQ(Step(0.02), -1);
    EXPECT_EQ(Step(0.01), 0) << "then every 0.03 s";
    EXPECT_EQ(Step(0.0), -1) << "never twice for the same moment";
    ui.KeyRelease(262);
    EXPECT_EQ(Step(), -1);
    ui.KeyPress(262);
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(Step(0.05), -1) << "a new press waits 0.2 s again";

    // Ctrl returns before the timer: it neither fires nor restarts it.
    UILibIS->Ctrl = true;
    EXPECT_EQ(Step(0.2), -1);
    UILibIS->Ctrl = false;
    EXPECT_EQ(Step(), 0) << "the delay counted on through the Ctrl frame";
    ui.KeyRelease(262);
    Step();
}

TEST_F(KeyHelpers, NavigationKeyCodes)
{
    struct Case
    {
        int key;
        int result;
    } cases[] = {{262, 0},  {263, 1},  {264, 2},  {265, 3},  {266, 4},  {267, 5}, {257, -5},
                 {335, -5}, {258, -4}, {256, -1}, {268, -1}, {269, -1}, {65, -1}};
    for (const Case& c : cases)
    {
        ui.KeyPress(c.key);
        EXPECT_EQ(Step(), c.result) << c.key;
        ui.KeyRelease(c.key);
        Step();
    }
}

TEST_F(KeyHelpers, UndoKeys)
{
    struct Case
    {
        int key;
        bool ctrl, shift;
        int result;
    } cases[] = {{'Z', true, false, 1},
                 {'Z', true, true, 2},
                 {'Y', true, false, 2},
                 {'Z', false, false, 0},
                 {'X', true, false, 0}};
    for (const Case& c : cases)
    {
        UILibIS->Ctrl = c.ctrl;
        UILibIS->Shift = c.shift;
        ui.KeyPress(c.key);
        ui.BeginFrame();
        EXPECT_EQ(GetUndoInput(), c.result) << (char)c.key << c.ctrl << c.shift;
        ui.EndFrame();
        ui.KeyRelease(c.key);
        Step();
    }
    UILibIS->Ctrl = UILibIS->Shift = false;
}

TEST(WordBetweenDelimiters, Table)
{
    struct Case
    {
        std::string text;
        int pos, end;
        int newPos, newEnd;
    } cases[] = {
        {"alpha beta", 2, -1, 0, 5},
        {"alpha beta", 7, -1, 6, 10},
        {"alpha beta", 5, -1, 6, 10},    // on the space: the word after it
        {"alpha beta", 10, -1, 10, -1},  // at the end: nothing
        {"ab.", 2, -1, 3, -1},           // on a last delimiter: moves past it only
        {"a,,b", 1, -1, 2, 4},           // the byte after a delimiter is taken even when it is one
        {"x(y+z)", 2, -1, 2, 3},
        {"a\xE9"
         "b c",
         1, -1, 0, 3},  // bytes above 127 are never delimiters
    };
    for (const Case& c : cases)
    {
        int pos = c.pos, end = c.end;
        UISelectBetweenDelim(c.text, pos, end);
        EXPECT_EQ(pos, c.newPos) << c.text << " @" << c.pos;
        EXPECT_EQ(end, c.newEnd) << c.text << " @" << c.pos;
    }
}

}  // namespace
