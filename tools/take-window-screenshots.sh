#!/usr/bin/env bash
# Photographs the program as a person sees it, for the README: on a virtual
# display of its own with the openbox window manager, it starts the program
# with scripts/run.sh and works it with X key presses, and takes
#   docs/main-dialog.png       the main window
#   docs/open-dialog.png       the open dialog, a file name typed in
#   docs/closing-message.png   the message after pages were written
#   docs/closing-warning.png   the message when the output folder cannot be made
#
#   tools/take-window-screenshots.sh
#
# Installs what it needs (openbox, xdotool, ImageMagick's import) with the rest.
# It uses scripts/run.sh's Wine prefix: end the program there before.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/win32"
"$root/scripts/install-deps.sh" openbox xdotool imagemagick

work=$(mktemp -d "${TMPDIR:-/tmp}/brindlewright-shots.XXXXXX")
xvfb_pid="" openbox_pid="" program_pid="" samples=()
cleanup() {
  if [ -n "$program_pid" ]; then  # it failed: end the program and what it left in the prefix
    kill "$program_pid" 2>/dev/null || true
    wine_server_end
  fi
  [ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "${samples[@]}"
  rm -rf "$work"
}
trap cleanup EXIT

give_up() {
  echo "take-window-screenshots: $*" >&2
  [ ! -s "$work/program.log" ] || { echo "scripts/run.sh said:" >&2; tail -n 20 "$work/program.log" >&2; }
  exit 1
}

# wait_for_window <title> <seconds>: prints the id of the shown window of that title.
wait_for_window() {
  local id deadline=$((SECONDS + $2))
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
    [ -z "$id" ] || { echo "$id"; return; }
    kill -0 "$program_pid" 2>/dev/null || give_up "the program ended before \"$1\" came up"
    sleep 0.2
  done
  give_up "no window \"$1\" within $2 s"
}

# wait_until_gone <window id> <seconds>
wait_until_gone() {
  local deadline=$((SECONDS + $2))
  while xdotool getwindowname "$1" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || give_up "window $1 is still there after $2 s"
    sleep 0.2
  done
}

# shoot <window id> <name>: docs/<name>.png, the window with openbox's frame.
shoot() {
  timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  sleep 1  # let Wine finish drawing
  import -frame -window "$1" "$root/docs/$2.png"
  echo "Wrote docs/$2.png"
}

# keys <window id> <text to type or ""> <key>...: input for the window in focus.
keys() {
  local window=$1 text=$2
  shift 2
  timeout 5 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  [ -z "$text" ] || xdotool type --delay 30 "$text"
  [ $# -eq 0 ] || xdotool key --delay 100 "$@"
}

source "$root/tests/e2e/xvfb.sh"
start_xvfb "$work"
echo "Taking the pictures on display $DISPLAY"
# Openbox's own settings rather than the person's: Alt+F4 closes, and the
# title bar has no maximise button (openbox draws one that these windows do not
# allow) and a font small enough for the narrow main window's whole caption.
cat >"$work/openbox.xml" <<'XML'
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme>
    <name>Clearlooks</name><titleLayout>NLIC</titleLayout>
    <font place="ActiveWindow"><name>sans</name><size>7</size><weight>bold</weight></font>
    <font place="InactiveWindow"><name>sans</name><size>7</size><weight>bold</weight></font>
  </theme>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
</openbox_config>
XML
openbox --config-file "$work/openbox.xml" >"$work/openbox.log" 2>&1 &
openbox_pid=$!

# The sources go into the desktop prefix's C: drive, so that the pictures show
# short folder names. C:\samples holds sources and files of other kinds;
# C:\blocked a source and a file named Brindlewright where its output folder
# should go.
mkdir -p "$build"
source "$root/scripts/wine-env.sh" "$build" desktop
samples=("$WINEPREFIX/drive_c/samples" "$WINEPREFIX/drive_c/blocked")
rm -rf "${samples[@]}"
mkdir -p "${samples[@]}"
cp "$root"/tests/e2e/data/{list.cpp,helpers.c,parser.h,notes.txt} "${samples[0]}/"
cp "$root/tests/e2e/data/helpers.c" "${samples[1]}/"
touch "${samples[1]}/Brindlewright"

(cd "${samples[0]}" && exec "$root/scripts/run.sh") >"$work/program.log" 2>&1 &
program_pid=$!

main=$(wait_for_window "Brindlewright v1.0" 600)  # the first run builds the program
shoot "$main" main-dialog

# The dialog opens in the folder of the program's last choice, which Wine
# keeps from run to run: go to C:\samples first.
keys "$main" "" Return
chooser=$(wait_for_window "Zu parsende Dateien..." 20)
keys "$chooser" 'C:\samples' Return
sleep 1
keys "$chooser" "list.cpp"
shoot "$chooser" open-dialog
keys "$chooser" "" Return
wait_until_gone "$chooser" 20
message=$(wait_for_window Info 20)
shoot "$message" closing-message
keys "$message" "" Return
wait_until_gone "$message" 20

keys "$main" "" Return
chooser=$(wait_for_window "Zu parsende Dateien..." 20)
keys "$chooser" 'C:\blocked\helpers.c' Return
wait_until_gone "$chooser" 20
message=$(wait_for_window Info 20)
shoot "$message" closing-warning
keys "$message" "" Return
wait_until_gone "$message" 20

# Alt+F4 is openbox's close: the program ends as from its close box.
keys "$main" "" alt+F4
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && give_up "the program did not end within 10 s of its close"
wait "$program_pid" || give_up "the program ended with exit code $?"
program_pid=""
wine_server_wait
