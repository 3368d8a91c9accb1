#!/usr/bin/env bash
# Makes a tree of sources with names that must not run as script, runs the
# program over it with /s, and drives its list of functions and the start
# page's box in headless Chromium (tests/browser/functions_page.py).
#
#   tests/browser/functions-page.sh <native build folder>
#   tests/browser/functions-page.sh --wine <win32 build folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tree-run.sh" "$@"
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

document_tree "$top"
# Debian's Python, which has Debian's selenium.
/usr/bin/python3 "$root/tests/browser/functions_page.py" "$top"
