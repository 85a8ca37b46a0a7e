# Shared by the check self-tests (sourced, not run).

# expect_check_fails NAME WHAT PATTERN COMMAND...: the command must fail and print PATTERN;
# otherwise the self-test NAME says which case let it through and stops.
expect_check_fails() {
  local name=$1 what=$2 pattern=$3 out
  shift 3
  if out=$("$@" 2>&1); then
    echo "$name: $what passed the check" >&2
    exit 1
  fi
  if ! grep -qF -- "$pattern" <<<"$out"; then
    echo "$name: $what: expected \"$pattern\" in:" >&2
    echo "$out" >&2
    exit 1
  fi
}
