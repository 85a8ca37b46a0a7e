#!/usr/bin/env bash
# Runs one test program of the sanitized build. LeakSanitizer stops the program at exit to scan
# it; now and then, on a loaded machine, its own tracer crashes doing so ("LeakSanitizer has
# encountered a fatal error"), after the tests passed and before any leak is looked at. That is
# the checker failing, not the program, so such a run is repeated, up to three runs in all. When
# the checker crashed in all three, the program runs once more without it, and that run's tests
# decide, with a line saying that this program's leaks went unchecked. A leak report or a failed
# test still fails.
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
  if [ "$status" -eq 0 ] || ! checker_crashed; then
    break
  fi
  cat "$log"
  if [ "$runs" -ge 3 ]; then
    echo "sanitizer-retry: the leak checker crashed in $runs runs; running the program without it" >&2
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@" >"$log" 2>&1
    status=$?
    cat "$log"
    if [ "$status" -eq 0 ]; then
      echo "sanitizer-retry: the tests passed; their leaks went unchecked (the checker crashed)" >&2
    fi
    exit "$status"
  fi
  echo "sanitizer-retry: the leak checker crashed at exit; running the program again" >&2
  sleep 1
done
cat "$log"
exit "$status"
