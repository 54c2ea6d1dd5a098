#include "engine/c_X11GlfwSelections.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <vector>

// Last: Xlibint.h defines min and max.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

// GLFW's native access, declared here: its header's X11 part wants the Xrandr headers.
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace AppCore
{

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
static WireToEvent s_selectionNotifyWire = nullptr;
// The windows GLFW made; read inside Xlib, changed with the display locked.
static std::vector<::Window> s_glfwWindows;

// Both run inside Xlib with the display locked. Returning False leaves the event out of the queue.
static Bool DropEvent(Display*, XEvent*, xEvent*) { return False; }

// Whatever its selection or property: GLFW acts on the answer by the window it names.
static Bool MutedSelectionNotify(Display* display, XEvent* out, xEvent* wire)
{
    if (!s_selectionNotifyWire(display, out, wire)) return False;
    return std::find(s_glfwWindows.begin(), s_glfwWindows.end(), out->xselection.requestor) ==
           s_glfwWindows.end();
}

// `window` and the other windows on the root that GLFW's connection made: its helper, and an
// input method's if one is connected (it asks for selections only on windows it makes later).
static std::vector<::Window> GlfwWindows(Display* display, ::Window window)
{
    std::vector<::Window> windows{window};
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return windows;
    for (unsigned i = 0; i < count; i++)
        if ((children[i] & ~display->resource_mask) == display->resource_base && children[i] != window)
            windows.push_back(children[i]);
    if (children) XFree(children);
    return windows;
}

void MuteGlfwSelections(GLFWwindow* window)
{
    Display* display = glfwGetX11Display();
    if (!display || !window) return;
    std::vector<::Window> windows = GlfwWindows(display, glfwGetX11Window(window));
    LockDisplay(display);
    s_glfwWindows = std::move(windows);
    UnlockDisplay(display);
    XESetWireToEvent(display, SelectionRequest, DropEvent);
    XESetWireToEvent(display, SelectionClear, DropEvent);
    // Installed once per display; a second call must not chain us to ourselves.
    WireToEvent previous = XESetWireToEvent(display, SelectionNotify, MutedSelectionNotify);
    if (previous != MutedSelectionNotify) s_selectionNotifyWire = previous;
}

}  // namespace AppCore
