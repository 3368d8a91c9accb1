# Sourced by the checking scripts: fail <what went wrong> says so and counts
# it, so that the check goes on and finds the rest; the script ends with
# [ "$failures" -eq 0 ]. A script whose later steps need the earlier ones
# sets fail_stops=true, and each failure ends it; one with more to show of
# a failure (a terminal's screen) defines fail_shows, whose text follows.
failures=0
fail_stops=false
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
  if declare -F fail_shows >/dev/null; then fail_shows >&2 || true; fi
  if $fail_stops; then exit 1; fi
}
