// The "Edit Slider" sub-page: a slider's value, minimum and maximum typed as numbers. A field
// follows its float while idle; when its editing ends a valid number is stored, anything else
// is replaced by the float's text.
#pragma once

#include <string>
#include <vector>

namespace UILib
{
class UIFormLabeledSlider;
}

namespace Blocks
{

class PropertyPage;

struct EditSliderPPGData
{
    std::vector<std::string> labels = {"Value: ", "Min: ", "Max: "};
    std::vector<std::string> texts;
    std::vector<float*> values;
    bool lastEditing[3] = {false, false, false};
    std::vector<bool*> editingFlags = {nullptr, nullptr, nullptr};
    bool* changedFlag;  // set when a value (not a bound) is committed
    int* idOut;         // may be null; receives the page's openerTag with a committed value

    EditSliderPPGData(float* value, float* min, float* max, bool* changedFlag, int* idOut);
};

// Both close any edit page of the same title suffix first. The floats must outlive the page.
void OpenEditSliderPPG(PropertyPage& parent, std::string titleSuffix, int tag, float displayWidth,
                       float displayHeight, UILib::UIFormLabeledSlider* slider);
void OpenEditSliderPPG(std::string titleSuffix, int parentIndex, int tag, float displayWidth,
                       float displayHeight, float* value, float* min, float* max, bool* changedFlag,
                       int* idOut);

void InitEditSliderPPG(PropertyPage& page);
void DrawEditSliderPPG(PropertyPage& page, float width, float height);
void ExitEditSliderPPG(PropertyPage& page);

// The float a field's text stands for; false for an empty text, a text that is not a plain
// decimal number, or a value out of a float's range.
bool ParseSliderNumber(const std::string& text, float& out);

}  // namespace Blocks
