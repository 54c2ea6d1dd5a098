// Application messages drained at the start of a frame, and poll control.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/c_PipelineManager.h"
#include "foundation/ch_ThreadPool.h"
#include "pipeline_test_layout.h"

namespace
{

// Lets the tests reach two members of PipelineManager: AgeTimedPoll moves timedPollStart into the
// past, so the timed poll looks that many seconds old without sleeping, and SetBackEnd sets
// backEnd directly.
struct TestManager : AppCore::PipelineManager
{
    using PipelineManager::PipelineManager;
    void AgeTimedPoll(int seconds) { timedPollStart -= std::chrono::seconds(seconds); }
    // The tests below use 1 for the DirectX cases and 0 for the others.
    void SetBackEnd(int value) { backEnd = value; }
};

// Members are built in declaration order, which these need: app and pool come before pm, which
// takes app, and layout takes pm.
struct Messages : ::testing::Test
{
    AppCore::EngineAppState app;
    ch_ThreadPool pool{1};
    TestManager pm{"Test", app};
    PipelineTest::TestLayout layout{pm};
    PipelineTest::TestPane* panes[4];

    // Four panes are added as P0 to P3 over the same area, and the TUI test below relies on that
    // order.
    void SetUp() override
    {
        // The manager drains the pool set here, and TearDown clears it so no later test reaches a
        // pool that has been destroyed.
        SetTPOOL(&pool);
        for (int i = 0; i < 4; ++i)
            panes[i] = layout.AddPane("P" + std::to_string(i), ImVec2(0, 0), ImVec2(10, 10));
    }
    void TearDown() override { SetTPOOL(nullptr); }
    // Only puts the message on the pool's queue: nothing reaches a pane until
    // CheckThreadPoolMessages or RenderPipelines drains it.
    void Queue(const std::string& target, const std::string& message, std::vector<std::string> args = {})
    {
        pool.AddMsg(AppCore::AppMessage{target, message, args});
    }
};

}  // namespace

// With 10 queued, the first drain routes 6 and leaves 4, and the second routes those 4 for 10 in
// all.
TEST_F(Messages, AtMostSixAreRoutedPerFrame)
{
    for (int i = 0; i < 10; ++i) Queue("TUI", "m" + std::to_string(i));
    pm.CheckThreadPoolMessages();
    EXPECT_EQ(panes[0]->received.size(), 6u);
    EXPECT_EQ(pool.GetMsgCount(), 4);
    pm.CheckThreadPoolMessages();
    ASSERT_EQ(panes[0]->received.size(), 10u);
    EXPECT_EQ(panes[0]->received[9], "m9");  // in queue order
    EXPECT_EQ(pool.GetMsgCount(), 0);
}

// SKIP ends the drain after A and is removed, so B stays queued (count 1) and arrives only with
// the next drain.
TEST_F(Messages, SkipEndsTheBatchAndIsDropped)
{
    Queue("PPG", "A");
    Queue("SKIP", "");
    Queue("TUI", "B");
    int jobs = 0;
    pool.PushMainJob([&] { ++jobs; });
    pm.CheckThreadPoolMessages();
    EXPECT_EQ(layout.ppgMessages, std::vector<std::string>{"A"});
    EXPECT_TRUE(panes[0]->received.empty());
    EXPECT_EQ(jobs, 1);  // main-thread jobs run however draining ended
    EXPECT_EQ(pool.GetMsgCount(), 1);
    pm.CheckThreadPoolMessages();
    EXPECT_EQ(panes[0]->received, std::vector<std::string>{"B"});
    EXPECT_EQ(pool.GetMsgCount(), 0);
}

// A TUI message goes to the panes in order until one answers 2: P0 gets it, P1 gets it and answers
// 2, and P2 and P3 get nothing.
TEST_F(Messages, TuiStopsAtThePaneThatAnswersTwo)
{
    panes[1]->answer = 2;
    pm.SendAppMessage("TUI", "hello", {"x"});
    EXPECT_EQ(panes[0]->received.size(), 1u);
    EXPECT_EQ(panes[1]->received.size(), 1u);
    EXPECT_TRUE(panes[2]->received.empty());
    EXPECT_TRUE(panes[3]->received.empty());
    // Other targets and other "PM" commands are ignored.
    pm.SendAppMessage("Nobody", "hello", {});
    // An unknown PM command and a SetPoll with one argument both register no poll name.
    pm.SendAppMessage("PM", "Other", {"X", "true"});
    pm.SendAppMessage("PM", "SetPoll", {"X"});
    EXPECT_EQ(panes[0]->received.size(), 1u);
    EXPECT_TRUE(pm.GetPollNames().empty());
}

// The flag argument is compared with "true" exactly, so "TRUE" counts as a release and empties the
// list.
TEST_F(Messages, SetPollByMessageMeansOnOnlyForExactTrue)
{
    Queue("PM", "SetPoll", {"Anim", "true"});
    pm.CheckThreadPoolMessages();
    EXPECT_EQ(pm.GetPollNames(), std::vector<std::string>{"Anim"});
    EXPECT_TRUE(pm.continuousPoll);
    Queue("PM", "SetPoll", {"Anim", "TRUE"});
    pm.CheckThreadPoolMessages();
    EXPECT_TRUE(pm.GetPollNames().empty());
}

// Poll names are kept without duplicates and in request order, and a release removes only that
// name.
TEST_F(Messages, PollNames)
{
    EXPECT_FALSE(pm.continuousPoll);
    pm.SetPoll("X", true);
    pm.SetPoll("X", true);
    EXPECT_EQ(pm.GetPollNames().size(), 1u);
    pm.SetPoll("X", false);
    EXPECT_TRUE(pm.GetPollNames().empty());
    EXPECT_TRUE(pm.continuousPoll);  // the timed poll of the first 5 seconds still runs

    pm.SetPoll("X", true);
    pm.SetPoll("Y", false);  // never asked: polling stays on, list unchanged
    EXPECT_TRUE(pm.continuousPoll);
    EXPECT_EQ(pm.GetPollNames(), std::vector<std::string>{"X"});

    pm.SetPoll("A", true);
    pm.SetPoll("B", true);
    pm.SetPoll("A", false);
    EXPECT_EQ(pm.GetPollNames(), (std::vector<std::string>{"X", "B"}));
}

// The timed poll lasts 5 seconds from construction, and an empty name list turns polling off only
// once it has run out.
TEST_F(Messages, TimedPoll)
{
    pm.SetPoll("X", false);  // empty list within the first 5 s
    EXPECT_TRUE(pm.continuousPoll);
    pm.AgeTimedPoll(6);
    pm.SetPoll("X", false);
    EXPECT_FALSE(pm.continuousPoll);
    pm.SetPoll("X", true);
    pm.SetPoll("X", false);
    EXPECT_FALSE(pm.continuousPoll);  // last requester gone, timed poll over

    // SetTimedPoll only lengthens the timed poll: with 4 seconds left, 2 keeps 4, 10 raises it to
    // 10, and 0 then leaves 10.
    TestManager fresh("Fresh", app);
    fresh.AgeTimedPoll(1);  // 4 of 5 seconds remain
    fresh.SetTimedPoll(2);
    EXPECT_EQ(fresh.TimedPollRemaining(), 4);
    fresh.SetTimedPoll(10);
    EXPECT_EQ(fresh.TimedPollRemaining(), 10);
    fresh.SetTimedPoll(0);
    EXPECT_EQ(fresh.TimedPollRemaining(), 10);
}

// A release while the timed poll runs keeps polling on; once it has run out, the next frame
// ends polling unless a name still asks for it.
TEST(PollControl, FramesEndPollingWhenTheTimedPollRunsOut)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> held;  // names still asking
        int age;                        // seconds since start
        int backEnd;
        bool polling;  // after the frame
    } cases[] = {
        {"within the timed poll", {}, 2, 0, true},
        {"after it", {}, 6, 0, false},
        {"after it, a name still asks", {"Y"}, 6, 0, true},
        {"after it, DirectX", {}, 6, 1, true},
    };
    for (const Case& c : cases)
    {
        AppCore::EngineAppState app;
        TestManager pm("Case", app);
        PipelineTest::TestLayout layout(pm);
        // Panes are initialised before RenderPipelines because the UI library reads this window's
        // input record.
        layout.pipeline->InitPanes();
        pm.SetBackEnd(c.backEnd);
        for (const std::string& name : c.held) pm.SetPoll(name, true);
        // Taking and releasing X while the timed poll still runs leaves polling on, which the next
        // line asserts before the frame decides.
        pm.SetPoll("X", true);
        pm.SetPoll("X", false);
        ASSERT_TRUE(pm.continuousPoll) << c.what;
        pm.AgeTimedPoll(c.age);
        pm.RenderPipelines();
        EXPECT_EQ(pm.continuousPoll, c.polling) << c.what;
    }
}

// With backEnd 1, polling stays on even 60 seconds after start with no names.
TEST_F(Messages, DirectXBackEndAlwaysPolls)
{
    pm.SetBackEnd(1);
    pm.AgeTimedPoll(60);
    pm.SetPoll("X", false);
    EXPECT_TRUE(pm.continuousPoll);
    EXPECT_TRUE(pm.GetPollNames().empty());
}

// A paused frame still delivers the queued message but calls no render hooks and takes no frame
// slot.
TEST_F(Messages, PausedFrameStillDrainsMessagesButDrawsNothing)
{
    Queue("TUI", "m");
    pm.renderPaused = true;
    pm.RenderPipelines();
    EXPECT_EQ(panes[0]->received.size(), 1u);
    EXPECT_EQ(layout.preRender, 0);
    EXPECT_EQ(layout.postRender, 0);
    EXPECT_TRUE(layout.frameSlots.empty());
}

TEST_F(Messages, FrameHooksScaleAndClipboard)
{
    layout.pipeline->InitPanes();  // the UI library reads this window's input record
    pm.UpdateWindowSize(800, 600);
    pm.RenderPipelines();  // no device: bookkeeping only
    EXPECT_EQ(layout.preRender, 1);
    EXPECT_EQ(layout.postRender, 1);
    EXPECT_EQ(layout.dimUpdates, 0);
    // The 800 x 600 window at scale 1.25 gives a display width of 800 * 1.25 = 1000, and two
    // frames count only one dimension update.
    app.uiScale = 1.25f;
    pm.RenderPipelines();
    pm.RenderPipelines();
    EXPECT_EQ(layout.dimUpdates, 1);
    EXPECT_FLOAT_EQ(app.displaySize.x, 1000.0f);
    EXPECT_FLOAT_EQ(pm.displayState.UIScale.y, 1.25f);

    // Ctrl+C clears the clipboard in the frame the key is first reported pressed only.
    pm.inputState.Ctrl = true;
    pm.inputState.KeyEvents.push_back({1, 67});
    pm.RenderPipelines();
    EXPECT_EQ(layout.clipboardClears, 1);
    pm.RenderPipelines();
    EXPECT_EQ(layout.clipboardClears, 1);
}

// InitPipelines with useDirectX throws this exact error and allocates no frame resources.
TEST(PipelineManager, DirectXIsRefused)
{
    AppCore::EngineAppState app;
    app.useDirectX = 1;
    AppCore::PipelineManager pm("Test", app);
    try
    {
        pm.InitPipelines(AppCore::WindowParameters{});
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Could not initialize DX11!");
    }
    EXPECT_TRUE(pm.frameResources.empty());
}

// Construction makes PMPTR and EngineState() point at this manager and its app, and destruction
// resets them.
TEST(PipelineManager, RegistersItselfAndItsState)
{
    AppCore::EngineAppState app;
    {
        AppCore::PipelineManager pm("Title", app);
        EXPECT_EQ(AppCore::PMPTR, &pm);
        EXPECT_EQ(&AppCore::EngineState(), &app);
        EXPECT_EQ(pm.GetTitle(), "Title");
    }
    EXPECT_EQ(AppCore::PMPTR, nullptr);
    EXPECT_NE(&AppCore::EngineState(), &app);
}
