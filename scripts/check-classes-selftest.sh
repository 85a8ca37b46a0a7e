#!/usr/bin/env bash
# The class-size check's own test: in a small copy of the tree, a class with 41 data members and
# 31 methods must fail the check, naming its file and its counts; one with many members but few
# methods, one with many methods but few members, and a large class whose counts come from a
# nested type, comments and inline bodies must pass.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check="$root/scripts/check-classes.py"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# shellcheck source=scripts/selftest-lib.sh
source "$root/scripts/selftest-lib.sh"
mkdir -p "$tree/source/game/actors"

# A class of MEMBERS fields and METHODS methods (half of them with inline bodies).
write_class() {
  local file=$1 name=$2 members=$3 methods=$4 i
  {
    printf '#pragma once\n// A class for the check.\nclass %s : public zanBase {\n  public:\n' "$name"
    for ((i = 0; i < methods; i++)); do
      if ((i % 2)); then
        printf '    int Method%d(int a) const { if (a) { return a; } return %d; }\n' "$i" "$i"
      else
        printf '    void Method%d(const char *text, float f = 1.0f);\n' "$i"
      fi
    done
    printf '  private:\n'
    for ((i = 0; i < members; i++)); do
      printf '    float field%d = 0.0f; // a comment (with parentheses)\n' "$i"
    done
    printf '};\n'
  } >"$file"
}

write_class "$tree/source/game/actors/wide.h" zanWide 60 10
write_class "$tree/source/game/actors/busy.h" zanBusy 10 60
write_class "$tree/source/game/actors/edge.h" zanEdge 40 30
python3 "$check" --root "$tree"

# Nested types, enums and using lines count as neither.
{
  printf 'class zanNested {\n  public:\n'
  printf '    struct part_t {\n        int a; int b; void F();\n    };\n'
  printf '    enum kind_t { K_A, K_B };\n    using list_t = int;\n'
  for ((i = 0; i < 31; i++)); do printf '    void M%d();\n' "$i"; done
  for ((i = 0; i < 40; i++)); do printf '    part_t p%d;\n' "$i"; done
  printf '};\n'
} >"$tree/source/game/actors/nested.h"
python3 "$check" --root "$tree"

write_class "$tree/source/game/actors/large.h" zanLarge 41 31
expect_check_fails check-classes-selftest "a class of 41 members and 31 methods" \
  "source/game/actors/large.h: zanLarge has 41 members and 31 methods" python3 "$check" --root "$tree"
echo "check-classes-selftest: ok"
