/*
 * Turns the raw input the window layer writes into per-frame states, and answers widget queries
 * from them. The window layer points UILibIS and UILibDS at its own records; UIInputUpdate then
 * runs once per frame, turning button levels into press and release edges, taking the mouse delta
 * and handing out at most one key transition from the queued key events. Every query reads UILibIS
 * directly, so the pointer must be set before any of them is called; only UIInputUpdate and
 * LogKeyState check it.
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

// Edge detection from this frame's level and the last: Down true with PrevDown false gives
// InputPressed for exactly one frame, the reverse gives InputReleased, anything else InputIdle.
static void StepButton(MouseButtonData& b)
{
    if (b.Down && !b.PrevDown)
        b.State = InputPressed;
    else if (b.PrevDown && !b.Down)
        b.State = InputReleased;
    else
        b.State = InputIdle;
    b.PrevDown = b.Down;
}

static void ApplyMods(InputStateData& is, const KeyEventData& e)
{
    // An event queued without modifier state leaves the four flags as they were.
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
    // Set by a widget that has used the key itself, for example when a typed character was
    // inserted: the key, its held state and the whole queue are dropped so the same key is not
    // acted on again.
    if (is.FlushKeys)
    {
        is.Key = 0;
        is.PrevKey = 0;
        is.KeyState = InputIdle;
        is.KeyHeld = false;
        TakeKeyEvents(is, q.size());
        is.FlushKeys = false;
        return;
    }
    // Nothing queued: Key keeps its value while KeyState goes idle, which is how a held key stays
    // visible frame after frame for repeat timers.
    if (q.empty())
    {
        is.PrevKey = is.Key;
        is.KeyState = InputIdle;
        return;
    }
    // Any queued event ends the held key with a release this frame; only a leading release is
    // taken from the queue, so a following press is handed out on the next frame.
    if (is.KeyHeld)
    {
        is.PrevKey = is.Key;
        is.Key = 0;
        is.KeyState = InputReleased;
        is.KeyHeld = false;
        if (q.front().action == KeyEventRelease) TakeKeyEvents(is, 1);
        return;
    }
    size_t i = 0;
    while (i < q.size() && q[i].action != KeyEventPress) i++;
    // No press anywhere in the queue: every event is taken, so only their modifier state changes.
    if (i == q.size())
    {
        TakeKeyEvents(is, q.size());
        is.PrevKey = is.Key;
        is.KeyState = InputIdle;
        return;
    }
    // Events before the press and the press itself are taken, so the modifiers become those of the
    // press.
    is.Key = q[i].key;
    is.PrevKey = 0;
    is.KeyState = InputPressed;
    is.KeyHeld = true;
    TakeKeyEvents(is, i + 1);
}

void UIInputUpdate()
{
    if (!UILibIS) return;
    InputStateData& is = *UILibIS;
    for (auto& b : is.Buttons) StepButton(b);
    is.MouseDelta = {is.MousePos.x - is.PrevMousePos.x, is.MousePos.y - is.PrevMousePos.y};
    // The sum of the two deltas is tested, not each one: a delta of (1.5, 1) gives 2.5 and cancels
    // a double click.
    if (std::fabs(is.MouseDelta.x + is.MouseDelta.y) >= 2.0) is.DoubleClick = false;
    is.PrevMousePos = is.MousePos;
    StepKeys(is);
}

int GetKeyDown() { return UILibIS->Key; }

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

// Mouse position relative to the current ImGui window's top-left corner, which needs an ImGui
// window to be current.
ImVec2 GetLocalMousePos()
{
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    return ImVec2((float)(UILibIS->MousePos.x - (double)w->Pos.x),
                  (float)(UILibIS->MousePos.y - (double)w->Pos.y));
}

bool GetOverState(const ImRect& r)
{
    ImVec2 p = GetMousePos();
    // Half-open test: a point on the Max edge is outside, so adjacent rectangles never both report
    // the mouse.
    return r.Min.x <= p.x && p.x < r.Max.x && r.Min.y <= p.y && p.y < r.Max.y;
}

bool MouseDown() { return UILibIS->Buttons[MouseLeft].Down; }
bool AnyMouseDown()
{
    return UILibIS->Buttons[MouseLeft].Down || UILibIS->Buttons[MouseRight].Down ||
           UILibIS->Buttons[MouseMiddle].Down;
}
bool MiddleMouseDown() { return UILibIS->Buttons[MouseMiddle].Down; }
bool RightMouseDown() { return UILibIS->Buttons[MouseRight].Down; }
bool MouseRelease() { return UILibIS->Buttons[MouseLeft].State == InputReleased; }
bool RightMouseRelease() { return UILibIS->Buttons[MouseRight].State == InputReleased; }
bool MouseDownOrRelease(int b)
{
    return UILibIS->Buttons[b].Down || UILibIS->Buttons[b].State == InputReleased;
}
bool DragStart() { return UILibIS->Buttons[MouseLeft].State == InputPressed; }
bool MiddleDragStart() { return UILibIS->Buttons[MouseMiddle].State == InputPressed; }
bool RightDragStart() { return UILibIS->Buttons[MouseRight].State == InputPressed; }
bool DragStartLR()
{
    return UILibIS->Buttons[MouseLeft].State == InputPressed ||
           UILibIS->Buttons[MouseRight].State == InputPressed;
}
bool DoubleClicked() { return UILibIS->DoubleClick; }

// Uses ImGui's ActiveId as the capture: a left press over the widget makes it active and focused,
// and it stays active while the button is down, even if the mouse leaves.
bool GetActiveState(bool over, ImGuiID id)
{
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (UILibIS->Buttons[MouseLeft].State == InputPressed && over)
    {
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        ImGui::SetActiveID(id, w);
        ImGui::SetFocusID(id, w);
        ImGui::FocusWindow(w);
    }
    if (g.ActiveId != id) return false;
    if (UILibIS->Buttons[MouseLeft].Down) return true;
    // The first frame with the left button up releases the capture and returns false.
    ImGui::ClearActiveID();
    return false;
}

static std::string KeyText(int32_t key)
{
    // Zero prints as the character 0; any other key prints as its low byte.
    return key == 0 ? std::string("0") : std::string(1, (char)(key & 0xFF));
}

void LogKeyState(const std::string& label)
{
    if (!UILibIS) return;
    const InputStateData& is = *UILibIS;
    // One tab-separated line: label, key, previous key, key state, and 1 or 0 for held.
    std::cout << label << '\t' << KeyText(is.Key) << '\t' << KeyText(is.PrevKey) << '\t' << is.KeyState
              << '\t' << (is.KeyHeld ? 1 : 0) << '\n';
}

}  // namespace UILib
