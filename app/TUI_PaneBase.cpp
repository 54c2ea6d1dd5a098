/*
 * Gives each pane its frame routine: open a borderless Dear ImGui window fixed at the pane's
 * stored rectangle, draw, and close it again, popping every style value that was pushed.
 */
#include "app/TUI_PaneBase.h"

#include "app/user_AppDataIO.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibWindows.h"

namespace AppCore
{

// appData comes from the global ADIO, not from the manager.
TUI_PaneBase::TUI_PaneBase(PipelineManager* manager) : pipelineManager(manager), appData(ADIO) {}

// Pane names are never reused (a file's panes carry its id): the window goes with the pane.
TUI_PaneBase::~TUI_PaneBase() { UILib::UIRemoveWindow(instanceName); }

void TUI_PaneBase::UpdateDimensions(float nx, float ny, float nw, float nh)
{
    x = nx;
    y = ny;
    w = nw;
    h = nh;
    // rect is rebuilt from the new position and size, so it never lags behind them.
    rect = UILib::GetBB(x, y, w, h);
}

void TUI_PaneBase::DrawPane()
{
    StartPane();
    FinishPane();
}

void TUI_PaneBase::BeginPaneWindow(const ImVec4& windowBg)
{
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(1, 1, 1, 1));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, windowBg);
    // Position and size are forced each frame, so the window follows the layout, not the user.
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
    ImGui::Begin(instanceName.c_str(), nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar);
}

void TUI_PaneBase::EndPaneWindow()
{
    ImGui::End();
    // Six style variables and two colours, matching the pushes in BeginPaneWindow; changing one
    // side without the other unbalances the ImGui style stacks.
    ImGui::PopStyleVar(6);
    ImGui::PopStyleColor(2);
}

void TUI_PaneBase::StartPane()
{
    BeginPaneWindow(ImVec4(1, 1, 1, 1));
    // The mouse position is sampled once per frame, after the window opens, for the pane's hit
    // tests.
    mousePos = UILib::GetGlobalMousePos();
}

void TUI_PaneBase::FinishPane() { EndPaneWindow(); }

}  // namespace AppCore
