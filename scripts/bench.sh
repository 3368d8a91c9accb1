#!/usr/bin/env bash
# Measures the scanner and the page writer against reference runs taken side
# by side in the same run: GNU grep and cat over the same sparse sources, and
# a floor program that writes the same pages with one open, write and close
# each. Prints medians of several rounds and their ratios; no absolute time
# is judged. The corpora are generated under the build folder.
#
#   scripts/bench.sh [ROUNDS]     (default 7)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench"
rounds=${1:-7}

"$root/scripts/install-deps.sh"

echo "== Release build of the benchmark programs"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRINDLEWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
bin="$build/bench"
corpora="$build/corpora"
results="$build/results"

# The corpora depend only on the generator: made again when it changes.
stamp="$corpora/made-by"
if [ ! -f "$stamp" ] || ! cmp -s "$stamp" "$bin/bench_corpus"; then
  echo "== Generating the corpora in $corpora"
  rm -rf "$corpora"
  mkdir -p "$corpora"/{sparse-lf,sparse-crlf,dense,long}
  "$bin/bench_corpus" sparse "$corpora/sparse-lf" 256 64 lf >"$corpora/sparse-lf.pages"
  "$bin/bench_corpus" sparse "$corpora/sparse-crlf" 256 64 crlf >"$corpora/sparse-crlf.pages"
  "$bin/bench_corpus" dense "$corpora/dense" 64 >"$corpora/dense.pages"
  "$bin/bench_corpus" long "$corpora/long" 64 16 >"$corpora/long.pages"
  cp "$bin/bench_corpus" "$stamp"
fi
# An empty source: a run over it costs what starting and ending one does.
mkdir -p "$corpora/empty"
: >"$corpora/empty/empty.c"

# The sources of a corpus folder, in name order; the 16 MB corpus is the
# first four 4 MB files of the 256 MB one, so both have the same shape.
sources() { (cd "$1" && find . -maxdepth 1 \( -name '*.c' -o -name '*.cpp' \) -printf '%f\n' | LC_ALL=C sort); }
mapfile -t sparse_names < <(sources "$corpora/sparse-lf")
mapfile -t dense_names < <(sources "$corpora/dense")
mapfile -t long_names < <(sources "$corpora/long")
small_names=("${sparse_names[@]:0:4}")
megabytes() { du -b --apparent-size -c "$@" | tail -1 | awk '{printf "%.1f", $1 / 1048576}'; }

tags=(-e @function -e '@author&date' -e @description -e @param -e @return -e @remark)
rm -rf "$results"
mkdir -p "$results"

# Runs the program's three steps over names in folder, from no output folder.
ours() {
  local name=$1 folder=$2
  shift 2
  rm -rf "$folder/Brindlewright"
  (cd "$folder" && "$bin/bench_timed" "$results/$name" "$bin/bench_driver" "$folder" "$@" >"$results/$name.counts")
}
# grep is told the output is a file: given /dev/null it would stop at the
# first match of each file.
grep_over() {
  local name=$1 folder=$2
  shift 2
  (cd "$folder" && LC_ALL=C "$bin/bench_timed" "$results/$name" grep -F -c "${tags[@]}" "$@" >"$results/$name.out" || true)
}
cat_over() {
  local name=$1 folder=$2
  shift 2
  (cd "$folder" && "$bin/bench_timed" "$results/$name" cat "$@" >/dev/null)
}
# The floor writes the files that the run over folder has just written, at
# the same depth, into a fresh folder, and times only its writing.
floor_like() {
  local name=$1 folder=$2
  rm -rf "$corpora/floor"
  mkdir -p "$corpora/floor"
  "$bin/bench_floor" --like "$folder/Brindlewright" "$corpora/floor/Brindlewright" | awk '{print $2, 0}' >>"$results/$name"
}

echo "== $rounds rounds, side by side"
for ((round = 1; round <= rounds; ++round)); do
  printf ' %d' "$round"
  ours sparse-lf "$corpora/sparse-lf" "${sparse_names[@]}"
  floor_like floor-lf "$corpora/sparse-lf"
  grep_over grep-lf "$corpora/sparse-lf" "${sparse_names[@]}"
  cat_over cat-lf "$corpora/sparse-lf" "${sparse_names[@]}"
  ours sparse-crlf "$corpora/sparse-crlf" "${sparse_names[@]}"
  floor_like floor-crlf "$corpora/sparse-crlf"
  grep_over grep-crlf "$corpora/sparse-crlf" "${sparse_names[@]}"
  cat_over cat-crlf "$corpora/sparse-crlf" "${sparse_names[@]}"
  # The small run and the empty one are short: three of each per round
  # steady their medians.
  for _ in 1 2 3; do
    ours sparse-16 "$corpora/sparse-lf" "${small_names[@]}"
    ours empty "$corpora/empty" empty.c
  done
  ours long "$corpora/long" "${long_names[@]}"
  floor_like floor-long "$corpora/long"
  grep_over grep-long "$corpora/long" "${long_names[@]}"
  ours dense "$corpora/dense" "${dense_names[@]}"
  floor_like floor "$corpora/dense"  # its pages and its index
done
echo

# Median of column (1 seconds, 2 peak kilobytes) of a result file.
median() { sort -g -k"$2,$2" "$results/$1" | awk -v c="$2" '{v[NR] = $c} END {print v[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN {print (r <= t ? "met" : "MISSED")}'; }

row() {  # case, ours, reference, target (or -)
  local r
  r=$(ratio "$2" "$3")
  if [ "$4" = - ]; then
    printf '| %-34s | %9s | %9s | %5s | %-12s |\n' "$1" "$2" "$3" "$r" "-"
  else
    printf '| %-34s | %9s | %9s | %5s | <= %-4s %-5s |\n' "$1" "$2" "$3" "$r" "$4" "$(verdict "$r" "$4")"
  fi
}

mb_all=$(cd "$corpora/sparse-lf" && megabytes "${sparse_names[@]}")
mb_small=$(cd "$corpora/sparse-lf" && megabytes "${small_names[@]}")
minus() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f", a - b}'; }
per_mb() { awk -v s="$1" -v m="$2" 'BEGIN {printf "%.6f", s / m}'; }
empty=$(median empty 1)
net_all=$(minus "$(median sparse-lf 1)" "$empty")
net_small=$(minus "$(median sparse-16 1)" "$empty")
rss_all=$(median sparse-lf 2)
rss_small=$(median sparse-16 2)

echo
echo "Brindlewright benchmark: $(nproc) cores, $rounds rounds, medians in seconds"
echo
echo "| case                               |      ours | reference | ratio | target       |"
echo "|------------------------------------|-----------|-----------|-------|--------------|"
row "sparse LF vs grep -F -c" "$(median sparse-lf 1)" "$(median grep-lf 1)" 1.00
row "sparse CR LF vs grep -F -c" "$(median sparse-crlf 1)" "$(median grep-crlf 1)" 1.00
row "  less its $(awk '{print $2}' "$corpora/sparse-lf.pages") pages' floor, LF" \
    "$(minus "$(median sparse-lf 1)" "$(median floor-lf 1)")" "$(median grep-lf 1)" 1.00
row "  less its pages' floor, CR LF" \
    "$(minus "$(median sparse-crlf 1)" "$(median floor-crlf 1)")" "$(median grep-crlf 1)" 1.00
row "sparse LF vs cat (read floor)" "$(median sparse-lf 1)" "$(median cat-lf 1)" -
row "sparse CR LF vs cat (read floor)" "$(median sparse-crlf 1)" "$(median cat-crlf 1)" -
row "dense ($(awk '{print $2}' "$corpora/dense.pages") pages) vs page floor" "$(median dense 1)" "$(median floor 1)" 1.15
row "long lines vs grep -F -c" "$(median long 1)" "$(median grep-long 1)" -
row "  less its $(awk '{print $2}' "$corpora/long.pages") pages' floor" \
    "$(minus "$(median long 1)" "$(median floor-long 1)")" "$(median grep-long 1)" -
row "s/MB, ${mb_all} MB vs ${mb_small} MB" "$(per_mb "$(median sparse-lf 1)" "$mb_all")" \
    "$(per_mb "$(median sparse-16 1)" "$mb_small")" -
growth=$(ratio "$(per_mb "$net_all" "$mb_all")" "$(per_mb "$net_small" "$mb_small")")
growth_ok=$(awk -v g="$growth" 'BEGIN {print (g <= 1.15 && g >= 1 / 1.15 ? "met" : "MISSED")}')
printf '| %-34s | %9s | %9s | %5s | %-12s |\n' "  less an empty run ($empty s)" \
       "$(per_mb "$net_all" "$mb_all")" "$(per_mb "$net_small" "$mb_small")" "$growth" "+-15% $growth_ok"
rss_ratio=$(ratio "$rss_all" "$rss_small")
rss_ok=$(awk -v r="$rss_ratio" -v a="$rss_all" -v b="$rss_small" \
         'BEGIN {print (r <= 1.10 && r >= 1 / 1.10 && a < 8192 && b < 8192 ? "met" : "MISSED")}')
printf '| %-34s | %9s | %9s | %5s | %-12s |\n' "peak RSS KB, ${mb_all} MB vs ${mb_small} MB" \
       "$rss_all" "$rss_small" "$rss_ratio" "+-10% <8MB $rss_ok"

# Kept apart from the timings: instructions are counted, not timed.
if command -v valgrind >/dev/null; then
  count_instructions() {  # result name, folder, program and arguments
    local name=$1 folder=$2
    shift 2
    rm -rf "$folder/Brindlewright"
    (cd "$folder" && valgrind --tool=callgrind --callgrind-out-file="$results/$name.callgrind" "$@" \
       >"$results/$name.out" 2>"$results/$name.log" || true)
    grep -o 'Collected : [0-9]*' "$results/$name.log" | awk '{print $3}'
  }
  bytes() { (cd "$1" && du -b --apparent-size -c "${@:2}" | tail -1 | cut -f1); }
  per_byte() { awk -v i="$1" -v b="$2" 'BEGIN {printf "%.3f", i / b}'; }
  lf_bytes=$(bytes "$corpora/sparse-lf" "${sparse_names[@]}")
  crlf_bytes=$(bytes "$corpora/sparse-crlf" "${sparse_names[@]}")
  ours_lf=$(per_byte "$(count_instructions ir-lf "$corpora/sparse-lf" "$bin/bench_driver" "$corpora/sparse-lf" "${sparse_names[@]}")" "$lf_bytes")
  ours_crlf=$(per_byte "$(count_instructions ir-crlf "$corpora/sparse-crlf" "$bin/bench_driver" "$corpora/sparse-crlf" "${sparse_names[@]}")" "$crlf_bytes")
  grep_lf=$(per_byte "$(LC_ALL=C count_instructions ir-grep-lf "$corpora/sparse-lf" grep -F -c "${tags[@]}" "${sparse_names[@]}")" "$lf_bytes")
  grep_crlf=$(per_byte "$(LC_ALL=C count_instructions ir-grep-crlf "$corpora/sparse-crlf" grep -F -c "${tags[@]}" "${sparse_names[@]}")" "$crlf_bytes")
  echo
  echo "| instructions per input byte (callgrind) |   ours |   grep | ratio |"
  echo "|-----------------------------------------|--------|--------|-------|"
  printf '| %-39s | %6s | %6s | %5s |\n' "sparse LF" "$ours_lf" "$grep_lf" "$(ratio "$ours_lf" "$grep_lf")"
  printf '| %-39s | %6s | %6s | %5s |\n' "sparse CR LF" "$ours_crlf" "$grep_crlf" "$(ratio "$ours_crlf" "$grep_crlf")"
fi
echo
echo "Pages checked: $(cat "$results/sparse-lf.counts") (sparse LF), $(cat "$results/dense.counts") (dense)"
