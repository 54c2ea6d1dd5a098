// Mouse cursor of the UI window: standard shapes by type number and a registry of custom
// cursors made from image files.
#pragma once

#include <cstdint>
#include <string>

struct GLFWcursor;

namespace UILib
{

// Cursor types: 2 hand, 3 I-beam, 4 crosshair, 5 horizontal resize, 6 vertical resize,
// 7 and 8 diagonal resize, 9 move, 10 hidden, 12 custom (by name), anything else arrow.
enum : int32_t
{
    UICursorHidden = 10,
    UICursorCustom = 12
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
