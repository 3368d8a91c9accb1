#!/usr/bin/env bash
# What writing every file whole costs: the program of this work tree, which
# writes each page and index to a temporary and renames it over the old
# file, side by side with the program of an earlier commit, which wrote them
# in place, over the dense corpus (4,992 pages): under Wine with the shipped
# Brindlewright.exe, and natively with the command line. Each round runs
# both into a missing output folder (every file new) and both over the
# output folder the run before left (every file replaced). Medians of the
# rounds and the median of the rounds' own ratios, as scripts/bench.sh
# prints them.
#
#   scripts/bench-rename.sh [ROUNDS] [COMMIT]     (default 9, and the commit
#                                                  the work tree's branch left main at)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-9}
base=${2:-$(git -C "$root" merge-base HEAD main 2>/dev/null || git -C "$root" rev-parse HEAD~1)}
build="$root/build/bench"
wbuild="$root/build/bench-win32"
old="$root/build/bench-before"
cores=$(nproc)

"$root/scripts/install-deps.sh"

echo "== Release builds, of the work tree and of $(git -C "$root" rev-parse --short "$base")"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRINDLEWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$cores" --target bench_corpus bench_timed brindlewright_native >/dev/null
source "$root/scripts/reference-build.sh"
configure_win32 "$root" "$wbuild" -DBRINDLEWRIGHT_TESTS=ON
cmake --build "$wbuild" -j "$cores" --target Brindlewright >/dev/null
build_reference "$base" "$old" "$cores" native win32
bin="$build/bench"
wbin="$wbuild"
corpora="$build/corpora"
results="$build/rename-results"
source "$root/scripts/bench-lib.sh"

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
rm -rf "$results"
mkdir -p "$results"

source "$root/scripts/wine-env.sh" "$wbin"
wineserver -p >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

# name, fresh or over, then the program and its arguments.
timed() {
  local name=$1 how=$2
  shift 2
  [ "$how" = over ] || rm -rf "$dense/Brindlewright"
  settle
  (cd "$dense" && "$bin/bench_timed" "$results/$name" "$@" >/dev/null) || true
}
new_native() { timed "n-new-$1" "$1" "$build/brindlewright_native" /q "${names[@]}"; }
old_native() { timed "n-old-$1" "$1" "$old/native/brindlewright_native" /q "${names[@]}"; }
new_wine() { timed "w-new-$1" "$1" wine "$wbin/Brindlewright.exe" /q "${wpaths[@]}"; }
old_wine() { timed "w-old-$1" "$1" wine "$old/win32/Brindlewright.exe" /q "${wpaths[@]}"; }

echo "== $rounds rounds, side by side"
for ((round = 1; round <= rounds; ++round)); do
  printf ' %d' "$round"
  turn=$((round - 1))
  for how in fresh over; do
    in_turn "$turn" "new_native $how" "old_native $how"
    in_turn "$turn" "new_wine $how" "old_wine $how"
  done
done
echo
echo
echo "Over $(awk '{print $2}' "$dense.pages") pages; $cores cores, $rounds rounds, medians in seconds"
echo
echo "| case                                    |       now |    before | ratio | target         |"
echo "|-----------------------------------------|-----------|-----------|-------|----------------|"
for side in w n; do
  where=$([ $side = w ] && echo Wine || echo native)
  for how in fresh over; do
    target=-
    [ $side = w ] && target=1.15
    what=$([ $how = fresh ] && echo "every file new" || echo "every file replaced")
    row "$where: $what" "$(median $side-new-$how 1)" "$(median $side-old-$how 1)" "$target" \
        "$(paired $side-new-$how $side-old-$how)"
  done
done
echo
echo "Load when done: $(uptime)"
