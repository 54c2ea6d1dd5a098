// Auto-hide of overlay pages under a fake clock, its balanced poll requests, and the delivery
// of page messages.
#include "support/PageFixture.h"
#include "uilib/UILibForm.h"

namespace
{

// Fixture with one pinned page "A" at (500, 100), 200 x 100, in overlay-right mode. The mouse
// starts away from it and one frame is drawn, so each test begins in the leave delay with one poll
// request already recorded.
struct AutoHide : PageFixture
{
    AutoHide()
    {
        Add("A", true, {500, 100}, {200, 100})->mode = Blocks::PageOverRight;
        ui.MouseMove(0, 700);
        Frame();  // first frame: shown, the mouse is away
    }
    // Requests counts every entry in polls, whatever its flag. Releases counts every posted
    // message, and in these tests each one is a SetPoll false.
    int Requests() const { return int(polls.size()); }
    int Releases() const { return int(posted.size()); }
};

// One scripted frame: the input to apply before it and the page-0 values expected after it.
struct Step
{
    double wait;  // seconds before the frame
    ImVec2 mouse;
    bool held;
    int state;
    glm::vec2 size;
    // Both counts are cumulative from the fixture's first frame, not per step.
    int requests, releases;  // poll requests and posted releases so far
};

// Each step advances the fake clock, sets the mouse position and button, and draws one frame. It
// then checks page 0's state, its size to 0.01 and both counts. SCOPED_TRACE(k) tags any failure
// with the step index.
void Play(AutoHide& t, const std::vector<Step>& steps)
{
    for (size_t k = 0; k < steps.size(); k++)
    {
        const Step& s = steps[k];
        SCOPED_TRACE(k);
        t.Wait(s.wait);
        t.ui.MouseMove(s.mouse.x, s.mouse.y);
        // The button is set on every step, so a step with held false releases a button held by the
        // previous step.
        s.held ? t.ui.MouseDown() : t.ui.MouseUp();
        t.Frame();
        const Blocks::PropertyPage& p = t.pages[0];
        EXPECT_EQ(p.autoHideState, s.state);
        EXPECT_NEAR(p.size.x, s.size.x, 0.01);
        EXPECT_NEAR(p.size.y, s.size.y, 0.01);
        EXPECT_EQ(t.Requests(), s.requests);
        EXPECT_EQ(t.Releases(), s.releases);
    }
}

// Near lies inside A's rectangle (500..700, 100..200); Away is far outside it.
const ImVec2 Away(0, 700), Near(510, 110);

}  // namespace

// Traced: at 0.4 s the page is still in the delay and at 0.6 s it is closing at full size. It then
// shrinks linearly over 0.2 s, so 0.1 s later it is 100 x 50, and by 0.85 s it is hidden with one
// release posted.
TEST_F(AutoHide, LeavesAfterTheDelayAndClosesInAFifthOfASecond)
{
    ASSERT_EQ(pages[0].autoHideState, Blocks::AutoLeaveDelay);
    // The fixture's first frame already asked for polling under the name "PPGAutoHide_A".
    ASSERT_EQ(polls, (std::vector<std::pair<std::string, bool>>{{"PPGAutoHide_A", true}}));
    Play(*this, {
                    {0.4, Away, false, Blocks::AutoLeaveDelay, {200, 100}, 1, 0},
                    {0.2, Away, false, Blocks::AutoClosing, {200, 100}, 1, 0},
                    {0.1, Away, false, Blocks::AutoClosing, {100, 50}, 1, 0},
                    {0.15, Away, false, Blocks::AutoHidden, {0, 0}, 1, 1},
                    {1.0, Away, false, Blocks::AutoHidden, {0, 0}, 1, 1},
                });
    EXPECT_EQ(posted[0].target, "PM");
    EXPECT_EQ(posted[0].message, "SetPoll");
    EXPECT_EQ(posted[0].args, (std::vector<std::string>{"PPGAutoHide_A", "false"}));
}

// Returning within the delay goes straight to AutoShown and posts the release at once, since
// nothing is left to animate.
TEST_F(AutoHide, ComingBackDuringTheDelayKeepsItShown)
{
    Play(*this, {
                    {0.3, Near, false, Blocks::AutoShown, {200, 100}, 1, 1},
                    {1.0, Near, false, Blocks::AutoShown, {200, 100}, 1, 1},
                });
}

// Both directions move 1000 px/s of width. Reopening from 100 x 50 reaches 150 x 75 after 0.05 s
// and is clamped to full within 0.06 s more. From hidden, the hover state leads to opening within
// 0.01 s, and each new cycle adds one poll request.
TEST_F(AutoHide, AnimationsReverseFromTheSizeReached)
{
    Play(*this, {
                    {0.6, Away, false, Blocks::AutoClosing, {200, 100}, 1, 0},
                    {0.1, Near, false, Blocks::AutoOpening, {100, 50}, 1, 0},      // halfway: reopen
                    {0.05, Near, false, Blocks::AutoOpening, {150, 75}, 1, 0},     // 0.1 + 0.05 of 0.2
                    {0.06, Near, false, Blocks::AutoShown, {200, 100}, 1, 1},      // full in 0.1 s
                    {0.6, Away, false, Blocks::AutoLeaveDelay, {200, 100}, 2, 1},  // delay restarts
                    {0.6, Away, false, Blocks::AutoClosing, {200, 100}, 2, 1},
                    {0.15, Away, false, Blocks::AutoClosing, {50, 25}, 2, 1},
                    {0.1, Away, false, Blocks::AutoHidden, {0, 0}, 2, 2},
                    {0.0, Near, false, Blocks::AutoHover, {0, 0}, 3, 2},
                    {0.01, Near, false, Blocks::AutoOpening, {0, 0}, 3, 2},
                    {0.05, Near, false, Blocks::AutoOpening, {50, 25}, 3, 2},
                    {0.0, Away, false, Blocks::AutoClosing, {50, 25}, 3, 2},  // leaves halfway: closes
                    {0.02, Away, false, Blocks::AutoClosing, {30, 15}, 3, 2},
                    {0.1, Away, false, Blocks::AutoHidden, {0, 0}, 3, 3},
                });
}

// A press over a hidden page keeps it hidden; only the release enters hover. Leaving then hides it
// again with no time passing.
TEST_F(AutoHide, AHeldButtonDoesNotRevealAHiddenPage)
{
    Play(*this, {
                    {0.6, Away, false, Blocks::AutoClosing, {200, 100}, 1, 0},
                    {0.3, Away, false, Blocks::AutoHidden, {0, 0}, 1, 1},
                    {0.1, {505, 105}, true, Blocks::AutoHidden, {0, 0}, 1, 1},
                    {0.1, {505, 105}, false, Blocks::AutoHover, {0, 0}, 2, 1},
                    {0.0, Away, false, Blocks::AutoHidden, {0, 0}, 2, 2},  // gone before the clock moved
                });
}

// A form whose focusIndex is 0, or activePage set to 0, keeps the page shown even after 5 s away.
// Clearing activePage restarts the delay at once, with a second poll request.
TEST_F(AutoHide, AFocusedFormOrAMoveKeepsItShown)
{
    Play(*this, {{0.3, Near, false, Blocks::AutoShown, {200, 100}, 1, 1}});
    pages[0].MakeNewForm(0)->focusIndex = 0;
    Play(*this, {{5, Away, false, Blocks::AutoShown, {200, 100}, 1, 1}});
    pages[0].DeletePPGForm();
    m.activePage = 0;
    Play(*this, {{5, Away, false, Blocks::AutoShown, {200, 100}, 1, 1}});
    m.activePage = -1;
    Play(*this, {{0, Away, false, Blocks::AutoLeaveDelay, {200, 100}, 2, 1}});
}

// Forced to AutoShown in floating mode, the page stays at full size and posts no release.
TEST_F(AutoHide, FloatingPagesAreNotAnimated)
{
    pages[0].mode = Blocks::PageFloating;
    pages[0].autoHideState = Blocks::AutoShown;
    Play(*this, {{5, Away, false, Blocks::AutoShown, {200, 100}, 1, 0}});
}

namespace
{

struct Messages : PageFixture
{
    // Records "page:message" for every handler call, across all pages, in call order.
    std::vector<std::string> seen;
    // Pages A, B, C, each claiming messages whose first argument is its name.
    Messages()
    {
        for (const char* n : {"A", "B", "C"})
            Add(n, true)->UpdateFunction =
                [this](Blocks::PropertyPage& p, std::string msg, std::vector<std::string> args)
            {
                seen.push_back(p.name + ":" + msg);
                // Claiming stops delivery to the pages after this one in the list.
                return !args.empty() && args[0] == p.name ? Blocks::PageMessageClaimed : 0;
            };
        // Drawn once, because a page not yet drawn receives nothing.
        Frame();
    }
};

}  // namespace

// "hello" goes to A, is claimed by B, and never reaches C. With no arguments nobody claims, so all
// three see "all".
TEST_F(Messages, DeliveredInListOrderUntilClaimed)
{
    m.SendPPGMessage("hello", {"B"});
    EXPECT_EQ(seen, (std::vector<std::string>{"A:hello", "B:hello"}));
    seen.clear();
    m.SendPPGMessage("all", {});
    EXPECT_EQ(seen, (std::vector<std::string>{"A:all", "B:all", "C:all"}));
}

TEST_F(Messages, APageNotYetDrawnDoesNotReceive)
{
    // D is added after the fixture's frame and so has never been drawn.
    Add("D", true)->UpdateFunction = [this](Blocks::PropertyPage&, std::string msg, std::vector<std::string>)
    {
        seen.push_back("D:" + msg);
        return 0;
    };
    m.SendPPGMessage("early", {"D"});
    EXPECT_EQ(seen, (std::vector<std::string>{"A:early", "B:early", "C:early"}));
}

TEST_F(Messages, TheQueueDrainsInOrderWithMessagesQueuedMeanwhile)
{
    // This handler replaces C's and claims every message. On "first" it queues "third" while the
    // queue is being drained.
    pages[2].UpdateFunction = [this](Blocks::PropertyPage&, std::string msg, std::vector<std::string>)
    {
        seen.push_back("C:" + msg);
        if (msg == "first") m.QueuePPGMessage("third", {"C"});
        return Blocks::PageMessageClaimed;
    };
    m.QueuePPGMessage("first", {"C"});
    m.QueuePPGMessage("second", {"A"});
    // Traced: "first" passes A and B and is claimed by C. "second" is claimed by A. The "third"
    // queued meanwhile is then delivered in the same call, and the queue ends empty.
    m.ProcessQueuedMessages();
    EXPECT_EQ(seen, (std::vector<std::string>{"A:first", "B:first", "C:first", "A:second", "A:third",
                                              "B:third", "C:third"}));
    EXPECT_TRUE(m.messages.empty());
}
