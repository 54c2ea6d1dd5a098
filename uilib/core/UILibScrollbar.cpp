/*
 * Implements horizontal and vertical scroll bars with one template that runs once per frame. It
 * derives an ID, sizes and places the thumb from the caller's fraction, handles the mouse, then
 * draws track, outline and thumb. All state between frames stays with the caller: the fraction and
 * the dragging flag are read and written through pointers, and the event is written out when a
 * pointer is given. The public functions only choose orientation and a float or double fraction.
 */
#include "uilib/UILibScrollbar.h"

#include "uilib/UILibColors.h"
#include "uilib/UILibGeometry.h"
#include "uilib/UILibRects.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace UILib
{

namespace
{

template <class T>
void Scroller(bool vertical, float x, float y, float w, float h, float content, T* fraction, bool* dragging,
              const UIFormatScroller& fmt, int* event, bool blocked)
{
    // Identity from the rounded position: bars at the same rounded place share one ID.
    std::string tag = std::to_string(std::lround(x)) + std::to_string(std::lround(y)) +
                      (vertical ? "#scrollV" : "#scrollH");
    // x 10.4 and y 200.6 give the tag "10201#scrollV"; GetID hashes it within the current window's
    // ID stack.
    const ImGuiID id = ImGui::GetCurrentWindow()->GetID(tag.c_str());

    // Along the track (a) and across it (c).
    const float a0 = vertical ? y : x, len = vertical ? h : w;
    // Working in along-track and across-track terms lets one body serve both orientations.
    const float c0 = vertical ? x : y, thick = vertical ? w : h;
    const ImVec2 mouse = GetMousePos();
    const float ma = vertical ? mouse.y : mouse.x, mc = vertical ? mouse.x : mouse.y;
    const float delta = vertical ? GetMouseDelta().y : GetMouseDelta().x;
    const bool pressed = UILibIS->Buttons[MouseLeft].State == InputPressed,
               down = UILibIS->Buttons[MouseLeft].Down;

    // The thumb's length is the visible share of the track, len²/content, rounded and never
    // shorter than the bar is thick. With len 200 and content 800 the thumb is 50 and travel is
    // 150, and fraction 0.4 puts the thumb 60 pixels along.
    const float thumb = std::max(thick, std::round(len * len / content));
    const float travel = len - thumb;
    // A page click moves the thumb by the unrounded thumb length.
    const float page = len * len / content;
    float s = a0 + travel * (float)*fraction;

    const ImRect bar(x, y, x + w, y + h);
    const bool hovered = !blocked && VecInBB(glm::vec2(mouse.x, mouse.y), bar);
    // Capturing the press keeps Dear ImGui from taking it as a press on the window.
    GetActiveState(hovered, id);

    // Track and outline are drawn first so the thumb lies over them.
    if (fmt.TrackAlpha > 0) UIDrawAlphaBB(bar, (unsigned)fmt.TrackColor, fmt.TrackAlpha);
    if (fmt.OutlineThickness > 0)
        ImGui::GetWindowDrawList()->AddRect(bar.Min, bar.Max, Cl((unsigned)fmt.OutlineColor), 0,
                                            ImDrawFlags_RoundCornersNone, fmt.OutlineThickness);

    int colour = fmt.ThumbColor;
    float alpha = fmt.ThumbAlpha;
    // A negative colour or alpha in the format keeps the thumb's base value.
    auto use = [&](int c, float a)
    {
        if (c >= 0) colour = c;
        if (a >= 0) alpha = a;
    };
    int ev = 0;
    // While the button is held, motion along the track changes the fraction by delta/travel,
    // clamped to 0..1; 15 pixels with travel 150 add 0.1. On release the flag is cleared and the
    // drag ends.
    auto drag = [&]()
    {
        if (down)
        {
            *fraction = std::clamp(*fraction + (T)delta / (T)travel, (T)0, (T)1);
            use(fmt.PressedColor, fmt.PressedAlpha);
            ev = UIScrollDragged;
        }
        else
        {
            *dragging = false;
            ev = UIScrollDragEnded;
        }
    };
    // Both ranges are half-open. blocked turns off the thumb hit test, but a drag already under
    // way continues, and so does one whose pointer has left the thumb.
    const bool onThumb = !blocked && s <= ma && ma < s + thumb && c0 <= mc && mc < c0 + thick;
    if (onThumb)
    {
        // A press only starts the drag; the fraction moves from later frames' deltas.
        if (pressed)
        {
            *dragging = true;
            use(fmt.PressedColor, fmt.PressedAlpha);
            ev = UIScrollThumbPressed;
        }
        else if (*dragging)
            drag();
        else
        {
            use(fmt.HoverColor, fmt.HoverAlpha);
            ev = UIScrollHovered;
        }
    }
    else if (!*dragging)
    {
        // A press on the track jumps one page toward the mouse, clamped to the track: thumb at 60,
        // page 50 and a press below give 110 and fraction 110/150 ≈ 0.73. s is updated so the
        // thumb is drawn at its new place this frame.
        if (hovered && pressed)
        {
            float start = ma < s ? s - page : s + page;
            start = std::max(std::min(start, a0 + travel), a0);
            *fraction = (T)((start - a0) / travel);
            s = start;
            ev = UIScrollPaged;
        }
        else
            ev = hovered ? UIScrollHovered : UIScrollNone;
    }
    else
        drag();
    if (event) *event = ev;

    // The event is reported even when the thumb is invisible.
    if (alpha <= 0) return;
    // The thumb is inset 2 pixels from each side across the track.
    const ImRect t =
        vertical ? ImRect(x + 2, s, x + w - 2, s + thumb) : ImRect(s, y + 2, s + thumb, y + h - 2);
    if (fmt.Rounding != 0)
        ImGui::GetWindowDrawList()->AddRectFilled(t.Min, t.Max, ClWithAlpha((unsigned)colour, alpha),
                                                  fmt.Rounding, ImDrawFlags_RoundCornersAll);
    else
        UIDrawAlphaBB(t, (unsigned)colour, alpha);
}

}  // namespace

void UIAddScrollerH(float x, float y, float w, float h, float content, float* fraction, bool* dragging,
                    const UIFormatScroller& format, int* event, bool blocked)
{
    Scroller(false, x, y, w, h, content, fraction, dragging, format, event, blocked);
}

void UIAddScrollerV(float x, float y, float w, float h, float content, float* fraction, bool* dragging,
                    const UIFormatScroller& format, int* event, bool blocked)
{
    Scroller(true, x, y, w, h, content, fraction, dragging, format, event, blocked);
}

void UIAddScrollerH(float x, float y, float w, float h, float content, double* fraction, bool* dragging,
                    const UIFormatScroller& format, int* event, bool blocked)
{
    Scroller(false, x, y, w, h, content, fraction, dragging, format, event, blocked);
}

void UIAddScrollerV(float x, float y, float w, float h, float content, double* fraction, bool* dragging,
                    const UIFormatScroller& format, int* event, bool blocked)
{
    Scroller(true, x, y, w, h, content, fraction, dragging, format, event, blocked);
}

}  // namespace UILib
