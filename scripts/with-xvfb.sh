#!/usr/bin/env bash
# Runs a command on its own Xvfb display with lavapipe as the only Vulkan driver and a
# private XDG_RUNTIME_DIR; stops the server afterwards. Usage: with-xvfb.sh cmd [args...]
set -u
rt=$(mktemp -d /tmp/dpv-xdg.XXXXXX)
chmod 700 "$rt"
export XDG_RUNTIME_DIR="$rt"

icd=""
for f in /usr/share/vulkan/icd.d/lvp_icd.json /usr/share/vulkan/icd.d/lvp_icd.x86_64.json; do
  [ -f "$f" ] && { icd=$f; break; }
done
[ -n "$icd" ] && export VK_ICD_FILENAMES="$icd" VK_DRIVER_FILES="$icd"
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"

exec 3>"$rt/display"
Xvfb -displayfd 3 -screen 0 "${DPV_XVFB_SCREEN:-1600x1000x24}" -nolisten tcp -noreset >"$rt/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
  [ -s "$rt/display" ] && break
  sleep 0.05
done
if [ ! -s "$rt/display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$rt/xvfb.log" >&2
  kill "$xvfb_pid" 2>/dev/null
  rm -rf "$rt"
  exit 1
fi
export DISPLAY=":$(head -n1 "$rt/display")"

"$@"
rc=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
rm -rf "$rt"
exit $rc
