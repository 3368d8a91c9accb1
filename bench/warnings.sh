#!/usr/bin/env bash
# What finding the tag warnings costs: the command line of this work tree
# against the program of the commit before the warnings came (or BASE), side
# by side in every round, over the sparse corpus (256 MB, LF) and the dense
# one (4,992 pages), natively and under Wine with the shipped
# Brindlewright.com; and a source that gives 100,000 warnings, told into a
# file against the same run with /W0, and against writing the lines it
# tells in the same parts.
# Medians of the rounds and the median of the rounds' own ratios, as
# bench/bench.sh prints them.
#
#   bench/warnings.sh [ROUNDS] [BASE]     (default 9, and the parent of
#                                          the commit that brought the warnings)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/prelude.sh"
rounds=${1:-9}
first=$(git -C "$root" rev-list --reverse HEAD -- scan/tag_warnings.cpp | head -1)
base=${2:-$first~1}
old="$root/build/bench-before-warnings"

echo "== Release builds, of the work tree and of $(git -C "$root" rev-parse --short "$base")"
build_native bench_corpus bench_timed bench_write_floor brindlewright_native
build_win32 Brindlewright bench_write_floor
build_reference "$base" "$old" native win32

# The corpora of bench/bench.sh when it made them with this generator;
# else these two, made the same way.
if [ ! -f "$corpora/made-by" ] || ! cmp -s "$corpora/made-by" "$bin/bench_corpus"; then
  echo "== Generating the sparse and the dense corpus in $corpora"
  rm -rf "$corpora"
  mkdir -p "$corpora"/{sparse-lf,dense}
  "$bin/bench_corpus" sparse "$corpora/sparse-lf" 256 64 lf >"$corpora/sparse-lf.pages"
  "$bin/bench_corpus" dense "$corpora/dense" 16 >"$corpora/dense.pages"
fi
# 100,000 lines that each give a warning (BW102), under one page.
many="$corpora/many-warnings"
mkdir -p "$many"
awk 'BEGIN { print "// @function Many"; for (i = 0; i < 100000; ++i) printf "/*! @abstract line %d */\n", i }' \
  >"$many/many.c"
fresh_results warnings-results

start_wine

# name, the corpus folder, the program and its switches: its report into a
# file, from a missing output folder, with the corpus's sources named.
timed() {
  local name=$1 folder=$2
  shift 2
  local names
  mapfile -t names < <(sources "$folder")
  if [ "$1" = wine ]; then
    windows_paths "$folder" "${names[@]}"
    names=("${paths[@]}")
  fi
  rm -rf "$folder/Brindlewright"
  settle
  (cd "$folder" && "$bin/bench_timed" "$results/$name" "$@" "${names[@]}" >"$results/$name.out") || true
}
now_native() { timed "n-now-$1" "$corpora/$1" "$build/brindlewright_native" /q; }
old_native() { timed "n-old-$1" "$corpora/$1" "$old/native/brindlewright_native" /q; }
now_wine() { timed "w-now-$1" "$corpora/$1" wine "$wbin/Brindlewright.com" /q; }
old_wine() { timed "w-old-$1" "$corpora/$1" wine "$old/win32/Brindlewright.com" /q; }
# The lines the run told, written into a file in parts of 1 MB as the
# program writes them, natively and under Wine: the floor of writing them,
# which the floor times itself, without its start.
write_lines() {
  settle
  "$bin/bench_write_floor" "$results/$2.out" 2>&1 >"$results/$1.out" | awk '{print $2, 0}' >>"$results/$1"
}
wine_write_lines() {
  settle
  wine "$wbin/bench/bench_write_floor.exe" "$(winfolder "$results")\\$2.out" 2>&1 >"$results/$1.out" |
    awk '$1 == "seconds" {print $2, 0}' >>"$results/$1"
}

echo "== $rounds rounds, side by side"
for ((round = 1; round <= rounds; ++round)); do
  printf ' %d' "$round"
  turn=$((round - 1))
  for corpus in sparse-lf dense; do
    in_turn "$turn" "now_native $corpus" "old_native $corpus"
    in_turn "$turn" "now_wine $corpus" "old_wine $corpus"
  done
  in_turn "$turn" 'timed n-told "$many" "$build/brindlewright_native" /q' \
                  'timed n-w0 "$many" "$build/brindlewright_native" /q /W0'
  write_lines n-lines n-told
  in_turn "$turn" 'timed w-told "$many" wine "$wbin/Brindlewright.com" /q' \
                  'timed w-w0 "$many" wine "$wbin/Brindlewright.com" /q /W0'
  wine_write_lines w-lines w-told
done
echo
for side in n w; do
  grep -q '^warnings: 100000' "$results/$side-told.out" || { echo "the many warnings' run told no 100,000" >&2; exit 1; }
done

echo
echo "Sparse: $(megabytes "$corpora"/sparse-lf/*.c*) MB, dense: $(awk '{print $2}' "$corpora/dense.pages") pages," \
     "against $(git -C "$root" rev-parse --short "$base"); $cores cores, $rounds rounds, medians in seconds"
echo
table_head
for side in n w; do
  where=$([ $side = n ] && echo native || echo Wine)
  row "$where: sparse LF, now vs before" "$(median $side-now-sparse-lf 1)" "$(median $side-old-sparse-lf 1)" 1.05 \
      "$(paired $side-now-sparse-lf $side-old-sparse-lf)"
  row "$where: dense, now vs before" "$(median $side-now-dense 1)" "$(median $side-old-dense 1)" 1.05 \
      "$(paired $side-now-dense $side-old-dense)"
done
for side in n w; do
  where=$([ $side = n ] && echo native || echo Wine)
  told=$(median $side-told 1)
  quiet=$(median $side-w0 1)
  row "$where: 100,000 warnings told vs /W0" "$told" "$quiet" - "$(paired $side-told $side-w0)"
  row "  the telling vs writing its lines" "$(minus "$told" "$quiet")" "$(median $side-lines 1)" -
done
echo
echo "Load when done: $(uptime)"
