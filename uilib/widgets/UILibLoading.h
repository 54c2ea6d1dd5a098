// Work-in-progress indicators: an animated ring of dots and a progress bar with a label and
// a percentage above it.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

namespace UILib
{

// rect global (a square: only its width is used); time drives the animation (radians of phase).
void UILoadingIndicatorCircle(ImRect rect, int colour, int dots, float time, int segments);
// rect global; progress 0..1; colours: text, done part, remaining part (missing ones are black).
void UILoadBar(const ImRect& rect, float progress, const std::string& label, int font,
               std::vector<int> colours);

}  // namespace UILib
