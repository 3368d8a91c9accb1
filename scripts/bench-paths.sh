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
# scripts/bench.sh prints them.
#
#   scripts/bench-paths.sh [BASE] [ROUNDS]     (default main, 9)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench"
wbuild="$root/build/bench-win32"
basebuild="$root/build/bench-base-win32"
base=${1:-main}
rounds=${2:-9}
cores=$(nproc)

"$root/scripts/install-deps.sh"

echo "== Release builds of the corpus generator, of Brindlewright.exe, and of it at $base"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRINDLEWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$cores" --target bench_corpus bench_timed >/dev/null
source "$root/scripts/reference-build.sh"
configure_win32 "$root" "$wbuild" -DBRINDLEWRIGHT_TESTS=ON
cmake --build "$wbuild" -j "$cores" --target Brindlewright >/dev/null
build_reference "$base" "$basebuild" "$cores" win32
bin="$build/bench"
wbin="$wbuild"
corpora="$build/corpora"
results="$build/paths-results"
source "$root/scripts/bench-lib.sh"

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
rm -rf "$results"
mkdir -p "$results"

# winepath cuts its answer at 260 characters: Wine's drive Z: is the Unix root.
winfolder() { printf 'Z:%s' "${1//\//\\}"; }
deep_source=$(winfolder "$deep")\\${names[0]}

source "$root/scripts/wine-env.sh" "$wbin"
wineserver -p >/dev/null 2>&1 || true  # one may be up already
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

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
