#!/usr/bin/python3
"""Drop-to-first-frame of a large file's listing, the listing printer's own time for the same
records, and the program's peak memory per listing character.

Usage (under a display, e.g. scripts/with-xvfb.sh):
  bench/app_drop_first_frame.py <build dir> [records]     (default 1000000 records, about 100 MB)
Writes the file with dpv_make_sample, starts dpviewer, waits for its first frame, drops the file on
its window through XDND and polls the window's pixels until the first record lines appear in the
text area; the time runs from the drop message (the drag has entered the window and been accepted
by then, as while a user still holds the button) to that frame. It does so twice, each time in a fresh program: right after the first frame, while the
start-up timed poll still has every drawn frame presented, and once that poll is over, the state a
window is in for the rest of its life. Then runs bench_app_open's printer benchmark on the same
records."""
import json
import os
import subprocess
import sys
import tempfile
import time

import dpv_bench as b


def listing_chars(records):
    """Characters of the viewer's listing of dpv_make_sample's records (one string record each)."""
    total = 0
    for i in range(records):
        value = "x" * 64 + str(i)
        key = "record_%08d" % i
        header = 'Key: "%s", Type: dt_string, Value Size: %d bytes\n' % (key, len(value))
        total += len(header) + 4 + len(value) + 2 + 2
    return total


def printer_seconds(build, records):
    out = subprocess.run([os.path.join(build, "bench", "bench_app_open"),
                          "--benchmark_filter=BM_PrintRecords/%d$" % records, "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    runs = json.loads(out)["benchmarks"]
    return runs[0]["real_time"] / 1000.0 if runs and runs[0]["time_unit"] == "ms" else None


STARTUP_POLL_SECONDS = 5  # the timed poll the program runs after it starts


def drop_once(build, path, settle):
    """Seconds from the drop to the first frame with records, the peak and the before-drop memory
    in bytes, or an error text."""
    p = b.Program(build)
    try:
        if not p.wait_first_frame():
            return "the window never drew"
        if settle:
            time.sleep(settle)
        base = b.status(p.proc.pid, "VmHWM") * 1024
        t0 = p.drop(path)
        if t0 is None:
            return "drop not finished"
        took = p.wait_for(p.records_shown, t0)
        if took is None:
            return "no records shown (program %s)" % ("running" if p.alive() else "ended")
        time.sleep(1.0)
        return took, b.status(p.proc.pid, "VmHWM") * 1024, base
    finally:
        p.close()


def main():
    build = sys.argv[1]
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    work = tempfile.mkdtemp(prefix="dpv-bench-")
    path = os.path.join(work, "big.dp")
    b.make_sample(build, path, records)
    size = os.path.getsize(path)
    runs = []
    try:
        for name, settle in (("right after the first frame", 0), ("after the start-up poll", STARTUP_POLL_SECONDS + 1)):
            got = drop_once(build, path, settle)
            if isinstance(got, str):
                print(got)
                return 1
            runs.append((name,) + got)
    finally:
        os.remove(path)
        os.rmdir(work)
    chars = listing_chars(records)
    printer = printer_seconds(build, records) if records == 1000000 else None
    print("file: %d records, %.1f MB, %.1f M listing characters" % (records, size / 1e6, chars / 1e6))
    if printer:
        print("listing printer alone: %.3f s" % printer)
    for name, took, peak, base in runs:
        ratio = " (drop / printer = %.2f)" % (took / printer) if printer else ""
        print("drop %s to first frame with records: %.3f s%s" % (name, took, ratio))
        print("  peak memory (VmHWM): %.1f MB (%.1f MB before the drop), %.2f bytes per listing character"
              % (peak / 1e6, base / 1e6, peak / chars))
    return 0


if __name__ == "__main__":
    sys.exit(main())
