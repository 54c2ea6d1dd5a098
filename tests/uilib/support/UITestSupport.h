// Headless UI test support: a UI context whose Dear ImGui font atlas is built on the CPU,
// a frame driver with one pane window, and scripted mouse and key input.
//
// Fonts: every font index 0..fontCount-1 is Dear ImGui's built-in ProggyClean at 13 px,
// in which every printable glyph advances exactly UITest::GlyphAdvance pixels.
#pragma once

#include "uilib/UILib.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

namespace UITest
{

constexpr float FontSize = 13.0f;
constexpr float GlyphAdvance = 7.0f;

struct UIHeadless
{
    explicit UIHeadless(int fontCount = 65, ImVec2 displaySize = ImVec2(1280, 720));
    ~UIHeadless();
    UIHeadless(const UIHeadless&) = delete;
    UIHeadless& operator=(const UIHeadless&) = delete;

    UILib::UILibContext* ctx = nullptr;
    ImVec2 WindowPos = ImVec2(0, 0);
    ImVec2 WindowSize = ImVec2(800, 600);

    // One frame: the input step, a new ImGui frame and the pane window "Pane" at WindowPos
    // (no decoration, no background, so its draw list starts empty) ...
    void BeginFrame();
    // ... then the window's end and UIRender(true).
    void EndFrame();
    bool InFrame = false;

    ImDrawList* DrawList();  // the pane's draw list (valid after EndFrame too)
    int VtxCount();
    int IdxCount();
    const ImDrawVert& Vtx(int i);
    unsigned int Idx(int i);

    // Scripted input, seen by the next BeginFrame.
    void MouseMove(float x, float y);
    void MouseDown(int button = 0);
    void MouseUp(int button = 0);
    void KeyPress(int key);
    void KeyRelease(int key);
    void TypeChar(int c);
    void Wheel(float notches);

    // Convenience: press the left button at (x, y) in one frame, run body, end the frame.
    template <class F>
    void Frame(F&& body)
    {
        BeginFrame();
        body();
        EndFrame();
    }
};

// Vertices appended since a mark, for assertions on one call's output.
struct VtxSpan
{
    int First = 0;
    int Count = 0;
};
VtxSpan Since(UIHeadless& ui, int mark);

}  // namespace UITest
