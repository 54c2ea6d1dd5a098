// The embedded fonts on the GPU (lavapipe): the atlas builds, uploads and its text shows.
// Their build and upload times are measured by bench_blocks_fonts.
#include <cstdlib>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "blocks/FontManager.h"
#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "tests/engine/pipeline_capture.h"
#include "tests/engine/gui_engine.h"
#include "uilib/UILibContext.h"

TEST(FontAtlasGpu, BuildsUploadsAndDraws)
{
    PipelineTest::GuiEngine<> gui("Font test");
    auto& [app, window, pm, layout] = gui;
    int atlasW = 0, atlasH = 0;
    layout.beforeInit = [&]
    {
        UILib::UISetCurrentContext(layout.pipeline->uiContext);
        ImGui::SetCurrentContext(layout.pipeline->uiContext->GuiContext);
        Blocks::InitFonts();
        unsigned char* pixels = nullptr;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &atlasW, &atlasH);
    };
    PipelineTest::TestPane* pane = layout.AddPane("Text", ImVec2(0, 0), ImVec2(600, 300));
    pane->draw = [](ImDrawList* dl, ImVec2)
    {
        ImFont* code = ImGui::GetIO().Fonts->Fonts[Blocks::GetCodeFont("B")];
        dl->AddText(code, 60.0f, ImVec2(20, 20), IM_COL32(0, 0, 0, 255), "MMMM");
    };

    ASSERT_TRUE(gui.Start(800, 600));
    ASSERT_EQ(Blocks::FontCount, ImGui::GetIO().Fonts->Fonts.Size);

    EXPECT_GT(atlasW, 0);
    EXPECT_GT(atlasH, 0);
    // Uploading again, with the atlas built, leaves the pipeline drawing.
    pm.GetDevice().waitIdle();
    layout.pipeline->LoadResidentTextures();
    layout.pipeline->ReInit();

    gui.RenderFrames(4);
    PipelineTest::WindowShot s = gui.Capture();
    ASSERT_TRUE(s.Valid());
    int dark = 0;
    for (int y = 20; y < 90; y++)
        for (int x = 20; x < 200; x++) dark += s.At(x, y)[0] < 100;
    EXPECT_GT(dark, 1000) << "the bold code font's glyphs reach the screen";
}
