#!/usr/bin/env bash
# The SARIF log of a run of the native command line, checked against the
# official schema: a log with results, from a source with warnings of every
# kind, a name beyond ASCII and a folder with a space, and a log with none
# (/W0). Runs from any folder.
#
#   tests/sarif/sarif-schema.sh <brindlewright_native>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/brindlewright-sarif.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/src dir"
printf '// @param early\n// @function F\n// @returns r\n/*! @abstract A */\n\t.type f,@function\n' >"$work/src dir/a.c"
printf '// see @function Stra\xc3\x9fe\n' >"$work/src dir/"$'caf\xc3\xa9.c'
cd "$work"
status=0
"$program" /q /SARIF:with.sarif "src dir" >report.txt || status=$?
[ "$status" -eq 0 ] || { echo "sarif-schema: exit code $status"; cat report.txt; exit 1; }
/usr/bin/python3 "$here/check_sarif.py" with.sarif \
  "BW103:src%20dir/a.c:1" "BW101:src%20dir/a.c:3" "BW102:src%20dir/a.c:4" "BW104:src%20dir/a.c:5" \
  "BW105:src%20dir/a.c:5" "BW105:src%20dir/caf%C3%A9.c:1"
"$program" /q /W0 /SARIF:none.sarif "src dir" >/dev/null
/usr/bin/python3 "$here/check_sarif.py" none.sarif
