#!/usr/bin/python3
"""Drop-to-first-frame of a large file and the program's peak memory while showing it.

Usage (under a display, e.g. scripts/with-xvfb.sh):
  bench/app_drop_first_frame.py <build dir> [records]     (default 1000000 records, about 100 MB)
Writes the file with dpv_make_sample, starts dpviewer, drops the file on its window through XDND
and polls the window's pixels until the first record lines appear in the text area. Prints the
time from the drop to that frame, the peak resident memory (VmHWM) and the idle CPU use."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app", "support"))
import dpv_x11 as x11  # noqa: E402


def status(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])  # kB
    return 0


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def text_shown(d, win):
    # The text area starts 35 below the tab bar's top edge + 25; its first line is dark glyphs.
    row = x11.pixels(d, win, 10, 25 + 35 + 2, 300, 14)
    return sum(1 for p in row if p[0] < 100 and p[1] < 100 and p[2] < 100) > 20


def main():
    build = sys.argv[1]
    records = sys.argv[2] if len(sys.argv) > 2 else "1000000"
    work = tempfile.mkdtemp(prefix="dpv-bench-")
    path = os.path.join(work, "big.dp")
    subprocess.run([os.path.join(build, "bin", "dpv_make_sample"), path, records], check=True)
    size = os.path.getsize(path)
    proc = subprocess.Popen([os.path.join(build, "bin", "dpviewer")], stdout=subprocess.DEVNULL)
    try:
        d = x11.connect()
        win = x11.find_window(d, "Tallix Datapack Viewer")
        time.sleep(1.0)
        base = status(proc.pid, "VmHWM")
        w, h = x11.window_size(win)
        t0 = time.monotonic()
        if not x11.xdnd_drop(d, win, path, w // 2, h // 2, timeout=600):
            print("drop not finished")
            return 1
        while not text_shown(d, win):
            if proc.poll() is not None:
                print("the program ended (status %s)" % proc.returncode)
                return 1
            if time.monotonic() - t0 > 600:
                print("no records shown after 600 s")
                return 1
            time.sleep(0.01)
        t1 = time.monotonic()
        time.sleep(1.0)
        c0 = cpu_seconds(proc.pid)
        time.sleep(5.0)
        idle = (cpu_seconds(proc.pid) - c0) / 5.0
        print("file: %s records, %.1f MB" % (records, size / 1e6))
        print("drop to first frame with records: %.3f s" % (t1 - t0))
        print("peak memory (VmHWM): %.1f MB (%.1f MB before the drop)" % (status(proc.pid, "VmHWM") / 1024,
                                                                          base / 1024))
        print("idle CPU after loading: %.1f %% of one core" % (idle * 100))
    finally:
        proc.terminate()
        proc.wait()
        os.remove(path)
        os.rmdir(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
