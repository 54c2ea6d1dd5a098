#!/usr/bin/python3
"""End-to-end checks of the real program under Xvfb with lavapipe.
Usage: e2e_gui.py <dpviewer> <scenario> [<workdir>]. Each scenario starts its own program."""
import mmap
import os
import resource
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import dpv_x11 as x11  # noqa: E402

TITLE = "Tallix Datapack Viewer"


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


# ---- fixtures, written with an independent writer of the file format ----

def record(code, key, value):
    k = key.encode()
    return bytes([code]) + struct.pack("<Q", len(k)) + k + value


def image(records):
    n = len(records)
    pos = 8 * n + 16
    table = []
    for r in records:
        table.append(pos)
        pos += len(r)
    table.append(pos)
    return struct.pack("<Q", n) + b"".join(struct.pack("<Q", p) for p in table) + b"".join(records)


def write(path, records):
    with open(path, "wb") as f:
        f.write(image(records))


FIXTURE = [record(5, "count", struct.pack("<i", 5)),
           record(11, "name", b"viewer"),
           record(52, "bytes", b"\x0a\xff\x10")]
FIXTURE_TEXT = ('Key: "count", Type: dt_int32, Value Size: 4 bytes\n    5\n\n'
                'Key: "name", Type: dt_string, Value Size: 6 bytes\n    "viewer"\n\n'
                'Key: "bytes", Type: dt_buffer, Value Size: 3 bytes\n    [Buffer of Size 3 ]:\n0A FF 10 \n\n\n')


# ---- the program ----

VIEWERS = []


def add_to_list(env, name, item):
    """Adds item to the ':'-separated list in env[name] unless it is there (loader and layer split there)."""
    items = [i for i in env.get(name, "").split(":") if i]
    if item not in items:
        env[name] = ":".join(items + [item])


class Viewer:
    def __init__(self, exe, args=(), cwd=None, env=None, memory=None, count_validation=True):
        self.lines = []
        VIEWERS.append(self)
        # Every run goes through the validation layer with its synchronization checks; their
        # errors fail the scenario, unless the run's memory was cut so short that the layer itself
        # may have run out (`count_validation` false).
        self.count_validation = count_validation
        env = dict(env or os.environ)
        add_to_list(env, "VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation")
        add_to_list(env, "VK_LAYER_ENABLES", "VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT")
        # `memory`: bytes of address space the program may take, as `ulimit -v` sets it.
        limit = (lambda: resource.setrlimit(resource.RLIMIT_AS, (memory, memory))) if memory else None
        self.proc = subprocess.Popen([exe, *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=cwd,
                                     env=env, preexec_fn=limit)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode(errors="replace").rstrip("\n")
            print("  | " + line)
            self.lines.append(line)

    def wait_line(self, text, timeout=60.0, start=0):
        end = time.time() + timeout
        while time.time() < end:
            for i, line in enumerate(self.lines[start:], start):
                if text in line:
                    return i
            if self.proc.poll() is not None and not self.reader.is_alive():
                break
            time.sleep(0.05)
        fail("no console line %r (exit status %s)" % (text, self.proc.poll()))

    def alive(self):
        return self.proc.poll() is None

    def close(self, d, win, timeout=20.0):
        ev = x11.protocol.event.ClientMessage(window=win, client_type=d.intern_atom("WM_PROTOCOLS"),
                                              data=(32, [d.intern_atom("WM_DELETE_WINDOW"), 0, 0, 0, 0]))
        win.send_event(ev, event_mask=0)
        d.flush()
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("the program did not end after its window was closed")


BAR = (0x11, 0x8B, 0xF4)


def start(exe, args=(), cwd=None, env=None, memory=None):
    v = Viewer(exe, args, cwd, env, memory)
    v.wait_line("ReInit Complete: TUI")
    d = x11.connect()
    win = x11.find_window(d, TITLE)
    if not x11.wait_until(lambda: x11.pixels(d, win, 50, 10, 1, 1)[0] == BAR):
        fail("no first frame: the tab bar is not drawn")
    return v, d, win


def steady(d, win, x, y, w, h):
    """The rectangle's pixels if they stay the same for a moment, else None."""
    first = x11.pixels(d, win, x, y, w, h)
    time.sleep(0.2)
    return first if x11.pixels(d, win, x, y, w, h) == first else None


def answers(d, win, v):
    """The program still runs and draws frames: hovering the help button shades it."""
    w, _ = x11.window_size(win)
    x11.move(d, win, w // 2, 300)
    plain = x11.wait_until(lambda: steady(d, win, w - 24, 3, 19, 19))
    x11.move(d, win, w - 14, 12)
    shaded = x11.wait_until(lambda: x11.pixels(d, win, w - 24, 3, 19, 19) != plain)
    x11.move(d, win, w // 2, 300)
    return v.alive() and bool(plain) and shaded


# ---- scenarios ----

def s_startup(exe, work):
    # Started by its bare name through PATH from another folder: resources are still found.
    env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(exe)) + os.pathsep + os.environ.get("PATH", ""))
    v, d, win = start(os.path.basename(exe), cwd=work, env=env)
    names = [l for l in v.lines if l.startswith("Adding TUI: ") or l.startswith("ReInit Complete")]
    want = ["Adding TUI: TabBar", "Adding TUI: Viewer", "Adding TUI: Overlay", "ReInit Complete: TUI"]
    if names != want:
        fail("start-up lines %r" % names)
    first = v.wait_line("Adding TUI: TabBar")
    if not any(l.startswith("Init Vulkan") for l in v.lines[:first]):
        fail("no 'Init Vulkan' line before the panes")
    cls = win.get_wm_class()
    if cls is None or "tallix.datapackviewer" not in cls:
        fail("window class %r" % (cls,))
    if v.close(d, win) != 0:
        fail("exit status %s" % v.proc.returncode)


def s_dx11(exe, work):
    for arg in ("-dx11", "-DX11"):
        p = subprocess.run([exe, arg], capture_output=True, timeout=60)
        out = p.stdout.decode()
        if "Runtime Error: Could not initialize DX11!, line 33" not in out:
            fail("%s: output %r" % (arg, out))
        if p.returncode == 0:
            fail("%s: exit status 0 after a failed start" % arg)
    # Any other spelling is ignored: the program starts on Vulkan.
    v, d, win = start(exe, ["-Dx11", "--dx11"])
    if v.close(d, win) != 0:
        fail("exit status after -Dx11")


def s_empty_view(exe, work):
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    cx, cy = w // 2, 25 + (h - 25) // 2
    x11.wait_until(lambda: sum(1 for p in x11.pixels(d, win, cx - 200, cy + 20, 400, 70) if p == BAR) >= 1500)
    # Kept beside the test's working folder for a look by eye.
    subprocess.run(["import", "-window", "root", os.path.join(os.getcwd(), "app_e2e_empty_view.png")], check=False)
    bar = x11.pixels(d, win, 50, 10, 1, 1)[0]
    if bar != (0x11, 0x8B, 0xF4):
        fail("tab bar colour %r" % (bar,))
    # The three centred rows: grey text above, the blue button below.
    cx, cy = w // 2, 25 + (h - 25) // 2
    block = x11.pixels(d, win, cx - 200, cy - 90, 400, 180)
    grey = sum(1 for p in block[:400 * 110] if abs(p[0] - 0xAB) < 30 and p[0] == p[1] == p[2] and p[0] < 0xE0)
    blue = sum(1 for p in block[400 * 110:] if p == (0x11, 0x8B, 0xF4))
    white = sum(1 for p in block[400 * 110:] if p == (255, 255, 255))
    if grey < 200:
        fail("no invitation text (grey pixels %d)" % grey)
    if blue < 1500:
        fail("no Browse File button (blue pixels %d)" % blue)
    if white < 100:
        fail("no button caption or background (white pixels %d)" % white)
    v.close(d, win)


def clipboard():
    p = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, timeout=10)
    return p.stdout.decode(errors="replace")


def set_clipboard(text):
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode(), timeout=10)


def copy_all(d, win, expect=None):
    """Selects all and copies it; with `expect`, repeats until that text arrives (a pane that has
    just opened may not take the keys yet)."""
    w, h = x11.window_size(win)

    def copied():
        set_clipboard("")
        x11.click(d, win, w // 2, h // 2)
        time.sleep(0.3)
        x11.key(d, "a", ["Control_L"])
        time.sleep(0.3)
        x11.key(d, "c", ["Control_L"])
        return x11.wait_until(clipboard, 2.0)

    if expect is None:
        return copied()
    text = ""
    end = time.time() + 10
    while text != expect and time.time() < end:
        text = copied()
    return text


def open_fixture(exe, path):
    """Writes the fixture to path, starts the program and drops the file on it; answers the program,
    its display, window and the window's size once the file's listing is there."""
    write(path, FIXTURE)
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    x11.xdnd_drop(d, win, path, w // 2, h // 2)
    v.wait_line("Adding TUI: DP1")
    return v, d, win, w, h


def s_drop(exe, work):
    path = os.path.join(work, "fixture.dp")
    write(path, FIXTURE)
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    n = len(v.lines)
    if not x11.xdnd_drop(d, win, path, w // 2, h // 2):
        fail("the drop was not finished by the window")
    v.wait_line("Adding TUI: DP1", 10, n)
    text = copy_all(d, win, FIXTURE_TEXT)
    if text != FIXTURE_TEXT:
        fail("copied text %r" % text)
    # Dropping the same file again selects it; nothing new opens.
    n = len(v.lines)
    if not x11.xdnd_drop(d, win, path, w // 2, h // 2) or not answers(d, win, v):
        fail("the second drop was not finished")
    if any("Adding TUI" in l for l in v.lines[n:]):
        fail("the open file was opened again")
    v.close(d, win)


def s_reload(exe, work):
    path = os.path.join(work, "live.dp")
    v, d, win, w, h = open_fixture(exe, path)
    copy_all(d, win, FIXTURE_TEXT)
    # Rewritten on disk, no input: the new records show.
    before = x11.pixels(d, win, 10, 60, 400, 40)
    write(path, [record(5, "added first", struct.pack("<i", 7))] + FIXTURE)
    if not x11.wait_until(lambda: x11.pixels(d, win, 10, 60, 400, 40) != before):
        fail("the first lines did not change after the rewrite")
    set_clipboard("")
    x11.key(d, "a", ["Control_L"])
    x11.key(d, "c", ["Control_L"])
    if not x11.wait_until(lambda: clipboard().startswith('Key: "added first"')):
        fail("the rewritten file was not shown")
    # Truncated to nothing while shown, then deleted: no crash, the window answers.
    # The program shows nothing new for these and says nothing: give its file watch time to look.
    os.truncate(path, 0)
    time.sleep(1.0)
    if not answers(d, win, v):
        fail("the program ended after the file was truncated")
    os.remove(path)
    time.sleep(1.0)
    if not answers(d, win, v):
        fail("the program ended after the file was deleted")
    if v.close(d, win) != 0:
        fail("exit status")


def s_special(exe, work):
    fifo = os.path.join(work, "pipe.dp")
    os.mkfifo(fifo)
    folder = os.path.join(work, "folder.dp")
    os.mkdir(folder)
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    for p in (fifo, folder, "/dev/zero"):
        x11.xdnd_drop(d, win, p, w // 2, h // 2)
        if not answers(d, win, v):
            fail("the program stopped after dropping %s" % p)
    if any("Adding TUI: DP" in l for l in v.lines):
        fail("a special file was opened")
    v.close(d, win)


def s_tabs(exe, work):
    paths = []
    for n in ("a.dp", "b.dp", "c.dp"):
        p = os.path.join(work, n)
        write(p, [record(11, "file", n.encode())])
        paths.append(p)
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    for i, p in enumerate(paths):
        x11.xdnd_drop(d, win, p, w // 2, h // 2)
        v.wait_line("Adding TUI: DP%d" % (i + 1))

    def shown():
        def named():
            t = copy_all(d, win)
            for n in ("a.dp", "b.dp", "c.dp"):
                if '"%s"' % n in t:
                    return n
            return ""

        return x11.wait_until(named)

    if shown() != "c.dp":
        fail("the last opened file is not shown")
    # Tab geometry: each tab is its label width + 23, 5 apart, from x 5; close box 13 from its right.
    # Close the first tab (a.dp) by its close box: c stays shown.
    def close(open_tabs, index, pane):
        tabs = tab_boxes(d, win, open_tabs)
        n = len(v.lines)
        x11.click(d, win, tabs[index][1] - 10, 12)
        v.wait_line("Removing TUI: " + pane, 10, n)

    close(3, 0, "DP1")
    if shown() != "c.dp":
        fail("closing another tab moved the selection")
    # Close the selected c (now second of two): its left neighbour b shows.
    close(2, 1, "DP3")
    if shown() != "b.dp":
        fail("closing the selected tab did not select its left neighbour")
    close(1, 0, "DP2")
    # Back to the empty view: the blue button is centred again.
    cx, cy = w // 2, 25 + (h - 25) // 2

    def blue():
        return sum(1 for p in x11.pixels(d, win, cx - 200, cy + 20, 400, 70) if p == BAR)

    if not x11.wait_until(lambda: blue() >= 1500):
        fail("the empty view did not come back")
    v.close(d, win)


def tab_boxes(d, win, count):
    """(left, right) of each tab, found from the tab bar's pixels on row 12: tabs are lighter
    than the bar's blue."""
    w, _ = x11.window_size(win)
    row = x11.pixels(d, win, 0, 12, w, 1)
    bar = (0x11, 0x8B, 0xF4)
    boxes, inside, left = [], False, 0
    for x in range(w - 40):
        lit = row[x] != bar
        if lit and not inside:
            inside, left = True, x
        elif not lit and inside:
            # Text inside a selected tab is dark, not the bar's blue: only the blue ends a tab.
            inside = False
            boxes.append((left, x))
    boxes = [b for b in boxes if b[1] - b[0] > 15]
    if len(boxes) < count + 1:
        fail("found tabs %r" % boxes)
    return boxes[:count]


def s_browse(exe, work):
    """"Browse File" asks the desktop portal (a fake one on a private bus) and opens its answer."""
    picked = os.path.join(work, "picked file#.dp")  # what the fake portal answers
    portal = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "blocks", "data", "fake_portal.py")
    bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                         capture_output=True, text=True, timeout=20).stdout.split()
    address, bus_pid = bus[0], int(bus[1])
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
    ready = os.path.join(work, "ready")
    fake = subprocess.Popen(["/usr/bin/python3", portal, "okay", os.path.join(work, "log"), ready, picked],
                            env=env)
    try:
        if not x11.wait_until(lambda: os.path.exists(ready)):
            fail("the fake portal did not start")
        write(picked, FIXTURE)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        v, d, win = start(exe)
        w, h = x11.window_size(win)
        top = 25 + (h - 25 - 165) / 2
        n = len(v.lines)
        x11.click(d, win, w // 2, int(top + 110 + 27))
        v.wait_line("Adding TUI: DP1", 15, n)
        text = copy_all(d, win, FIXTURE_TEXT)
        if text != FIXTURE_TEXT:
            fail("copied text %r" % text)
        v.close(d, win)
    finally:
        fake.kill()
        os.kill(bus_pid, signal.SIGTERM)
        if os.path.exists(picked):
            os.remove(picked)


def s_resize(exe, work):
    """A resized window lays out again: the tab bar spans the new width, its help button at the
    new right end, and the shown file fills the rest."""
    path = os.path.join(work, "fixture.dp")
    v, d, win, w, h = open_fixture(exe, path)
    win.configure(width=800, height=500)
    d.sync()
    x11.wait_until(lambda: x11.window_size(win) == (800, 500) and x11.pixels(d, win, 800 - 6, 100, 1, 1)[0] ==
                   (0xAB, 0xAB, 0xAB))
    if x11.window_size(win) != (800, 500):
        fail("the window was not resized: %r" % (x11.window_size(win),))
    bar = (0x11, 0x8B, 0xF4)
    if x11.pixels(d, win, 700, 12, 1, 1)[0] != bar:
        fail("the tab bar does not span the new width")
    help_icon = x11.pixels(d, win, 800 - 24, 3, 19, 19)
    if all(p == bar for p in help_icon):
        fail("no help button at the new right end")
    # The text area's outline (0xABABAB) runs 5 from the new right edge.
    column = x11.pixels(d, win, 800 - 6, 100, 1, 1)[0]
    if column != (0xAB, 0xAB, 0xAB):
        fail("the text area does not end at the new width (pixel %r)" % (column,))
    if not answers(d, win, v):
        fail("no frames after the resize")
    v.close(d, win)


def s_refused(exe, work):
    """A dropped file that is refused says so in a box at the bottom of the window for a few
    seconds; a file that opens afterwards is shown as usual."""
    junk = os.path.join(work, "junk.dp")
    with open(junk, "wb") as f:
        f.write(b"not a datapack file")
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    before = status_box(d, win)
    x11.xdnd_drop(d, win, junk, w // 2, h // 2)
    x11.wait_until(lambda: sum(1 for p in status_box(d, win) if max(p) < 0x60) >= 30)
    shown = status_box(d, win)
    if shown == before:
        fail("nothing changed on screen after a refused drop")
    dark = sum(1 for p in shown if max(p) < 0x60)
    if dark < 30:
        fail("no message text in the box (dark pixels %d)" % dark)
    if any("Adding TUI: DP" in l for l in v.lines):
        fail("the refused file was opened")
    if not x11.wait_until(lambda: status_box(d, win) == before, 15):
        fail("the message did not go away")
    if not answers(d, win, v):
        fail("the program stopped answering")
    v.close(d, win)


def status_rect(win):
    """The place at the bottom of the window where short messages show."""
    w, h = x11.window_size(win)
    return w // 2 - 200, h - 90, 400, 80


def status_box(d, win):
    return x11.pixels(d, win, *status_rect(win))


def vm(pid, field="VmSize"):
    """Bytes of the process's address space: now (VmSize) or at its largest (VmPeak)."""
    with open("/proc/%d/status" % pid) as f:
        return next(int(l.split()[1]) << 10 for l in f if l.startswith(field + ":"))


SKIPPED = 77  # the exit status ctest counts as skipped


def skip(msg):
    print("SKIP: " + msg)
    sys.exit(SKIPPED)


def address_sanitized(exe):
    """The program was built with AddressSanitizer: its runtime's entry point is linked in."""
    with open(exe, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as m:
        return m.find(b"__asan_init") >= 0


def skip_address_limits(exe):
    """An address-space limit cannot hold AddressSanitizer's shadow memory: such a build never
    gets as far as the program's own allocations."""
    if address_sanitized(exe):
        skip("built with AddressSanitizer, whose shadow memory no address-space limit holds")


def s_start_no_memory(exe, work):
    """A start that cannot get its memory (as under `ulimit -v`) ends with a message and a
    non-zero exit status, never on a signal: limits in steps below what a start takes at its
    peak, down to where the Vulkan driver's own device set-up runs out (what the driver does
    then is not the program's)."""
    skip_address_limits(exe)
    v, d, win = start(exe)
    peak = vm(v.proc.pid, "VmPeak")
    v.close(d, win)
    failed = 0
    for k in range(1, 33):
        limit = peak - k * (32 << 20)
        # Under the limit the layer's own thread for a queue may not start at the first submission;
        # the layer then reports every fence of that queue in use: those reports are not ours.
        v = Viewer(exe, memory=limit, count_validation=False)
        x11.wait_until(lambda: not v.alive() or any("ReInit Complete" in l for l in v.lines), 120)
        if v.alive():
            d = x11.connect()
            v.close(d, x11.find_window(d, TITLE))
            continue
        v.reader.join(10)
        if not any("Creating 3 Frame Resources" in l for l in v.lines):
            break
        failed += 1
        said = [l for l in v.lines if l.startswith("Runtime Error: ") or l.startswith("Exception: ")]
        if v.proc.returncode <= 0 or not said:
            fail("under %d MiB: exit status %d, messages %r" % (limit >> 20, v.proc.returncode, said))
    if not failed:
        fail("every start went through or failed in the driver: the limits did not reach the program")


def s_copy_no_memory(exe, work):
    """Copying a million records' listing when the program's address space has no room left for
    it (as under `ulimit -v`): the clipboard keeps its text, a message shows at the bottom for a
    few seconds and the program goes on."""
    skip_address_limits(exe)
    path = os.path.join(work, "million.dp")
    subprocess.run([os.path.join(os.path.dirname(exe), "dpv_make_sample"), path, "1000000"], check=True)
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    tabs = x11.pixels(d, win, 0, 0, w, 25)
    x11.xdnd_drop(d, win, path, w // 2, h // 2)
    v.wait_line("Adding TUI: DP1", 120)
    if not x11.wait_until(lambda: x11.pixels(d, win, 0, 0, w, 25) != tabs, 60):
        fail("no tab for the file")
    x11.click(d, win, w // 2, h // 2)
    x11.key(d, "a", ["Control_L"])
    time.sleep(1)
    set_clipboard("before")
    before = x11.wait_until(lambda: steady(d, win, *status_rect(win)))
    # Room for the frames to come, not for a copy of the listing (about 130 MB).
    resource.prlimit(v.proc.pid, resource.RLIMIT_AS, (vm(v.proc.pid) + (100 << 20), resource.RLIM_INFINITY))
    x11.key(d, "c", ["Control_L"])

    def changed():
        try:
            return status_box(d, win) != before
        except Exception:  # the window is gone
            return "gone"

    if x11.wait_until(changed, 30) == "gone" or not v.alive():
        try:
            v.proc.wait(10)
        except subprocess.TimeoutExpired:
            pass
        fail("the program ended on the copy (exit status %s)" % v.proc.poll())
    if status_box(d, win) == before:
        fail("no message after the copy")
    if clipboard() != "before":
        fail("the clipboard changed")
    if not x11.wait_until(lambda: status_box(d, win) == before, 15):
        fail("the message did not go away")
    resource.prlimit(v.proc.pid, resource.RLIMIT_AS, (resource.RLIM_INFINITY,) * 2)  # raised again
    if not answers(d, win, v):
        fail("the program stopped answering")
    if v.close(d, win) != 0:
        fail("exit status %s" % v.proc.returncode)


def s_big_copy(exe, work):
    """Copies far above one X request (17 and 64 MiB of listing) reach another program whole,
    and the program stays up."""
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    piece = ("%-1023s\n" % "text").encode() * 32  # 32 KiB of printable lines
    for i, mib in enumerate((17, 64)):
        path = os.path.join(work, "big%d.dp" % mib)
        write(path, [record(11, "s%04d" % k, piece) for k in range(mib * 32)])
        n = len(v.lines)
        tabs = x11.pixels(d, win, 0, 0, w, 25)
        x11.xdnd_drop(d, win, path, w // 2, h // 2)
        v.wait_line("Adding TUI: DP%d" % (i + 1), 120, n)
        if not x11.wait_until(lambda: x11.pixels(d, win, 0, 0, w, 25) != tabs, 60):
            fail("no tab for the file of %d MiB" % mib)
        set_clipboard("")
        x11.click(d, win, w // 2, h // 2)
        x11.key(d, "a", ["Control_L"])
        x11.key(d, "c", ["Control_L"])
        # Printing, laying out and copying that much text takes a while on a busy machine.
        end, got = time.time() + 90, b""
        while time.time() < end and got.count(piece) != mib * 32 and v.alive():
            time.sleep(0.5)
            got = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                                 timeout=120).stdout
        if len(got) < mib << 20 or not got.startswith(b'Key: "s0000"') or got.count(piece) != mib * 32:
            fail("a copy of %d MiB came back as %d bytes" % (mib, len(got)))
        if not answers(d, win, v):
            fail("the program stopped after a copy of %d MiB" % mib)
    if v.close(d, win) != 0:
        fail("exit status")


def s_drop_addresses(exe, work):
    """Only a file: address of this computer with an absolute path opens; any other dropped
    address is refused with a message that says why, and the program stays up."""
    fixture = os.path.join(work, "fixture.dp")
    nul = os.path.join(work, "nul.dp")
    for p in (fixture, nul):
        write(p, FIXTURE)
    v, d, win = start(exe, cwd=work)  # the relative address names a file in its working folder
    w, h = x11.window_size(win)
    if x11.xdnd_proxy(d, win).id == win.id:
        fail("a drag source finds no XDND proxy on the window")
    quoted = urllib.parse.quote(fixture)
    refused = [("a long address without a slash", "file://" + "a" * 400000, "names another computer"),
               ("%00 in the name", "file://" + urllib.parse.quote(nul) + "%00.evil", "holds a NUL byte"),
               ("another host", "file://other.example" + quoted, "names another computer"),
               ("a relative address", "fixture.dp", "not a file: address"),
               ("another scheme", "http://example.com" + quoted, "not a file: address")]
    for what, uri, reason in refused:
        n = len(v.lines)
        x11.xdnd_drop(d, win, None, w // 2, h // 2, uri_list=(uri + "\r\n").encode())
        line = v.lines[v.wait_line("Could not open the dropped file: ", 20, n)]
        if reason not in line:
            fail("%s: refused with %r, not for %r" % (what, line, reason))
        if not answers(d, win, v):
            fail("the program stopped after %s" % what)
    # Sent straight to the window, past its proxy, a drop reaches nothing.
    x11.xdnd_drop(d, win, None, w // 2, h // 2, timeout=2, direct=True,
                  uri_list=("file://" + "a" * 400000 + "\r\n").encode())
    if not v.alive() or not answers(d, win, v):
        fail("the program stopped after a drop sent past its proxy")
    if any("Adding TUI: DP" in l for l in v.lines):
        fail("a refused address was opened")

    # Taken: localhost, this computer's name, and the first of several addresses after a comment.
    names = ["local host.dp", "own host.dp", "first.dp"]
    for n in names:
        write(os.path.join(work, n), FIXTURE)
    q = [urllib.parse.quote(os.path.join(work, n)) for n in names]
    taken = ["file://localhost" + q[0] + "\r\n",
             "file://" + socket.gethostname() + q[1] + "\r\n",
             "# dragged from a file manager\r\nfile://" + q[2] + "\r\nfile://" + quoted + "\r\n"]
    first = len(v.lines)
    for i, uri in enumerate(taken):
        n = len(v.lines)
        if not x11.xdnd_drop(d, win, None, w // 2, h // 2, uri_list=uri.encode()):
            fail("the drop of %r was not finished" % uri)
        v.wait_line("Adding TUI: DP%d" % (i + 1), 20, n)
    if any("Could not open" in l for l in v.lines[first:]):
        fail("a local address was refused")
    if v.close(d, win) != 0:
        fail("exit status")


def s_drop_crossed(exe, work):
    """Drops that cross, answers that come late and lists in odd shapes: a drop being read is
    finished before another source is accepted, an answer is only taken for its own request, and
    each sequence ends with the program answering and the next drop opening the right file."""
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    made = []
    row = [0]  # each row's files are its own: a file opened again only selects its tab

    def fixture(name):
        name = "r%d-%s" % (row[0], name)
        path = os.path.join(work, name)
        write(path, [record(11, "file", name.encode())])
        made.append(name)
        return x11.file_uri_list(path)

    live = []

    def source(name, **kw):
        live.append(x11.DragSource(win, fixture(name), **kw))
        return live[-1]

    def dropped(s, hold=True):
        """Enters, is accepted and drops; with `hold`, the request for the list has come."""
        s.enter()
        if not s.position():
            return "the drop was not accepted"
        s.drop()
        if hold and not s.wait_request():
            return "no request for the list"
        return None

    def late_answer():
        a, b = source("late-a.dp", hold=True), source("late-b.dp", hold=True)
        err = dropped(a)
        if err or a.wait_finished(30) is not False:
            return err or "the source that never answered was not told its drop failed"
        err = dropped(b)
        if err:
            return err
        a.answer()
        if b.wait_finished(2) is not None:
            return "the late answer was taken for the open drop"
        b.answer()
        return None if b.wait_finished() is True else "the second drop was not finished as taken"

    def other_time():
        a = source("time.dp", hold=True)
        err = dropped(a)
        if err:
            return err
        a.answer(fixture("decoy.dp"), time_shift=1)
        if a.wait_finished(2) is not None:
            return "an answer naming another time was taken"
        a.answer()
        return None if a.wait_finished() is True else "the drop was not finished as taken"

    def crossed(second_drops, second_waits):
        def run():
            a, b = source("first.dp", hold=True), source("second.dp")
            err = dropped(a)
            if err:
                return err
            b.enter()
            if b.position() is not False:
                return "a second source was not refused while the first drop was read"
            if second_drops:
                b.drop()
                if b.wait_finished() is not False:
                    return "a second source that dropped anyway was not told its drop failed"
            elif not second_waits:
                b.leave()
            a.answer()
            if a.wait_finished() is not True:
                return "the first drop was not finished as taken"
            if second_waits:
                if not b.position():
                    return "the waiting source was not accepted once the first drop was done"
                b.drop()
                if b.wait_finished() is not True:
                    return "the waiting source's drop was not finished as taken"
            return None
        return run

    def newer_version():
        a, c = source("newer-a.dp", hold=True), source("newer-c.dp")
        err = dropped(a)
        if err:
            return err
        c.enter(x11.XDND_VERSION + 1)
        c.position(1)
        a.answer()
        return None if a.wait_finished() is True else "the drop being read was not finished"

    def shaped(name, payload=None, taken=False, **kw):
        def run():
            s = source(name, **kw)
            if payload is not None:
                s.payload = payload
            err = dropped(s, hold=False)
            if not err and s.wait_finished(60) is not taken:
                err = "the drop was not finished as taken" if taken else "the source was not told its drop failed"
            return err
        return run

    # what, sequence, files opened in order, refusal shown
    rows = [("a second source enters and leaves while the list is read", crossed(False, False),
             ["first.dp"], None),
            ("a second source drops while the list is read", crossed(True, False), ["first.dp"], None),
            ("a second source waits until the list is read", crossed(False, True),
             ["first.dp", "second.dp"], None),
            ("an enter of a newer version while the list is read", newer_version, ["newer-a.dp"], None),
            ("a late answer from a source whose drop had failed", late_answer, ["late-b.dp"],
             "did not arrive"),
            ("an answer naming another time, then the answer", other_time, ["time.dp"], None),
            ("an empty list in one piece", shaped("empty.dp", b""), [], "names no file"),
            ("a list of 16-bit items", shaped("items16.dp", fmt=16), [], "did not arrive"),
            ("a list of 32-bit items", shaped("items32.dp", fmt=32), [], "did not arrive"),
            ("a list sent a byte every 3 s", shaped("slow.dp", every=3), [], "did not arrive"),
            ("the answer sent again in the middle of a list in pieces",
             shaped("twice.dp", taken=True, every=0.01, answer_again_at=8), ["twice.dp"], None)]

    def line_from(n, text, timeout):
        end = time.time() + timeout
        while time.time() < end:
            for line in v.lines[n:]:
                if text in line:
                    return line
            time.sleep(0.05)
        return None

    def shown():
        def named():
            t = copy_all(d, win)
            return next((m for m in made if '"%s"' % m in t), "")
        return x11.wait_until(named)

    def files_opened():
        return sum(1 for line in v.lines if line.startswith("Adding TUI: DP"))

    errors = []
    for i, (what, run, want, refusal) in enumerate(rows):
        n, before = len(v.lines), files_opened()
        row[0] = i
        want = ["r%d-%s" % (i, name) for name in want]
        err = run()
        for s in live:
            s.close()
        live.clear()
        if not err and refusal:
            line = line_from(n, "Could not open the dropped file: ", 60)
            if not line or refusal not in line:
                err = "refused with %r, not for %r" % (line, refusal)
        if not err and want:
            x11.wait_until(lambda: files_opened() >= before + len(want), 20)
            got = shown()
            if files_opened() != before + len(want) or got != want[-1]:
                err = "%d files opened, %r shown; wanted %r" % (files_opened() - before, got, want)
        # Then the program answers and the next drop opens the right file.
        if not answers(d, win, v):
            errors.append("%s: the program stopped" % what)
            break
        following = "r%d-next.dp" % i
        if not x11.xdnd_drop(d, win, None, w // 2, h // 2, uri_list=fixture("next.dp")):
            err = err or "the next drop was not finished"
        else:
            x11.wait_until(lambda: files_opened() > before + len(want), 20)
            got = shown()
            if files_opened() != before + len(want) + 1 or got != following:
                err = err or "after the next drop %d files opened, %r shown" % (files_opened() - before, got)
        print("%s: %s" % (what, err or "ok"))
        if err:
            errors.append("%s: %s" % (what, err))
    if errors:
        fail("; ".join(errors))
    if v.close(d, win) != 0:
        fail("exit status")


STARTUP_POLL = 5.0  # seconds from its start in which the program polls whatever happens


def started_at(pid):
    """When the process started, in seconds of time.clock_gettime(time.CLOCK_BOOTTIME)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[19]) / os.sysconf("SC_CLK_TCK")


def click_on_grid(exe, table):
    """Starts the program, opens the table and clicks a cell once the grid shows. Answers the
    program, its display and window, whether the click showed on the grid while the start-up poll
    still ran, and when that poll ends."""
    v, d, win = start(exe)
    poll_end = started_at(v.proc.pid) + STARTUP_POLL  # the poll starts after the process
    w, h = x11.window_size(win)
    cell = (200, 112, 120, 18)  # the table's third row, second column: it frames when clicked
    empty = x11.wait_until(lambda: steady(d, win, *cell))
    x11.xdnd_drop(d, win, table, w // 2, h // 2)
    v.wait_line("Adding TUI: DF1")

    def shown():
        now = steady(d, win, *cell)
        return now if now and now != empty else None

    grid = x11.wait_until(shown, 60)
    if not grid:
        fail("the grid does not show")
    x11.click(d, win, cell[0] + cell[2] // 2, cell[1] + cell[3] // 2)
    if not x11.wait_until(lambda: x11.pixels(d, win, *cell) != grid, 30):
        fail("the click does not show on the grid")
    return v, d, win, time.clock_gettime(time.CLOCK_BOOTTIME) < poll_end, poll_end


def machine_jiffies():
    """(busy, all) clock ticks of every core together since boot, from /proc/stat."""
    with open("/proc/stat") as f:
        ticks = [int(t) for t in f.readline().split()[1:9]]  # user .. steal
    return sum(ticks) - ticks[3] - ticks[4], sum(ticks)  # less idle and iowait


def busy_share(before, after):
    """The share of the machine's cores that were busy between two machine_jiffies()."""
    return (after[0] - before[0]) / max(1, after[1] - before[1])


def s_early_click(exe, work):
    """A click on the grid while the program still runs its start-up poll: once the poll is over
    and nothing asks for frames, it waits for events again. The click counts as early when the
    grid shows it before the poll's seconds from the program's start are over; a start too slow
    for that (a loaded machine) is tried again, and the scenario is skipped when none is early."""
    table = os.path.join(work, "table.dp")
    subprocess.run([os.path.join(os.path.dirname(exe), "dpv_make_sample"), table], check=True,
                   stdout=subprocess.DEVNULL)
    for attempt in range(3):
        v, d, win, early, poll_end = click_on_grid(exe, table)
        if early or attempt == 2:
            break
        print("the click showed after the start-up poll (start %d): starting again" % (attempt + 1))
        if v.close(d, win) != 0:
            fail("exit status")
    time.sleep(max(0.0, poll_end + 2 - time.clock_gettime(time.CLOCK_BOOTTIME)))
    c0, m0 = x11.cpu_seconds(v.proc.pid), machine_jiffies()
    time.sleep(5)
    cpu = (x11.cpu_seconds(v.proc.pid) - c0) / 5
    busy = busy_share(m0, machine_jiffies())
    print("CPU over 5 s from 2 s after the start-up poll: %.1f %% of one core, with %.0f %% of the machine's "
          "cores busy" % (100 * cpu, 100 * busy))
    # Polling on spins a core; waiting wakes five times a second, which costs more under the
    # sanitizers than without, and more when other work keeps the cores busy (2 % was seen):
    # still far below a core.
    loaded = busy > 0.25
    if cpu >= (0.10 if address_sanitized(exe) or loaded else 0.02):
        fail("the idle program uses %.1f %% of one core" % (100 * cpu))
    if v.close(d, win) != 0:
        fail("exit status")
    if not early:
        skip("no start showed the grid before its start-up poll was over")


HELP_DOCS = "file://" + os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                     "README.md"))
HELP_VIDEO = "https://dpviewer.example.org/videos"
HELP_SUPPORT = "support@dpviewer.example.org"
TITLE_STRIP = (0xEB, 0xEE, 0xEF)


def blue_bands(d, win, x, y, w, h):
    """Rows of link-blue text inside a rectangle, as (first row, first column) per band."""
    block = x11.pixels(d, win, x, y, w, h)
    bands, prev = [], -2
    for r in range(h):
        cols = [c for c in range(w) if block[r * w + c][2] > 200 and max(block[r * w + c][:2]) < 90]
        if cols and r != prev + 1:
            bands.append((y + r, x + min(cols)))
        if cols:
            prev = r
    return bands


def s_help(exe, work):
    """The help button opens "Info" centred; a second press raises it; its links run the
    desktop's opener once each (a fake one first on PATH) or copy the address; Alt+X closes it."""
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    calls = os.path.join(work, "xdg-open.log")
    with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
        f.write('#!/bin/sh\nprintf "%%s|%%s\\n" "$#" "$*" >> "%s"\n' % calls)
    os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
    v, d, win = start(exe, env=env)
    w, h = x11.window_size(win)
    px, py = max(50, (w - 380) // 2), max(50, (h - 310) // 2)

    x11.click(d, win, w - 14, 12)
    x11.wait_until(lambda: x11.pixels(d, win, px + 60, py + 2, 1, 1)[0] == TITLE_STRIP)
    subprocess.run(["import", "-window", "root", os.path.join(os.getcwd(), "app_e2e_help.png")], check=False)
    if x11.pixels(d, win, px + 60, py + 2, 1, 1)[0] != TITLE_STRIP:
        fail("no title strip at the centred position (%d, %d)" % (px, py))
    if x11.pixels(d, win, px - 3, py + 2, 1, 1)[0] == TITLE_STRIP:
        fail("the page starts left of its centred position")
    bands = blue_bands(d, win, px, py + 20, 380, 400)
    if len(bands) != 3:
        fail("%d link texts on the page, not 3" % len(bands))

    # Moved aside, a second press raises it where it is and opens no other page.
    x11.drag(d, win, px + 60, py + 10, px + 60 - 40, py + 10 + 30)
    x11.wait_until(lambda: x11.pixels(d, win, px + 20, py + 32, 1, 1)[0] == TITLE_STRIP)
    x11.click(d, win, w - 14, 12)
    x11.wait_until(lambda: steady(d, win, 0, 0, w, h // 2))
    if x11.pixels(d, win, px + 20, py + 32, 1, 1)[0] != TITLE_STRIP:
        fail("the page did not stay where it was moved")
    if x11.pixels(d, win, px + 360, py + 2, 1, 1)[0] == TITLE_STRIP:
        fail("a second page opened at the centred position")
    px, py = px - 40, py + 30
    bands = [(r + 30, c - 40) for r, c in bands]

    set_clipboard("")
    for i, (r, c) in enumerate(bands):
        x11.click(d, win, c + 3, r + 4)
        if i < 2:
            x11.wait_until(lambda: os.path.exists(calls) and len(open(calls).read().splitlines()) > i)
    x11.wait_until(lambda: clipboard() == HELP_SUPPORT)
    with open(calls) as f:
        got = f.read().splitlines()
    if got != ["1|" + HELP_DOCS, "1|" + HELP_VIDEO]:
        fail("xdg-open calls %r" % got)
    if clipboard() != HELP_SUPPORT:
        fail("clipboard %r" % clipboard())

    x11.key(d, "x", ["Alt_L"])
    x11.wait_until(lambda: x11.pixels(d, win, px + 20, py + 2, 1, 1)[0] != TITLE_STRIP)
    if x11.pixels(d, win, px + 20, py + 2, 1, 1)[0] == TITLE_STRIP:
        fail("Alt+X left the page open")
    if not answers(d, win, v):
        fail("the program stopped answering")
    if v.close(d, win) != 0:
        fail("exit status")


def png(path, w, h, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * w for _ in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def media_table(exe, path, rows, images):
    """A table of image, file, 3-D object and text columns written by the project's sample tool."""
    tool = os.path.join(os.path.dirname(exe), "dpv_make_sample")
    subprocess.run([tool, path, "media", str(rows), *images], check=True)


def cell_centre(col, row):
    # tab bar 25, info header 30, column headers 26, row labels 35, columns 150, media rows 60
    return 35 + 150 * col + 75, 25 + 30 + 26 + 60 * row + 30


def near(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


PLACEHOLDER = (0xE8, 0xE8, 0xE8)


def s_media(exe, work):
    colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]
    images = []
    for i, c in enumerate(colours):
        images.append(os.path.join(work, "img%d.png" % i))
        png(images[-1], 64, 32, c)
    fifo = os.path.join(work, "pipe.png")
    os.mkfifo(fifo)
    folder = os.path.join(work, "folder.png")
    os.mkdir(folder)
    images += [fifo, folder, os.path.join(work, "missing.png")]
    path = os.path.join(work, "media.dp")
    media_table(exe, path, 6, images)
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    x11.xdnd_drop(d, win, path, w // 2, h // 2)
    v.wait_line("Adding TUI: DF1")
    x11.move(d, win, w - 200, h - 100)

    def cell(row):
        return x11.pixels(d, win, *cell_centre(0, row), 1, 1)[0]

    x11.wait_until(lambda: all(near(cell(r), c) for r, c in enumerate(colours)) and
                   all(near(cell(r), PLACEHOLDER) for r in (3, 4, 5)))
    for row, c in enumerate(colours):
        x, y = cell_centre(0, row)
        got = x11.pixels(d, win, x, y, 1, 1)[0]
        if not near(got, c):
            fail("image cell %d shows %r, not its image's colour %r" % (row, got, c))
    for row in (3, 4, 5):
        x, y = cell_centre(0, row)
        got = x11.pixels(d, win, x, y, 1, 1)[0]
        if not near(got, PLACEHOLDER):
            fail("image cell %d (%s) shows %r, not the placeholder" % (row, images[row], got))
    if not answers(d, win, v):
        fail("the program stopped answering with a FIFO, a folder and a missing file in view")
    # The file cell: its badge, and its path as a tip after the delay.
    x, y = cell_centre(1, 0)
    if (0xF1, 0x19, 0x21) not in x11.pixels(d, win, x - 75, y - 30, 150, 60):
        fail("no PDF badge in the file cell")
    strip = (x + 20, y + 1, 40, 1)
    if all(near(p, (0xFB, 0xFB, 0xFC), 0) for p in x11.pixels(d, win, *strip)):
        fail("a tip is shown before the mouse came")
    x11.move(d, win, x, y)
    x11.wait_until(lambda: all(near(p, (0xFB, 0xFB, 0xFC), 0) for p in x11.pixels(d, win, *strip)))
    if not all(near(p, (0xFB, 0xFB, 0xFC), 0) for p in x11.pixels(d, win, *strip)):
        fail("no path tip over the file cell: %r" % x11.pixels(d, win, *strip)[:4])
    x11.move(d, win, *cell_centre(3, 0))
    x11.wait_until(lambda: not any(near(p, (0xFB, 0xFB, 0xFC), 0) for p in x11.pixels(d, win, *strip)))
    if any(near(p, (0xFB, 0xFB, 0xFC), 0) for p in x11.pixels(d, win, *strip)):
        fail("the tip stays over a text cell")
    if v.close(d, win) != 0:
        fail("exit status")


def s_media_scroll(exe, work):
    images = []
    for i in range(200):
        images.append(os.path.join(work, "i%03d.png" % i))
        png(images[-1], 8, 8, ((i * 37) % 200, (i * 11) % 200, 255 - i))
    path = os.path.join(work, "long.dp")
    media_table(exe, path, 100000, images)
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    tabs = x11.pixels(d, win, 0, 0, w, 25)
    x11.xdnd_drop(d, win, path, w // 2, h // 2)
    v.wait_line("Adding TUI: DF1", 60)
    x11.wait_until(lambda: x11.pixels(d, win, 0, 0, w, 25) != tabs)
    x11.click(d, win, *cell_centre(3, 0))
    for _ in range(30):
        x11.key(d, "Next")
        time.sleep(0.1)
    x11.key(d, "End", ["Control_L"])
    time.sleep(0.5)
    for _ in range(10):
        x11.key(d, "Prior")
        time.sleep(0.1)
    visible = (h - 81) // 60 + 2

    def thumbnails():
        return [x11.pixels(d, win, *cell_centre(0, r), 1, 1)[0] for r in range(visible - 2)]

    x11.wait_until(lambda: any(p not in ((255, 255, 255), PLACEHOLDER) for p in thumbnails()))
    counts = [int(l.split()[-2]) for l in v.lines if "TUI_PipelineBase::UpdateTextures" in l]
    if not counts or max(counts) == 0:
        fail("no thumbnails were uploaded")
    if max(counts) > visible:
        fail("%d images uploaded at once, more than the %d rows in view" % (max(counts), visible))
    shown = thumbnails()
    if not any(p not in ((255, 255, 255), PLACEHOLDER) for p in shown):
        fail("no thumbnail shown after the scroll: %r" % shown)
    if not answers(d, win, v):
        fail("no frames after the scroll")
    if v.close(d, win) != 0:
        fail("exit status")


def s_media_hidden(exe, work):
    """Thumbnails still loading behind another tab keep no core busy, and all show when the tab
    comes back."""
    colours = [(30 + 20 * i, 200 - 15 * i, 60 + 10 * i) for i in range(10)]
    images = []
    for i, c in enumerate(colours):
        images.append(os.path.join(work, "large%d.png" % i))
        png(images[-1], 4000, 4000, c)  # slow to decode whole
    table = os.path.join(work, "media.dp")
    media_table(exe, table, len(images), images)
    other = os.path.join(work, "other.dp")
    write(other, FIXTURE)
    began = time.time()
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    x11.move(d, win, w - 200, h - 100)
    x11.xdnd_drop(d, win, table, w // 2, h // 2)
    v.wait_line("Adding TUI: DF1")
    n = len(v.lines)
    x11.xdnd_drop(d, win, other, w // 2, h // 2)
    v.wait_line("Adding TUI: DP", 60, n)
    # Past the polling of the first seconds after start-up, and past the decodes that were under
    # way when the tab was hidden: those end, and nothing may keep a core busy after them.
    time.sleep(max(0.0, 6.0 - (time.time() - began)))

    def cpu(seconds):
        c0 = x11.cpu_seconds(v.proc.pid)
        time.sleep(seconds)
        return (x11.cpu_seconds(v.proc.pid) - c0) / seconds

    end = time.time() + 60
    while cpu(1.0) > 0.10 and time.time() < end:
        pass
    used = cpu(4.0)
    print("CPU with the table behind another tab: %.1f %% of a core" % (100 * used))
    if used > 0.10:
        fail("%.0f %% of a core used with the table's thumbnails behind another tab" % (100 * used))
    x11.click(d, win, tab_boxes(d, win, 2)[0][0] + 8, 12)

    def cell(row):
        return x11.pixels(d, win, *cell_centre(0, row), 1, 1)[0]

    x11.wait_until(lambda: all(near(cell(r), c) for r, c in enumerate(colours)), 120)
    for row, c in enumerate(colours):
        if not near(cell(row), c):
            fail("image cell %d shows %r, not its image's colour %r" % (row, cell(row), c))
    if v.close(d, win) != 0:
        fail("exit status")


def photo_jpegs(work, count):
    """`count` photo-sized JPEGs of noise, each slow to decode: links to one file, each its own
    thumbnail (they are kept by path)."""
    raw = os.path.join(work, "noise.ppm")
    with open(raw, "wb") as f:
        f.write(b"P6 3000 2000 255\n" + os.urandom(3000 * 2000 * 3))
    first = os.path.join(work, "photo00.jpg")
    subprocess.run(["convert", raw, "-quality", "90", first], check=True)
    os.remove(raw)
    paths = [first]
    for i in range(1, count):
        paths.append(os.path.join(work, "photo%02d.jpg" % i))
        os.link(first, paths[-1])
    return paths


def send_close(win, note_to=None, round_trip=False):
    """WM_DELETE_WINDOW to `win` from a program of its own that then leaves the display: at once,
    or after a round trip (as XCloseDisplay makes one). With `note_to`, the same program next
    sends that window a note: it arrives only if the server carried out the close too."""
    sender = x11.connect()
    # Atoms first: interning is a round trip, which would let the server read the close alone.
    atom = sender.intern_atom
    close = x11.protocol.event.ClientMessage(window=win.id, client_type=atom("WM_PROTOCOLS"),
                                             data=(32, [atom("WM_DELETE_WINDOW"), 0, 0, 0, 0]))
    note = x11.protocol.event.ClientMessage(window=(note_to or win).id, client_type=atom("DPV_CLOSE_SENT"),
                                            data=(32, [0, 0, 0, 0, 0]))
    sender.send_event(win.id, close, event_mask=0)
    if note_to:
        sender.send_event(note_to.id, note, event_mask=0)
    if round_trip:
        sender.sync()
    sender.close()


def s_close_while_decoding(exe, work):
    """A close sent by a program that leaves the display at once, while a table's photos are
    being decoded: the program ends. A busy X server drops the requests of a program that has
    hung up before it read them (it never carries out such a close, for any window): a note the
    sender adds after the close tells; when the server dropped them, the close is sent again
    after a round trip."""
    table = os.path.join(work, "photos.dp")
    media_table(exe, table, 40, photo_jpegs(work, 40))
    v, d, win = start(exe)
    w, h = x11.window_size(win)
    observer = d.screen().root.create_window(0, 0, 1, 1, 0, x11.X.CopyFromParent)
    d.sync()
    x11.move(d, win, w - 200, h - 100)
    x11.xdnd_drop(d, win, table, w // 2, h // 2)
    time.sleep(0.2)  # while the decodes run
    send_close(win, note_to=observer)

    def noted():
        while d.pending_events():
            e = d.next_event()
            if e.type == x11.X.ClientMessage and e.window.id == observer.id:
                return True
        return False

    if not x11.wait_until(noted, 10):
        print("the X server dropped the requests of the program that closed: sent again after a round trip")
        send_close(win, round_trip=True)
    try:
        status = v.proc.wait(60)
    except subprocess.TimeoutExpired:
        v.close(d, win)  # fails the scenario itself when a second close is ignored too
        fail("the program was still up 60 s after a close that reached it; a second close ended it")
    if status != 0:
        fail("exit status %s" % status)


def glfw_windows(d, win):
    """The viewer's window and the other windows GLFW made on its connection (its hidden helper):
    those whose ids share the client part of the window's id."""
    mask = d.display.info.resource_id_mask
    return [w for w in x11._all_windows(d.screen().root) if w.id & ~mask == win.id & ~mask]


def forged_selection_events(d, requestor):
    """What another program on the display can send any window: (name, event maker) pairs, the
    maker taking the window the event goes to."""
    atom = d.intern_atom
    clipboard, utf8, string = atom("CLIPBOARD"), atom("UTF8_STRING"), atom("STRING")
    pairs = atom("DPV_FORGED_PAIRS")
    requestor.change_property(pairs, atom("ATOM_PAIR"), 32, [utf8, atom("DPV_A"), string, atom("DPV_B")])
    root = d.screen().root

    def request(target, prop, who):
        return lambda w: x11.protocol.event.SelectionRequest(time=x11.X.CurrentTime, owner=w, requestor=who,
                                                             selection=clipboard, target=target, property=prop)

    events = []
    for who_name, who in (("our window", requestor), ("the root window", root)):
        events += [("SelectionRequest UTF8_STRING, requestor " + who_name, request(utf8, atom("DPV_A"), who)),
                   ("SelectionRequest STRING, requestor " + who_name, request(string, atom("DPV_A"), who)),
                   ("SelectionRequest MULTIPLE, requestor " + who_name, request(atom("MULTIPLE"), pairs, who))]
    events += [("SelectionClear CLIPBOARD",
                lambda w: x11.protocol.event.SelectionClear(time=x11.X.CurrentTime, window=w, atom=clipboard)),
               ("SelectionNotify UTF8_STRING",
                lambda w: x11.protocol.event.SelectionNotify(time=x11.X.CurrentTime, requestor=w,
                                                             selection=clipboard, target=utf8,
                                                             property=atom("DPV_A")))]
    return events


def forged_drop_answers(d, win, uris):
    """Answers to a drop nobody asked for, as another program sends them after writing a list on
    the viewer's window: (name, event maker) pairs for selections GLFW converts and ones it never
    does, with the property GLFW takes as a finished drop and another, for each list in `uris`."""
    atom = d.intern_atom
    uri_list = atom("text/uri-list")
    selections = ["CLIPBOARD", "PRIMARY", "SECONDARY", "XdndSelection", "DPV_FORGED_SELECTION"]
    events = []
    for what, uri in uris:
        for prop_name in ("XdndSelection", "DPV_FORGED_LIST"):
            for sel_name in selections:
                def make(w, uri=uri, prop=atom(prop_name), sel=atom(sel_name)):
                    win.change_property(prop, uri_list, 8, (uri + "\r\n").encode())
                    return x11.protocol.event.SelectionNotify(time=x11.X.CurrentTime, requestor=win, selection=sel,
                                                              target=uri_list, property=prop)
                events.append(("SelectionNotify %s, property %s, %s" % (sel_name, prop_name, what), make))
    return events


def s_forged_selection(exe, work):
    """Selection requests, clears and notifications that another program sends the window GLFW
    made (or its helper window): the program stays up, answers, opens nothing, and a real drop
    and its copies still work."""
    path = os.path.join(work, "fixture.dp")
    v, d, win, w, h = open_fixture(exe, path)
    if copy_all(d, win, FIXTURE_TEXT) != FIXTURE_TEXT:
        fail("no copy before the forged events")
    requestor = d.screen().root.create_window(0, 0, 1, 1, 0, x11.X.CopyFromParent)
    targets = glfw_windows(d, win)
    if len(targets) < 2:
        fail("GLFW's helper window was not found beside its window: %r" % targets)
    forged = os.path.join(work, "forged.dp")
    write(forged, FIXTURE)
    uris = [("a file's address", "file://" + urllib.parse.quote(forged)),
            ("a long address without a slash", "file://" + "a" * 200000)]
    events = forged_selection_events(d, requestor) + forged_drop_answers(d, win, uris)
    for name, make in events:
        for target in targets:
            n = len(v.lines)
            target.send_event(make(target), event_mask=0)
            d.flush()
            try:
                alive = answers(d, win, v)
            except Exception:  # the window is gone
                alive = False
            if not alive:
                v.proc.wait(10)
                fail("%s sent to window 0x%x: the program ended (exit status %s)" % (name, target.id,
                                                                                      v.proc.poll()))
            opened = [l for l in v.lines[n:] if "Adding TUI" in l or "dropped file" in l]
            if opened:
                fail("%s sent to window 0x%x: the program took it as a drop: %r" % (name, target.id, opened))
    n = len(v.lines)
    if not x11.xdnd_drop(d, win, forged, w // 2, h // 2):
        fail("a real drop was not finished after the forged events")
    v.wait_line("Adding TUI: DP2", 20, n)
    if copy_all(d, win, FIXTURE_TEXT) != FIXTURE_TEXT:
        fail("no copy after the forged events")
    if v.close(d, win) != 0:
        fail("exit status %s" % v.proc.returncode)


SCENARIOS = {"copy_no_memory": s_copy_no_memory, "start_no_memory": s_start_no_memory, "drop_addresses": s_drop_addresses, "early_click": s_early_click, "media": s_media, "media_scroll": s_media_scroll, "help": s_help, "big_copy": s_big_copy, "refused": s_refused, "resize": s_resize, "browse": s_browse, "startup": s_startup, "dx11": s_dx11, "empty_view": s_empty_view, "drop": s_drop,
             "reload": s_reload, "special": s_special, "tabs": s_tabs, "drop_crossed": s_drop_crossed,
             "forged_selection": s_forged_selection, "media_hidden": s_media_hidden,
             "close_while_decoding": s_close_while_decoding}


def main(scenarios=SCENARIOS):
    exe, name = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="dpv-e2e-")
    try:
        scenarios[name](exe, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        for v in VIEWERS:
            if v.alive():
                v.proc.kill()
    for v in VIEWERS:
        v.reader.join(5)
        errors = [l for l in v.lines if v.count_validation and l.startswith("Error: {")]
        if errors:
            fail("validation errors: %r" % errors)
    print("PASS: " + name)


if __name__ == "__main__":
    main()
