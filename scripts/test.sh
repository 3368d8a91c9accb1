#!/usr/bin/env bash
# Builds everything and runs every test: the native unit tests, the example's
# index in a browser, then the same tests built for Win32 and run under Wine,
# then the end-to-end cases; last the release, made twice to show it is the
# same bytes, and its program out of the zip through the same checks.
#
#   scripts/test.sh             every stage, in order (what CI runs)
#   scripts/test.sh STAGE...    only those, in the order given
#   scripts/test.sh --list      the stages
#
# "quick" is the native and the Win32 unit tests (native, then win32).
# Each stage builds what it needs; a build that is there is only brought up
# to date.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
jobs=$(nproc)
source "$root/scripts/configure-win32.sh"

# ---- Builds

build_native() {
  cmake -S "$root" -B "$build/native" -DBRINDLEWRIGHT_STRICT=ON >/dev/null
  cmake --build "$build/native" -j "$jobs"
}

build_win32() {
  configure_win32 "$root" "$build/win32" -DBRINDLEWRIGHT_STRICT=ON
  cmake --build "$build/win32" -j "$jobs"
  source "$root/scripts/wine-env.sh" "$build/win32"
}

# ---- Stages: one function each, named stage_<name>; the order of a whole run
# is the list below them.

stage_native() {
  echo "== Native build and unit tests"
  build_native
  ctest --test-dir "$build/native" -j "$jobs" --output-on-failure
}

stage_browser() {
  build_native
  echo "== The example's index in headless Chromium: every link opens its page"
  "$root/tests/browser/follow-example-links.sh"
  echo "== A generated tree's start page in headless Chromium: every page two links away"
  "$root/tests/browser/follow-tree-links.sh" "$build/native"
  echo "== A tree's list of functions and the start page's box, driven in headless Chromium"
  "$root/tests/browser/functions-page.sh" "$build/native"
  echo "== UTF-8 and code page names, one name in three files: every page, index and list in headless Chromium"
  "$root/tests/browser/utf8-and-numbered.sh" "$build/native"
}

stage_sanitize() {
  echo "== Native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S "$root" -B "$build/sanitize" -DBRINDLEWRIGHT_STRICT=ON -DBRINDLEWRIGHT_SANITIZE=ON >/dev/null
  cmake --build "$build/sanitize" -j "$jobs"
  # Any report ends its test with a failure, leaks included.
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$build/sanitize" -j "$jobs" --output-on-failure
}

stage_tsan() {
  echo "== Native unit tests under ThreadSanitizer"
  cmake -S "$root" -B "$build/tsan" -DBRINDLEWRIGHT_STRICT=ON -DBRINDLEWRIGHT_TSAN=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$build/tsan" -j "$jobs"
  # Any report ends its test with a failure.
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir "$build/tsan" -j "$jobs" --output-on-failure
}

stage_fuzz() {
  echo "== Fuzz targets, 20 s each"
  cmake -S "$root" -B "$build/fuzz" -DBRINDLEWRIGHT_STRICT=ON -DBRINDLEWRIGHT_FUZZ=ON -DBRINDLEWRIGHT_TESTS=OFF \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$build/fuzz" -j "$jobs"
  "$root/scripts/fuzz.sh" "$build/fuzz" 20
}

stage_win32() {
  echo "== Win32 build and unit tests under Wine"
  build_win32
  # A test that Wine kills with SIGSEGV as it exits gets one more run, and
  # only such a test; see the script.
  "$root/scripts/wine-ctest.sh" --test-dir "$build/win32" -j "$jobs"
}

stage_wine_browser() {
  build_win32
  echo "== The same tree made by Brindlewright.exe under Wine, in headless Chromium"
  "$root/tests/browser/follow-tree-links.sh" --wine "$build/win32"
  echo "== The list of functions written by Brindlewright.exe under Wine, in headless Chromium"
  "$root/tests/browser/functions-page.sh" --wine "$build/win32"
  echo "== UTF-8 and code page names written by Brindlewright.exe under Wine, in headless Chromium"
  "$root/tests/browser/utf8-and-numbered.sh" --wine "$build/win32"
}

stage_e2e() {
  build_win32
  echo "== End-to-end cases: Brindlewright.exe under Wine on a virtual display"
  "$root/tests/e2e/run-e2e.sh" "$build/win32"
  echo "== Brindlewright.com at an interactive cmd prompt under Wine in a terminal, and Ctrl+C"
  "$root/tests/console/cmd-prompt.sh" "$build/win32" "$build/win32"
}

stage_safety() {
  build_native
  echo "== Links, pipes, case twins of two runs at once and killed runs: nothing outside the tree, whole or absent"
  "$root/tests/safety/hostile-tree.sh" "$build/native"
  build_win32
  echo "== The same links, twins and killed runs with Brindlewright.exe under Wine"
  "$root/tests/safety/hostile-tree.sh" --wine "$build/win32"
}

stage_release() {
  build_win32
  echo "== The release, made twice from two clones at two paths: the same bytes"
  "$root/tests/release/same-bytes.sh" "$build/release-check"
  echo "== The release's program, out of the zip, in C:\\Program Files\\Brindlewright of a fresh Wine prefix"
  "$root/tests/release/shipped-exe.sh" "$build/win32" "$build/release-check/first/dist"
}

stages=(native browser sanitize tsan fuzz win32 wine-browser safety e2e release)
declare -A groups=([quick]="native win32")

# ---- The stages asked for

if [ "${1:-}" = --list ]; then
  echo "stages: ${stages[*]}"
  for group in "${!groups[@]}"; do echo "$group: ${groups[$group]}"; done
  exit 0
fi
[ $# -gt 0 ] || set -- "${stages[@]}"
asked=()
for name in "$@"; do
  if [ -n "${groups[$name]:-}" ]; then
    read -ra members <<<"${groups[$name]}"
    asked+=("${members[@]}")
  elif declare -F "stage_${name//-/_}" >/dev/null; then
    asked+=("$name")
  else
    echo "test.sh: no stage \"$name\"; the stages: ${stages[*]} ${!groups[*]}" >&2
    exit 2
  fi
done

"$root/scripts/install-deps.sh"
for name in "${asked[@]}"; do
  "stage_${name//-/_}"
done
