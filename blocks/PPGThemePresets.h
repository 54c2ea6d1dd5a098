// The "Color Presets" sub-page: preset themes in four groups; a click copies one into the
// theme and extra colours the page was opened for.
#pragma once

#include "blocks/ColorFormItems.h"

#include <deque>
#include <string>
#include <vector>

namespace UILib
{
class UIFormGrid;
}

namespace Blocks
{

class PropertyPage;

struct ThemePresetsPPGData
{
    std::vector<std::string> groups = {"Basic", "Biz", "Pop", "Data"};
    int selectedGroup = 0;
    int shownGroup = 0;
    bool rebuilding = false;
    std::deque<ThemeSelectionUI> presets;  // items stay where the grid points to them
    UILib::UIFormGrid* grid = nullptr;

    void SyncTheme();
};

void OpenThemePresetsPPG(PropertyPage& parent, const std::string& openerName, const std::string& nameSuffix,
                         std::vector<int>& theme, std::vector<int>& extras, float x, float y, int tag);
void InitThemePresetsPPG(PropertyPage& page);
void DrawThemePresetsPPG(PropertyPage& page, float width, float height);
void ExitThemePresetsPPG(PropertyPage& page);
int UpdateThemePresetsPPG(PropertyPage& page, std::string message, std::vector<std::string> args);

}  // namespace Blocks
