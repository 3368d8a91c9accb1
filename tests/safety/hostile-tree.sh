#!/usr/bin/env bash
# What a run promises, tried as a user with a hostile or unlucky tree would:
#
# 1. Nothing written through a link. After /s over a tree, an output folder
#    made a symbolic link to a folder outside, an index and a page made links
#    to a file outside, a page made a named pipe: the next /s writes nothing
#    outside the tree, tells each (with exit code 1), and does not hang.
# 2. Two runs at once over one folder, whose pages differ in letter case
#    only (case twins: one file where letter case is ignored): each leaves
#    whole files, and every link of the index names a file as it is spelt on
#    disk.
# 3. Runs killed at random moments over a tree written before: after each
#    kill every page and index of the tree is a whole earlier file or a whole
#    new one. Killed as they write a tree afresh: every index is whole (a new
#    page, made in place, may be cut short). The next run leaves no
#    temporary behind.
#
#   tests/safety/hostile-tree.sh <native build folder> [KILLS]
#   tests/safety/hostile-tree.sh --wine <win32 build folder> [KILLS]
#
# The first runs brindlewright_native, the second Brindlewright.exe under
# Wine (whose Unix links look like plain files to the program's calls).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine=false
if [ "${1:-}" = --wine ]; then
  wine=true
  shift
fi
build=$(cd "${1:?usage: hostile-tree.sh [--wine] <build folder> [KILLS]}" && pwd)
kills=${2:-12}
work=$(mktemp -d "${TMPDIR:-/tmp}/brindlewright safety.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

if $wine; then
  source "$root/scripts/wine-env.sh" "$build"
  wineserver -p >/dev/null 2>&1 || true
  trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
  program=(wine "$build/Brindlewright.exe")
  path_of() { winepath -w "$1" 2>/dev/null; }
else
  program=("$build/brindlewright_native")
  path_of() { printf '%s' "$1"; }
fi
# Runs the program quietly over paths (Unix paths, handed on as it takes
# them); its report into $report, its exit code into $status.
run() {
  local paths=() path
  for path in "$@"; do
    case $path in /s) paths+=("$path") ;; *) paths+=("$(path_of "$path")") ;; esac
  done
  status=0
  report=$("${program[@]}" /q "${paths[@]}" 2>/dev/null | tr -d '\r') || status=$?
}
# The report's path of an output folder below the top, as the program spells it.
shown() { if $wine; then path_of "$1"; else printf '%s' "${1%/*}\\${1##*/}"; fi; }
expect_line() { grep -qxF "$1" <<<"$report" || fail "no line \"$1\" in: $report"; }
tagged() {  # file, function names
  local file=$1 name
  shift
  mkdir -p "$(dirname "$file")"
  for name in "$@"; do printf '// @function %s\n// @description %s\n' "$name" "${text:-first}"; done >"$file"
}

echo "== 1. Nothing written through a link, a junction or a pipe"
top="$work/top"
outside="$work/outside"
mkdir -p "$outside"
printf 'the user notes\n' >"$outside/Notes.html"
printf 'the user secret\n' >"$outside/secret.txt"
tagged "$top/t.c" Notes Plain
tagged "$top/sub/s.c" Sub Piped
tagged "$top/other/o.c" Other
run /s "$top"
[ "$status" -eq 0 ] || fail "the first /s gave $status: $report"
rm -rf "$top/Brindlewright"
ln -s "$outside" "$top/Brindlewright"
rm "$top/sub/Brindlewright/index.htm" "$top/sub/Brindlewright/Piped.html"
ln -s "$outside/secret.txt" "$top/sub/Brindlewright/index.htm"
mkfifo "$top/sub/Brindlewright/Piped.html"
ln -sf "$outside/secret.txt" "$top/other/Brindlewright/Other.html"
before=$(cd "$outside" && sha256sum -- * | sort)
run /s "$top"
after=$(cd "$outside" && sha256sum -- * | sort)
[ "$before" = "$after" ] || fail "a file outside the tree changed"
[ "$(ls "$outside" | wc -l)" -eq 2 ] || fail "a file was made outside the tree: $(ls "$outside")"
[ "$status" -eq 1 ] || fail "/s over links gave exit code $status"
expect_line "not written: $(shown "$top/Brindlewright") (a link)"
expect_line "not written: $(shown "$top/sub/Brindlewright")\\index.htm (a link)"
expect_line "not written: $(shown "$top/sub/Brindlewright")\\Piped.html (a pipe or a device)"
expect_line "not written: $(shown "$top/other/Brindlewright")\\Other.html (a link)"
[ -p "$top/sub/Brindlewright/Piped.html" ] && [ -L "$top/other/Brindlewright/Other.html" ] ||
  fail "a link or a pipe was not left as it was"
grep -q '<b>Sub</b>' "$top/sub/Brindlewright/Sub.html" || fail "the page beside the pipe was not written"

echo "== 2. Two runs at once over case twins"
twins="$work/twins"
for round in 1 2 3 4 5; do
  rm -rf "$twins"
  text="from upper" tagged "$twins/upper.c" Twice Upper
  text="from lower" tagged "$twins/lower.c" twice Lower
  paths_upper=("$(path_of "$twins/upper.c")")
  paths_lower=("$(path_of "$twins/lower.c")")
  "${program[@]}" /q "${paths_upper[@]}" >/dev/null 2>&1 &
  first=$!
  "${program[@]}" /q "${paths_lower[@]}" >/dev/null 2>&1 &
  second=$!
  wait "$first" || true
  wait "$second" || true
  # Every link of the index names a file as the disk spells it, and every
  # file is whole.
  index="$twins/Brindlewright/index.htm"
  [ -f "$index" ] || { fail "round $round: no index"; continue; }
  for link in $(grep -o 'href="[^"]*"' "$index" | sed 's/^href="//; s/"$//'); do
    [ -f "$twins/Brindlewright/$link" ] || fail "round $round: the index links $link, which is not on disk as spelt"
  done
  for file in "$twins/Brindlewright"/*; do
    tail -c 9 "$file" | grep -q '</html>' || fail "round $round: $file is not whole"
  done
  if ls "$twins/Brindlewright" | grep -q '^~brindlewright-'; then fail "round $round: a temporary was left"; fi
done

echo "== 3. $kills runs killed at random moments"
tree="$work/killed"
make_tree() {  # the text of every page
  local folder
  for folder in $(seq -w 1 40); do
    text=$1 tagged "$tree/f$folder/a.c" $(seq -f "F${folder}_%g" 1 25)
  done
  text=$1 tagged "$tree/top.c" Top
}
# Each version's whole files, by their paths below the tree.
snapshot() { (cd "$tree" && find . -path '*/Brindlewright/*' -type f -not -name '~brindlewright-*' -exec sha256sum {} +) | sort >"$work/$1"; }
make_tree first
run /s "$tree"
snapshot first.sums
make_tree second
start=$(date +%s.%N)
run /s "$tree"
took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {print b - a}')
snapshot second.sums
whole=$(cat "$work/first.sums" "$work/second.sums" | sort -u)
for ((kill = 1; kill <= kills; ++kill)); do
  make_tree $([ $((kill % 2)) -eq 0 ] && echo first || echo second)
  "${program[@]}" /q /s "$(path_of "$tree")" >/dev/null 2>&1 &
  victim=$!
  sleep "$(awk -v t="$took" -v r="$RANDOM" 'BEGIN {printf "%.3f", t * r / 32768}')"
  kill -9 "$victim" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  # Every page and index is a whole file of one version or the other.
  (cd "$tree" && find . -path '*/Brindlewright/*' -type f -not -name '~brindlewright-*' -exec sha256sum {} +) |
    sort >"$work/now.sums"
  torn=$(comm -23 "$work/now.sums" <(sort -u <<<"$whole") | wc -l)
  [ "$torn" -eq 0 ] || fail "kill $kill: $torn files are neither whole first nor whole second: $(comm -23 "$work/now.sums" <(sort -u <<<"$whole") | head -3)"
  missing=$(awk '{print $2}' "$work/first.sums" | while read -r f; do [ -f "$tree/$f" ] || echo "$f"; done | wc -l)
  [ "$missing" -eq 0 ] || fail "kill $kill: $missing files are gone"
done
# Killed as it writes a tree afresh: a page that had no earlier file may be
# cut short (it is made in place), but every index is whole.
for ((kill = 1; kill <= kills / 2; ++kill)); do
  find "$tree" -name Brindlewright -type d -prune -exec rm -rf {} +
  "${program[@]}" /q /s "$(path_of "$tree")" >/dev/null 2>&1 &
  victim=$!
  sleep "$(awk -v t="$took" -v r="$RANDOM" 'BEGIN {printf "%.3f", t * r / 32768}')"
  kill -9 "$victim" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  while read -r index; do
    tail -c 27 "$index" | grep -q '</body>' || fail "fresh kill $kill: $index is not whole"
  done < <(find "$tree" -name index.htm -path '*/Brindlewright/*')
done
left=$(find "$tree" -name '~brindlewright-*' | wc -l)
# A new Wine server gives its processes the ids of the killed ones again:
# the next run must still know their temporaries for leftovers.
$wine && { wineserver -k >/dev/null 2>&1 || true; }
run /s "$tree"
[ "$status" -eq 0 ] || fail "the run after the kills gave $status: $report"
[ -z "$(find "$tree" -name '~brindlewright-*')" ] || fail "a temporary survived the next run"
echo "   $left temporaries left by the killed runs, none after the next run"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "All safety checks passed$($wine && echo ' under Wine')."
