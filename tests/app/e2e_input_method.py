#!/usr/bin/python3
"""End-to-end checks of the program whose input method ends while it runs: Debian's XIM server
xsunpinyin started first, the program started with XMODIFIERS naming it, then the server killed.
Usage: e2e_input_method.py <dpviewer> <scenario>. Each scenario starts its own program."""
import os
import subprocess
import sys

from Xlib import error as xerror

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_gui as e2e  # noqa: E402
from e2e_gui import x11  # noqa: E402

SERVER = "xsunpinyin"
SERVERS = []  # every server started, killed at the end whatever happened
LOCALE = "C.UTF-8"  # built into the C library: no locale to generate


class InputMethodServer:
    """The XIM server on its own process; it owns the selection "@server=<name>" while it serves."""

    def __init__(self, d):
        self.d = d
        self.selection = d.intern_atom("@server=" + SERVER)
        env = dict(os.environ, LC_ALL=LOCALE)
        self.proc = subprocess.Popen([SERVER], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        SERVERS.append(self.proc)
        if not x11.wait_until(lambda: self.d.get_selection_owner(self.selection) != 0, 30):
            e2e.fail("the input method server did not start")
        self.window = self.d.get_selection_owner(self.selection)
        self.base = self.window.id & ~0x1FFFFF  # the server's share of window ids

    def clients(self):
        """The server's windows for its clients: one each, 1 x 1 on the root beside its own."""
        n = 0
        for w in self.d.screen().root.query_tree().children:
            if w.id & ~0x1FFFFF != self.base or w.id == self.window.id:
                continue
            try:
                g = w.get_geometry()
            except xerror.XError:
                continue  # gone since the listing
            n += (g.x, g.y, g.width, g.height) == (0, 0, 1, 1)
        return n

    def kill(self):
        """Kills the server, then waits until its window is gone: the program's connection has
        its end in the queue before anything sent afterwards."""
        self.proc.kill()
        self.proc.wait(30)

        def gone():
            try:
                self.window.get_geometry()
                return False
            except xerror.XError:
                return True
        if not x11.wait_until(gone, 30):
            e2e.fail("the input method server's window stayed")


def keys_reach(v, d, win):
    """Select all and copy, as keys: the listing arrives on the clipboard."""
    try:
        return v.alive() and e2e.copy_all(d, win, e2e.FIXTURE_TEXT) == e2e.FIXTURE_TEXT
    except xerror.XError:  # the window has gone with the program
        return False


# scenario: (keys typed after the kill, a new server started after it)
ROWS = {
    "input_method_gone": (True, False),
    "input_method_gone_close": (False, False),
    "input_method_back": (True, True),
}


def run(exe, work, keys_after, comes_back):
    d = x11.connect()
    server = InputMethodServer(d)
    env = dict(os.environ, XMODIFIERS="@im=" + SERVER, LC_CTYPE=LOCALE)
    env.pop("LC_ALL", None)
    path = os.path.join(work, "fixture.dp")
    e2e.write(path, e2e.FIXTURE)
    v, d, win = e2e.start(exe, env=env)
    if server.clients() != 1:
        e2e.fail("the program did not take the input method (%d clients)" % server.clients())
    w, h = x11.window_size(win)
    if not x11.xdnd_drop(d, win, path, w // 2, h // 2):
        e2e.fail("the drop was not finished")
    v.wait_line("Adding TUI: DP1")
    if not keys_reach(v, d, win):
        e2e.fail("keys did not reach the program through its input method")
    server.kill()
    if keys_after:
        for name in ("a", "b", "Return", "space"):
            x11.key(d, name)
        if not keys_reach(v, d, win):
            e2e.fail("keys did not reach the program after its input method ended (exit status %s)"
                     % v.proc.poll())
    if comes_back:
        server = InputMethodServer(d)
        if not x11.wait_until(lambda: server.clients() == 1, 30):
            e2e.fail("the program did not take the new input method")
        if not keys_reach(v, d, win):
            e2e.fail("keys did not reach the program through the new input method")
        server.kill()
        if not keys_reach(v, d, win):
            e2e.fail("keys did not reach the program after the new input method ended (exit status %s)"
                     % v.proc.poll())
    status = v.close(d, win)
    if status != 0:
        e2e.fail("exit status %s" % status)


def scenario(row):
    def s(exe, work):
        try:
            run(exe, work, *row)
        finally:
            for p in SERVERS:
                if p.poll() is None:
                    p.kill()
    return s


SCENARIOS = {name: scenario(row) for name, row in ROWS.items()}

if __name__ == "__main__":
    e2e.main(SCENARIOS)
