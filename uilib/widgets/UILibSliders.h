// Sliders that edit a float between two bounds, a scaled zoom slider with a small state
// machine, a row of joined toggle buttons and a row of tabs.
#pragma once

#include <string>
#include <vector>

namespace UILib
{

// Window-local rectangle; `active` is true in every frame the slider is dragged.
void UIAddSliderH(float x, float y, float w, float h, float* value, float min, float max, bool& blocked,
                  bool& active);
void UIAddSliderV(float x, float y, float w, float h, float* value, float min, float max, bool& blocked,
                  bool& active);

// Zoom slider states held by the caller.
enum UIZoomState : int
{
    UIZoomIdle = 0,
    UIZoomPressed = 1,
    UIZoomDragging = 2,
    UIZoomReleased = 3,
    UIZoomHovered = 4
};
// Global rectangle; all sizes scaled by `scale`. type 1 and 2 recolour the two parts.
void UIAddZoomSliderH(float x, float y, float w, float h, float* value, float min, float max, bool& blocked,
                      int& state, float scale, int type);

// Returns the index of the button held in this frame, -1 when none.
int UIToggleButtons(float x, float y, float h, int colour, float rounding, std::vector<std::string> labels,
                    int* selected, float padding, int font);
void UIAddTabs(float x, float y, float h, std::vector<std::string> labels, int* selected, float padding,
               int font, float fontScale);

}  // namespace UILib
