#pragma once
// The strip at the top: one tab per open file with its close box, the "+" tab that opens a
// file through the desktop's file chooser, and the help button at the right end.
#include "app/TUI_PaneBase.h"

namespace AppCore {

class TabBar : public virtual TUI_PaneBase {
 public:
  explicit TabBar(PipelineManager* manager);
  ~TabBar() override = default;

  void DrawPane() override;
  int ListenForMessage(std::string message, std::vector<std::string> args) override { return 0; }

 private:
  void DrawHelpButton();
};

}  // namespace AppCore
