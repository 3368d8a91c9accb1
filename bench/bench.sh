#!/usr/bin/env bash
# Measures the program against floors taken side by side in the same run, on
# this machine and under Wine: natively cat (the read floor), GNU grep and a
# floor program that writes the same pages with one open, write and close
# each, by one thread and by as many as the program uses; under Wine the
# shipped Brindlewright.exe from its command line and the benchmark driver
# built for Win32, against Win32 floors of reading (fread in large blocks and
# memchr) and of page writing (CreateFile, WriteFile, CloseHandle). Also the
# dialog run and doxygen, reported only. Prints medians of several rounds and
# their ratios; no absolute time is judged. Every run starts from a missing
# output folder. The corpora are generated under the build folder.
#
#   bench/bench.sh [ROUNDS]     (default 7)
set -euo pipefail
needs=(doxygen)  # the peer it times
source "$(dirname "${BASH_SOURCE[0]}")/prelude.sh"
rounds=${1:-7}
peer_rounds=$((rounds < 3 ? rounds : 3))  # doxygen takes long
# What the program starts: one writer per core, up to its limit.
writer_limit=$(sed -n 's/^const int kPageWriterLimit = \([0-9][0-9]*\);.*/\1/p' "$root/pages/page_queue.h")
[ -n "$writer_limit" ] || { echo "bench.sh: no kPageWriterLimit in pages/page_queue.h" >&2; exit 1; }
writers=$((cores < writer_limit ? cores : writer_limit))

echo "== Release builds of the benchmark programs, native and Win32"
build_native
build_win32 Brindlewright bench_driver bench_floor bench_read_floor brindlewright_e2e

# The corpora depend only on the generator: made again when it changes.
stamp="$corpora/made-by"
if [ ! -f "$stamp" ] || ! cmp -s "$stamp" "$bin/bench_corpus" || [ ! -f "$corpora/dense-20k.pages" ]; then
  echo "== Generating the corpora in $corpora"
  rm -rf "$corpora"
  mkdir -p "$corpora"/{sparse-lf,sparse-crlf,dense,dense-20k,long}
  "$bin/bench_corpus" sparse "$corpora/sparse-lf" 256 64 lf >"$corpora/sparse-lf.pages"
  "$bin/bench_corpus" sparse "$corpora/sparse-crlf" 256 64 crlf >"$corpora/sparse-crlf.pages"
  "$bin/bench_corpus" dense "$corpora/dense" 16 >"$corpora/dense.pages"
  "$bin/bench_corpus" dense "$corpora/dense-20k" 64 >"$corpora/dense-20k.pages"
  "$bin/bench_corpus" long "$corpora/long" 64 16 >"$corpora/long.pages"
  cp "$bin/bench_corpus" "$stamp"
fi
# An empty source: a run over it costs what starting and ending one does. A
# source with one page: what a run that writes pages pays once, whatever its
# size (the output folder, the writer threads, the index).
mkdir -p "$corpora/empty" "$corpora/one-page"
: >"$corpora/empty/empty.c"
printf '// @function Once\n' >"$corpora/one-page/one.c"

# The 16 MB corpus is the first four 4 MB files of the 256 MB one, so both
# have the same shape.
mapfile -t sparse_names < <(sources "$corpora/sparse-lf")
mapfile -t dense_names < <(sources "$corpora/dense")
mapfile -t dense20k_names < <(sources "$corpora/dense-20k")
mapfile -t long_names < <(sources "$corpora/long")
small_names=("${sparse_names[@]:0:4}")
fresh_results results

# The dialog run gets a virtual display of its own.
start_wine
source "$root/tests/e2e/xvfb.sh"
xvfb_pid=""
at_exit '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true'
start_xvfb "$results"

# The native runs are short, and other work on the machine moves them: three
# of each per round steady their medians. The runs compared take turns at
# going first; in the first turn the program goes first, so that the floors
# find the pages they copy.
native_round() {
  local rep turn
  for rep in 0 1 2; do
    turn=$(((round - 1) * 3 + rep))
    for kind in lf crlf; do
      in_turn "$turn" \
        'ours sparse-$kind "$corpora/sparse-$kind" "${sparse_names[@]}"' \
        'floor_like floor1-$kind "$corpora/sparse-$kind" 1' \
        'floor_like floor-$kind "$corpora/sparse-$kind" "$writers"' \
        'grep_over grep-$kind "$corpora/sparse-$kind" "${sparse_names[@]}"' \
        'cat_over cat-$kind "$corpora/sparse-$kind" "${sparse_names[@]}"'
    done
    in_turn "$turn" \
      'ours sparse-16 "$corpora/sparse-lf" "${small_names[@]}"' \
      'ours empty "$corpora/empty" empty.c' \
      'ours one-page "$corpora/one-page" one.c'
    in_turn "$turn" \
      'ours dense "$corpora/dense" "${dense_names[@]}"' \
      'floor_like floor1-dense "$corpora/dense" 1' \
      'floor_like floor-dense "$corpora/dense" "$writers"'
  done
  turn=$((round - 1))
  in_turn "$turn" \
    'ours long "$corpora/long" "${long_names[@]}"' \
    'floor_like floor-long "$corpora/long" "$writers"' \
    'grep_over grep-long "$corpora/long" "${long_names[@]}"'
  in_turn "$turn" \
    'ours dense-20k "$corpora/dense-20k" "${dense20k_names[@]}"' \
    'floor_like floor1-dense-20k "$corpora/dense-20k" 1' \
    'floor_like floor-dense-20k "$corpora/dense-20k" "$writers"'
}

wine_round() {
  local turn=$((round - 1))
  for kind in lf crlf; do
    in_turn "$turn" \
      'wine_command_line w-sparse-$kind "$corpora/sparse-$kind" "${sparse_names[@]}"' \
      'wine_floor w-floor-$kind "$writers" "$corpora/sparse-$kind"' \
      'wine_read_floor w-read-$kind "$corpora/sparse-$kind" "${sparse_names[@]}"'
  done
  wine_command_line w-empty "$corpora/empty" empty.c
  in_turn "$turn" \
    'wine_command_line w-dense "$corpora/dense" "${dense_names[@]}"' \
    'wine_floor w-floor1-dense 1 "${#dense_names[@]}"' \
    'wine_floor w-floor-dense "$writers" "${#dense_names[@]}"' \
    'wine_driver w-driver-dense "$corpora/dense" "${dense_names[@]}"' \
    'wine_dialog w-dialog-dense "$corpora/dense"'
}

echo "== $rounds rounds, side by side, natively and under Wine"
for ((round = 1; round <= rounds; ++round)); do
  printf ' %d' "$round"
  native_round
  wine_round
  if [ "$round" -le "$peer_rounds" ]; then
    doxygen_over doxygen-16 "$corpora/sparse-lf" "${small_names[@]}"
    doxygen_over doxygen-dense "$corpora/dense" "${dense_names[@]}"
  fi
done
echo

pages() { awk '{print $2}' "$corpora/$1.pages"; }
mb_all=$(cd "$corpora/sparse-lf" && megabytes "${sparse_names[@]}")
mb_small=$(cd "$corpora/sparse-lf" && megabytes "${small_names[@]}")
fixed=$(median one-page 1)
net_all=$(minus "$(median sparse-lf 1)" "$fixed")
net_small=$(minus "$(median sparse-16 1)" "$fixed")
four_cores=$([ "$cores" -ge 4 ] && echo 0.45 || echo -)

echo
echo "Brindlewright benchmark: $cores cores, $writers page writers, $rounds rounds ($peer_rounds for doxygen)," \
     "medians in seconds"
echo
table_head
row "Wine: dense ($(pages dense) p.) vs 1-thread floor" "$(median w-dense 1)" "$(median w-floor1-dense 1)" \
    "$four_cores" "$(paired w-dense w-floor1-dense)"
row "  vs page floor, $writers threads" "$(median w-dense 1)" "$(median w-floor-dense 1)" 1.15 \
    "$(paired w-dense w-floor-dense)"
row "  driver.exe vs page floor, $writers threads" "$(median w-driver-dense 1)" "$(median w-floor-dense 1)" - \
    "$(paired w-driver-dense w-floor-dense)"
for kind in lf crlf; do
  label=$([ $kind = lf ] && echo "LF" || echo "CR LF")
  row "Wine: sparse $label vs read + page floor" "$(median w-sparse-$kind 1)" \
      "$(plus "$(median w-read-$kind 1)" "$(median w-floor-$kind 1)")" 1.10 "$(paired w-sparse-$kind w-read-$kind w-floor-$kind)"
done
row "Wine: empty run vs read floor, sparse LF" "$(median w-empty 1)" "$(median w-read-lf 1)" - "$(paired w-empty w-read-lf)"
dialog_less=$(minus "$(median w-dialog-dense 1)" "$(median w-dense 1)")
note_row "Wine: dialog, OK to message, dense" "$(median w-dialog-dense 1)" "$(median w-dense 1)" \
         "$(paired w-dialog-dense w-dense)" "less cmd: $dialog_less"
row "native: dense vs one-thread page floor" "$(median dense 1)" "$(median floor1-dense 1)" 0.75 \
    "$(paired dense floor1-dense)"
row "  vs page floor, $writers threads" "$(median dense 1)" "$(median floor-dense 1)" 1.15 \
    "$(paired dense floor-dense)"
row "native: dense, $(pages dense-20k) pages, vs 1 thread" "$(median dense-20k 1)" "$(median floor1-dense-20k 1)" - \
    "$(paired dense-20k floor1-dense-20k)"
row "  vs page floor, $writers threads" "$(median dense-20k 1)" "$(median floor-dense-20k 1)" - \
    "$(paired dense-20k floor-dense-20k)"
for kind in lf crlf; do
  label=$([ $kind = lf ] && echo "LF" || echo "CR LF")
  row "native: sparse $label vs cat + page floor" "$(median sparse-$kind 1)" \
      "$(plus "$(median cat-$kind 1)" "$(median floor-$kind 1)")" 1.10 "$(paired sparse-$kind cat-$kind floor-$kind)"
  row "  vs grep -F -c" "$(median sparse-$kind 1)" "$(median grep-$kind 1)" - "$(paired sparse-$kind grep-$kind)"
done
row "  the $(pages sparse-lf) pages: floor, 1 vs $writers threads" "$(median floor1-lf 1)" "$(median floor-lf 1)" - \
    "$(paired floor1-lf floor-lf)"
row "native: long lines vs grep -F -c" "$(median long 1)" "$(median grep-long 1)" - "$(paired long grep-long)"
row "  less its $(pages long) pages' floor" "$(minus "$(median long 1)" "$(median floor-long 1)")" \
    "$(median grep-long 1)" -
row "doxygen / ours, sparse ${mb_small} MB" "$(median doxygen-16 1)" "$(median sparse-16 1)" -
row "doxygen / ours, dense" "$(median doxygen-dense 1)" "$(median dense 1)" -
row "s/MB, ${mb_all} MB vs ${mb_small} MB" "$(per_mb "$(median sparse-lf 1)" "$mb_all")" \
    "$(per_mb "$(median sparse-16 1)" "$mb_small")" -
growth=$(ratio "$(per_mb "$net_all" "$mb_all")" "$(per_mb "$net_small" "$mb_small")")
growth_ok=$(awk -v g="$growth" 'BEGIN {print (g <= 1.15 && g >= 1 / 1.15 ? "met" : "MISSED")}')
note_row "  less a one-page run ($fixed s)" "$(per_mb "$net_all" "$mb_all")" "$(per_mb "$net_small" "$mb_small")" \
         "$growth" "+-15% $growth_ok"
rss_all=$(median sparse-lf 2)
rss_small=$(median sparse-16 2)
rss_ratio=$(ratio "$rss_all" "$rss_small")
rss_ok=$(awk -v r="$rss_ratio" -v a="$rss_all" -v b="$rss_small" \
         'BEGIN {print (r <= 1.10 && r >= 1 / 1.10 && a < 16384 && b < 16384 ? "met" : "MISSED")}')
note_row "peak RSS KB, ${mb_all} MB vs ${mb_small} MB" "$rss_all" "$rss_small" "$rss_ratio" "+-10%,<16MB $rss_ok"
for corpus in sparse-crlf long dense dense-20k; do
  rss=$(median $corpus 2)
  note_row "peak RSS KB, $corpus" "$rss" 16384 "$(ratio "$rss" 16384)" "< 16 MB $(verdict "$rss" 16383)"
done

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
  echo
  echo "| instructions per input byte (callgrind) |   ours |   grep | ratio |"
  echo "|-----------------------------------------|--------|--------|-------|"
  for kind in lf crlf; do
    folder="$corpora/sparse-$kind"
    size=$(bytes "$folder" "${sparse_names[@]}")
    ours_ir=$(per_byte "$(count_instructions ir-$kind "$folder" "$bin/bench_driver" --writers 1 "$folder" \
                          "${sparse_names[@]}")" "$size")
    grep_ir=$(per_byte "$(LC_ALL=C count_instructions ir-grep-$kind "$folder" grep -F -c "${tags[@]}" \
                          "${sparse_names[@]}")" "$size")
    printf '| %-39s | %6s | %6s | %5s |\n' "sparse $([ $kind = lf ] && echo LF || echo CR LF)" "$ours_ir" "$grep_ir" \
           "$(ratio "$ours_ir" "$grep_ir")"
  done
fi
echo
echo "Pages checked: $(cat "$results/sparse-lf.counts") (sparse LF), $(cat "$results/dense.counts") (dense)," \
     "$(cat "$results/w-driver-dense.counts") (dense, driver.exe under Wine);" \
     "command line under Wine: $(tail -1 "$results/w-dense.out")"
# A quiet run should need no window DLL: each one costs it start-up time.
quiet_dlls=$(rm -rf "$corpora/one-page/Brindlewright" &&
             WINEDEBUG=+loaddll wine "$wbin/Brindlewright.exe" /q "$(winfolder "$corpora/one-page")\\one.c" 2>&1 |
             grep -io '[a-z0-9_]*\.dll' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
echo "DLLs a quiet run under Wine loads: $quiet_dlls"
echo "Load when done: $(uptime)"
