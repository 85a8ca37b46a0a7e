#!/usr/bin/env bash
# Runs one test program of the sanitized build. LeakSanitizer stops the program at exit to scan
# it; now and then, on a loaded machine, its own tracer crashes doing so ("LeakSanitizer has
# encountered a fatal error"), after the tests passed and before any leak is looked at. That is
# the checker failing, not the program, so such a run is repeated, up to three runs in all. A
# leak report, a failed test or a checker that crashes every time still fails.
set -uo pipefail
log=$(mktemp "${TMPDIR:-/tmp}/zan-test-XXXXXX")
trap 'rm -f "$log"' EXIT
checker_crashed() {
  grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
    ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log"
}
runs=0
while :; do
  "$@" >"$log" 2>&1
  status=$?
  runs=$((runs + 1))
  if [ "$status" -eq 0 ] || [ "$runs" -ge 3 ] || ! checker_crashed; then
    break
  fi
  cat "$log"
  echo "sanitizer-retry: the leak checker crashed at exit; running the program again" >&2
  sleep 1
done
cat "$log"
exit "$status"
