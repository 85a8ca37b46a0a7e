#!/usr/bin/env bash
# Installs what is missing, builds zan with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Tests that need a display run under an Xvfb of their own, with Mesa's
# software OpenGL; message boxes answer themselves (ZAN_HEADLESS), so nothing waits for a click.
# Extra arguments go to ctest; a selection (-R, -L, -E ...) builds only the programs it runs.
# ZAN_JOBS sets the build's and ctest's parallel jobs (default: one per processor).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${ZAN_TEST_BUILD:-$root/build/test}"
jobs="${ZAN_JOBS:-$(nproc)}"

bash "$root/scripts/install-deps.sh"

# With clang present, the libFuzzer targets are built too, and the tests run each briefly.
fuzz=""
fuzz_args=()
if command -v clang++ >/dev/null 2>&1; then
  fuzz="$build-fuzz"
  fuzz_args=(-DZAN_FUZZ_BUILD_DIR="$fuzz")
fi
# ThreadSanitizer cannot share a build with AddressSanitizer: a second build holds only the tests
# of the code that runs threads of its own (movie decoder, movie sound, job system, signals).
tsan="$build-tsan"

configure_fuzz() {
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DZAN_FUZZ=ON -DZAN_BUILD_TESTS=OFF >/dev/null
}
configure_main() {
  cmake -S "$root" -B "$build" -G Ninja "${fuzz_args[@]}" \
    -DCMAKE_BUILD_TYPE=Debug -DZAN_SANITIZE=ON -DZAN_WERROR=ON -DZAN_BUILD_TESTS=ON -DZAN_BUILD_BENCH=ON \
    -DZAN_SHARED_LAYERS=ON >/dev/null
}
configure_tsan() {
  cmake -S "$root" -B "$tsan" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DZAN_TSAN=ON -DZAN_WERROR=ON -DZAN_BUILD_TESTS=ON -DZAN_BUILD_BENCH=OFF >/dev/null
}

# The build targets that the selected tests of a tree need, one per line: each GoogleTest
# program the tree's selection runs; "all" for the link check, which reads the objects of every
# layer. The fuzz tests are the main tree's but run programs of the fuzz tree (handled apart).
needed_targets() {
  local name program
  while IFS=$'\t' read -r name program; do
    case "$name" in
      "" | fuzz/*) ;;
      style/links) echo all ;;
      *) if [ "$program" != "-" ]; then echo "$program"; fi ;;
    esac
  done <<<"$1"
}

run_main=1
run_tsan=1
if [ $# -eq 0 ]; then
  if [ -n "$fuzz" ]; then
    configure_fuzz
    cmake --build "$fuzz" -j"$jobs"
  fi
  configure_main
  cmake --build "$build" -j"$jobs"
  configure_tsan
  cmake --build "$tsan" -j"$jobs" --target tsan_tests
else
  # A selection builds only what it runs: ctest says which tests the arguments select in each
  # (configured) tree and what they run, and only those programs are built; the fuzz tree only
  # for a fuzz test, the ThreadSanitizer tree only for a test of its own.
  if [ -n "$fuzz" ]; then
    configure_fuzz
  fi
  configure_main
  configure_tsan
  main_selection=$(python3 "$root/scripts/test-selection.py" "$build" "$@")
  tsan_selection=$(python3 "$root/scripts/test-selection.py" "$tsan" "$@")
  mapfile -t main_targets < <(needed_targets "$main_selection" | sort -u)
  if grep -q '^fuzz/' <<<"$main_selection"; then
    # The whole fuzz tree, as the full run builds it (the save fuzzer's seeds are made there);
    # the map fuzzer's seeds are the main tree's generated maps.
    cmake --build "$fuzz" -j"$jobs"
    main_targets+=(content)
  fi
  mapfile -t tsan_targets < <(needed_targets "$tsan_selection" | sort -u)
  # A selection that names nothing is a mistake in it, not a pass.
  if [ -z "$main_selection" ] && [ -z "$tsan_selection" ]; then
    echo "test: no test matches the selection: $*" >&2
    exit 1
  fi
  if [ ${#main_targets[@]} -gt 0 ]; then
    cmake --build "$build" -j"$jobs" --target "${main_targets[@]}"
  fi
  if [ ${#tsan_targets[@]} -gt 0 ]; then
    cmake --build "$tsan" -j"$jobs" --target "${tsan_targets[@]}"
  fi
  # A tree without a selected test is not run.
  if [ -z "$main_selection" ] && [ -n "$tsan_selection" ]; then
    run_main=0
  fi
  if [ -z "$tsan_selection" ]; then
    run_tsan=0
  fi
fi

source "$root/scripts/xvfb.sh"
zan_start_xvfb

# Every test program runs in a temporary folder of its own (scripts/test-program.sh); they all lie
# in one folder of this run, removed at its end with whatever a program killed at its time limit
# could not remove itself.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/zan-tests.XXXXXX")
trap 'zan_stop_xvfb; rm -rf "$run_tmp"' EXIT
export TMPDIR="$run_tmp"

export ZAN_HEADLESS=1
export LIBGL_ALWAYS_SOFTWARE=1
# llvmpipe without its worker threads: the leak checker stops every thread of a program at exit,
# and threads of the GL driver that are still winding down can crash it.
export LP_NUM_THREADS=0
# Nor the driver's shader cache: its writer thread runs at exit too, and the tests would read and
# write a cache in the user's home that makes a fresh machine behave unlike a used one.
export MESA_SHADER_CACHE_DISABLE=true
export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

# A tree that was to run tests and ran none fails: its selection matched stand-ins of tests that
# the built programs do not have.
run_tree() {
  local count
  count=$(ctest --test-dir "$1" -N "${@:2}" | sed -n 's/^Total Tests: //p')
  if [ "${count:-0}" = 0 ]; then
    echo "test: the selection runs no test of $1 once its programs are built: ${*:2}" >&2
    status=1
    return
  fi
  ctest --test-dir "$1" --output-on-failure -j"$jobs" --timeout 300 --no-tests=error "${@:2}" || status=$?
}
status=0
if [ "$run_main" = 1 ]; then
  run_tree "$build" "$@"
fi
if [ "$run_tsan" = 1 ]; then
  run_tree "$tsan" "$@"
fi
# The steps that still wait for a later part of the engine (each marked with ZAN_STUB).
bash "$root/scripts/count-stubs.sh"
exit $status
