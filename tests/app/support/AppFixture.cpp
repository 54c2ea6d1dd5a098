/*
 * Implements the fixtures the header declares: a uniquely named temporary folder, a sample
 * container writer, and headless applications that draw. DrawApp's constructor installs its pool
 * as the global TPOOL, builds fonts and sets the display size before the panes are initialised.
 * Each Frame feeds mouse state to the input state, runs queued main-thread jobs, then draws every
 * pane while checking that it leaves the Dear ImGui stacks balanced.
 */
#include "AppFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <unistd.h>

#include <atomic>

#include "app/TUI_DataSheet.h"
#include "blocks/FontManager.h"
#include "blocks/ObjectCodes.h"
#include "uilib/UIInputState.h"

TempDir::TempDir()
{
    // The process id separates processes and the counter separates objects within one process,
    // e.g. "dpv-app-4242-0" then "dpv-app-4242-1".
    static std::atomic<int> counter{0};
    path = std::filesystem::temp_directory_path() /
           ("dpv-app-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path);
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void WriteSample(const std::string& path, const std::vector<std::string>& keys)
{
    Datapack dp(false);
    for (size_t i = 0; i < keys.size(); i++) dp.AddInt32(keys[i], int32_t(i));
    if (!dp.Save(path)) throw std::runtime_error("cannot write " + path);
}

void HeadlessApp::DrawPanes()
{
    ImGui::NewFrame();
    // A copy, so a pane that changes layout.paneList while drawing does not disturb this loop.
    std::vector<AppCore::TUI_PaneBase*> list = layout.paneList;
    for (AppCore::TUI_PaneBase* pane : list)
    {
        ImGuiContext& g = *GImGui;
        int vars = g.StyleVarStack.Size, colours = g.ColorStack.Size, windows = g.CurrentWindowStack.Size;
        pane->DrawPane();
        EXPECT_EQ(g.StyleVarStack.Size, vars) << pane->instanceName;
        EXPECT_EQ(g.ColorStack.Size, colours) << pane->instanceName;
        EXPECT_EQ(g.CurrentWindowStack.Size, windows) << pane->instanceName;
    }
    ImGui::EndFrame();
}

DrawApp::DrawApp()
{
    SetTPOOL(&pool);
    Blocks::InitFonts();
    ImGui::GetIO().Fonts->Build();
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
    pipelineManager.GetDisplayState()->DisplaySize = ImVec2(1280, 720);
    layout.GetTUIPipeline()->InitPanes();
    layout.SetCurrentView("");
}

DrawApp::~DrawApp() { SetTPOOL(nullptr); }

void DrawApp::Frame(ImVec2 mouse, bool down)
{
    UILib::InputStateData& in = *pipelineManager.GetInputState();
    in.MousePos = {mouse.x, mouse.y};
    in.Buttons[0].Down = down;
    UILib::UIInputUpdate();
    TPOOL->ExecMainQueue();
    DrawPanes();
}

void DrawApp::Click(ImVec2 at)
{
    Frame(at, true);
    Frame(at, false);
    // Runs the jobs queued during the release frame.
    TPOOL->ExecMainQueue();
}

AppCore::DataSheet* DrawApp::OpenTable(const std::string& name, const MiniFrad& table)
{
    Datapack dp(false);
    EXPECT_TRUE(table.AddToDatapack(dp));
    EXPECT_TRUE(dp.Save(dir.File(name)));
    // Keeps what OpenDP prints out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(appData.OpenDP(dir.File(name)));
    testing::internal::GetCapturedStdout();
    // The pane is named "DF" plus the newest file's id, e.g. "DF3"; the cast gives null when that
    // pane is not a DataSheet.
    return dynamic_cast<AppCore::DataSheet*>(
        layout.GetPTM()->GetTUI("DF" + std::to_string(appData.files.back()->id)));
}

std::string ImageCode(const std::string& path)
{
    Blocks::ImageCodeData d;
    d.id = 1, d.x1 = 1, d.y1 = 1, d.width = 4, d.height = 4;
    d.path = path;
    std::string out(Blocks::ImageCodeHeaderSize + path.size() + 1, ' ');
    EXPECT_TRUE(d.WriteMetadata(out.data()) && d.WritePath(out.data()));
    return out;
}

bool DrawsColour(const char* window, unsigned int rgb)
{
    ImGuiWindow* w = ImGui::FindWindowByName(window);
    // For example, 0x00FF00 gives IM_COL32(0, 255, 0, 255), opaque green.
    ImU32 want = IM_COL32((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255);
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        if (v.col == want) return true;
    return false;
}
