// Moving and resizing a caller's rectangle with the mouse (the transform box draws nothing),
// and filling a rectangle of a size anchored at a point.
#pragma once

#include "uilib/UILibDragState.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <cstdint>

namespace UILib
{

// Grips come in pairs sharing a resize direction: (2, 3), (4, 5), (6, 7), (8, 9).
enum UITransformGrip : int32_t
{
    UIGripNone = 0,
    UIGripMove = 1,
    UIGripTopLeft = 2,
    UIGripBottomRight = 3,
    UIGripTopRight = 4,
    UIGripBottomLeft = 5,
    UIGripLeft = 6,
    UIGripRight = 7,
    UIGripTop = 8,
    UIGripBottom = 9,
};

struct UITransformBBData
{
    int32_t Grip = UIGripNone;  // under the mouse, or held for the whole drag
    int32_t State = UIDragIdle;
    glm::vec2 GrabOffset = glm::vec2(0);  // mouse minus the top-left corner at a press on the body
    glm::vec2 Overhang = glm::vec2(0);    // how far a moved rectangle may leave the bounds, in its own sizes
};

// rect and bounds global. blocked: no new hover or press; noResize: only the body reacts and
// the hit area is the rectangle itself; noMove: the body does not react.
void UITransformBB(ImRect& rect, UITransformBBData& data, const ImRect& bounds, bool blocked, bool noResize,
                   bool noMove);

// x, y window-local; only the size's width and height are used. Anchors: 1 centre,
// 2 right / bottom edge, anything else left / top edge at the point.
void UIPlaceRect(float x, float y, ImRect size, int horizontalAnchor, int verticalAnchor, unsigned colour);

}  // namespace UILib
