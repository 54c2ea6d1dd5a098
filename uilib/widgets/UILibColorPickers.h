// Colour-picking surfaces: hue strips and a saturation / value square. A press on a surface
// starts a drag that writes the picked component (0..1) until the left button goes up.
#pragma once

namespace UILib
{

// Event codes written through `event`.
enum UIPickerEvent : int
{
    UIPickerNone = 0,
    UIPickerDragStarted = 1,
    UIPickerDragEnded = 2,
};

// All take window-local x, y, w, h (w and h > 0). blocked stops new presses only.
// UIColorHuePickerV is the horizontal strip (hue along x), UIColorHuePicker the vertical one.
void UIColorHuePickerV(float x, float y, float w, float h, float& hue, bool& dragging, bool& blocked,
                       int& event);
void UIColorHuePicker(float x, float y, float w, float h, float& hue, bool& dragging, bool& blocked,
                      int& event);
// Saturation along x, value along y (1 at the top).
void UIColorSVPicker(float x, float y, float w, float h, float hue, float& saturation, float& value,
                     bool& dragging, bool& blocked, int& event);

}  // namespace UILib
