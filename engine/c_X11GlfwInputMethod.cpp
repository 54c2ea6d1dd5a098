// Everything here runs on the thread that runs GLFW's events: GLFW makes these calls there, and
// Xlib calls the callbacks below from there too, inside XFilterEvent.
#include "engine/c_X11GlfwInputMethod.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include <xkbcommon/xkbcommon.h>

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

namespace AppCore
{

// GLFW's input context of one window, and what stands for it now.
struct GlfwInputContext
{
    XIC given = nullptr;  // what GLFW holds; freed by Xlib once its input method has gone
    XIC live = nullptr;   // null while no input method serves the window
    XIMStyle style = 0;
    ::Window client = 0;
    ::Window focusWindow = 0;
    bool focused = false;
};

struct GlfwInputMethod
{
    Display* display = nullptr;
    XIM given = nullptr;  // what GLFW holds
    XIM live = nullptr;
    bool awaiting = false;  // a callback waits for a new server
    std::vector<GlfwInputContext> contexts;
};

static GlfwInputMethod s_im;

template <typename F>
static F NextDefinition(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using OpenIMCall = XIM (*)(Display*, XrmDatabase, char*, char*);
using CloseIMCall = Status (*)(XIM);
using CreateICCall = XIC (*)(XIM, ...);
using ICCall = void (*)(XIC);
using LookupCall = int (*)(XIC, XKeyPressedEvent*, char*, int, KeySym*, Status*);

// Xlib's own definitions.
struct InputMethodCalls
{
    OpenIMCall openIM = nullptr;
    CloseIMCall closeIM = nullptr;
    CreateICCall createIC = nullptr;
    ICCall destroyIC = nullptr;
    ICCall setFocus = nullptr;
    ICCall unsetFocus = nullptr;
    LookupCall lookup = nullptr;
};

// Found as the program loads: GLFW may be started before anything here is called.
static const InputMethodCalls s_next = {
    NextDefinition<OpenIMCall>("XOpenIM"),           NextDefinition<CloseIMCall>("XCloseIM"),
    NextDefinition<CreateICCall>("XCreateIC"),       NextDefinition<ICCall>("XDestroyIC"),
    NextDefinition<ICCall>("XSetICFocus"),           NextDefinition<ICCall>("XUnsetICFocus"),
    NextDefinition<LookupCall>("Xutf8LookupString"),
};

void GuardGlfwInputMethod() {}

static GlfwInputContext* FindContext(XIC given)
{
    for (GlfwInputContext& c : s_im.contexts)
        if (c.given == given) return &c;
    return nullptr;
}

static void InputMethodBack(Display* display, XPointer, XPointer);

static void AwaitServer()
{
    if (s_im.awaiting) return;
    s_im.awaiting = true;  // before: Xlib calls back at once if a server is there
    if (!XRegisterIMInstantiateCallback(s_im.display, nullptr, nullptr, nullptr, InputMethodBack, nullptr))
        s_im.awaiting = false;
}

static void StopAwaiting()
{
    if (!s_im.awaiting) return;
    XUnregisterIMInstantiateCallback(s_im.display, nullptr, nullptr, nullptr, InputMethodBack, nullptr);
    s_im.awaiting = false;
}

// Called by Xlib when the server has gone, just before it frees the input method and its
// contexts.
static void InputMethodEnded(XIM im, XPointer, XPointer)
{
    if (im != s_im.live) return;
    s_im.live = nullptr;
    for (GlfwInputContext& c : s_im.contexts) c.live = nullptr;
    AwaitServer();
}

static void WatchInputMethod(XIM im)
{
    XIMCallback ended = {nullptr, InputMethodEnded};
    XSetIMValues(im, XNDestroyCallback, &ended, nullptr);
}

// The window's events that the new context needs, as GLFW selects them for its first.
static void SelectFilterEvents(XIC ic, ::Window window)
{
    unsigned long filter = 0;
    XWindowAttributes attributes;
    if (XGetICValues(ic, XNFilterEvents, &filter, nullptr) != nullptr) return;
    if (!XGetWindowAttributes(s_im.display, window, &attributes)) return;
    if ((attributes.your_event_mask | long(filter)) != attributes.your_event_mask)
        XSelectInput(s_im.display, window, attributes.your_event_mask | long(filter));
}

static XIC CreateContext(XIM im, const GlfwInputContext& c)
{
    return s_next.createIC(im, XNInputStyle, c.style, XNClientWindow, c.client, XNFocusWindow, c.focusWindow,
                           nullptr);
}

// A server is there again: it serves GLFW's windows if it takes their contexts as they were.
static void InputMethodBack(Display* display, XPointer, XPointer)
{
    if (s_im.live || !s_im.given) return;
    XIM im = s_next.openIM(display, nullptr, nullptr, nullptr);
    if (!im) return;
    std::vector<XIC> made;
    for (const GlfwInputContext& c : s_im.contexts)
    {
        XIC ic = CreateContext(im, c);
        if (!ic) break;
        made.push_back(ic);
    }
    if (made.size() != s_im.contexts.size())
    {
        s_next.closeIM(im);  // frees the contexts made
        return;
    }
    StopAwaiting();
    WatchInputMethod(im);
    s_im.live = im;
    for (size_t i = 0; i < made.size(); i++)
    {
        GlfwInputContext& c = s_im.contexts[i];
        c.live = made[i];
        SelectFilterEvents(c.live, c.client);
        if (c.focused) s_next.setFocus(c.live);
    }
}

// Keys as GLFW reads them without an input method: the key's symbol and its character.
static int PlainLookup(XKeyPressedEvent* event, char* buffer, int bytes, KeySym* keysym, Status* status)
{
    KeySym sym = NoSymbol;
    XLookupString(event, nullptr, 0, &sym, nullptr);
    if (keysym) *keysym = sym;
    char text[8];  // one character and its null
    int size = xkb_keysym_to_utf8(uint32_t(sym), text, sizeof text) - 1;
    if (size <= 0)
    {
        *status = (keysym && sym != NoSymbol) ? XLookupKeySym : XLookupNone;
        return 0;
    }
    if (size > bytes)
    {
        *status = XBufferOverflow;
        return size;
    }
    memcpy(buffer, text, size);
    *status = keysym ? XLookupBoth : XLookupChars;
    return size;
}

// The attribute list GLFW passes to XCreateIC: name and value pairs, ended by a null name.
struct ContextArguments
{
    static constexpr int kMaxPairs = 8;
    const char* names[kMaxPairs + 1] = {};
    XPointer values[kMaxPairs] = {};
    bool complete = false;
};

static ContextArguments ReadArguments(va_list list)
{
    ContextArguments a;
    for (int i = 0; i <= ContextArguments::kMaxPairs; i++)
    {
        const char* name = va_arg(list, const char*);
        if (!name)
        {
            a.complete = true;
            return a;
        }
        if (i == ContextArguments::kMaxPairs) return a;
        a.names[i] = name;
        a.values[i] = va_arg(list, XPointer);
    }
    return a;
}

static GlfwInputContext Describe(XIC ic, const ContextArguments& a)
{
    GlfwInputContext c;
    c.given = c.live = ic;
    for (int i = 0; a.names[i]; i++)
    {
        uintptr_t value = reinterpret_cast<uintptr_t>(a.values[i]);
        if (!strcmp(a.names[i], XNInputStyle)) c.style = XIMStyle(value);
        if (!strcmp(a.names[i], XNClientWindow)) c.client = ::Window(value);
        if (!strcmp(a.names[i], XNFocusWindow)) c.focusWindow = ::Window(value);
    }
    return c;
}

// A new context takes the focus the window has.
static void SetFocus(XIC ic, bool focused, ICCall next)
{
    GlfwInputContext* c = FindContext(ic);
    if (!c) return next(ic);
    c->focused = focused;
    if (c->live) next(c->live);
}

}  // namespace AppCore

using AppCore::s_im;

extern "C" __attribute__((visibility("default"))) XIM XOpenIM(Display* display, XrmDatabase database,
                                                              char* name, char* className)
{
    XIM im = AppCore::s_next.openIM(display, database, name, className);
    if (!im || s_im.given) return im;
    s_im.display = display;
    s_im.given = s_im.live = im;
    AppCore::WatchInputMethod(im);
    return im;
}

// GLFW's input method closes whichever one serves in its place.
extern "C" __attribute__((visibility("default"))) Status XCloseIM(XIM im)
{
    if (!im || im != s_im.given) return AppCore::s_next.closeIM(im);
    XIM live = s_im.live;
    AppCore::StopAwaiting();
    s_im = {};
    return live ? AppCore::s_next.closeIM(live) : Status(True);
}

// A context on GLFW's input method is made on the one that serves now; with none, the window
// has none (GLFW then reads keys without one).
extern "C" __attribute__((visibility("default"))) XIC XCreateIC(XIM im, ...)
{
    va_list list;
    va_start(list, im);
    AppCore::ContextArguments a = AppCore::ReadArguments(list);
    va_end(list);
    if (!a.complete) return nullptr;
    bool glfw = im && im == s_im.given;
    XIM target = glfw ? s_im.live : im;
    if (!target) return nullptr;
    XIC ic =
        AppCore::s_next.createIC(target, a.names[0], a.values[0], a.names[1], a.values[1], a.names[2],
                                 a.values[2], a.names[3], a.values[3], a.names[4], a.values[4], a.names[5],
                                 a.values[5], a.names[6], a.values[6], a.names[7], a.values[7], nullptr);
    if (ic && glfw) s_im.contexts.push_back(AppCore::Describe(ic, a));
    return ic;
}

extern "C" __attribute__((visibility("default"))) void XDestroyIC(XIC ic)
{
    const AppCore::ICCall next = AppCore::s_next.destroyIC;
    AppCore::GlfwInputContext* c = AppCore::FindContext(ic);
    if (!c) return next(ic);
    XIC live = c->live;
    s_im.contexts.erase(s_im.contexts.begin() + (c - s_im.contexts.data()));
    if (live) next(live);
}

extern "C" __attribute__((visibility("default"))) void XSetICFocus(XIC ic)
{
    AppCore::SetFocus(ic, true, AppCore::s_next.setFocus);
}

extern "C" __attribute__((visibility("default"))) void XUnsetICFocus(XIC ic)
{
    AppCore::SetFocus(ic, false, AppCore::s_next.unsetFocus);
}

extern "C" __attribute__((visibility("default"))) int Xutf8LookupString(XIC ic, XKeyPressedEvent* event,
                                                                        char* buffer, int bytes,
                                                                        KeySym* keysym, Status* status)
{
    const AppCore::LookupCall next = AppCore::s_next.lookup;
    AppCore::GlfwInputContext* c = AppCore::FindContext(ic);
    if (!c) return next(ic, event, buffer, bytes, keysym, status);
    if (c->live) return next(c->live, event, buffer, bytes, keysym, status);
    return AppCore::PlainLookup(event, buffer, bytes, keysym, status);
}
