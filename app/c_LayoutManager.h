#pragma once
// Decides what the window shows: builds the application's layout and its permanent panes,
// lays the current tree out when the size, the scale or the shown view changes, and hands the
// panes to the UI draw pipeline once per frame.
#include <string>
#include <vector>

#include "app/c_PaneTreeManager.h"
#include "engine/c_PipelineManager.h"

namespace AppCore
{

class AppDataIO;

class LayoutManager : public LayoutInterface
{
public:
    PipelineManager* pipelineManager = nullptr;
    AppDataIO* appData = nullptr;
    std::string layoutName;
    PaneTree* currentTree = nullptr;
    std::vector<TUI_PaneBase*> paneList;
    PaneTreeManager paneTreeManager;

    explicit LayoutManager(PipelineManager* manager);
    ~LayoutManager() override;

    void Init(size_t frameCount) override;
    void InitStyles();
    void InitLayouts();
    void SetCurrentLayout(std::string name);
    void SetCurrentLayout(int position);
    void SetCurrentView(const std::string& paneName);
    void UpdateCurrentDim() override;
    void UpdateCurrentLayout();
    void Render(CurrentFrameData& frame) override;
    void OnWindowSizeChanged_Pre() override;
    void OnWindowSizeChanged_Post() override;

    PaneTreeManager* GetPTM() { return &paneTreeManager; }
    std::vector<TUI_PaneInterface*> GetAllTUIVector() override;
    TUI_PipelineBase* GetTUIPipeline() override { return paneTreeManager.GetTUIPipeline(); }

    void PreRenderSetup() override;
    void PostRenderSetup() override;
    void ClearClipboard() override;
    void SendPPGMessage(const std::string& message, const std::vector<std::string>& args) override;

private:
    void Relayout();
};

// The application's layout manager, reached through the pipeline manager.
LayoutManager* GetAppLayout();

}  // namespace AppCore
