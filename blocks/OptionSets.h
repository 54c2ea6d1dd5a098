// Choice components for a page's form: bold / italic / underline toggles, sets of selectable
// image buttons (one at a time, or each on its own) and the combo boxes of a two-part text
// label. They keep pointers to the items they add (the form owns those) and to the caller's
// variables, and each frame's check reports what changed since the check before.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

namespace UILib
{
class UIForm;
class UIFormButtonRow;
class UIFormComboBox;
class UIFormSelImageButton;
class UIFormSelTextButton;
}  // namespace UILib

namespace Blocks
{

class PropertyPage;

// "B", "I", "U" toggles bound to the caller's bold, italic and underline flags.
struct BIUButtons
{
    std::vector<UILib::UIFormSelTextButton*> buttons;
    std::vector<bool*> states;  // same order; a missing or null flag is left alone

    UILib::UIFormButtonRow* MakeButtons(UILib::UIForm* form, std::vector<bool*> states, std::string margin);
    bool CheckEvents(PropertyPage& page, bool& changed);
};

// Selectable image buttons and the click flags the set owns for them.
struct ImageButtonSet
{
    std::vector<UILib::UIFormSelImageButton*> buttons;
    std::vector<std::unique_ptr<bool>> clicked;
    int index = -1;

    UILib::UIFormSelImageButton* AddButton(UILib::UIForm* form, int icon, glm::vec2 size, glm::vec4 uv);
    UILib::UIFormSelImageButton* AddButton(UILib::UIForm* form, std::string imageName, glm::vec2 size,
                                           glm::vec4 uv);
};

// One button selected at a time; index is the selected one (-1 none).
struct SingleSelImageButtonSet : ImageButtonSet
{
    bool CheckEvents(PropertyPage& page, bool& changed);
    void ChangeSelectedIndex(int index);
};

// Each button toggles alone; index is the button clicked in the last check (-1 none).
struct MultiSelImageButtonSet : ImageButtonSet
{
    bool CheckEvents(PropertyPage& page, bool& changed);
};

// The options of a two-part text label: which option shows as primary and as secondary text,
// the separators after each, whether the two swap, and an orientation.
struct TextLabelOptionsData
{
    std::vector<std::string> options;
    std::vector<UILib::UIFormComboBox*> primaryCombos;
    std::vector<UILib::UIFormComboBox*> secondaryCombos;
    std::vector<int> primaryLast;
    std::vector<int> secondaryLast;
    bool reverseLast = false;
    std::vector<std::string> separatorOptions;  // the owner fills these before building
    UILib::UIFormComboBox* primarySeparatorCombo = nullptr;
    UILib::UIFormComboBox* secondarySeparatorCombo = nullptr;
    int primarySeparatorLast = 0;
    int secondarySeparatorLast = 0;
    std::vector<int*> primaryBindings;
    std::vector<int*> secondaryBindings;
    int* primarySeparatorBinding = nullptr;
    int* secondarySeparatorBinding = nullptr;
    bool* reverseBinding = nullptr;
    std::vector<std::string> orientationOptions;
    UILib::UIFormComboBox* orientationCombo = nullptr;
    int orientationLast = 0;
    int* orientationBinding = nullptr;

    TextLabelOptionsData() = default;
    // The combos read the option lists above through their addresses.
    TextLabelOptionsData(const TextLabelOptionsData&) = delete;
    TextLabelOptionsData& operator=(const TextLabelOptionsData&) = delete;

    void MakeOptions(UILib::UIForm* form, const std::string& name, const std::vector<std::string>& options,
                     std::vector<int*> primary, int* primarySeparator, std::vector<int*> secondary,
                     int* secondarySeparator, bool& reverse);
    void MakeOrientationCombo(UILib::UIForm* form, const std::string& name,
                              const std::vector<std::string>& options, int* orientation);
    bool CheckEvents(PropertyPage& page, bool& changed);
};

}  // namespace Blocks
