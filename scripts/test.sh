#!/usr/bin/env bash
# Builds everything and runs every test: the native unit tests, the example's
# index in a browser, then the same tests built for Win32 and run under Wine,
# then the end-to-end cases; last the release, made twice to show it is the
# same bytes, and its program out of the zip through the same checks.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
jobs=$(nproc)

"$root/scripts/install-deps.sh"

echo "== Native build and unit tests"
cmake -S "$root" -B "$build/native" -DBRINDLEWRIGHT_STRICT=ON >/dev/null
cmake --build "$build/native" -j "$jobs"
ctest --test-dir "$build/native" -j "$jobs" --output-on-failure

echo "== The example's index in headless Chromium: every link opens its page"
"$root/tests/browser/follow-example-links.sh"

echo "== A generated tree's start page in headless Chromium: every page two links away"
"$root/tests/browser/follow-tree-links.sh" "$build/native"

echo "== A tree's list of functions and the start page's box, driven in headless Chromium"
"$root/tests/browser/functions-page.sh" "$build/native"

echo "== Native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$build/sanitize" -DBRINDLEWRIGHT_STRICT=ON -DBRINDLEWRIGHT_SANITIZE=ON >/dev/null
cmake --build "$build/sanitize" -j "$jobs"
# Any report ends its test with a failure, leaks included.
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$build/sanitize" -j "$jobs" --output-on-failure

echo "== Native unit tests under ThreadSanitizer"
cmake -S "$root" -B "$build/tsan" -DBRINDLEWRIGHT_STRICT=ON -DBRINDLEWRIGHT_TSAN=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/tsan" -j "$jobs"
# Any report ends its test with a failure.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir "$build/tsan" -j "$jobs" --output-on-failure

echo "== Fuzz targets, 20 s each"
cmake -S "$root" -B "$build/fuzz" -DBRINDLEWRIGHT_STRICT=ON -DBRINDLEWRIGHT_FUZZ=ON -DBRINDLEWRIGHT_TESTS=OFF \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/fuzz" -j "$jobs"
"$root/scripts/fuzz.sh" "$build/fuzz" 20

echo "== Win32 build and unit tests under Wine"
cmake -S "$root" -B "$build/win32" -DBRINDLEWRIGHT_STRICT=ON \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/win32" -j "$jobs"
source "$root/scripts/wine-env.sh" "$build/win32"
# A test that Wine kills with SIGSEGV as it exits gets one more run, and only
# such a test; see the script.
"$root/scripts/wine-ctest.sh" --test-dir "$build/win32" -j "$jobs"

echo "== The same tree made by Brindlewright.exe under Wine, in headless Chromium"
"$root/tests/browser/follow-tree-links.sh" --wine "$build/win32"

echo "== The list of functions written by Brindlewright.exe under Wine, in headless Chromium"
"$root/tests/browser/functions-page.sh" --wine "$build/win32"

echo "== End-to-end cases: Brindlewright.exe under Wine on a virtual display"
"$root/tests/e2e/run-e2e.sh" "$build/win32"

echo "== The release, made twice from two clones at two paths: the same bytes"
"$root/tests/release/same-bytes.sh" "$build/release-check"

echo "== The release's program, out of the zip, in C:\\Program Files\\Brindlewright of a fresh Wine prefix"
"$root/tests/release/shipped-exe.sh" "$build/win32" "$build/release-check/first/dist"
