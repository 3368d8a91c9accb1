# Sourced: headless_chromium <seconds> <profile folder> <chromium options>...
# runs Debian's chromium without a window for at most that long, on a
# profile of its own, with nothing fetched from the network. Chromium will
# not start as root with its sandbox on: as root it runs without one; a user
# runs it as themselves.
headless_chromium() {
  local seconds=$1 profile=$2 sandbox=()
  shift 2
  [ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
  timeout "$seconds" chromium --headless "${sandbox[@]}" --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --user-data-dir="$profile" "$@"
}
