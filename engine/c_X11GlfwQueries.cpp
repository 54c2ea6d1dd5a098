#include "engine/c_X11GlfwQueries.h"

#include <dlfcn.h>

#include <atomic>

#include <X11/Xatom.h>
// Last: Xlibint.h defines min and max.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace AppCore
{

static std::atomic<long> s_checkedReads{0};
static std::atomic<Display*> s_glfwDisplay{nullptr};

void DisownGlfwSelections(Display* display) { s_glfwDisplay = display; }

long CheckedPropertyReads() { return s_checkedReads.load(); }

// What GLFW reads a property of a type as: items of `format` bits, in whole groups of `group`.
struct ItemShape
{
    int format = 0;  // 0: anything goes
    unsigned long group = 1;
};

static ItemShape ShapeOf(Display* display, Atom type)
{
    if (type == XA_ATOM || type == XA_CARDINAL || type == XA_WINDOW) return {32, 1};
    if (type < XA_LAST_PREDEFINED) return {};
    // Xlib keeps the atoms it interned: no round trip after the first.
    if (type == XInternAtom(display, "WM_STATE", False)) return {32, 1};
    if (type == XInternAtom(display, "ATOM_PAIR", False)) return {32, 2};
    return {};
}

// A whole property of the type asked for that is not in that type's shape.
static bool Misshapen(Display* display, long offset, Atom wanted, Atom type, int format, unsigned long items,
                      unsigned long after)
{
    if (wanted == AnyPropertyType || type != wanted) return false;  // no data came
    ItemShape shape = ShapeOf(display, wanted);
    if (!shape.format) return false;
    if (format != shape.format) return true;
    return offset == 0 && after == 0 && items % shape.group != 0;
}

template <typename F>
static F NextDefinition(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using GetPropertyCall = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                unsigned long*, unsigned char**);
static const GetPropertyCall s_nextGetProperty = NextDefinition<GetPropertyCall>("XGetWindowProperty");

static int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The window a manager names on the root names itself in turn while that manager runs; one that
// ended leaves the root naming a window that is gone.
static bool NamesItself(Display* display, Window check, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Its reply comes after any error, so the error is ours to take.
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    int status = s_nextGetProperty(display, check, property, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                   &after, &data);
    XSetErrorHandler(previous);
    bool named = status == Success && type == XA_WINDOW && format == 32 && items == 1 &&
                 reinterpret_cast<unsigned long*>(data)[0] == check;
    if (data) XFree(data);
    return named;
}

// GLFW 3.3 reads the window the root's _NET_SUPPORTING_WM_CHECK names under an X error handler of
// its own, and keeps that handler when the read fails: its next one then aborts the program.
static bool NamesAWindowGone(Display* display, Window window, Atom property, Atom type, int format,
                             unsigned long items, unsigned char* data)
{
    if (window != DefaultRootWindow(display) || type != XA_WINDOW || format != 32 || items == 0) return false;
    if (property != XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False)) return false;
    return !NamesItself(display, reinterpret_cast<unsigned long*>(data)[0], property);
}

static void ReadAsAbsent(Atom* type, int* format, unsigned long* items, unsigned long* after,
                         unsigned char** data)
{
    if (*data) XFree(*data);
    *data = nullptr;
    *type = None;
    *format = 0;
    *items = *after = 0;
}

}  // namespace AppCore

using GetOwnerCall = Window (*)(Display*, Atom);

// A property not in the shape of the type asked for reads as absent: as GLFW checks nothing but
// the item count, it then reads nothing. So does a root naming a manager's window that is gone.
extern "C" __attribute__((visibility("default"))) int XGetWindowProperty(
    Display* display, Window window, Atom property, long offset, long length, Bool remove, Atom wanted,
    Atom* type, int* format, unsigned long* items, unsigned long* after, unsigned char** data)
{
    int status = AppCore::s_nextGetProperty(display, window, property, offset, length, remove, wanted, type,
                                            format, items, after, data);
    AppCore::s_checkedReads++;
    if (status != Success) return status;
    if (AppCore::Misshapen(display, offset, wanted, *type, *format, *items, *after) ||
        AppCore::NamesAWindowGone(display, window, property, *type, *format, *items, *data))
        AppCore::ReadAsAbsent(type, format, items, after, data);
    return status;
}

// A window of GLFW's own connection named as owner was named so by another program.
extern "C" __attribute__((visibility("default"))) Window XGetSelectionOwner(Display* display, Atom selection)
{
    static const GetOwnerCall next = AppCore::NextDefinition<GetOwnerCall>("XGetSelectionOwner");
    Window owner = next(display, selection);
    if (owner && display == AppCore::s_glfwDisplay.load() &&
        (owner & ~display->resource_mask) == display->resource_base)
        return None;
    return owner;
}
