#!/usr/bin/env bash
# What judging each page's texts as UTF-8 and numbering its file name cost:
# the program of this work tree side by side with the program of an earlier
# commit, which did neither, over the sparse corpus (64 MB of LF sources,
# about one page a megabyte) and the dense one (4,992 pages), natively with
# the command line and under Wine with the shipped Brindlewright.exe, into a
# missing output folder. Then the same over a dense corpus of UTF-8 text, one
# name in ten given twice: what a tree of such sources costs against the
# ASCII one. Medians of the rounds and the median of the rounds' own ratios,
# as bench/bench.sh prints them.
#
#   bench/pages.sh [ROUNDS] [COMMIT]     (default 9, and the commit
#                                         the work tree's branch left main at)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/prelude.sh"
rounds=${1:-9}
base=${2:-$(branch_base)}
old="$root/build/bench-before"

echo "== Release builds, of the work tree and of $(git -C "$root" rev-parse --short "$base")"
build_native bench_corpus bench_timed brindlewright_native
build_win32 Brindlewright
build_reference "$base" "$old" native win32
corpora="$build/corpora/pages"

# The corpora, made again when the generator changes.
if [ ! -f "$corpora/made-by" ] || ! cmp -s "$corpora/made-by" "$bin/bench_corpus"; then
  echo "== Generating the corpora in $corpora"
  rm -rf "$corpora"
  mkdir -p "$corpora/sparse" "$corpora/dense" "$corpora/utf8"
  "$bin/bench_corpus" sparse "$corpora/sparse" 64 16 lf >/dev/null
  "$bin/bench_corpus" dense "$corpora/dense" 16 >/dev/null
  # The dense corpus in UTF-8: a letter beyond ASCII in every description,
  # and one name in ten the same as the name before it.
  for file in "$corpora/dense"/*.c*; do
    sed -e 's/@description /@description Gr\xc3\xbc\xc3\x9fe, /' "$file" |
      awk '/@function / { if (++n % 10 == 0 && last != "") { print last; next } last = $0 } { print }' \
        >"$corpora/utf8/$(basename "$file")"
  done
  cp "$bin/bench_corpus" "$corpora/made-by"
fi
fresh_results pages-results

# The command line natively over names in folder: name, program, folder, names.
native_run() {
  local name=$1 program=$2 folder=$3
  shift 3
  rm -rf "$folder/Brindlewright"
  settle
  (cd "$folder" && "$bin/bench_timed" "$results/$name" "$program" /q "$@" >"$results/$name.out" || true)
}

start_wine

declare -A names_of
for corpus in sparse dense utf8; do
  mapfile -t files < <(sources "$corpora/$corpus")
  names_of[$corpus]="${files[*]}"
done

echo "== $rounds rounds, side by side"
for ((round = 1; round <= rounds; ++round)); do
  printf ' %d' "$round"
  turn=$((round - 1))
  for corpus in sparse dense; do
    read -ra files <<<"${names_of[$corpus]}"
    in_turn "$turn" "native_run native-$corpus \"$build/brindlewright_native\" \"$corpora/$corpus\" ${files[*]}" \
                    "native_run native-$corpus-before \"$old/native/brindlewright_native\" \"$corpora/$corpus\" ${files[*]}"
    in_turn "$turn" "wine_command_line wine-$corpus \"$corpora/$corpus\" ${files[*]}" \
                    "wbin=$old/win32 wine_command_line wine-$corpus-before \"$corpora/$corpus\" ${files[*]}"
  done
  read -ra files <<<"${names_of[utf8]}"
  read -ra ascii <<<"${names_of[dense]}"
  in_turn "$turn" "native_run native-utf8 \"$build/brindlewright_native\" \"$corpora/utf8\" ${files[*]}" \
                  "native_run native-ascii \"$build/brindlewright_native\" \"$corpora/dense\" ${ascii[*]}"
  in_turn "$turn" "wine_command_line wine-utf8 \"$corpora/utf8\" ${files[*]}" \
                  "wine_command_line wine-ascii \"$corpora/dense\" ${ascii[*]}"
done
echo

echo
echo "This work tree against $(git -C "$root" rev-parse --short "$base"); $cores cores, $rounds rounds, medians in seconds"
echo
table_head
row "native: sparse, now vs before" "$(median native-sparse 1)" "$(median native-sparse-before 1)" 1.05 \
    "$(paired native-sparse native-sparse-before)"
row "native: dense, now vs before" "$(median native-dense 1)" "$(median native-dense-before 1)" 1.05 \
    "$(paired native-dense native-dense-before)"
row "Wine: sparse, now vs before" "$(median wine-sparse 1)" "$(median wine-sparse-before 1)" 1.05 \
    "$(paired wine-sparse wine-sparse-before)"
row "Wine: dense, now vs before" "$(median wine-dense 1)" "$(median wine-dense-before 1)" 1.05 \
    "$(paired wine-dense wine-dense-before)"
row "native: dense UTF-8 vs ASCII" "$(median native-utf8 1)" "$(median native-ascii 1)" - \
    "$(paired native-utf8 native-ascii)"
row "Wine: dense UTF-8 vs ASCII" "$(median wine-utf8 1)" "$(median wine-ascii 1)" - "$(paired wine-utf8 wine-ascii)"
echo
echo "Last runs: $(tail -1 "$results/wine-utf8.out") (Wine, UTF-8); $(tail -1 "$results/wine-dense-before.out") (Wine, before)"
echo "Load when done: $(uptime)"
