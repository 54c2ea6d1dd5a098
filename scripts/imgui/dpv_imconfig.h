// Build configuration for Dear ImGui inside the viewer.
// The UI draw pipeline samples one texture array and picks the texture per vertex,
// so every vertex carries an image index (-1 = ordinary drawing). Indices are 32-bit
// so that large text listings never need mesh splitting.
#pragma once

#define ImDrawIdx unsigned int

#define IMGUI_OVERRIDE_DRAWVERT_STRUCT_LAYOUT \
    struct ImDrawVert                         \
    {                                         \
        ImVec2 pos;                           \
        ImVec2 uv;                            \
        ImU32 col;                            \
        int imageIndex;                       \
    }

#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS
