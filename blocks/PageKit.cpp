/*
 * Builds and polls small form components for property pages: colour chips that open the colour
 * sub-page, slider sets whose value labels open the slider editor, a text input that commits or
 * undoes an edit when focus leaves, and highlight options made of a check box, a chip and sliders.
 * Each Make or Add call creates the form items and keeps pointers to them and to the caller's
 * variables. The per-frame checks compare those variables with what the items last showed, or read
 * the items' click and drag flags. Any check that opens a sub-page returns straight away, because
 * the page reference may no longer be valid.
 */
#include "blocks/PageKit.h"

#include "blocks/FontManager.h"
#include "blocks/PPGEditSlider.h"
#include "blocks/PPGManager.h"
#include "blocks/PPGSelectColor.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormButtons.h"
#include "uilib/UILibFormLabeled.h"
#include "uilib/UILibFormSliders.h"
#include "uilib/UILibFormStatic.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibShapes.h"

namespace Blocks
{

constexpr int ChipOutlineColor = 0xB5B6B7;
constexpr int ChipHoverColor = 0xBCBCBC;
constexpr int ChipPressedColor = 0x7C7C7C;
constexpr float ChipHoverWidth = 2.0f;
constexpr float HighlightHoverWidth = 4.0f;
constexpr int SliderCaptionColor = 0x7AAECE;
constexpr float KitSpacer = 9;

// The colour into the chip's fill; white gets an outline. True when the chip showed another.
static bool ShowChipColor(UILib::UIFormButton& chip, int colour)
{
    // Compared before the fill is overwritten, so a chip whose shown colour differs from the bound
    // one reports a change once and then stays quiet until the colour changes again.
    const bool differs = chip.normalFormat.fillColor != colour;
    chip.normalFormat.fillColor = colour;
    // Only pure white gets a 1-pixel outline, so it stays visible on a white background; every
    // other colour, NoColor included, gets -1.
    chip.normalFormat.outlineWidth = colour == WhiteColor ? 1.0f : -1.0f;
    return differs;
}

static bool SyncChip(UILib::UIFormButton* chip, const int* colour)
{
    // A chip or colour that was never bound never reports a change.
    if (!chip || !colour) return false;
    return ShowChipColor(*chip, *colour);
}

static void SetChipOutlines(UILib::UIFormButton& chip, float width, int hover, int pressed)
{
    chip.hoverFormat.outlineWidth = chip.pressedFormat.outlineWidth = width;
    chip.hoverFormat.outlineColor = hover;
    chip.pressedFormat.outlineColor = pressed;
}

static void ApplyChipLook(UILib::UIFormButton& chip, const int* colour)
{
    // An unbound colour is shown as NoColor.
    ShowChipColor(chip, colour ? *colour : NoColor);
    chip.normalFormat.outlineColor = ChipOutlineColor;
    SetChipOutlines(chip, ChipHoverWidth, ChipHoverColor, ChipPressedColor);
}

// ": " + "prefix " + name, without the prefix part when it is empty.
static std::string PrefixedSuffix(const std::string& prefix, const std::string& name)
{
    // For example, prefix "Line" and name "Width" give ": Line Width", and an empty prefix gives
    // ": Width".
    return ": " + (prefix.empty() ? "" : prefix + " ") + name;
}

// "Select Color" beside the page, centred vertically on the pointer. `page` is stale afterwards.
static void OpenColorPage(PropertyPage& page, int* colour, int tag, std::string nameSuffix)
{
    const ImVec2 display = PPGMPTR->Display();
    // The sub-page's vertical position follows the pointer's y at the moment of the click.
    PropertyPage* sub =
        OpenSelectColorPPG(page, colour, tag, display.x, display.y, UILib::GetGlobalMousePos().y);
    sub->nameSuffix = std::move(nameSuffix);
}

// --- Colour chips ---

void ColorChip::MakeColorChip(UILib::UIForm* form, int* c, std::string width, std::string height)
{
    colour = c;
    button = form->AddButton(clicked);
    button->width = std::move(width);
    button->height = std::move(height);
    ApplyChipLook(*button, colour);
}

bool ColorChip::SyncColor() { return SyncChip(button, colour); }

bool ColorChip::CheckEvents(PropertyPage& page, bool& changed, std::string titleSuffix, int tag)
{
    if (!page.form || !button) return false;
    // A click wins over a colour change in the same frame; it returns true without setting
    // changed, and the caller must not use page afterwards.
    if (clicked && colour)
    {
        OpenColorPage(page, colour, tag, titleSuffix.empty() ? "" : ": " + titleSuffix);
        return true;
    }
    // Not clicked: the bound colour may have been edited by the colour sub-page, so the chip is
    // refreshed and, if it showed something else, the change is reported.
    if (!SyncColor()) return false;
    changed = true;
    return true;
}

void LabeledColorChip::MakeColorChip(UILib::UIForm* form, int* c, std::string label, std::string width,
                                     std::string height)
{
    colour = c;
    button = form->AddLabeledButton(clicked, std::move(label));
    button->labelFlow = UILib::UILabelFlow_RightOf;
    button->label.align = {0.0f, 0.5f};
    UILib::UIFormButton& chip = button->control;
    chip.width = std::move(width);
    chip.height = std::move(height);
    chip.marginRight = "10";
    ApplyChipLook(chip, colour);
}

bool LabeledColorChip::SyncColor() { return SyncChip(button ? &button->control : nullptr, colour); }

bool LabeledColorChip::CheckEvents(PropertyPage& page, std::string prefix, int tag)
{
    // Only clicks are handled here; colour refreshes are left to SyncColor.
    if (!page.form || !button || !clicked || !colour) return false;
    OpenColorPage(page, colour, tag, PrefixedSuffix(prefix, button->label.text));
    return true;
}

bool ChipWithSliders::CheckAllEvents(PropertyPage& page, bool& changed, std::string prefix)
{
    // Checked first and returned from at once, because opening the colour page leaves page stale.
    if (chip.CheckEvents(page, prefix, 0)) return true;
    if (!page.form) return false;
    // The chip takes up a colour edited in the sub-page, but only the sliders decide whether
    // changed is set.
    chip.SyncColor();
    return sliders.CheckEvents(page, changed, prefix, 0);
}

// --- Sliders ---

LabeledSliderSet::~LabeledSliderSet()
{
    // The set owns these flags; copying is deleted, so no two sets free the same ones.
    for (bool* b : dragging) delete b;
}

UILib::UIFormLabeledSlider* LabeledSliderSet::MakeSlider(UILib::UIForm* form, std::string caption,
                                                         float& value, glm::vec2 range, std::string margin)
{
    // Each flag is a separate heap bool, so the slider's reference to it stays valid when the
    // vector grows.
    bool* drag = dragging.emplace_back(new bool(false));
    UILib::UIFormText* text = form->AddText(caption);
    text->format.fontSlot = GetGeneralFont("tab");
    text->format.textColor = SliderCaptionColor;
    text->marginBottom = "2";
    UILib::UIFormLabeledSlider* slider = form->AddLabeledSlider(value, inactive, *drag, range);
    form->AddSpacer(KitSpacer);
    if (!margin.empty())
        text->marginLeft = text->marginRight = slider->marginLeft = slider->marginRight = margin;
    names.push_back(std::move(caption));
    sliders.push_back(slider);
    return slider;
}

int LabeledSliderSet::CheckSlidersChange()
{
    for (size_t i = 0; i < sliders.size(); i++)
        if (*dragging[i]) return (int)i;
    return -1;
}

bool LabeledSliderSet::CheckEvents(PropertyPage& page, bool& changed, std::string prefix, int tag)
{
    // Reset on every call, so lastChanged is -1 unless this frame saw a drag.
    lastChanged = -1;
    if (!page.form) return false;
    // Sliders are checked in creation order; a drag is handled before any label click, and the
    // first hit ends the check.
    for (size_t i = 0; i < sliders.size(); i++)
    {
        if (*dragging[i])
        {
            lastChanged = (int)i;
            changed = true;
            return true;
        }
        if (sliders[i]->labelClicked)
        {
            const ImVec2 display = PPGMPTR->Display();
            // This opens a sub-page, so page is stale afterwards.
            OpenEditSliderPPG(page, PrefixedSuffix(prefix, names[i]), tag, display.x, display.y, sliders[i]);
            return true;
        }
    }
    return false;
}

// --- Text input ---

UILib::UIFormLabeledTextInput* LabeledTextInput::MakeInput(UILib::UIForm* form, std::string& value,
                                                           std::string label, std::string margin)
{
    item = form->AddLabeledTextInput(value, std::move(label));
    UILib::UIFormText& caption = item->label;
    caption.height = "22";
    caption.format.fontSlot = BaseFont();
    caption.marginRight = "5";
    caption.align = {0.0f, 0.45f};
    item->control.height = "22";
    item->control.stretch = 1.0f;
    item->marginRight = item->marginLeft = margin;
    // The component watches the input's own focus flag, so editing ends exactly when the input
    // loses focus.
    editing = &item->control.focused;
    lastEditing = *editing;
    saved = value;
    return item;
}

bool LabeledTextInput::CheckEvents(PropertyPage& page, bool& changed)
{
    if (!page.form || !item) return false;
    const bool now = *editing;
    // No focus change: the result is simply whether the field is being edited.
    if (now == lastEditing) return now;
    lastEditing = now;
    std::string& text = *item->control.value;
    // The owner may have changed the text since the last edit.
    if (now) saved = text;
    // Returns false on the frame editing starts, and when an edit ends with its text unchanged.
    if (now || text == saved) return false;
    // A rejected edit is undone: saved "abc", typed "abd", and a validator that returns false puts
    // "abc" back; the result is true but changed stays false.
    if (!TextFunc || TextFunc(saved, text))
    {
        saved = text;
        changed = true;
    }
    else
        text = saved;
    return true;
}

// --- Highlight options ---

void DrawNullHighlightButton(ImRect r)
{
    UILib::UIDrawBBOutline(r, ChipOutlineColor, 1.0f);
    UILib::UIAddLine(r.Min.x, r.Min.y, r.Max.x, r.Max.y, ChipOutlineColor, 1.0f);
    UILib::UIAddLine(r.Max.x, r.Min.y, r.Min.x, r.Max.y, ChipOutlineColor, 1.0f);
}

UILib::UIFormButton* HighlightColorData::UpdateChipFormat()
{
    // With no chip built there is nothing to format.
    if (!chip) return nullptr;
    if (enabled)
        SetChipOutlines(*chip, HighlightHoverWidth, ChipHoverColor, ChipPressedColor);
    else
        SetChipOutlines(*chip, -1.0f, -1, -1);
    return chip;
}

void HighlightColorData::AddHighlightOptions(UILib::UIForm* form, int* enabledIn, int* colourIn,
                                             const std::vector<SliderData>& sliderList)
{
    const int captionFont = GetGeneralFont("headerS");
    enabledBinding = enabledIn;
    // Only a bound value of exactly 1 counts as on; any other value, or no binding, starts off.
    enabled = enabledIn && *enabledIn == 1;
    UILib::UIFormLabeledCheckBox* box = form->AddLabeledCheckBox(enabled, 22, label);
    box->label.format.fontSlot = captionFont;
    box->labelFlow = UILib::UILabelFlow_RightOf;
    box->label.align = {0.0f, 0.5f};
    box->control.marginBottom = box->control.marginTop = box->control.marginLeft = "4";
    box->control.marginRight = "10";
    // Set equal at build time, so the first check does not report a toggle.
    lastEnabled = enabled;

    form->AddSpacer(KitSpacer);
    UILib::UIForm* row = form->AddForm(UILib::UIFormFlow_LeftRight);
    colour = colourIn;
    chip = row->AddButton(chipClicked);
    chip->width = "60";
    chip->height = "35";
    ShowChipColor(*chip, colour ? *colour : NoColor);
    chip->normalFormat.outlineColor = ChipOutlineColor;
    chip->DrawNullButton = DrawNullHighlightButton;
    UpdateChipFormat();

    UILib::UIForm* column = row->AddForm(UILib::UIFormFlow_TopDown);
    column->stretch = 1.0f;
    column->marginLeft = "10";
    for (const SliderData& s : sliderList)
        if (s.value) sliders.MakeSlider(column, s.caption, *s.value, s.range, "");
    sliders.inactive = !enabled;
}

bool HighlightColorData::CheckAllEvents(PropertyPage& page, int& event, std::string titleSuffix)
{
    event = HighlightNone;
    if (!page.form || !chip) return false;
    // A toggle is handled alone in its frame: it writes 1 or 0 back, sets the sliders' inactive
    // flag and the chip outlines, and skips the colour and slider checks.
    if (enabled != lastEnabled)
    {
        lastEnabled = enabled;
        sliders.inactive = !enabled;
        if (enabledBinding) *enabledBinding = enabled ? 1 : 0;
        UpdateChipFormat();
        event = HighlightToggled;
        return true;
    }
    // While off, neither the chip nor the sliders report anything.
    if (!enabled) return false;
    if (chipClicked && colour)
    {
        // The ": " prefix is added even when titleSuffix is empty.
        OpenColorPage(page, colour, 0, ": " + titleSuffix);
        return true;
    }
    if (SyncChip(chip, colour))
    {
        event = HighlightColorChanged;
        return true;
    }
    bool changed = false;
    // A click on a value label returns true with the event still HighlightNone.
    if (!sliders.CheckEvents(page, changed, "", 0)) return false;
    if (changed) event = HighlightSliderChanged;
    return true;
}

}  // namespace Blocks
