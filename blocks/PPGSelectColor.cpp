/*
 * Opens and runs a sub-page that edits an int colour with a hue and saturation-value selector, a
 * hex code field and a picker button. data[0] holds the colour's address given by the opener; Init
 * puts a heap SelectColorPPGData after it, and Exit deletes that struct. Each draw keeps the code
 * text and the colour in step, then reports the kind of change through ChangeFunction or reports
 * none through NoChangeFunction.
 */
#include "blocks/PPGSelectColor.h"

#include "blocks/ColorPageHost.h"
#include "blocks/FocusManager.h"
#include "blocks/FontManager.h"
#include "blocks/PPGContent.h"
#include "blocks/PPGFrame.h"
#include "blocks/PPGManager.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibColorPickers.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormButtons.h"
#include "uilib/UILibFormInputs.h"
#include "uilib/UILibFormLabeled.h"
#include "uilib/UILibFormStatic.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Blocks
{

constexpr glm::vec2 SelectColorSize = {270, 180};
const glm::vec4 PickerSprite = {94, 37, 40, 40};

// Upper-cases, drops a leading "0X" or "#", then pads or cuts to six characters: "#abc" becomes
// "ABC000", "0x1234567" becomes "123456", and an empty string becomes "000000".
std::string FormatStringToHex(std::string text)
{
    for (char& ch : text) ch = (char)std::toupper((unsigned char)ch);
    if (text.rfind("0X", 0) == 0)
        text.erase(0, 2);
    else if (text.rfind("#", 0) == 0)
        text.erase(0, 1);
    text.resize(6, '0');
    for (char ch : text)
        if (!std::isxdigit((unsigned char)ch)) return "INVALID";
    return text;
}

PropertyPage* OpenSelectColorPPG(PropertyPage& parent, int* colour, int tag, float w, float h, float mouseY)
{
    // Subtracting half the page height of 180 centres the page on the mouse's y; the x of the
    // anchor is not used.
    PropertyPage* page = OpenSubPPG(parent, "Select Color", SelectColorSize, tag, w, h, {-1, mouseY - 90});
    page->data.push_back(colour);
    page->InitFunction = InitSelectColorPPG;
    page->ExitFunction = ExitSelectColorPPG;
    page->DrawFunction = DrawSelectColorPPG;
    page->minSize = SelectColorSize;
    return page;
}

// Null until Init has appended the data struct after the colour's address.
static SelectColorPPGData* DataOf(PropertyPage& page)
{
    return page.data.size() >= 2 ? (SelectColorPPGData*)page.data.back() : nullptr;
}

static SelectColorPPGData* NewData(int* c)
{
    SelectColorPPGData* d = new SelectColorPPGData;
    d->selector.color = c;
    // The selector starts from the colour's HSV, and both the code and the last good code start
    // from its hex form.
    UILib::IntToHSV((uint32_t)*c, d->selector.hue, d->selector.saturation, d->selector.value);
    d->selector.hueBarHeight = "20";
    d->selector.focus = PPGMPTR ? PPGMPTR->focus : nullptr;
    d->code = d->lastCode = UILib::IntToHexColor((uint32_t)*c);
    return d;
}

static void AddCodeRow(UILib::UIForm& form, SelectColorPPGData& d, int* c)
{
    UILib::UIForm* row = form.AddForm(UILib::UIFormFlow_LeftRight);
    row->height = "20";
    row->AddSpacer(7);
    UILib::UIFormText* caption = row->AddText("Color:");
    caption->format.fontSlot = BaseFont();
    caption->align = {0, 0.5f};
    d.preview = row->AddRectangleDynamicFill(*c, "16", "16");
    d.preview->marginLeft = "3";
    d.preview->marginTop = d.preview->marginBottom = "2";
    d.preview->outlineWidth = 1;
    d.preview->outlineColor = 0xD3D2D1;
    row->AddSpacer(20);

    UILib::UIFormLabeledTextInput* field = row->AddLabeledTextInput(d.code, "Code:");
    field->label.format.fontSlot = BaseFont();
    field->label.align = {0, 0.5f};
    UILib::UIFormTextInput* in = &field->control;
    in->width = "55";
    in->marginLeft = "3";
    in->marginTop = in->marginBottom = "1";
    in->textFormat.alignX = 0;
    in->textFormat.alignY = 0.5f;
    in->normalFormat.outlineColor = 0xABABAB;
    in->normalFormat.fillColor = 0xFFFFFF;
    in->normalFormat.fontSlot = BaseFont();
    in->focusFormat.outlineColor = 0x2BA9E0;
    in->focusFormat.fontSlot = GetCodeFont("");
    d.codeInput = in;
    // Recording the current focus keeps a rebuilt form from looking like a lost focus on the next
    // sync.
    d.codeWasFocused = in->focused;

    // The stretching spacer pushes the picker button to the right end of the row.
    row->AddSpacer("")->stretch = 1.0f;
    int sprite = PPGMPTR ? PPGMPTR->spriteImage() : 0;
    ImVec2 sheet = PPGMPTR ? PPGMPTR->spriteSheetSize : ImVec2(1024, 256);
    UILib::UIFormImageButton* picker =
        row->AddImageButton(d.pickerClicked, sprite, glm::vec2(sheet.x, sheet.y), PickerSprite);
    picker->image.scale = 0.5f;
    picker->imageLayer = UILib::UIFormImageLayer_Over;
    picker->marginLeft = picker->marginRight = "5";
    picker->marginTop = picker->marginBottom = "1";
    picker->normalFormat.outlineWidth = 0;
    picker->normalFormat.fillColor = 0xFFFFFF;
    picker->hoverFormat.fillColor = 0xEDEDED;
    picker->pressedFormat.fillColor = 0xD9D9D9;
}

void InitSelectColorPPG(PropertyPage& page)
{
    int* c = page.data.empty() ? nullptr : (int*)page.data[0];
    if (!c) return;  // nothing to edit: the page stays empty
    // The struct is made only once, so a second Init reuses the selector state and the code text.
    if (page.data.size() == 1) page.data.push_back(NewData(c));
    SelectColorPPGData& d = *DataOf(page);

    UILib::UIForm* form = page.MakeNewForm(UILib::UIFormFlow_BottomUp);
    form->AddCustomItem(&d.selector);
    d.selector.stretch = 1.0f;
    d.selector.marginLeft = d.selector.marginRight = d.selector.marginBottom = "1";
    AddCodeRow(*form, d, c);
}

// Typed code, drag or nothing: sets changeKind for this frame.
static void SyncCode(SelectColorPPGData& d, int* c)
{
    bool f = d.codeInput->focused;
    // Focus just lost: a valid code sets the colour, while an invalid one puts back the last good
    // code and its colour.
    if (!f && d.codeWasFocused)
    {
        std::string h = FormatStringToHex(d.code);
        if (h == "INVALID")
        {
            *c = UILib::HexToInt(d.lastCode);
            d.code = d.lastCode;
            for (char& ch : d.code) ch = (char)std::toupper((unsigned char)ch);
        }
        else
        {
            *c = UILib::HexToInt(h);
            d.code = h;
            d.changeKind = ColorChangeTyped;
        }
    }
    else if (!f)
    {
        // While the field is unfocused lastCode follows the code, so it holds the value from
        // before editing began; while focused, nothing here touches the typed text.
        d.lastCode = d.code;
        if (d.selector.svDragging || d.selector.hueDragging)
        {
            d.code = UILib::IntToHexColor((uint32_t)*c);
            d.changeKind = ColorChangeDrag;
        }
        else if (d.selector.svEvent == UILib::UIPickerDragEnded ||
                 d.selector.hueEvent == UILib::UIPickerDragEnded)
            d.changeKind = ColorChangeDragEnd;
    }
    d.codeWasFocused = f;
}

void DrawSelectColorPPG(PropertyPage& page, float, float)
{
    SelectColorPPGData* d = DataOf(page);
    if (!d || !page.form) return;
    int* c = (int*)page.data[0];
    // Drawing first gives SyncCode this frame's focus and drag state.
    DrawPPGForm(page);
    SyncInputFocus(page, "SelectColorPPG");

    FocusManager* focus = PPGMPTR ? PPGMPTR->focus : nullptr;
    SyncCode(*d, c);

    if (d->pickerClicked)
    {
        printf("Clicked Picker Button%s%s\n", page.name.c_str(), page.nameSuffix.c_str());
        if (focus) focus->SetFocus(FocusDropper, "ColorPicker");
        if (COLORHOST.colorPickOwner) *COLORHOST.colorPickOwner = "PPG";
        // The picker records the page at the top of the list as the one that asked for a colour.
        if (COLORHOST.colorPickPage && PPGMPTR && PPGMPTR->Count() > 0)
            *COLORHOST.colorPickPage = &PPGMPTR->Page(PPGMPTR->Count() - 1);
    }
    if (d->changeKind > ColorChangeNone)
    {
        d->ChangeFunction(d->changeKind);
        // Resetting changeKind reports each change once.
        d->changeKind = ColorChangeNone;
    }
    else
        d->NoChangeFunction();
}

void ExitSelectColorPPG(PropertyPage& page)
{
    page.DeletePPGForm();
    // Fewer than two entries means Init never created the struct.
    if (page.data.size() < 2) return;  // only the colour's address: not ours
    delete (SelectColorPPGData*)page.data.back();
    page.data.pop_back();
}

}  // namespace Blocks
