#!/usr/bin/env bash
# The wiring check's own test: a service pointer assigned in a small copy of the tree outside the
# wiring functions (in another function, in a static initialiser, in a wiring file's other
# function, after a condition, in its definition) must fail the check, naming file, line and
# pointer; definitions, comparisons and
# the wiring functions themselves must pass, and so must the real tree. A second small tree, built
# through a compile database of its own, holds the doors only the compiler sees: an assignment
# through a namespace alias, one split over two lines and a reference bound to the pointer.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check="$root/scripts/check-wiring.py"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# shellcheck source=scripts/selftest-lib.sh
source "$root/scripts/selftest-lib.sh"

mkdir -p "$tree/source/framework" "$tree/source/core/qar" "$tree/source/game/ui"
printf 'namespace zan {\nextern zanFileSource *cFiles;\n}\n' >"$tree/source/framework/files.h"
printf 'namespace zanGame {\nextern zanHud *cHud; // the front end'"'"'s\n}\n' >"$tree/source/game/ui/hud.h"
pak='static zanPakFileLocal pakFileLocal;
constinit zanFileSource *zan::cFiles = nullptr;

bool Opened() {
    return zan::cFiles == nullptr || zan::cFiles != &pakFileLocal;
}
'
printf '%s' "$pak" >"$tree/source/core/qar/pakFile.cpp"
wiring='#include "core/coreWiring.h"

void zanCore::Wire() {
    zan::cFiles = &pakFileLocal;
}
'
printf '%s' "$wiring" >"$tree/source/core/coreWiring.cpp"
ui='void zanGameUI::WireGame() {
    zanGame::WireRooms();
    zanGame::cHud = &zanGameUI::Hud();
}
'
printf '%s' "$ui" >"$tree/source/game/ui/uiWiring.cpp"

expect_fail() {
  expect_check_fails check-wiring-selftest "$1" "$2" python3 "$check" --root "$tree"
}

python3 "$check" --root "$tree"

# A static initialiser that installs the package file system before main.
printf '%s' "$pak" >"$tree/source/core/qar/pakFile.cpp"
printf 'static const bool registered = [] {\n    zan::cFiles = &pakFileLocal;\n    return true;\n}();\n' \
  >>"$tree/source/core/qar/pakFile.cpp"
expect_fail "a static installer" 'source/core/qar/pakFile.cpp:8: zan::cFiles is assigned in "static const bool registered = [] {", outside the wiring'
printf '%s' "$pak" >"$tree/source/core/qar/pakFile.cpp"

# An install function of the service's own, inside a namespace, without the qualifier.
printf 'namespace zan {\nvoid InstallFiles() {\n    cFiles = nullptr;\n}\n}\n' >>"$tree/source/core/qar/pakFile.cpp"
expect_fail "an install function" 'source/core/qar/pakFile.cpp:9: cFiles is assigned in "void InstallFiles() {", outside the wiring'
printf '%s' "$pak" >"$tree/source/core/qar/pakFile.cpp"

# A wiring file's other function.
printf '%s' "$ui" >"$tree/source/game/ui/uiWiring.cpp"
printf '\nvoid zanGameUI::ResetHud() {\n    zanGame::cHud = nullptr;\n}\n' >>"$tree/source/game/ui/uiWiring.cpp"
expect_fail "another function of a wiring file" 'source/game/ui/uiWiring.cpp:7: zanGame::cHud is assigned in "void zanGameUI::ResetHud() {", outside the wiring'
printf '%s' "$ui" >"$tree/source/game/ui/uiWiring.cpp"

# A class's inline method, indented under the class.
printf 'class zanHudSwap {\n  public:\n    void Swap() { zanGame::cHud = nullptr; }\n};\n' >"$tree/source/game/ui/hudSwap.h"
printf 'class zanHudSwap {\n  public:\n    void Swap() {\n        zanGame::cHud = nullptr;\n    }\n};\n' >"$tree/source/game/ui/hudSwap.cpp"
expect_fail "an inline method" 'source/game/ui/hudSwap.cpp:4: zanGame::cHud is assigned in "class zanHudSwap {", outside the wiring'
rm "$tree/source/game/ui/hudSwap.cpp"
expect_fail "a one-line inline method" 'source/game/ui/hudSwap.h:3: zanGame::cHud is assigned in "class zanHudSwap {", outside the wiring'
rm "$tree/source/game/ui/hudSwap.h"

# An assignment that does not start its statement: after a condition, inside a chain.
printf '%s' "$pak" >"$tree/source/core/qar/pakFile.cpp"
printf 'void Drop(bool x) {\n    if (x) zanGame::cHud = nullptr;\n}\n' >>"$tree/source/core/qar/pakFile.cpp"
expect_fail "an assignment after a condition" 'source/core/qar/pakFile.cpp:8: zanGame::cHud is assigned in "void Drop(bool x) {", outside the wiring'
printf '%s' "$pak" >"$tree/source/core/qar/pakFile.cpp"
printf 'void Both() {\n    void *p = zan::cFiles = nullptr;\n}\n' >>"$tree/source/core/qar/pakFile.cpp"
expect_fail "an assignment inside a chain" 'source/core/qar/pakFile.cpp:8: zan::cFiles is assigned in "void Both() {", outside the wiring'
printf '%s' "$pak" >"$tree/source/core/qar/pakFile.cpp"

# A definition that binds its object, with = or braces; a member of the same name is no pointer.
printf 'zanFileSource *zan::cFiles = &pakFileLocal;\n' >"$tree/source/core/qar/pakFile.cpp"
expect_fail "a definition that binds" 'source/core/qar/pakFile.cpp:1: zan::cFiles is assigned in "zanFileSource *zan::cFiles = &pakFileLocal;", outside the wiring'
printf 'zanFileSource *zan::cFiles{&pakFileLocal};\n' >"$tree/source/core/qar/pakFile.cpp"
expect_fail "a brace definition that binds" 'source/core/qar/pakFile.cpp:1: zan::cFiles is assigned in "zanFileSource *zan::cFiles{&pakFileLocal};", outside the wiring'
printf '%s' "$pak" >"$tree/source/core/qar/pakFile.cpp"
printf 'void Copy(holder_t &h) {\n    h.cFiles = nullptr;\n    h.next->cFiles = nullptr;\n}\n' >>"$tree/source/core/qar/pakFile.cpp"
python3 "$check" --root "$tree"
printf '%s' "$pak" >"$tree/source/core/qar/pakFile.cpp"

# A pointer with a default of its own may hold it in its definition, and only there.
printf 'namespace zan {\nextern zanLog *cLog;\n}\n' >"$tree/source/framework/log.h"
printf 'constinit zanLog *zan::cLog = &logLocal;\n' >"$tree/source/framework/log.cpp"
python3 "$check" --root "$tree"
printf 'void Quiet() {\n    zan::cLog = &quietLog;\n}\n' >>"$tree/source/framework/log.cpp"
expect_fail "a default replaced outside the wiring" 'source/framework/log.cpp:3: zan::cLog is assigned in "void Quiet() {", outside the wiring'
printf 'constinit zanLog *zan::cLog = &logLocal;\n' >"$tree/source/framework/log.cpp"

python3 "$check" --root "$tree"

# The compiler's doors, in a tree that compiles.
facts=$(mktemp -d)
trap 'rm -rf "$tree" "$facts"' EXIT
mkdir -p "$facts/source/game/ui" "$facts/build"
printf 'struct zanHud {\n    int x;\n};\nnamespace zanGame {\nextern zanHud *cHud;\n}\n' >"$facts/source/game/ui/hud.h"
printf '#include "game/ui/hud.h"\nnamespace zanGameUI {\nvoid WireGame();\n}\nstatic zanHud hud;\nzanHud *zanGame::cHud = nullptr;\nvoid zanGameUI::WireGame() {\n    zanGame::cHud = &hud;\n}\n' \
  >"$facts/source/game/ui/uiWiring.cpp"
use='#include "game/ui/hud.h"
int Read() {
    return zanGame::cHud->x;
}
'
printf '%s' "$use" >"$facts/source/game/ui/hudUse.cpp"
printf '[\n' >"$facts/build/compile_commands.json"
for unit in uiWiring hudUse; do
  printf '{"directory": "%s", "command": "g++ -std=c++20 -I%s/source -c %s", "file": "%s"},\n' "$facts/build" "$facts" \
    "$facts/source/game/ui/$unit.cpp" "$facts/source/game/ui/$unit.cpp" >>"$facts/build/compile_commands.json"
done
sed -i '$ s/,$//' "$facts/build/compile_commands.json"
printf ']\n' >>"$facts/build/compile_commands.json"
expect_compiler_fail() {
  expect_check_fails check-wiring-selftest "$1" "$2" python3 "$check" --root "$facts" --build "$facts/build"
}
python3 "$check" --root "$facts" --build "$facts/build"

printf '%s' "$use" >"$facts/source/game/ui/hudUse.cpp"
printf 'namespace zg = zanGame;\nvoid Drop() {\n    zg::cHud = nullptr;\n}\n' >>"$facts/source/game/ui/hudUse.cpp"
expect_compiler_fail "an assignment through a namespace alias" 'source/game/ui/hudUse.cpp:7: cHud is assigned in Drop, outside the wiring'
printf '%s' "$use" >"$facts/source/game/ui/hudUse.cpp"
printf 'void Drop() {\n    zanGame::cHud\n        = nullptr;\n}\n' >>"$facts/source/game/ui/hudUse.cpp"
expect_compiler_fail "an assignment split over two lines" 'source/game/ui/hudUse.cpp:7: cHud is assigned in Drop, outside the wiring'
printf '%s' "$use" >"$facts/source/game/ui/hudUse.cpp"
printf 'void Drop() {\n    auto &h = zanGame::cHud;\n    h = nullptr;\n}\n' >>"$facts/source/game/ui/hudUse.cpp"
expect_compiler_fail "a reference bound to the pointer" 'source/game/ui/hudUse.cpp:6: the address of cHud is taken in Drop, outside the wiring'
printf '%s' "$use" >"$facts/source/game/ui/hudUse.cpp"
printf '#define DROP_HUD() zanGame::cHud = nullptr\nvoid Drop() {\n    DROP_HUD();\n}\n' >>"$facts/source/game/ui/hudUse.cpp"
expect_compiler_fail "an assignment a macro makes" 'cHud is assigned in Drop, outside the wiring'
printf '%s' "$use" >"$facts/source/game/ui/hudUse.cpp"
python3 "$check" --root "$facts" --build "$facts/build"

python3 "$check" --root "$root"
echo "check-wiring-selftest: passed"
