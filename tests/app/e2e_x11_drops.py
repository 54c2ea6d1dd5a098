#!/usr/bin/python3
"""End-to-end checks of drops that other programs on the display steer: a drop whose list
another program holds, a list in pieces that never ends, and drags from real toolkits' programs.
Usage: e2e_x11_drops.py <dpviewer> <scenario>. Each scenario starts its own program."""
import os
import subprocess
import sys
import time

from Xlib import Xatom, display, error as Xerror
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_gui as e2e  # noqa: E402
from e2e_gui import x11  # noqa: E402
from e2e_x11_hostile import WindowManager  # noqa: E402

X = x11.X


def opened(v, start=0):
    return [l for l in v.lines[start:] if l.startswith("Adding TUI: DP")]


def fixture(work, name):
    path = os.path.join(work, name)
    e2e.write(path, [e2e.record(11, "file", name.encode())])
    return path


def pump_both(a, b, until, timeout):
    """Serves two sources on their own connections in turn until `until()` or `timeout`."""
    end = time.time() + timeout
    while not until() and time.time() < end:
        a.pump(lambda: False, 0.02)
        b.pump(until, 0.02)
    return until()


def s_drop_other_source(exe, work):
    """While another program drags a file over some other window, a third sends the viewer a drop
    naming its own window as the source: the viewer does not take the other program's list,
    tells the third its drop failed and opens nothing; a real drop afterwards opens its file."""
    v, d, win = e2e.start(exe)
    w, h = x11.window_size(win)
    dragged = fixture(work, "dragged.dp")
    # The drag elsewhere: its source holds XdndSelection and hands its list to whoever asks.
    dragging = x11.DragSource(win, x11.file_uri_list(dragged))
    dragging.window.set_selection_owner(dragging.d.intern_atom("XdndSelection"), X.CurrentTime)
    dragging.d.sync()
    third = x11.DragSource(win, x11.file_uri_list(fixture(work, "third.dp")))
    n = len(v.lines)
    # enter() without taking XdndSelection: the third program holds no list of its own.
    third._send("XdndEnter", [x11.XDND_VERSION << 24, third.d.intern_atom("text/uri-list"), 0, 0])
    third.position()
    third.drop()
    pump_both(dragging, third, lambda: third.finished is not None, 30)

    def refused():
        return next((l for l in v.lines[n:] if "Could not open the dropped file: " in l), None)

    pump_both(dragging, third, lambda: opened(v, n) or refused(), 30)
    pump_both(dragging, third, lambda: False, 1)  # a list read late would open now
    errors = []
    if third.finished is not False:
        errors.append("the third program was told %r, not that its drop failed" % third.finished)
    if dragging.requests:
        errors.append("the dragging program was asked for its list %d times" % dragging.requests)
    if opened(v, n):
        errors.append("the drop opened %r" % opened(v, n))
    if "did not arrive" not in (refused() or ""):
        errors.append("refused with %r" % refused())
    dragging.close()
    third.close()
    if errors:
        e2e.fail("; ".join(errors))
    n = len(v.lines)
    if not x11.xdnd_drop(d, win, fixture(work, "real.dp"), w // 2, h // 2):
        e2e.fail("a real drop afterwards was not finished")
    v.wait_line("Adding TUI: DP1", 20, n)
    if v.close(d, win) != 0:
        e2e.fail("exit status %s" % v.proc.returncode)


class EndlessSource(x11.DragSource):
    """Hands its list over in pieces of x11.PIECE bytes for as long as it is asked: the file's
    address, then comment lines without end. `sent` counts the bytes written."""

    def __init__(self, target, path):
        super().__init__(target, x11.file_uri_list(path))
        self.transfer = None  # (requestor, property, target)
        self.sent = 0

    def _answer(self, ev, payload, time_shift=0):
        req, prop = ev.requestor, ev.property or ev.target
        req.change_attributes(event_mask=X.PropertyChangeMask)
        req.change_property(prop, self.d.intern_atom("INCR"), 32, [len(payload)])
        self.transfer = (req, prop, ev.target)
        req.send_event(x11.protocol.event.SelectionNotify(time=ev.time, requestor=req, selection=ev.selection,
                                                          target=ev.target, property=prop))
        self.d.flush()

    def _on(self, ev):
        t = self.transfer
        if ev.type == X.PropertyNotify and ev.state == X.PropertyDelete and t and \
                ev.window.id == t[0].id and ev.atom == t[1]:
            head = self.payload if self.sent == 0 else b""
            piece = head + b"#" * (x11.PIECE - len(head) - 2) + b"\r\n"
            t[0].change_property(t[1], t[2], 8, piece)
            self.sent += len(piece)
            self.d.flush()
            return
        super()._on(ev)


CAP = 1 << 20  # the largest list the viewer keeps


def s_drop_endless_list(exe, work):
    """A list in pieces that would go on for ever is read no further than the viewer's cap: the
    drop ends there with the first address opened, and no piece past it is asked for."""
    v, d, win = e2e.start(exe)
    path = fixture(work, "endless.dp")
    n = len(v.lines)
    s = EndlessSource(win, path)
    s.enter()
    if not s.position():
        e2e.fail("the drop was not accepted")
    s.drop()
    finished = s.wait_finished(60)
    sent = s.sent
    s.pump(lambda: False, 1)  # pieces still asked for would come now
    print("list pieces read: %d bytes when the drop finished, %d a second later" % (sent, s.sent))
    s.close()
    if finished is not True:
        e2e.fail("the drop was not finished as taken: %r, after %d bytes" % (finished, sent))
    if s.sent > CAP + 4 * x11.PIECE:  # the piece that passes the cap, and the one its deletion asks for
        e2e.fail("%d bytes of the list were read, past the cap of %d" % (s.sent, CAP))
    v.wait_line("Adding TUI: DP1", 20, n)
    if not e2e.answers(d, win, v):
        e2e.fail("the program stopped")
    if v.close(d, win) != 0:
        e2e.fail("exit status %s" % v.proc.returncode)


def s_drop_any_window(exe, work):
    """Drag messages sent to the viewer's proxy or straight to its window, as some toolkits do
    after the first move: every position is answered with a status and every drop with a
    finish, taken or refused, whether or not the drag is one the viewer takes."""
    v, d, win = e2e.start(exe)
    count = [0]

    def source(to_window, name):
        count[0] += 1
        s = x11.DragSource(win, x11.file_uri_list(fixture(work, "%d-%s" % (count[0], name))), hold=True)
        if to_window:
            s.dest = s.target
        return s

    def whole(s):
        """Enter to drop: taken, its file opened."""
        s.enter()
        if not s.position(30):
            return "the drag was not accepted"
        s.drop()
        if not s.wait_request(30):
            return "no request for the list"
        s.answer()
        return None if s.wait_finished(30) is True else "the drop was not finished as taken"

    def moved_on(s):
        """Enter and a move through the proxy, a leave, then the drag again straight to the window."""
        s.dest = x11.xdnd_proxy(s.d, s.target)
        s.enter()
        if not s.position(30):
            return "the drag was not accepted through the proxy"
        s.leave()
        s.dest = s.target
        return whole(s)

    def refused(s):
        """Position and drop of a drag the viewer does not take: both answered, refused."""
        if s.position(30) is not False:
            return "a position was not answered as refused"
        s.drop()
        return None if s.wait_finished(30) is False else "a drop was not answered as failed"

    def newer_version(s):
        s.enter(x11.XDND_VERSION + 1)
        return refused(s)

    def while_reading(s):
        """A third source moves and drops while another's list is read: refused, and the other
        drop is still taken."""
        reading = source(False, "reading.dp")
        try:
            reading.enter()
            reading.position(30)
            reading.drop()
            if not reading.wait_request(30):
                return "no request for the list being read"
            err = refused(s)
            reading.answer()
            if reading.wait_finished(30) is not True:
                err = err or "the drop being read was not finished as taken"
            return err
        finally:
            reading.close()

    def no_source(s):
        """Messages naming no source window (0, 1): unanswered, since an answer would go to the
        window under the pointer or in focus, here one of the test's."""
        mine = s.d.screen().root.create_window(0, 0, 100, 100, 0, X.CopyFromParent, override_redirect=1)
        mine.map()
        s.d.sync()
        try:
            x11.wait_until(lambda: mine.get_attributes().map_state == X.IsViewable)
            mine.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
            pointer_to(s.d, 50, 50)
            atom = s.d.intern_atom
            for named in (X.PointerWindow, X.InputFocus):
                for message, data in (("XdndEnter", [x11.XDND_VERSION << 24, atom("text/uri-list"), 0, 0]),
                                      ("XdndPosition", [0, 0, X.CurrentTime, atom("XdndActionCopy")]),
                                      ("XdndDrop", [0, X.CurrentTime, 0, 0])):
                    x11._client_message(s.d, s.dest, s.target, message, [named] + data)
            # Answered in turn: any answer to those would have come before this one.
            if s.position(30) is not False:
                return "a real source's position after them was not answered as refused"
            if len(s.statuses) != 1 or s.finished is not None:
                return "answered: %d statuses, finished %r" % (len(s.statuses) - 1, s.finished)
            return None
        finally:
            mine.destroy()
            s.d.sync()

    BOTH = (False, True)  # to the proxy, to the window
    # what, sequence, files it opens, where its messages go
    rows = [("a whole drag", whole, 1, BOTH), ("a drag moved from the proxy to the window", moved_on, 1, (True,)),
            ("a position and a drop without an enter", refused, 0, BOTH),
            ("a drag of a newer version", newer_version, 0, BOTH),
            ("a third source while a list is read", while_reading, 1, BOTH),
            ("messages naming no source window", no_source, 0, BOTH)]
    errors = []
    for what, run, files, dests in rows:
        for to_window in dests:
            before = len(opened(v))
            s = source(to_window, "dropped.dp")
            err = run(s)
            s.close()
            if not err:
                x11.wait_until(lambda: len(opened(v)) >= before + files, 30)
                time.sleep(0.5)  # a file opened too many would show now
                if len(opened(v)) != before + files:
                    err = "%d files opened, not %d" % (len(opened(v)) - before, files)
            what_to = "%s, to the %s" % (what, "window" if to_window else "proxy")
            print("%s: %s" % (what_to, err or "ok"))
            if err:
                errors.append("%s: %s" % (what_to, err))
    if errors:
        e2e.fail("; ".join(errors))
    if v.close(d, win) != 0:
        e2e.fail("exit status %s" % v.proc.returncode)


SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "support", "drag_source.py")
# The toolkits' own programs, on the X display only: no session bus, no accessibility bus.
SOURCE_ENV = {"GDK_BACKEND": "x11", "QT_QPA_PLATFORM": "xcb", "NO_AT_BRIDGE": "1", "GTK_A11Y": "none",
              "GSK_RENDERER": "cairo", "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent",
              "QT_ACCESSIBILITY": "0"}
TOOLKITS = ["gtk4", "gtk3", "qt5"]


def pointer_to(d, x, y):
    xtest.fake_input(d, X.MotionNotify, x=x, y=y)
    d.sync()


def mouse_drag(d, source, start, end, tries=5):
    """Drags with the mouse from `start` to `end` (root coordinates) as a user does: presses, moves
    until the source has begun its drag (trying again, as a user would, if a source just shown
    missed the press), on over the target, and lets go once the source has been told the target
    takes it (or after a while without)."""
    steps = 40
    path = [(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
            for i in range(1, steps + 1)]
    for _ in range(tries):
        pointer_to(d, *start)
        xtest.fake_input(d, X.ButtonPress, 1)
        d.sync()
        for p in path[:4]:
            pointer_to(d, *p)
            time.sleep(0.02)
        if x11.wait_until(lambda: source.has("drag-begin"), 10):
            break
        print("the source began no drag: pressing again")
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
    for p in path[4:]:
        pointer_to(d, *p)
        time.sleep(0.02)
    # A user's hand is never still: small moves over the target until it is seen to accept.
    wobble = [0]

    def accepted():
        wobble[0] ^= 1
        pointer_to(d, end[0] + 2 * wobble[0], end[1])
        return source.has("accepted")

    x11.wait_until(accepted, 20, every=0.1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()


class ToolkitSource(e2e.Viewer):
    """drag_source.py for one toolkit, its lines read as the viewer's are."""

    def __init__(self, toolkit, path, title):
        super().__init__(sys.executable, [SOURCE, toolkit, path, title], env=dict(os.environ, **SOURCE_ENV),
                         count_validation=False)

    def has(self, word):
        return any(l == word for l in self.lines)


def toolkit_drags(exe, work, where, errors):
    v, d, win = e2e.start(exe)
    ox, oy = x11.window_origin(d, win)
    w, h = x11.window_size(win)
    for toolkit in TOOLKITS:
        name = toolkit + ".dp"
        path = fixture(work, name)
        title = "dpv drag source " + toolkit
        source = ToolkitSource(toolkit, path, title)
        source.wait_line("ready", 60)
        sw = x11.find_window(d, title)
        sx, sy = x11.window_origin(d, sw)
        sg = sw.get_geometry()
        before = len(opened(v))
        mouse_drag(d, source, (sx + sg.width // 2, sy + sg.height // 2), (ox + w // 2, oy + h // 2))
        ended = x11.wait_until(lambda: source.has("drag-end"), 60)
        x11.wait_until(lambda: len(opened(v)) > before, 60 if ended else 5)
        # Ended before the viewer is asked what it shows: the source may hold the keyboard's focus,
        # or the pointer in a drag left hanging.
        source.proc.kill()
        source.proc.wait()
        # A source that took the focus in a frame leaves none when it ends, and the test's manager
        # gives none: the keyboard follows the pointer again.
        d.set_input_focus(X.PointerRoot, X.RevertToPointerRoot, X.CurrentTime)
        d.sync()
        err = []
        if not source.has("accepted"):
            err.append("the source was never told its drag was taken")
        if not ended:
            err.append("the source's drag did not end")
        if len(opened(v)) != before + 1:
            err.append("%d files opened" % (len(opened(v)) - before))
        elif not x11.wait_until(lambda: '"%s"' % name in e2e.copy_all(d, win), 30):
            err.append("the file shown is not %s" % name)
        print("%s, %s: %s" % (toolkit, where, "; ".join(err) or "ok"))
        if err:
            errors.append("%s, %s: %s" % (toolkit, where, "; ".join(err)))
    if v.close(d, win) != 0:
        errors.append("%s: exit status %s" % (where, v.proc.returncode))


class Openbox:
    """Debian's openbox, managing the display until stopped."""

    def __init__(self):
        self.d = display.Display()
        root = self.d.screen().root
        self.proc = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        check = self.d.intern_atom("_NET_SUPPORTING_WM_CHECK")

        def managing():
            # The root may still name the window of a manager that ended.
            named = root.get_full_property(check, Xatom.WINDOW)
            if not named or not named.value:
                return False
            try:
                own = self.d.create_resource_object("window", named.value[0]).get_full_property(check, Xatom.WINDOW)
            except Xerror.BadWindow:
                return False
            return bool(own and own.value and own.value[0] == named.value[0])

        if not x11.wait_until(managing, 30):
            self.stop()
            e2e.fail("openbox did not start")

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.d.close()


def s_toolkit_drags(exe, work):
    """Programs of GTK 4, GTK 3 and Qt 5 drag a file onto the viewer with the mouse, with no window
    manager, with the windows in a reparenting manager's frames and under openbox: each drop opens
    its file, and each source sees its drag end."""
    errors = []
    toolkit_drags(exe, work, "no window manager", errors)
    wm = WindowManager()
    try:
        toolkit_drags(exe, work, "in frames", errors)
        if not wm.framed:
            errors.append("the window manager framed no window")
    finally:
        wm.stop()
    wm = Openbox()
    try:
        toolkit_drags(exe, work, "under openbox", errors)
    finally:
        wm.stop()
    if errors:
        e2e.fail("; ".join(errors))


SCENARIOS = {"drop_other_source": s_drop_other_source, "drop_endless_list": s_drop_endless_list,
             "drop_any_window": s_drop_any_window, "toolkit_drags": s_toolkit_drags}

if __name__ == "__main__":
    e2e.main(SCENARIOS)
