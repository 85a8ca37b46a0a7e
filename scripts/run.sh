#!/usr/bin/env bash
# Installs what is missing, builds zan and starts the game on the bundled demo package.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${ZAN_RUN_BUILD:-$root/build/release}"

bash "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

# The game stops when openal-soft cannot open a sound device; a machine without one plays silently.
if [ -z "${ALSOFT_DRIVERS:-}" ] && [[ "$(openal-info 2>&1 || true)" == *"Failed to open default device"* ]]; then
  echo "zan: no sound device can be opened; playing without sound (ALSOFT_DRIVERS=null)"
  export ALSOFT_DRIVERS=null
fi

if [ -x "$build/zan" ]; then
  cd "$build"
  exec ./zan "$@"
fi

echo "zan: the engine's libraries are built; the program itself does not exist yet."
echo "Built so far:"
for lib in "$build"/source/CMakeFiles/zan_*.dir; do
  [ -d "$lib" ] && echo "  $(basename "$lib" .dir)"
done
