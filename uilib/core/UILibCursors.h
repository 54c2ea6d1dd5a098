// Mouse cursor of the UI window: standard shapes by type number and a registry of custom
// cursors made from image files.
#pragma once

#include <cstdint>
#include <string>

struct GLFWcursor;

namespace UILib
{

// Cursor types; any number not listed is the arrow.
enum : int32_t
{
    UICursorArrow = 1,
    UICursorHand = 2,
    UICursorIBeam = 3,
    UICursorCrosshair = 4,
    UICursorResizeH = 5,
    UICursorResizeV = 6,
    UICursorResizeTLBR = 7,  // top-left to bottom-right diagonal
    UICursorResizeTRBL = 8,  // top-right to bottom-left diagonal
    UICursorMove = 9,
    UICursorHidden = 10,
    UICursorCustom = 12  // by name, from the registry
};

struct UICursor
{
    int32_t Type = UICursorCustom;
    std::string Name;
    GLFWcursor* Handle = nullptr;  // owned by the registry entry
};

void UISetCursor(int32_t type, const std::string& name);
// Returns false (with a console line) when the image cannot be loaded.
bool UIAddCustomCursor(const std::string& name, const std::string& imagePath, int32_t hotX, int32_t hotY);
void UIRemoveCustomCursor(const std::string& name);
UICursor* UIGetCursor(const std::string& name);

// The GLFW shape a standard cursor type is drawn with on the GLFW this program runs on.
int UIStandardCursorShape(int32_t type);

}  // namespace UILib
