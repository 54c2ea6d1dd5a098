#!/usr/bin/python3
"""CPU the program uses while nothing happens, over 20 s with a listing shown and over 20 s with
a grid shown.

Usage (under a display, e.g. scripts/with-xvfb.sh): bench/app_idle_cpu.py <build dir> [seconds]"""
import os
import sys
import tempfile
import time

import dpv_bench as b


def main():
    build = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    work = tempfile.mkdtemp(prefix="dpv-bench-")
    listing = os.path.join(work, "listing.dp")  # records only: shown as a listing
    table = os.path.join(work, "table.dp")  # the sample with its table: shown as a grid
    b.make_sample(build, listing, 1000)
    b.make_sample(build, table)
    p = b.Program(build)
    try:
        if not p.wait_first_frame():
            print("the window never drew")
            return 1
        for name, path in (("listing", listing), ("grid", table)):
            t0 = p.drop(path)
            if t0 is None or p.wait_for(p.records_shown, t0, timeout=60) is None:
                print("the %s was not shown" % name)
                return 1
            # Past the polling the program does for a few seconds after it starts.
            time.sleep(6.0)
            print("idle CPU over %.0f s with a %s shown: %.2f %% of one core"
                  % (seconds, name, 100 * p.idle_cpu(seconds)))
    finally:
        p.close()
        for f in (listing, table):
            os.remove(f)
        os.rmdir(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
