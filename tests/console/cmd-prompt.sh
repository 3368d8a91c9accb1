#!/usr/bin/env bash
# The command line as a user at a console meets it, under Wine in a terminal
# of its own (tmux) on a virtual display of its own: an interactive cmd
# prompt in a copy of the program's folder, commands typed, the screen and
# the display read back.
#
#   tests/console/cmd-prompt.sh <folder with Brindlewright.com and .exe> <Wine folder>
#
# - "Brindlewright" typed at the prompt runs Brindlewright.com: the prompt
#   comes back only after the report, with no message box, and %errorlevel%
#   is the run's exit code; /version prints the version. Brindlewright.exe
#   named in full, a window program, is not waited for: its %errorlevel%
#   stays 0, which is why the console program exists, and it shows its box.
# - cmd /c gives the exit code to its caller. (Wine's powershell.exe is a
#   stub that runs nothing, so PowerShell is not tried here.)
# - Ctrl+C pressed in the terminal, a real console control event, stops a
#   /s run between pages: every page whole, an index for every folder that
#   got pages, the start page, "stopped: Ctrl+C" and exit code 4. A second
#   one ends the process at once. (Wine's own cmd ends at a Ctrl+C, so these
#   runs are started by wine directly, from bash and from sh.)
#
# No case waits for a time. The Ctrl+C lands in a run that is provably still
# under way: strace stops the program as it reads a source halfway through
# the tree, the key is pressed, and the program goes on. The second Ctrl+C
# lands while the program provably cannot end: its report goes into a named
# pipe that the test holds open and does not read. Every terminal's command
# outlives a Ctrl+C that comes after the program ended.
# Needs tmux, strace, Xvfb and x11-utils (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
programs=$(cd "${1:?usage: cmd-prompt.sh <folder with Brindlewright.com and .exe> <Wine folder>}" && pwd)
wine_folder=${2:?usage: cmd-prompt.sh <folder with Brindlewright.com and .exe> <Wine folder>}
for file in Brindlewright.com Brindlewright.exe; do
  [ -f "$programs/$file" ] || { echo "cmd-prompt: $programs/$file is missing" >&2; exit 1; }
done
version=$(sed -n 's/^project(Brindlewright VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")

work=$(mktemp -d "${TMPDIR:-/tmp}/brindlewright-prompt.XXXXXX")
terminals=0
socket="$work/tmux.0"
xvfb_pid=""
cleanup() {
  for ((i = 1; i <= terminals; ++i)); do tmux -S "$work/tmux.$i" kill-server 2>/dev/null || true; done
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A display of its own, so that a message box comes up and holds whatever
# waits for it, as on Windows.
source "$root/tests/e2e/xvfb.sh"
start_xvfb "$work"
source "$root/scripts/wine-env.sh" "$wine_folder"

# Each step needs the one before: a failure ends the test, with the screen.
source "$root/scripts/failures.sh"
fail_stops=true
fail_shows() {
  echo "--- the screen:"
  screen
}
screen() { tmux -S "$socket" capture-pane -p -J -S - -t prompt | sed 's/[[:space:]]*$//' | grep -v '^$'; }
# Waits until the command succeeds, two minutes at most: what it waits for
# is said, and only a failure takes that long.
wait_until() {  # what, command...
  local what=$1
  shift
  for _ in $(seq 1 1200); do
    "$@" && return 0
    sleep 0.1
  done
  fail "waited two minutes for $what"
}
on_screen() { screen | grep -qE "$1"; }
wait_for() { wait_until "a line matching: $1" on_screen "$1"; }
# True when text has as many lines as patterns, each line matching the
# extended pattern of its place whole.
lines_match() {  # patterns text
  local -a patterns lines
  mapfile -t patterns <<<"$1"
  mapfile -t lines <<<"$2"
  [ "${#patterns[@]}" -eq "${#lines[@]}" ] || return 1
  for i in "${!patterns[@]}"; do
    grep -qxE -- "${patterns[$i]}" <<<"${lines[$i]}" || return 1
  done
}
type_line() { tmux -S "$socket" send-keys -t prompt -l "$1" && tmux -S "$socket" send-keys -t prompt Enter; }
# A terminal of its own for each command, a tmux server on a new socket,
# whose command runs in the given shell. The screen stays readable after the
# command ends.
start_terminal() {  # shell, command
  [ "$terminals" -eq 0 ] || tmux -S "$socket" kill-server 2>/dev/null || true
  terminals=$((terminals + 1))
  socket="$work/tmux.$terminals"
  tmux -S "$socket" -f /dev/null start-server \; set-option -g default-shell "$1" \; \
    set-option -g remain-on-exit on \; new-session -d -s prompt -x 200 -y 50 "$2"
}
# The terminal's command catches Ctrl+C, so that neither sh nor bash ends
# with the program, and waits on after it: a Ctrl+C that comes after the
# program ended ends only a sleep.
ctrl_c_command() { echo "trap : INT; $1; echo exit=\$?; while :; do sleep 600; done"; }
terminal_alive() { [ "$(tmux -S "$socket" display-message -p -t prompt '#{pane_dead}')" = 0 ]; }
# The Unix process of the Windows program that the terminal's command started.
program_pid() {
  local top
  top=$(tmux -S "$socket" display-message -p -t prompt '#{pane_pid}')
  ps -e -o pid=,ppid=,comm= | awk -v top="$top" '
    { parent[$1] = $2; name[$1] = $3 }
    END {
      for (p in name)
        if (name[p] ~ /^Brindlewright/)
          for (q = parent[p]; q > 1; q = parent[q]) if (q == top) { print p; exit }
    }'
}
# Presses Ctrl+C in the terminal and waits until the terminal took it: it
# echoes ^C once it has signalled the programs in it.
ctrl_c_echoes() { screen | grep -o '\^C' | wc -l || true; }
press_ctrl_c() {
  local before
  before=$(ctrl_c_echoes)
  tmux -S "$socket" send-keys -t prompt C-c
  wait_until "the terminal to take Ctrl+C" eval '[ "$(ctrl_c_echoes)" -gt "$before" ]'
}
# No SIGINT of the terminal's waits for the process: it has taken them all.
sigint_taken() {
  local pending
  pending=$(awk '/^ShdPnd:/ { print $2 }' "/proc/$1/status")
  (( (16#$pending & 2) == 0 ))
}
info_boxes() { xwininfo -root -tree | grep -c '"Info": (' || true; }
# The pipe at path: what it holds at most, and whether it is that full.
pipe_capacity() {
  /usr/bin/python3 -c 'import fcntl, os, sys; print(fcntl.fcntl(os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK), 1032))' "$1"
}
pipe_full() {
  /usr/bin/python3 -c '
import array, fcntl, os, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
held = array.array("i", [0])
fcntl.ioctl(fd, termios.FIONREAD, held)
sys.exit(0 if held[0] >= fcntl.fcntl(fd, 1032) else 1)' "$1"
}
pipe_bytes() {  # what the pipe holds now, read without waiting
  /usr/bin/python3 -c '
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
try:
    while True:
        block = os.read(fd, 65536)
        if not block:
            break
        sys.stdout.buffer.write(block)
except BlockingIOError:
    pass' "$1"
}

echo "== An interactive cmd in a copy of the program's folder"
folder="$work/unzipped"
mkdir -p "$folder"
cp "$programs/Brindlewright.com" "$programs/Brindlewright.exe" "$root/examples/ring_buffer.cpp" "$folder/"
cd "$folder"
start_terminal /bin/bash "wine cmd; sleep 600"
wait_for '^Z:.*unzipped>$'

type_line 'Brindlewright /q ring_buffer.cpp gone.cpp'
wait_for '^pages written: 5,'
type_line 'echo level=%errorlevel%'
wait_for '^level='
# From the command on, the screen must read, in this order: the command,
# its report (the example's numbered operator>> gives a warning), the
# prompt again, the echo and 1.
got=$(screen | sed -n '/Brindlewright \/q ring_buffer/,/^level=/p')
want='Z:\\.*unzipped>Brindlewright /q ring_buffer.cpp gone.cpp
Z:\\.*unzipped\\ring_buffer.cpp\([0-9]+\): warning BW106: .*
not read: gone.cpp \(no such file or folder\)
pages written: 5, output folders: 1, pages not written: 0, files not read: 1
warnings: 1
Z:\\.*unzipped>echo level=%errorlevel%
level=1'
if ! lines_match "$want" "$got"; then
  fail "the prompt came back before the report, or the exit code was not 1"
fi
echo "the prompt came back after the report; %errorlevel% was 1"

# Without /q: at the console it shares with cmd, the console program shows
# no box, which would hold the prompt until someone clicked it.
type_line 'Brindlewright ring_buffer.cpp'
type_line 'echo boxless=%errorlevel%'
wait_for '^boxless='
screen | grep -qx 'boxless=0' || fail "the run without /q did not end with exit code 0"
[ "$(info_boxes)" -eq 0 ] || fail "the console program showed a message box at the prompt"
type_line 'Brindlewright /version'
type_line 'echo version=%errorlevel%'
wait_for '^version='
screen | grep -qx "Brindlewright $version" || fail "/version did not print \"Brindlewright $version\""
screen | grep -qx 'version=0' || fail "/version did not end with exit code 0"
echo "without /q the report came and the prompt with it, no box; /version printed Brindlewright $version"

type_line 'Brindlewright.exe /q ring_buffer.cpp gone.cpp'
type_line 'echo exe=%errorlevel%'
wait_for '^exe='
screen | grep -qx 'exe=0' || fail "the window program's exit code reached cmd"
echo "Brindlewright.exe, a window program, was not waited for (%errorlevel% 0), as on Windows"

# The window program shows its closing message wherever it was started.
type_line 'Brindlewright.exe ring_buffer.cpp'
wait_until "the window program's message box" eval '[ "$(info_boxes)" -eq 1 ]'
box=$(xwininfo -root -tree | awk '/"Info": \(/ { print $1; exit }')
box_pid=$(xprop -id "$box" _NET_WM_PID | sed -n 's/.* = //p')
kill "$box_pid"  # that run's program: the box is all it waits for
echo "Brindlewright.exe without /q showed its message box"

type_line 'cmd /c Brindlewright /q nothing-here.cpp'
type_line 'echo inner=%errorlevel%'
wait_for '^inner='
screen | grep -qx 'inner=1' || fail "cmd /c did not give the exit code 1"
echo "cmd /c gave the exit code 1"

# The trees of the Ctrl+C runs: 60 folders of 200 pages, and one source of
# pages that all have one name, whose report is longer than a pipe holds.
tree="$work/tree"
for d in $(seq -w 1 60); do
  mkdir -p "$tree/src/d$d"
  for f in 1 2 3 4 5; do
    for n in $(seq 1 40); do printf '// @function F%s_%s_%s\r\n// @description line %s\r\n' "$d" "$f" "$n" "$n"; done \
      >"$tree/src/d$d/f$f.cpp"
  done
done
cd "$tree"
cp "$programs/Brindlewright.com" .
export REPORT_PIPE="$work/report" GATE="$tree/src/d10/f1.cpp" GATE_LOG="$work/gate.log"
mkfifo "$REPORT_PIPE"
exec {held}<>"$REPORT_PIPE"  # open for good: the program's report goes in, and nothing takes it out
lines=$(($(pipe_capacity "$REPORT_PIPE") / 300 + 100))  # each "not written:" line is longer than 300 bytes
mkdir -p same
# Names of 300 letters, which no file may have: a line of the report each.
awk -v n="$lines" 'BEGIN { name = sprintf("%300s", ""); gsub(/ /, "n", name)
                           for (i = 0; i <= n; ++i) printf "// @function %s\r\n", name }' >same/same.cpp

for shell in /bin/bash /bin/sh; do
  echo "== Ctrl+C in the terminal during a /s run, with $shell as the terminal's shell"
  find src -name Brindlewright -type d -exec rm -rf {} +
  rm -f "$GATE_LOG"
  # strace stops the program as it first reads src/d10/f1.cpp: nine folders
  # are done, the tenth is begun, fifty are to come.
  start_terminal "$shell" "$(ctrl_c_command 'strace -qq -o "$GATE_LOG" -e trace=read -P "$GATE" \
    -e inject=read:signal=SIGSTOP:when=1 wine Brindlewright.com /q /s src')"
  wait_until "the program to stop at src/d10/f1.cpp" grep -q -- '--- stopped by SIGSTOP ---' "$GATE_LOG"
  pid=$(program_pid)
  [ -n "$pid" ] || fail "no program in the terminal"
  [ ! -e src/Brindlewright ] && [ ! -e src/d10/Brindlewright ] || fail "the run was past src/d10/f1.cpp at its stop"
  press_ctrl_c
  kill -CONT "$pid"
  wait_for 'exit='
  screen | grep -q 'exit=4$' || fail "the exit code after Ctrl+C was not 4"
  screen | grep -qx 'stopped: Ctrl+C' || fail "no line \"stopped: Ctrl+C\""
  done_folders=$(compgen -G "src/d*/Brindlewright" | wc -l)
  indexed=$(compgen -G "src/d*/Brindlewright/index.htm" | wc -l)
  pages=$(find src -name '*.html' | wc -l)
  [ "$done_folders" -ge 9 ] || fail "$done_folders folders got pages, though nine were done at the Ctrl+C"
  [ "$done_folders" -lt 60 ] || fail "the run did not stop at the Ctrl+C: all 60 folders got pages"
  [ "$indexed" -eq "$done_folders" ] || fail "$done_folders folders got pages, $indexed an index"
  [ -f src/Brindlewright/index.htm ] || fail "no start page"
  screen | grep -qx "pages written: $pages, output folders: $done_folders, pages not written: 0, files not read: 0" ||
    fail "the sums do not tell the $pages pages in $done_folders folders on disk"
  # Whole pages only: each ends as the page writer ends one.
  whole=$(find src -name '*.html' -exec tail -q -c 9 {} + | grep -c $'^</html>\r$' || true)
  [ "$whole" -eq "$pages" ] || fail "$((pages - whole)) of $pages pages were cut short"
  linked=$(grep -o 'href="\.\./d[0-9]*/Brindlewright/index.htm"' src/Brindlewright/index.htm | sort -u | wc -l || true)
  [ "$linked" -eq "$done_folders" ] || fail "the start page links $linked folders of $done_folders"
  press_ctrl_c
  terminal_alive || fail "a Ctrl+C after the program ended ended the terminal's command"
  echo "stopped after $done_folders of 60 folders: $pages whole pages, $indexed indexes, the start page, exit code 4"

  echo "== Ctrl+C twice, with $shell as the terminal's shell"
  # The report, with a line for each page whose name is too long, fills the
  # pipe, and the program waits to write the rest: it cannot end by itself.
  # (/W0: the warnings of those numbered pages would come first.)
  start_terminal "$shell" "$(ctrl_c_command 'wine Brindlewright.com /q /W0 same >"$REPORT_PIPE"')"
  wait_until "the program to fill the pipe with its report" pipe_full "$REPORT_PIPE"
  pid=$(program_pid)
  [ -n "$pid" ] || fail "no program in the terminal"
  # The second press must come once the first has reached the program: two
  # signals waiting at once are one.
  press_ctrl_c
  wait_until "the program to take the first Ctrl+C" sigint_taken "$pid"
  press_ctrl_c
  wait_for 'exit='
  # The process ended as Windows ends one at Ctrl+C (0xC000013A; Wine hands
  # its low byte on), without the rest of its report.
  screen | grep -q 'exit=58$' || fail "a second Ctrl+C did not end the process at once"
  written=$(pipe_bytes "$REPORT_PIPE")
  grep -q '^not written: .* (the name is longer than 255 characters)' <<<"$written" || fail "the report did not begin"
  if grep -q '^pages written' <<<"$written"; then fail "the whole report was written after a second Ctrl+C"; fi
  press_ctrl_c
  terminal_alive || fail "a Ctrl+C after the program ended ended the terminal's command"
  echo "a second Ctrl+C ended the process at once, its report unfinished"
done
