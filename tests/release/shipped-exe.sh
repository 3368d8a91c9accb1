#!/usr/bin/env bash
# The release's zip as a user gets it: its files, and its program unpacked
# into C:\Program Files\Brindlewright in a fresh Wine prefix, where it takes
# the checks of the program file (brindlewright_exe_tests: resources, no
# debug sections, system DLLs only), every end-to-end case of the window and
# of the command line, the console program at a cmd prompt, and a run over
# the example that must write exactly the committed pages.
#
#   tests/release/shipped-exe.sh <win32 build folder> <release's dist folder>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:?usage: shipped-exe.sh <win32 build folder> <dist folder>}" && pwd)
dist=$(cd "${2:?usage: shipped-exe.sh <win32 build folder> <dist folder>}" && pwd)
zip=$(echo "$dist"/Brindlewright-*-win32.zip)
source "$root/scripts/failures.sh"

echo "-- The files of $(basename "$zip")"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked"
for page in "$root"/examples/Brindlewright/* "$root/examples/ring_buffer.cpp"; do
  cmp -s "$page" "$unpacked/examples/${page#"$root/examples/"}" || fail "the zip's copy of $page differs"
done
sed 's/$/\r/' "$root/LICENSE" | cmp -s - "$unpacked/LICENSE.txt" || fail "LICENSE.txt is not LICENSE with CR LF"
grep -qv $'\r$' "$unpacked/README.txt" && fail "README.txt has a line without CR LF"
[ "$(head -c 3 "$unpacked/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "README.txt does not start with UTF-8's byte order mark"
grep -qiE 'picture|screenshot|\.png|^ *\|' "$unpacked/README.txt" &&
  fail "README.txt speaks of a picture or holds a table in markup"
# Lines a console or Notepad shows whole, and no file named that the zip
# does not hold: none of the repository's files outside it, and no zip but
# this one.
text=$(tr -d '\r' <"$unpacked/README.txt" | sed '1s/^\xEF\xBB\xBF//')
long=$(LC_ALL=C.UTF-8 /usr/bin/python3 -c '
import sys
for number, line in enumerate(sys.stdin.read().split("\n"), 1):
    if len(line) > 100:
        print("%d (%d characters)" % (number, len(line)))' <<<"$text")
[ -z "$long" ] || fail "README.txt has lines longer than 100 characters: $(echo $long)"
zipped=$(unzip -Z1 "$zip")
while IFS= read -r file; do  # a name a line: some hold spaces
  case $file in LICENSE | README.md) continue ;; esac  # in the zip as LICENSE.txt and README.txt
  grep -qxF "$file" <<<"$zipped" && continue
  for named in "$file" "${file//\//\\}"; do
    ! grep -qF -- "$named" <<<"$text" || fail "README.txt names $named, which the zip does not hold"
  done
done < <(git -C "$root" ls-files)
for named in $(grep -oE 'Brindlewright-[^ ]*-win32\.zip' <<<"$text" | sort -u); do
  [ "$named" = "$(basename "$zip")" ] || fail "README.txt names $named, not $(basename "$zip")"
done
# Every section of the README up to the one for people who build it.
sections=$(sed -n '/^## Building it/q; s/^##* //p' "$root/README.md")
[ "$sections" = "$(tr -d '\r' <"$unpacked/README.txt" | sed '1s/^\xEF\xBB\xBF//' | grep -B1 '^[-=][-=]*$' | grep -v '^[-=]')" ] ||
  fail "README.txt does not hold the README's sections: $sections"
hash=$(sha256sum "$zip" | cut -d' ' -f1)
grep -qx "$hash  $(basename "$zip")" "$dist/SHA256SUMS" || fail "SHA256SUMS lacks the zip's checksum"
grep -qi "InstallerSha256: $hash" "$dist/winget/"*.installer.yaml || fail "the winget manifest lacks the zip's checksum"
grep -q "\"hash\": \"$hash\"" "$dist/scoop/brindlewright.json" || fail "the Scoop manifest lacks the zip's checksum"
# The command brindlewright is the console program, in both.
grep -qx -- '- RelativeFilePath: Brindlewright.com' "$dist/winget/"*.installer.yaml &&
  grep -qx '  PortableCommandAlias: brindlewright' "$dist/winget/"*.installer.yaml ||
  fail "the winget manifest does not make Brindlewright.com the command brindlewright"
grep -qx '    "bin": \[\["Brindlewright.com", "brindlewright"\]\]' "$dist/scoop/brindlewright.json" ||
  fail "the Scoop manifest does not make Brindlewright.com the command brindlewright"
for file in Brindlewright.exe Brindlewright.com; do
  [ -f "$unpacked/$file" ] || fail "the zip lacks $file"
done

echo "-- Unpacking it into C:\\Program Files\\Brindlewright of a fresh Wine prefix"
shipped="$root/build/shipped"
rm -rf "$shipped"
mkdir -p "$shipped"
source "$root/scripts/wine-env.sh" "$shipped"
install="$WINEPREFIX/drive_c/Program Files/Brindlewright"
mkdir -p "$install"
unzip -q "$zip" -d "$install"
program="$install/Brindlewright.exe"

echo "-- The checks of the program file, on $(winepath -w "$program")"
# The tests find the program through BRINDLEWRIGHT_EXE; a test that Wine
# kills with SIGSEGV as it exits gets one more run, as in scripts/test.sh.
BRINDLEWRIGHT_EXE=$(winepath -w "$program") "$root/scripts/wine-ctest.sh" --test-dir "$build" \
  -R '^Program(Resources|File)\.' || fail "the program file's checks"
# Those ran without a display; the cases below need a Wine whose desktop has one.
wine_server_wait

echo "-- The end-to-end cases, all of them, on the unpacked program"
"$root/tests/e2e/run-e2e.sh" "$build" "$program" "$shipped" || fail "the end-to-end cases"

echo "-- The console program from the zip at an interactive cmd prompt, and Ctrl+C"
"$root/tests/console/cmd-prompt.sh" "$install" "$shipped" || fail "the console program at a cmd prompt"

echo "-- The example from the command line: exactly the committed pages"
# In a folder named as the committed one, so that the index, titled with its
# folder's own name, must be the committed index byte for byte too.
run="$WINEPREFIX/drive_c/the example run/examples"
mkdir -p "$run"
cp "$install/examples/ring_buffer.cpp" "$run/"
for program in "$install/Brindlewright.exe" "$install/Brindlewright.com"; do
  rm -rf "$run/Brindlewright"
  name=$(basename "$program")
  status=0
  output=$(cd "$run" && wine "$program" /q ring_buffer.cpp) || status=$?
  wine_server_wait
  [ "$status" -eq 0 ] || fail "the example's run by $name ended with $status"
  # operator>> is numbered beside operator<<, and its warning says so.
  want=$'C:\\the example run\\examples\\ring_buffer.cpp(74): warning BW106: "operator>>" is also at '
  want+=$'ring_buffer.cpp(60); this page is "operator__ (2).html"\r\n'
  want+=$'pages written: 5, output folders: 1, pages not written: 0, files not read: 0\r\nwarnings: 1\r'
  [ "$output" = "$want" ] || fail "the example's run by $name reported \"$output\""
  [ "$(cd "$root/examples/Brindlewright" && ls)" = "$(cd "$run/Brindlewright" && ls)" ] ||
    fail "the example's run by $name wrote $(cd "$run/Brindlewright" && echo *)"
  for page in "$root"/examples/Brindlewright/*; do
    cmp -s "$page" "$run/Brindlewright/$(basename "$page")" ||
      fail "$(basename "$page") by $name differs from the committed one"
  done
done

[ "$failures" -eq 0 ] && echo "The shipped program passed every check"
[ "$failures" -eq 0 ]
