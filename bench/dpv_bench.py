"""What the program-level benchmarks share: starting dpviewer under the current display, waiting
for its first frame, dropping files and reading the process's memory and CPU time."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app", "support"))
import dpv_x11 as x11  # noqa: E402

TITLE = "Tallix Datapack Viewer"
TEXT_TOP = 25 + 35 + 2  # first text line of the viewer: below the tab bar and the file header


def status(pid, key):
    """A /proc/<pid>/status field in kB."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def dark(row):
    return sum(1 for p in row if p[0] < 100 and p[1] < 100 and p[2] < 100)


class Program:
    def __init__(self, build):
        self.proc = subprocess.Popen([os.path.join(build, "bin", "dpviewer")], stdout=subprocess.DEVNULL)
        self.d = x11.connect()
        self.win = x11.find_window(self.d, TITLE)

    def alive(self):
        return self.proc.poll() is None

    def wait_first_frame(self, timeout=120):
        """Until the empty viewer has drawn: its white background fills the text area."""
        t0 = time.monotonic()
        while time.monotonic() - t0 < timeout and self.alive():
            row = x11.pixels(self.d, self.win, 10, TEXT_TOP, 300, 14)
            if sum(1 for p in row if min(p) > 240) > len(row) * 0.9:
                return True
            time.sleep(0.02)
        return False

    def wait_for(self, shown, t0, timeout=600):
        """Polls until shown() holds; returns the seconds since t0, or None."""
        while not shown():
            if not self.alive() or time.monotonic() - t0 > timeout:
                return None
            time.sleep(0.005)
        return time.monotonic() - t0

    def drop(self, path):
        """Drops the file; returns the time the drop message was sent (the drag has entered the
        window and been accepted by then), or None."""
        w, h = x11.window_size(self.win)
        sent = []
        if not x11.xdnd_drop(self.d, self.win, path, w // 2, h // 2, timeout=600,
                             dropping=lambda: sent.append(time.monotonic())):
            return None
        return sent[0]

    def records_shown(self):
        return dark(x11.pixels(self.d, self.win, 10, TEXT_TOP, 300, 14)) > 20

    def idle_cpu(self, seconds):
        c0 = x11.cpu_seconds(self.proc.pid)
        time.sleep(seconds)
        return (x11.cpu_seconds(self.proc.pid) - c0) / seconds

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def make_sample(build, path, records=None):
    args = [os.path.join(build, "bin", "dpv_make_sample"), path] + ([str(records)] if records else [])
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
