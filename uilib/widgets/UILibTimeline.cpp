/*
 * Draws a horizontal time ruler with minor and major ticks, an optional background and a playhead
 * with its time label, and moves the playhead by mouse press and drag. UIAddTimelineSlider builds
 * a Frame that maps times to global x, draws the background, ruler and playhead, and runs Interact
 * last, so a time set by the mouse shows from the next frame. The drag state and current time
 * persist in the caller's UIDataTimeline between frames.
 */
#include "uilib/UILibTimeline.h"

#include "uilib/UIInputState.h"
#include "uilib/UILibColors.h"
#include "uilib/UILibRects.h"
#include "uilib/UILibText.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

namespace
{

// Lets a tick that lands on the range's end by rounding error still be drawn.
constexpr double TickTolerance = 0.00001;

// Holds the global top-left and size of the widget plus the window position, which turns global
// positions back into window-local ones for text.
struct Frame
{
    float gx, gy, w, h;
    ImVec2 window;
    const UIDataTimeline* tl;

    // A linear map from time to global x: Start 0, End 10 and w 200 put t 2.5 at gx + 50. TimeAt
    // inverts it and clamps to the range.
    float X(double t) const { return gx + (float)((t - tl->Start) / (tl->End - tl->Start)) * w; }
    double TimeAt(double mx) const
    {
        double t = tl->Start + (mx - gx) / w * (tl->End - tl->Start);
        return t < tl->Start ? tl->Start : t > tl->End ? tl->End : t;
    }
};

// Tick indices first..last of a step within the range; false when there are none.
bool TickRange(const UIDataTimeline& tl, double step, long long& first, long long& last)
{
    // first is the lowest tick index at or after Start and last the highest at or before End, each
    // within the tolerance: origin 0, step 0.25, Start 0.1 and End 1 give first 1 and last 4, so
    // ticks run from 0.25 to 1.0.
    first = (long long)std::trunc((tl.Start - tl.TickOrigin) / step);
    if (tl.Start - (tl.TickOrigin + first * step) > TickTolerance) first++;
    last = (long long)std::trunc((tl.End - tl.TickOrigin) / step);
    if ((tl.TickOrigin + (last + 1) * step) - tl.End <= TickTolerance) last++;
    return first <= last;
}

void DrawTickLabel(const Frame& f, double t)
{
    const UIDataTimeline& tl = *f.tl;
    const std::string text = tl.LabelFunc(t);
    if (text.empty() || (tl.HideEndLabel && std::fabs(t - tl.End) < TickTolerance)) return;
    const glm::vec2 size = UIGetTextDim(text, tl.Font, tl.FontScale);
    const float left = f.X(t) + tl.LabelOffsetX;
    // The label's bottom lines up with the major tick's end, moved by LabelOffsetY, but never sits
    // above the ruler line.
    const float top = std::max(f.gy + tl.MajorTickLength - size.y + tl.LabelOffsetY, f.gy);
    UIAddTextWithFont(left - f.window.x, top - f.window.y, size.x, size.y, text, tl.LineColor, tl.Font,
                      glm::vec2(0, 0), tl.FontScale);
}

void DrawTicks(const Frame& f, double step, float length, bool labelled)
{
    const UIDataTimeline& tl = *f.tl;
    long long first = 0, last = -1;
    if (step <= 0 || !TickRange(tl, step, first, last)) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (long long i = first; i <= last; i++)
    {
        const double t = tl.TickOrigin + i * step;
        const float x = f.X(t);
        dl->AddLine(ImVec2(x, f.gy), ImVec2(x, f.gy + length), Cl((unsigned)tl.LineColor), tl.LineThickness);
        if (labelled) DrawTickLabel(f, t);
    }
}

void DrawRuler(const Frame& f)
{
    const UIDataTimeline& tl = *f.tl;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(f.gx, f.gy), ImVec2(f.gx + f.w, f.gy),
                                        Cl((unsigned)tl.LineColor), tl.LineThickness);
    // Minor ticks are drawn first, so major ticks and their labels lie on top.
    DrawTicks(f, tl.MinorStep, tl.MinorTickLength, false);
    DrawTicks(f, tl.MajorStep, tl.MajorTickLength, true);
}

// A bar of the playhead's width across the widget's height, centred at x.
ImRect Bar(const Frame& f, float x)
{
    const float half = f.tl->PlayheadWidth / 2;
    return ImRect(x - half, f.gy, x + half, f.gy + f.h);
}

void DrawPlayhead(const Frame& f)
{
    const UIDataTimeline& tl = *f.tl;
    const float x = f.X(tl.Current);
    UIDrawBB(Bar(f, x), (unsigned)tl.PlayheadColor);
    const std::string text = tl.LabelFunc(tl.Current);
    if (text.empty()) return;
    const glm::vec2 size = UIGetTextDim(text, tl.Font, tl.FontScale);
    float left = x + tl.LabelOffsetX;
    const float top = std::max(f.gy + f.h - size.y + tl.LabelOffsetY, f.gy);
    // A label that would run past the widget's right edge moves to the left of the playhead; with
    // the default offset 3 and width 5, it ends 8 pixels left of the playhead's centre.
    if (left + size.x > f.gx + f.w) left -= 2 * tl.LabelOffsetX + tl.PlayheadWidth + size.x;
    const ImRect label(left, top, left + size.x, top + size.y);
    UIDrawBB(label, (unsigned)tl.BackColor);
    UIAddTextWithFontBB(label, text, tl.PlayheadColor, tl.Font, glm::vec2(0, 0), tl.FontScale);
}

void Interact(const Frame& f, UIDataTimeline& tl, bool blocked)
{
    // The hit area reaches half a playhead width past both ends, so the playhead at Start or End
    // can still be grabbed.
    const ImRect hit(f.gx - tl.PlayheadWidth / 2, f.gy, f.gx + f.w + tl.PlayheadWidth / 2, f.gy + f.h);
    const bool over = GetOverState(hit);
    const double mx = GetMousePosD().x;
    const bool down = MouseDown(), pressed = DragStart();
    auto pressTest = [&]
    {
        tl.State = over ? UIDragPressed : UIDragIdle;
        if (over) tl.Current = f.TimeAt(mx);
    };
    auto follow = [&]
    {
        tl.State = UIDragging;
        tl.Current = f.TimeAt(mx);
    };
    const bool held = tl.State == UIDragPressed || tl.State == UIDragging;
    // While blocked, only a running drag goes on; any other state, Pressed included, drops to
    // Idle.
    if (blocked)
    {
        if (tl.State != UIDragging)
            tl.State = UIDragIdle;
        else if (!down)
            tl.State = UIDragReleased;
        else if (pressed)
            pressTest();
        else
            follow();
    }
    else if (down)
    {
        if (pressed)
            pressTest();
        else if (held || tl.State == UIDragHovered)
            follow();  // a press that began elsewhere (state 0 or 4) does not start a drag
    }
    else if (held)
        tl.State = UIDragReleased;
    else if (over)
    {
        tl.State = UIDragHovered;
        // Hovering shows a translucent bar at the time under the mouse.
        UIDrawAlphaBB(Bar(f, f.X(f.TimeAt(mx))), (unsigned)tl.HoverColor, tl.HoverAlpha);
    }
    else
        tl.State = UIDragIdle;
}

}  // namespace

void UIAddTimelineSlider(float x, float y, float w, float h, bool& blocked, UIDataTimeline& timeline)
{
    const ImVec2 p = ImGui::GetCurrentWindow()->Pos;
    const Frame f{x + p.x, y + p.y, w, h, p, &timeline};
    if (timeline.BackAlpha > 0)
        UIDrawAlphaBB(ImRect(f.gx, f.gy, f.gx + w, f.gy + h), (unsigned)timeline.BackColor,
                      timeline.BackAlpha);
    if (timeline.LineThickness > 0) DrawRuler(f);
    DrawPlayhead(f);
    Interact(f, timeline, blocked);
}

}  // namespace UILib
