// Two hundred frames through the rendering loop with window resizes in between: the swapchain
// follows the window, frame slots cycle, and the validation layer reports nothing.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>

#include "engine/c_PipelineManager.h"
#include "engine/c_VulkanBase.h"
#include "engine/c_Window.h"
#include "gui_engine.h"

TEST(FrameLoop, TwoHundredFramesAcrossResizes)
{
    PipelineTest::InstalledPool loop(1);
    PipelineTest::GuiEngine<> gui("Frame loop test");
    auto& [app, window, pm, layout] = gui;
    layout.AddWindowPane(
        [](ImDrawList* dl, ImVec2)
        {
            const ImVec2 size = ImGui::GetIO().DisplaySize;
            dl->AddRectFilled(ImVec2(10, 10), ImVec2(size.x - 10, size.y - 10), IM_COL32(200, 30, 30, 255));
            dl->AddText(ImVec2(20, 20), IM_COL32(0, 0, 0, 255), "resizing");
        });

    ASSERT_TRUE(gui.Start());
    GLFWwindow* win = window.GetParameters().window;
    pm.SetPoll("FrameLoopTest", true);

    // Each resize is asked for once the one before has arrived, so the count does not depend on
    // how late the server's answers come on a loaded machine.
    const int sizes[][2] = {{640, 480}, {1000, 700}, {300, 200}, {1200, 900}, {801, 599}};
    constexpr int kResizes = 9;
    const int* asked = nullptr;
    int frames = 0, arrived = 0, arrivedAt = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    layout.onRender = [&](AppCore::CurrentFrameData&)
    {
        ++frames;
        const ImVec2 size = pm.GetDisplayState()->WindowSize;
        if (asked && size.x == float(asked[0]) && size.y == float(asked[1]))
        {
            asked = nullptr;
            ++arrived;
            arrivedAt = frames;
        }
        if (!asked && arrived < kResizes && frames - arrivedAt >= 20)
        {
            const int* s = asked = sizes[(arrived + 1) % 5];
            loop.pool.PushMainJob([win, s] { glfwSetWindowSize(win, s[0], s[1]); });
        }
        if ((frames >= 200 && arrived == kResizes) || std::chrono::steady_clock::now() > giveUp)
            pm.close = true;
    };
    window.RenderingLoop(pm);
    EXPECT_EQ(arrived, kResizes);
    EXPECT_GE(frames, 200);  // event callbacks draw frames too, past the one that asked to close
    EXPECT_GE(layout.sizePre, kResizes);

    // The last resize has arrived: the swapchain follows it.
    layout.onRender = nullptr;
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(win, &fbw, &fbh);
    EXPECT_EQ(pm.GetSwapChain().extent.width, uint32_t(fbw));
    EXPECT_EQ(pm.GetSwapChain().extent.height, uint32_t(fbh));

    ASSERT_GE(layout.frameSlots.size(), 3u);
    EXPECT_EQ(layout.frameSlots[0], 1u);
    EXPECT_EQ(layout.frameSlots[1], 2u);
    EXPECT_EQ(layout.frameSlots[2], 0u);
    int inOrder = 0;
    for (size_t i = 1; i < layout.frameSlots.size(); ++i)
    {
        EXPECT_LT(layout.frameSlots[i], 3u);
        inOrder += layout.frameSlots[i] == (layout.frameSlots[i - 1] + 1) % 3;
    }
    // Only a frame skipped for an out-of-date swapchain breaks the cycle.
    EXPECT_GE(inOrder, int(layout.frameSlots.size()) - 1 - layout.sizePre);

    EXPECT_EQ(AppCore::DebugErrorCount(), 0);
}
