#!/usr/bin/python3
"""End-to-end checks of what another program on the display can do to the viewer's windows through
GLFW: properties written in odd shapes on its window and on the root, selections given to its
windows, forged answers under a reparenting window manager. The viewer stays up, answers, opens
only what is really dropped, and ends when closed.
Usage: e2e_x11_hostile.py <dpviewer> <scenario>. Each scenario starts its own program."""
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_gui as gui  # noqa: E402
from e2e_gui import fail, x11  # noqa: E402

X, Xatom = x11.X, x11.Xatom
WM_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "support", "reparenting_wm.py")
BIG = 256 * 1024


class WindowManager:
    """The reparenting window manager, run as a program of its own."""

    def __init__(self):
        self.proc = subprocess.Popen([sys.executable, WM_SCRIPT], stdout=subprocess.PIPE)
        if self.proc.stdout.readline().strip() != b"ready":
            fail("the window manager did not start")
        self.framed = []  # ids of the windows it put in frames
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            if line.startswith(b"framed "):
                self.framed.append(int(line.split()[1], 16))

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def put_property(win, prop, kind, fmt, items):
    """Writes the property whole, in pieces below the request size python-xlib can send."""
    piece = 64 * 1024 // (fmt // 8)
    for i in range(0, max(len(items), 1), piece):
        win.change_property(prop, kind, fmt, items[i:i + piece], X.PropModeReplace if i == 0 else X.PropModeAppend)


def framed(d, win):
    """The window sits in a frame of the manager's, not on the root."""
    return win.query_tree().parent.id != d.screen().root.id


def notify_property(win, atom):
    """A PropertyNotify as another program forges it."""
    ev = x11.protocol.event.PropertyNotify(window=win, atom=atom, time=X.CurrentTime, state=X.PropertyNewValue)
    win.send_event(ev, event_mask=0)


def dropped_opens(v, d, win, work, name):
    """A real drop opens its file."""
    path = os.path.join(work, name)
    gui.write(path, gui.FIXTURE)
    w, h = x11.window_size(win)
    n = len(v.lines)
    if not x11.xdnd_drop(d, win, path, w // 2, h // 2):
        fail("a real drop was not finished")
    v.wait_line("Adding TUI: DP", 20, n)


def still_up(v, d, win, what):
    try:
        alive = gui.answers(d, win, v)
    except Exception:  # the window is gone
        alive = False
    if not alive:
        try:
            v.proc.wait(10)
        except subprocess.TimeoutExpired:
            pass
        fail("%s: the program stopped answering (exit status %s)" % (what, v.proc.poll()))


def s_window_properties(exe, work):
    """Under an EWMH manager GLFW reads its window's WM_STATE and _NET_WM_STATE on each
    PropertyNotify, as lists of 32-bit items. Another program writes them in other shapes, each
    followed by the server's notification and a forged one, then rewrites one for a few seconds."""
    wm = WindowManager()
    try:
        v, d, win = gui.start(exe)
        if not framed(d, win):
            fail("the window manager did not frame the window")
        atom = d.intern_atom
        net_state, wm_state = atom("_NET_WM_STATE"), atom("WM_STATE")
        maximized = [atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ")]
        # what, property, type, format, items
        rows = [("_NET_WM_STATE of 8-bit items, 256 KiB", net_state, Xatom.ATOM, 8, b"\x01" * BIG),
                ("_NET_WM_STATE of 16-bit items", net_state, Xatom.ATOM, 16, [1] * (BIG // 2)),
                ("_NET_WM_STATE of 100,000 atoms", net_state, Xatom.ATOM, 32, [atom("DPV_STATE")] * 100000),
                ("_NET_WM_STATE maximized", net_state, Xatom.ATOM, 32, maximized),
                ("WM_STATE of one 8-bit item", wm_state, wm_state, 8, b"\x03"),
                ("WM_STATE of 8-bit items, 256 KiB", wm_state, wm_state, 8, b"\x03" * BIG)]
        for what, prop, kind, fmt, items in rows:
            put_property(win, prop, kind, fmt, items)
            d.sync()
            notify_property(win, prop)
            d.flush()
            still_up(v, d, win, what)
            print("%s: ok" % what)
        # Rewritten as fast as the server takes it, in every shape above.
        end = time.time() + 3
        i = 0
        while time.time() < end:
            _, prop, kind, fmt, items = rows[i % 4]
            put_property(win, prop, kind, fmt, items)
            notify_property(win, prop)
            if i % 8 == 0:
                d.sync()
            i += 1
        d.sync()
        print("rewritten %d times" % i)
        still_up(v, d, win, "_NET_WM_STATE rewritten in a loop")
        dropped_opens(v, d, win, work, "after.dp")
        if v.close(d, win) != 0:
            fail("exit status %s" % v.proc.returncode)
    finally:
        wm.stop()


def s_root_properties(exe, work):
    """The root's EWMH properties, which GLFW reads at its start and for the work area, written by
    another program in other shapes than a manager's: the program starts, answers, opens a drop."""
    d = x11.connect()
    root = d.screen().root
    atom = d.intern_atom
    check = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent)
    supported = [atom(n) for n in ("_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                                   "_NET_WORKAREA", "_NET_CURRENT_DESKTOP")]
    proper = [("_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW, 32, [check.id]), ("_NET_SUPPORTED", Xatom.ATOM, 32, supported),
              ("_NET_CURRENT_DESKTOP", Xatom.CARDINAL, 32, [0]), ("_NET_WORKAREA", Xatom.CARDINAL, 32, [0, 0, 1600, 1000])]
    check.change_property(atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32, [check.id])
    # As a manager that ended leaves it: the root names a window that is gone.
    gone = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent)
    gone.destroy()
    bare = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent)
    # what, the root's properties that differ from a manager's
    rows = [("_NET_SUPPORTED of 8-bit items, 256 KiB", [("_NET_SUPPORTED", Xatom.ATOM, 8, b"\x01" * BIG)]),
            ("_NET_SUPPORTED of 16-bit items", [("_NET_SUPPORTED", Xatom.ATOM, 16, [1] * (BIG // 2))]),
            ("_NET_SUPPORTING_WM_CHECK of one 8-bit item", [("_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW, 8, b"\x01")]),
            ("_NET_SUPPORTING_WM_CHECK naming a window that is gone",
             [("_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW, 32, [gone.id])]),
            ("_NET_SUPPORTING_WM_CHECK naming a window without it",
             [("_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW, 32, [bare.id])]),
            ("_NET_WORKAREA of 8-bit items, 256 KiB, desktop 65535",
             [("_NET_WORKAREA", Xatom.CARDINAL, 8, b"\x01" * BIG), ("_NET_CURRENT_DESKTOP", Xatom.CARDINAL, 32, [65535])])]
    for i, (what, changed) in enumerate(rows):
        for name, kind, fmt, items in proper + changed:
            put_property(root, atom(name), kind, fmt, items)
        d.sync()
        v, vd, win = gui.start(exe)
        still_up(v, vd, win, what)
        dropped_opens(v, vd, win, work, "root%d.dp" % i)
        if v.close(vd, win) != 0:
            fail("%s: exit status %s" % (what, v.proc.returncode))
        vd.close()
        print("%s: ok" % what)


def s_clipboard_given(exe, work):
    """Another program makes GLFW's windows the owners of the clipboard (and the primary
    selection): a close still ends the program within 10 s, with no clipboard manager and with
    one that never answers."""
    for manager in (False, True):
        v, d, win = gui.start(exe)
        keeper = None
        if manager:
            # Owns the manager's selection and reads nothing: requests to it go unanswered.
            keeper = x11.connect()
            silent = keeper.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
            silent.set_selection_owner(keeper.intern_atom("CLIPBOARD_MANAGER"), X.CurrentTime)
            keeper.sync()
        windows = gui.glfw_windows(d, win)
        if len(windows) < 2:
            fail("GLFW's helper window was not found beside its window: %r" % windows)
        for w in windows:
            for name in ("CLIPBOARD", "PRIMARY"):
                w.set_selection_owner(d.intern_atom(name), X.CurrentTime)
        # The last one named stays the owner: GLFW's helper, which it checks at its end.
        helper = [w for w in windows if w.id != win.id][0]
        helper.set_selection_owner(d.intern_atom("CLIPBOARD"), X.CurrentTime)
        d.sync()
        if d.get_selection_owner(d.intern_atom("CLIPBOARD")).id != helper.id:
            fail("the clipboard's owner was not set to GLFW's helper window")
        still_up(v, d, win, "the clipboard given to GLFW's windows")
        status = v.close(d, win, timeout=10)
        if status != 0:
            fail("exit status %s" % status)
        if keeper:
            keeper.close()
        print("%s: ended" % ("a clipboard manager that never answers" if manager else "no clipboard manager"))


def s_forged_reparented(exe, work):
    """The forged selection events and drop answers, with the window in a reparenting manager's
    frame: none reaches GLFW."""
    wm = WindowManager()
    try:
        gui.s_forged_selection(exe, work)
        if not wm.framed:
            fail("the window manager framed no window")
    finally:
        wm.stop()


SCENARIOS = {"window_properties": s_window_properties, "root_properties": s_root_properties,
             "clipboard_given": s_clipboard_given, "forged_reparented": s_forged_reparented}


if __name__ == "__main__":
    gui.main(SCENARIOS)
