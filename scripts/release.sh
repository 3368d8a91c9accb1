#!/usr/bin/env bash
# Makes the release of the current commit in dist/: the zip a Windows user
# downloads, the program's symbols beside it, their checksums, and the winget
# and Scoop manifests made from the zip. The program is built from a clean
# export of the commit and everything is dated with the commit's time, so the
# same commit gives the same bytes wherever and whenever it is built.
# Changes that are not committed are left out, and it says so.
#
#   scripts/release.sh [RELEASES-ADDRESS [HOME-PAGE]]
#
# RELEASES-ADDRESS (or BRINDLEWRIGHT_RELEASES_URL) is where the zip will be
# downloaded from: both manifests download the address, a slash and the
# zip's name. Without one the release holds no manifests, and it says so:
# a manifest that points nowhere can install nothing. HOME-PAGE (or
# BRINDLEWRIGHT_HOMEPAGE) is the page about the program that the manifests
# name; without one, the releases address's own site.
set -euo pipefail

# An http or https address whose host has a dot: a placeholder such as
# https://RELEASES-ADDRESS or a machine's own http://localhost would give
# manifests that install nothing anywhere else. Nothing in it needs quoting
# in the manifests' YAML and JSON.
web_address() {  # address, what it is
  [[ $1 =~ ^https?://[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+(:[0-9]+)?(/[A-Za-z0-9._~%/+-]*)?$ ]] && return 0
  echo "release: \"$1\" is no $2; give one as https://host.example/path" >&2
  exit 1
}
releases_url=${1:-${BRINDLEWRIGHT_RELEASES_URL:-}}
releases_url=${releases_url%/}
homepage=${2:-${BRINDLEWRIGHT_HOMEPAGE:-}}
if [ -n "$releases_url" ]; then
  web_address "$releases_url" "download address"
  [ -n "$homepage" ] || homepage=$(sed -E 's|^(https?://[^/]+).*|\1/|' <<<"$releases_url")
  web_address "$homepage" "home page"
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work="$root/build/release"
dist="$root/dist"

"$root/scripts/install-deps.sh"

commit=$(git -C "$root" rev-parse HEAD)
if [ -n "$(git -C "$root" status --porcelain)" ]; then
  echo "NOTE: the work tree has changes that are not committed; the release is of commit" \
       "$commit as committed, and leaves these out:" >&2
  git -C "$root" status --short >&2
fi
# Every date in the zip, and any the tools would take from the clock.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C

echo "== Exporting commit $commit"
rm -rf "$work"
mkdir -p "$work/source"
git -C "$root" archive "$commit" | tar -x -C "$work/source"

echo "== Building the Release program for Win32"
source "$work/source/scripts/configure-win32.sh"
configure_win32 "$work/source" "$work/build" -DBRINDLEWRIGHT_TESTS=OFF
cmake --build "$work/build" -j "$(nproc)" --target Brindlewright >/dev/null
version=$(sed -n 's/^#define BRINDLEWRIGHT_VERSION_TEXT "\(.*\)"$/\1/p' "$work/build/generated/version.h")
name="Brindlewright-$version-win32"

echo "== Packing $name.zip"
files="$work/zip"
mkdir -p "$files/examples/Brindlewright"
cp "$work/build/Brindlewright.exe" "$work/build/Brindlewright.com" "$files/"
# UTF-8 with a byte order mark and CR LF, which every Notepad reads as such.
{ printf '\357\273\277'; awk -f "$work/source/tools/readme-to-text.awk" "$work/source/README.md" | sed 's/$/\r/'; } \
  >"$files/README.txt"
sed 's/$/\r/' "$work/source/LICENSE" >"$files/LICENSE.txt"
cp "$work/source/examples/ring_buffer.cpp" "$files/examples/"
cp "$work/source/examples/Brindlewright/"* "$files/examples/Brindlewright/"
# The same permissions and dates on every entry; the entries in name order,
# without folder entries or the extra fields that hold owners and times.
find "$files" -type f -exec chmod 644 {} +
find "$files" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
rm -rf "$dist"
mkdir -p "$dist"
(cd "$files" && find . -type f | sed 's|^\./||' | sort | zip -X -D -9 -q "$dist/$name.zip" -@)
cp "$work/build/Brindlewright.debug" "$dist/$name.debug"

echo "== Checksums"
(cd "$dist" && sha256sum "$name.zip" "$name.debug" >SHA256SUMS)
if [ -n "$releases_url" ]; then
  echo "== Manifests, downloading from $releases_url, the home page $homepage"
  "$work/source/scripts/write-manifests.sh" "$dist/$name.zip" "$releases_url" "$homepage" "$dist"
fi

echo "Release $version of commit $commit in $dist:"
(cd "$dist" && find . -type f | sed 's|^\./|  |' | sort)
if [ -z "$releases_url" ]; then
  echo "NOTE: no winget or Scoop manifest was written: they need the address the zip will be" \
       "downloaded from. Give it: scripts/release.sh https://host.example/path (or BRINDLEWRIGHT_RELEASES_URL)." >&2
fi
