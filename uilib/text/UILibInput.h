// The one single-line text input of the UI context: started and ended by its owner, drawn by
// the overlay every frame while it is active. Independent of UITextMap.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <functional>
#include <string>

namespace UILib
{

// Kinds of the single-line input.
enum : int
{
    UIInputNone = 0,
    UIInputPlain = 1,
    UIInputPassword = 2
};

bool UIInputTextInitFocus(std::string* target, ImRect box, int font, int colour, int kind, std::string name,
                          std::function<bool()>* enter, std::function<bool(bool)>* exit,
                          std::function<bool(unsigned int&)>* validate);
bool UIInputTextExitFocus(bool b);
std::string* UIInputTextGetFocusHandle();
void UIDrawTextInput();
void UIDrawPasswordInput();

// This frame's key or typed character applied to text; returns the new text.
std::string UIGetKeyInput(std::string text, int& caret, int& selectionEnd, int& keyHandled, bool& focused);
// Mouse handling and drawing of an input in the window-relative box (x, y, w, h).
void UIInputText(float x, float y, float w, float h, std::string text, int colour, int font, glm::vec2 align,
                 float textOffsetY, int& caret, int& selectionEnd, int& dragging, bool& focused,
                 int& keyHandled, float scale);

}  // namespace UILib
