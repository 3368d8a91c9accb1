#!/usr/bin/env bash
# The release is the same bytes wherever it is made: clones the current
# commit twice, to two paths (the second with a space in it), makes the
# release in each with scripts/release.sh, and compares the two dist/
# folders file for file. Neither may hold the path it was built at. The
# first is given a download address of the test's own and must hold both
# manifests, which name the download site as the home page; the second is
# given none and must hold none, and say why. Addresses that are no web
# address of a host are refused first. The first clone's dist/ stays for
# tests/release/shipped-exe.sh.
#
#   tests/release/same-bytes.sh <work folder>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=${1:?usage: same-bytes.sh <work folder>}
commit=$(git -C "$root" rev-parse HEAD)
[ -z "$(git -C "$root" status --porcelain)" ] ||
  echo "NOTE: the check makes the release of commit $commit; changes not committed are not in it"

# An address that is no web address of a host is refused before anything is
# built: the README's placeholder, a machine's own name, another scheme.
for address in https://RELEASES-ADDRESS http://localhost:8000/releases ftp://releases.example.org \
               "https://releases.example.org/a b" 'https://releases.example.org/"x'; do
  if "$root/scripts/release.sh" "$address" >"$work.refused.log" 2>&1 ||
     ! grep -qF "\"$address\" is no download address" "$work.refused.log"; then
    cat "$work.refused.log" >&2
    echo "FAIL: the release took the download address $address" >&2
    exit 1
  fi
done
if "$root/scripts/release.sh" https://releases.example.org/download RELEASES-HOME >"$work.refused.log" 2>&1 ||
   ! grep -qF '"RELEASES-HOME" is no home page' "$work.refused.log"; then
  cat "$work.refused.log" >&2
  echo "FAIL: the release took the home page RELEASES-HOME" >&2
  exit 1
fi
rm -f "$work.refused.log"
echo "Addresses that are no web address of a host are refused"

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
clones=("$work/first" "$work/second copy")
addresses=(https://releases.brindlewright.test/download "")
for i in 0 1; do
  clone=${clones[$i]}
  echo "-- The release in $clone${addresses[$i]:+, downloading from ${addresses[$i]}}"
  git clone --quiet --no-checkout "$root" "$clone"
  git -C "$clone" checkout --quiet --detach "$commit"
  env -u BRINDLEWRIGHT_RELEASES_URL "$clone/scripts/release.sh" ${addresses[$i]:+"${addresses[$i]}"} \
    >"$clone.log" 2>&1 || { cat "$clone.log" >&2; exit 1; }
done

first="${clones[0]}/dist"
second="${clones[1]}/dist"
for manifest in winget/Brindlewright.Brindlewright.installer.yaml scoop/brindlewright.json; do
  [ -f "$first/$manifest" ] || { echo "FAIL: the release with an address lacks $manifest" >&2; exit 1; }
done
# Without a home page of its own, the manifests name the download site's.
grep -qx 'PackageUrl: https://releases.brindlewright.test/' "$first/winget/Brindlewright.Brindlewright.locale.en-US.yaml" &&
  grep -qx '    "homepage": "https://releases.brindlewright.test/",' "$first/scoop/brindlewright.json" &&
  grep -qx '    "url": "https://releases.brindlewright.test/download/'"$(basename "$first"/*.zip)"'",' \
    "$first/scoop/brindlewright.json" ||
  { echo "FAIL: the manifests do not name the home page and the download as given" >&2; exit 1; }
[ ! -e "$second/winget" ] && [ ! -e "$second/scoop" ] ||
  { echo "FAIL: the release without an address holds manifests" >&2; exit 1; }
grep -q "no winget or Scoop manifest was written: they need the address" "${clones[1]}.log" ||
  { echo "FAIL: the release without an address did not say that the manifests need one" >&2; exit 1; }
diff -r --brief --exclude=winget --exclude=scoop "$first" "$second" ||
  { echo "FAIL: the two releases differ" >&2; exit 1; }
echo "Both releases hold the same bytes:"
(cd "$first" && find . -type f | sort | sed 's|^\./||' | xargs -d '\n' sha256sum | sed 's/^/  /')

# The build ran below each clone: its path may be in no file, nor in the
# program inside the zip.
for clone in "${clones[@]}"; do
  for file in "$clone/dist/"*.debug "$clone/dist/"*.zip; do
    ! grep -qaF "$clone" "$file" || { echo "FAIL: $file holds the path $clone" >&2; exit 1; }
  done
  for program in Brindlewright.exe Brindlewright.com; do
    ! unzip -p "$clone/dist/"*.zip "$program" | grep -qaF "$clone" ||
      { echo "FAIL: $program in the zip holds the path $clone" >&2; exit 1; }
  done
done
echo "No file holds the path it was built at"
