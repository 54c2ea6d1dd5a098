#include "blocks/ModalPopUps.h"

#include "blocks/ContextMenu.h"
#include "blocks/FocusManager.h"
#include "blocks/PPGManager.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibForm.h"
#include "uilib/UILibStatus.h"

namespace Blocks
{

std::unique_ptr<UILib::UIForm> ModalForm;
std::unique_ptr<const void, void (*)(const void*)> ModalData(nullptr, [](const void*) {});

void DrawModalPopUps(float w, float h)
{
    FocusManager* focus = PPGMPTR ? PPGMPTR->focus : nullptr;
    if (!focus || !UILib::UILibCTX) return;
    // In the frame Escape was pressed its focus holds and the menu is gone.
    if (!focus->AnyClickOK(WeightMenu) || focus->GetFocusType() != FocusContextMenu) return;
    const UILib::UIContextMenu& request = *UILib::UIGetContextMenu();
    DrawContextMenu(request.Items, request.Name, w, h);
}

void DrawColorPicker() {}

}  // namespace Blocks
