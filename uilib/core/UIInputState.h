#pragma once
// Per-frame input and display records shared by the window layer and the UI library, and
// the queries widgets read them through.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

namespace UILib
{

struct DVec2
{
    double x = 0.0;
    double y = 0.0;
};

struct MouseButtonData
{
    bool Down = false;
    bool PrevDown = false;
    int32_t State = 0;  // InputPressed, InputReleased or InputIdle
};

// Mouse buttons by GLFW number.
enum : int
{
    MouseLeft = 0,
    MouseRight = 1,
    MouseMiddle = 2
};

// What a button or the tracked key did in this frame.
enum : int32_t
{
    InputIdle = 0,
    InputPressed = 1,
    InputReleased = 2
};

// Kinds of queued key events.
enum : int32_t
{
    KeyEventPress = 1,
    KeyEventRelease = 2
};

// GLFW key codes the library and the program act on.
enum : int32_t
{
    KeyA = 65,
    KeyC = 67,
    KeyV = 86,
    KeyX = 88,
    KeyY = 89,
    KeyZ = 90,
    KeyEscape = 256,
    KeyEnter = 257,
    KeyTab = 258,
    KeyBackspace = 259,
    KeyInsert = 260,
    KeyDelete = 261,
    KeyRight = 262,
    KeyLeft = 263,
    KeyDown = 264,
    KeyUp = 265,
    KeyPageUp = 266,
    KeyPageDown = 267,
    KeyHome = 268,
    KeyEnd = 269,
    KeyKeypad0 = 320,
    KeyKeypad9 = 329,
    KeyKeypadDecimal = 330,
    KeyKeypadDivide = 331,
    KeyKeypadMultiply = 332,
    KeyKeypadSubtract = 333,
    KeyKeypadAdd = 334,
    KeyKeypadEnter = 335,
    KeyKeypadEqual = 336
};

// One key transition as the window received it. mods is the Shift/Ctrl/Alt/Super state right
// after this event (bits 1, 2, 4, 8), or -1 when the event was queued without one.
struct KeyEventData
{
    int32_t action = 0;  // KeyEventPress or KeyEventRelease
    int32_t key = 0;     // GLFW key
    int32_t mods = -1;
};

enum : int32_t
{
    KeyModShift = 1,
    KeyModCtrl = 2,
    KeyModAlt = 4,
    KeyModSuper = 8
};

struct InputStateData
{
    MouseButtonData Buttons[3];  // MouseLeft, MouseRight, MouseMiddle
    int32_t TypedChar = 0;
    int32_t Key = 0;
    int32_t PrevKey = 0;
    int32_t KeyState = 0;  // InputPressed, InputReleased or InputIdle
    bool KeyHeld = false;
    // Keys are handed out one transition per frame, so the modifier flags below follow the
    // events as they are taken from this queue, not as they arrive: a quick Ctrl+C chord still
    // reaches the frame that sees the C with Ctrl down.
    std::vector<KeyEventData> KeyEvents;
    int32_t QueuedMods = 0;  // modifier state after the last queued event
    bool FlushKeys = false;
    DVec2 MousePos;
    DVec2 PrevMousePos;
    DVec2 MouseDelta;
    std::string DroppedPath;
    std::string DropRefusal;  // why the last drop was not taken, when it was not
    float Scroll = 0.0f;
    bool Shift = false;
    bool Alt = false;
    bool Ctrl = false;
    bool Super = false;
    bool UpperCase = false;  // letter keys type upper case without Shift; nothing sets it
    bool DoubleClick = false;
    bool Refresh = false;
};

struct DisplayStateData
{
    ImVec2 DisplaySize = ImVec2(0, 0);
    ImVec2 UIScale = ImVec2(1, 1);
    ImVec2 WindowSize = ImVec2(0, 0);
    ImVec2 FramebufferSize = ImVec2(0, 0);
    ImVec2 FramebufferRatio = ImVec2(1, 1);
};

extern InputStateData* UILibIS;
extern DisplayStateData* UILibDS;

void UISetInputStatePointer(InputStateData* state);
void UISetDisplayStatePointer(DisplayStateData* state);

// Turns the raw fields the callbacks wrote into this frame's button and key states.
void UIInputUpdate();

int GetKeyDown();
float GetMouseScroll();  // consumes the scroll: a second call in the same frame returns 0
bool AnyScroll();
DVec2 GetMousePosD();
ImVec2 GetMousePos();
ImVec2 GetGlobalMousePos();
ImVec2 GetMouseDelta();
ImVec2 GetLocalMousePos();
bool GetOverState(const ImRect& r);
bool MouseDown();
bool AnyMouseDown();
bool MiddleMouseDown();
bool RightMouseDown();
bool MouseRelease();
bool RightMouseRelease();
bool MouseDownOrRelease(int b);
bool DragStart();
bool MiddleDragStart();
bool RightDragStart();
bool DragStartLR();
bool DoubleClicked();
// Mouse capture for a widget: true from the frame it is pressed until the left button goes up.
bool GetActiveState(bool over, ImGuiID id);

void LogKeyState(const std::string& label);

}  // namespace UILib
