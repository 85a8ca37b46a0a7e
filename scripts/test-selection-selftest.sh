#!/usr/bin/env bash
# The selection's own test, on a small configured tree of two GoogleTest programs that were never
# built: a selection by name or label finds the tests their test files declare, though each
# program compiles its shared sources after its test file; a test added to a file after the
# program listed its tests is found too; a selection of nothing selects nothing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
selection="$root/scripts/test-selection.py"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
src="$tree/src"
build="$tree/build"
mkdir -p "$src/tests/demo" "$src/tests/support" "$src/source/framework" "$build/tests"

printf 'TEST(Alpha, One) {}\nTEST_F(AlphaFixture,\n       Two) {}\n' >"$src/tests/demo/alpha.cpp"
printf 'TEST(Beta, One) {}\nclass BetaCase {};\nTEST_P(BetaCase, Each) {}\n' >"$src/tests/demo/beta.cpp"
printf 'INSTANTIATE_TEST_SUITE_P(Ways, BetaCase, ::testing::Values(1, 2));\n' >>"$src/tests/demo/beta.cpp"
# Sources every program compiles after its test file, one with a test-like line in a comment.
printf '// Spelled as TEST(Support, Nothing) in a comment only.\n' >"$src/tests/support/wiring.cpp"
printf 'int sanitizerModules;\n' >"$src/source/framework/sanitizerModules.cpp"

{
  for stem in alpha beta; do
    target="test_demo_$stem"
    printf 'build tests/%s: CUSTOM_COMMAND\n  COMMAND = cmake -D TEST_TARGET=%s -D TEST_EXECUTABLE=%s ' \
      "$target" "$target" "$build/tests/$target"
    printf -- '-D TEST_WORKING_DIR=%s -D TEST_PREFIX=demo/%s. -D TEST_SUFFIX= -D CTEST_FILE=%s\n' \
      "$build/tests" "$stem" "$build/tests/${target}[1]_tests.cmake"
    for source in "tests/demo/$stem.cpp" tests/support/wiring.cpp source/framework/sanitizerModules.cpp; do
      printf 'build tests/CMakeFiles/%s.dir/%s.o: CXX_COMPILER__%s_Debug %s\n' "$target" "$source" "$target" \
        "$src/$source"
    done
  done
} >"$build/build.ninja"
{
  for stem in alpha beta; do
    target="test_demo_$stem"
    # What gtest_discover_tests leaves before the program is built, and the labels' file.
    printf 'if(EXISTS "%s")\n  include("%s")\nelse()\n  add_test(%s_NOT_BUILT %s_NOT_BUILT)\nendif()\n' \
      "$build/tests/${target}[1]_tests.cmake" "$build/tests/${target}[1]_tests.cmake" "$target" "$target"
    printf 'if(%s_TESTS)\n  set_tests_properties(${%s_TESTS} PROPERTIES LABELS "demo;%s")\nendif()\n' \
      "$target" "$target" "$stem" >"$build/tests/${target}_labels.cmake"
    printf 'include("%s")\n' "$build/tests/${target}_labels.cmake"
  done
} >"$build/tests/CTestTestfile.cmake"
printf 'subdirs("tests")\n' >"$build/CTestTestfile.cmake"

fail() {
  echo "test-selection-selftest: $1" >&2
  shift
  printf '%s\n' "$@" >&2
  exit 1
}

# expect WHAT EXPECTED-LINES ARGUMENTS...: the selection's lines, sorted, are the expected ones.
expect() {
  local what=$1 expected=$2 got
  shift 2
  got=$(python3 "$selection" "$build" "$@" | sort)
  if [ "$got" != "$expected" ]; then
    fail "$what: expected" "$expected" "got:" "$got"
  fi
}
tab=$'\t'

expect "one test by name" "demo/alpha.Alpha.One${tab}test_demo_alpha" -R 'demo/alpha\.Alpha\.One$'
expect "a fixture's test declared over two lines" "demo/alpha.AlphaFixture.Two${tab}test_demo_alpha" -R 'Two'
expect "a parameterised case" "demo/beta.Ways/BetaCase.Each/${tab}test_demo_beta" -R 'BetaCase\.Each'
expect "a label" "demo/alpha.Alpha.One${tab}test_demo_alpha
demo/alpha.AlphaFixture.Two${tab}test_demo_alpha" -L '^alpha$'
expect "a selection of nothing" "" -R 'Nothing'
expect "a selection of nothing in a label" "" -L demo -R 'Gamma'

# Once built and listed, the program's own list answers; a test added to its file after that is
# found too.
printf '#!/bin/sh\n' >"$build/tests/test_demo_alpha"
chmod +x "$build/tests/test_demo_alpha"
printf 'add_test(demo/alpha.Alpha.One %s)\nset(test_demo_alpha_TESTS demo/alpha.Alpha.One)\n' \
  "$build/tests/test_demo_alpha" >"$build/tests/test_demo_alpha[1]_tests.cmake"
touch -d '1 hour ago' "$build/tests/test_demo_alpha[1]_tests.cmake"
touch -d '2 hours ago' "$src/tests/demo/alpha.cpp"
expect "a listed program" "demo/alpha.Alpha.One${tab}test_demo_alpha" -R 'demo/alpha\.'
printf 'TEST(Alpha, Three) {}\n' >>"$src/tests/demo/alpha.cpp"
expect "a test added after the listing" "demo/alpha.Alpha.Three${tab}test_demo_alpha" -R 'Alpha\.Three'
