#!/usr/bin/env bash
# Renders the example index and one example page with headless Chromium into
# docs/, for the README. Needs Debian's chromium; no test depends on it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT

# Chromium will not start as root with its sandbox on; users run it as themselves.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)

shoot() {  # shoot <page in examples/Brindlewright> <png in docs> <width,height>
  echo "Rendering $1 into docs/$2"
  chromium --headless "${sandbox[@]}" --disable-gpu --no-first-run --disable-background-networking \
           --disable-component-update --disable-sync --user-data-dir="$profile" \
           --hide-scrollbars --window-size="$3" --screenshot="$root/docs/$2" \
           "file://$root/examples/Brindlewright/$1" 2>/dev/null
}

mkdir -p "$root/docs"
shoot index.htm example-index.png 640,150
shoot Ring__Push.html example-page.png 640,290
