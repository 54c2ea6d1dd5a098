#pragma once
// The help page "Info": the program's name and version, the documentation, video and support
// links, and a short hardware diagnostic.
#include <string>
#include <vector>

#include "blocks/PropertyPage.h"

namespace Blocks
{

// Opens the page, or raises it when it is open.
void OpenHelpPPG();
void InitHelpPPG(PropertyPage& page);
void DrawHelpPPG(PropertyPage& page, float w, float h);
int UpdateHelpPPG(PropertyPage& page, std::string message, std::vector<std::string> args);
void ExitHelpPPG(PropertyPage& page);

// "3.5 (20250909)": major "." minor, then the build in brackets when there is one.
std::string HelpVersionText(int major, int minor, const std::string& build);
// The help page's links, settings of the build.
const char* HelpDocumentationLink();
const char* HelpVideoLink();
const char* HelpSupportAddress();

}  // namespace Blocks
