/*
 * Draws the transparent top layer of the window and the mouse cursor. Each frame DrawUI first
 * consumes any file drop, then sets the cursor that ChooseCursor picks from the focus manager. It
 * then processes queued page messages and draws the property pages, the modal pop-ups, the active
 * plain or password editor, the tooltips, the open combo list and the status message, in that
 * order. Much of what it reads and resets lives in the UILib context and input-state globals.
 */
#include "app/TUI_Overlay.h"

#include <algorithm>

#include "app/user_AppDataIO.h"
#include "blocks/ModalPopUps.h"
#include "blocks/PPGFrame.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibPrimitives.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibStatus.h"
#include "uilib/UILibText.h"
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
    // Focusing the overlay's own window every frame keeps it in front of the pane windows it
    // covers.
    ImGui::SetWindowFocus();
    // Drops are taken before anything draws, and page messages are processed before the pages are
    // drawn. Each later call draws over the earlier ones, so the status message ends on top.
    FileDrop();
    DrawMouseCursor();
    appData->ppgManager.ProcessQueuedMessages();
    Blocks::DrawPPGs(w, h);
    Blocks::DrawModalPopUps(w, h);
    if (appData->focusManager.GetFocusType() == Blocks::FocusInput)
    {
        // Without a UI context no input kind is known, and neither editor is drawn.
        int kind = UILib::UILibCTX ? UILib::UILibCTX->InputKind : UILib::UIInputNone;
        if (kind == UILib::UIInputPlain)
            UILib::UIDrawTextInput();
        else if (kind == UILib::UIInputPassword)
            UILib::UIDrawPasswordInput();
    }
    DrawToolTips();
    DrawComboList();
    DrawStatusMessage();
}

// The status message, when there is one to tell, in a box at the bottom centre of the window.
// Its format values are the font, the background colour and the text colour.
void Overlay::DrawStatusMessage()
{
    if (!UILib::UILibCTX) return;
    const UILib::UIStatusMessage& m = UILib::UIGetStatusMessage();
    // A text equal to that of a default-constructed message means there is nothing to show.
    if (m.Text == UILib::UIStatusMessage().Text) return;
    const float padX = 14, padY = 8, bottom = 30, margin = 10;
    // A font index outside the loaded fonts falls back to font 0.
    int font = m.Format[0] >= 0 && m.Format[0] < ImGui::GetIO().Fonts->Fonts.Size ? m.Format[0] : 0;
    glm::vec2 dim = UILib::UIGetTextDim(m.Text, font);
    // The box is capped at the window width less 10 on each side: 400 pixels of text in a 300-wide
    // window give a 280-wide box.
    float bw = std::min(dim.x + 2 * padX, std::max(w - 2 * margin, 0.0f)), bh = dim.y + 2 * padY;
    ImRect box = UILib::GetBB(x + (w - bw) / 2, y + h - bottom - bh, bw, bh);
    UILib::UIDropShadow(box, 5, 0.14f, 15, 15, 0x222222, 0, 0);
    UILib::UIDrawBB(box, (unsigned int)m.Format[1]);
    UILib::UIDrawBBOutline(box, 0xABABAB, 1);
    UILib::UIAddTextWithFontBB(box, m.Text, m.Format[2], font, glm::vec2(0.5f, 0.5f));
}

void Overlay::FileDrop()
{
    if (!UILib::UILibIS) return;
    UILib::InputStateData& is = *UILib::UILibIS;
    if (is.DroppedPath.empty() && is.DropRefusal.empty()) return;
    // Both strings are moved out and then cleared, since a moved-from string holds no set value. A
    // drop is therefore consumed even when the focus check below refuses it.
    std::string dropped = std::move(is.DroppedPath), refusal = std::move(is.DropRefusal);
    is.DroppedPath.clear();
    is.DropRefusal.clear();
    if (!appData->focusManager.ClickOK(Blocks::WeightPane)) return;
    // A refusal message wins over any path dropped with it.
    if (refusal.empty())
        appData->OpenDP(dropped);
    else
        appData->RefuseDrop(refusal);
}

CursorChoice ChooseCursor(Blocks::FocusManager& f)
{
    // The first test that matches decides, so the dropper and a grab drag outrank every hover
    // state.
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

void Overlay::DrawToolTips() { appData->tipManager.Draw(); }

void Overlay::DrawComboList()
{
    UILib::UILibContext* ctx = UILib::UILibCTX;
    // Only a drop-down of kind 1 is drawn here.
    if (!ctx || ctx->DropDownKind != 1) return;
    UILib::UIDrawComboItems(UILib::UIComboGetFocusHandle(), ctx->DropDownRect, ctx->DropDownItems,
                            ctx->DropDownScroll, ctx->DropDownDrag);
}

}  // namespace AppCore
