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

# The game's rooms and the script layer above them, with an empty room between world and actors
# that carries the chain: actors may use the world's symbols through it, the world may not use
# the actors', nor the actors the script layer's.
compile world 'namespace zanGame { int *cWorld = nullptr; }'
compile actors 'namespace zanGame { extern int *cWorld; int *cActors = nullptr; }
int ActorValue() { return *zanGame::cWorld; }'
compile script 'namespace zanGame { extern int *cActors; } int *cScript = nullptr;
int ScriptValue() { return *zanGame::cActors; }'
compile world_up 'namespace zanGame { extern int *cActors; int *cWorld = nullptr; }
int WorldValue() { return *zanGame::cActors; }'
compile actors_up 'namespace zanGame { extern int *cWorld; int *cActors = nullptr; } extern int *cScript;
int ActorValue() { return *zanGame::cWorld + *cScript; }'
rooms() {
  printf 'game_world\t\t%s\ngame_collision\tgame_world\t\ngame_actors\tgame_collision\t%s\nscript\tgame_actors\t%s\n' \
    "$tree/$1.o" "$tree/$2.o" "$tree/script.o" >"$tree/layers.txt"
}
expect_fail() {
  local what=$1 expected=$2 out
  if out=$(python3 "$check" --nm "$nm" "$tree/layers.txt" 2>&1); then
    echo "check-links-selftest: $what passed the check" >&2
    exit 1
  fi
  if ! grep -qF -- "$expected" <<<"$out"; then
    echo "check-links-selftest: expected \"$expected\" in:" >&2
    echo "$out" >&2
    exit 1
  fi
}
rooms world actors
python3 "$check" --nm "$nm" "$tree/layers.txt"
rooms world_up actors
expect_fail "a room's upward link" 'game_world: _ZN7zanGame7cActorsE (used by world_up.o) is defined in game_actors'
rooms world actors_up
expect_fail "a game link into the script layer" 'game_actors: cScript (used by actors_up.o) is defined in script'
echo "check-links-selftest: passed"
