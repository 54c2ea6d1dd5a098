#pragma once
// Base of every pane: a rectangle of the window that redraws itself each frame into its own
// Dear ImGui window.
#include <cfloat>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/c_TUI_PipelineBase.h"

namespace AppCore
{

class PipelineManager;
class AppDataIO;

class TUI_PaneBase : public TUI_PaneInterface
{
public:
    std::string instanceName;
    std::string typeName = "PaneBase";
    float x = 0, y = 0, w = 0, h = 0;
    std::string mode;
    PipelineManager* pipelineManager = nullptr;
    AppDataIO* appData = nullptr;
    ImRect rect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    ImVec2 mousePos = ImVec2(0, 0);

    explicit TUI_PaneBase(PipelineManager* manager);
    ~TUI_PaneBase() override;
    TUI_PaneBase(const TUI_PaneBase&) = delete;
    TUI_PaneBase& operator=(const TUI_PaneBase&) = delete;

    virtual void UpdateDimensions(float x, float y, float w, float h);
    virtual void InitPane() {}
    void DrawPane() override;
    int ListenForMessage(std::string message, std::vector<std::string> args) override { return 0; }
    virtual TUI_PaneBase* GetSelf() { return this; }
    virtual void StartPane();
    virtual void FinishPane();

    void UpdateMode(std::string newMode) { mode = std::move(newMode); }

protected:
    // The six style variables and two colours every pane window pushes; `windowBg` differs for
    // the overlay.
    void BeginPaneWindow(const ImVec4& windowBg);
    void EndPaneWindow();
};

}  // namespace AppCore
