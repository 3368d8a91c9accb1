#!/usr/bin/env bash
# Opens an output folder's index in headless Chromium from a file URL and
# follows every link in it: each must open a page whose title ends with the
# name the link shows, and there must be one link for each page in the
# folder.
#
#   tests/browser/follow-example-links.sh [output folder]
#
# The folder is the committed example's (examples/Brindlewright) unless
# given; the end-to-end cases give one whose pages have names beyond ASCII.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
folder=$(cd "${1:-$root/examples/Brindlewright}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$SECONDS

source "$root/scripts/chromium.sh"
source "$root/scripts/failures.sh"
source "$root/tests/browser/file-url.sh"

# The DOM of a URL as Chromium has built it, each run on a fresh profile.
dump_dom() {
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  if ! headless_chromium 60 "$profile" --dump-dom "$1" 2>>"$work/chromium.log"; then
    echo "Chromium did not load $1 within 60 s; its messages:" >&2
    cat "$work/chromium.log" >&2
    return 1
  fi
}

base=$(file_url "$folder")
index_dom=$(dump_dom "$base/index.htm")
# One link a line: its target, a tab, and the text it shows, both as Chromium
# serialises them.
links=$(grep -o '<a href="[^"]*">[^<]*</a>' <<<"$index_dom" | sed 's|^<a href="\([^"]*\)">\([^<]*\)</a>$|\1\t\2|' || true)
link_count=$(grep -c . <<<"$links" || true)
page_count=$(find "$folder" -maxdepth 1 -type f -name '*.html' | wc -l)
[ "$link_count" -eq "$page_count" ] || fail "the index has $link_count links for $page_count pages"
[ "$(cut -f1 <<<"$links" | sort -u | grep -c . || true)" -eq "$link_count" ] || fail "a page is linked twice"

while IFS=$'\t' read -r target text; do
  [ -n "$target" ] || continue
  # A relative link to a file of the same folder: it joins onto the folder.
  if ! [[ $target =~ ^[A-Za-z0-9%._~-]+$ ]]; then
    fail "link \"$target\" does not stay in the folder"
    continue
  fi
  title=$(dump_dom "$base/$target" | grep -o '<title>[^<]*</title>' | sed 's|</\?title>||g' || true)
  if [[ $title == *"$text" && -n $text ]]; then
    echo "ok: $target -> \"$title\""
  else
    fail "link \"$target\" ($text) opens a page titled \"$title\""
  fi
done <<<"$links"

echo "Followed $link_count links of $page_count pages in $((SECONDS - start)) s"
[ "$failures" -eq 0 ]
