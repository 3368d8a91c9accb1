# Sourced first by every benchmark: where things are, the packages it needs,
# the Release builds of the work tree and of another commit, its result
# folder and Wine's server; then the timed runs and the table (lib.sh).
#
#   needs=(PACKAGE...)   (what the script needs beyond the usual, if any)
#   source bench/prelude.sh
#
# build_native [TARGET]...   the native Release build (every target if none)
# build_win32 TARGET...      the Win32 Release build, tests' programs included
# build_reference COMMIT FOLDER native|win32...
#                            exports COMMIT into FOLDER/src (again only when
#                            the commit changes) and builds its command line
#                            in FOLDER/native, Brindlewright.exe in
#                            FOLDER/win32, without tests
# branch_base                the commit the work tree's branch left main at
# fresh_results NAME         an empty result folder $build/NAME, as $results
# start_wine                 the prefix of the Win32 build, its server kept
#                            up until the script ends
# at_exit COMMAND            COMMAND runs when the script ends, with the rest
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench"
wbuild="$root/build/bench-win32"
bin="$build/bench"
wbin="$wbuild"
corpora="$build/corpora"
cores=$(nproc)

"$root/scripts/install-deps.sh" ${needs[@]+"${needs[@]}"}
source "$root/scripts/configure-win32.sh"

build_native() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRINDLEWRIGHT_TESTS=OFF >/dev/null
  if [ $# -eq 0 ]; then cmake --build "$build" -j "$cores" >/dev/null
  else cmake --build "$build" -j "$cores" --target "$@" >/dev/null; fi
}
build_win32() {
  configure_win32 "$root" "$wbuild" -DBRINDLEWRIGHT_TESTS=ON
  cmake --build "$wbuild" -j "$cores" --target "$@" >/dev/null
}
build_reference() {
  local commit folder=$2 kind
  commit=$(git -C "$root" rev-parse "$1")
  shift 2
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
branch_base() { git -C "$root" merge-base HEAD main 2>/dev/null || git -C "$root" rev-parse HEAD~1; }

fresh_results() {
  results="$build/$1"
  rm -rf "$results"
  mkdir -p "$results"
}

exit_commands=()
at_exit() { exit_commands+=("$1"); }
run_exit_commands() {
  local command
  for command in "${exit_commands[@]}"; do eval "$command"; done
}
trap run_exit_commands EXIT

start_wine() {
  source "$root/scripts/wine-env.sh" "$wbuild"
  wine_server_up
  at_exit wine_server_end
}

source "$root/bench/lib.sh"
