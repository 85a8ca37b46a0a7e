#!/usr/bin/env bash
# The link check's own test: three small layers compiled here, a lower one that uses a symbol of
# the upper one must fail the check (naming the layer, the symbol and its owner); the same use
# of its own layer's, a lower layer's or the C library's symbols must pass.
#
#     bash scripts/check-links-selftest.sh [c++ compiler] [nm]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check="$root/scripts/check-links.py"
cxx=${1:-c++}
nm=${2:-nm}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

compile() {
  printf '%s\n' "$2" >"$tree/$1.cpp"
  "$cxx" -c -o "$tree/$1.o" "$tree/$1.cpp"
}
compile base 'namespace zan { int *cBase = nullptr; }'
compile middle '#include <cstring>
namespace zan { extern int *cBase; int *cMiddle = nullptr; }
int MiddleLength(const char *s) { return zan::cBase != nullptr ? 0 : static_cast<int>(strlen(s)); }'
compile top 'namespace zan { extern int *cMiddle; int *cTop = nullptr; }
int TopValue() { return *zan::cMiddle; }'
# The planted case: the middle layer reading a pointer the top layer defines.
compile middle_up 'namespace zan { extern int *cTop; int *cMiddle = nullptr; }
int MiddleValue() { return *zan::cTop; }'

manifest() {
  printf 'base\t\t%s\nmiddle\tbase\t%s\ntop\tmiddle\t%s\n' "$tree/base.o" "$tree/$1.o" "$tree/top.o" >"$tree/layers.txt"
}

manifest middle
python3 "$check" --nm "$nm" "$tree/layers.txt"

manifest middle_up
if out=$(python3 "$check" --nm "$nm" "$tree/layers.txt" 2>&1); then
  echo "check-links-selftest: an upward link passed the check" >&2
  exit 1
fi
expected='middle: _ZN3zan4cTopE (used by middle_up.o) is defined in top'
if ! grep -qF -- "$expected" <<<"$out"; then
  echo "check-links-selftest: expected \"$expected\" in:" >&2
  echo "$out" >&2
  exit 1
fi
echo "check-links-selftest: passed"
