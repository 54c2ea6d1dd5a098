#include "uilib/UILibFormFocusChain.h"

namespace UILib
{

UIFormItem* UIFormFocusChain::Focused() const
{
    return focusIndex >= 0 && focusIndex < (int)items.size() ? items[focusIndex] : nullptr;
}

bool UIFormFocusChain::Take(int i, int direction, bool revert)
{
    if (!items[i]->SetFocus(true, direction, revert)) return false;
    focusIndex = i;
    return true;
}

bool UIFormFocusChain::SetFocus(bool focus, int direction, bool revert)
{
    prevFocusIndex = focusIndex;
    UIFormItem* focused = Focused();
    if (!focus)
    {
        if (focused) focused->SetFocus(false, direction, revert);
        focusIndex = -1;
        return false;
    }
    if (focused) return focused->SetFocus(true, direction, revert);
    // Entering backwards lands on the last child that takes focus.
    const int n = (int)items.size();
    for (int k = 0; k < n; k++)
        if (Take(direction == UIFocusForward ? k : n - 1 - k, direction, revert)) return true;
    return false;
}

bool UIFormFocusChain::SetNextFocus(int direction, bool wrap)
{
    const int n = (int)items.size();
    if (n == 0) return false;
    int i = focusIndex;
    if (!Focused())
    {
        i = direction == UIFocusForward ? 0 : n - 1;
        if (Take(i, direction, false)) return true;
    }
    return MoveFrom(i, direction, wrap);
}

// Every other child is offered the focus once; wrapping, so is the child the walk started
// from, entered from its other end, so that a grid or nested form alone in its form starts
// over at its first stop. A walk that finds no taker drops the focus.
bool UIFormFocusChain::MoveFrom(int i, int direction, bool wrap)
{
    const int n = (int)items.size();
    const int step = direction == UIFocusForward ? 1 : -1;
    const int offers = wrap ? n : n - 1;
    for (int offered = 0;; offered++)
    {
        if (items[i]->SetNextFocus(direction, false))
        {
            focusIndex = i;
            return true;
        }
        if (offered == offers) break;
        i += step;
        if (i < 0 || i >= n)
        {
            if (!wrap) break;
            i = (i + n) % n;
        }
        if (Take(i, direction, false)) return true;
    }
    SetFocus(false, UIFocusForward, false);
    return false;
}

bool UIFormFocusChain::RevertFocus()
{
    if (UIFormItem* focused = Focused()) focused->SetFocus(false, UIFocusForward, true);
    const bool r =
        prevFocusIndex >= 0 && prevFocusIndex < (int)items.size() && items[prevFocusIndex]->RevertFocus();
    std::swap(focusIndex, prevFocusIndex);
    return r;
}

bool UIFormFocusChain::EnterKeyFocus()
{
    UIFormItem* focused = Focused();
    return focused ? focused->EnterKeyFocus() : SetFocus(false, UIFocusForward, false);
}

int32_t UIFormFocusChain::GetFocusType() const
{
    UIFormItem* focused = Focused();
    return focused ? focused->GetFocusType() : -1;
}

}  // namespace UILib
