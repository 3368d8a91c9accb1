#!/usr/bin/env bash
# Rewrites examples/Brindlewright from the example sources with the program's
# own code, after a change to what the pages or the index look like.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/native"

echo "== Native build"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target brindlewright_tests
echo "== Writing examples/Brindlewright"
BRINDLEWRIGHT_UPDATE_EXAMPLES=1 "$build/brindlewright_tests" \
    --gtest_filter=PageIndexTest.CommittedExampleIsWhatTheProgramWrites
git -C "$root" status --short -- examples
