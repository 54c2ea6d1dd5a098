// The "Color Theme" page: edits the application's colour theme (four colours, two extra
// colours and the blend factor) and pushes every change to it in the frame it is made.
#pragma once

#include "blocks/ColorFormItems.h"

#include <string>
#include <vector>

namespace UILib
{
class UIFormLabeledSlider;
}  // namespace UILib

namespace Blocks
{

class PropertyPage;

struct ColorThemePPGData
{
    ColorTemplateUI templateUI;
    std::string smoothLabel = "Color Smooth";
    bool sliderHoverBlock = false;
    bool sliderDragging = false;
    UILib::UIFormLabeledSlider* slider = nullptr;
    std::vector<int> extras;
};

void OpenColorThemePPG();
void InitColorThemePPG(PropertyPage& page);
void DrawColorThemePPG(PropertyPage& page, float width, float height);
void ExitColorThemePPG(PropertyPage& page);
int UpdateColorThemePPG(PropertyPage& page, std::string message, std::vector<std::string> args);

}  // namespace Blocks
