#!/usr/bin/env bash
# The include check's own test: an upward include, or one outside a game room's list, planted in
# a small copy of the tree must fail the check (naming file, line and include), also through a path relative to the file, the same tree
# without it must pass, and so must the real tree. A second small tree, preprocessed through a
# compile database of its own, holds the door only the preprocessor sees: a header named by a macro.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check="$root/scripts/check-layers.py"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# shellcheck source=scripts/selftest-lib.sh
source "$root/scripts/selftest-lib.sh"

mkdir -p "$tree/source/math" "$tree/source/framework" "$tree/source/core" "$tree/source/system/sdl" "$tree/source/social" \
  "$tree/source/game/world" "$tree/source/game/actors" "$tree/source/game/anim" "$tree/source/game/fx" \
  "$tree/source/script" "$tree/tests/framework" "$tree/tests/support" "$tree/tests/game/fx"
printf '#pragma once\n#include "math/vector.h"\n' >"$tree/source/framework/array.h"
printf '#include "framework/array.h"\n' >"$tree/source/core/cvar.cpp"
printf '#pragma once\n#include "math/zmath.h"\n' >"$tree/source/math/vector.h"
printf '#include "core/cvar.h"\n#include "system/system.h"\n' >"$tree/source/system/sdl/inputSDL.cpp"
printf '#include "framework/array.h"\n#include "support/printCapture.h"\n' >"$tree/tests/framework/array.cpp"
printf '#pragma once\n#include "core/cvar.h"\n' >"$tree/source/game/world/world.h"
printf '#include "game/world/world.h"\n' >"$tree/source/game/actors/actor.cpp"
printf '#include "game/actors/actor.h"\n' >"$tree/source/script/scriptSystem.cpp"
printf '#pragma once\n#include "game/world/world.h"\n' >"$tree/source/game/anim/animState.h"
printf '#include "game/world/world.h"\n' >"$tree/source/game/fx/fx.cpp"
printf '#include "game/world/world.h"\n#include "support/printCapture.h"\n' >"$tree/tests/game/fx/fx.cpp"

expect_fail() {
  expect_check_fails check-layers-selftest "$1" "$2" python3 "$check" --root "$tree"
}

python3 "$check" --root "$tree"

# Upward inside the foundation: the math types reaching the strings.
printf '#include "framework/zstring.h"\n' >>"$tree/source/math/vector.h"
expect_fail "a math include of the framework" 'source/math/vector.h:3: #include "framework/zstring.h" reaches framework from math'
printf '#pragma once\n#include "math/zmath.h"\n' >"$tree/source/math/vector.h"

# Upward: the framework reaching the core.
printf '#include "core/heap.h"\n' >>"$tree/source/framework/array.h"
expect_fail "an upward include" 'source/framework/array.h:3: #include "core/heap.h" reaches core from framework'
printf '#pragma once\n#include "math/vector.h"\n' >"$tree/source/framework/array.h"

# Siblings: system/sdl and social.
printf '#include "social/socialManager.h"\n' >>"$tree/source/system/sdl/inputSDL.cpp"
expect_fail "a sibling include" 'source/system/sdl/inputSDL.cpp:3: #include "social/socialManager.h" reaches social from system/sdl'
printf '#include "core/cvar.h"\n#include "system/system.h"\n' >"$tree/source/system/sdl/inputSDL.cpp"

# A test folder reaching above its own layer.
printf '#include "core/cvar.h"\n' >>"$tree/tests/framework/array.cpp"
expect_fail "a test's upward include" 'tests/framework/array.cpp:3: #include "core/cvar.h" reaches core from framework'
printf '#include "framework/array.h"\n#include "support/printCapture.h"\n' >"$tree/tests/framework/array.cpp"

# The game's rooms: the world reaching up into the actors, also through angle brackets.
printf '#include "game/actors/actor.h"\n' >>"$tree/source/game/world/world.h"
expect_fail "a room's upward include" 'source/game/world/world.h:3: #include "game/actors/actor.h" reaches game/actors from game/world'
printf '#pragma once\n#include "core/cvar.h"\n#include <game/actors/actor.h>\n' >"$tree/source/game/world/world.h"
expect_fail "an angle-bracket include" 'source/game/world/world.h:3: #include <game/actors/actor.h> reaches game/actors from game/world'
printf '#pragma once\n#include "core/cvar.h"\n' >"$tree/source/game/world/world.h"
# A path from the file's own folder is judged as the file it names: a header beside the file
# passes, one room up and across fails.
printf '#pragma once\n' >"$tree/source/game/actors/actor.h"
printf '#pragma once\n' >"$tree/source/game/world/worldObject.h"
printf '#pragma once\n#include "core/cvar.h"\n#include "worldObject.h"\n#include "./worldObject.h"\n' >"$tree/source/game/world/world.h"
python3 "$check" --root "$tree"
printf '#include "../actors/actor.h"\n' >>"$tree/source/game/world/world.h"
expect_fail "a relative include" 'source/game/world/world.h:5: #include "../actors/actor.h" reaches game/actors from game/world'
printf '#pragma once\n#include "core/cvar.h"\n' >"$tree/source/game/world/world.h"
printf '#include "../../../source/game/actors/actor.h"\n' >>"$tree/tests/game/fx/fx.cpp"
expect_fail "a test's relative include" 'tests/game/fx/fx.cpp:3: #include "../../../source/game/actors/actor.h" reaches game/actors from game/fx'
printf '#include "game/world/world.h"\n#include "support/printCapture.h"\n' >"$tree/tests/game/fx/fx.cpp"

# Outside a room's list: the effects may not use the animation player, a room they do not list,
# neither in the room nor in its tests.
printf '#include "game/anim/animState.h"\n' >>"$tree/source/game/fx/fx.cpp"
expect_fail "an include outside the room's list" 'source/game/fx/fx.cpp:2: #include "game/anim/animState.h" reaches game/anim from game/fx'
printf '#include "game/world/world.h"\n' >"$tree/source/game/fx/fx.cpp"
printf '#include "game/anim/animState.h"\n' >>"$tree/tests/game/fx/fx.cpp"
expect_fail "a room's test outside its list" 'tests/game/fx/fx.cpp:3: #include "game/anim/animState.h" reaches game/anim from game/fx'
printf '#include "game/world/world.h"\n#include "support/printCapture.h"\n' >"$tree/tests/game/fx/fx.cpp"

# Another room's implementation header, outside the wiring: the script layer may bind the actor
# but not its factory's implementation; the wiring may.
mkdir -p "$tree/source/game/play"
printf '#pragma once\n' >"$tree/source/game/actors/actorFactoryLocal.h"
printf '#include "game/actors/actorFactoryLocal.h"\n' >"$tree/source/game/play/gameWiring.cpp"
printf '#include "game/actors/actorFactoryLocal.h"\n' >"$tree/source/game/actors/actorFactory.cpp"
python3 "$check" --root "$tree"
printf '#include "game/actors/actorFactoryLocal.h"\n' >>"$tree/source/script/scriptSystem.cpp"
expect_fail "another room's implementation header" 'source/script/scriptSystem.cpp:2: #include "game/actors/actorFactoryLocal.h" is the implementation of game/actors, outside the wiring'
printf '#include "game/actors/actor.h"\n' >"$tree/source/script/scriptSystem.cpp"

# The game reaching the script layer above it.
printf '#include "script/scriptSystem.h"\n' >>"$tree/source/game/actors/actor.cpp"
expect_fail "a game include of the script layer" 'source/game/actors/actor.cpp:2: #include "script/scriptSystem.h" reaches script from game/actors'
printf '#include "game/world/world.h"\n' >"$tree/source/game/actors/actor.cpp"

# A folder the chain does not know: a room nobody ranked, and a file loose in source/game.
mkdir -p "$tree/source/game/menus"
printf '#include "game/world/world.h"\n' >"$tree/source/game/menus/menu.cpp"
expect_fail "an unknown room" 'source/game/menus/menu.cpp: is in a folder outside the chain of layers'
rm -r "$tree/source/game/menus"
printf '#include "core/cvar.h"\n' >"$tree/source/game/loose.cpp"
expect_fail "a file loose in the game" 'source/game/loose.cpp: is in a folder outside the chain of layers'
rm "$tree/source/game/loose.cpp"

python3 "$check" --root "$tree"

# The preprocessor's door, in a tree that preprocesses.
facts=$(mktemp -d)
trap 'rm -rf "$tree" "$facts"' EXIT
mkdir -p "$facts/source/game/world" "$facts/source/game/actors" "$facts/build"
printf '#pragma once\nstruct zanWorld {};\n' >"$facts/source/game/world/world.h"
printf '#pragma once\n#include "game/world/world.h"\nstruct zanActor {};\n' >"$facts/source/game/actors/actor.h"
printf '#include "game/world/world.h"\n' >"$facts/source/game/world/world.cpp"
printf '[{"directory": "%s", "command": "g++ -std=c++20 -I%s/source -c %s", "file": "%s"}]\n' "$facts/build" "$facts" \
  "$facts/source/game/world/world.cpp" "$facts/source/game/world/world.cpp" >"$facts/build/compile_commands.json"
python3 "$check" --root "$facts" --build "$facts/build"
printf '#define ACTOR_HEADER "game/actors/actor.h"\n#include ACTOR_HEADER\n' >>"$facts/source/game/world/world.cpp"
python3 "$check" --root "$facts"
expect_check_fails check-layers-selftest "a header named by a macro" \
  'source/game/world/world.cpp: includes source/game/actors/actor.h (seen by the preprocessor), reaching game/actors from game/world' \
  python3 "$check" --root "$facts" --build "$facts/build"

python3 "$check" --root "$root"
echo "check-layers-selftest: passed"
