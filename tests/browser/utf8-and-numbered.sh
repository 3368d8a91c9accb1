#!/usr/bin/env bash
# A UTF-8 source and a code page 1252 source with the same names, and a
# method documented in three headers: /s over them, then every page is on
# disk (none replaced), the UTF-8 pages begin with the byte order mark, and
# headless Chromium reads the pages, the indexes, the start page and the
# list of functions with every name as the source spells it and every link
# open, from disk and from a web server (tests/browser/utf8_and_numbered.py).
#
#   tests/browser/utf8-and-numbered.sh <native build folder>
#   tests/browser/utf8-and-numbered.sh --wine <win32 build folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tree-run.sh" "$@"
work=$(mktemp -d "${TMPDIR:-/tmp}/brindlewright-utf8.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$root/scripts/failures.sh"

top="$work/the tree"
mkdir -p "$top/letters" "$top/kern"
printf '// @function Overview\n// @description the top\n' >"$top/top.c"
# The same two names in UTF-8 and in code page 1252; ß, ü and 日本語.
printf '// @function Stra\xc3\x9fe\n// @description Gr\xc3\xbc\xc3\x9fe aus \xe6\x97\xa5\xe6\x9c\xac\n' >"$top/letters/utf8.cpp"
printf '// @function \xe6\x97\xa5\xe6\x9c\xac::\xe8\xaa\x9e\n// @param \xc3\xbc: a letter\n' >>"$top/letters/utf8.cpp"
printf '// @function Stra\xdfe\n// @description f\xfcr alle\n' >"$top/letters/ansi.cpp"
for class in OSArray OSDictionary OSSet; do
  printf '// @function isEqualTo\n// @description of %s\n' "$class" >"$top/kern/$class.h"
done

document_tree "$top"
grep -q 'pages written: 7, output folders: 3, pages not written: 0' <<<"$report" || fail "the report says: $report"
pages=$(find "$top" -path '*/Brindlewright/*.html' | wc -l)
[ "$pages" -eq 7 ] || fail "$pages pages on disk, not 7"
# A UTF-8 page begins with the mark, the others as before.
mark=$(printf '\xef\xbb\xbf')
for page in "$top/kern/Brindlewright/isEqualTo (2).html" "$top/letters/Brindlewright/$(printf '\xe6\x97\xa5\xe6\x9c\xac__\xe8\xaa\x9e').html"; do
  [ -f "$page" ] || { fail "no page $page"; continue; }
done
head -c 3 "$top/letters/Brindlewright/$(printf '\xe6\x97\xa5\xe6\x9c\xac__\xe8\xaa\x9e').html" | grep -q "^$mark" ||
  fail "the UTF-8 page does not begin with the byte order mark"
head -c 6 "$top/kern/Brindlewright/isEqualTo.html" | grep -q '^<html>' || fail "an ASCII page is not as before"

# Debian's Python, which has Debian's selenium.
/usr/bin/python3 "$root/tests/browser/utf8_and_numbered.py" "$top" || failures=$((failures + 1))
[ "$failures" -eq 0 ]
