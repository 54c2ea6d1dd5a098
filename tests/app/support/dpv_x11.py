"""X11 helpers for driving the viewer in end-to-end tests: find its window, drop a file on it
through the XDND protocol (as a file manager would), click, type keys, read pixels; and the CPU
time the program has used."""
import os
import sys
import time
import urllib.parse

from Xlib import X, Xatom, display as xdisplay, protocol
from Xlib.ext import xtest

XDND_VERSION = 5


def wait_until(condition, timeout=10.0, every=0.05):
    """Polls condition() until it gives a true value, which is returned; after `timeout` seconds
    the last (false) value is returned, for the caller's message."""
    end = time.time() + timeout
    while True:
        got = condition()
        if got or time.time() >= end:
            return got
        time.sleep(every)


def connect():
    return xdisplay.Display()


def _all_windows(win):
    yield win
    try:
        children = win.query_tree().children
    except Exception:
        return
    for c in children:
        yield from _all_windows(c)


def find_window(d, title, timeout=30.0):
    """The top-level window whose name is `title`, once it is mapped."""
    end = time.time() + timeout
    while time.time() < end:
        for w in _all_windows(d.screen().root):
            try:
                if w.get_wm_name() == title and w.get_attributes().map_state == X.IsViewable:
                    return w
            except Exception:
                pass
        time.sleep(0.1)
    raise TimeoutError("no window named %r" % title)


def window_origin(d, w):
    g = w.translate_coords(d.screen().root, 0, 0)
    return -g.x, -g.y


def _client_message(d, dest, window, atom, data):
    ev = protocol.event.ClientMessage(window=window, client_type=d.intern_atom(atom), data=(32, data))
    dest.send_event(ev, event_mask=0)
    d.flush()


def _wait_client_message(d, source, atom, timeout, on_other=None):
    want = d.intern_atom(atom)
    end = time.time() + timeout
    while time.time() < end:
        while d.pending_events():
            ev = d.next_event()
            if ev.type == X.ClientMessage and ev.client_type == want:
                return ev
            if on_other:
                on_other(ev)
        time.sleep(0.001)  # short: a benchmark times the drop through these waits
    return None


def xdnd_proxy(d, target):
    """Where a drag source sends its XDND messages for `target`: the window its XdndProxy names
    when that window names itself too, else `target` itself."""
    atom = d.intern_atom("XdndProxy")
    named = target.get_full_property(atom, Xatom.WINDOW)
    if not named or not len(named.value):
        return target
    proxy = d.create_resource_object("window", named.value[0])
    try:
        own = proxy.get_full_property(atom, Xatom.WINDOW)
    except Exception:
        return target
    return proxy if own and len(own.value) and own.value[0] == named.value[0] else target


def file_uri_list(path):
    return ("file://" + urllib.parse.quote(path) + "\r\n").encode()


PIECE = 64 * 1024  # larger lists go incrementally, as they would past the X request size


def xdnd_drop(d, target, path, x, y, timeout=10.0, dropping=None, uri_list=None, direct=False):
    """Drops `path` (or the raw text/uri-list `uri_list`) on `target` at window-local (x, y), as a
    file manager does: through the window's XDND proxy. True when the target finished the drop.
    `dropping`, when given, is called just before the drop message is sent: the moment a user
    lets go of the button, after the drag has entered the window and been accepted.
    `direct` sends to `target` past its proxy and drops without waiting to be accepted."""
    root = d.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    uri_type = d.intern_atom("text/uri-list")
    selection = d.intern_atom("XdndSelection")
    source.set_selection_owner(selection, X.CurrentTime)
    ox, oy = window_origin(d, target)
    rx, ry = ox + x, oy + y
    payload = uri_list if uri_list is not None else file_uri_list(path)
    dest = target if direct else xdnd_proxy(d, target)

    pieces = {}  # incremental transfers: (requestor, property) -> [requestor, type, bytes sent]

    def serve(ev):
        if ev.type == X.SelectionRequest:
            req = ev.requestor
            prop = ev.property or ev.target
            if len(payload) <= PIECE:
                req.change_property(prop, ev.target, 8, payload)
            else:
                # Too large for one request: a piece each time the requestor deletes the property.
                req.change_attributes(event_mask=X.PropertyChangeMask)
                req.change_property(prop, d.intern_atom("INCR"), 32, [len(payload)])
                pieces[(req.id, prop)] = [req, ev.target, 0]
            notify = protocol.event.SelectionNotify(time=ev.time, requestor=req, selection=ev.selection,
                                                    target=ev.target, property=prop)
            req.send_event(notify)
            d.flush()
        elif ev.type == X.PropertyNotify and ev.state == X.PropertyDelete:
            t = pieces.get((ev.window.id, ev.atom))
            if t:
                piece = payload[t[2]:t[2] + PIECE]
                t[0].change_property(ev.atom, t[1], 8, piece)
                t[2] += len(piece)
                if not piece:
                    del pieces[(ev.window.id, ev.atom)]
                d.flush()

    sid = source.id
    _client_message(d, dest, target, "XdndEnter", [sid, XDND_VERSION << 24, uri_type, 0, 0])
    _client_message(d, dest, target, "XdndPosition", [sid, 0, (rx << 16) | ry, X.CurrentTime,
                                                      d.intern_atom("XdndActionCopy")])
    if not direct:
        status = _wait_client_message(d, source, "XdndStatus", timeout, serve)
        if status is None or not (status.data[1][1] & 1):
            source.destroy()
            d.flush()
            return False
    if dropping:
        dropping()
    _client_message(d, dest, target, "XdndDrop", [sid, 0, X.CurrentTime, 0, 0])
    finished = _wait_client_message(d, source, "XdndFinished", timeout, serve)
    source.destroy()
    d.flush()
    return finished is not None


class DragSource:
    """A drag source on a connection of its own, driven a step at a time, for drops that cross,
    answers that come late and lists in odd shapes. `fmt` is the bits per item the list is sent
    in; `every`, when given, sends it incrementally one byte each `every` seconds, and with
    `answer_again_at` sends the answer again once that many bytes are taken, before the next.
    With `hold`, requests for the list wait for answer()."""

    def __init__(self, target, payload, fmt=8, every=None, hold=False, answer_again_at=None):
        self.d = connect()
        self.target = self.d.create_resource_object("window", target.id)
        self.window = self.d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.dest = xdnd_proxy(self.d, self.target)
        self.payload, self.fmt, self.every, self.hold = payload, fmt, every, hold
        self.held = []  # requests not answered yet
        self.requests = 0
        self.statuses = []  # the accepted flag of each XdndStatus
        self.finished = None  # XdndFinished's accepted flag once it came
        self.slow = None  # [requestor, property, target, bytes sent, when the next byte is due]
        self.answer_again_at = answer_again_at
        self.notify = None  # the last answer sent

    def _send(self, message, data):
        _client_message(self.d, self.dest, self.target, message, [self.window.id] + data)

    def enter(self, version=XDND_VERSION):
        self.window.set_selection_owner(self.d.intern_atom("XdndSelection"), X.CurrentTime)
        self._send("XdndEnter", [version << 24, self.d.intern_atom("text/uri-list"), 0, 0])

    def position(self, timeout=10.0):
        """The target's answer to a move over its middle: True accepted, False refused, None none."""
        n = len(self.statuses)
        ox, oy = window_origin(self.d, self.target)
        w, h = window_size(self.target)
        self._send("XdndPosition", [0, ((ox + w // 2) << 16) | (oy + h // 2), X.CurrentTime,
                                    self.d.intern_atom("XdndActionCopy")])
        self.pump(lambda: len(self.statuses) > n, timeout)
        return self.statuses[n] if len(self.statuses) > n else None

    def drop(self):
        self._send("XdndDrop", [0, X.CurrentTime, 0, 0])

    def leave(self):
        self._send("XdndLeave", [0, 0, 0, 0])

    def wait_request(self, timeout=10.0):
        return self.pump(lambda: self.requests > 0, timeout)

    def wait_finished(self, timeout=10.0):
        """XdndFinished's accepted flag, or None when it did not come."""
        self.pump(lambda: self.finished is not None, timeout)
        return self.finished

    def answer(self, payload=None, time_shift=0):
        """Answers the held requests; with `time_shift`, naming another time than theirs, as an
        answer to some other request would, and they stay held."""
        for ev in self.held:
            self._answer(ev, self.payload if payload is None else payload, time_shift)
        if not time_shift:
            self.held = []

    def close(self):
        self.window.destroy()
        self.d.close()

    def pump(self, until, timeout):
        end = time.time() + timeout
        while True:
            while self.d.pending_events():
                self._on(self.d.next_event())
            if self.slow and self.slow[4] is not None and time.time() >= self.slow[4]:
                req, prop, target, sent, _ = self.slow
                req.change_property(prop, target, 8, self.payload[sent:sent + 1])
                self.slow[3] += 1
                self.slow[4] = None
                self.d.flush()
            if until() or time.time() >= end:
                return until()
            time.sleep(0.005)

    def _on(self, ev):
        if ev.type == X.ClientMessage:
            if ev.client_type == self.d.intern_atom("XdndStatus"):
                self.statuses.append(bool(ev.data[1][1] & 1))
            elif ev.client_type == self.d.intern_atom("XdndFinished"):
                self.finished = bool(ev.data[1][1] & 1)
        elif ev.type == X.SelectionRequest:
            self.requests += 1
            if self.hold:
                self.held.append(ev)
            else:
                self._answer(ev, self.payload)
        elif ev.type == X.PropertyNotify and ev.state == X.PropertyDelete and self.slow:
            if ev.window.id == self.slow[0].id and ev.atom == self.slow[1]:
                self.slow[4] = time.time() + self.every
                if self.slow[3] == self.answer_again_at:
                    self.slow[0].send_event(self.notify)
                    self.d.flush()

    def _answer(self, ev, payload, time_shift=0):
        req, prop = ev.requestor, ev.property or ev.target
        if self.every:
            req.change_attributes(event_mask=X.PropertyChangeMask)
            req.change_property(prop, self.d.intern_atom("INCR"), 32, [len(payload)])
            self.slow = [req, prop, ev.target, 0, None]
        elif self.fmt == 8:
            req.change_property(prop, ev.target, 8, payload)
        else:
            # The same bytes, as items of 16 or 32 bits.
            size = self.fmt // 8
            data = payload + b"\0" * (-len(payload) % size)
            items = [int.from_bytes(data[i:i + size], sys.byteorder) for i in range(0, len(data), size)]
            req.change_property(prop, ev.target, self.fmt, items)
        notify = protocol.event.SelectionNotify(time=ev.time + time_shift, requestor=req,
                                                selection=ev.selection, target=ev.target, property=prop)
        self.notify = notify
        req.send_event(notify)
        self.d.flush()


def move(d, target, x, y):
    ox, oy = window_origin(d, target)
    xtest.fake_input(d, X.MotionNotify, x=ox + x, y=oy + y)
    d.sync()


def click(d, target, x, y, hold=0.05):
    move(d, target, x, y)
    time.sleep(0.1)
    xtest.fake_input(d, X.ButtonPress, 1)
    d.sync()
    time.sleep(hold)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()


def drag(d, target, x0, y0, x1, y1, steps=10):
    """Presses at (x0, y0), moves to (x1, y1) in steps and releases there."""
    move(d, target, x0, y0)
    time.sleep(0.1)
    xtest.fake_input(d, X.ButtonPress, 1)
    d.sync()
    for i in range(1, steps + 1):
        time.sleep(0.05)
        move(d, target, x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
    time.sleep(0.1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()


def key(d, keysym_name, modifiers=()):
    """Presses and releases a key, holding the named modifier keys ("Control_L", ...)."""
    from Xlib import XK
    codes = [d.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
    code = d.keysym_to_keycode(XK.string_to_keysym(keysym_name))
    for c in codes:
        xtest.fake_input(d, X.KeyPress, c)
        d.sync()
        time.sleep(0.05)
    xtest.fake_input(d, X.KeyPress, code)
    d.sync()
    time.sleep(0.05)
    xtest.fake_input(d, X.KeyRelease, code)
    d.sync()
    for c in reversed(codes):
        time.sleep(0.05)
        xtest.fake_input(d, X.KeyRelease, c)
        d.sync()


def pixels(d, target, x, y, w, h):
    """RGB tuples of a window-local rectangle, row by row."""
    ox, oy = window_origin(d, target)
    img = d.screen().root.get_image(ox + x, oy + y, w, h, X.ZPixmap, 0xFFFFFFFF)
    data = img.data
    out = []
    for i in range(0, w * h * 4, 4):
        b, g, r = data[i], data[i + 1], data[i + 2]
        out.append((r, g, b))
    return out


def window_size(target):
    g = target.get_geometry()
    return g.width, g.height


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main(argv):
    """dpv_x11.py drop <path> [title]: waits for the viewer's window and drops the file on it."""
    if len(argv) < 3 or argv[1] != "drop":
        print("usage: dpv_x11.py drop <path> [window title]")
        return 2
    d = connect()
    win = find_window(d, argv[3] if len(argv) > 3 else "Tallix Datapack Viewer")
    w, h = window_size(win)
    wait_until(lambda: pixels(d, win, 50, 10, 1, 1)[0] == (0x11, 0x8B, 0xF4))  # the first frame is up
    return 0 if xdnd_drop(d, win, os.path.abspath(argv[2]), w // 2, h // 2) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
