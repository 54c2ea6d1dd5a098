// Press-and-drag states that the timeline slider and the transform box keep in the caller's
// record from frame to frame.
#pragma once

#include <cstdint>

namespace UILib
{

enum UIDragState : int32_t
{
    UIDragIdle = 0,
    UIDragHovered = 1,
    UIDragPressed = 2,   // the frame of the press
    UIDragging = 3,      // every following frame with the button down
    UIDragReleased = 4,  // the first frame with the button up
};

}  // namespace UILib
