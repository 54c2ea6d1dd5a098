#include "engine/c_X11GlfwSelections.h"

#include <GLFW/glfw3.h>

// Last: Xlibint.h defines min and max.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

// GLFW's native access, declared here: its header's X11 part wants the Xrandr headers.
extern "C" Display* glfwGetX11Display(void);

namespace AppCore
{

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
static WireToEvent s_selectionNotifyWire = nullptr;
// The selections GLFW converts: their answers go to GLFW's own waits or its drop handling.
static ::Atom s_glfwSelections[4] = {};

// Both run inside Xlib with the display locked. Returning False leaves the event out of the queue.
static Bool DropEvent(Display*, XEvent*, xEvent*) { return False; }

static Bool MutedSelectionNotify(Display* display, XEvent* out, xEvent* wire)
{
    if (!s_selectionNotifyWire(display, out, wire)) return False;
    for (::Atom a : s_glfwSelections)
        if (out->xselection.selection == a) return False;
    return True;
}

void MuteGlfwSelections()
{
    Display* display = glfwGetX11Display();
    if (!display) return;
    const char* names[4] = {"CLIPBOARD", "PRIMARY", "CLIPBOARD_MANAGER", "XdndSelection"};
    for (int i = 0; i < 4; i++) s_glfwSelections[i] = XInternAtom(display, names[i], False);
    XESetWireToEvent(display, SelectionRequest, DropEvent);
    XESetWireToEvent(display, SelectionClear, DropEvent);
    // Installed once per display; a second call must not chain us to ourselves.
    WireToEvent previous = XESetWireToEvent(display, SelectionNotify, MutedSelectionNotify);
    if (previous != MutedSelectionNotify) s_selectionNotifyWire = previous;
}

}  // namespace AppCore
