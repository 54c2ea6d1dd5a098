/*
 * Draws hue strips and a saturation / value square, and writes the component under the mouse while
 * a drag that began on the surface lasts. Track keeps the press and release logic on the caller's
 * dragging flag and reports the start and end of a drag through event. A value is written only on
 * frames after the press, while the left button stays down.
 */
#include "uilib/UILibColorPickers.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibColors.h"

#include <algorithm>

namespace UILib
{

namespace
{

// The seven stops end on the one they begin with, giving six equal gradient segments around the
// hue circle.
const unsigned HueStops[7] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFF0000};

// Capture and drag bookkeeping shared by every surface; true when the value follows the mouse.
bool Track(const ImRect& surface, const char* tag, bool& dragging, bool blocked, int& event)
{
    const bool over = GetOverState(surface);
    GetActiveState(over, ImGui::GetCurrentWindow()->GetID(tag));
    event = UIPickerNone;
    if (over && !blocked && DragStart())
    {
        dragging = true;
        event = UIPickerDragStarted;
        return false;
    }
    if (!dragging) return false;
    if (MouseDown()) return true;
    dragging = false;
    event = UIPickerDragEnded;
    return false;
}

// Mouse position within [0, extent] along one axis of the surface, as a fraction.
float Fraction(float mouse, float origin, float extent)
{
    // Clamping holds the result between 0 and 1 when the mouse leaves the surface during a drag; a
    // mouse 30 pixels past the origin of a 120-wide surface gives 0.25.
    return std::clamp(mouse - origin, 0.0f, extent) / extent;
}

ImRect Surface(float x, float y, float w, float h)
{
    const ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    // Converts window-local coordinates to screen coordinates, the form used by the draw list and
    // the mouse.
    return ImRect(x + p.x, y + p.y, x + p.x + w, y + p.y + h);
}

void HueStrip(bool horizontal, float x, float y, float w, float h, float& hue, bool& dragging, bool& blocked,
              int& event)
{
    const ImRect r = Surface(x, y, w, h);
    if (Track(r, "##huePicker", dragging, blocked, event))
    {
        const ImVec2 m = GetMousePos();
        hue = horizontal ? Fraction(m.x, r.Min.x, w) : Fraction(m.y, r.Min.y, h);
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (int k = 0; k < 6; k++)
    {
        const ImU32 a = Cl(HueStops[k]), b = Cl(HueStops[k + 1]);
        // Corner colours go upper-left, upper-right, lower-right, lower-left, so a, b, b, a shades
        // left to right and a, a, b, b shades top to bottom.
        if (horizontal)
            dl->AddRectFilledMultiColor(ImVec2(r.Min.x + k * w / 6, r.Min.y),
                                        ImVec2(r.Min.x + (k + 1) * w / 6, r.Max.y), a, b, b, a);
        else
            dl->AddRectFilledMultiColor(ImVec2(r.Min.x, r.Min.y + k * h / 6),
                                        ImVec2(r.Max.x, r.Min.y + (k + 1) * h / 6), a, a, b, b);
    }
}

}  // namespace

void UIColorHuePickerV(float x, float y, float w, float h, float& hue, bool& dragging, bool& blocked,
                       int& event)
{
    HueStrip(true, x, y, w, h, hue, dragging, blocked, event);
}

void UIColorHuePicker(float x, float y, float w, float h, float& hue, bool& dragging, bool& blocked,
                      int& event)
{
    HueStrip(false, x, y, w, h, hue, dragging, blocked, event);
}

void UIColorSVPicker(float x, float y, float w, float h, float hue, float& saturation, float& value,
                     bool& dragging, bool& blocked, int& event)
{
    const ImRect r = Surface(x, y, w, h);
    if (Track(r, "##satValPicker", dragging, blocked, event))
    {
        const ImVec2 m = GetMousePos();
        saturation = Fraction(m.x, r.Min.x, w);
        // The value is flipped so that the top edge is 1; a point a quarter across and three
        // quarters down gives saturation 0.25 and value 0.25.
        value = 1 - Fraction(m.y, r.Min.y, h);
    }
    float cr = 0, cg = 0, cb = 0;
    ImGui::ColorConvertHSVtoRGB(hue, 1, 1, cr, cg, cb);
    const ImU32 pure = ImGui::ColorConvertFloat4ToU32(ImVec4(cr, cg, cb, 1));
    const ImU32 white = IM_COL32(255, 255, 255, 255), clear = IM_COL32(0, 0, 0, 0),
                black = IM_COL32(0, 0, 0, 255);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The first gradient runs from white to the pure hue across the square; the second darkens
    // towards black downwards on top of it.
    dl->AddRectFilledMultiColor(r.Min, r.Max, white, pure, pure, white);
    dl->AddRectFilledMultiColor(r.Min, r.Max, clear, clear, black, black);
}

}  // namespace UILib
