// Scrollable lists of labelled check boxes, one row per entry of the caller's state vector.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

namespace UILib
{

// rect window-local; states 0 off, anything else on; scroll and dragging belong to the list's
// scroll bar. A row without a label shows none.
void UICheckList(ImRect rect, std::vector<std::string>& labels, std::vector<int>& states, float& scroll,
                 bool& dragging);
void UICheckListByCallback(ImRect rect, std::function<std::string(long)> label, std::vector<int>& states,
                           float& scroll, bool& dragging);

}  // namespace UILib
