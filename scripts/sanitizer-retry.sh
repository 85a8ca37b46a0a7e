#!/usr/bin/env bash
# Runs one test program of the sanitized build. LeakSanitizer stops every thread of a program at
# exit to scan it; now and then its own tracer crashes doing so ("LeakSanitizer has encountered
# a fatal error"), after the tests passed and before any leak is looked at. That is the checker
# failing, not the program, so such a run is repeated once. A leak report, a failed test or a
# second crash of the checker still fails.
set -uo pipefail
log=$(mktemp "${TMPDIR:-/tmp}/zan-test-XXXXXX")
trap 'rm -f "$log"' EXIT
"$@" >"$log" 2>&1
status=$?
if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
  ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log"; then
  cat "$log"
  echo "sanitizer-retry: the leak checker crashed at exit; running the program once more" >&2
  "$@" >"$log" 2>&1
  status=$?
fi
cat "$log"
exit "$status"
