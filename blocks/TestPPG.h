#pragma once
// A demonstration page that exercises the form items and the page components; every event it
// receives is printed as one line on standard output.
#include <string>
#include <vector>

namespace Blocks
{

class PropertyPage;

// Opens the page in a placement mode (PageMode) unless a page of that name is open.
void OpenTestPPG(const std::string& name, int mode);
void InitTestPPG(PropertyPage& page);
void DrawTestPPG(PropertyPage& page, float width, float height);
void ExitTestPPG(PropertyPage& page);
int UpdateTestPPG(PropertyPage& page, std::string message, std::vector<std::string> args);

}  // namespace Blocks
