/*
 * Opens a separate XCB connection with one helper window and a set of interned atoms, for code
 * that runs its own event loop beside the toolkit's. X11ConnectWithWindow finds the screen that
 * xcb_connect chose and creates the input-only window on its root through X11CreateInputWindow. It
 * sends every intern request before waiting for any reply, so the round trips overlap, and it
 * disconnects and returns null on any failure. X11RootOf asks the server for a window's root.
 */
#include "engine/c_X11Connection.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace AppCore
{

xcb_connection_t* X11ConnectWithWindow(uint32_t eventMask, uint32_t& window, const char* const* names,
                                       uint32_t* atoms, int count)
{
    int screenIndex = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenIndex);
    if (!c || xcb_connection_has_error(c))
    {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps through the setup's screen list to the index that xcb_connect took from $DISPLAY; a
    // screen number past the end leaves rem at 0, and the connection fails.
    for (int i = 0; i < screenIndex && it.rem; i++) xcb_screen_next(&it);
    if (!it.rem)
    {
        xcb_disconnect(c);
        return nullptr;
    }
    window = X11CreateInputWindow(c, it.data->root, eventMask);

    std::vector<xcb_intern_atom_cookie_t> cookies(count);
    for (int i = 0; i < count; i++) cookies[i] = xcb_intern_atom(c, 0, uint16_t(strlen(names[i])), names[i]);
    bool all = true;
    for (int i = 0; i < count; i++)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookies[i], nullptr);
        // A failed reply leaves the slot at 0, which fails the whole set below, and the disconnect
        // then also drops the window created above.
        atoms[i] = r ? r->atom : 0;
        all = all && atoms[i] != 0;
        free(r);
    }
    if (!all)
    {
        xcb_disconnect(c);
        return nullptr;
    }
    return c;
}

uint32_t X11CreateInputWindow(xcb_connection_t* c, uint32_t root, uint32_t eventMask)
{
    uint32_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    return window;
}

uint32_t X11RootOf(xcb_connection_t* c, uint32_t window)
{
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    uint32_t root = r ? r->root : 0;
    free(r);
    return root;
}

}  // namespace AppCore
