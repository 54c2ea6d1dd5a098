#!/usr/bin/python3
"""End-to-end checks of drops that other programs on the display steer: a drop whose list
another program holds, and a list in pieces that never ends.
Usage: e2e_x11_drops.py <dpviewer> <scenario>. Each scenario starts its own program."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_gui as e2e  # noqa: E402
from e2e_gui import x11  # noqa: E402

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


SCENARIOS = {"drop_other_source": s_drop_other_source, "drop_endless_list": s_drop_endless_list}

if __name__ == "__main__":
    e2e.main(SCENARIOS)
