#include "app/TUI_Overlay.h"

#include "app/user_AppDataIO.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibCombo.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibCursors.h"
#include "uilib/UILibInput.h"

namespace AppCore
{

Overlay::Overlay(PipelineManager* manager) : TUI_PaneBase(manager) { typeName = "Overlay"; }

// Transparent, so the panes below show through; it keeps no mouse position of its own.
void Overlay::StartPane() { BeginPaneWindow(ImVec4(1, 1, 1, 0)); }

void Overlay::FinishPane() { EndPaneWindow(); }

void Overlay::DrawPane()
{
    StartPane();
    DrawUI();
    FinishPane();
}

void Overlay::DrawUI()
{
    ImGui::SetWindowFocus();
    FileDrop();
    DrawMouseCursor();
    if (appData->focusManager.GetFocusType() == Blocks::FocusInput)
    {
        int kind = UILib::UILibCTX ? UILib::UILibCTX->InputKind : UILib::UIInputNone;
        if (kind == UILib::UIInputPlain)
            UILib::UIDrawTextInput();
        else if (kind == UILib::UIInputPassword)
            UILib::UIDrawPasswordInput();
    }
    appData->tipManager.Draw();
    DrawComboList();
}

void Overlay::FileDrop()
{
    if (!UILib::UILibIS || UILib::UILibIS->DroppedPath.empty()) return;
    std::string dropped = UILib::UILibIS->DroppedPath;
    UILib::UILibIS->DroppedPath.clear();
    if (appData->focusManager.ClickOK(Blocks::WeightPane)) appData->OpenDP(dropped);
}

CursorChoice ChooseCursor(Blocks::FocusManager& f)
{
    if (f.GetFocusType() == Blocks::FocusDropper) return {UILib::UICursorCustom, "DROPPER"};
    if (f.HasDragFocus(Blocks::FocusDragGrab)) return {UILib::UICursorCustom, "GRABBER"};
    if (f.HasCursorFocus(Blocks::FocusHoverGrab)) return {UILib::UICursorHand, ""};
    if (f.HasCursorFocus(Blocks::FocusHoverCornerTLBR) || f.HasDragFocus(Blocks::FocusDragCornerTLBR))
        return {UILib::UICursorResizeTLBR, ""};
    if (f.HasCursorFocus(Blocks::FocusHoverCornerTRBL) || f.HasDragFocus(Blocks::FocusDragCornerTRBL))
        return {UILib::UICursorResizeTRBL, ""};
    if (f.HasCursorFocus(Blocks::FocusHoverVBorder) || f.HasDragFocus(Blocks::FocusDragVBorder))
        return {UILib::UICursorResizeH, ""};
    if (f.HasCursorFocus(Blocks::FocusHoverHBorder) || f.HasDragFocus(Blocks::FocusDragHBorder))
        return {UILib::UICursorResizeV, ""};
    if (f.HasCursorFocus(Blocks::FocusHoverMove) || f.HasDragFocus(Blocks::FocusDragMove))
        return {UILib::UICursorMove, ""};
    if (f.HasCursorFocus(Blocks::FocusHoverPlus) || f.HasDragFocus(Blocks::FocusDragPlus))
        return {UILib::UICursorCustom, "PLUS"};
    return {UILib::UICursorArrow, ""};
}

void Overlay::DrawMouseCursor()
{
    CursorChoice c = ChooseCursor(appData->focusManager);
    UILib::UISetCursor(c.type, c.name);
}

void Overlay::DrawComboList()
{
    UILib::UILibContext* ctx = UILib::UILibCTX;
    if (!ctx || ctx->DropDownKind != 1) return;
    UILib::UIDrawComboItems(UILib::UIComboGetFocusHandle(), ctx->DropDownRect, ctx->DropDownItems,
                            ctx->DropDownScroll, ctx->DropDownDrag);
}

}  // namespace AppCore
