/*
 * Moves keyboard focus among a form's child items and passes each focus request down to the
 * focused child. focusIndex names the focused child (-1 for none), and prevFocusIndex holds the
 * one before the last SetFocus, which RevertFocus swaps back. ProcessKeyEvents acts only on a key
 * press frame. The focused child sees the key first; after that, Escape, Enter and the arrows ask
 * the child whether to keep focus, and Tab walks to the next or previous child that takes it. Keys
 * that move focus set FlushKeys, so the next input update drops the queued key events instead of
 * acting on them again.
 */
#include "uilib/UILibForm.h"

#include "uilib/UIInputState.h"

namespace UILib
{

// The child's answer to Escape, Enter or an arrow means "keep the focus".
void UIForm::HandleFocusKey(bool keep)
{
    // When keep is true the current child is asked to take focus again; when it is false the child
    // is unfocused and focusIndex becomes -1.
    SetFocus(keep, UIFocusForward, false);
    UILibIS->FlushKeys = true;
}

void UIForm::ProcessKeyEvents()
{
    // Nothing is done unless this is the press frame and a child has focus.
    if (UILibIS->KeyState != InputPressed || !ValidChild(focusIndex)) return;
    const int key = GetKeyDown();
    UIFormItem& child = *items[focusIndex];
    // A child that handles the key itself stops the form's own handling of it.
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
            // Shift+Tab goes backward. wrap is true, so Tab cycles past either end of the list.
            SetNextFocus(UILibIS->Shift ? UIFocusBackward : UIFocusForward, true);
            UILibIS->FlushKeys = true;
            // The walk may leave no child focused, in which case there is nothing to scroll to.
            if (focusIndex >= 0) ScrollToFocused();
            break;
        default:
            break;
    }
}

bool UIForm::SetFocus(bool focus, int direction, bool revert)
{
    // This is recorded before any change, so RevertFocus can return to it. It is overwritten even
    // when the request is refused.
    prevFocusIndex = focusIndex;
    if (!focus)
    {
        if (ValidChild(focusIndex)) items[focusIndex]->SetFocus(false, direction, revert);
        focusIndex = -1;
        return false;
    }
    if (ValidChild(focusIndex)) return items[focusIndex]->SetFocus(true, direction, revert);
    // Entering backwards lands on the last child that takes focus.
    const int n = (int)items.size();
    const bool forward = direction == UIFocusForward;
    // Going backward with n=3, the children are tried in the order 2, 1, 0.
    for (int k = 0; k < n; k++)
    {
        int i = forward ? k : n - 1 - k;
        if (!items[i]->SetFocus(true, direction, revert)) continue;
        focusIndex = i;
        return true;
    }
    return false;
}

bool UIForm::SetNextFocus(int direction, bool wrap)
{
    const int n = (int)items.size();
    if (n == 0) return false;
    const int step = direction == UIFocusForward ? 1 : -1;
    int i = focusIndex;
    // With no focused child, the first child (or the last, going backward) is offered plain focus.
    // If it refuses, the walk starts from it.
    if (!ValidChild(i))
    {
        i = step > 0 ? 0 : n - 1;
        if (items[i]->SetFocus(true, direction, false))
        {
            focusIndex = i;
            return true;
        }
    }
    return MoveFocusFrom(i, direction, wrap);
}

// Each child is visited at most once; a walk that finds no taker drops the form's focus so
// that a parent moves on to its next child.
bool UIForm::MoveFocusFrom(int i, int direction, bool wrap)
{
    const int n = (int)items.size();
    const int step = direction == UIFocusForward ? 1 : -1;
    // First child i may move focus within itself. After that the next index is offered plain
    // focus. For example, n=3, i=2 forward with wrap tries 2's inner move, then 0, 0's inner move,
    // then 1, 1's inner move, and stops because visited reaches n.
    for (int visited = 1;; visited++)
    {
        if (items[i]->SetNextFocus(direction, false))
        {
            focusIndex = i;
            return true;
        }
        if (visited == n) break;
        i += step;
        if (i < 0 || i >= n)
        {
            if (!wrap) break;
            // With wrap on, -1 becomes n-1 and n becomes 0.
            i = (i + n) % n;
        }
        if (items[i]->SetFocus(true, direction, false))
        {
            focusIndex = i;
            return true;
        }
    }
    SetFocus(false, UIFocusForward, false);
    return false;
}

int32_t UIForm::GetFocusType() { return ValidChild(focusIndex) ? items[focusIndex]->GetFocusType() : -1; }

UIFormItem* UIForm::GetFocusedItem() { return ValidChild(focusIndex) ? items[focusIndex] : nullptr; }

// Unfocuses the current child with revert set, asks the previous child to revert, and swaps the
// indices, so a second call goes back again.
bool UIForm::RevertFocus()
{
    if (ValidChild(focusIndex)) items[focusIndex]->SetFocus(false, UIFocusForward, true);
    bool r = ValidChild(prevFocusIndex) && items[prevFocusIndex]->RevertFocus();
    std::swap(focusIndex, prevFocusIndex);
    return r;
}

bool UIForm::EscKeyFocus()
{
    // With no focused child, SetFocus(false) unfocuses the form and returns false.
    if (!ValidChild(focusIndex)) return SetFocus(false, UIFocusForward, false);
    return items[focusIndex]->EscKeyFocus();
}

bool UIForm::EnterKeyFocus()
{
    if (!ValidChild(focusIndex)) return SetFocus(false, UIFocusForward, false);
    return items[focusIndex]->EnterKeyFocus();
}

bool UIForm::ProcessKeyDown(int key)
{
    return ValidChild(focusIndex) && items[focusIndex]->ProcessKeyDown(key);
}

}  // namespace UILib
