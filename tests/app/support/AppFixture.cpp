#include "AppFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <unistd.h>

#include <atomic>

TempDir::TempDir()
{
    static std::atomic<int> counter{0};
    path = std::filesystem::temp_directory_path() /
           ("dpv-app-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path);
}

TempDir::~TempDir()
{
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
