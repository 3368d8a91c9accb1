#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, side by side, from its committed
# seed corpus. Fails when any target finds a crash, a sanitizer report or a
# broken check; the input that showed it is kept in <build>/fuzz-artifacts.
#   scripts/fuzz.sh <fuzz build folder> [seconds per target]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-20}
targets=(scanner selection page_name command_line tree_index function_list)
# Longer inputs than libFuzzer's default reach the scanner's 2,047-byte pieces,
# a selection buffer's 2,049-name limit (8 KB holds more names than that, and
# a folder or a name longer than any path; the input's first byte fills the
# rest of the 32 KB buffer), and an earlier index read in 16 KB blocks with
# lines of up to 16 KB.
declare -A max_len=([scanner]=16384 [selection]=8192 [page_name]=4096 [command_line]=4096 [tree_index]=40000 [function_list]=40000)

work="$build/fuzz-work"
artifacts="$build/fuzz-artifacts"
rm -rf "$work"
mkdir -p "$work" "$artifacts"
# The earlier-index target writes a file per input; memory-backed folders
# make that cheap. The scanner and selection targets write to memory alone.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  # New inputs go to the work folder; the committed seeds stay as they are.
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
      -artifact_prefix="$artifacts/${target}-" -print_final_stats=1 \
      "$work/$target" "$root/fuzz/corpus/$target" >"$work/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
    echo "fuzz $target: ${runs:-?} inputs in ${seconds} s, no crash"
  else
    echo "fuzz $target: FAILED, see $work/$target.log and $artifacts" >&2
    tail -n 40 "$work/$target.log" >&2
    failed=1
  fi
done
exit $failed
