#!/usr/bin/env bash
# Photographs the main window and a closing message on a virtual display for
# the README: docs/main-dialog.png and docs/closing-message.png.
#
#   tools/take-window-screenshots.sh [win32 build folder, default build/win32]
#
# Needs a built Win32 tree (scripts/test.sh or scripts/run.sh makes one) and
# ImageMagick's import (apt-get install imagemagick).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)
command -v import >/dev/null || { echo "take-window-screenshots: needs import from imagemagick" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/brindlewright-shots.XXXXXX")
xvfb_pid=""
driver_pid=""
cleanup() {
  [ -z "$driver_pid" ] || kill "$driver_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$root/tests/e2e/xvfb.sh"
start_xvfb "$work"
source "$root/scripts/wine-env.sh" "$build"
mkdir -p "$work/cases"
wine "$build/brindlewright_e2e.exe" --pictures "$(winepath -w "$build/Brindlewright.exe")" \
  "$(winepath -w "$root/tests/e2e/data")" "$(winepath -w "$work/cases")" 2>"$work/wine.log" &
driver_pid=$!

# The driver holds each picture until its .done file appears.
for shot in dialog:main-dialog message:closing-message; do
  name=${shot%%:*}
  for _ in $(seq 300); do
    [ -f "$work/cases/$name.ready" ] && break
    kill -0 "$driver_pid" 2>/dev/null || { cat "$work/wine.log" >&2; exit 1; }
    sleep 0.1
  done
  sleep 0.5  # let the window finish drawing
  import -window root -crop "$(cat "$work/cases/$name.ready")" +repage "$root/docs/${shot#*:}.png"
  echo "Wrote docs/${shot#*:}.png"
  touch "$work/cases/$name.done"
done
wait "$driver_pid"
driver_pid=""
timeout 30 wineserver -w || wineserver -k || true
