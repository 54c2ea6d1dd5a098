/*
 * Holds the input state the UI reads through pointers the host sets, and advances it once per
 * frame in UIInputUpdate. In that update each mouse button gets a press or release edge, the mouse
 * delta is recomputed, and at most one key transition is taken from the queued key events. The
 * getters only read the state, except GetMouseScroll, which consumes the wheel value.
 * GetActiveState ties a left press over a widget to ImGui's active id, so a drag stays with that
 * widget until release. The getters dereference UILibIS without checking it, so it must be set
 * before any of them is called.
 */
#include "uilib/UIInputState.h"

#include <cmath>
#include <iostream>

namespace UILib
{

InputStateData* UILibIS = nullptr;
DisplayStateData* UILibDS = nullptr;

void UISetInputStatePointer(InputStateData* state) { UILibIS = state; }
void UISetDisplayStatePointer(DisplayStateData* state) { UILibDS = state; }

// State becomes 1 on the frame the button goes down, 2 on the frame it goes up and 0 otherwise.
// PrevDown is updated afterwards so that each edge lasts exactly one frame.
static void StepButton(MouseButtonData& b)
{
    if (b.Down && !b.PrevDown)
        b.State = 1;
    else if (b.PrevDown && !b.Down)
        b.State = 2;
    else
        b.State = 0;
    b.PrevDown = b.Down;
}

static void ApplyMods(InputStateData& is, const KeyEventData& e)
{
    // A negative mods value leaves the four modifier flags as they were.
    if (e.mods < 0) return;
    is.Shift = (e.mods & KeyModShift) != 0;
    is.Ctrl = (e.mods & KeyModCtrl) != 0;
    is.Alt = (e.mods & KeyModAlt) != 0;
    is.Super = (e.mods & KeyModSuper) != 0;
}

// Drops the first n queued events; the modifiers become those of the last one dropped.
static void TakeKeyEvents(InputStateData& is, size_t n)
{
    auto& q = is.KeyEvents;
    if (n == 0) return;
    ApplyMods(is, q[n - 1]);
    q.erase(q.begin(), q.begin() + n);
}

// At most one key transition per frame: a held key is ended by whatever event comes next.
static void StepKeys(InputStateData& is)
{
    auto& q = is.KeyEvents;
    // A flush clears the key state and drops every queued event. Only the modifiers of the last
    // event are kept.
    if (is.FlushKeys)
    {
        is.Key = 0;
        is.PrevKey = 0;
        is.KeyState = 0;
        is.KeyHeld = false;
        TakeKeyEvents(is, q.size());
        is.FlushKeys = false;
        return;
    }
    // With no events the key stays as it is; only the transition goes back to 0.
    if (q.empty())
    {
        is.PrevKey = is.Key;
        is.KeyState = 0;
        return;
    }
    // A key pressed last frame is released on this frame whatever the next event is. A release
    // (action 2) at the front is consumed along with it, and any other event waits for a later
    // frame.
    if (is.KeyHeld)
    {
        is.PrevKey = is.Key;
        is.Key = 0;
        is.KeyState = 2;
        is.KeyHeld = false;
        if (q.front().action == 2) TakeKeyEvents(is, 1);
        return;
    }
    // Events before the first press (action 1) are dropped together with it. For example, the
    // queue [release A, press B, release B] gives Key=B with KeyState 1 on one frame, then
    // KeyState 2 on the next, which also consumes release B.
    size_t i = 0;
    while (i < q.size() && q[i].action != 1) i++;
    if (i == q.size())
    {
        TakeKeyEvents(is, q.size());
        is.PrevKey = is.Key;
        is.KeyState = 0;
        return;
    }
    is.Key = q[i].key;
    is.PrevKey = 0;
    is.KeyState = 1;
    is.KeyHeld = true;
    TakeKeyEvents(is, i + 1);
}

void UIInputUpdate()
{
    if (!UILibIS) return;
    InputStateData& is = *UILibIS;
    for (auto& b : is.Buttons) StepButton(b);
    is.MouseDelta = {is.MousePos.x - is.PrevMousePos.x, is.MousePos.y - is.PrevMousePos.y};
    // Only the sum of the two deltas is tested. For example, dx=3, dy=-1 gives 2 and clears the
    // double click, while dx=2, dy=-2 gives 0 and keeps it.
    if (std::fabs(is.MouseDelta.x + is.MouseDelta.y) >= 2.0) is.DoubleClick = false;
    is.PrevMousePos = is.MousePos;
    StepKeys(is);
}

int GetKeyDown() { return UILibIS->Key; }

// Reading the wheel consumes it, so a second call in the same frame gets 0.
float GetMouseScroll()
{
    float s = UILibIS->Scroll;
    UILibIS->Scroll = 0.0f;
    return s;
}

bool AnyScroll() { return !(UILibIS->Scroll == 0.0f); }

DVec2 GetMousePosD() { return UILibIS->MousePos; }
ImVec2 GetMousePos() { return ImVec2((float)UILibIS->MousePos.x, (float)UILibIS->MousePos.y); }
ImVec2 GetGlobalMousePos() { return GetMousePos(); }
ImVec2 GetMouseDelta() { return ImVec2((float)UILibIS->MouseDelta.x, (float)UILibIS->MouseDelta.y); }

// Returns the mouse position relative to the current ImGui window's top-left corner. The
// subtraction is done in double before narrowing to float.
ImVec2 GetLocalMousePos()
{
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    return ImVec2((float)(UILibIS->MousePos.x - (double)w->Pos.x),
                  (float)(UILibIS->MousePos.y - (double)w->Pos.y));
}

// The test is half-open: points on the Min edges are inside and points on the Max edges are not,
// so two rectangles that share an edge never both claim a point.
bool GetOverState(const ImRect& r)
{
    ImVec2 p = GetMousePos();
    return r.Min.x <= p.x && p.x < r.Max.x && r.Min.y <= p.y && p.y < r.Max.y;
}

bool MouseDown() { return UILibIS->Buttons[0].Down; }
bool AnyMouseDown()
{
    return UILibIS->Buttons[0].Down || UILibIS->Buttons[1].Down || UILibIS->Buttons[2].Down;
}
bool MiddleMouseDown() { return UILibIS->Buttons[2].Down; }
bool RightMouseDown() { return UILibIS->Buttons[1].Down; }
bool MouseRelease() { return UILibIS->Buttons[0].State == 2; }
bool RightMouseRelease() { return UILibIS->Buttons[1].State == 2; }
bool MouseDownOrRelease(int b) { return UILibIS->Buttons[b].Down || UILibIS->Buttons[b].State == 2; }
bool DragStart() { return UILibIS->Buttons[0].State == 1; }
bool MiddleDragStart() { return UILibIS->Buttons[2].State == 1; }
bool RightDragStart() { return UILibIS->Buttons[1].State == 1; }
bool DragStartLR() { return UILibIS->Buttons[0].State == 1 || UILibIS->Buttons[1].State == 1; }
bool DoubleClicked() { return UILibIS->DoubleClick; }

// A left press while over makes the id active and focuses its window. The id then stays active
// while the left button is held, even if the mouse leaves. It is cleared on the first frame the
// button is found up, and that frame returns false.
bool GetActiveState(bool over, ImGuiID id)
{
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (UILibIS->Buttons[0].State == 1 && over)
    {
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        ImGui::SetActiveID(id, w);
        ImGui::SetFocusID(id, w);
        ImGui::FocusWindow(w);
    }
    if (g.ActiveId != id) return false;
    if (UILibIS->Buttons[0].Down) return true;
    ImGui::ClearActiveID();
    return false;
}

// Key 0 prints as "0", and any other key prints its low byte as a character.
static std::string KeyText(int32_t key)
{
    return key == 0 ? std::string("0") : std::string(1, (char)(key & 0xFF));
}

// Prints one tab-separated line with the label, key, previous key, key state and held flag (as 1
// or 0).
void LogKeyState(const std::string& label)
{
    if (!UILibIS) return;
    const InputStateData& is = *UILibIS;
    std::cout << label << '\t' << KeyText(is.Key) << '\t' << KeyText(is.PrevKey) << '\t' << is.KeyState
              << '\t' << (is.KeyHeld ? 1 : 0) << '\n';
}

}  // namespace UILib
