/*
 * Sizes a page's form to the area below a top offset (the title strip by default) and draws it
 * there; SyncInputFocus mirrors the form's keyboard focus into the focus manager.
 */
#include "blocks/PPGContent.h"

#include "blocks/FocusManager.h"
#include "blocks/PPGManager.h"
#include "uilib/UILibForm.h"

namespace Blocks
{

void DrawPPGForm(PropertyPage& page) { DrawPPGForm(page, PageTitleStrip); }

void DrawPPGForm(PropertyPage& page, float top)
{
    page.form->UpdateDim(page.size.x, page.size.y - top);
    page.form->Draw(page.pos.x, page.pos.y + top, page.clickBlocked);
}

void SyncInputFocus(PropertyPage& page, const std::string& name)
{
    FocusManager* focus = PPGMPTR ? PPGMPTR->focus : nullptr;
    if (!focus) return;
    if (page.form->GetFocus())
        focus->SetFocus(FocusInput, name);
    else
        focus->ClearFocus(FocusInput, name);
}

}  // namespace Blocks
