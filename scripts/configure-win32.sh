# Sourced: configure_win32 <source folder> <build folder> [cmake options]...
# configures the Release build for 32-bit Windows with Debian's mingw-w64,
# with the toolchain file of that source folder.
configure_win32() {
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/i686-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}
