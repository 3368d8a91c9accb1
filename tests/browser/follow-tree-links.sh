#!/usr/bin/env bash
# Makes a tree of sources, runs the program over it with /s, and opens the
# start page in headless Chromium from a file URL: every link to a folder's
# index must open it, titled with the folder the link names, and link back up
# to the start page; every link of those indexes to a page must open the page
# of the function it names; every page of the tree must be reached so, and no
# link may lead out of the tree.
#
#   tests/browser/follow-tree-links.sh <native build folder>
#   tests/browser/follow-tree-links.sh --wine <win32 build folder>
#
# The first runs brindlewright_native, the second Brindlewright.exe under
# Wine, whose links spell names beyond ASCII in UTF-8.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tree-run.sh" "$@"
work=$(mktemp -d "${TMPDIR:-/tmp}/brindlewright-tree.XXXXXX")
trap 'rm -rf "$work"' EXIT
start=$SECONDS

# The tree: a top with no source of its own, names that links must escape,
# a folder of sources without pages, folders of none, a wide level of 40.
top="$work/the tree"
e_acute=$'\xe9'                   # the byte of the ANSI code page natively,
$wine && e_acute=$'\xc3\xa9'      # the UTF-8 of the name under Wine
source_with() {  # path below the top, function names
  local path="$top/$1" name
  shift
  mkdir -p "$(dirname "$path")"
  for name in "$@"; do printf '// @function %s\n// @description of %s\n' "$name" "$name"; done >"$path"
}
source_with "a b/spaced.c" Spaced
source_with "x#y/hash.cpp" Hash Hashed
source_with "50%/percent.h" Percent
source_with "R&D 'q'/entities.c" Entities
source_with "caf$e_acute/letter.c" Letter
source_with "lib/l.c" Lib
source_with "lib/sub/deeper/d.c" Deep Deeper
printf '// @param no page here\n' >"$top/untagged.c"
mkdir -p "$top/untagged" "$top/empty/still empty"
printf '// @param none\n' >"$top/untagged/u.c"
for i in $(seq -w 0 39); do
  if [ $((10#$i % 4)) -eq 0 ]; then mkdir -p "$top/wide/w$i"; else source_with "wide/w$i/w.c" "Wide$i"; fi
done

document_tree "$top"

source "$root/scripts/chromium.sh"
source "$root/scripts/failures.sh"
source "$root/tests/browser/file-url.sh"

# The crawler: a page that opens each link in a frame of its own, as a click
# would, and writes down what each one showed.
cat >"$work/crawl.html" <<'EOF'
<html><body><pre id="out"></pre><script>
const out = [];
function load(url) {
  return new Promise(resolve => {
    const frame = document.createElement('iframe');
    frame.onload = () => {
      let shown = null;
      try {
        const d = frame.contentDocument;
        shown = {title: d.title, links: Array.from(d.querySelectorAll('a')).map(a => ({href: a.href, text: a.textContent}))};
      } catch (e) {
        // an error page: the link opened nothing
      }
      frame.remove();
      resolve(shown);
    };
    frame.src = url;
    document.body.appendChild(frame);
  });
}
(async () => {
  const top = new URL(new URLSearchParams(location.search).get('top')).href;  // as the browser spells it
  const startPage = new URL('Brindlewright/index.htm', top).href;
  const functions = new URL('Brindlewright/functions.htm', top).href;  // functions-page.sh follows it
  const inside = href => href.startsWith(top);
  const start = await load(startPage);
  if (!start) out.push('fault\tno start page at ' + startPage);
  for (const link of start ? start.links : []) {
    if (!inside(link.href)) { out.push('fault\tthe start page links out of the tree: ' + link.href); continue; }
    if (link.href === functions) continue;
    if (!link.href.endsWith('/Brindlewright/index.htm')) { out.push('fault\tthe start page links ' + link.href); continue; }
    const index = await load(link.href);
    if (!index) { out.push('fault\topens nothing: ' + link.href); continue; }
    out.push('index\t' + link.href + '\t' + link.text + '\t' + index.title);
    let up = false;
    for (const below of index.links) {
      if (!inside(below.href)) { out.push('fault\t' + link.href + ' links out of the tree: ' + below.href); continue; }
      if (below.href === startPage) { up = true; continue; }
      if (!below.href.endsWith('.html')) continue;  // a folder further down: the start page links it too
      const page = await load(below.href);
      out.push(page ? 'page\t' + below.href + '\t' + below.text + '\t' + page.title : 'fault\topens nothing: ' + below.href);
    }
    if (!up) out.push('fault\t' + link.href + ' does not link up to the start page');
  }
  out.push('done');
  document.getElementById('out').textContent = out.join('\n');
})();
</script></body></html>
EOF

profile=$(mktemp -d "$work/profile.XXXXXX")
if ! dom=$(headless_chromium 120 "$profile" --allow-file-access-from-files --virtual-time-budget=600000 \
             --dump-dom "$(file_url "$work/crawl.html")?top=$(file_url "$top/")" 2>"$work/chromium.log"); then
  echo "Chromium did not finish within 120 s; its messages:" >&2
  cat "$work/chromium.log" >&2
  exit 1
fi
# The crawler's lines, with the entities of the dump undone.
lines=$(sed -n '/<pre id="out">/,/<\/pre>/p' <<<"$dom" | sed 's|.*<pre id="out">||; s|</pre>.*||' |
        sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&amp;/\&/g')

grep -qx done <<<"$lines" || fail "the crawler did not finish"
while IFS=$'\t' read -r kind rest; do
  [ "$kind" = fault ] && fail "$rest"
done <<<"$lines"
while IFS=$'\t' read -r kind href text title; do
  case $kind in
    index) [ "$title" = "Brindlewright - $text" ] || fail "$href, linked as \"$text\", is titled \"$title\"" ;;
    page) [[ $title == *" - $text" ]] || fail "$href, linked as \"$text\", is titled \"$title\"" ;;
  esac
done <<<"$lines"

pages_on_disk=$(find "$top" -path '*/Brindlewright/*.html' | wc -l)
indexes_on_disk=$(find "$top" -path '*/Brindlewright/index.htm' | wc -l)
pages_reached=$(grep -c '^page' <<<"$lines" || true)
indexes_reached=$(grep -c '^index' <<<"$lines" || true)
[ "$pages_reached" -eq "$pages_on_disk" ] || fail "$pages_reached of the $pages_on_disk pages are reached"
[ "$indexes_reached" -eq $((indexes_on_disk - 1)) ] ||
  fail "the start page links $indexes_reached of the $((indexes_on_disk - 1)) indexes below it"
[ "$(grep '^page' <<<"$lines" | cut -f2 | sort -u | wc -l)" -eq "$pages_reached" ] || fail "a page is reached twice"

echo "Opened the start page, $indexes_reached indexes and $pages_reached pages in $((SECONDS - start)) s"
[ "$failures" -eq 0 ]
