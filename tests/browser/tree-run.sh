# Sourced by the browser cases that make a tree and open what the program
# wrote for it: their arguments, and the program's /s run over the tree.
#
#   source tests/browser/tree-run.sh "$@"     ([--wine] <build folder>)
#
# Sets root, wine (true for Brindlewright.exe under Wine, else the native
# program) and build; document_tree TOP runs /s over TOP into report, and
# ends the case when the run failed or wrote no index.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine=false
if [ "${1:-}" = --wine ]; then
  wine=true
  shift
fi
build=$(cd "${1:?usage: $(basename "$0") [--wine] <build folder>}" && pwd)
if $wine; then source "$root/scripts/wine-env.sh" "$build"; fi

document_tree() {
  local top=$1 status=0
  if $wine; then
    report=$(wine "$build/Brindlewright.exe" /q /s "$(winepath -w "$top")" 2>/dev/null) || status=$?
  else
    report=$("$build/brindlewright_native" /q /s "$top") || status=$?
  fi
  if [ "$status" -ne 0 ] || ! grep -q '^index: ' <<<"$report"; then
    echo "FAIL: the run over the tree gave exit code $status and:" >&2
    echo "$report" >&2
    exit 1
  fi
}
