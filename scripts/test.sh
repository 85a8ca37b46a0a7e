#!/usr/bin/env bash
# Installs what is missing, builds zan with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Tests that need a display run under an Xvfb of their own, with Mesa's
# software OpenGL; message boxes answer themselves (ZAN_HEADLESS), so nothing waits for a click.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${ZAN_TEST_BUILD:-$root/build/test}"
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"

# With clang present, the libFuzzer targets are built too, and the tests run each briefly.
fuzz_args=()
if command -v clang++ >/dev/null 2>&1; then
  fuzz="$build-fuzz"
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DZAN_FUZZ=ON -DZAN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$fuzz" -j"$jobs"
  fuzz_args=(-DZAN_FUZZ_BUILD_DIR="$fuzz")
fi

cmake -S "$root" -B "$build" -G Ninja "${fuzz_args[@]}" \
  -DCMAKE_BUILD_TYPE=Debug -DZAN_SANITIZE=ON -DZAN_WERROR=ON -DZAN_BUILD_TESTS=ON -DZAN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs"

# ThreadSanitizer cannot share a build with AddressSanitizer: a second build holds only the tests
# of the code that runs threads of its own (movie decoder, movie sound, job system, signals).
tsan="$build-tsan"
cmake -S "$root" -B "$tsan" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DZAN_TSAN=ON -DZAN_WERROR=ON -DZAN_BUILD_TESTS=ON -DZAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsan" -j"$jobs" --target tsan_tests

source "$root/scripts/xvfb.sh"
zan_start_xvfb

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

status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300 "$@" || status=$?
ctest --test-dir "$tsan" --output-on-failure -j"$jobs" --timeout 300 "$@" || status=$?
exit $status
