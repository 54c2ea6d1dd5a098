#pragma once
// The desktop's native open-file and save-file dialogs. Each call blocks until the user closes
// the dialog; meanwhile the window's render-paused flag is set so that no frame re-enters the
// interface. An empty result means nothing was chosen (cancelled or failed; a failure also
// prints "Error: ..." on standard output).
#include <string>

#include "blocks/PortalFileChooser.h"

// filterSpec: extensions without dots separated by commas ("csv,txt"); "" shows all files.
std::string DrawOpenFileDialog(const std::string& filterSpec, const std::string& defaultPath);
std::string DrawSaveFileDialog(const std::string& filterSpec, const std::string& defaultPath);

namespace Blocks
{

// What the two dialogs ask the portal for.
PortalRequest OpenDialogRequest(const std::string& filterSpec, const std::string& defaultPath);
PortalRequest SaveDialogRequest(const std::string& filterSpec, const std::string& defaultPath);

// Runs a dialog with renderPaused set for its whole duration.
std::string RunFileDialog(const PortalRequest& request, bool& renderPaused);

}  // namespace Blocks
