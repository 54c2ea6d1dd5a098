#!/usr/bin/env bash
# Builds the viewer and starts it on a sample file, which is dropped on its window the way a
# file manager drops it (XDND). Without a display it runs under Xvfb and saves a screenshot to
# screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target dpviewer dpv_make_sample

if [ ! -x build/bin/dpviewer ]; then
  echo "run: the viewer program is not built yet"
  exit 0
fi
sample=build/sample.dp
build/bin/dpv_make_sample "$sample"
drop="/usr/bin/python3 tests/app/support/dpv_x11.py drop"
if [ -n "${DISPLAY:-}" ]; then
  build/bin/dpviewer & pid=$!
  $drop "$sample" || echo "run: could not drop $sample on the window; drop a file on it yourself"
  wait $pid
  exit $?
fi
scripts/with-xvfb.sh bash -c '
  build/bin/dpviewer & pid=$!
  $2 "$1"
  sleep 2
  import -window root screenshot.png
  kill $pid; wait $pid 2>/dev/null
  echo "run: no display, so the viewer ran under Xvfb; screenshot saved to screenshot.png"
' _ "$sample" "$drop"
