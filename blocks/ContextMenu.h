#pragma once
// A context menu: a short list of text entries drawn at the place it was opened, and the
// dispatch of a click on an entry by menu name. It is opened by storing a request with
// UILib::UISetContextMenu and claiming FocusContextMenu; it closes on a click on an entry, a
// press outside it, or Escape.
#include <string>
#include <vector>

namespace Blocks
{

// Items starting with '-' are separators.
void DrawContextMenu(std::vector<std::string> items, std::string menuName, float w, float h);
void ProcessContextClick(const std::string& menuName, const std::string& item);
// The demonstration menu "Example_RightClick": test pages and the file dialogs.
void ProcessExamples(const std::string& item);

}  // namespace Blocks
