// Without a poll request the rendering loop waits for events: an idle window costs little CPU,
// and a frame that asks for another wakes it.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "gui_engine.h"

namespace
{

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the loop for about `seconds`, then a "quit" message from another thread ends it.
// Returns the CPU time used per wall-clock second.
double RunFor(AppCore::Window& window, AppCore::PipelineManager& pm, ch_ThreadPool& pool, double seconds,
              int& frames, PipelineTest::TestLayout& layout)
{
    int before = int(layout.frameSlots.size());
    layout.panes[0]->received.clear();
    std::thread stopper(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            pool.AddMsg(AppCore::AppMessage{"TUI", "quit", {}});
            glfwPostEmptyEvent();
        });
    auto t0 = std::chrono::steady_clock::now();
    double c0 = CpuSeconds();
    pm.close = false;
    window.RenderingLoop(pm);
    double cpu = CpuSeconds() - c0;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    stopper.join();
    frames = int(layout.frameSlots.size()) - before;
    return cpu / wall;
}

}  // namespace

TEST(FrameLoop, IdleWindowWaitsForEvents)
{
    PipelineTest::InstalledPool loop(1);
    PipelineTest::GuiEngine<> gui("Idle test");
    auto& [app, window, pm, layout] = gui;
    PipelineTest::TestPane* pane = layout.AddWindowPane(
        [](ImDrawList* dl, ImVec2)
        { dl->AddRectFilled(ImVec2(10, 10), ImVec2(300, 200), IM_COL32(0, 90, 200, 255)); });
    ASSERT_TRUE(gui.Start());
    // The pane answers the "quit" message; the loop ends in the frame that routed it.
    layout.onRender = [&](AppCore::CurrentFrameData&)
    {
        if (!pane->received.empty() && pane->received.back() == "quit") pm.close = true;
    };

    ASSERT_FALSE(pm.continuousPoll);
    // lavapipe compiles its shaders in the first frames; that cost is not the idle loop's.
    int warmFrames = 0;
    auto drawRect = pane->draw;
    pane->draw = [&](ImDrawList* dl, ImVec2 at)
    {
        drawRect(dl, at);
        pm.QueueForwardFrames(1);
    };
    RunFor(window, pm, loop.pool, 0.5, warmFrames, layout);
    pane->draw = drawRect;
    int idleFrames = 0, pollFrames = 0;
    double idle = RunFor(window, pm, loop.pool, 3.0, idleFrames, layout);
    pm.SetPoll("IdleTest", true);
    double polling = RunFor(window, pm, loop.pool, 2.0, pollFrames, layout);
    pm.SetPoll("IdleTest", false);

    printf(
        "Idle window: %.3f CPU seconds per second, %d frames in 3 s; polling: %.3f CPU s/s, %d frames in 2 "
        "s\n",
        idle, idleFrames, polling, pollFrames);
    EXPECT_LE(idleFrames, 3 * 6 + 2);  // woken at most every 0.2 s
    EXPECT_GT(pollFrames, idleFrames);
    EXPECT_LT(idle, 0.25);

    // A frame that asks for the next one wakes the waiting loop at once: a view switched while
    // drawing is shown without waiting for an event or the 0.2 s timeout.
    pane->draw = [&pm](ImDrawList*, ImVec2) { pm.QueueForwardFrames(1); };
    int queuedFrames = 0;
    RunFor(window, pm, loop.pool, 2.0, queuedFrames, layout);
    printf("Each frame asking for the next: %d frames in 2 s\n", queuedFrames);
    EXPECT_FALSE(pm.continuousPoll);
    EXPECT_GT(queuedFrames, 3 * (2 * 5 + 2));
}
