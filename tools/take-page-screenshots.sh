#!/usr/bin/env bash
# Renders the example index, one example page, the index of a small demo run,
# and the start page of a small demo tree and its list of functions with
# headless Chromium into docs/, for the README. Needs Debian's chromium, and builds the native run driver
# and the native command line for the demos.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$root/scripts/chromium.sh"

shoot() {  # shoot <page file> <png in docs> <width,height>
  echo "Rendering $1 into docs/$2"
  headless_chromium 60 "$work/profile" --hide-scrollbars --window-size="$3" --screenshot="$root/docs/$2" \
           "file://$1" 2>/dev/null
}

mkdir -p "$root/docs"
shoot "$root/examples/Brindlewright/index.htm" example-index.png 640,190
shoot "$root/examples/Brindlewright/Ring__Push.html" example-page.png 640,290

# The demo: an earlier run over the ring and a queue, then the queue's source
# is gone. The second run's index has all three parts: its pages, the chosen
# file it could not read, and the queue's pages that the first run left.
echo "== Native build of the run driver"
cmake -S "$root" -B "$root/build/native" >/dev/null
cmake --build "$root/build/native" -j "$(nproc)" --target bench_driver >/dev/null
driver="$root/build/native/bench/bench_driver"
mkdir -p "$work/project"
cp "$root/examples/ring_buffer.cpp" "$work/project/"
cat >"$work/project/queue.cpp" <<'SOURCE'
// @function Queue::Put
// @description Appends an item at the back of the queue.
// @function Queue::Take
// @description Takes the item at the front of the queue.
SOURCE
# A relative folder keeps this machine's folders out of the index title.
(cd "$work" && "$driver" project ring_buffer.cpp queue.cpp >/dev/null)
rm "$work/project/queue.cpp"
(cd "$work" && "$driver" project ring_buffer.cpp queue.cpp >/dev/null)
shoot "$work/project/Brindlewright/index.htm" index-sections.png 640,290

# The start page of a small library's tree, as "Brindlewright /s mylib"
# writes it: the link to its list of functions with the box, and its folders
# below; and that list, narrowed by the letters typed into its box (the list
# takes them from the address, as from the start page's Enter).
cmake --build "$root/build/native" -j "$(nproc)" --target brindlewright_native >/dev/null
mkdir -p "$work/mylib/src" "$work/mylib/src/detail" "$work/mylib/include" "$work/mylib/tests"
cp "$root/examples/ring_buffer.cpp" "$work/mylib/src/"
cat >"$work/mylib/src/queue.cpp" <<'SOURCE'
// @function Queue::Put
// @description Appends an item at the back of the queue.
// @function Queue::Take
// @description Takes the item at the front of the queue.
SOURCE
cat >"$work/mylib/src/detail/slots.cpp" <<'SOURCE'
// @function SlotOf
// @description The slot of the ring that holds an index.
// @function NextSlot
// @description The slot after a slot, back to the first after the last.
SOURCE
cat >"$work/mylib/include/mylib.hpp" <<'SOURCE'
// @function MyLibVersion
// @description The version of the library, as "major.minor".
SOURCE
cat >"$work/mylib/tests/ring_test.cc" <<'SOURCE'
// @function TestPushUntilFull
// @description Fills a ring and checks that the next value is refused.
// @function TestPopEmpty
// @description Takes from an empty ring and checks that nothing comes.
SOURCE
(cd "$work" && "$root/build/native/brindlewright_native" /q /s mylib >/dev/null)
shoot "$work/mylib/Brindlewright/index.htm" start-page.png 640,185
shoot "$work/mylib/Brindlewright/functions.htm#pu" functions-page.png 640,200
