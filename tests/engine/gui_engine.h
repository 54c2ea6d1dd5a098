#pragma once
// One engine brought up for a GUI test: the validation layer with its synchronization checks on
// (an error it reports fails the test), the application state, a window, the pipeline manager
// and a test layout whose panes draw through the real UI pipeline.
//     PipelineTest::GuiEngine<> gui("Title");
//     auto& [app, window, pm, layout] = gui;
#include <cstdlib>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "engine/c_EngineState.h"
#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "foundation/ch_ThreadPool.h"
#include "tests/engine/pipeline_capture.h"
#include "tests/engine/pipeline_test_layout.h"
#include "tests/engine/vulkan_validation.h"

namespace PipelineTest
{

inline AppCore::EngineAppState AppIn(const std::string& appDirectory)
{
    AppCore::EngineAppState app;
    app.appDirectory = appDirectory;
    return app;
}

// The X screen with the window's origin on it: At(x, y) takes window coordinates.
struct WindowShot
{
    Screen screen;
    int x = 0, y = 0;
    bool Valid() const { return screen.Valid(); }
    const unsigned char* At(int wx, int wy) const { return screen.At(x + wx, y + wy); }
};

// The rendering loop routes its messages through the installed thread pool; declared before the
// engine, it outlives it.
struct InstalledPool
{
    ch_ThreadPool pool;
    explicit InstalledPool(uint8_t threads) : pool(threads) { SetTPOOL(&pool); }
    ~InstalledPool() { SetTPOOL(nullptr); }
};

// The validation base comes first and goes last; it holds no data, so the four members still
// bind as [app, window, pm, layout].
template <class Manager = AppCore::PipelineManager>
struct GuiEngine : ValidationOn
{
    AppCore::EngineAppState app;
    AppCore::Window window;
    Manager pm;
    TestLayout layout;

    explicit GuiEngine(const char* title, const std::string& appDirectory = DPV_RUNTIME_DIR)
        : app(AppIn(appDirectory)), pm(title, app), layout(pm)
    {
    }

    // Opens the window (0 x 0 fills the work area) and brings the pipelines up.
    bool Start(int width = 0, int height = 0)
    {
        window.Create("Tallix", width, height);
        if (!window.GetParameters().window) return false;
        pm.InitPipelines(window.GetParameters());
        return true;
    }

    // Polls events and renders `count` frames, no more once the test has failed, then lets the
    // GPU finish.
    void RenderFrames(int count)
    {
        for (int i = 0; i < count && !::testing::Test::HasFailure(); ++i)
        {
            glfwPollEvents();
            pm.RenderPipelines();
        }
        pm.GetDevice().waitIdle();
    }

    // What the window shows; saved first to $DPV_SNAPSHOT, for a person to look at, when set.
    WindowShot Capture()
    {
        if (const char* snapshot = getenv("DPV_SNAPSHOT"))
        {
            EXPECT_EQ(system(("import -window root " + std::string(snapshot)).c_str()), 0);
        }
        WindowShot shot;
        glfwGetWindowPos(window.GetParameters().window, &shot.x, &shot.y);
        shot.screen = CaptureScreen();
        return shot;
    }
};

}  // namespace PipelineTest
