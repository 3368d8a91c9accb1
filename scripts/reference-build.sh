# Sourced by the benchmarks that time this work tree against the program of
# another commit:
#
#   build_reference <commit> <folder> <cores> native|win32...
#
# exports the commit with git archive into <folder>/src (again only when the
# commit changes) and builds its Release programs without tests: the command
# line in <folder>/native, Brindlewright.exe in <folder>/win32. Needs $root.
source "$(dirname "${BASH_SOURCE[0]}")/configure-win32.sh"
build_reference() {
  local commit folder=$2 cores=$3 kind
  commit=$(git -C "$root" rev-parse "$1")
  shift 3
  if [ ! -f "$folder/commit" ] || [ "$(cat "$folder/commit")" != "$commit" ]; then
    rm -rf "$folder"
    mkdir -p "$folder/src"
    git -C "$root" archive "$commit" | tar -x -C "$folder/src"
    echo "$commit" >"$folder/commit"
  fi
  for kind in "$@"; do
    case $kind in
      native)
        cmake -S "$folder/src" -B "$folder/native" -DCMAKE_BUILD_TYPE=Release -DBRINDLEWRIGHT_TESTS=OFF >/dev/null
        cmake --build "$folder/native" -j "$cores" --target brindlewright_native >/dev/null ;;
      win32)
        configure_win32 "$folder/src" "$folder/win32" -DBRINDLEWRIGHT_TESTS=OFF
        cmake --build "$folder/win32" -j "$cores" --target Brindlewright >/dev/null ;;
      *) echo "build_reference: no kind \"$kind\"; native or win32" >&2; return 1 ;;
    esac
  done
}
