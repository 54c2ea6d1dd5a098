#pragma once
// A connection to the X display of our own, for a helper thread beside GLFW's.
#include <cstdint>

struct xcb_connection_t;

namespace AppCore
{

// Connects to $DISPLAY, makes an unmapped input-only window on the screen's root that gets the
// events of `eventMask`, and interns `count` atoms. Null, with nothing left open, without a
// display or when an atom could not be had.
xcb_connection_t* X11ConnectWithWindow(uint32_t eventMask, uint32_t& window, const char* const* names,
                                       uint32_t* atoms, int count);
// An unmapped 1 x 1 input-only window on `root` that gets the events of `eventMask`.
uint32_t X11CreateInputWindow(xcb_connection_t* c, uint32_t root, uint32_t eventMask);
// The root window of `window`'s screen; 0 when the window is not there.
uint32_t X11RootOf(xcb_connection_t* c, uint32_t window);

}  // namespace AppCore
