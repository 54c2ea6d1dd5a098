#pragma once
// The application's one layout and the custom cursors it registers at start.
#include <string>
#include <vector>

#include "app/c_PaneTreeManager.h"

namespace AppCore
{

// "Main" stacks the 25-unit tab bar over "WorkSpace", whose one slot "Viewer" shows the
// selected file; "Overlay" floats over everything and is drawn last.
inline const std::vector<PaneLayoutRow>& WorkSpaceLayout()
{
    static const std::vector<PaneLayoutRow> rows = {
        {"Main", "", "*", "*", "y", "", "", ""},          {"TabBar", "Main", "", "25", "", "", "", ""},
        {"WorkSpace", "Main", "*", "*", "x", "", "", ""}, {"Viewer", "WorkSpace", "*", "*", "", "", "", ""},
        {"Overlay", "Main", "*", "*", "", "", "0", "0"},
    };
    return rows;
}

struct CustomCursorRow
{
    const char* name;
    const char* image;  // relative to the program's folder
    int hotX, hotY;
};

inline const std::vector<CustomCursorRow>& CustomCursors()
{
    static const std::vector<CustomCursorRow> rows = {
        {"DROPPER", "Data/Icons/cursor_dropper_18px.png", 1, 16},
        {"RESIZER_TLBR", "Data/Icons/resizer_tlbr_18px.png", 9, 9},
        {"RESIZER_BLTR", "Data/Icons/resizer_bltr_18px.png", 9, 9},
        {"GRABBER", "Data/Icons/hand_grabber_18px.png", 9, 9},
        {"PLUS", "Data/Icons/plus_drag_18px.png", 9, 9},
    };
    return rows;
}

}  // namespace AppCore
