#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, if any are
# missing, and those named on the command line.
set -euo pipefail

packages=(cmake make g++ libgtest-dev googletest clang libclang-rt-dev
          g++-mingw-w64-i686-posix binutils-mingw-w64-i686
          wine wine32:i386 fonts-wine xvfb xauth
          chromium   # following the example index's links in a real browser
          chromium-driver python3-selenium  # the functions page and its filter box, driven in a browser
          python3-jsonschema  # the SARIF logs checked against the official schema
          valgrind   # instruction counts of bench/bench.sh
          git zip unzip  # scripts/release.sh: the commit's sources, the zip
          tmux strace x11-utils  # tests/console/cmd-prompt.sh: a terminal whose screen is read back, a
                                 # run stopped halfway, the message boxes on its display
          "$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo dpkg --add-architecture i386
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
