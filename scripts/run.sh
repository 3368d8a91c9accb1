#!/usr/bin/env bash
# Builds Brindlewright.exe for Win32 (installing what is missing) and starts it
# under Wine on the current display, in a Wine prefix of its own whose windows
# the desktop's window manager frames.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/win32"

"$root/scripts/install-deps.sh"

echo "== Building Brindlewright.exe"
source "$root/scripts/configure-win32.sh"
configure_win32 "$root" "$build"
cmake --build "$build" -j "$(nproc)" --target Brindlewright

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<'TEXT'
No display: DISPLAY is not set, so there is nowhere to show the window.
Run this from a desktop session, over ssh -X, or on a virtual display:
    xvfb-run -a scripts/run.sh
TEXT
  exit 1
fi

source "$root/scripts/wine-env.sh" "$build" desktop
echo "== Starting Brindlewright.exe on display $DISPLAY"
exec wine "$build/Brindlewright.exe"
