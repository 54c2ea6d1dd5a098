#pragma once
// The strip at the top: one tab per open file with its close box, the "+" tab that opens a
// file through the desktop's file chooser, and the help button at the right end.
#include <vector>

#include "app/TUI_PaneBase.h"

namespace AppCore
{

class TabBar : public virtual TUI_PaneBase
{
public:
    explicit TabBar(PipelineManager* manager);
    ~TabBar() override = default;

    void DrawPane() override;
    int ListenForMessage(std::string message, std::vector<std::string> args) override { return 0; }

    // Width of each file's tab, in the order of the open files.
    std::vector<float> TabWidths(int font, float scale) const;

private:
    void DrawHelpButton();
};

}  // namespace AppCore
