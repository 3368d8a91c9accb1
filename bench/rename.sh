#!/usr/bin/env bash
# What writing every file whole costs: the program of this work tree, which
# writes each page and index to a temporary, flushes it to the disk when it
# replaces a file, and renames it over the old file, side by side with the
# program of an earlier commit (by default the one the branch left main
# at): over the dense corpus (4,992 pages in one folder) and with /s over a
# generated tree (700 folders, 4,000 files, 2,075 pages in 489 output
# folders, as bench/tree.sh makes it); under Wine with the shipped
# Brindlewright.exe, and natively with the command line. Each round runs
# both into missing output folders (every file new) and both over the output
# folders the run before left, each after every description of the sources
# changed (every page replaced: a page whose bytes are the same is left as
# it is). Medians of the rounds and the median of the rounds' own ratios, as
# bench/bench.sh prints them.
#
#   bench/rename.sh [ROUNDS] [COMMIT]     (default 9, and the commit
#                                          the work tree's branch left main at)
#
# The targets: a run into missing output folders costs what it did (dense
# under Wine 1.15, the tree 1.05), and the flush before a replacing rename
# costs a /s over an existing tree at most 1.15.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/prelude.sh"
rounds=${1:-9}
base=${2:-$(branch_base)}
old="$root/build/bench-before"

echo "== Release builds, of the work tree and of $(git -C "$root" rev-parse --short "$base")"
build_native bench_corpus bench_timed brindlewright_native
build_win32 Brindlewright
build_reference "$base" "$old" native win32
start_wine

dense="$corpora/rename-dense"
if [ ! -f "$dense.pages" ] || ! cmp -s "$dense.made-by" "$bin/bench_corpus"; then
  rm -rf "$dense"
  mkdir -p "$dense"
  "$bin/bench_corpus" dense "$dense" 16 >"$dense.pages"
  cp "$bin/bench_corpus" "$dense.made-by"
fi
mapfile -t names < <(sources "$dense")
windows_paths "$dense" "${names[@]}"
wpaths=("${paths[@]}")
tree="$corpora/rename-tree/top"
if [ ! -f "$corpora/rename-tree/made-by" ] || ! cmp -s "$corpora/rename-tree/made-by" "$bin/bench_corpus"; then
  rm -rf "$corpora/rename-tree"
  mkdir -p "$tree"
  "$bin/bench_corpus" tree "$tree" 700 4000 >"$corpora/rename-tree.pages"
  cp "$bin/bench_corpus" "$corpora/rename-tree/made-by"
fi
fresh_results rename-results
wtree=$(winfolder "$tree")

# Every description of the sources in folder (below it with tree) changed,
# back and forth, so that a run over the pages the last one left replaces
# each page.
flip() {
  local depth=(-maxdepth 1)
  [ "${2:-}" = tree ] && depth=()
  find "$1" "${depth[@]}" -name Brindlewright -prune -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 sed -i -e 's/@description ~/@description /;t' -e 's/@description /@description ~/'
}
# name, fresh or over, then the program and its arguments.
timed() {
  local name=$1 how=$2
  shift 2
  if [ "$how" = over ]; then flip "$dense"; else rm -rf "$dense/Brindlewright"; fi
  settle
  (cd "$dense" && "$bin/bench_timed" "$results/$name" "$@" >/dev/null) || true
}
new_native() { timed "n-new-$1" "$1" "$build/brindlewright_native" /q "${names[@]}"; }
old_native() { timed "n-old-$1" "$1" "$old/native/brindlewright_native" /q "${names[@]}"; }
new_wine() { timed "w-new-$1" "$1" wine "$wbin/Brindlewright.exe" /q "${wpaths[@]}"; }
old_wine() { timed "w-old-$1" "$1" wine "$old/win32/Brindlewright.exe" /q "${wpaths[@]}"; }
# The same with /s over the tree: fresh removes every output folder first.
timed_tree() {
  local name=$1 how=$2
  shift 2
  if [ "$how" = over ]; then flip "$tree" tree; else find "$tree" -name Brindlewright -type d -prune -exec rm -rf {} +; fi
  settle
  "$bin/bench_timed" "$results/$name" "$@" >/dev/null || true
}
new_native_tree() { timed_tree "nt-new-$1" "$1" "$build/brindlewright_native" /q /s "$tree"; }
old_native_tree() { timed_tree "nt-old-$1" "$1" "$old/native/brindlewright_native" /q /s "$tree"; }
new_wine_tree() { timed_tree "wt-new-$1" "$1" wine "$wbin/Brindlewright.exe" /q /s "$wtree"; }
old_wine_tree() { timed_tree "wt-old-$1" "$1" wine "$old/win32/Brindlewright.exe" /q /s "$wtree"; }

echo "== $rounds rounds, side by side"
for ((round = 1; round <= rounds; ++round)); do
  printf ' %d' "$round"
  turn=$((round - 1))
  for how in fresh over; do
    in_turn "$turn" "new_native $how" "old_native $how"
    in_turn "$turn" "new_wine $how" "old_wine $how"
    in_turn "$turn" "new_native_tree $how" "old_native_tree $how"
    in_turn "$turn" "new_wine_tree $how" "old_wine_tree $how"
  done
done
echo
echo
echo "Over $(awk '{print $2}' "$dense.pages") pages in one folder, and /s over a tree of $(awk '{print $2}' "$corpora/rename-tree.pages") pages;"
echo "$cores cores, $rounds rounds, medians in seconds"
echo
echo "| case                                    |       now |    before | ratio | target         |"
echo "|-----------------------------------------|-----------|-----------|-------|----------------|"
for side in w n wt nt; do
  case $side in w) where="Wine, dense" ;; n) where="native, dense" ;; wt) where="Wine, /s tree" ;; *) where="native, /s tree" ;; esac
  for how in fresh over; do
    target=-
    [ $side = w ] && [ $how = fresh ] && target=1.15
    [ ${#side} = 2 ] && target=$([ $how = fresh ] && echo 1.05 || echo 1.15)
    what=$([ $how = fresh ] && echo "every file new" || echo "every file replaced")
    row "$where: $what" "$(median $side-new-$how 1)" "$(median $side-old-$how 1)" "$target" \
        "$(paired $side-new-$how $side-old-$how)"
  done
done
echo
echo "Load when done: $(uptime)"
