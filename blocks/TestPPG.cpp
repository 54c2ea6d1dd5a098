/*
 * A demonstration page built from the form items and page components. OpenTestPPG adds the page
 * and installs the four hooks. InitTestPPG allocates a TestPPGData, stores it as the page's first
 * data entry and builds the form around it. DrawTestPPG draws the form, syncs focus and reacts to
 * at most one event per frame by comparing the form's values with the copies kept in the data.
 * ExitTestPPG deletes the form first and the data after it.
 */
#include "blocks/TestPPG.h"

#include <algorithm>
#include <cstdio>

#include "blocks/FontManager.h"
#include "blocks/PPGContent.h"
#include "blocks/PPGManager.h"
#include "blocks/PageKit.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormDateInput.h"
#include "uilib/UILibFormLabeled.h"
#include "uilib/UILibFormStatic.h"
#include "uilib/UILibFormToggles.h"

namespace Blocks
{

// With a display of 1000x800, the page opens at ((1000-400)/2, (800-500)/2) = (300, 150). On a
// display narrower than 500, the x position clamps to 50.
constexpr glm::vec2 kPageSize(400, 500);
constexpr float kGap = 9;
constexpr int kUIFamily = 0, kRegular = 0, kBold = 1;

// lastCheck and lastSelection hold the values seen on the previous frame, so a difference means
// the user changed something. comboSelection and comboClicked point into the combo item, which is
// owned by the form, so they are only valid while the form exists.
struct TestPPGData
{
    bool check = false;
    bool lastCheck = false;
    LabeledTextInput input;
    std::string text;
    ColorChip chip;
    int colour = 0;
    std::vector<std::string> options = {"Option 1", "Option 2", "Option 3"};
    int* comboSelection = nullptr;
    int lastSelection = 0;
    bool* comboClicked = nullptr;
    LabeledSliderSet sliders;
    float width = 100;
    float height = 100;
    std::string fromDate;
    std::string toDate;
};

void OpenTestPPG(const std::string& name, int mode)
{
    PPGManager* m = PPGMPTR;
    // Nothing happens without a manager, or when a page of this name is already in the list.
    if (!m || m->GetPpgIndex(name) >= 0) return;
    const ImVec2 d = m->Display();
    glm::vec2 pos(std::max(50.0f, (d.x - kPageSize.x) / 2), std::max(50.0f, (d.y - kPageSize.y) / 2));
    PropertyPage* page = m->AddPPG(name, true, pos, kPageSize);
    page->InitFunction = InitTestPPG;
    page->ExitFunction = ExitTestPPG;
    page->DrawFunction = DrawTestPPG;
    page->UpdateFunction = UpdateTestPPG;
    page->SetMode(mode);
    page->paneName = "Overlay";
    // An underlay page shows no title, so DrawTestPPG passes 0 instead of PageTitleStrip.
    if (PropertyPage::IsUnderlayMode(mode)) page->showTitle = false;
}

static void SetFont(UILib::UIFormItem::BoxFormat& format, float sizePx, int style)
{
    // The font slot and text scale for this pixel size and style are both written into the format.
    GetFontIndAndScale(kUIFamily, sizePx, style, format.fontSlot, format.textScale);
}

static void Divider(UILib::UIForm* form)
{
    form->AddSpacer(kGap);
    form->AddDivider(1.0f)->color = 0xCDCDCD;
    form->AddSpacer(kGap);
}

static void AddTitleRow(UILib::UIForm* form, TestPPGData& d)
{
    UILib::UIForm* row = form->AddForm(UILib::UIFormFlow_LeftRight);
    row->height = "30";
    SetFont(row->AddHeader("Title")->format, 30, kBold);
    // The check box writes into d.check, and HandleEvents detects a toggle by comparing that with
    // lastCheck.
    UILib::UIFormCheckBox* box = row->AddCheckBox(d.check, 22);
    box->marginBottom = box->marginTop = "4";
    row->AddSpacer(kGap);
    UILib::UIFormText* label = row->AddText("Label Visibility");
    label->marginLeft = "10";
    label->format.fontSlot = BaseFont();
    label->align = {0.0f, 0.5f};
}

static void AddCombo(UILib::UIForm* form, TestPPGData& d)
{
    UILib::UIFormLabeledComboBox* combo = form->AddLabeledComboBox("TestPPG_Combo_ID", d.options, "Options");
    combo->height = "25";
    combo->label.marginRight = "5";
    combo->control.stretch = 1.0f;
    // The selection and lastSelection both start at 0, so the first frame reports no change.
    combo->control.comboState.Selected = 0;
    d.comboSelection = &combo->control.comboState.Selected;
    d.comboClicked = &combo->control.clicked;
    d.lastSelection = 0;
}

static void AddDateInput(UILib::UIForm* form, std::string& value)
{
    UILib::UIFormDateInput* in = form->AddDateInput(value, true);
    in->height = "22";
    in->width = "150";
    in->UpdateTimeFormat("mm/dd/yyyy hh:MM a");
    SetFont(in->normalFormat, 18, kRegular);
    UILib::UIDataCalendar& c = in->calendar;
    // The calendar's header and day numbers get their own bold fonts, separate from the field's
    // text.
    GetFontIndAndScale(kUIFamily, 18, kBold, c.HeaderFont, c.HeaderTextScale);
    GetFontIndAndScale(kUIFamily, 17, kBold, c.DayFont, c.DayTextScale);
}

static void AddDateRow(UILib::UIForm* form, TestPPGData& d)
{
    UILib::UIForm* row = form->AddForm(UILib::UIFormFlow_LeftRight);
    row->paddingLeft = row->paddingRight = row->paddingTop = row->paddingBottom = "1";
    AddDateInput(row, d.fromDate);
    UILib::UIFormText* to = row->AddText("to");
    to->width = "40";
    to->align = {0.5f, 0.5f};
    AddDateInput(row, d.toDate);
}

void InitTestPPG(PropertyPage& page)
{
    // The framework never frees page data, so ExitTestPPG deletes this object. It is pushed before
    // anything else so that Draw and Exit can find it at data.front().
    TestPPGData* d = new TestPPGData();
    page.data.push_back(d);
    UILib::UIForm* form = page.MakeNewForm(UILib::UIFormFlow_TopDown);
    form->paddingLeft = form->paddingRight = form->paddingTop = form->paddingBottom = "10";
    AddTitleRow(form, *d);
    Divider(form);
    d->input.MakeInput(form, d->text, "Enter Text: ", "");
    form->AddSpacer(kGap);
    d->chip.MakeColorChip(form, &d->colour, "40", "22");
    form->AddSpacer(kGap);
    AddCombo(form, *d);
    form->AddSpacer(kGap);
    // Both sliders write into width and height, with a range of 0 to 200.
    d->sliders.MakeSlider(form, "Width", d->width, {0, 200}, "");
    d->sliders.MakeSlider(form, "Height", d->height, {0, 200}, "");
    Divider(form);
    AddDateRow(form, *d);
    Divider(form);
    // The paragraph input takes whatever height is left in the form. Its text is not kept in the
    // data.
    form->AddParagraphInput("", false, UILib::UITextWrap_Word)->stretch = 1.0f;
}

static void Print(const std::string& line)
{
    printf("%s\n", line.c_str());
    fflush(stdout);
}

// The first event that applies is the frame's only one. A check that opens a sub-page may move
// the page in the page list, so nothing reads the page after a check has answered.
static void HandleEvents(PropertyPage& page, TestPPGData& d)
{
    // The components' CheckEvents calls set this flag only when a value was actually committed.
    bool changed = false;
    if (d.check != d.lastCheck)
    {
        Print(std::string("Check box is: ") + (d.check ? "true" : "false"));
        d.lastCheck = d.check;
    }
    else if (d.input.CheckEvents(page, changed))
    {
        // While the field is edited nothing else is looked at.
        if (changed) Print("TestPPG: Input exit focus change: " + d.text);
    }
    else if (d.chip.CheckEvents(page, changed, "Test Color Chip", 0))
    {
        if (changed) Print("TestPPG: Color chip change to " + UILib::IntToHexColor(d.colour));
    }
    else if (*d.comboSelection != d.lastSelection)
    {
        // lastSelection is updated before printing, so each change is printed once.
        d.lastSelection = *d.comboSelection;
        Print("TestPPG: Combo box index changed to " + std::to_string(d.lastSelection));
    }
    else if (*d.comboClicked)
        Print("TestPPG: Combo box was clicked");
    else if (d.sliders.CheckEvents(page, changed, "", 0) && changed)
        Print("TestPPG: Slider " + std::to_string(d.sliders.lastChanged) + " was changed");
}

void DrawTestPPG(PropertyPage& page, float, float)
{
    // This guards against a draw before InitTestPPG has run or after ExitTestPPG has removed the
    // form and data.
    if (!page.form || page.data.empty()) return;
    DrawPPGForm(page, page.showTitle ? PageTitleStrip : 0);
    // The focus id includes the page name, so two test pages with different names keep separate
    // focus.
    SyncInputFocus(page, "TestPPG_" + page.name);
    HandleEvents(page, *static_cast<TestPPGData*>(page.data.front()));
}

void ExitTestPPG(PropertyPage& page)
{
    page.DeletePPGForm();
    // The data is empty when Init never ran or Exit already ran. In that case only the form
    // deletion happens.
    if (page.data.empty()) return;
    delete static_cast<TestPPGData*>(page.data.front());
    page.data.erase(page.data.begin());
}

// The function never returns PageMessageClaimed, so every message also reaches the pages after
// this one.
int UpdateTestPPG(PropertyPage&, std::string, std::vector<std::string>) { return 0; }

}  // namespace Blocks
