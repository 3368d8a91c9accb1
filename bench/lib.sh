# Sourced by bench/prelude.sh: the timed runs and the table rows. Expects
# root, bin (native programs), wbin (Win32 programs), corpora and results to
# be set, and writers for the floors; every run appends one line,
# "seconds peak-KB", to a result file named after it.

# The sources of a corpus folder, in name order.
sources() { (cd "$1" && find . -maxdepth 1 \( -name '*.c' -o -name '*.cpp' \) -printf '%f\n' | LC_ALL=C sort); }
megabytes() { du -b --apparent-size -c "$@" | tail -1 | awk '{printf "%.1f", $1 / 1048576}'; }
tags=(-e @function -e '@author&date' -e @description -e @param -e @return -e @remark)

# Every timed run starts once the disk has taken what earlier runs wrote, so
# that no run pays for another's pages being written back or removed.
settle() { sync; }

# Runs each command (a string, evaluated here) once, starting with the one at
# offset turn: what runs just before a run moves it, under Wine by as much as
# a factor of two, so each program takes each place in turn.
in_turn() {
  local turn=$1
  shift
  local commands=("$@") i
  for ((i = 0; i < ${#commands[@]}; ++i)); do
    eval "${commands[(i + turn) % ${#commands[@]}]}"
  done
}

# ---- Native runs

# The program's three steps over names in folder, from no output folder.
ours() {
  local name=$1 folder=$2
  shift 2
  rm -rf "$folder/Brindlewright"
  settle
  (cd "$folder" && "$bin/bench_timed" "$results/$name" "$bin/bench_driver" "$folder" "$@" >"$results/$name.counts")
}
# grep is told the output is a file: given /dev/null it would stop at the
# first match of each file.
grep_over() {
  local name=$1 folder=$2
  shift 2
  settle
  (cd "$folder" && LC_ALL=C "$bin/bench_timed" "$results/$name" grep -F -c "${tags[@]}" "$@" >"$results/$name.out" || true)
}
cat_over() {
  local name=$1 folder=$2
  shift 2
  settle
  (cd "$folder" && "$bin/bench_timed" "$results/$name" cat "$@" >/dev/null)
}
# The floor writes the files that the run over folder has just written, at
# the same depth, into a fresh folder, with threads, and times its writing.
floor_like() {
  local name=$1 folder=$2 threads=$3
  rm -rf "$corpora/floor"
  mkdir -p "$corpora/floor"
  settle
  "$bin/bench_floor" --threads "$threads" --like "$folder/Brindlewright" "$corpora/floor/Brindlewright" |
    awk '{print $2, 0}' >>"$results/$name"
}
doxygen_over() {  # the peer over names in folder, HTML only
  local name=$1 folder=$2
  shift 2
  local out="$corpora/doxygen-$name"
  rm -rf "$out"
  mkdir -p "$out"
  {
    echo "INPUT = $(printf '%s ' "$@")"
    echo "OUTPUT_DIRECTORY = $out"
    echo "GENERATE_HTML = YES"
    echo "GENERATE_LATEX = NO"
    echo "HAVE_DOT = NO"
    echo "QUIET = YES"
    echo "WARNINGS = NO"
    echo "WARN_IF_UNDOCUMENTED = NO"
  } >"$out/Doxyfile"
  settle
  (cd "$folder" && "$bin/bench_timed" "$results/$name" doxygen "$out/Doxyfile" >/dev/null 2>&1)
}

# ---- Runs under Wine, with Windows paths

winfolder() { winepath -w "$1" 2>/dev/null; }
# Each name in folder as a Windows path, into the caller's array paths.
windows_paths() {
  local folder=$1 win file
  shift
  win=$(winfolder "$folder")
  paths=()
  for file in "$@"; do paths+=("$win\\$file"); done
}
# The shipped program from its command line over names in folder.
wine_command_line() {
  local name=$1 folder=$2
  shift 2
  local paths
  windows_paths "$folder" "$@"
  rm -rf "$folder/Brindlewright"
  settle
  "$bin/bench_timed" "$results/$name" wine "$wbin/Brindlewright.exe" /q "${paths[@]}" >"$results/$name.out" || true
}
# The benchmark driver built for Win32, as the dialog runs a choice.
wine_driver() {
  local name=$1 folder=$2
  shift 2
  rm -rf "$folder/Brindlewright"
  settle
  "$bin/bench_timed" "$results/$name" wine "$wbin/bench/bench_driver.exe" "$(winfolder "$folder")" "$@" \
    >"$results/$name.counts"
}
wine_read_floor() {
  local name=$1 folder=$2
  shift 2
  local paths
  windows_paths "$folder" "$@"
  settle
  "$bin/bench_timed" "$results/$name" wine "$wbin/bench/bench_read_floor.exe" "${paths[@]}" >/dev/null
}
# The Win32 page floor: the files of the run over folder, or with a number
# of dense files the dense corpus's pages.
wine_floor() {
  local name=$1 threads=$2 from=$3
  rm -rf "$corpora/floor"
  mkdir -p "$corpora/floor"
  local to
  to="$(winfolder "$corpora/floor")\\Brindlewright"
  settle
  if [ -d "$from" ]; then
    wine "$wbin/bench/bench_floor.exe" --threads "$threads" --like "$(winfolder "$from/Brindlewright")" "$to"
  else
    wine "$wbin/bench/bench_floor.exe" --threads "$threads" "$to" "$from"
  fi | awk '{print $2, 0}' >>"$results/$name"
}
# The whole dialog run, from OK in the open dialog to the closing message.
wine_dialog() {
  local name=$1 folder=$2
  rm -rf "$folder/Brindlewright"
  mkdir -p "$corpora/dialog-work"
  settle
  wine "$wbin/brindlewright_e2e.exe" --time-dialog "$(winfolder "$wbin/Brindlewright.exe")" \
    "$(winfolder "$folder")\\" "$(winfolder "$corpora/dialog-work")\\" 2>>"$results/$name.log" |
    awk '{print $2, 0}' >>"$results/$name"
}

# ---- The table

# Median of column (1 seconds, 2 peak kilobytes) of a result file.
median() { sort -g -k"$2,$2" "$results/$1" | awk -v c="$2" '{v[NR] = $c} END {print v[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
plus() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f", a + b}'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f", a - b}'; }
per_mb() { awk -v s="$1" -v m="$2" 'BEGIN {printf "%.6f", s / m}'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN {print (r <= t ? "met" : "MISSED")}'; }

table_head() {
  echo "| case                                    |      ours | reference | ratio | target         |"
  echo "|-----------------------------------------|-----------|-----------|-------|----------------|"
}
# The median of the rounds' own ratios: each run of ours against the runs
# beside it in its round (line i of each result file; two references are
# summed). The machine's load moves from minute to minute, by a factor of two
# at times, and the runs of one round share theirs.
paired() {  # ours, reference [, second reference]
  paste -d' ' "$results/$1" "$results/$2" ${3:+"$results/$3"} |
    awk '$3 + 0 > 0 {print $1 / ($3 + (NF > 4 ? $5 : 0))}' | sort -g |
    awk '{v[NR] = $1} END {printf "%.2f", v[int((NR + 1) / 2)]}'
}
row() {  # case, ours, reference, target ratio (or - for none) [, ratio: else ours / reference]
  local r target="-"
  r=${5:-$(ratio "$2" "$3")}
  [ "$4" = - ] || target="<= $4 $(verdict "$r" "$4")"
  printf '| %-39s | %9s | %9s | %5s | %-14s |\n' "$1" "$2" "$3" "$r" "$target"
}
note_row() {  # case, ours, reference, ratio text, target text
  printf '| %-39s | %9s | %9s | %5s | %-14s |\n' "$@"
}
