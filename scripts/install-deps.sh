#!/usr/bin/env bash
# Installs every Debian package that building, running and testing zan needs.
# apt-get runs only when something is missing, so repeated runs cost nothing.
set -euo pipefail

packages=(
  # build tools
  build-essential g++ cmake ninja-build pkg-config git
  # tests and benchmarks; clang builds the fuzz targets, clang-format checks the layout
  libgtest-dev libgmock-dev libbenchmark-dev clang clang-format
  # valgrind sees the unset reads the sanitizers cannot (the preprocessor's memcheck test)
  valgrind
  # engine libraries
  libsdl2-dev libopenal-dev libpng-dev libfreetype-dev zlib1g-dev
  angelscript-dev libangelscript-addon2.35.1 libmcpp-dev
  libogg-dev libvorbis-dev libtheora-dev
  # the display and audio the tests really use; Xlib closes a window as a window manager would
  xvfb xauth xdotool x11-utils libx11-dev libgl1-mesa-dri libglx-mesa0 libegl-mesa0 libgl-dev libegl-dev
  # the core fonts X message boxes draw with (a real box, ended by a signal, is under test)
  xfonts-base
  libopenal1 openal-info
  # demo content: a free font the content generators render
  fonts-dejavu-core python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp /tmp/zan-apt.XXXXXX.log)
# Two set-ups started together (two clones on one machine) take turns at apt's lock instead of
# the second failing on it.
wait_for_lock=(-o DPkg::Lock::Timeout=900)
if ! { $SUDO apt-get "${wait_for_lock[@]}" update -qq &&
  $SUDO apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "install-deps: apt-get failed (full log: $log)" >&2
  exit 1
fi
