#!/usr/bin/python3
"""Drop-to-first-frame of a large file's listing, the listing printer's own time for the same
records, and the program's peak memory per listing character.

Usage (under a display, e.g. scripts/with-xvfb.sh):
  bench/app_drop_first_frame.py <build dir> [records]     (default 1000000 records, about 100 MB)
Writes the file with dpv_make_sample, starts dpviewer, waits for its first frame, drops the file on
its window through XDND and polls the window's pixels until the first record lines appear in the
text area. Then runs bench_app_open's printer benchmark on the same records."""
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


def main():
    build = sys.argv[1]
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    work = tempfile.mkdtemp(prefix="dpv-bench-")
    path = os.path.join(work, "big.dp")
    b.make_sample(build, path, records)
    size = os.path.getsize(path)
    p = b.Program(build)
    try:
        if not p.wait_first_frame():
            print("the window never drew")
            return 1
        base = b.status(p.proc.pid, "VmHWM")
        t0 = p.drop(path)
        if t0 is None:
            print("drop not finished")
            return 1
        took = p.wait_for(p.records_shown, t0)
        if took is None:
            print("no records shown (program %s)" % ("running" if p.alive() else "ended"))
            return 1
        time.sleep(1.0)
        peak = b.status(p.proc.pid, "VmHWM") * 1024
    finally:
        p.close()
        os.remove(path)
        os.rmdir(work)
    chars = listing_chars(records)
    printer = printer_seconds(build, records) if records == 1000000 else None
    print("file: %d records, %.1f MB, %.1f M listing characters" % (records, size / 1e6, chars / 1e6))
    print("drop to first frame with records: %.3f s" % took)
    if printer:
        print("listing printer alone: %.3f s (drop / printer = %.2f)" % (printer, took / printer))
    print("peak memory (VmHWM): %.1f MB (%.1f MB before the drop), %.2f bytes per listing character"
          % (peak / 1e6, base * 1024 / 1e6, peak / chars))
    return 0


if __name__ == "__main__":
    sys.exit(main())
