#!/usr/bin/env bash
# What long paths cost under Wine. Two comparisons, side by side in every
# round, with the shipped Brindlewright.exe from its command line over the
# dense corpus (4,992 pages in 16 files):
# - paths under 260 characters, this commit's program against the program of
#   another commit (BASE, by default main), which handed every path to the
#   ANSI functions as it stood;
# - the same sources in a folder whose paths pass 260 characters (about 300
#   for a source, 330 for a page), which go to Windows behind \\?\, against
#   the sources in their own short folder.
# Medians of the rounds and the median of the rounds' own ratios, as
# bench/bench.sh prints them.
#
#   bench/paths.sh [BASE] [ROUNDS]     (default main, 9)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/prelude.sh"
basebuild="$root/build/bench-base-win32"
base=${1:-main}
rounds=${2:-9}

echo "== Release builds of the corpus generator, of Brindlewright.exe, and of it at $base"
build_native bench_corpus bench_timed
build_win32 Brindlewright
build_reference "$base" "$basebuild" win32

dense="$corpora/dense"
if [ ! -f "$corpora/dense.pages" ]; then
  echo "== Generating the dense corpus in $dense"
  rm -rf "$dense"
  mkdir -p "$dense"
  "$bin/bench_corpus" dense "$dense" 16 >"$corpora/dense.pages"
fi
mapfile -t names < <(sources "$dense")
# The same sources where every path passes 260 characters under Wine.
deep="$corpora/long-paths/$(printf 'd%.0s' {1..120})/$(printf 'e%.0s' {1..120})"
rm -rf "$corpora/long-paths"
mkdir -p "$deep"
cp "$dense"/*.c* "$deep"
fresh_results paths-results

# winepath cuts its answer at 260 characters: Wine's drive Z: is the Unix root.
winfolder() { printf 'Z:%s' "${1//\//\\}"; }
deep_source=$(winfolder "$deep")\\${names[0]}

start_wine

echo "== $rounds rounds, side by side"
for ((round = 1; round <= rounds; ++round)); do
  printf ' %d' "$round"
  turn=$((round - 1))
  in_turn "$turn" 'wine_command_line short "$dense" "${names[@]}"' \
                  'wbin=$basebuild/win32 wine_command_line base "$dense" "${names[@]}"'
  in_turn "$turn" 'wine_command_line deep "$deep" "${names[@]}"' 'wine_command_line shallow "$dense" "${names[@]}"'
done
echo

echo
echo "The dense corpus, $(awk '{print $2}' "$corpora/dense.pages") pages; sources up to" \
     "${#deep_source} characters in the deep folder; $cores cores, $rounds rounds, medians in seconds"
echo
table_head
row "Wine: dense, this commit vs $base" "$(median short 1)" "$(median base 1)" 1.02 "$(paired short base)"
row "Wine: dense, paths past 260 vs short" "$(median deep 1)" "$(median shallow 1)" - "$(paired deep shallow)"
echo
echo "Last runs: $(tail -1 "$results/deep.out") (deep); $(tail -1 "$results/base.out") ($base)"
echo "Load when done: $(uptime)"
