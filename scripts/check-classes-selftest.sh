#!/usr/bin/env bash
# The class check's own test: in a small copy of the tree, a class with 41 data members and
# 31 methods, in a header or a source file, must fail the check, naming its file and its counts,
# and so must a member defined in a room other than its class's (of any layer, of a class of any
# name, of a nested class); one with many members but few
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

# A class in a source file counts as one in a header.
write_class "$tree/source/game/actors/hidden.cpp" zanHidden 41 31
expect_check_fails check-classes-selftest "a class of 41 members and 31 methods in a source file" \
  "source/game/actors/hidden.cpp: zanHidden has 41 members and 31 methods" python3 "$check" --root "$tree"
rm "$tree/source/game/actors/hidden.cpp"

# A member defined in its own room passes; one defined in another room fails, also a static one.
mkdir -p "$tree/source/game/world" "$tree/source/game/collision"
printf '#pragma once\nclass zanWorldThing {\n  public:\n    bool CanSee(zanWorldThing *other);\n    static int Count();\n};\n' \
  >"$tree/source/game/world/worldThing.h"
printf '#include "game/world/worldThing.h"\n\nbool zanWorldThing::CanSee(zanWorldThing *other) {\n    return other != this;\n}\n' \
  >"$tree/source/game/world/worldThing.cpp"
python3 "$check" --root "$tree"
printf '#include "game/world/worldThing.h"\n// zanWorldThing::Count() is the world'"'"'s.\n\nint zanWorldThing::Count() { return 0; }\n' \
  >"$tree/source/game/collision/probes.cpp"
expect_check_fails check-classes-selftest "a member defined in another room" \
  "source/game/collision/probes.cpp:4: zanWorldThing::Count is defined in game/collision, its class in game/world (source/game/world/worldThing.h)" \
  python3 "$check" --root "$tree"
rm "$tree/source/game/collision/probes.cpp"
python3 "$check" --root "$tree"

# Outside the game too: a back end defining its layer's static, a class not named zan..., and a
# member of a nested class, each in another room than the class's body.
mkdir -p "$tree/source/audio/openAL" "$tree/source/math" "$tree/source/framework"
printf '#pragma once\nclass zanSound {\n  public:\n    static void Wire();\n};\n' >"$tree/source/audio/sound.h"
printf '#include "audio/sound.h"\n\nvoid zanSound::Wire() {}\n' >"$tree/source/audio/openAL/soundOAL.cpp"
expect_check_fails check-classes-selftest "a layer's static defined by its back end" \
  "source/audio/openAL/soundOAL.cpp:3: zanSound::Wire is defined in audio/openAL, its class in audio (source/audio/sound.h)" \
  python3 "$check" --root "$tree"
rm "$tree/source/audio/openAL/soundOAL.cpp"
printf '#pragma once\nstruct plane_t {\n    float Distance() const;\n};\n' >"$tree/source/math/plane.h"
printf '#include "math/plane.h"\n\nfloat plane_t::Distance() const { return 0.0f; }\n' >"$tree/source/framework/planeText.cpp"
expect_check_fails check-classes-selftest "a member of a class not named zan..." \
  "source/framework/planeText.cpp:3: plane_t::Distance is defined in framework, its class in math (source/math/plane.h)" \
  python3 "$check" --root "$tree"
rm "$tree/source/framework/planeText.cpp"
printf '#pragma once\nclass zanGrid {\n  public:\n    struct cell_t {\n        int Count() const;\n    };\n};\n' \
  >"$tree/source/game/world/grid.h"
printf '#include "game/world/grid.h"\n\nint zanGrid::cell_t::Count() const { return 0; }\n' >"$tree/source/game/collision/cells.cpp"
expect_check_fails check-classes-selftest "a member of a nested class" \
  "source/game/collision/cells.cpp:3: zanGrid::cell_t::Count is defined in game/collision, its class in game/world (source/game/world/grid.h)" \
  python3 "$check" --root "$tree"
rm "$tree/source/game/collision/cells.cpp"
python3 "$check" --root "$tree"

write_class "$tree/source/game/actors/large.h" zanLarge 41 31
expect_check_fails check-classes-selftest "a class of 41 members and 31 methods" \
  "source/game/actors/large.h: zanLarge has 41 members and 31 methods" python3 "$check" --root "$tree"
echo "check-classes-selftest: ok"
