# Sourced by the checking scripts: fail <what went wrong> says so and counts
# it, so that the check goes on and finds the rest; the script ends with
# [ "$failures" -eq 0 ].
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
