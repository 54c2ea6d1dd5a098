// The embedded fonts on the GPU (lavapipe): the atlas builds, uploads and its text shows.
// Prints the atlas size and its build and upload times for the record; asserts no timing.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "blocks/FontManager.h"
#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "tests/engine/pipeline_capture.h"
#include "tests/engine/pipeline_test_layout.h"
#include "uilib/UILibContext.h"

using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

TEST(FontAtlasGpu, BuildsUploadsAndDraws)
{
    setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 0);
    AppCore::EngineAppState app;
    app.appDirectory = DPV_RUNTIME_DIR;
    AppCore::Window window;
    AppCore::PipelineManager pm("Font test", app);
    PipelineTest::TestLayout layout(pm);
    int atlasW = 0, atlasH = 0;
    double buildMs = 0;
    layout.beforeInit = [&]
    {
        UILib::UISetCurrentContext(layout.pipeline->uiContext);
        ImGui::SetCurrentContext(layout.pipeline->uiContext->GuiContext);
        Blocks::InitFonts();
        unsigned char* pixels = nullptr;
        auto t0 = Clock::now();
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &atlasW, &atlasH);
        buildMs = Ms(t0);
    };
    PipelineTest::TestPane* pane = layout.AddPane("Text", ImVec2(0, 0), ImVec2(600, 300));
    pane->draw = [](ImDrawList* dl, ImVec2)
    {
        ImFont* code = ImGui::GetIO().Fonts->Fonts[Blocks::GetCodeFont("B")];
        dl->AddText(code, 60.0f, ImVec2(20, 20), IM_COL32(0, 0, 0, 255), "MMMM");
    };

    window.Create("Tallix", 800, 600);
    ASSERT_NE(window.GetParameters().window, nullptr);
    pm.InitPipelines(window.GetParameters());
    ASSERT_EQ(Blocks::FontCount, ImGui::GetIO().Fonts->Fonts.Size);

    // Again, timed: the atlas is built now, so this is the upload of the atlas and the sprite sheet.
    pm.GetDevice().waitIdle();
    auto t0 = Clock::now();
    layout.pipeline->LoadResidentTextures();
    double uploadMs = Ms(t0);
    layout.pipeline->ReInit();
    printf(
        "font atlas: %d x %d RGBA32 = %.1f MiB; CPU build %.0f ms; upload (with the 1 MiB sprite sheet) %.0f "
        "ms\n",
        atlasW, atlasH, atlasW * double(atlasH) * 4 / 1048576.0, buildMs, uploadMs);

    for (int i = 0; i < 4; i++)
    {
        glfwPollEvents();
        pm.RenderPipelines();
    }
    pm.GetDevice().waitIdle();
    int wx = 0, wy = 0;
    glfwGetWindowPos(window.GetParameters().window, &wx, &wy);
    PipelineTest::Screen s = PipelineTest::CaptureScreen();
    ASSERT_TRUE(s.Valid());
    int dark = 0;
    for (int y = 20; y < 90; y++)
        for (int x = 20; x < 200; x++) dark += s.At(wx + x, wy + y)[0] < 100;
    EXPECT_GT(dark, 1000) << "the bold code font's glyphs reach the screen";
}
