// The UI context: everything the immediate-mode library keeps between calls, the global
// pointers through which it is reached, and the per-frame calls.
#pragma once

#include "uilib/UIColorSchemes.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibAtlas.h"
#include "uilib/UILibCursors.h"
#include "uilib/UILibStatus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GLFWcursor;

namespace UILib
{

struct UIComboBox;
struct UIImagePixels;

// Scroll-bar style. A negative hover or pressed colour/alpha keeps the thumb's.
struct UIFormatScroller
{
    int32_t TrackColor = 0xF1F0F0;
    float TrackAlpha = 1.0f;
    int32_t OutlineColor = 0xC4C4C4;
    float OutlineThickness = 1.0f;
    int32_t ThumbColor = 0xBAB7B8;
    float ThumbAlpha = 1.0f;
    int32_t HoverColor = -1;
    float HoverAlpha = -1.0f;
    int32_t PressedColor = -1;
    float PressedAlpha = -1.0f;
    float Rounding = 2.0f;
};

struct UILibContext
{
    ImGuiContext* GuiContext = nullptr;  // owned

    // Images requested this frame (paths, first-request order) and the index of the first.
    std::vector<std::string> FrameImages;
    // Beside each of them: the caller's decoded pixels, or null when the pipeline reads the file.
    std::vector<std::shared_ptr<const UIImagePixels>> FramePixels;
    int32_t FirstImageIndex = 0;
    // Texture slots the pipeline has: an image index at or past it shows nothing.
    int32_t ImageSlotCount = INT32_MAX;
    // Decoded images drawn from shared pages, each page one entry of the frame's list.
    UIImageAtlas Atlas;

    // Cursor last applied and the custom cursor registry
    int32_t CursorType = 0;
    std::string CursorName;
    GLFWcursor* CursorHandle = nullptr;
    std::vector<UICursor> Cursors;

    // Used until the window's records are installed
    DisplayStateData DefaultDisplayState;
    InputStateData DefaultInputState;

    // Text editing: shared key-repeat timer, caret blink, the single-line input
    int32_t RepeatKey = 0;
    int64_t RepeatTime = 0;
    int32_t Repeating = 0;
    std::chrono::system_clock::time_point CaretBlinkTime{};
    float DefaultTextScale = 1.0f;
    int32_t InputKind = 0;
    ImRect InputBox = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    std::string InputString;
    int32_t InputCaret = 0;
    int32_t InputSelectionEnd = -1;
    int32_t InputDragging = 0;
    int32_t InputKeyHandled = 0;  // also marks the input as handled in this frame
    bool InputFocused = false;
    uint32_t InputColor = 0;
    int32_t InputFont = 0;
    float InputTextScale = 1.0f;
    std::string* InputTarget = nullptr;
    std::string InputName;
    std::function<bool()>* InputEnter = nullptr;
    std::function<bool(bool)>* InputExit = nullptr;
    std::function<bool(unsigned int&)>* InputValidate = nullptr;

    float FontSize = 18.0f;

    // Editor colour scheme
    std::string SchemeName;
    std::vector<UISyntaxInfo> SyntaxInfo;
    std::vector<UIEditorInfo> EditorInfo;

    int32_t DefaultFonts[4] = {0, 0, 0, 0};
    float DefaultFontScale = 1.0f;
    UIFormatScroller DefaultScroller;
    float WheelStep = 10.0f;
    float WheelMultiplier = 3.0f;

    UIContextMenu ContextMenu;
    UIStatusMessage StatusMessage;
    UIStatusMessage NextStatusMessage;
    std::vector<std::string> StatusHistory;

    // Combo-box registry (owned) and the one open drop-down list
    std::vector<UIComboBox*> ComboBoxes;
    // The combo layer's delete, set as it adds one: this layer cannot see the type.
    void (*FreeComboBox)(UIComboBox*) = nullptr;
    int32_t DropDownKind = 0;  // 0 none, 1 overlay list, 2 form list
    ImRect DropDownRect = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    std::vector<std::string> DropDownItems;
    UIComboBox* DropDownCombo = nullptr;
    float DropDownScroll = 0.0f;
    bool DropDownDrag = false;
    std::vector<int32_t> DropDownChecks;
};

extern UILibContext* UILibCTX;
extern void* UILibWindowHandle;

UILibContext* UICreateContext();
void UIDestroyContext(UILibContext* ctx = nullptr);
void UISetCurrentContext(UILibContext* ctx);
UILibContext* UIGetCurrentContext();

void UIRender(bool clearFrame);
void UIClearFrame();

void UISetWindowHandlePointer(void* window);
void* UIGetWindowHandle();
void UISetWindowTitle(const std::string& title);

void UISetDefaultScroller(UIFormatScroller format);
void UISetDefaultFonts(int32_t a, int32_t b, int32_t c, int32_t d);

// Font number (family 0 sans-serif, 1 monospaced; style 0..3) and scale for text of a
// pixel size; writes both and returns the scale.
float UIGetFontIndAndScale(int32_t family, float size, int32_t style, int32_t& font, float& scale);

}  // namespace UILib
