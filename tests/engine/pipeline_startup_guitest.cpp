// Start-up of the UI pipeline stops with a runtime error naming what is wrong: a missing or
// malformed shader, a missing sprite sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "pipeline_test_layout.h"
#include "vulkan_validation.h"

namespace fs = std::filesystem;

namespace
{

// Starts the engine on a copy of the run-time folder spoiled by `spoil`; returns the error text.
std::string StartWith(const std::function<void(const fs::path&)>& spoil)
{
    // The folder is removed first so that files left by an earlier run of this process do not mix
    // in.
    fs::path dir = fs::temp_directory_path() / ("dpv_startup_" + std::to_string(getpid()));
    fs::remove_all(dir);
    // Each call copies the whole run-time folder afresh, so spoil changes only this copy.
    fs::copy(DPV_RUNTIME_DIR, dir, fs::copy_options::recursive);
    spoil(dir);
    std::string error;
    {
        AppCore::EngineAppState app;
        app.appDirectory = dir;
        AppCore::Window window;
        AppCore::PipelineManager pm("Start-up test", app);
        PipelineTest::TestLayout layout(pm);
        window.Create("Tallix", 400, 300);
        try
        {
            pm.InitPipelines(window.GetParameters());
        }
        catch (const std::runtime_error& e)
        {
            error = e.what();
        }
    }
    fs::remove_all(dir);
    return error;
}

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

}  // namespace

TEST(PipelineStartup, BrokenResourcesEndStartUpNamingTheFile)
{
    // The run with nothing spoiled must give no error, so each error below comes from its spoil.
    PipelineTest::ValidationOn validation;
    EXPECT_EQ(StartWith([](const fs::path&) {}), "");

    std::string e = StartWith([](const fs::path& d) { fs::remove(d / "Shaders/TUI.vert.spv"); });
    EXPECT_NE(e.find("Shaders/TUI.vert.spv"), std::string::npos) << e;

    // The shader is cut short by two bytes.
    e = StartWith(
        [](const fs::path& d)
        { fs::resize_file(d / "Shaders/TUI.frag.spv", fs::file_size(d / "Shaders/TUI.frag.spv") - 2); });
    EXPECT_NE(e.find("Shaders/TUI.frag.spv"), std::string::npos) << e;

    // A shader of 64 zero bytes and an empty one must both be refused by name.
    e = StartWith([](const fs::path& d) { Write(d / "Shaders/TUI.vert.spv", std::string(64, '\0')); });
    EXPECT_NE(e.find("Shaders/TUI.vert.spv"), std::string::npos) << e;

    e = StartWith([](const fs::path& d) { Write(d / "Shaders/TUI.vert.spv", ""); });
    EXPECT_NE(e.find("Shaders/TUI.vert.spv"), std::string::npos) << e;

    // A missing sprite sheet gives this fixed message instead of a file name.
    e = StartWith([](const fs::path& d) { fs::remove(d / "Data/BaseSprites.png"); });
    EXPECT_EQ(e, "Could not open texture image file! (no fallback specififed)");
}
