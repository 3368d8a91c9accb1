#!/usr/bin/env bash
# The command line as a user at a console meets it, under Wine in a terminal
# of its own (tmux): an interactive cmd prompt in a copy of the program's
# folder, commands typed, the screen read back.
#
#   tests/console/cmd-prompt.sh <folder with Brindlewright.com and .exe> <Wine folder>
#
# - "Brindlewright" typed at the prompt runs Brindlewright.com: the prompt
#   comes back only after the report, and %errorlevel% is the run's exit
#   code. Brindlewright.exe named in full, a window program, is not waited
#   for: its %errorlevel% stays 0, which is why the console program exists.
# - cmd /c gives the exit code to its caller. (Wine's powershell.exe is a
#   stub that runs nothing, so PowerShell is not tried here.)
# - Ctrl+C pressed in the terminal, a real console control event, stops a
#   /s run between pages: every page whole, an index for every folder that
#   got pages, the start page, "stopped: Ctrl+C" and exit code 4. Two at once
#   end it at once. (Wine's own cmd ends at a Ctrl+C, so these runs are
#   started by wine directly.)
# Needs tmux (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
programs=$(cd "${1:?usage: cmd-prompt.sh <folder with Brindlewright.com and .exe> <Wine folder>}" && pwd)
wine_folder=${2:?usage: cmd-prompt.sh <folder with Brindlewright.com and .exe> <Wine folder>}
for file in Brindlewright.com Brindlewright.exe; do
  [ -f "$programs/$file" ] || { echo "cmd-prompt: $programs/$file is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/brindlewright-prompt.XXXXXX")
terminals=0
socket="$work/tmux.0"
cleanup() {
  for ((i = 1; i <= terminals; ++i)); do tmux -S "$work/tmux.$i" kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
source "$root/scripts/wine-env.sh" "$wine_folder"

fail() {
  echo "cmd-prompt: $*" >&2
  echo "--- the screen:" >&2
  screen >&2 || true
  exit 1
}
screen() { tmux -S "$socket" capture-pane -p -J -S - -t prompt | sed 's/[[:space:]]*$//' | grep -v '^$'; }
# Waits until a line of the screen matches the extended pattern.
wait_for() {
  for _ in $(seq 1 300); do
    screen | grep -qE "$1" && return 0
    sleep 0.1
  done
  fail "waited 30 seconds for a line matching: $1"
}
type_line() { tmux -S "$socket" send-keys -t prompt -l "$1" && tmux -S "$socket" send-keys -t prompt Enter; }
# A terminal of its own for each command: a tmux server on a new socket.
start_terminal() {  # command
  [ "$terminals" -eq 0 ] || tmux -S "$socket" kill-server 2>/dev/null || true
  terminals=$((terminals + 1))
  socket="$work/tmux.$terminals"
  tmux -S "$socket" new-session -d -s prompt -x 200 -y 50 "$1"
}

echo "== An interactive cmd in a copy of the program's folder"
folder="$work/unzipped"
mkdir -p "$folder"
cp "$programs/Brindlewright.com" "$programs/Brindlewright.exe" "$root/examples/ring_buffer.cpp" "$folder/"
cd "$folder"
start_terminal "wine cmd; sleep 600"
wait_for '^Z:.*unzipped>$'

type_line 'Brindlewright /q ring_buffer.cpp gone.cpp'
wait_for '^pages written: 5,'
type_line 'echo level=%errorlevel%'
wait_for '^level='
# From the command on, the screen must read, in this order: the command,
# its report, the prompt again, the echo and 1.
got=$(screen | sed -n '/Brindlewright \/q ring_buffer/,$p')
want='Z:\\.*unzipped>Brindlewright /q ring_buffer.cpp gone.cpp
not read: gone.cpp \(no such file or folder\)
pages written: 5, output folders: 1, pages not written: 0, files not read: 1
Z:\\.*unzipped>echo level=%errorlevel%
level=1'
if ! grep -qzE "^$want"'$' <<<"$got"; then
  fail "the prompt came back before the report, or the exit code was not 1"
fi
echo "the prompt came back after the report; %errorlevel% was 1"

type_line 'Brindlewright.exe /q ring_buffer.cpp gone.cpp'
type_line 'echo exe=%errorlevel%'
wait_for '^exe='
screen | grep -qx 'exe=0' || fail "the window program's exit code reached cmd"
echo "Brindlewright.exe, a window program, was not waited for (%errorlevel% 0), as on Windows"

type_line 'cmd /c Brindlewright /q nothing-here.cpp'
type_line 'echo inner=%errorlevel%'
wait_for '^inner='
screen | grep -qx 'inner=1' || fail "cmd /c did not give the exit code 1"
echo "cmd /c gave the exit code 1"

echo "== Ctrl+C in the terminal during a /s run"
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
start_terminal "wine Brindlewright.com /q /s src; echo exit=\$?; sleep 600"
# Once the first folder has its index, the run is well under way.
for _ in $(seq 1 300); do
  compgen -G "src/d*/Brindlewright/index.htm" >/dev/null && break
  sleep 0.1
done
tmux -S "$socket" send-keys -t prompt C-c
wait_for 'exit='
screen | grep -q 'exit=4$' || fail "the exit code after Ctrl+C was not 4"
screen | grep -qx 'stopped: Ctrl+C' || fail "no line \"stopped: Ctrl+C\""
done_folders=$(compgen -G "src/d*/Brindlewright" | wc -l)
indexed=$(compgen -G "src/d*/Brindlewright/index.htm" | wc -l)
pages=$(find src -name '*.html' | wc -l)
[ "$done_folders" -lt 60 ] || fail "the run ended before Ctrl+C stopped it; make the tree bigger"
[ "$indexed" -eq "$done_folders" ] || fail "$done_folders folders got pages, $indexed an index"
[ -f src/Brindlewright/index.htm ] || fail "no start page"
screen | grep -qx "pages written: $pages, output folders: $done_folders, pages not written: 0, files not read: 0" ||
  fail "the sums do not tell the $pages pages in $done_folders folders on disk"
# Whole pages only: each ends as the page writer ends one.
whole=$(find src -name '*.html' -exec tail -q -c 9 {} + | grep -c $'^</html>\r$' || true)
[ "$whole" -eq "$pages" ] || fail "$((pages - whole)) of $pages pages were cut short"
linked=$(grep -o 'href="\.\./d[0-9]*/Brindlewright/index.htm"' src/Brindlewright/index.htm | sort -u | wc -l || true)
[ "$linked" -eq "$done_folders" ] || fail "the start page links $linked folders of $done_folders"
echo "stopped after $done_folders of 60 folders: $pages whole pages, $indexed indexes, the start page, exit code 4"

# A second Ctrl+C while the first lets a long page finish.
mkdir -p long/a long/b
printf '// @function Long\r\n' >long/a/long.cpp
awk 'BEGIN { for (i = 0; i < 1500000; ++i) printf "// @description one of the many lines of a long page\r\n" }' \
  >>long/a/long.cpp
cp src/d01/f1.cpp long/b/
start_terminal "wine Brindlewright.com /q /s long; echo exit=\$?; sleep 600"
for _ in $(seq 1 300); do
  [ -d long/a/Brindlewright ] && break
  sleep 0.1
done
tmux -S "$socket" send-keys -t prompt C-c
sleep 0.3
tmux -S "$socket" send-keys -t prompt C-c
wait_for 'exit='
# The process ended as Windows ends one at Ctrl+C (0xC000013A; Wine hands
# its low byte on), without its report.
screen | grep -q 'exit=58$' || fail "a second Ctrl+C did not end the process at once"
if screen | grep -q 'pages written'; then fail "the process wrote its report after a second Ctrl+C"; fi
echo "a second Ctrl+C ended the process at once"
