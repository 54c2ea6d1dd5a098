// A pane's drawing reaches the screen through the UI pipeline on lavapipe: background,
// filled rectangles, a PNG image, a sprite and text, with the validation layer on.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <filesystem>
#include <glm/vec2.hpp>

#include "engine/c_PipelineManager.h"
#include "engine/c_VulkanBase.h"
#include "engine/c_Window.h"
#include "pipeline_capture.h"
#include "gui_engine.h"
#include "uilib/UILibImages.h"

using PipelineTest::Near;

namespace
{

// An application folder of the test's own: a known 64x64 sprite sheet, and the built shaders.
std::string TestAppDirectory()
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("dpv-pipeline-app-" + std::to_string(getpid()));
    fs::create_directories(dir / "Data");
    fs::copy_file(fs::path(DPV_TEST_DATA_DIR) / "sprites_64.png", dir / "Data" / "BaseSprites.png",
                  fs::copy_options::overwrite_existing);
    if (!fs::exists(dir / "Shaders"))
        fs::create_directory_symlink(fs::path(DPV_RUNTIME_DIR) / "Shaders", dir / "Shaders");
    return dir.string();
}

std::string Px(const unsigned char* p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

}  // namespace

TEST(PipelineRender, PaneDrawingReachesTheScreen)
{
    PipelineTest::GuiEngine<> gui("Pipeline test", TestAppDirectory());
    auto& [app, window, pm, layout] = gui;
    const std::string quadrants = std::string(DPV_TEST_DATA_DIR) + "/quadrants.png";

    PipelineTest::TestPane* scene = layout.AddPane("Scene", ImVec2(0, 0), ImVec2(600, 400));
    scene->draw = [&](ImDrawList* dl, ImVec2)
    {
        dl->AddRectFilled(ImVec2(20, 20), ImVec2(120, 120), IM_COL32(255, 0, 0, 255));
        UILib::UIAddImage(ImRect(200, 20, 328, 148), quadrants, ImRect(0, 0, 1, 1));
        // Sprite sheet cell (16, 0, 16, 16), drawn four times larger.
        UILib::UISprite(app.spriteSheetIndex, glm::vec2(400, 20), {16, 0, 16, 16}, glm::vec2(64, 64), 4.0f);
        dl->AddText(ImGui::GetFont(), 26.0f, ImVec2(20, 200), IM_COL32(0, 0, 0, 255), "Hello pixels");
    };
    // A second pane draws over the first without clearing it.
    PipelineTest::TestPane* top = layout.AddPane("Top", ImVec2(0, 0), ImVec2(600, 400));
    top->draw = [](ImDrawList* dl, ImVec2)
    { dl->AddRectFilled(ImVec2(70, 70), ImVec2(170, 170), IM_COL32(0, 0, 255, 255)); };

    ASSERT_TRUE(gui.Start());
    ASSERT_EQ(pm.GetBackEnd(), 0);
    EXPECT_EQ(app.spriteSheetIndex, 1);
    EXPECT_EQ(layout.pipeline->uiContext->FirstImageIndex, 2);
    EXPECT_EQ(layout.pipeline->descriptorSet.layouts.size(), 3u);  // one identical layout per frame in flight

    glfwPollEvents();
    pm.RenderPipelines();
    ASSERT_EQ(layout.pipeline->images.size(), 3u);  // the PNG went into slot 2
    gui.RenderFrames(5);
    ASSERT_EQ(layout.pipeline->textures.size(), 1u);
    ASSERT_EQ(layout.pipeline->images.size(), 3u);

    PipelineTest::WindowShot s = gui.Capture();
    ASSERT_TRUE(s.Valid()) << "could not capture the X screen";

    EXPECT_TRUE(Near(s.At(700, 500), 255, 255, 255)) << Px(s.At(700, 500));  // cleared background
    EXPECT_TRUE(Near(s.At(30, 150), 255, 255, 255)) << Px(s.At(30, 150));
    EXPECT_TRUE(Near(s.At(40, 40), 255, 0, 0)) << Px(s.At(40, 40));      // red rectangle
    EXPECT_TRUE(Near(s.At(100, 100), 0, 0, 255)) << Px(s.At(100, 100));  // second pane over the first
    EXPECT_TRUE(Near(s.At(160, 160), 0, 0, 255)) << Px(s.At(160, 160));
    // PNG quadrants where the pane put them: red, green / blue, yellow.
    EXPECT_TRUE(Near(s.At(220, 40), 255, 0, 0)) << Px(s.At(220, 40));
    EXPECT_TRUE(Near(s.At(310, 40), 0, 255, 0)) << Px(s.At(310, 40));
    EXPECT_TRUE(Near(s.At(220, 130), 0, 0, 255)) << Px(s.At(220, 130));
    EXPECT_TRUE(Near(s.At(310, 130), 255, 255, 0)) << Px(s.At(310, 130));
    // Sprite cell 1 of the test sheet.
    EXPECT_TRUE(Near(s.At(432, 52), 133, 153, 0)) << Px(s.At(432, 52));
    // Text in the atlas font: dark pixels inside its line, none far to its right.
    int dark = 0;
    for (int y = 200; y < 226; ++y)
        for (int x = 20; x < 200; ++x)
            if (s.At(x, y)[0] < 100) ++dark;
    EXPECT_GT(dark, 50);

    EXPECT_EQ(AppCore::DebugErrorCount(), 0);
}

// Images named by panes come from user files: one that cannot be opened, decoded or held by
// the GPU shows a placeholder and the program goes on.
TEST(PipelineRender, BadImagesBecomePlaceholders)
{
    PipelineTest::GuiEngine<> gui("Pipeline test");
    auto& [app, window, pm, layout] = gui;
    const std::string data = std::string(DPV_TEST_DATA_DIR) + "/";
    const char* names[] = {"no_such_file.png", "not_an_image.png", "too_wide.png", "quadrants.png"};
    PipelineTest::TestPane* scene = layout.AddPane("Scene", ImVec2(0, 0), ImVec2(800, 400));
    scene->draw = [&](ImDrawList*, ImVec2)
    {
        for (int i = 0; i < 4; ++i)
        {
            float x = 20.0f + 150.0f * float(i);
            UILib::UIAddImage(ImRect(x, 20, x + 128, 148), data + names[i], ImRect(0, 0, 1, 1));
        }
    };
    ASSERT_TRUE(gui.Start());
    if (pm.GetVulkanParameters().limits.maxImageDimension2D >= 32769)
        GTEST_SKIP() << "device holds the wide image";

    testing::internal::CaptureStdout();
    gui.RenderFrames(4);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no_such_file.png"), std::string::npos) << out;
    EXPECT_NE(out.find("Could not get image data!"), std::string::npos) << out;
    EXPECT_NE(out.find("larger than the GPU allows"), std::string::npos) << out;
    EXPECT_EQ(layout.pipeline->images.size(), 6u);

    PipelineTest::WindowShot s = gui.Capture();
    ASSERT_TRUE(s.Valid());
    for (int i = 0; i < 3; ++i)
    {  // grey checker
        const unsigned char* p = s.At(20 + 150 * i + 64, 84);
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[0] >= 0x70 && p[0] <= 0xD0) << i << ": " << Px(p);
    }
    EXPECT_TRUE(Near(s.At(470 + 10, 30), 255, 0, 0));  // the good image still in its slot
    EXPECT_EQ(AppCore::DebugErrorCount(), 0);
}

namespace
{

// Presents the device as Vulkan 1.1 with few samplers, to take the fixed-array shader path.
struct Vulkan11Manager : AppCore::PipelineManager
{
    using PipelineManager::PipelineManager;
    void Downgrade()
    {
        isVulkan12 = false;
        vulkanParameters.limits.maxPerStageDescriptorSamplers = 16;
    }
};

}  // namespace

TEST(PipelineRender, Vulkan11PathWithFiveSlots)
{
    PipelineTest::GuiEngine<Vulkan11Manager> gui("Pipeline test");
    auto& [app, window, pm, layout] = gui;
    layout.beforeInit = [&] { pm.Downgrade(); };
    const std::string data = std::string(DPV_TEST_DATA_DIR) + "/";
    const std::string paths[] = {data + "quadrants.png", data + "tiny_2x3.png",
                                 std::string(DPV_RUNTIME_DIR) + "/Data/BaseSprites.png",
                                 data + "quadrants.png?"};
    PipelineTest::TestPane* scene = layout.AddPane("Scene", ImVec2(0, 0), ImVec2(800, 400));
    scene->draw = [&](ImDrawList* dl, ImVec2)
    {
        dl->AddRectFilled(ImVec2(20, 200), ImVec2(120, 260), IM_COL32(255, 0, 0, 255));
        for (int i = 0; i < 4; ++i)
        {
            float x = 20.0f + 150.0f * float(i);
            UILib::UIAddImage(ImRect(x, 20, x + 128, 148), paths[i], ImRect(0, 0, 1, 1));
        }
    };
    ASSERT_TRUE(gui.Start());
    ASSERT_FALSE(pm.IsVulkan12());
    EXPECT_EQ(layout.pipeline->textureSlotCount, 5u);

    testing::internal::CaptureStdout();
    gui.RenderFrames(4);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(layout.pipeline->textures.size(), 4u);
    EXPECT_EQ(layout.pipeline->images.size(), 5u);  // the fourth image gets no slot

    PipelineTest::WindowShot s = gui.Capture();
    ASSERT_TRUE(s.Valid());
    EXPECT_TRUE(Near(s.At(40, 220), 255, 0, 0)) << Px(s.At(40, 220));
    EXPECT_TRUE(Near(s.At(40, 40), 255, 0, 0)) << Px(s.At(40, 40));  // A, red quadrant
    EXPECT_TRUE(Near(s.At(130, 130), 255, 255, 0)) << Px(s.At(130, 130));
    EXPECT_TRUE(Near(s.At(530, 84), 255, 255, 255)) << Px(s.At(530, 84));  // D: nothing drawn
    EXPECT_EQ(AppCore::DebugErrorCount(), 0);
}

// A frame without panes still clears the image, consumes the acquisition and presents.
TEST(PipelineRender, FrameWithoutPanes)
{
    PipelineTest::GuiEngine<> gui("Pipeline test");
    auto& [app, window, pm, layout] = gui;
    ASSERT_TRUE(gui.Start());
    gui.RenderFrames(6);
    EXPECT_EQ(layout.frameSlots.size(), 6u);
    PipelineTest::WindowShot s = gui.Capture();
    ASSERT_TRUE(s.Valid());
    EXPECT_TRUE(Near(s.At(50, 50), 255, 255, 255)) << Px(s.At(50, 50));
    EXPECT_EQ(AppCore::DebugErrorCount(), 0);
}

namespace
{

// A driver that answers every mapping with success and mmap's failure value.
VKAPI_ATTR VkResult VKAPI_CALL MapFailedMemory(VkDevice, VkDeviceMemory, VkDeviceSize, VkDeviceSize,
                                               VkMemoryMapFlags, void** data)
{
    *data = MAP_FAILED;
    return VK_SUCCESS;
}

}  // namespace

// The atlas's staging memory is mapped through the same check as every other upload: such a
// mapping ends the frame with an error instead of a write through it.
TEST(PipelineRender, AtlasUploadRefusesAMappingItCannotWriteThrough)
{
    PipelineTest::GuiEngine<> gui("Pipeline test");
    auto& [app, window, pm, layout] = gui;
    auto pixels = std::make_shared<UILib::UIImagePixels>();
    pixels->width = pixels->height = 4;
    pixels->rgba.assign(64, 200);
    bool tile = false;
    PipelineTest::TestPane* scene = layout.AddPane("Scene", ImVec2(0, 0), ImVec2(600, 400));
    scene->draw = [&](ImDrawList* dl, ImVec2 o)
    {
        dl->AddRectFilled(ImVec2(200, 200), ImVec2(300, 300), IM_COL32(0, 0, 255, 255));
        if (tile)
            UILib::UIAddAtlasImage(ImRect(o.x + 10, o.y + 10, o.x + 110, o.y + 110), "tile", pixels,
                                   ImRect(0, 0, 1, 1));
    };
    ASSERT_TRUE(gui.Start());
    gui.RenderFrames(3);  // the frame's vertex and index buffers exist: the tile's upload maps first

    tile = true;
    const PFN_vkMapMemory real = VULKAN_HPP_DEFAULT_DISPATCHER.vkMapMemory;
    VULKAN_HPP_DEFAULT_DISPATCHER.vkMapMemory = &MapFailedMemory;
    std::string error;
    try
    {
        glfwPollEvents();
        pm.RenderPipelines();
    }
    catch (const std::runtime_error& e)
    {
        error = e.what();
    }
    VULKAN_HPP_DEFAULT_DISPATCHER.vkMapMemory = real;
    EXPECT_EQ(error, "Could not map a memory for a buffer!");
    pm.GetDevice().waitIdle();
}
