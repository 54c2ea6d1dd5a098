/*
 * Shows the colour presets of one group in a two-column grid under a row of group tabs, and copies
 * a clicked preset into the bound theme and extra colours. The page's data holds the theme
 * pointer, the extras pointer and then the heap-allocated ThemePresetsPPGData, which the data
 * accessor reads from the back. Opening fills the presets for the first group. Each draw applies
 * at most one clicked preset, then rebuilds the form when another tab was chosen: exit with the
 * data kept, refill the presets, init again.
 */
#include "blocks/PPGThemePresets.h"

#include "blocks/ColorPageHost.h"
#include "blocks/ColorPresets.h"
#include "blocks/FontManager.h"
#include "blocks/PPGContent.h"
#include "blocks/PPGFrame.h"
#include "blocks/PPGManager.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormButtonRows.h"
#include "uilib/UILibFormButtons.h"
#include "uilib/UILibFormGrid.h"

namespace Blocks
{

constexpr int PresetRamp = 4;
constexpr int PresetExtras = 2;

void ThemePresetsPPGData::SyncTheme()
{
    presets.clear();
    // A group index outside the list falls back to an empty group name.
    std::string group = selectedGroup >= 0 && selectedGroup < (int)groups.size() ? groups[selectedGroup] : "";
    // The presets live in a deque, so emplacing more never moves items the grid already points to.
    for (const std::vector<int>& colours : GetThemePresets(group)) presets.emplace_back(colours);
}

void OpenThemePresetsPPG(PropertyPage& parent, const std::string& openerName, const std::string& nameSuffix,
                         std::vector<int>& theme, std::vector<int>& extras, float x, float y, int tag)
{
    std::string opener = openerName, suffix = nameSuffix;  // may live in the parent, which can move
    ImVec2 display = PPGMPTR->Display();
    PropertyPage* page = OpenSubPPG(parent, "Color Presets", {400, 390}, tag, display.x, display.y, {x, y});
    page->openerName = std::move(opener);
    page->nameSuffix = std::move(suffix);
    // Filled here before the data is attached; selectedGroup starts at 0, so the first group is
    // shown.
    ThemePresetsPPGData* d = new ThemePresetsPPGData;
    d->SyncTheme();
    page->data = {&theme, &extras, d};
    page->InitFunction = InitThemePresetsPPG;
    page->ExitFunction = ExitThemePresetsPPG;
    page->DrawFunction = DrawThemePresetsPPG;
    page->UpdateFunction = UpdateThemePresetsPPG;
}

static ThemePresetsPPGData& DataOf(PropertyPage& page) { return *(ThemePresetsPPGData*)page.data.back(); }

static void AddGroupButtons(UILib::UIForm& form, ThemePresetsPPGData& d)
{
    UILib::UIForm* bar = form.AddForm(UILib::UIFormFlow_LeftRight);
    bar->backgroundColor = 0xB7B7B7;
    UILib::UIFormSelButtonRow* row = bar->AddSelButtonRow(d.selectedGroup);
    row->height = "20";
    row->marginTop = "4";
    row->marginBottom = "0";
    for (const std::string& name : d.groups)
    {
        UILib::UIFormSelTextButton* b = row->AddSelTextButton(name);
        b->width = "75";
        b->height = "100%";
        b->paddingLeft = "4";
        b->cornerRadius = 5.0f;
        b->cornerMask = "0011";
        b->normalFormat.outlineWidth = 0;
        b->normalFormat.fillAlpha = 0;
        b->normalFormat.textColor = 0xFFFFFF;
        b->normalFormat.fontSlot = GetGeneralFont("tab");
        b->selectedFormat.fillColor = 0xFFFFFF;
        b->selectedFormat.fillAlpha = 1.0f;
        b->selectedFormat.textColor = 0x656565;
    }
}

void InitThemePresetsPPG(PropertyPage& page)
{
    ThemePresetsPPGData& d = DataOf(page);
    UILib::UIForm* form = page.MakeNewForm(UILib::UIFormFlow_TopDown);
    form->scrollable = false;
    form->paddingTop = "0";
    form->paddingBottom = "10";
    AddGroupButtons(*form, d);

    UILib::UIForm* list = form->AddForm(UILib::UIFormFlow_TopDown);
    list->scrollable = true;
    list->stretch = 1.0f;
    list->paddingLeft = list->paddingRight = list->paddingTop = list->paddingBottom = "6";
    int n = (int)d.presets.size();
    // Rows round up, so an odd count leaves the last cell empty: 5 presets give 3 rows of 2.
    UILib::UIFormGrid* grid = list->AddGrid((n + 1) / 2, 2);
    grid->stretch = 1.0f;
    grid->columnGap = 24;
    grid->rowGap = 2;
    for (ThemeSelectionUI& p : d.presets) grid->AddItem(&p);
    // The grid keeps its natural size as its minimum, so the scrolling list scrolls instead of
    // squeezing the cells.
    grid->minDim = grid->GetAutoDim();
    d.grid = grid;
}

// Copies a preset into the theme and extras the page edits, or the application's when the
// page was given none.
static void ApplyPreset(PropertyPage& page, const ThemeSelectionUI& preset)
{
    // The open function stores {theme, extras, data}, so this is 2 there; a null or absent pointer
    // selects the application's colours instead.
    size_t pointers = page.data.size() - 1;  // entries before the data object
    std::vector<int>* theme =
        pointers >= 1 && page.data[0] ? (std::vector<int>*)page.data[0] : COLORHOST.themeColors;
    std::vector<int>* extras =
        pointers >= 2 && page.data[1] ? (std::vector<int>*)page.data[1] : COLORHOST.themeExtras;
    if (theme)
    {
        // The theme is forced to exactly the ramp's four entries before the copy, and the extras
        // below to two, taken from the preset's colours that follow the ramp.
        theme->resize(PresetRamp, 0);
        std::copy(preset.colors.begin(), preset.colors.begin() + PresetRamp, theme->begin());
    }
    if (extras)
    {
        extras->resize(PresetExtras, 0);
        std::copy(preset.colors.begin() + PresetRamp, preset.colors.begin() + PresetRamp + PresetExtras,
                  extras->begin());
    }
}

void DrawThemePresetsPPG(PropertyPage& page, float, float)
{
    if (!page.form) return;
    ThemePresetsPPGData& d = DataOf(page);
    DrawPPGForm(page);
    SyncInputFocus(page, "ThemePresetsPPG");
    // Only the first clicked preset of the frame is applied.
    for (const ThemeSelectionUI& p : d.presets)
        if (p.clicked)
        {
            ApplyPreset(page, p);
            break;
        }
    if (d.selectedGroup == d.shownGroup) return;
    d.shownGroup = d.selectedGroup;
    d.rebuilding = true;
    // The form must go first: its grid points into presets, which SyncTheme clears. rebuilding
    // keeps Exit from deleting the data object.
    ExitThemePresetsPPG(page);
    d.SyncTheme();
    InitThemePresetsPPG(page);
    d.rebuilding = false;
}

void ExitThemePresetsPPG(PropertyPage& page)
{
    page.DeletePPGForm();
    if (page.data.empty()) return;
    ThemePresetsPPGData* d = (ThemePresetsPPGData*)page.data.back();
    // During a rebuild the data object stays on the page; at any other exit it is deleted and
    // removed from the data list.
    if (d->rebuilding) return;
    delete d;
    page.data.pop_back();
}

// The page answers no update messages.
int UpdateThemePresetsPPG(PropertyPage&, std::string, std::vector<std::string>) { return 0; }

}  // namespace Blocks
