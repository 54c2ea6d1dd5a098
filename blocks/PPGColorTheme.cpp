/*
 * Opens the Color Theme page, or raises it if it is already open, and runs its hooks. Init
 * allocates the page data, pushes it last onto page.data and builds a form from the theme
 * template, a caption and a blend slider bound to that data. Each draw handles one template click:
 * a chip opens a select-colour page, and the labels open presets, flip the colours or auto-blend
 * them. It then compares the page's colours, extras and blend with the host's, writes back what
 * differs and sends UpdateColorTheme to "TUI". The update hook closes child pages and re-reads the
 * theme when others report a change; Exit deletes the form and then the data.
 */
#include "blocks/PPGColorTheme.h"

#include "blocks/ColorPageHost.h"
#include "blocks/ColorThemeBlend.h"
#include "blocks/FontManager.h"
#include "blocks/PPGContent.h"
#include "blocks/PPGEditSlider.h"
#include "blocks/PPGManager.h"
#include "blocks/PPGSelectColor.h"
#include "blocks/PPGThemePresets.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormSliders.h"
#include "uilib/UILibFormStatic.h"

#include <algorithm>

namespace Blocks
{

// Number of theme colours, each with a chip whose clicked flag OpenChipPage checks.
constexpr int TemplateChips = 4;

void OpenColorThemePPG()
{
    PPGManager& m = *PPGMPTR;
    // Reopening raises the existing page instead of adding a second one.
    int i = m.GetPpgIndex("Color Theme");
    if (i >= 0)
    {
        m.MovePPGToTop(i);
        return;
    }
    ImVec2 mouse = UILib::GetGlobalMousePos();
    // The page opens just right of and below the mouse, and its top is never above y = 61.
    PropertyPage* p = m.AddPPG("Color Theme", true, {mouse.x + 10, std::max(61.0f, mouse.y + 5)}, {270, 175});
    p->minSize = {200, 100};
    p->InitFunction = InitColorThemePPG;
    p->ExitFunction = ExitColorThemePPG;
    p->DrawFunction = DrawColorThemePPG;
    p->UpdateFunction = UpdateColorThemePPG;
}

// Init pushes the data last, so the back of page.data holds it while the page lives.
static ColorThemePPGData& DataOf(PropertyPage& page) { return *(ColorThemePPGData*)page.data.back(); }

// The application's theme into the page's copy.
static void PullTheme(ColorThemePPGData& d)
{
    const ColorPageHost& h = COLORHOST;
    // Each host pointer may be null; a null one leaves the page's copy unchanged.
    if (h.themeColors) d.templateUI.theme = *h.themeColors;
    if (h.themeBlend) d.templateUI.blend = *h.themeBlend;
    if (h.themeExtras) d.extras = *h.themeExtras;
}

static void SendThemeUpdate(bool extrasChanged)
{
    COLORHOST.Send("TUI", "UpdateColorTheme", {"ColorThemePPG", extrasChanged ? "1" : "0"});
}

void InitColorThemePPG(PropertyPage& page)
{
    ColorThemePPGData* d = new ColorThemePPGData;
    COLORHOST.Send("TUI", "GetColorTheme", {});
    PullTheme(*d);
    page.data.push_back(d);

    UILib::UIForm* form = page.MakeNewForm(UILib::UIFormFlow_TopDown);
    form->paddingLeft = form->paddingRight = form->paddingTop = form->paddingBottom = "3%";
    form->scrollable = false;
    ColorTemplateUI& t = d->templateUI;
    t.stretch = 1.0f;
    t.chipGap = "5";
    t.labels = {"Presets", "Flip", "Blend"};
    // The form keeps this address, so the data must outlive the form; Exit deletes the form first.
    form->AddCustomItem(&t);
    form->AddSpacer(5);
    UILib::UIFormText* caption = form->AddText(d->smoothLabel);
    caption->format.fontSlot = GetGeneralFont("tab");
    caption->format.textColor = 0x7AAECE;
    // The slider edits t.blend directly; the draw hook compares it with the host's value.
    d->slider = form->AddLabeledSlider(t.blend, d->sliderHoverBlock, d->sliderDragging, {0, 1});
    d->slider->valueLabel.align = {1.0f, 0.5f};
}

// Opens the select-colour page for the first pressed chip.
static void OpenChipPage(PropertyPage& page, ColorTemplateUI& t, float w, float h, float my)
{
    for (int i = 0; i < TemplateChips; i++)
    {
        // Only the first pressed chip is handled per frame; the other chips keep their flags for
        // later frames.
        if (!t.clickedChips[i]) continue;
        // The sub-page edits the page's own colour, and the comparison in the draw hook pushes the
        // change.
        PropertyPage* sub = OpenSelectColorPPG(page, &t.theme[i], i, w, h, my);
        sub->nameSuffix = ": Color Theme Chip " + std::to_string(i);
        t.clickedChips[i] = false;
        return;
    }
}

void DrawColorThemePPG(PropertyPage& page, float w, float h)
{
    const int index = page.index;  // opening a sub-page may move the page list
    ColorThemePPGData& d = DataOf(page);
    ColorTemplateUI& t = d.templateUI;
    const ColorPageHost& host = COLORHOST;
    // A value typed into the edit-slider page (drawn after this one) arrives as a set
    // dragging flag, which the slider clears when it draws.
    const bool typedBlend = d.sliderDragging && host.themeBlend && t.blend != *host.themeBlend;
    DrawPPGForm(page);
    const float my = UILib::GetGlobalMousePos().y;

    OpenChipPage(page, t, w, h, my);
    if (t.selectedLabel == "Presets")
        OpenThemePresetsPPG(PPGMPTR->Page(index), "ColorThemePPG", ": Color Theme", t.theme, d.extras, -1,
                            my - 81, 0);
    else if (t.selectedLabel == "Flip")
        FlipColorTheme(t.theme);
    else if (t.selectedLabel == "Blend")
    {
        // Unlike Flip, whose change only reaches the host through the comparison below, auto-blend
        // writes and sends the colours here.
        AutoBlendColorTheme(t.theme);
        if (host.themeColors) *host.themeColors = t.theme;
        SendThemeUpdate(false);
        // Returning here skips the extras and slider checks until the next frame.
        return;
    }

    bool e = false;
    if (host.themeExtras && *host.themeExtras != d.extras)
    {
        *host.themeExtras = d.extras;
        e = true;
    }
    // The branches are exclusive, so a blend edit in the same frame as a colour change is not
    // written in that frame.
    if (host.themeColors && *host.themeColors != t.theme)
    {
        *host.themeColors = t.theme;
        SendThemeUpdate(e);
    }
    else if (d.sliderDragging || typedBlend)
    {
        if (host.themeBlend) *host.themeBlend = t.blend;
        SendThemeUpdate(e);
    }
    else
    {
        if (d.slider->labelClicked)
        {
            UILib::UIFormSlider& s = d.slider->slider;
            // The edit page gets sliderDragging as its changed flag, so a typed value sets it and
            // the next frame's typedBlend check sends it.
            OpenEditSliderPPG(": " + d.smoothLabel, index, 0, w, h, s.value, &s.range.x, &s.range.y,
                              &d.sliderDragging, nullptr);
        }
        // Only the extras changed, so the update is flagged as an extras change.
        if (e) SendThemeUpdate(true);
    }
}

void ExitColorThemePPG(PropertyPage& page)
{
    // The form goes first because its template item points into the data.
    page.DeletePPGForm();
    if (page.data.empty()) return;
    delete (ColorThemePPGData*)page.data.back();
    page.data.pop_back();
}

int UpdateColorThemePPG(PropertyPage& page, std::string message, std::vector<std::string> args)
{
    // Messages this page sent itself carry its own name and are ignored, as are messages with no
    // arguments.
    if (args.empty() || args[0] == "ColorThemePPG") return 0;
    if (message == "Close")
    {
        // Loops over a copy of the child list, since each removal may change page.children.
        for (int child : std::vector<int>(page.children)) PPGMPTR->RemovePPG(child);
        return 1;
    }
    if (message == "UpdateColorTheme")
    {
        // Guarded because Exit may already have freed the data.
        if (!page.data.empty()) PullTheme(DataOf(page));
        return 1;
    }
    return 0;
}

}  // namespace Blocks
