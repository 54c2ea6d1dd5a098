#pragma once
// Dear ImGui keeps every window it was ever asked for until its context ends. A caller whose
// windows come and go under new names (one pane per open file) frees each when it goes.
#include <string>

namespace UILib
{

// Frees the named window, and any window inside it, as if it had never been begun. Nothing when
// there is no context or no such window, or while the window is being drawn.
void UIRemoveWindow(const std::string& name);

}  // namespace UILib
