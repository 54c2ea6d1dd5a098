// The colour-theme, select-colour and theme-presets pages opened through the page manager and
// drawn by the engine's UI pipeline on lavapipe with the validation layer on.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "blocks/FontManager.h"
#include "blocks/PPGColorTheme.h"
#include "blocks/PPGSelectColor.h"
#include "blocks/PPGThemePresets.h"
#include "engine/c_PipelineManager.h"
#include "engine/c_VulkanBase.h"
#include "engine/c_Window.h"
#include "support/ColorPageFixture.h"
#include "tests/engine/pipeline_capture.h"
#include "tests/engine/gui_engine.h"
#include "uilib/UILibContext.h"

using namespace Blocks;
using PipelineTest::Near;

namespace
{

// Formats the first three bytes of a captured pixel as "r,g,b" so a failed colour check shows what
// was actually on screen.
std::string Px(const unsigned char* p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Finds where the page laid out this form item, searching from 20 pixels below the page's corner.
// EXPECT_TRUE is used because ASSERT_TRUE cannot return a value; on a miss the test is marked
// failed and a default rectangle comes back.
ImRect ItemRect(const PropertyPage& p, const UILib::UIFormItem* item)
{
    ImRect r;
    EXPECT_TRUE(ColorPageFixture::Find(p.form, item, {p.pos.x, p.pos.y + 20}, r)) << p.name;
    return r;
}

}  // namespace

// Opens the colour-theme page and both of its sub-pages, renders them through the real pipeline,
// and checks sampled screen pixels against the colours the pages should draw.
TEST(ColorPagesGpu, ThemeSelectColorAndPresetsDraw)
{
    PipelineTest::GuiEngine<> gui("Colour pages");
    auto& [app, window, pm, layout] = gui;
    // The page frames draw their titles in the application's fonts.
    layout.beforeInit = [&]
    {
        // Both UI contexts must be current before InitFonts, so the fonts land in the pipeline's
        // context rather than in whatever context was current before.
        UILib::UISetCurrentContext(layout.pipeline->uiContext);
        ImGui::SetCurrentContext(layout.pipeline->uiContext->GuiContext);
        InitFonts();
    };

    std::vector<int> themeColors = {0x061B42, 0x225EA8, 0x7FCDBB, 0xFFFFD9}, themeExtras = {-1, -1};
    float themeBlend = 0.1f;
    std::string pickOwner;
    PropertyPage* pickPage = nullptr;
    // The pages read and write these locals through COLORHOST, so they must outlive every page;
    // the host is reset at the end of the test.
    COLORHOST.themeColors = &themeColors;
    COLORHOST.themeExtras = &themeExtras;
    COLORHOST.themeBlend = &themeBlend;
    COLORHOST.colorPickOwner = &pickOwner;
    COLORHOST.colorPickPage = &pickPage;
    COLORHOST.sendAppMessage = [](std::string, std::string, std::vector<std::string>) {};

    const float W = 1100, H = 680;
    std::vector<PropertyPage> pages;
    FocusManager focus;
    PPGManager m;
    m.pages = &pages;
    m.focus = &focus;
    m.displaySize = [&] { return ImVec2(W, H); };
    // A fixed clock keeps time-dependent page behaviour the same on every frame.
    m.now = [] { return (int64_t)1000000000000; };
    m.setPoll = [](const std::string&, bool) {};
    m.postMessage = [](AppCore::AppMessage) {};
    focus.setPoll = [](const std::string&, bool) {};
    focus.avoidPPG = [&] { return !m.AvoidPPG(); };
    focus.mouseHitPPG = [&](int i) { return m.MouseHit(i); };
    SetPPGMPTR(&m);

    // Frame 1 opens the theme page, 2 places it, 3 opens its two sub-pages, then they settle.
    int frame = 0, colour = 0x123456;
    PipelineTest::TestPane* pane = layout.AddPane("Pages", ImVec2(0, 0), ImVec2(W, H));
    pane->draw = [&](ImDrawList*, ImVec2)
    {
        // The manager and focus setup steps bracket the page work of each frame: pre-render before
        // pages are opened or drawn, post-render after DrawPPGs.
        m.PreRenderSetup();
        focus.PreRenderSetup();
        if (frame == 0) OpenColorThemePPG();
        if (frame == 1)
        {
            pages[0].pos = {40, 40};
            pages[0].pinned = true;  // else the next page opened closes it
        }
        if (frame == 2)
        {
            // The theme page's own data sits last in its data list; its template theme and extras
            // seed the presets page.
            auto* d = (ColorThemePPGData*)pages[0].data.back();
            OpenThemePresetsPPG(pages[0], "ColorThemePPG", ": Color Theme", d->templateUI.theme, d->extras,
                                -1, -1, 0);
            pages.back().pinned = true;
            OpenSelectColorPPG(pages[0], &colour, 0, W, H, 400);
        }
        DrawPPGs(W, H);
        m.PostRenderSetup();
        focus.PostRenderSetup();
        frame++;
    };

    ASSERT_TRUE(gui.Start());
    ASSERT_EQ(pm.GetBackEnd(), 0);
    // Three frames of setup and then five more, so all three pages are placed and drawn at least
    // once before capture.
    gui.RenderFrames(8);
    ASSERT_EQ(pages.size(), 3u);

    PipelineTest::WindowShot s = gui.Capture();
    ASSERT_TRUE(s.Valid()) << "could not capture the X screen";

    // Pages are found by name because the manager reorders the page list.
    const PropertyPage *theme = nullptr, *select = nullptr;
    for (const PropertyPage& p : pages)
    {
        if (p.name == "Color Theme") theme = &p;
        if (p.name == "Select Color") select = &p;
    }
    ASSERT_TRUE(theme && select);
    auto* td = (ColorThemePPGData*)theme->data.back();
    auto* sd = (SelectColorPPGData*)select->data.back();

    struct Check
    {
        const char* what;
        ImVec2 at;
        int rgb;
    };
    ImRect t = ItemRect(*theme, &td->templateUI);
    // The template width, less three 5-pixel gaps, splits into four chips; for a 415-pixel
    // template each chip is 100 wide and chip centres fall at 50, 155, 260 and 365.
    float chip = (t.GetWidth() - 15) / 4;
    ImRect sq = ItemRect(*select, &sd->selector);
    std::vector<Check> checks;
    for (int i = 0; i < 4; i++)
        checks.push_back(
            {"theme chip", ImVec2(t.Min.x + i * (chip + 5) + chip / 2, t.Min.y + 10), themeColors[i]});
    // The selector's top-left corner should be white, and its bottom-left, where the hue strip
    // starts, red.
    checks.push_back({"selector's white corner", ImVec2(sq.Min.x + 2, sq.Min.y + 2), 0xFFFFFF});
    checks.push_back({"hue strip's red start", ImVec2(sq.Min.x + 1, sq.Max.y - 4), 0xFF0000});
    for (const Check& c : checks)
    {
        const unsigned char* p = s.At(int(c.at.x), int(c.at.y));
        // Unpacks the 0xRRGGBB value into channels and passes 16 as the margin that Near takes.
        EXPECT_TRUE(Near(p, (c.rgb >> 16) & 255, (c.rgb >> 8) & 255, c.rgb & 255, 16))
            << c.what << " at " << c.at.x << "," << c.at.y << ": " << Px(p);
    }
    // Any error the engine's debug reporting counted during the run fails the test.
    EXPECT_EQ(AppCore::DebugErrorCount(), 0);

    m.CloseAllPPGs();  // the exit hooks free what the pages hold
    SetPPGMPTR(nullptr);
    // Clears the host's pointers to this test's locals so later tests never reach them.
    COLORHOST = ColorPageHost();
}
