#!/usr/bin/env bash
# Builds everything and runs every test: the native unit tests, then the same
# tests built for Win32 and run under Wine, then the end-to-end cases.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
jobs=$(nproc)

"$root/scripts/install-deps.sh"

echo "== Native build and unit tests"
cmake -S "$root" -B "$build/native" -DBRINDLEWRIGHT_STRICT=ON >/dev/null
cmake --build "$build/native" -j "$jobs"
ctest --test-dir "$build/native" -j "$jobs" --output-on-failure

echo "== Win32 build and unit tests under Wine"
cmake -S "$root" -B "$build/win32" -DBRINDLEWRIGHT_STRICT=ON \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/win32" -j "$jobs"
source "$root/scripts/wine-env.sh" "$build/win32"
ctest --test-dir "$build/win32" -j "$jobs" --output-on-failure

echo "== End-to-end cases: Brindlewright.exe under Wine on a virtual display"
"$root/tests/e2e/run-e2e.sh" "$build/win32"
