#!/usr/bin/python3
"""A minimal reparenting window manager for end-to-end tests. It sets the root properties an EWMH
manager sets, puts each window that asks to be mapped in a frame window of its own below a title
bar, maps both and sets the window's WM_STATE, and carries out moves and resizes.
Prints "ready" once it manages the screen; runs until it is ended."""
import sys

from Xlib import X, Xatom, display as xdisplay, error

TITLE_BAR = 24
NORMAL_STATE = 1
SUPPORTED = ["_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
             "_NET_WORKAREA", "_NET_CURRENT_DESKTOP"]


def announce(d, root):
    """The root properties by which programs know an EWMH manager runs."""
    atom = d.intern_atom
    check = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent)
    for w in (root, check):
        w.change_property(atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32, [check.id])
    check.change_property(atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, b"dpv-test-wm")
    root.change_property(atom("_NET_SUPPORTED"), Xatom.ATOM, 32, [atom(n) for n in SUPPORTED])
    g = root.get_geometry()
    root.change_property(atom("_NET_WORKAREA"), Xatom.CARDINAL, 32, [0, 0, g.width, g.height])
    root.change_property(atom("_NET_CURRENT_DESKTOP"), Xatom.CARDINAL, 32, [0])


def main():
    d = xdisplay.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    d.sync()  # fails here when another manager runs
    announce(d, root)
    wm_state = d.intern_atom("WM_STATE")
    frames = {}  # client window id -> frame
    print("ready", flush=True)
    while True:
        ev = d.next_event()
        try:
            if ev.type == X.MapRequest:
                client = ev.window
                frame = frames.get(client.id)
                if frame is None:
                    g = client.get_geometry()
                    frame = root.create_window(g.x, g.y, g.width, g.height + TITLE_BAR, 0, X.CopyFromParent,
                                               background_pixel=d.screen().black_pixel,
                                               event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
                    client.change_save_set(X.SetModeInsert)
                    client.reparent(frame, 0, TITLE_BAR)
                    frames[client.id] = frame
                    print("framed 0x%x" % client.id, flush=True)
                frame.map()
                client.map()
                client.change_property(wm_state, wm_state, 32, [NORMAL_STATE, 0])
            elif ev.type == X.ConfigureRequest:
                client = ev.window
                frame = frames.get(client.id)
                g = client.get_geometry()
                w = ev.width if ev.value_mask & X.CWWidth else g.width
                h = ev.height if ev.value_mask & X.CWHeight else g.height
                if frame is None:
                    client.configure(x=ev.x, y=ev.y, width=w, height=h)
                else:
                    moved = {}
                    if ev.value_mask & X.CWX:
                        moved["x"] = ev.x
                    if ev.value_mask & X.CWY:
                        moved["y"] = ev.y
                    frame.configure(width=w, height=h + TITLE_BAR, **moved)
                    client.configure(width=w, height=h)
            elif ev.type == X.DestroyNotify and ev.window.id in frames:
                frames.pop(ev.window.id).destroy()
            d.flush()
        except error.XError:
            pass  # the window went away meanwhile


if __name__ == "__main__":
    sys.exit(main())
