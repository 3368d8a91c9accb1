#!/usr/bin/env bash
# Makes a tree of sources with names that must not run as script, runs the
# program over it with /s, and drives its list of functions and the start
# page's box in headless Chromium (tests/browser/functions_page.py).
#
#   tests/browser/functions-page.sh <native build folder>
#   tests/browser/functions-page.sh --wine <win32 build folder>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine=false
if [ "${1:-}" = --wine ]; then
  wine=true
  shift
fi
build=$(cd "${1:?usage: functions-page.sh [--wine] <build folder>}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/brindlewright-functions.XXXXXX")
trap 'rm -rf "$work"' EXIT

top="$work/the tree"
source_with() {  # path below the top, function names
  local path="$top/$1" name
  shift
  mkdir -p "$(dirname "$path")"
  for name in "$@"; do printf '// @function %s\n// @description of %s\n' "$name" "$name"; done >"$path"
}
source_with "top.c" Overview Widen
source_with "lib/list.c" ListInsert ListRemove 'CList::Add' '</script><script>alert(1)</script>'
source_with "lib/sub dir/more.c" ListInsert Wider '"; alert(1); "'
source_with "R&D/r.c" Research 'operator<<'
for i in $(seq -w 0 23); do source_with "wide/w$i/w.c" "Wide$i" "Side$i"; done

if $wine; then
  source "$root/scripts/wine-env.sh" "$build"
  report=$(wine "$build/Brindlewright.exe" /q /s "$(winepath -w "$top")" 2>/dev/null) || status=$?
else
  report=$("$build/brindlewright_native" /q /s "$top") || status=$?
fi
if [ "${status:-0}" -ne 0 ] || ! grep -q '^index: ' <<<"$report"; then
  echo "FAIL: the run over the tree gave exit code ${status:-0} and:" >&2
  echo "$report" >&2
  exit 1
fi
# Debian's Python, which has Debian's selenium.
/usr/bin/python3 "$root/tests/browser/functions_page.py" "$top"
