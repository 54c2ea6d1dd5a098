/*
 * Opens and runs the help page. OpenHelpPPG either raises an open "Info" page or creates one and
 * wires its four callbacks. InitHelpPPG allocates the click flags, stores them as the page's only
 * data entry and lays out a form whose link buttons write into those flags. DrawHelpPPG draws the
 * form and acts on any flag set that frame. ExitHelpPPG frees the form and then the flags.
 */
#include "blocks/HelpPPG.h"

#include <algorithm>

#include "blocks/FontManager.h"
#include "blocks/PPGContent.h"
#include "blocks/PPGManager.h"
#include "engine/c_EngineState.h"
#include "engine/c_PipelineManager.h"
#include "foundation/Conversion.h"
#include "foundation/ch_Tools.h"
#include "uilib/UIClipboard.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibFormButtons.h"
#include "uilib/UILibFormLabeled.h"

namespace Blocks
{

constexpr int kVersionMajor = 3;
constexpr int kVersionMinor = 5;
constexpr const char* kVersionBuild = "20250909";
// This is only the starting size; InitHelpPPG replaces it with the form's measured size.
constexpr glm::vec2 kOpenSize(380, 310);
constexpr float kGap = 15.75f, kSmallGap = 4.5f;

// One flag per link button, set in the frame it is clicked.
struct HelpClicks
{
    bool video = false;
    bool support = false;
    bool documentation = false;
};

const char* HelpDocumentationLink() { return DPV_HELP_DOCUMENTATION_LINK; }
const char* HelpVideoLink() { return DPV_HELP_VIDEO_LINK; }
const char* HelpSupportAddress() { return DPV_HELP_SUPPORT_ADDRESS; }

// Example: 3, 5 and an empty build give "3.5".
std::string HelpVersionText(int major, int minor, const std::string& build)
{
    std::string text = std::to_string(major) + "." + std::to_string(minor);
    if (!build.empty()) text += " (" + build + ")";
    return text;
}

void OpenHelpPPG()
{
    PPGManager& m = *PPGMPTR;
    // A negative index means no page of that name is open.
    const int open = m.GetPpgIndex("Info");
    if (open >= 0)
    {
        m.MovePPGToTop(open);
        return;
    }
    const ImVec2 d = m.Display();
    // Centres the page but keeps its corner at least 50 px from the display's top-left. On
    // 1920x1080 the corner is (770, 385); on 400x300 it is (50, 50).
    glm::vec2 pos(std::max(50.0f, (d.x - kOpenSize.x) / 2), std::max(50.0f, (d.y - kOpenSize.y) / 2));
    PropertyPage* page = m.AddPPG("Info", true, pos, kOpenSize);
    page->InitFunction = InitHelpPPG;
    page->ExitFunction = ExitHelpPPG;
    page->DrawFunction = DrawHelpPPG;
    page->UpdateFunction = UpdateHelpPPG;
}

static void BaseText(UILib::UIFormText* text)
{
    text->format.fontSlot = BaseFont();
    text->align = {0, 0};
}

static void AddLink(UILib::UIForm* form, bool& clicked, const std::string& text)
{
    UILib::UIFormTextButton* b = form->AddTextButton(clicked, text);
    // Zero outline and zero fill alpha make the button read as plain text. All three states share
    // one text colour, and only hover and pressed add an underline.
    b->normalFormat.outlineWidth = 0;
    b->normalFormat.fillAlpha = 0;
    b->normalFormat.fontSlot = BaseFont();
    for (UILib::UIFormItem::BoxFormat* f : {&b->normalFormat, &b->hoverFormat, &b->pressedFormat})
        f->textColor = 0x0000FF;
    b->hoverFormat.underlineWidth = 1;
    b->pressedFormat.underlineWidth = 1;
    b->align = {0, 0};
}

static void AddInfoRow(UILib::UIForm* form, const std::string& label, const std::string& text)
{
    UILib::UIFormLabeledText* row = form->AddLabeledText(text, label);
    row->marginLeft = "15";
    row->marginRight = "15";
    row->label.width = "100";
    BaseText(&row->label);
    BaseText(&row->control);
}

static std::string GraphicsApi()
{
    // With no pipeline manager the back end is -1, which maps to an empty text.
    const int backEnd = AppCore::PMPTR ? AppCore::PMPTR->GetBackEnd() : -1;
    return backEnd == 0 ? "Vulkan" : backEnd == 1 ? "DirectX" : "";
}

void InitHelpPPG(PropertyPage& page)
{
    // The link buttons hold references into this struct, so it must live until the form is
    // deleted. DrawHelpPPG reads it through page.data.front() and ExitHelpPPG frees
    // page.data.back(), so it must be the page's only data entry.
    HelpClicks* clicks = new HelpClicks();
    page.data.push_back(clicks);
    UILib::UIForm* form = page.MakeNewForm(0);
    form->paddingLeft = form->paddingRight = form->paddingTop = form->paddingBottom = "30";

    UILib::UIFormHeader* header = form->AddHeader(
        "Tallix Datapack Viewer V" + HelpVersionText(kVersionMajor, kVersionMinor, kVersionBuild));
    header->format.fontSlot = GetGeneralFont("tab");
    header->align = {0, 0};
    form->AddSpacer(kGap);
    BaseText(form->AddText("Tallix Help Documentation:"));
    form->AddSpacer(kSmallGap);
    AddLink(form, clicks->documentation, HelpDocumentationLink());
    form->AddSpacer(kGap);
    BaseText(form->AddText("Tallix Help Videos:"));
    form->AddSpacer(kSmallGap);
    AddLink(form, clicks->video, "YouTube Help Playlist");
    form->AddSpacer(kGap);
    BaseText(form->AddText("Support:"));
    form->AddSpacer(kSmallGap);
    AddLink(form, clicks->support, HelpSupportAddress());
    form->AddSpacer(kGap);
    UILib::UIFormText* diagnostic = form->AddText("Hardware Diagnostic:");
    BaseText(diagnostic);
    diagnostic->marginLeft = diagnostic->marginRight = "";
    form->AddSpacer(kSmallGap);
    AddInfoRow(form, "OS:", AppCore::PMPTR ? AppCore::PMPTR->GetOSVersion() : "");
    form->AddSpacer(kSmallGap);
    const AppCore::EngineAppState& engine = AppCore::EngineState();
    AddInfoRow(
        form, "Selected GPU:", engine.gpuName + ", " + SLib::STR_FromNum(engine.gpuMemoryGB, 2) + " GB VRAM");
    form->AddSpacer(kSmallGap);
    AddInfoRow(form, "Graphics API:", GraphicsApi());

    // The page becomes the form's measured size plus the title strip, so the whole form fits.
    page.size = form->GetAutoDim() + glm::vec2(0, PageTitleStrip);
}

void DrawHelpPPG(PropertyPage& page, float, float)
{
    DrawPPGForm(page);
    SyncInputFocus(page, "HelpPPG");

    // Flags are checked in the order documentation, video, support. If several were set in one
    // frame, only the first acts.
    const HelpClicks& clicks = *static_cast<HelpClicks*>(page.data.front());
    if (clicks.documentation)
        AppCore::Tools::OpenWebLink(HelpDocumentationLink());
    else if (clicks.video)
        AppCore::Tools::OpenWebLink(HelpVideoLink());
    else if (clicks.support)
        UILib::UISetClipboard(HelpSupportAddress());
}

// The page handles no messages and always returns 0.
int UpdateHelpPPG(PropertyPage&, std::string, std::vector<std::string>) { return 0; }

void ExitHelpPPG(PropertyPage& page)
{
    // The form goes first because its buttons refer to the flags freed next. An empty data list
    // leaves nothing to free.
    page.DeletePPGForm();
    if (page.data.empty()) return;
    delete static_cast<HelpClicks*>(page.data.back());
    page.data.pop_back();
}

}  // namespace Blocks
