#pragma once
// One engine brought up for a GUI test: the validation layer on, the application state, a window,
// the pipeline manager and a test layout whose panes draw through the real UI pipeline.
//     PipelineTest::GuiEngine<> gui("Title");
//     auto& [app, window, pm, layout] = gui;
#include <cstdlib>
#include <string>

#include <GLFW/glfw3.h>

#include "engine/c_EngineState.h"
#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "tests/engine/pipeline_test_layout.h"

namespace PipelineTest
{

// The layer is asked for before the instance exists, unless the caller chose layers already.
inline AppCore::EngineAppState ValidatedApp(const std::string& appDirectory)
{
    setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 0);
    AppCore::EngineAppState app;
    app.appDirectory = appDirectory;
    return app;
}

template <class Manager = AppCore::PipelineManager>
struct GuiEngine
{
    AppCore::EngineAppState app;
    AppCore::Window window;
    Manager pm;
    TestLayout layout;

    explicit GuiEngine(const char* title, const std::string& appDirectory = DPV_RUNTIME_DIR)
        : app(ValidatedApp(appDirectory)), pm(title, app), layout(pm)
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
};

}  // namespace PipelineTest
