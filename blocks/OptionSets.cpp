/*
 * Builds option controls on a UI form and turns their per-frame widget state into changes of
 * caller-owned values. Each set keeps pointers to the widgets it adds and to the caller's
 * bindings. Its CheckEvents runs after the form has handled input, reports at most one change per
 * call through `changed`, and writes the new value into the binding. The BIU toggles, the single-
 * and multi-select image button sets and the text-label combos all follow this pattern. The
 * bindings and widgets must outlive the set, since only pointers to them are kept.
 */
#include "blocks/OptionSets.h"

#include "blocks/FontManager.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormButtonRows.h"
#include "uilib/UILibFormLabeled.h"

#include <algorithm>

namespace Blocks
{

using UILib::UIFormComboBox;
using UILib::UIFormSelImageButton;

constexpr int ToggleFill = 0xE5E5E5;
constexpr int ToggleHoverFill = 0xBFBFBF;
constexpr int ToggleOutline = 0xAFAFAF;
constexpr int ImageFill = 0xE5E5E5;
constexpr int ImageHoverFill = 0xC6C6C6;
constexpr int ImageSelectedHoverFill = 0xA3BECC;
constexpr int ImageSelectedFill = 0xB6D2E4;
constexpr int DividerColor = 0xCDCDCD;
constexpr float RowGap = 9.0f;
const char* const RowMargin = "15";

// ---- Bold, italic, underline

UILib::UIFormButtonRow* BIUButtons::MakeButtons(UILib::UIForm* form, std::vector<bool*> flags,
                                                std::string margin)
{
    // Missing flags are padded with null so states always has three entries; a null flag leaves
    // its button unselected at start and unsynced later.
    states = std::move(flags);
    states.resize(3, nullptr);
    UILib::UIFormButtonRow* row = form->AddButtonRow();
    row->height = "26";
    row->width = "90";
    row->marginRight = row->marginLeft = margin;
    const char* labels[3] = {"B", "I", "U"};
    // Font 10 is UI bold 17 px, 11 UI italic 17 px and 9 UI regular 17 px, so each label shows its
    // own style.
    const int fonts[3] = {BaseFontB(), BaseFontB() + 1, BaseFont()};  // the italic face follows the bold one
    buttons.clear();
    for (int i = 0; i < 3; i++)
    {
        UILib::UIFormSelTextButton* b = row->AddSelTextButton(labels[i]);
        b->height = b->width = "26";
        b->align = {0.5f, 0.45f};
        b->selected = states[i] && *states[i];
        b->normalFormat.fontSlot = fonts[i];
        // Only U gets a positive underline width.
        b->normalFormat.underlineWidth = i == 2 ? 1.0f : -1.0f;
        b->normalFormat.outlineWidth = 0.0f;
        b->normalFormat.fillColor = ToggleFill;
        b->hoverFormat.fillColor = ToggleHoverFill;
        b->pressedFormat.outlineWidth = 1.0f;
        b->pressedFormat.outlineColor = ToggleOutline;
        b->pressedFormat.fillColor = ToggleHoverFill;
        b->selectedFormat.outlineWidth = 1.0f;
        b->selectedFormat.outlineColor = ToggleOutline;
        b->selectedFormat.fillColor = ToggleFill;
        buttons.push_back(b);
    }
    return row;
}

bool BIUButtons::CheckEvents(PropertyPage&, bool& changed)
{
    for (size_t i = 0; i < buttons.size(); i++)
    {
        // Only the first clicked button is handled per call. The button has already flipped its
        // selected state, which is copied into the flag.
        if (!*buttons[i]->clicked) continue;
        if (i < states.size() && states[i]) *states[i] = buttons[i]->selected;
        changed = true;
        return true;
    }
    return false;
}

// ---- Image button sets

static UIFormSelImageButton* Keep(ImageButtonSet& set, UIFormSelImageButton* b)
{
    b->image.scale = 0.5f;
    b->normalFormat.outlineWidth = 0.0f;
    b->cornerRadius = 2.0f;
    b->imageLayer = UILib::UIFormImageLayer_Over;
    b->normalFormat.fillColor = ImageFill;
    b->hoverFormat.fillColor = ImageHoverFill;
    b->pressedFormat.fillColor = ImageSelectedFill;
    b->selectedFormat.fillColor = ImageSelectedFill;
    set.buttons.push_back(b);
    return b;
}

UIFormSelImageButton* ImageButtonSet::AddButton(UILib::UIForm* form, int icon, glm::vec2 size, glm::vec4 uv)
{
    // Each flag has its own heap cell because the button keeps a reference to it; bools held
    // directly in the vector would move as it grows. clicked[i] pairs with buttons[i] by index.
    clicked.push_back(std::make_unique<bool>(false));
    return Keep(*this, form->AddSelImageButton(*clicked.back(), icon, size, uv));
}

UIFormSelImageButton* ImageButtonSet::AddButton(UILib::UIForm* form, std::string imageName, glm::vec2 size,
                                                glm::vec4 uv)
{
    clicked.push_back(std::make_unique<bool>(false));
    return Keep(*this, form->AddSelImageButton(*clicked.back(), std::move(imageName), size, uv));
}

static void ShowSelected(UIFormSelImageButton* b, bool selected)
{
    b->selected = selected;
    // A selected button gets its own hover colour, so the selection still shows while hovered.
    b->hoverFormat.fillColor = selected ? ImageSelectedHoverFill : ImageHoverFill;
}

bool SingleSelImageButtonSet::CheckEvents(PropertyPage&, bool& changed)
{
    for (int i = 0; i < (int)buttons.size(); i++)
    {
        if (!*clicked[i]) continue;
        // Clicking the selected button toggles it off; it is forced back on and the loop
        // continues, so a click on another button in the same frame still counts.
        if (i == index)
        {
            // The button flipped itself off; the set keeps one selected.
            buttons[i]->selected = true;
            continue;
        }
        ChangeSelectedIndex(i);
        changed = true;
        return true;
    }
    return false;
}

void SingleSelImageButtonSet::ChangeSelectedIndex(int i)
{
    // An out-of-range i changes nothing. A previous index of -1 (none selected) has nothing to
    // clear.
    if (i < 0 || i >= (int)buttons.size()) return;
    if (index >= 0 && index < (int)buttons.size()) ShowSelected(buttons[index], false);
    ShowSelected(buttons[i], true);
    index = i;
}

bool MultiSelImageButtonSet::CheckEvents(PropertyPage&, bool& changed)
{
    // Buttons toggle themselves, so every hover colour is resynced. index ends as the highest
    // clicked button this frame, or -1.
    index = -1;
    for (int i = 0; i < (int)buttons.size(); i++)
    {
        ShowSelected(buttons[i], buttons[i]->selected);  // the button toggled itself
        if (*clicked[i]) index = i;
    }
    if (index >= 0) changed = true;
    return index >= 0;
}

// ---- Text-label options

// An empty list has nothing to clamp into: the index stays as it is (the combo shows nothing).
static int ClampOption(int value, size_t count)
{
    // Example: 5 with three options gives 2, and -1 gives 0.
    return count > 0 ? std::clamp(value, 0, (int)count - 1) : value;
}

// A captioned combo row showing the bound index, clamped into the options and written back;
// a null binding shows the first option.
static UIFormComboBox* AddComboRow(UILib::UIForm* form, const std::string& name,
                                   std::vector<std::string>& options, const std::string& caption,
                                   int* binding, int& last)
{
    // The combo keeps a pointer to options, so that vector must stay in place while the row
    // exists.
    UILib::UIFormLabeledComboBox* row = form->AddLabeledComboBox(name, options, caption);
    row->marginRight = row->marginLeft = RowMargin;
    row->labelFlow = UILib::UILabelFlow_LeftOf;
    row->height = "20";
    row->label.align = {0.0f, 0.5f};
    row->label.width = "125";
    row->control.width = "120";
    // The clamped value is written back so the binding names an existing option, and last records
    // it so CheckEvents reports only later changes.
    last = binding ? ClampOption(*binding, options.size()) : 0;
    if (binding) *binding = last;
    row->control.comboState.Selected = last;
    form->AddSpacer(RowGap);
    return &row->control;
}

static void AddTextCombos(UILib::UIForm* form, std::vector<std::string>& options, const std::string& name,
                          const std::vector<int*>& bindings, const std::string& caption,
                          const std::string& suffix, std::vector<UIFormComboBox*>& combos,
                          std::vector<int>& last)
{
    combos.resize(bindings.size());
    last.resize(bindings.size());
    for (size_t i = 0; i < bindings.size(); i++)
    {
        // With two bindings, the captions are "Primary Text 1" and "Primary Text 2" and the names
        // end "_Primary0" and "_Primary1"; a single binding gets the bare caption.
        std::string text = bindings.size() > 1 ? caption + " " + std::to_string(i + 1) : caption;
        combos[i] = AddComboRow(form, name + suffix + std::to_string(i), options, text, bindings[i], last[i]);
    }
}

void TextLabelOptionsData::MakeOptions(UILib::UIForm* form, const std::string& name,
                                       const std::vector<std::string>& labelOptions,
                                       std::vector<int*> primary, int* primarySeparator,
                                       std::vector<int*> secondary, int* secondarySeparator, bool& reverse)
{
    primaryBindings = std::move(primary);
    secondaryBindings = std::move(secondary);
    primarySeparatorBinding = primarySeparator;
    secondarySeparatorBinding = secondarySeparator;
    reverseBinding = &reverse;
    // Copied into a member before the rows are made, because the combos point at this vector
    // rather than at the caller's.
    options = labelOptions;
    AddTextCombos(form, options, name, primaryBindings, "Primary Text", "_Primary", primaryCombos,
                  primaryLast);
    AddTextCombos(form, options, name, secondaryBindings, "Secondary Text", "_Secondary", secondaryCombos,
                  secondaryLast);

    // The check box writes reverse directly; reverseLast lets CheckEvents detect that.
    reverseLast = reverse;
    UILib::UIFormLabeledCheckBox* box =
        form->AddLabeledCheckBox(reverse, 16, "Reverse Primary and Secondary");
    box->labelFlow = UILib::UILabelFlow_RightOf;
    box->control.marginRight = "10";
    box->marginRight = box->marginLeft = RowMargin;
    form->AddSpacer(RowGap);

    UILib::UIFormDivider* divider = form->AddDivider(1.0f);
    divider->color = DividerColor;
    divider->marginRight = divider->marginLeft = RowMargin;
    form->AddSpacer(RowGap);

    primarySeparatorCombo = AddComboRow(form, name + "_PrimarySep", separatorOptions, "Primary Separator",
                                        primarySeparatorBinding, primarySeparatorLast);
    secondarySeparatorCombo = AddComboRow(form, name + "_SecondSep", separatorOptions, "Secondary Separator",
                                          secondarySeparatorBinding, secondarySeparatorLast);
}

void TextLabelOptionsData::MakeOrientationCombo(UILib::UIForm* form, const std::string& name,
                                                const std::vector<std::string>& labelOptions,
                                                int* orientation)
{
    // With a null orientation, no combo is added and no binding is recorded.
    if (!orientation) return;
    orientationOptions = labelOptions;
    orientationBinding = orientation;
    orientationCombo = AddComboRow(form, name + "_Orientation", orientationOptions, "Orientation",
                                   orientationBinding, orientationLast);
}

// A new selection that names an option goes to the binding (when there is one).
static bool TakeSelection(const UIFormComboBox* combo, int& last, int* binding)
{
    if (!combo) return false;
    const int selected = combo->comboState.Selected;
    // Rejects an unchanged selection and one outside the options, such as -1; last moves only when
    // a selection is accepted.
    if (selected == last || selected < 0 || selected >= (int)combo->options->size()) return false;
    last = selected;
    if (binding) *binding = selected;
    return true;
}

static bool TakeFirstSelection(const std::vector<UIFormComboBox*>& combos, std::vector<int>& last,
                               const std::vector<int*>& bindings)
{
    // Stops at the first combo that changed; the others keep their old last and are taken on later
    // calls.
    for (size_t i = 0; i < combos.size(); i++)
        if (TakeSelection(combos[i], last[i], i < bindings.size() ? bindings[i] : nullptr)) return true;
    return false;
}

bool TextLabelOptionsData::CheckEvents(PropertyPage&, bool& changed)
{
    // The || chain takes at most one change per call, in the order primary, secondary, separators,
    // reverse, orientation. A second change in the same frame is found by the next call, since its
    // last value was not updated.
    bool hit = TakeFirstSelection(primaryCombos, primaryLast, primaryBindings) ||
               TakeFirstSelection(secondaryCombos, secondaryLast, secondaryBindings) ||
               TakeSelection(primarySeparatorCombo, primarySeparatorLast, primarySeparatorBinding) ||
               TakeSelection(secondarySeparatorCombo, secondarySeparatorLast, secondarySeparatorBinding);
    if (!hit && reverseBinding && *reverseBinding != reverseLast)
    {
        reverseLast = *reverseBinding;  // the check box wrote the binding itself
        hit = true;
    }
    hit = hit || TakeSelection(orientationCombo, orientationLast, orientationBinding);
    if (hit) changed = true;
    return hit;
}

}  // namespace Blocks
