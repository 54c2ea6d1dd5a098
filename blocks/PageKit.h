// Small components that a page puts on its form: colour chips, slider sets, a validated text
// input and the highlight options. Each builds its items on a form, keeps raw pointers to them
// (the form owns the items) and to the caller's bound variables (which must outlive the page),
// and offers a per-frame check that turns what the user did into an event for the page.
//
// A page builds its components in its init hook, after MakeNewForm, and runs their checks in
// its draw hook after drawing the form: the first check that reports ends the frame's handling.
// A check returns true when it handled something (a change, or a sub-page opened) and sets
// `changed` only when a bound value changed. Checks report nothing once the page's form is gone.
// A check that opens a sub-page may grow the page list: the page reference is stale after it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <imgui.h>
#include <imgui_internal.h>

namespace UILib
{
class UIForm;
class UIFormButton;
class UIFormLabeledButton;
class UIFormLabeledSlider;
class UIFormLabeledTextInput;
}  // namespace UILib

namespace Blocks
{

class PropertyPage;

// Colours are 0xRRGGBB; a chip bound to this one shows an outline.
constexpr int NoColor = -1;
constexpr int WhiteColor = 0xFFFFFF;

struct ColorChip
{
    bool clicked = false;
    UILib::UIFormButton* button = nullptr;
    int* colour = nullptr;

    void MakeColorChip(UILib::UIForm* form, int* colour, std::string width, std::string height);
    // A click opens "Select Color" on the colour; otherwise a colour changed elsewhere (the
    // sub-page) is re-read into the chip and reported.
    bool CheckEvents(PropertyPage& page, bool& changed, std::string titleSuffix, int tag);
    bool SyncColor();  // true when the chip showed another colour
};

// The chip left of its caption.
struct LabeledColorChip
{
    bool clicked = false;
    UILib::UIFormLabeledButton* button = nullptr;
    int* colour = nullptr;

    void MakeColorChip(UILib::UIForm* form, int* colour, std::string label, std::string width,
                       std::string height);
    // True exactly when the chip was clicked (and its sub-page opened).
    bool CheckEvents(PropertyPage& page, std::string prefix, int tag);
    bool SyncColor();
};

// Per slider a caption, a labeled slider and a spacer. The set owns each slider's dragging flag.
struct LabeledSliderSet
{
    bool inactive = false;  // every slider of the set ignores the mouse
    std::vector<std::string> names;
    std::vector<bool*> dragging;
    std::vector<UILib::UIFormLabeledSlider*> sliders;
    int lastChanged = -1;

    LabeledSliderSet() = default;
    LabeledSliderSet(const LabeledSliderSet&) = delete;
    LabeledSliderSet& operator=(const LabeledSliderSet&) = delete;
    ~LabeledSliderSet();

    UILib::UIFormLabeledSlider* MakeSlider(UILib::UIForm* form, std::string caption, float& value,
                                           glm::vec2 range, std::string margin);
    // A drag reports changed with lastChanged; a click on a value label opens "Edit Slider".
    bool CheckEvents(PropertyPage& page, bool& changed, std::string prefix, int tag);
    int CheckSlidersChange();  // the first slider being dragged, -1 for none
};

struct ChipWithSliders
{
    LabeledColorChip chip;
    LabeledSliderSet sliders;

    bool CheckAllEvents(PropertyPage& page, bool& changed, std::string prefix);
};

// A labeled single-line input whose edit is committed, or undone, when editing ends.
struct LabeledTextInput
{
    bool* editing = nullptr;  // the input's own editing flag
    bool lastEditing = false;
    UILib::UIFormLabeledTextInput* item = nullptr;
    std::string saved;  // the text when editing began, or the last accepted edit
    // (old text, new text): false undoes the edit. Empty accepts every text.
    std::function<bool(std::string&, std::string&)> TextFunc = [](std::string&, std::string&)
    { return true; };

    UILib::UIFormLabeledTextInput* MakeInput(UILib::UIForm* form, std::string& value, std::string label,
                                             std::string margin);
    // True while the field is edited and on the frame an edit with a new text ends.
    bool CheckEvents(PropertyPage& page, bool& changed);
};

// What HighlightColorData::CheckAllEvents reports.
enum HighlightEvent : int
{
    HighlightNone = 0,
    HighlightToggled = 1,
    HighlightColorChanged = 2,
    HighlightSliderChanged = 3,
};

// An on/off check box, a colour chip and a column of sliders for a highlight.
struct HighlightColorData
{
    struct SliderData
    {
        std::string caption;
        float* value = nullptr;
        glm::vec2 range = {0, 1};  // minimum, maximum
    };

    std::string label;  // the check box's caption, set by the owner before building
    bool enabled = false;
    bool lastEnabled = false;
    int* enabledBinding = nullptr;  // 1 on, 0 off
    LabeledSliderSet sliders;
    bool chipClicked = false;
    int* colour = nullptr;
    UILib::UIFormButton* chip = nullptr;

    void AddHighlightOptions(UILib::UIForm* form, int* enabled, int* colour,
                             const std::vector<SliderData>& sliders);
    UILib::UIFormButton* UpdateChipFormat();  // hover and pressed outlines only while enabled
    bool CheckAllEvents(PropertyPage& page, int& event, std::string titleSuffix);
};

// A chip without a colour: a crossed box.
void DrawNullHighlightButton(ImRect r);

}  // namespace Blocks
