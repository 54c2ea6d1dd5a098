#pragma once
// The transparent pane over the whole window, drawn last: takes dropped files, chooses the
// mouse cursor from the focus, and draws what lies above the panes (the property pages, the
// single-line input being edited, the tooltip, the open drop-down list, the status message).
#include "app/TUI_PaneBase.h"
#include "blocks/FocusManager.h"

namespace AppCore
{

class Overlay : public virtual TUI_PaneBase
{
public:
    explicit Overlay(PipelineManager* manager);
    ~Overlay() override = default;

    int ListenForMessage(std::string message, std::vector<std::string> args) override { return 0; }
    void DrawPane() override;
    void StartPane() override;
    void FinishPane() override;

    void DrawUI();
    void FileDrop();
    void DrawMouseCursor();
    void DrawToolTips();
    void DrawComboList();
    void DrawStatusMessage();
};

// The cursor row that the focus selects: type and custom cursor name.
struct CursorChoice
{
    int type = 1;
    std::string name;
};
CursorChoice ChooseCursor(Blocks::FocusManager& focus);

}  // namespace AppCore
