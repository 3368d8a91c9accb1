#!/usr/bin/env bash
# Runs the end-to-end cases: the real Brindlewright.exe under Wine, worked by
# tests/e2e/e2e_driver.cpp on a virtual display of its own.
#
#   tests/e2e/run-e2e.sh <win32 build folder> [<Brindlewright.exe> <Wine folder>]
#
# By default the build's own program, in the build's Wine prefix; or another
# program file (the one out of the release's zip), in the prefix of another
# folder. Fails when any case fails. Needs Xvfb and xauth
# (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:?usage: run-e2e.sh <win32 build folder> [<Brindlewright.exe> <Wine folder>]}" && pwd)
program=${2:-$build/Brindlewright.exe}
wine_folder=${3:-$build}

for file in "$program" "$build/brindlewright_e2e.exe"; do
  [ -f "$file" ] || { echo "run-e2e: $file is missing; build the Win32 target first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/brindlewright-e2e.XXXXXX")
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A folder of the tree case that links back up the tree: only the Unix side
# can make one.
mkdir -p "$work/cases/cl start page/lib"
ln -s .. "$work/cases/cl start page/lib/up"

source "$root/tests/e2e/xvfb.sh"
start_xvfb "$work"
echo "Running the end-to-end cases on display $DISPLAY"

source "$root/scripts/wine-env.sh" "$wine_folder"
echo "The program: $(winepath -w "$program")"
mkdir -p "$work/cases"
# What only the Unix side can make: a pipe, and a name that the program's
# code page (Windows-1252) cannot spell.
mkdir -p "$work/cases/cl unix made"
mkfifo "$work/cases/cl unix made/pipe.cpp"
printf '// @function Japanese\n' >"$work/cases/cl unix made/日本.cpp"
# Names as a case-sensitive disk or another system lists them: folders that
# differ in letter case only, names that end in a dot or a space, and a
# file the code page cannot spell beside a source.
names="$work/cases/cl unix names"
mkdir -p "$names/Sub" "$names/sub" "$names/lib" "$names/lib." "$names/lib "
printf '// @function Top\n' >"$names/k.c"
printf '// @function Japanese\n' >"$names/日本.cpp"
printf '// @function UpperX\n' >"$names/Sub/x.c"
printf '// @function LowerX\n' >"$names/sub/x.c"
printf '// @function LowerY\n' >"$names/sub/y.c"
printf '// @function LibA\n' >"$names/lib/a.c"
printf '// @function LibDot\n' >"$names/lib./b.c"
printf '// @function LibSpace\n' >"$names/lib /c.c"
status=0
# The work folder as a Unix path, for the cases that give the program one.
export BRINDLEWRIGHT_E2E_UNIX_WORK="$work/cases"
timeout 240 wine "$build/brindlewright_e2e.exe" \
  "$(winepath -w "$program")" \
  "$(winepath -w "$root/tests/e2e/data")" \
  "$(winepath -w "$work/cases")" 2>"$work/wine.log" || status=$?
if [ "$status" -ne 0 ]; then
  echo "run-e2e: failed; Wine said:" >&2
  grep -v 'FS volume label and serial are not available' "$work/wine.log" >&2 || true
fi
# The SARIF log of the warnings case against the official schema.
if [ "$status" -eq 0 ]; then
  /usr/bin/python3 "$root/tests/sarif/check_sarif.py" "$work/cases/warnings.sarif" \
    "BW103:cl%20warnings/a.c:1" "BW101:cl%20warnings/a.c:3" "BW102:cl%20warnings/a.c:4" \
    "BW104:cl%20warnings/a.c:5" "BW105:cl%20warnings/a.c:5" "BW106:cl%20warnings/a.c:6" || status=$?
fi
# Pages named beyond ASCII, as the program wrote them under Wine, opened in
# a real browser: every link of their index must open its page.
if [ "$status" -eq 0 ]; then
  "$root/tests/browser/follow-example-links.sh" "$work/cases/cl beyond ascii/Brindlewright" || status=$?
fi
# The session's programs end with the driver. After a failure one may still
# be up: end what runs in this prefix, which only we use.
if [ "$status" -ne 0 ]; then
  wine_server_end
else
  wine_server_wait
fi
exit "$status"
