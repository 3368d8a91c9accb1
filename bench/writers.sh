#!/usr/bin/env bash
# How many page writer threads pay: the benchmark driver over the dense
# corpus with 1 to 8 writers, natively and built for Win32 under Wine, side
# by side with the page floor at the same thread counts. Prints medians and
# draws them into docs/writer-threads.svg (gnuplot); the program's limit on
# its writers (kPageWriterLimit) comes from this table. Run bench/bench.sh
# first: it builds the programs and the corpora.
#
#   bench/writers.sh [ROUNDS]     (default 5)
set -euo pipefail
needs=(gnuplot-nox)  # the picture
source "$(dirname "${BASH_SOURCE[0]}")/prelude.sh"
rounds=${1:-5}
counts=(1 2 3 4 6 8)
[ -x "$bin/bench_driver" ] && [ -f "$wbin/bench/bench_driver.exe" ] && [ -d "$corpora/dense" ] ||
  { echo "bench/writers.sh: run bench/bench.sh first" >&2; exit 1; }
start_wine
mapfile -t dense_names < <(sources "$corpora/dense")
dense="$corpora/dense"
fresh_results writer-results

for ((round = 1; round <= rounds; ++round)); do
  printf ' %d' "$round"
  for n in "${counts[@]}"; do
    rm -rf "$dense/Brindlewright"
    settle
    (cd "$dense" && "$bin/bench_timed" "$results/native-$n" "$bin/bench_driver" --writers "$n" "$dense" \
       "${dense_names[@]}" >/dev/null)
    floor_like native-floor-$n "$dense" "$n"
    rm -rf "$dense/Brindlewright"
    settle
    "$bin/bench_timed" "$results/wine-$n" wine "$wbin/bench/bench_driver.exe" --writers "$n" \
      "$(winfolder "$dense")" "${dense_names[@]}" >/dev/null
    wine_floor wine-floor-$n "$n" "${#dense_names[@]}"
  done
done
for n in "${counts[@]}"; do
  echo "$n $(median native-$n 1) $(median native-floor-$n 1) $(median wine-$n 1) $(median wine-floor-$n 1)"
done >"$results/medians"
title="Page writers over the dense corpus ($(ls "$dense"/*.cpp | wc -l) files), $(nproc) cores, $rounds rounds,"
title+=" medians in seconds"
echo
echo
echo "$title"
echo
echo "| writers | native | floor | Wine   | floor  |"
echo "|---------|--------|-------|--------|--------|"
while read -r n native floor wine wine_floor; do
  printf '| %7s | %6.3f | %5.3f | %6.3f | %6.3f |\n' "$n" "$native" "$floor" "$wine" "$wine_floor"
done <"$results/medians"
gnuplot -c "$root/bench/plot_writers.gp" "$results/medians" "$root/docs/writer-threads.svg" "$title"
echo
echo "Drawn into docs/writer-threads.svg"
