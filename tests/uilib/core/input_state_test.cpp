// The per-frame input step and the queries over the input record.
#include <gtest/gtest.h>

#include <cmath>

#include "uilib/UIInputState.h"

using namespace UILib;

namespace
{
// Each test points the input-state pointer at its own record and clears it afterwards, so the free
// query functions read is.
struct InputState : ::testing::Test
{
    InputStateData is;
    void SetUp() override { UISetInputStatePointer(&is); }
    void TearDown() override { UISetInputStatePointer(nullptr); }
    // Queued key events are pushed with type 1 for a press and 2 for a release.
    void Press(int key) { is.KeyEvents.push_back({1, key}); }
    void Release(int key) { is.KeyEvents.push_back({2, key}); }
    // Runs one frame's update, then checks the tracked key, the previous key, the state and the
    // held flag.
    void Expect(int key, int prev, int state, bool held)
    {
        UIInputUpdate();
        EXPECT_EQ(is.Key, key);
        EXPECT_EQ(is.PrevKey, prev);
        EXPECT_EQ(is.KeyState, state);
        EXPECT_EQ(is.KeyHeld, held);
    }
};
}  // namespace

// With no record set, the update and LogKeyState do nothing, and nothing is printed.
TEST_F(InputState, NoRecordDoesNothing)
{
    UISetInputStatePointer(nullptr);
    UIInputUpdate();
    testing::internal::CaptureStdout();
    LogKeyState("x");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// DragStart is true only in a press's first frame, and MouseRelease only in the frame the button
// goes up. MouseDownOrRelease covers either frame and is false again one frame later.
TEST_F(InputState, ClickInTwoFrames)
{
    is.Buttons[0].Down = true;
    UIInputUpdate();
    EXPECT_TRUE(DragStart());
    EXPECT_TRUE(MouseDown());
    EXPECT_FALSE(MouseRelease());
    UIInputUpdate();  // held
    EXPECT_FALSE(DragStart());
    EXPECT_TRUE(MouseDown());
    is.Buttons[0].Down = false;
    UIInputUpdate();
    EXPECT_TRUE(MouseRelease());
    EXPECT_FALSE(MouseDown());
    EXPECT_TRUE(MouseDownOrRelease(0));
    UIInputUpdate();
    EXPECT_FALSE(MouseDownOrRelease(0));
}

TEST_F(InputState, RightAndMiddleButtons)
{
    is.Buttons[1].Down = true;
    is.Buttons[2].Down = true;
    UIInputUpdate();
    EXPECT_TRUE(RightDragStart());
    EXPECT_TRUE(MiddleDragStart());
    EXPECT_TRUE(DragStartLR());
    EXPECT_TRUE(AnyMouseDown());
    EXPECT_TRUE(RightMouseDown() && MiddleMouseDown());
    EXPECT_FALSE(MouseDown());
    is.Buttons[1].Down = false;
    UIInputUpdate();
    EXPECT_TRUE(RightMouseRelease());
}

// One event is taken per frame: the press shows as state 1, then the release shows as state 2 with
// PrevKey 'A', and then all is idle.
TEST_F(InputState, KeyPressedAndReleasedBetweenFrames)
{
    Press('A');
    Release('A');
    Expect('A', 0, 1, true);
    Expect(0, 'A', 2, false);
    Expect(0, 0, 0, false);
    EXPECT_TRUE(is.KeyEvents.empty());
}

TEST_F(InputState, HeldKeyEndedBySecondPress)
{
    Press('A');
    Expect('A', 0, 1, true);
    // A key that stays down reports state 0 while remaining held.
    Expect('A', 'A', 0, true);  // held
    Press('B');
    Expect(0, 'A', 2, false);  // the press of B ends A...
    Expect('B', 0, 1, true);   // ...and starts B a frame later
    Release('B');
    Expect(0, 'B', 2, false);
}

TEST_F(InputState, ReleaseOfAnyKeyEndsTheTrackedKey)
{
    Press('A');
    Expect('A', 0, 1, true);
    Release('Z');
    Expect(0, 'A', 2, false);
    EXPECT_TRUE(is.KeyEvents.empty());
}

// Releases are dropped while no key is tracked. Then the press of C is taken, and its release
// waits in the queue for the next frame.
TEST_F(InputState, LoneReleasesAreDropped)
{
    Release('A');
    Release('B');
    Expect(0, 0, 0, false);
    EXPECT_TRUE(is.KeyEvents.empty());
    Release('A');
    Press('C');
    Release('C');
    Expect('C', 0, 1, true);
    EXPECT_EQ(is.KeyEvents.size(), 1u);
}

// FlushKeys empties the queue and the tracked key in one update, then resets itself.
TEST_F(InputState, FlushKeysClearsEverything)
{
    Press('A');
    UIInputUpdate();
    Press('B');
    Release('B');
    is.FlushKeys = true;
    Expect(0, 0, 0, false);
    EXPECT_TRUE(is.KeyEvents.empty());
    EXPECT_FALSE(is.FlushKeys);
}

// A chord typed faster than frames are drawn (Ctrl down, C down, C up, Ctrl up before the next
// frame): the frame that hands out the C must still see Ctrl down, and Ctrl ends up released.
TEST_F(InputState, ModifiersFollowTheEventsTakenFromTheQueue)
{
    const int ctrl = 341, c = 'C';
    // Each queued event carries its own modifiers; Ctrl and Shift follow the event just taken, not
    // the live keyboard.
    is.KeyEvents = {{1, ctrl, KeyModCtrl}, {1, c, KeyModCtrl}, {2, c, KeyModCtrl}, {2, ctrl, 0}};
    Expect(ctrl, 0, 1, true);
    EXPECT_TRUE(is.Ctrl);
    // The press of C ends the tracked Ctrl as any second press does, and C is handed out a frame
    // later.
    Expect(0, ctrl, 2, false);
    Expect(c, 0, 1, true);
    EXPECT_TRUE(is.Ctrl);
    EXPECT_FALSE(is.Shift);
    Expect(0, c, 2, false);
    // The last release of Ctrl finds no tracked key and is dropped, but its modifiers of 0 still
    // clear Ctrl.
    Expect(0, 0, 0, false);
    EXPECT_FALSE(is.Ctrl);
    EXPECT_TRUE(is.KeyEvents.empty());
}

TEST_F(InputState, FlushedModifierReleaseIsNotLost)
{
    is.KeyEvents = {{1, 340, KeyModShift}};
    UIInputUpdate();
    EXPECT_TRUE(is.Shift);
    is.KeyEvents = {{1, 'X', KeyModShift}, {2, 340, 0}};
    // Even when the queue is flushed, the Shift release's modifiers still clear Shift.
    is.FlushKeys = true;
    UIInputUpdate();
    EXPECT_FALSE(is.Shift);
}

// Each case moves the mouse by the given offset from its last position and checks whether
// DoubleClick survives the update. The delta always equals the offset.
TEST_F(InputState, DoubleClickClearedOnlyByRealMoves)
{
    struct
    {
        double dx, dy;
        bool kept;
    } cases[] = {{5, -5, true}, {1, 1, false}, {1, 0, true}, {-2, 0, false}, {0, 0, true}};
    for (const auto& c : cases)
    {
        is.DoubleClick = true;
        is.MousePos = {is.PrevMousePos.x + c.dx, is.PrevMousePos.y + c.dy};
        UIInputUpdate();
        EXPECT_EQ(DoubleClicked(), c.kept) << c.dx << "," << c.dy;
        EXPECT_EQ(GetMouseDelta().x, (float)c.dx);
    }
}

TEST_F(InputState, ScrollIsConsumedOnce)
{
    is.Scroll = -1.5f;
    EXPECT_TRUE(AnyScroll());
    // The scroll is returned once and then reads 0.
    EXPECT_EQ(GetMouseScroll(), -1.5f);
    EXPECT_EQ(GetMouseScroll(), 0.0f);
    EXPECT_FALSE(AnyScroll());
    // A NaN scroll still counts as scrolling.
    is.Scroll = NAN;
    EXPECT_TRUE(AnyScroll());
}

// A rect contains its minimum edges but not its maximum ones: (10, 20) is inside a rect starting
// there and outside rects ending there.
TEST_F(InputState, OverStateIsHalfOpen)
{
    is.MousePos = {10, 20};
    EXPECT_TRUE(GetOverState(ImRect(10, 20, 30, 40)));
    EXPECT_FALSE(GetOverState(ImRect(0, 0, 10, 20)));
    EXPECT_FALSE(GetOverState(ImRect(0, 0, 10, 40)));
    is.MousePos = {NAN, 5};
    // A NaN position is never over anything, however large the rect.
    EXPECT_FALSE(GetOverState(ImRect(-1e9f, -1e9f, 1e9f, 1e9f)));
}

TEST_F(InputState, LogKeyState)
{
    Press('A');
    UIInputUpdate();
    testing::internal::CaptureStdout();
    LogKeyState("frame");
    // The line is the label, the key as a character, then the previous key, state and held flag,
    // separated by tabs.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "frame\tA\t0\t1\t1\n");
}
