/*
 * Opens an Edit Slider sub-page bound to three caller floats and runs its hooks. The
 * EditSliderPPGData is pushed onto page.data when the page opens, read by Init to build one
 * labeled text input per float, and deleted in Exit after the form. Init records each input's
 * focused flag. Each draw compares that flag with the last frame's: idle fields follow their
 * floats, and on the frame a field loses focus its text is either committed through
 * ParseSliderNumber or restored. Committing the value, though not a bound, sets the caller's
 * changed flag and writes the opener tag to idOut when one is given.
 */
#include "blocks/PPGEditSlider.h"

#include "blocks/FocusManager.h"
#include "blocks/FontManager.h"
#include "blocks/PPGContent.h"
#include "blocks/PPGFrame.h"
#include "blocks/PPGManager.h"
#include "foundation/Conversion.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormInputs.h"
#include "uilib/UILibFormLabeled.h"
#include "uilib/UILibFormSliders.h"
#include "uilib/UILibFormStatic.h"

#include <charconv>
#include <cstdio>

namespace Blocks
{

// Value, minimum and maximum, in the index order shared by labels, texts, values and editing
// flags.
constexpr int EditFields = 3;
constexpr int ValueField = 0;

EditSliderPPGData::EditSliderPPGData(float* value, float* min, float* max, bool* changed, int* id)
    : texts{SLib::STR_FromNum(*value), SLib::STR_FromNum(*min), SLib::STR_FromNum(*max)},
      values{value, min, max},
      changedFlag(changed),
      idOut(id)
{
}

bool ParseSliderNumber(const std::string& text, float& out)
{
    if (text.empty() || !SLib::STR_IsNum(text)) return false;
    float v = 0;
    const char *first = text.data(), *last = first + text.size();
    // In fixed format the whole text must be consumed: "2.5" gives 2.5, "1e5" stops at the e and
    // fails, and an out-of-range value sets ec and fails.
    auto [end, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
    if (ec != std::errc() || end != last) return false;
    out = v;
    return true;
}

static void CloseEditPages(const std::string& titleSuffix)
{
    PPGManager& m = *PPGMPTR;
    for (int i : m.GetPpgIndexes("Edit Slider"))
        if (m.Page(i).nameSuffix == titleSuffix) m.RemovePPG(i);
}

static void OpenEditPage(PropertyPage& parent, std::string titleSuffix, int tag, float w, float h,
                         EditSliderPPGData* data)
{
    // An earlier edit page with the same suffix is closed, so two pages never write the same
    // floats.
    CloseEditPages(titleSuffix);
    // Copied first, since adding the sub-page may move the parent and leave the reference stale.
    std::string parentName = parent.name;
    PropertyPage* page =
        OpenSubPPG(parent, "Edit Slider", {200, 85}, 0, w, h, {-1, UILib::GetGlobalMousePos().y - 90});
    // Init is not called here; DrawBasePPG runs it on the page's first frame, and it reads this
    // data.
    page->data.push_back(data);
    page->InitFunction = InitEditSliderPPG;
    page->ExitFunction = ExitEditSliderPPG;
    page->DrawFunction = DrawEditSliderPPG;
    page->minSize = {100, 50};
    page->nameSuffix = std::move(titleSuffix);
    page->openerTag = tag;
    page->openerName = std::move(parentName);
}

void OpenEditSliderPPG(PropertyPage& parent, std::string titleSuffix, int tag, float w, float h,
                       UILib::UIFormLabeledSlider* slider)
{
    UILib::UIFormSlider& s = slider->slider;
    // The slider's dragging flag serves as the changed flag, so a committed value looks like a
    // drag to the slider's owner.
    OpenEditPage(parent, std::move(titleSuffix), tag, w, h,
                 new EditSliderPPGData(s.value, &s.range.x, &s.range.y, s.dragging, nullptr));
}

void OpenEditSliderPPG(std::string titleSuffix, int parentIndex, int tag, float w, float h, float* value,
                       float* min, float* max, bool* changedFlag, int* idOut)
{
    OpenEditPage(PPGMPTR->Page(parentIndex), std::move(titleSuffix), tag, w, h,
                 new EditSliderPPGData(value, min, max, changedFlag, idOut));
}

static EditSliderPPGData& DataOf(PropertyPage& page) { return *(EditSliderPPGData*)page.data.back(); }

void InitEditSliderPPG(PropertyPage& page)
{
    EditSliderPPGData& d = DataOf(page);
    int body = BaseFont(), code = GetCodeFont(""), tab = GetGeneralFont("tab");
    UILib::UIForm* form = page.MakeNewForm(UILib::UIFormFlow_TopDown);
    form->paddingLeft = form->paddingRight = form->paddingTop = form->paddingBottom = "3%";
    for (int i = 0; i < EditFields; i++)
    {
        UILib::UIFormLabeledTextInput* field = form->AddLabeledTextInput(d.texts[i], d.labels[i]);
        UILib::UIFormText& caption = field->label;
        caption.width = "50";
        caption.format.textColor = 0x7AAECE;
        caption.format.fontSlot = tab;
        caption.align = {0.0f, 0.5f};
        UILib::UIFormTextInput* in = &field->control;
        in->marginTop = in->marginBottom = "1";
        in->stretch = 1.0f;
        in->textFormat.alignX = 0;
        in->textFormat.alignY = 0.5f;
        in->normalFormat.fontSlot = body;
        in->normalFormat.outlineColor = 0xABABAB;
        in->normalFormat.fillColor = 0xFFFFFF;
        in->focusFormat.outlineColor = 0x2BA9E0;
        in->focusFormat.fontSlot = code;
        // Starts from the input's current focus, so the first draw sees no transition.
        d.lastEditing[i] = in->focused;
        // Points into the form's input and stays valid until Exit deletes the form.
        d.editingFlags[i] = &in->focused;
    }
}

// Commit or restore field i on the frame its editing ended.
static void EndEdit(EditSliderPPGData& d, int i, int openerTag)
{
    float v = 0;
    if (ParseSliderNumber(d.texts[i], v))
    {
        *d.values[i] = v;
        // Min and max are stored without raising the changed flag or writing idOut.
        if (i != ValueField) return;
        *d.changedFlag = true;
        if (d.idOut) *d.idOut = openerTag;
        return;
    }
    char buf[64];
    // An invalid entry is replaced by the float with six decimals (0.5 gives "0.500000"), which
    // the draw hook then trims.
    snprintf(buf, sizeof buf, "%f", *d.values[i]);
    d.texts[i] = buf;
}

void DrawEditSliderPPG(PropertyPage& page, float, float)
{
    if (!page.form) return;
    EditSliderPPGData& d = DataOf(page);
    DrawPPGForm(page);
    SyncInputFocus(page, "EditSliderPPG");

    for (int i = 0; i < EditFields; i++)
    {
        bool editing = *d.editingFlags[i];
        if (editing == d.lastEditing[i])
        {
            d.texts[i] = SLib::STR_FromNum(*d.values[i]);
            continue;
        }
        // Losing focus commits or restores the text; gaining focus only trims it.
        if (!editing) EndEdit(d, i, page.openerTag);
        SLib::STR_NumTrimZeros(d.texts[i], false);
        d.lastEditing[i] = editing;
        // The loop stops at the first transition, so later fields keep their old text and
        // lastEditing until a following frame.
        break;  // one field changes state per frame
    }
}

void ExitEditSliderPPG(PropertyPage& page)
{
    page.DeletePPGForm();
    if (page.data.empty()) return;
    // Deleted after the form, whose inputs were built on this data's text and label strings.
    delete (EditSliderPPGData*)page.data.back();
    page.data.pop_back();
}

}  // namespace Blocks
