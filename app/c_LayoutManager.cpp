/*
 * Implements the layout manager that the pipeline manager drives. Init sets up styles, fonts and
 * custom cursors, registers the three permanent panes and the WorkSpace tree, creates the draw
 * pipeline for the frame count, and then sizes and re-initialises it. After that, window resizes
 * and view switches go through Relayout, which recomputes the rectangles from the display size and
 * pushes them to the panes. Render hands the current pane list to the pipeline once per frame, and
 * the pane shown in the Viewer slot is chosen through the tree manager's viewMap.
 */
#include "app/c_LayoutManager.h"

#include <cstdio>

#include "app/TUI_Overlay.h"
#include "app/TUI_TabBar.h"
#include "app/TUI_Viewer.h"
#include "app/user_AppDataIO.h"
#include "app/user_Layouts.h"
#include "blocks/FontManager.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibCursors.h"

namespace AppCore
{

LayoutManager* GetAppLayout()
{
    // Null while no pipeline manager exists; the cast relies on the pipeline manager's layout
    // being this class.
    return PMPTR ? static_cast<LayoutManager*>(PMPTR->GetLayoutManager()) : nullptr;
}

LayoutManager::LayoutManager(PipelineManager* manager)
    : pipelineManager(manager), appData(ADIO), paneTreeManager(manager)
{
}

// The pages still open draw with the UI context that goes with this layout: their exit hooks
// run first, while it lives.
LayoutManager::~LayoutManager()
{
    // The panes' GPU objects may still be in use when a frame ended in an error.
    if (pipelineManager) pipelineManager->WaitDeviceIdle();
    if (appData) appData->ppgManager.CloseAllPPGs();
}

void LayoutManager::Init(size_t frameCount)
{
    // UpdateCurrentLayout needs the tree and pane list that InitLayouts selects and the pipeline
    // that InitPipelines creates, so it runs last.
    InitStyles();
    InitLayouts();
    paneTreeManager.InitPipelines(frameCount);
    UpdateCurrentLayout();
}

void LayoutManager::InitStyles()
{
    ImGui::GetStyle().WindowMinSize = ImVec2(20, 20);
    Blocks::InitFonts();
    UILib::UISetDefaultScroller(appData->scroller);
    for (const CustomCursorRow& row : CustomCursors())
        UILib::UIAddCustomCursor(row.name, (appData->exeDir / row.image).string(), row.hotX, row.hotY);
}

void LayoutManager::InitLayouts()
{
    paneTreeManager.AddTUI<TabBar>("TabBar");
    // Panes are registered before the tree so that SetCurrentLayout can resolve each node to its
    // pane. "Viewer" is the slot that SetCurrentView redirects through viewMap.
    paneTreeManager.AddTUI<DPViewer>("Viewer");
    paneTreeManager.AddTUI<Overlay>("Overlay");
    paneTreeManager.AddPaneTree("WorkSpace", false, WorkSpaceLayout());
    SetCurrentLayout("WorkSpace");
}

void LayoutManager::SetCurrentLayout(std::string name)
{
    layoutName = name;
    currentTree = paneTreeManager.GetPaneTree(name);
    paneList = paneTreeManager.GetTUIVector(currentTree);
}

void LayoutManager::SetCurrentLayout(int position)
{
    currentTree = paneTreeManager.GetPaneTree(position);
    // position must index an existing tree; the layout name is taken from that tree.
    layoutName = currentTree ? currentTree->name : std::string();
    paneList = paneTreeManager.GetTUIVector(currentTree);
}

void LayoutManager::Relayout()
{
    if (UILib::UILibDS) ImGui::GetIO().DisplaySize = UILib::UILibDS->DisplaySize;
    paneTreeManager.GetDimensions(currentTree, &appData->displaySize);
    paneTreeManager.UpdateDimensions(currentTree);
}

void LayoutManager::SetCurrentView(const std::string& paneName)
{
    // An empty name drops the override, so the Viewer node shows the pane registered as "Viewer".
    // The pane list is then rebuilt because it is resolved through viewMap.
    if (paneName.empty())
        paneTreeManager.viewMap.erase("Viewer");
    else
        paneTreeManager.viewMap["Viewer"] = paneName;
    SetCurrentLayout("WorkSpace");
    Relayout();
    // Views switch while a frame draws: the next frame shows the new one without waiting for an event.
    if (pipelineManager) pipelineManager->ViewSwitched();
}

void LayoutManager::UpdateCurrentDim() { Relayout(); }

void LayoutManager::UpdateCurrentLayout()
{
    paneTreeManager.GetDimensions(currentTree, &appData->displaySize);
    paneTreeManager.UpdateDimensions(currentTree);
    paneTreeManager.UpdateModes(currentTree);
    paneTreeManager.GetTUIPipeline()->ReInit();
    printf("ReInit Complete: %s\n", "TUI");
    fflush(stdout);
}

void LayoutManager::Render(CurrentFrameData& frame)
{
    // A copy: a pane that switches the view while it draws changes the next frame's list.
    std::vector<TUI_PaneInterface*> list(paneList.begin(), paneList.end());
    vk::CommandBuffer& commands = frame.frame->commandBuffers[0].get();
    paneTreeManager.GetTUIPipeline()->Render(frame, commands, list);
}

void LayoutManager::OnWindowSizeChanged_Pre()
{
    Relayout();
    paneTreeManager.GetTUIPipeline()->OnWindowSizeChanged_Pre();
}

void LayoutManager::OnWindowSizeChanged_Post()
{
    paneTreeManager.GetTUIPipeline()->OnWindowSizeChanged_Post();
}

std::vector<TUI_PaneInterface*> LayoutManager::GetAllTUIVector()
{
    std::vector<TUI_PaneBase*> all = paneTreeManager.GetAllTUIVector();
    // Each pane pointer is converted to the interface type that the pipeline manager works with.
    return std::vector<TUI_PaneInterface*>(all.begin(), all.end());
}

void LayoutManager::PreRenderSetup() { appData->PreRenderSetup(); }
void LayoutManager::PostRenderSetup() { appData->PostRenderSetup(); }
void LayoutManager::SendPPGMessage(const std::string& message, const std::vector<std::string>& args)
{
    appData->ppgManager.SendPPGMessage(message, args);
}
void LayoutManager::ClearClipboard() { appData->clipboard.Clear(); }

}  // namespace AppCore
