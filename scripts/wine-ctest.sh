#!/usr/bin/env bash
# Runs tests of a Win32 build under Wine with ctest, the arguments passed on
# (the Wine prefix set up by scripts/wine-env.sh).
#
#   scripts/wine-ctest.sh --test-dir <win32 build folder> [ctest options]
#
# Wine 8.0 now and then dies of SIGSEGV as a test process exits, after the
# test has passed. Seen here once in 30 runs of the Win32 unit tests on fresh
# prefixes under ctest (about 2,600 test processes), in a test that only
# skips, so that none of our code ran but start-up and exit; never in 3,400
# runs of those tests one by one outside ctest. A minimal GoogleTest program
# did not show it in 19,000 runs (1,760 under ctest, 14,100 beside our tests'
# load in one prefix), so the crash is too rare to pin down that way. What
# settles whose it is: a Windows program's own fault, in main or in an exit
# handler, ends under Wine with exit code 5 ("Failed"), never with the
# signal; only Wine's own code dies of it. So a test that died of SIGSEGV
# gets one more run, and only such a test: any other failure fails at once.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT

ctest "$@" --output-on-failure 2>&1 | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] && exit 0

# Failed lines read "NN/MM Test #K: Name ....***Failed  0.1 sec".
failed=$(grep -E 'Test +#[0-9]+: .*[*]{3}' "$log" | grep -vE '[*]{3}(Skipped|Not Run [(]Disabled[)])' || true)
crashed=$(grep -E '[*]{3}Exception: SegFault' <<<"$failed" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .*/\1/' || true)
if [ -z "$failed" ] || [ "$(grep -c . <<<"$failed")" -ne "$(grep -c . <<<"$crashed")" ]; then
  exit 1  # a failure of the test itself, or one ctest itself reports
fi
names=$(sed 's/[.]/[.]/g' <<<"$crashed" | paste -sd'|')
echo "Wine died of SIGSEGV in: $(paste -sd' ' <<<"$crashed"); one more run of those alone"
ctest "$@" --output-on-failure -R "^($names)\$"
