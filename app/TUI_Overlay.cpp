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
    if (appData->focusManager.GetFocusType() == 6)
    {
        int kind = UILib::UILibCTX ? UILib::UILibCTX->InputKind : 0;
        if (kind == 1)
            UILib::UIDrawTextInput();
        else if (kind == 2)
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
    if (appData->focusManager.ClickOK(10)) appData->OpenDP(dropped);
}

CursorChoice ChooseCursor(Blocks::FocusManager& f)
{
    if (f.GetFocusType() == 13) return {12, "DROPPER"};
    if (f.HasDragFocus(26)) return {12, "GRABBER"};
    if (f.HasCursorFocus(14)) return {2, ""};
    if (f.HasCursorFocus(17) || f.HasDragFocus(29)) return {7, ""};
    if (f.HasCursorFocus(18) || f.HasDragFocus(30)) return {8, ""};
    if (f.HasCursorFocus(15) || f.HasDragFocus(27)) return {5, ""};
    if (f.HasCursorFocus(16) || f.HasDragFocus(28)) return {6, ""};
    if (f.HasCursorFocus(20) || f.HasDragFocus(35)) return {9, ""};
    if (f.HasCursorFocus(19) || f.HasDragFocus(34)) return {12, "PLUS"};
    return {1, ""};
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
