// GLFW's own XDND handling, kept from seeing drops: its reading of a dropped list is unsafe, and
// drops reach the program through X11DropTarget instead.
#include "engine/c_X11Drop.h"
#include "engine/c_X11GlfwSelections.h"

#include <GLFW/glfw3.h>
#include <xcb/xcb.h>

#include <cstring>

// Last: Xlibint.h defines min and max.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

// GLFW's native access, declared here: its header's X11 part wants the Xrandr headers.
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace AppCore
{

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
static WireToEvent s_clientMessageWire = nullptr;
static ::Atom s_mutedMessages[4] = {};
// Where the muted messages go on to; read inside Xlib, changed with the display locked.
static X11DropTarget* s_target = nullptr;

// Runs inside Xlib with the display locked: it only looks at the converted event and hands the
// message on through a connection of the target's own. Returning False leaves the event out of
// the queue.
static Bool MutedWireToEvent(Display* display, XEvent* out, xEvent* wire)
{
    if (!s_clientMessageWire(display, out, wire)) return False;
    for (::Atom a : s_mutedMessages)
        if (out->xclient.message_type == a)
        {
            // A source that sends to the window and not its proxy is answered all the same.
            xcb_client_message_event_t message;
            static_assert(sizeof(message) == sizeof(*wire));
            std::memcpy(&message, wire, sizeof(message));
            if (s_target) s_target->Forward(message);
            return False;
        }
    return True;
}

static void ForwardTo(X11DropTarget* target)
{
    Display* display = glfwGetX11Display();
    if (!display) return;
    LockDisplay(display);
    s_target = target;
    UnlockDisplay(display);
}

static void MuteGlfwDrops(Display* display)
{
    if (!display) return;
    const char* names[4] = {"XdndEnter", "XdndPosition", "XdndLeave", "XdndDrop"};
    for (int i = 0; i < 4; i++) s_mutedMessages[i] = XInternAtom(display, names[i], False);
    // Installed once per display; a second call must not chain us to ourselves.
    WireToEvent previous = XESetWireToEvent(display, ClientMessage, MutedWireToEvent);
    if (previous != MutedWireToEvent) s_clientMessageWire = previous;
}

std::unique_ptr<X11DropTarget> TakeOverGlfwDrops(GLFWwindow* window)
{
    Display* display = glfwGetX11Display();
    MuteGlfwDrops(display);
    MuteGlfwSelections(window);  // the dropped list's answer too
    // Our connection names the window: the server must know it first.
    if (display) XSync(display, False);
    auto target = std::make_unique<X11DropTarget>(uint32_t(glfwGetX11Window(window)), glfwPostEmptyEvent);
    if (!target->Ready()) target.reset();
    ForwardTo(target.get());
    return target;
}

void ReleaseGlfwDrops(std::unique_ptr<X11DropTarget>& target)
{
    ForwardTo(nullptr);
    target.reset();
}

}  // namespace AppCore
