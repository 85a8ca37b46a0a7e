#!/usr/bin/env bash
# The retry wrapper's own test: a program whose leak checker crashes once or twice passes on a
# later run; one whose checker crashes three times runs a fourth time without it, and that run's
# tests decide; a leak report and a failing program still fail.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
wrap="$root/scripts/sanitizer-retry.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A fake program: each run takes the next line of its script file as what to print and return.
cat >"$dir/fake" <<'FAKE'
#!/usr/bin/env bash
plan="$1"; count="$plan.count"
n=$(( $(cat "$count" 2>/dev/null || echo 0) + 1 )); echo "$n" >"$count"
echo "${ASAN_OPTIONS:-}" >"$plan.options"
line=$(sed -n "${n}p" "$plan")
echo "${line#* }"
exit "${line%% *}"
FAKE
chmod +x "$dir/fake"

crash='1 ==1==LeakSanitizer has encountered a fatal error.'
check() {
  local what=$1 expected=$2 runs=$3; shift 3
  printf '%s\n' "$@" >"$dir/plan"; rm -f "$dir/plan.count"
  local status=0
  "$wrap" "$dir/fake" "$dir/plan" >/dev/null 2>&1 || status=$?
  if [ "$status" -ne "$expected" ] || [ "$(cat "$dir/plan.count")" -ne "$runs" ]; then
    echo "sanitizer-retry-selftest: $what: status $status after $(cat "$dir/plan.count") runs" >&2
    exit 1
  fi
}
check "a passing program" 0 1 "0 [  PASSED  ] 1 test."
check "one crash of the checker" 0 2 "$crash" "0 [  PASSED  ] 1 test."
check "two crashes of the checker" 0 3 "$crash" "$crash" "0 [  PASSED  ] 1 test."
check "three crashes, then passing tests without the checker" 0 4 "$crash" "$crash" "$crash" "0 [  PASSED  ] 1 test."
if ! grep -q "detect_leaks=0" "$dir/plan.options"; then
  echo "sanitizer-retry-selftest: the fourth run still had the leak checker on" >&2
  exit 1
fi
check "three crashes, then failing tests without the checker" 1 4 "$crash" "$crash" "$crash" "1 [  FAILED  ] 1 test." "0 unused"
check "a failing program" 1 1 "1 [  FAILED  ] 1 test." "0 unused"
check "a leak report" 1 1 "1 ERROR: LeakSanitizer: detected memory leaks LeakSanitizer has encountered a fatal error" "0 unused"
echo "sanitizer-retry-selftest: ok"
