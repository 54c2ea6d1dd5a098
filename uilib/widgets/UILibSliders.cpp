/*
 * Float sliders, a zoom slider, a joined row of toggle buttons and a row of tabs, each updated
 * from the mouse and drawn into the current window's draw list in the same call, so each must be
 * called every frame it is shown. The plain sliders, buttons and tabs take window-local
 * coordinates and an ID built from a tag and their position, leaving press tracking to
 * GetActiveState. The zoom slider takes global coordinates and keeps its own state in a
 * caller-held int.
 */
#include "uilib/UILibSliders.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibText.h"

#include <algorithm>
#include <cstdio>

namespace UILib
{

namespace
{

constexpr unsigned Accent = 0x2EAADC, RestGrey = 0x878787, TrackGrey = 0xD6D6D6, PressedKnob = 0x268BAA;
constexpr float Knob = 4.5f, Bar = 1.2f;

// Two widgets of one kind at the same position in a window get the same ID, and moving a widget
// changes its ID.
ImGuiID PositionID(const char* tag, float x, float y)
{
    char buf[96];
    std::snprintf(buf, sizeof(buf), "%s%f%f", tag, x, y);
    return ImGui::GetCurrentWindow()->GetID(buf);
}

bool MouseIn(const ImRect& r)
{
    ImVec2 m = GetMousePos();
    return VecInBB(glm::vec2(m.x, m.y), r);
}

ImDrawList* DL() { return ImGui::GetWindowDrawList(); }

void Fill(float x0, float y0, float x1, float y1, unsigned colour)
{
    DL()->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), Cl(colour), 0, ImDrawFlags_RoundCornersNone);
}

void Slider(bool vertical, float x, float y, float w, float h, float* value, float min, float max,
            bool& blocked, bool& active)
{
    const ImGuiID id = PositionID(vertical ? "##sliderV" : "##sliderH", x, y);
    const ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    // The knob centre runs from start to start + length, inset by the knob radius at each end: a
    // 100-wide horizontal slider at x 10 in a window at 0 maps mouse x 14.5 to min and 105.5 to
    // max.
    const float start = (vertical ? y + p.y : x + p.x) + Knob;
    const float length = (vertical ? h : w) - 2 * Knob;
    const bool hovered = !blocked && MouseIn(ImRect(x + p.x, y + p.y, x + p.x + w, y + p.y + h));

    bool dragging = false;
    // While the widget stays active, the value follows the mouse, clamped so that dragging past
    // either end pins it at min or max.
    if (GetActiveState(hovered, id))
    {
        const float m = vertical ? GetMousePos().y : GetMousePos().x;
        *value = min + std::clamp((m - start) / length, 0.0f, 1.0f) * (max - min);
        dragging = true;
    }
    active = dragging;

    const float o = length * (*value - min) / (max - min);
    const unsigned part = (dragging || hovered) ? Accent : RestGrey;
    const unsigned knob = dragging ? PressedKnob : hovered ? Accent : RestGrey;
    const float gx = x + p.x, gy = y + p.y;
    if (!vertical)
    {
        const float top = gy + (h - Bar) / 2;
        Fill(gx, top, gx + o, top + Bar, part);
        Fill(gx + Knob + o, top, gx + w - Knob, top + Bar, TrackGrey);
        DL()->AddCircleFilled(ImVec2(gx + Knob + o, gy + h / 2), Knob, Cl(knob), 64);
    }
    else
    {
        const float left = gx + (w - Bar) / 2;
        // The vertical slider colours the part below the knob, and the horizontal one colours the
        // part left of it.
        Fill(left, gy, left + Bar, gy + o, TrackGrey);
        Fill(left, gy + Knob + o, left + Bar, gy + h - Knob, part);
        DL()->AddCircleFilled(ImVec2(gx + w / 2, gy + Knob + o), Knob, Cl(knob), 64);
    }
}

}  // namespace

void UIAddSliderH(float x, float y, float w, float h, float* value, float min, float max, bool& blocked,
                  bool& active)
{
    Slider(false, x, y, w, h, value, min, max, blocked, active);
}

void UIAddSliderV(float x, float y, float w, float h, float* value, float min, float max, bool& blocked,
                  bool& active)
{
    Slider(true, x, y, w, h, value, min, max, blocked, active);
}

void UIAddZoomSliderH(float x, float y, float w, float h, float* value, float min, float max, bool& blocked,
                      int& state, float scale, int type)
{
    const float r = Knob * scale, length = w - 2 * Knob * scale, start = x + r;
    const float t = std::max(Bar * scale, 1.0f), top = y + (h - t) / 2;
    const bool hovered = !blocked && MouseIn(ImRect(x, y, x + w, y + h));
    auto follow = [&]()
    { *value = min + std::clamp((GetMousePos().x - start) / length, 0.0f, 1.0f) * (max - min); };
    // Once pressed, the state stays Pressed and then Dragging while the button is held, even off
    // the widget or when blocked. Letting go gives Released for one frame; the next frame falls
    // back to Hovered or Idle, or to Pressed on a new press.
    if (state == UIZoomPressed || state == UIZoomDragging)
    {
        if (MouseDown())
        {
            state = UIZoomDragging;
            follow();
        }
        else
            state = UIZoomReleased;
    }
    else if (hovered && DragStart())
    {
        state = UIZoomPressed;
        follow();
    }
    else
        state = hovered ? UIZoomHovered : UIZoomIdle;

    const unsigned activeColour = state == UIZoomIdle ? RestGrey : Accent;
    unsigned left = activeColour, right = TrackGrey;
    // type 0 colours the part left of the knob, 1 the part right of it, and 2 neither.
    if (type == 1)
        left = TrackGrey, right = activeColour;
    else if (type == 2)
        left = right = TrackGrey;
    const float o = length * (*value - min) / (max - min);
    Fill(x, top, x + o, top + t, left);
    Fill(start + o, top, start + length, top + t, right);
    // The knob uses Accent when hovered, RestGrey when idle, and PressedKnob in the Pressed,
    // Dragging and Released states.
    const unsigned knob = state == UIZoomHovered ? Accent : state == UIZoomIdle ? RestGrey : PressedKnob;
    DL()->AddCircleFilled(ImVec2(start + o, y + h / 2), r, Cl(knob), 64);
}

int UIToggleButtons(float x, float y, float h, int colour, float rounding, std::vector<std::string> labels,
                    int* selected, float padding, int font)
{
    int result = -1;
    if (labels.empty()) return result;
    ImGui::PushFont(ImGui::GetIO().Fonts->Fonts[font]);
    const ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    const int n = (int)labels.size();
    float xc = x;
    for (int i = 0; i < n; i++)
    {
        const ImGuiID id = PositionID("##tab", xc, y);
        const float tw = ImGui::CalcTextSize(labels[i].c_str(), nullptr, false).x;
        const float bw = tw + 2 * padding;
        // The hit area reaches 2 pixels past the drawn button on each side.
        const ImRect area(xc - 2 + p.x, y + p.y, xc - 2 + p.x + bw + 4, y + p.y + h);
        if (GetActiveState(MouseIn(area), id))
        {
            result = i;
            *selected = i;
        }
        const ImRect rect(xc + p.x, y + p.y, xc + p.x + bw, y + p.y + h);
        // The first and last buttons get their own corner strings and a rounded fill; middle
        // buttons are filled square.
        const char* corners = i == 0 ? "0101" : (i == n - 1 ? "1010" : "0000");
        if (*selected == i)
        {
            if (i == 0 || i == n - 1)
                UIDrawAlphaRoundCornerBB(rect, (unsigned)colour, 1.0f, rounding, corners);
            else
                DL()->AddRectFilled(rect.Min, rect.Max, Cl((unsigned)colour), 0,
                                    ImDrawFlags_RoundCornersNone);
        }
        UIDrawRoundBBOutlineCorner(rect, (unsigned)colour, rounding, 1.5f, corners);
        UIAddTextString(xc + padding, y, tw, h, labels[i], *selected == i ? 0xFFFFFF : 0x228BC5,
                        glm::vec2(0.5f, 0.5f));
        // Each next button starts one pixel before this one ends, so neighbouring outlines
        // overlap.
        xc = xc + bw - 1;
    }
    ImGui::PopFont();
    return result;
}

void UIAddTabs(float x, float y, float h, std::vector<std::string> labels, int* selected, float padding,
               int font, float fontScale)
{
    ImFont* f = ImGui::GetIO().Fonts->Fonts[font];
    // The font's Scale is set before pushing so that measuring and drawing use it, floored at
    // 0.00001, and is reset to 1 afterwards whatever it was before.
    f->Scale = std::max(fontScale, 0.00001f);
    ImGui::PushFont(f);
    const ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    float xc = x;
    for (int i = 0; i < (int)labels.size(); i++)
    {
        const ImGuiID id = PositionID("##tab", xc, y);
        const float tw = ImGui::CalcTextSize(labels[i].c_str(), nullptr, false).x;
        const float g = tw + 2 * padding;
        // Tabs are 7 pixels apart and each hit area reaches 3.5 into the gap on both sides, so
        // neighbouring hit areas meet without overlapping.
        const bool hovered = MouseIn(ImRect(xc - 3.5f + p.x, y + p.y, xc - 3.5f + p.x + g + 7, y + p.y + h));
        if (GetActiveState(hovered, id)) *selected = i;
        const unsigned fill = *selected == i ? 0xFFFFFF : hovered ? 0xCFD3D7 : 0xE1E4E8;
        DL()->AddRectFilled(ImVec2(xc + p.x, y + p.y), ImVec2(xc + p.x + g, y + p.y + h), Cl(fill), 4,
                            ImDrawFlags_RoundCornersTop);
        UIAddTextString(xc + padding, y, tw, h, labels[i], *selected == i ? 0x000000 : 0x808080,
                        glm::vec2(0.5f, 0.5f));
        xc += g + 7;
    }
    f->Scale = 1.0f;
    ImGui::PopFont();
}

}  // namespace UILib
