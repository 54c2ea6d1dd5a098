// A frame whose draw data equals the last presented one is neither recorded nor presented,
// unless the window system, the swapchain or a timed poll asks for it.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "uilib/UILibImages.h"
#include "pipeline_capture.h"
#include "pipeline_test_layout.h"
#include "vulkan_validation.h"

namespace
{

struct SkipFixture : ::testing::Test, PipelineTest::ValidationOn
{
    AppCore::EngineAppState app;
    AppCore::Window window;
    PipelineTest::Manager pm{"Skip test", app};
    PipelineTest::TestLayout layout{pm};
    ImU32 colour = IM_COL32(0, 90, 200, 255);

    void SetUp() override
    {
        app.appDirectory = DPV_RUNTIME_DIR;
        PipelineTest::TestPane* pane = layout.AddPane("Pane", ImVec2(0, 0), ImVec2(600, 400));
        pane->draw = [this](ImDrawList* dl, ImVec2)
        { dl->AddRectFilled(ImVec2(10, 10), ImVec2(300, 200), colour); };
        window.Create("Tallix", 0, 0);
        ASSERT_NE(window.GetParameters().window, nullptr);
        pm.InitPipelines(window.GetParameters());
        pm.EndTimedPoll();
    }

    // Runs one loop iteration as the rendering loop does; returns the frames it presented.
    uint64_t Frame()
    {
        uint64_t before = pm.framesPresented;
        glfwPollEvents();
        pm.inputState.Refresh = false;
        pm.RenderPipelines();
        return pm.framesPresented - before;
    }
    // The pane draws `shown` from the atlas, when set, and switches the view while it draws
    // when `switchView` is set.
    std::shared_ptr<const UILib::UIImagePixels> shown;
    bool switchView = false;
    void DrawAtlasImage()
    {
        layout.panes[0]->draw = [this](ImDrawList*, ImVec2 o)
        {
            if (shown)
                UILib::UIAddAtlasImage(ImRect(o.x + 10, o.y + 10, o.x + 110, o.y + 110), "thumb", shown,
                                       ImRect(0, 0, 1, 1));
            if (switchView) pm.ViewSwitched();
            switchView = false;
        };
    }
    // Whether the window shows about this colour at (x, y) once the GPU is idle.
    bool Shows(int x, int y, int r, int g, int b, int tolerance = 10)
    {
        pm.GetDevice().waitIdle();
        int wx = 0, wy = 0;
        glfwGetWindowPos(window.GetParameters().window, &wx, &wy);
        PipelineTest::Screen s = PipelineTest::CaptureScreen();
        EXPECT_TRUE(s.Valid());
        return s.Valid() && PipelineTest::Near(s.At(wx + x, wy + y), r, g, b, tolerance);
    }
};

std::shared_ptr<const UILib::UIImagePixels> Solid(unsigned char r, unsigned char g, unsigned char b)
{
    auto p = std::make_shared<UILib::UIImagePixels>();
    p->width = p->height = 4;
    for (int i = 0; i < 16; ++i) p->rgba.insert(p->rgba.end(), {r, g, b, 255});
    return p;
}

}  // namespace

TEST_F(SkipFixture, UnchangedFramesAreSkippedChangedOnesPresented)
{
    EXPECT_EQ(Frame(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Frame(), 0u) << "frame " << i;
    EXPECT_EQ(layout.frameSlots.size(), 5u);  // every iteration still ran the panes

    colour = IM_COL32(200, 0, 0, 255);
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(Frame(), 0u);

    // The skipped frames left the last presented picture on screen.
    EXPECT_TRUE(Shows(100, 100, 200, 0, 0, 40));
}

TEST_F(SkipFixture, RepaintResizeAndTimedPollForceAFrame)
{
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(Frame(), 0u);

    pm.inputState.Refresh = true;  // what the window's refresh callback sets
    pm.RenderPipelines();
    pm.inputState.Refresh = false;
    EXPECT_EQ(pm.framesPresented, 2u);
    EXPECT_EQ(Frame(), 0u);

    pm.OnWindowSizeChanged();
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(Frame(), 0u);

    pm.SetTimedPoll(60);
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(Frame(), 1u);
}

TEST_F(SkipFixture, AnImageDecodedAnewUnderTheSameNameIsPresented)
{
    shown = Solid(255, 255, 255);
    layout.panes[0]->draw = [&](ImDrawList*, ImVec2 o)
    {
        UILib::UIAddImagePixels(ImRect(o.x + 10, o.y + 10, o.x + 110, o.y + 110), "thumb.png", shown,
                                ImRect(0, 0, 1, 1));
    };
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(Frame(), 0u);
    shown = Solid(255, 0, 0);  // the same vertices, new pixels
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(Frame(), 0u);
}

// A frame that was not presented released the shown image's atlas tile, and a new image took
// it: the same vertices as on screen, other pixels.
TEST_F(SkipFixture, AnAtlasTileFilledAnewIsPresented)
{
    DrawAtlasImage();
    shown = Solid(255, 255, 255);
    EXPECT_EQ(Frame(), 1u);
    shown = nullptr;
    switchView = true;
    EXPECT_EQ(Frame(), 0u);  // superseded: the screen keeps the first image
    shown = Solid(0, 255, 0);
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(Frame(), 0u);
    EXPECT_TRUE(Shows(60, 60, 0, 255, 0));
}

// An atlas page's GPU memory goes with the first frame that draws none of its tiles, though no
// frame after it is presented; tiles queued by a frame that was not presented are not copied for
// one that does not draw them.
TEST_F(SkipFixture, AtlasPagesAreOnTheGpuOnlyForFramesThatDrawThem)
{
    DrawAtlasImage();
    shown = Solid(0, 255, 0);
    auto gpuPages = [&]
    {
        size_t n = 0;
        for (const AppCore::ch_Image& page : layout.GetTUIPipeline()->atlasPages) n += page.image ? 1 : 0;
        return n;
    };
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(gpuPages(), 1u);
    shown = nullptr;
    EXPECT_EQ(Frame(), 1u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(gpuPages(), 0u) << "the page of an image no longer drawn kept its memory";

    shown = Solid(0, 0, 255);
    switchView = true;
    EXPECT_EQ(Frame(), 0u);  // superseded: its tile is queued, not copied
    shown = nullptr;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(gpuPages(), 0u) << "a page was made for a tile no frame draws";
    EXPECT_TRUE(Shows(60, 60, 255, 255, 255));
}

// A view switched while a frame draws makes that frame out of date: it is not presented, even
// while the timed poll runs, unless the window system or the swapchain asks for a picture.
TEST_F(SkipFixture, AFrameWhoseViewSwitchedWhileItDrewIsNotPresented)
{
    pm.SetTimedPoll(60);
    EXPECT_EQ(Frame(), 1u);
    bool switchView = false;
    layout.panes[0]->draw = [&](ImDrawList* dl, ImVec2)
    {
        dl->AddRectFilled(ImVec2(10, 10), ImVec2(300, 200), colour);
        if (switchView) pm.ViewSwitched();
        switchView = false;
    };
    const uint64_t queued = pm.framesQueued;
    switchView = true;
    colour = IM_COL32(200, 0, 0, 255);
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(pm.framesQueued, queued + 1);  // the loop is woken for the next frame
    EXPECT_EQ(Frame(), 1u);

    switchView = true;
    pm.inputState.Refresh = true;
    pm.RenderPipelines();
    pm.inputState.Refresh = false;
    EXPECT_EQ(pm.framesPresented, 3u);

    pm.OnWindowSizeChanged();
    switchView = true;
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(Frame(), 1u);  // the timed poll still presents every other frame
}
