/*
 * Routes the keyboard within a form. ProcessKeyEvents gives the focused child the first claim on
 * each pressed key. Only if the child declines does it turn Escape, Enter, the arrows and Tab into
 * focus changes. The focus methods delegate to the focus chain that Chain() builds over the form's
 * items and focus indexes.
 */
#include "uilib/UILibForm.h"

#include "uilib/UIInputState.h"

namespace UILib
{

// The child's answer to Escape, Enter or an arrow means "keep the focus".
void UIForm::HandleFocusKey(bool keep)
{
    SetFocus(keep, UIFocusForward, false);
    UILibIS->FlushKeys = true;
}

void UIForm::ProcessKeyEvents()
{
    if (UILibIS->KeyState != InputPressed || !ValidChild(focusIndex)) return;
    const int key = GetKeyDown();
    UIFormItem& child = *items[focusIndex];
    // A child that consumes the key ends the form's handling for this press.
    if (child.ProcessKeyDown(key)) return;
    switch (key)
    {
        case KeyEscape:
            HandleFocusKey(child.EscKeyFocus());
            break;
        case KeyEnter:
        case KeyKeypadEnter:
            HandleFocusKey(child.EnterKeyFocus());
            break;
        case KeyRight:
        case KeyLeft:
        case KeyDown:
        case KeyUp:
            HandleFocusKey(child.ArrowKeyFocus(key));
            break;
        case KeyTab:
            // Tab wraps around the form, and Shift reverses it. The view scrolls only if some
            // child still holds the focus after the move.
            SetNextFocus(UILibIS->Shift ? UIFocusBackward : UIFocusForward, true);
            UILibIS->FlushKeys = true;
            if (focusIndex >= 0) ScrollToFocused();
            break;
        default:
            break;
    }
}

bool UIForm::SetFocus(bool focus, int direction, bool revert)
{
    return Chain().SetFocus(focus, direction, revert);
}

bool UIForm::SetNextFocus(int direction, bool wrap) { return Chain().SetNextFocus(direction, wrap); }

int32_t UIForm::GetFocusType() { return Chain().GetFocusType(); }

UIFormItem* UIForm::GetFocusedItem() { return Chain().Focused(); }

bool UIForm::RevertFocus() { return Chain().RevertFocus(); }

bool UIForm::EscKeyFocus()
{
    // With no focused child, Escape drops the form's own focus, and SetFocus(false) returns false.
    if (!ValidChild(focusIndex)) return SetFocus(false, UIFocusForward, false);
    return items[focusIndex]->EscKeyFocus();
}

bool UIForm::EnterKeyFocus() { return Chain().EnterKeyFocus(); }

bool UIForm::ProcessKeyDown(int key)
{
    return ValidChild(focusIndex) && items[focusIndex]->ProcessKeyDown(key);
}

}  // namespace UILib
