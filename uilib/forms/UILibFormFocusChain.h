// Keyboard focus among the children of a container item (a form, a grid): entering it
// forwards or backwards, moving by Tab with or without wrapping, dropping and reverting.
#pragma once

#include "uilib/UILibFormItem.h"

namespace UILib
{

struct UIFormFocusChain
{
    std::vector<UIFormItem*>& items;
    int32_t& focusIndex;
    int32_t& prevFocusIndex;

    bool SetFocus(bool focus, int direction, bool revert);
    // false: the focus left the container (and was dropped) so that its parent moves on.
    bool SetNextFocus(int direction, bool wrap);
    bool RevertFocus();
    bool EnterKeyFocus();
    int32_t GetFocusType() const;
    UIFormItem* Focused() const;

private:
    bool MoveFrom(int i, int direction, bool wrap);
    bool Take(int i, int direction, bool revert);
};

}  // namespace UILib
