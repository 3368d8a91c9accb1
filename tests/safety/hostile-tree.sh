#!/usr/bin/env bash
# What a run promises, tried as a user with a hostile or unlucky tree would:
#
#  1. Nothing written through a link. After /s over a tree, an output folder
#     made a symbolic link to a folder outside (holding a functions.lock of
#     the user's), an index and a page made links to a file outside, a page
#     made a named pipe: the next /s writes nothing outside the tree, tells
#     each (with exit code 1), and does not hang.
#  2. Two runs at once over one folder, whose pages differ in letter case
#     only (case twins: one file where letter case is ignored): each leaves
#     whole files, and every link of the index names a file as it is spelt on
#     disk.
#  3. Runs killed at random moments over a tree written before: after each
#     kill every page and index of the tree is a whole earlier file or a whole
#     new one. Killed as they write a tree afresh: every index is whole (a new
#     page, made in place, may be cut short). The next run leaves no
#     temporary behind.
#  4. A link named like a temporary of a process that is gone, to a file
#     outside: neither it nor the file is removed.
#  5. Names that hold "\" (a folder "..\victim", a file "..\x.c"): not
#     walked, not read, told; the folder beside the tree is untouched.
#  6. An index shipped in a downloaded repository whose link up climbs to the
#     user's own start page above it: that start page and its list stay.
#  7. A functions.lock that no live run holds is taken over; a folder of that
#     name is told at once.
#  8. A functions.htm cut short: told as torn, and the new list keeps every
#     entry the cut one still held whole.
#  9. Sources named like devices (aux.c, con.h, ...), and folders (CON, COM1):
#     read and written as any other.
# 10. Folders swapped again and again for links to a folder outside (an
#     output folder, and a source folder) while runs go on: nothing outside
#     changes, and nothing of the sources outside (neither their bytes nor
#     their names) reaches a page, an index, the list or the report.
# 11. Natively: Ctrl+C (SIGINT) early in a /s over a big tree keeps every
#     entry of the list; a file size limit (ulimit -f) fails the pages that
#     pass it as a full disk, with a report.
# 12. A power cut: the disk image of a loop-mounted ext4 (noauto_da_alloc,
#     which leaves a file's bytes unwritten past its rename) taken once the
#     renames of a /s that replaced every file reached it: every file that
#     was there before is the earlier or the new file. Needs root and loop
#     devices; where the machine refuses the mount, that case says so and
#     is skipped.
# 13. At a moment the test chooses, with strace at a system call of the
#     program's: held still at its first read of a source, which it reads
#     through the folder it opened, while that folder is swapped for a link
#     to a copy of it outside (nothing outside changes, the output folder
#     is told as a link); a full disk for the first write of a page, which is written
#     again alone, whole, once no other writer is at work (with page writer
#     threads, that is more than one processor); natively, Ctrl+C within a
#     source (the open page ends whole, the next is not begun), after a
#     source (the next source is not begun, and its entries stay in the
#     list) and after a folder (the next folder is not begun: a file named
#     in it and gone is not even looked for).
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
source "$root/scripts/failures.sh"

if $wine; then
  source "$root/scripts/wine-env.sh" "$build"
  wine_server_up
  trap 'wine_server_end; rm -rf "$work"' EXIT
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
printf 'the user lock\n' >"$outside/functions.lock"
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
[ "$(ls "$outside" | wc -l)" -eq 3 ] || fail "a file was made outside the tree: $(ls "$outside")"
[ "$status" -eq 1 ] || fail "/s over links gave exit code $status"
expect_line "not written: $(shown "$top/Brindlewright") (a link)"
expect_line "not written: $(shown "$top/Brindlewright")\\index.htm (a link)"
expect_line "not written: $(shown "$top/Brindlewright")\\functions.htm (a link)"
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
# Each version's whole files, by their paths below the tree: the pages, the
# indexes and the list. Neither a killed run's temporaries (the next run
# removes them) nor its functions.lock (the next run takes it over) are.
sums_of_files() { (cd "$tree" && find . -path '*/Brindlewright/*' -type f -not -name '~brindlewright-*' -not -name functions.lock -exec sha256sum {} +) | sort; }
snapshot() { sums_of_files >"$work/$1"; }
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
  sums_of_files >"$work/now.sums"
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
$wine && wine_server_end
run /s "$tree"
[ "$status" -eq 0 ] || fail "the run after the kills gave $status: $report"
[ -z "$(find "$tree" -name '~brindlewright-*')" ] || fail "a temporary survived the next run"
echo "   $left temporaries left by the killed runs, none after the next run"

# Each file below a folder with its checksum, by its path below it: what
# must not change.
sums() { (cd "$1" && find . -type f -exec sha256sum {} + | sort); }
listing() { (cd "$1" && find . | sort); }

echo "== 4. A planted temporary that is a link"
planted="$work/planted"
tagged "$planted/p.c" P
run "$planted/p.c"
printf 'the user file\n' >"$outside/victim.txt"
ln -s "$outside/victim.txt" "$planted/Brindlewright/~brindlewright-99999-1-1.tmp"
run "$planted/p.c"
[ "$status" -eq 0 ] || fail "a run beside a planted link gave $status: $report"
[ "$(cat "$outside/victim.txt" 2>/dev/null)" = "the user file" ] || fail "the file a planted temporary leads to is gone"
[ -L "$planted/Brindlewright/~brindlewright-99999-1-1.tmp" ] || fail "the planted link was removed"

echo '== 5. Names that hold "\"'
hostile="$work/hostile"
tagged "$hostile/tree/lib/l.c" L
tagged "$hostile/victim/v.c" V
tagged "$hostile/victim/sub/s.c" VS
tagged "$hostile/evil.c" Evil
run /s "$hostile/victim"
victim_before=$(sums "$hostile/victim")
tagged "$hostile/tree/..\\victim/x.c" Planted
tagged "$hostile/tree/..\\evil.c" Planted
run /s "$hostile/tree"
[ "$victim_before" = "$(sums "$hostile/victim")" ] || fail 'the folder beside the tree changed through "..\victim"'
[ ! -e "$hostile/Brindlewright" ] || fail 'an output folder was made beside the tree'
[ "$status" -eq 1 ] || fail "names with backslashes gave exit code $status: $report"
grep -qF '\..\victim (the name holds "\")' <<<"$report" || fail "the folder ..\\victim was not told: $report"
grep -qF '\..\evil.c (the name holds "\")' <<<"$report" || fail "the file ..\\evil.c was not told: $report"

echo "== 6. A shipped index that climbs to a start page of the user's own"
shipped="$work/shipped"
tagged "$shipped/work/own/o.c" Own
tagged "$shipped/made/a/b/c/m.c" Made
run /s "$shipped/work"
run /s "$shipped/made"
own_before=$(sums "$shipped/work/Brindlewright")
tagged "$shipped/work/dl/x/repo/r.c" Repo
mkdir -p "$shipped/work/dl/x/repo/Brindlewright"
cp "$shipped/made/a/b/c/Brindlewright/index.htm" "$shipped/work/dl/x/repo/Brindlewright/index.htm"
run /s "$shipped/work/dl/x/repo"
[ "$status" -eq 0 ] || fail "/s over a repository with a shipped index gave $status: $report"
[ "$own_before" = "$(sums "$shipped/work/Brindlewright")" ] || fail "the user's start page or list above the repository changed"
grep -q '>Repo</a>' "$shipped/work/dl/x/repo/Brindlewright/functions.htm" 2>/dev/null ||
  fail "the repository did not get a list of its own"

echo "== 7. A stale functions.lock"
stale="$work/stale"
tagged "$stale/lib/l.c" L
run /s "$stale"
: >"$stale/Brindlewright/functions.lock"
tagged "$stale/lib/l.c" L Later
run "$stale/lib/l.c"
[ "$status" -eq 0 ] || fail "a run beside an empty functions.lock gave $status: $report"
grep -q '>Later</a>' "$stale/Brindlewright/functions.htm" || fail "the list was not rewritten past a stale lock"
[ ! -e "$stale/Brindlewright/functions.lock" ] || fail "the lock taken over was left behind"
rm -f "$stale/Brindlewright/functions.lock"
mkdir "$stale/Brindlewright/functions.lock"
run "$stale/lib/l.c"
[ "$status" -eq 1 ] || fail "a folder named functions.lock gave exit code $status"
expect_line "not written: $(shown "$stale/Brindlewright")\\functions.htm (functions.lock is a folder)"

echo "== 8. A list of functions cut short"
cut="$work/cut"
for folder in $(seq -w 1 30); do tagged "$cut/f$folder/a.c" $(seq -f "C${folder}_%g" 1 40); done
run /s "$cut"
truncate -s 60000 "$cut/Brindlewright/functions.htm"
whole=$(tr -d '\r' <"$cut/Brindlewright/functions.htm" | sed -n 's/^<a href=[^>]*>\([^<]*\)<\/a> .*<\/a>$/\1/p')
text=again tagged "$cut/f30/a.c" $(seq -f "C30_%g" 1 40)
run "$cut/f30/a.c"
[ "$status" -eq 1 ] || fail "a run over a cut-short list gave exit code $status"
expect_line "torn: $(shown "$cut/Brindlewright")\\functions.htm (run /s over the top of the tree to list its functions again)"
lost=0
for name in $whole; do grep -q ">$name</a>" "$cut/Brindlewright/functions.htm" || lost=$((lost + 1)); done
[ "$lost" -eq 0 ] || fail "the new list lost $lost of the entries the cut one held whole"
[ "$(grep -c '>C30_' "$cut/Brindlewright/functions.htm")" -eq 40 ] || fail "the folder run is not in the new list"

echo "== 9. Sources and folders named like devices"
devices="$work/devices"
names=(aux.c con.h nul.cpp prn.c com1.c lpt1.h other.c CON/in.c COM1/in.c 'CONOUT$/in.c')
for ((i = 0; i < ${#names[@]}; ++i)); do tagged "$devices/${names[i]}" "Dev$i"; done
run /s "$devices"
[ "$status" -eq 0 ] || fail "/s over device names gave $status: $report"
expect_line "pages written: ${#names[@]}, output folders: 4, pages not written: 0, files not read: 0"
for ((i = 0; i < ${#names[@]}; ++i)); do
  folder=$(dirname "$devices/${names[i]}")
  [ -f "$folder/Brindlewright/Dev$i.html" ] || fail "no page for ${names[i]}"
done

echo "== 10. Folders swapped for links while runs go on"
swap="$work/swap"
elsewhere="$work/elsewhere"
swap_pages() { [ "$1" -eq 1 ] && echo 400 || echo 60; }  # the swapped output folder's run takes longest
sources_of_s2=$(seq -s ' ' -f 'x%g' 1 100)  # a run opens each in turn: each open may meet the link
for folder in 1 3 4 5 6; do tagged "$swap/s$folder/a.c" $(seq -f "S${folder}_%g" 1 "$(swap_pages $folder)"); done
for source in $sources_of_s2; do tagged "$swap/s2/$source.c" $(seq -f "S2${source}_%g" 1 5); done
mkdir -p "$swap/Brindlewright"
run /s "$swap"
# What a swapped folder leads to: files of every name the runs write; and
# sources of the names the tree's sources have, and one more.
cp -r "$swap/s1/Brindlewright/." "$elsewhere/"
printf 'the user lock\n' >"$elsewhere/functions.lock"
cp "$swap/Brindlewright/functions.htm" "$elsewhere/"
mkdir -p "$elsewhere/src"
for source in $sources_of_s2 outside_only; do tagged "$elsewhere/src/$source.c" $(seq -f "Outside${source}_%g" 1 5); done
# Nothing can be made or written in an output folder of s2 through its link:
# the output folders are the first swap's. This one swaps faster than a
# process starts, and Wine names a file or folder it opened by its path a
# moment after it opened it, which such a swap can get in between (README,
# "What Wine leaves open").
printf 'no folder\n' >"$elsewhere/src/Brindlewright"
elsewhere_before=$(sums "$elsewhere")
elsewhere_listing=$(listing "$elsewhere")
parked="$swap/Brindlewright/parked"  # inside the tree, in a folder no walk enters
mkdir -p "$parked"
# The parked folder back in its place; merged into one that a run made
# there meanwhile.
put_back() {
  local folder=$1 wait=$2
  [ -e "$wait" ] || return 0
  mv -T "$wait" "$folder" 2>/dev/null && return 0
  # A run may still be writing into the parked folder, which it holds open.
  if [ -d "$folder" ] && [ ! -L "$folder" ] && cp -a "$wait/." "$folder/" 2>/dev/null; then rm -rf "$wait" 2>/dev/null || true; fi
  return 0  # else it waits for the next turn
}
swapper() {  # folder, what its link leads to, where the folder waits meanwhile, the count's file
  local folder=$1 target=$2 wait=$3 count=$4 swaps=0 look
  until [ -e "$work/swaps-stop" ]; do
    if mv -T "$folder" "$wait" 2>/dev/null; then
      if ln -sT "$target" "$folder" 2>/dev/null; then
        for look in 1 2 3; do ls "$folder" >/dev/null 2>&1 || true; done  # the link stays a little while
        rm -f "$folder"
      fi
      swaps=$((swaps + 1))
    fi
    put_back "$folder" "$wait"
  done
  put_back "$folder" "$wait"
  echo "$swaps" >"$count"
}
# The folder and a link to target put in each other's place in one step
# (renameat2 RENAME_EXCHANGE), again and again: the folder is never missing,
# a link for two looks at it and real for four, so that a run that walked it
# meets it as either while it reads it. The link waits at parked.
exchanger() {  # folder, what its link leads to, where the link waits, the count's file
  python3 - "$@" "$work/swaps-stop" <<'PYTHON'
import ctypes, os, sys
folder, target, parked, count, stop = sys.argv[1:]
libc = ctypes.CDLL(None, use_errno=True)
def exchange():
    if libc.renameat2(-100, folder.encode(), -100, parked.encode(), 2) != 0:  # AT_FDCWD, RENAME_EXCHANGE
        raise OSError(ctypes.get_errno(), "renameat2 " + folder)
os.symlink(target, parked)
swaps = 0
while not os.path.exists(stop):
    exchange()
    for look in range(2):
        os.listdir(folder)
    exchange()
    swaps += 1
    for look in range(4):
        os.listdir(folder)
os.remove(parked)
open(count, "w").write("%d\n" % swaps)
PYTHON
}
rm -f "$work/swaps-stop"
swapper "$swap/s1/Brindlewright" "$elsewhere" "$parked/out" "$work/swaps-out" &
swapping_out=$!
exchanger "$swap/s2" "$elsewhere/src" "$parked/src" "$work/swaps-src" &
swapping_src=$!
for round in 1 2 3 4 5 6; do
  # New bytes for every run to write; never in s2, which may be a link now.
  for folder in 1 3 4 5 6; do
    text="round $round" tagged "$swap/s$folder/a.c" $(seq -f "S${folder}_%g" 1 "$(swap_pages $folder)")
  done
  run /s "$swap"
  told=$(grep -m 3 'Outside\|outside_only' <<<"$report" || true)
  [ -z "$told" ] || fail "a run told of a source outside the tree: $told"
done
touch "$work/swaps-stop"
wait "$swapping_out" "$swapping_src" || true
# Nothing read outside reaches a page, an index or the list, wherever in
# the tree (the parked folders among it) the runs wrote it.
reached=$(grep -rl 'Outside\|outside_only' "$swap" 2>/dev/null | head -3 || true)
[ -z "$reached" ] || fail "bytes of a source outside the tree reached $reached"
[ "$elsewhere_before" = "$(sums "$elsewhere")" ] ||
  fail "a file outside the tree changed while folders were swapped: $(diff <(echo "$elsewhere_before") <(sums "$elsewhere") | head -5)"
[ "$elsewhere_listing" = "$(listing "$elsewhere")" ] || fail "a file outside the tree was made or removed: $(diff <(echo "$elsewhere_listing") <(listing "$elsewhere") | head -5)"
echo "   $(cat "$work/swaps-out") swaps of an output folder and $(cat "$work/swaps-src") of a source folder during 6 runs"

if ! $wine; then
  echo "== 11. Ctrl+C early in a /s over a big tree, and a file size limit"
  big="$work/big"
  for folder in $(seq -w 1 20); do tagged "$big/f$folder/a.c" $(seq -f "B${folder}_%g" 1 200); done
  run /s "$big"
  grep -q 'All functions (4,000)' "$big/Brindlewright/index.htm" || fail "the first /s did not list 4,000 functions"
  first=$(stat -c %i "$big/f01/Brindlewright/B01_200.html")
  for folder in $(seq -w 1 20); do text=second tagged "$big/f$folder/a.c" $(seq -f "B${folder}_%g" 1 200); done
  "${program[@]}" /q /s "$big" >"$work/big.report" 2>/dev/null &
  victim=$!
  # Once the first folder's last page is new the run is provably under way:
  # it is held still while Ctrl+C reaches it.
  for ((tries = 0; tries < 2000000; ++tries)); do
    [ "$(stat -c %i "$big/f01/Brindlewright/B01_200.html" 2>/dev/null)" != "$first" ] && break
    kill -0 "$victim" 2>/dev/null || break
  done
  kill -STOP "$victim" 2>/dev/null || true
  kill -INT "$victim" 2>/dev/null || true
  kill -CONT "$victim" 2>/dev/null || true
  status=0
  wait "$victim" || status=$?
  done_folders=$(grep -l 'second' "$big"/f*/Brindlewright/B*_1.html 2>/dev/null | wc -l)
  entries=$(grep -c '^<a href=' "$big/Brindlewright/functions.htm")
  [ "$entries" -eq 4000 ] || fail "after Ctrl+C the list holds $entries of 4,000 entries ($done_folders folders done)"
  grep -q 'All functions (4,000)' "$big/Brindlewright/index.htm" || fail "after Ctrl+C the start page counts otherwise"
  echo "   stopped with exit code $status after $done_folders of 20 folders; the list keeps all 4,000 entries"

  limited="$work/limited"
  text=$(printf 'x%.0s' $(seq 1 3000)) tagged "$limited/a.c" Large  # past the limit of 1 KB
  status=0
  report=$( (ulimit -f 1; "${program[@]}" /q "$limited/a.c" 2>/dev/null) | tr -d '\r') || status=$?
  [ "$status" -eq 1 ] || fail "a file size limit gave exit code $status: $report"
  expect_line "not written: $(shown "$limited/Brindlewright")\\Large.html (the disk is full)"
fi

echo "== 12. A power cut after a /s that replaced every file"
# Unmounts, lazily when something still holds the mount (a scan of the
# system's, say).
unmount() { umount "$1" 2>/dev/null || umount -l "$1"; }
image="$work/power.img"
mounted="$work/power"
copy="$work/power-copy.img"
looked="$work/power-copy"
mkdir -p "$mounted" "$looked"
why=""
truncate -s 96M "$image"
mkfs.ext4 -q -F "$image" >/dev/null 2>&1 || why="mkfs.ext4 failed"
[ -n "$why" ] || mount -o loop,noauto_da_alloc "$image" "$mounted" 2>"$work/mount.err" ||
  why="mount -o loop,noauto_da_alloc was refused: $(head -1 "$work/mount.err")"
if [ -n "$why" ]; then
  echo "   skipped: $why"
else
  trap 'umount -l "$looked" 2>/dev/null || true; umount -l "$mounted" 2>/dev/null || true
        if $wine; then wine_server_end; fi; rm -rf "$work"' EXIT
  power="$mounted/tree"
  make_power() { local folder; for folder in $(seq -w 1 40); do text=$1 tagged "$power/p$folder/a.c" $(seq -f "P${folder}_%g" 1 50); done; }
  make_power first
  run /s "$power"
  sync  # the first version is on the disk
  (cd "$power" && find . -path '*/Brindlewright/*' -type f -exec sha256sum {} + | sort) >"$work/power-first.sums"
  make_power second
  run /s "$power"
  (cd "$power" && find . -path '*/Brindlewright/*' -type f -exec sha256sum {} + | sort) >"$work/power-second.sums"
  power_whole=$(cat "$work/power-first.sums" "$work/power-second.sums" | sort -u)
  # The image as a power cut would leave it, looked at again and again
  # until the journal holds every rename of the second run (no page is the
  # earlier one any more): at each look every file that was there is whole,
  # the earlier or the new one.
  looks=0
  settled=false
  for ((tries = 0; tries < 600; ++tries)); do
    cp --sparse=always "$image" "$copy"
    if mount -o loop "$copy" "$looked" 2>/dev/null; then
      (cd "$looked/tree" && find . -path '*/Brindlewright/*' -type f -not -name '~brindlewright-*' -exec sha256sum {} + |
        sort) >"$work/power-cut.sums"
      unmount "$looked"
      looks=$((looks + 1))
      broken=$(comm -23 "$work/power-cut.sums" <(sort -u <<<"$power_whole"))
      gone=$(comm -23 <(awk '{print $2}' "$work/power-first.sums" | sort) <(awk '{print $2}' "$work/power-cut.sums" | sort))
      if [ -n "$broken$gone" ]; then
        fail "look $looks after the power cut: $(wc -l <<<"$broken$gone") files neither the earlier nor the new: $(head -3 <<<"$broken$gone")"
        break
      fi
      grep -q '\.html$' <(comm -12 "$work/power-cut.sums" "$work/power-first.sums") || settled=true
    fi
    $settled && break
    sleep 0.2  # the journal commits every few seconds: this only spaces the looks
  done
  $settled || [ "$failures" -gt 0 ] || fail "the renames of the second run never reached the disk image"
  echo "   $(wc -l <"$work/power-first.sums") files replaced; $looks looks at the disk image, each file the earlier or the new"
  unmount "$mounted"
fi

echo "== 13. At a moment the test chooses: held still, a full disk, Ctrl+C"
# Runs the program under strace with the options before "--" over the paths
# after it; the report into $report, the exit code into $status. With
# --held it goes on in the background ($tracer) until held still.
traced() {
  local options=() paths=() path background=false
  [ "$1" != --held ] || { background=true; shift; }
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  for path in "$@"; do
    case $path in /s | --) paths+=("$path") ;; *) paths+=("$(path_of "$path")") ;; esac
  done
  rm -f "$work/traced.log"
  if $background; then
    strace -qq -o "$work/traced.log" "${options[@]}" "${program[@]}" /q "${paths[@]}" >"$work/traced.report" 2>/dev/null &
    tracer=$!
    # Held still once strace says so; a run that ends first was never held.
    until grep -q -- '--- stopped by SIGSTOP ---' "$work/traced.log" 2>/dev/null; do
      kill -0 "$tracer" 2>/dev/null || { fail "the run was never held still: $(cat "$work/traced.log")"; break; }
      sleep 0.1
    done
    return 0
  fi
  status=0
  report=$(strace -qq -o "$work/traced.log" "${options[@]}" "${program[@]}" /q "${paths[@]}" 2>/dev/null | tr -d '\r') ||
    status=$?
}
# The held run goes on, to its end.
let_go() {
  kill -CONT "$(ps -o pid= --ppid "$tracer" | tr -d ' ')" 2>/dev/null || true
  status=0
  wait "$tracer" || status=$?
  report=$(tr -d '\r' <"$work/traced.report")
}

# b's run is held still at its first read of its source, which it reads
# through the folder it opened, and b is swapped for a link to a copy of it
# outside: the pages the run then writes would go through the link, but its
# output folder is found to lead outside.
held="$work/held"
tagged "$held/top/a/deep/x.c" X
tagged "$held/top/b/y.c" Y
run /s "$held/top"
cp -r "$held/top/b" "$held/outside"
printf 'the user page\n' >"$held/outside/Brindlewright/Y.html"
outside_before=$(sums "$held/outside")
swapped=$(shown "$held/top/b/Brindlewright")
traced --held -e trace=read -P "$held/top/b/y.c" -e inject=read:signal=SIGSTOP:when=1 -- /s "$held/top"
mv "$held/top/b" "$held/parked"
ln -s "$held/outside" "$held/top/b"
let_go
[ "$outside_before" = "$(sums "$held/outside")" ] || fail "a folder swapped for a link once planned led writing outside the tree"
[ "$status" -eq 1 ] || fail "/s over a folder swapped for a link gave exit code $status: $report"
expect_line "not written: $swapped (a link)"

# A full disk for the first write of a page: the page is written again
# once no other writer is at work, and is whole.
if [ "$(nproc)" -gt 1 ]; then
  tagged "$work/full/a.c" Once
  traced -f -e trace=write,pwrite64 -P "$work/full/Brindlewright/Once.html" \
    -e inject=write,pwrite64:error=ENOSPC:when=1 -- "$work/full/a.c"
  grep -q 'ENOSPC.*(INJECTED)' "$work/traced.log" || fail "no write of the page found the disk full: $(cat "$work/traced.log")"
  [ "$status" -eq 0 ] || fail "a page whose first write found the disk full gave exit code $status: $report"
  tail -c 9 "$work/full/Brindlewright/Once.html" 2>/dev/null | grep -q '</html>' ||
    fail "a page whose first write found the disk full is not whole"
else
  echo "   one processor: no page writer threads, and no page is written again"
fi

if ! $wine; then
  # Ctrl+C as the second block of a source is read: the page open then
  # ends whole, and the next is not begun.
  stop="$work/stop"
  mkdir -p "$stop"
  { printf '// @function A\n// @description first\n'
    awk 'BEGIN { for (i = 0; i < 6000; ++i) print "// a line of the first page, more than a block of them" }'
    printf '\n// @function B\n// @description second\n'; } >"$stop/big.c"
  traced -e trace=read -P "$stop/big.c" -e inject=read:signal=SIGINT:when=2 -- "$stop/big.c"
  [ "$status" -eq 4 ] || fail "Ctrl+C within a source gave exit code $status: $report"
  tail -c 9 "$stop/Brindlewright/A.html" 2>/dev/null | grep -q '</html>' || fail "the page open at Ctrl+C is not whole"
  [ ! -e "$stop/Brindlewright/B.html" ] || fail "the page after Ctrl+C was written"
  # Ctrl+C as gate.c is first read: z.c after it is not begun, and keeps its
  # entry in the tree's list.
  tagged "$stop/top/t.c" T
  for name in a gate z; do tagged "$stop/top/lib/$name.c" "${name^^}"; done
  run /s "$stop/top"
  traced -e trace=read -P "$stop/top/lib/gate.c" -e inject=read:signal=SIGINT:when=1 -- "$stop/top/lib"
  [ "$status" -eq 4 ] || fail "Ctrl+C between sources gave exit code $status: $report"
  grep -q '>Z</a>' "$stop/top/Brindlewright/functions.htm" || fail "a source after Ctrl+C was begun: its entry left the list"
  # Ctrl+C as the first folder's source is read: the second folder is not
  # begun, so its gone file is not looked for. ("--": a Unix path that is
  # not there would be a switch.)
  tagged "$stop/one/a.c" One
  tagged "$stop/two/b.c" Two
  traced -e trace=read -P "$stop/one/a.c" -e inject=read:signal=SIGINT:when=1 -- \
    -- "$stop/one/a.c" "$stop/two/gone.c" "$stop/two/b.c"
  [ "$status" -eq 4 ] || fail "Ctrl+C between folders gave exit code $status: $report"
  if grep -q 'gone\.c' <<<"$report"; then fail "a folder after Ctrl+C was begun: $report"; fi
fi

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "All safety checks passed$($wine && echo ' under Wine')."
