// Form items that show and edit colours: a preset theme's swatch row, the four-colour theme
// editor, a row of colour chips and the saturation/value square with its hue bar. They only
// set flags or bound values; the page that owns them reads those after the form has drawn.
#pragma once

#include "uilib/UILibForm.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace Blocks
{

class FocusManager;

// One preset theme: four ramp swatches, a gap, then the two extra colours (negative: none).
class ThemeSelectionUI : public UILib::UIFormItem
{
public:
    explicit ThemeSelectionUI(std::vector<int> presetColors);
    ~ThemeSelectionUI() override = default;
    void ResetDraw() override { clicked = false; }
    void Draw(float x, float y, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override { return minDim; }

    std::vector<int> colors;
    bool clicked = false;
};

class ColorTemplateUI : public UILib::UIFormItem
{
public:
    struct ButtonColors
    {
        int fill, hoverFill, pressedFill;
    };

    ColorTemplateUI();
    ~ColorTemplateUI() override = default;
    void ResetDraw() override { clickedChips.assign(4, false); }
    void Draw(float x, float y, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;

    std::vector<bool> clickedChips = {false, false, false, false};
    std::vector<int> theme = {0x061B42, 0x225EA8, 0x7FCDBB, 0xFFFFD9};
    UILib::LayoutValue chipHeight = "45%", gradientHeight = "25%", stepHeight = "20%", chipGap = "5%";
    std::vector<std::string> labels;
    UILib::LayoutValue labelWidth = "100";
    std::string selectedLabel;
    int steps = 12;
    float blend = 0.1f;
    std::vector<ButtonColors> labelStyles = {{0xFFFFFF, 0xEDEDED, 0xD9D9D9}};

private:
    void DrawButtons(float x0, float y, float w, bool hoverBlocked);
};

// Filled in by its owner; labelPosition 0 puts captions above the chips, 1 below, else none.
class ColorChipUI : public UILib::UIFormItem
{
public:
    ColorChipUI() : UIFormItem(UILib::UIFormItemType_Custom) {}
    ~ColorChipUI() override = default;
    void ResetDraw() override { clickedChips.assign(colors.size(), false); }
    void Draw(float x, float y, bool hoverBlocked) override;
    glm::vec2 GetAutoDim() override;

    std::vector<bool> clickedChips;
    std::vector<int> colors;
    std::vector<std::string> labels;
    UILib::LayoutValue chipGap = "0";
    int font = 0;
    int textColor = 0x000000;
    int labelPosition = 0;
    glm::vec2 textAlign = {0.5f, 0.5f};
};

class HSVSelectorUI : public UILib::UIFormItem
{
public:
    HSVSelectorUI() : UIFormItem(UILib::UIFormItemType_Custom) {}
    ~HSVSelectorUI() override = default;
    void Draw(float x, float y, bool hoverBlocked) override;

    int* color = nullptr;
    float hue = 0, saturation = 0, value = 0;
    bool svDragging = false;
    int svEvent = 0;
    bool hueDragging = false;
    int hueEvent = 0;
    UILib::LayoutValue hueBarHeight = "20";
    FocusManager* focus = nullptr;  // claims the drag while it lasts; none when null
};

}  // namespace Blocks
