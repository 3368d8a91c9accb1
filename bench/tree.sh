#!/usr/bin/env bash
# What a tree of folders costs. /s over a generated tree of 700 folders and
# 4,000 files, side by side with the same folders named one by one without
# /s, which makes no start page, no section "Folders below" and no link up;
# then a later run over one file of the top, which keeps the way down (it
# reads the start page's earlier list and checks that each folder's index is
# there), side by side with the same run over a copy of the top's files in a
# folder of no tree. Natively and with the shipped Brindlewright.exe under Wine;
# medians of the rounds and the median of the rounds' own ratios, as
# bench/bench.sh prints them. Last, natively, /s over flat trees of 10,000,
# 40,000 and 80,000 folders, each with one source without a tag: planning
# must grow as the tree does, each doubling at most 2.2 times. The trees are
# generated under the build folder.
#
# A second /s over the tree the first one left, which holds every page as
# the run composes it, and one after a source in a hundred got an edited
# comment (40 sources with pages, a remark more on their last page), each
# against the first /s of the same round; and that first /s against the
# program as it was before it left unchanged files as they were (built like
# the reference below; BRINDLEWRIGHT_BENCH_BEFORE names another commit).
#
# The tree's list of functions (functions.htm) is measured against the
# program as it was just before it came: that commit is built from git
# archive into build/bench-reference (BRINDLEWRIGHT_BENCH_REFERENCE names
# another). /s over the tree and the later run over top.c are timed with each,
# side by side. Then the list of a generated tree of 100,000 functions in
# headless Chromium (bench/functions-page.py): how long it takes to open,
# how long a keystroke takes to narrow it, and its size.
#
#   bench/tree.sh [ROUNDS] [--flat|--again]   (default 7; --flat: the flat trees alone;
#                                             --again: the second runs alone)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/prelude.sh"
rounds=${1:-7}
flat_only=$([ "${2:-}" = --flat ] && echo true || echo false)
again_only=$([ "${2:-}" = --again ] && echo true || echo false)

echo "== Release builds of the native command line and Brindlewright.exe"
build_native bench_corpus bench_timed brindlewright_native
build_win32 Brindlewright

# The program before the list of functions: the parent of the commit that
# brought it.
reference=${BRINDLEWRIGHT_BENCH_REFERENCE:-$(git -C "$root" log --diff-filter=A --format=%H -- index/function_list.cpp | tail -1)^}
reference=$(git -C "$root" rev-parse "$reference")
rbuild="$root/build/bench-reference"
echo "== The same builds of $reference, before the list of functions"
build_reference "$reference" "$rbuild" native win32
rnative="$rbuild/native/brindlewright_native"
rwin="$rbuild/win32/Brindlewright.exe"
# The program before unchanged files were left as they were: the parent of
# the commit that brought the comparison.
before=${BRINDLEWRIGHT_BENCH_BEFORE:-$(git -C "$root" log --diff-filter=A --format=%H -- pages/same_bytes.cpp | tail -1)^}
before=$(git -C "$root" rev-parse "$before")
bbuild="$root/build/bench-before-same"
echo "== The same builds of $before, before files were left as they were"
build_reference "$before" "$bbuild" native win32
bnative="$bbuild/native/brindlewright_native"
bwin="$bbuild/win32/Brindlewright.exe"
native="$build/brindlewright_native"
fresh_results tree-results

# /s over flat trees natively, and what each doubling of the folders costs.
flat_rows() {
  local sizes=(10000 40000 80000) size round
  for size in "${sizes[@]}"; do
    local flat="$corpora/flat-$size"
    if [ ! -f "$flat.made-by" ] || ! cmp -s "$flat.made-by" "$bin/bench_corpus"; then
      echo "== Generating a flat tree of $size folders"
      rm -rf "$flat"
      mkdir -p "$flat"
      "$bin/bench_corpus" flat "$flat" "$size" >/dev/null
      cp "$bin/bench_corpus" "$flat.made-by"
    fi
    rm -f "$results/flat-$size"
  done
  echo "== $rounds rounds of /s over the flat trees"
  for ((round = 1; round <= rounds; ++round)); do
    for size in "${sizes[@]}"; do
      settle
      "$bin/bench_timed" "$results/flat-$size" "$native" /q /s "$corpora/flat-$size" >/dev/null || true
    done
  done
  echo
  echo "| flat tree, untagged folders | seconds   | per doubling | target    |"
  echo "|-----------------------------|-----------|--------------|-----------|"
  local previous="" previous_size=""
  for size in "${sizes[@]}"; do
    local seconds growth="-" target="-"
    seconds=$(median "flat-$size" 1)
    if [ -n "$previous" ]; then
      growth=$(awk -v a="$seconds" -v b="$previous" -v n="$size" -v m="$previous_size" \
               'BEGIN {printf "%.2f", exp(log(a / b) / (log(n / m) / log(2)))}')
      target="<= 2.2 $(verdict "$growth" 2.2)"
    fi
    printf '| %27s | %9s | %12s | %-9s |\n' "$size" "$seconds" "$growth" "$target"
    previous=$seconds
    previous_size=$size
  done
}
if $flat_only; then
  flat_rows
  exit 0
fi

# The tree depends only on the generator: made again when it changes.
tree="$corpora/tree/top"
alone="$corpora/tree-alone"
stamp="$corpora/tree/made-by"
if [ ! -f "$stamp" ] || ! cmp -s "$stamp" "$bin/bench_corpus"; then
  echo "== Generating the tree in $tree"
  rm -rf "$corpora/tree" "$alone"
  mkdir -p "$tree" "$alone"
  "$bin/bench_corpus" tree "$tree" 700 4000 >"$corpora/tree.pages"
  cp "$tree"/*.[ch] "$alone"
  cp "$bin/bench_corpus" "$stamp"
fi
# One source in a hundred, each with pages, for the edited comments.
if [ ! -s "$corpora/tree/edited.txt" ]; then
  (cd "$tree" && grep -rl --include='*.[ch]' @function . | LC_ALL=C sort |
     awk -v n="$(find . -name '*.[ch]' | wc -l)" 'NR % 10 == 1 && ++k <= n / 100') >"$corpora/tree/edited.txt"
fi
mapfile -t edited <"$corpora/tree/edited.txt"
mapfile -t named <"$corpora/tree/folders.txt"      # the folders with sources, from the top
mapfile -t wnamed < <(tr / '\\' <"$corpora/tree/folders.txt")
start_wine

# A fresh run starts with no output folder anywhere in the tree.
no_output() { find "$tree" -name Brindlewright -type d -prune -exec rm -rf {} +; }
native_tree() { no_output; settle; "$bin/bench_timed" "$results/$1" "${2:-$native}" /q /s "$tree" >"$results/$1.out"; }
native_named() {
  no_output
  settle
  (cd "$tree" && "$bin/bench_timed" "$results/$1" "$native" /q "${named[@]}" >"$results/$1.out")
}
wine_tree() {
  no_output
  settle
  "$bin/bench_timed" "$results/$1" wine "${2:-$wbin/Brindlewright.exe}" /q /s "$(winfolder "$tree")" >"$results/$1.out"
}
wine_named() {
  no_output
  settle
  (cd "$tree" && "$bin/bench_timed" "$results/$1" wine "$wbin/Brindlewright.exe" /q "${wnamed[@]}" >"$results/$1.out")
}
# A later run over top.c: of the tree, after /s over it, or of the folder of
# no tree, whose index already lists the pages of all its files.
native_later() { settle; "$bin/bench_timed" "$results/$1" "${3:-$native}" /q "$2/top.c" >/dev/null; }
wine_later() {
  settle
  "$bin/bench_timed" "$results/$1" wine "${3:-$wbin/Brindlewright.exe}" /q "$(winfolder "$2")\\top.c" >/dev/null
}
"$native" /q "$alone" >/dev/null

# The second runs: a first /s of this program, then /s again over what it
# left, then /s after the edited comments, the remark new in each round.
edit_sources() {
  local file
  for file in "${edited[@]}"; do
    sed -i '/@remark edited in round/d' "$tree/$file"
    echo "// @remark edited in round $1" >>"$tree/$file"
  done
}
native_again() { settle; "$bin/bench_timed" "$results/$1" "$native" /q /s "$tree" >"$results/$1.out"; }
wine_again() { settle; "$bin/bench_timed" "$results/$1" wine "$wbin/Brindlewright.exe" /q /s "$(winfolder "$tree")" >"$results/$1.out"; }
native_first_again() { native_tree n-first; native_again n-again; edit_sources "$1"; native_again n-edited; }
wine_first_again() { wine_tree w-first; wine_again w-again; edit_sources "$1"; wine_again w-edited; }
again_rows() {
  echo "== $rounds rounds of first and second runs, side by side with the program before"
  for ((round = 1; round <= rounds; ++round)); do
    printf ' %d' "$round"
    in_turn $((round - 1)) "native_first_again n$round" 'native_tree n-before "$bnative"'
    in_turn $((round - 1)) "wine_first_again w$round" 'wine_tree w-before "$bwin"'
  done
  echo
  echo
  echo "The second runs over the tree; $cores cores, $rounds rounds, medians in seconds; $(uptime | sed 's/.*load/load/')"
  echo
  echo "| case                                    |      ours | reference | ratio | target         |"
  echo "|-----------------------------------------|-----------|-----------|-------|----------------|"
  local side where r
  for side in n w; do
    where=$([ $side = n ] && echo native || echo Wine)
    r=$(paired $side-again $side-first)
    note_row "$where: /s again, unchanged, vs first" "$(median $side-again 1)" "$(median $side-first 1)" "$r" \
             "<= 0.50 $(verdict "$r" 0.50)"
    r=$(paired $side-edited $side-first)
    note_row "  after ${#edited[@]} sources edited, vs first" "$(median $side-edited 1)" "$(median $side-first 1)" "$r" \
             "<= 0.55 $(verdict "$r" 0.55)"
    r=$(paired $side-first $side-before)
    note_row "  first /s vs the program before" "$(median $side-first 1)" "$(median $side-before 1)" "$r" \
             "<= 1.05 $(verdict "$r" 1.05)"
  done
  echo
  echo "Last runs: $(tail -2 "$results/n-again.out" | tr -d '\r' | paste -sd ' ') (native, again);" \
       "$(tail -1 "$results/w-edited.out" | tr -d '\r') (Wine, edited)"
}
if $again_only; then
  again_rows
  exit 0
fi

echo "== $rounds rounds, side by side"
for ((round = 1; round <= rounds; ++round)); do
  printf ' %d' "$round"
  turn=$((round - 1))
  in_turn "$turn" 'native_tree n-tree' 'native_named n-named' 'native_tree n-tree-ref "$rnative"'
  "$native" /q /s "$tree" >/dev/null  # the later runs find the tree as /s leaves it
  for rep in 0 1 2; do
    in_turn $((turn + rep)) 'native_later n-later "$tree"' 'native_later n-alone "$alone"' \
      'native_later n-later-ref "$tree" "$rnative"'
  done
  in_turn "$turn" 'wine_tree w-tree' 'wine_named w-named' 'wine_tree w-tree-ref "$rwin"'
  wine "$wbin/Brindlewright.exe" /q /s "$(winfolder "$tree")" >/dev/null
  in_turn "$turn" 'wine_later w-later "$tree"' 'wine_later w-alone "$alone"' 'wine_later w-later-ref "$tree" "$rwin"'
done
echo

output_folders=$(find "$tree" -name Brindlewright -type d | wc -l)
listed=$(grep -c 'Brindlewright/index.htm">' "$tree/Brindlewright/index.htm" || true)
echo
echo "A tree of $(find "$tree" -type d -not -path '*/Brindlewright*' | wc -l) folders and" \
     "$(find "$tree" -type f -not -path '*/Brindlewright/*' | wc -l) files: $(awk '{print $2}' "$corpora/tree.pages")" \
     "pages in $output_folders output folders, $listed folders below the start page; $cores cores, $rounds rounds," \
     "medians in seconds"
difference() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%+.3f s", a - b}'; }
echo
echo "| case                                    |      ours | reference | ratio | ours less ref. |"
echo "|-----------------------------------------|-----------|-----------|-------|----------------|"
for side in n w; do
  where=$([ $side = n ] && echo native || echo Wine)
  note_row "$where: /s over the tree vs folders named" "$(median $side-tree 1)" "$(median $side-named 1)" \
           "$(paired $side-tree $side-named)" "$(difference "$(median $side-tree 1)" "$(median $side-named 1)")"
  note_row "  later run over top.c vs no tree" "$(median $side-later 1)" "$(median $side-alone 1)" \
           "$(paired $side-later $side-alone)" "$(difference "$(median $side-later 1)" "$(median $side-alone 1)")"
  note_row "  /s with the list vs before it" "$(median $side-tree 1)" "$(median $side-tree-ref 1)" \
           "$(paired $side-tree $side-tree-ref)" "$(difference "$(median $side-tree 1)" "$(median $side-tree-ref 1)")"
  note_row "  later run with the list vs before it" "$(median $side-later 1)" "$(median $side-later-ref 1)" \
           "$(paired $side-later $side-later-ref)" "$(difference "$(median $side-later 1)" "$(median $side-later-ref 1)")"
done
echo
echo "Targets: /s with the list <= 1.05 of before it, natively and under Wine; a later run under Wine <= +0.020 s."
echo "The list: $(grep -c '^<a href=' "$tree/Brindlewright/functions.htm") entries," \
     "$(stat -c %s "$tree/Brindlewright/functions.htm") bytes."
echo
echo "Last runs: $(tail -1 "$results/n-tree.out") (native /s); $(tail -1 "$results/w-tree.out") (Wine /s)"
echo
again_rows
echo
flat_rows
echo "Load when done: $(uptime)"

# The list of functions of a tree of 100,000 in headless Chromium.
big="$corpora/functions-tree/top"
bigstamp="$corpora/functions-tree/made-by"
if [ ! -f "$bigstamp" ] || ! cmp -s "$bigstamp" "$root/bench/functions-page.py"; then
  echo "== Generating a tree of 100,000 functions in $big"
  rm -rf "$corpora/functions-tree"
  mkdir -p "$big"
  /usr/bin/python3 "$root/bench/functions-page.py" make "$big" 100000
  cp "$root/bench/functions-page.py" "$bigstamp"
fi
find "$big" -name Brindlewright -type d -prune -exec rm -rf {} +
"$native" /q /s "$big" >/dev/null
/usr/bin/python3 "$root/bench/functions-page.py" measure "$big" "$rounds" >"$results/page"
value() { sed -n "s/^$1 //p" "$results/page"; }
echo
echo "The list of $(value functions) functions in headless Chromium, medians of $rounds openings and 20 keystrokes each:"
echo
echo "| case                                    |  measured | target     |"
echo "|-----------------------------------------|-----------|------------|"
printf '| %-39s | %6s ms | <= 1000 ms |\n' "the page opens" "$(value open_ms)"
printf '| %-39s | %6s ms | <= 50 ms   |\n' "one keystroke narrows it" "$(value key_ms)"
printf '| %-39s | %6s ms | -          |\n' "  the first keystroke of a word" "$(value key_first_ms)"
printf '| %-39s | %6s B  | <= 120 B   |\n' "its size a function" "$(value bytes_per_function)"
