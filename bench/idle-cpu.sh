#!/usr/bin/env bash
# The game's idle cost: runs the game idle at its main menu (1280 x 720 window, default
# cl_maxfps 60), bench_clear_swap (a bare clear-and-swap loop) and bench_menus --paced (the main
# menu's strings and boxes drawn straight into the batch, paced to 60 frames a second), then the
# game standing at the demo level's player start (-runmap), bench_scene --paced (the level's
# surfaces from there drawn by a raw loop with one program, paced the same) and bench_gameFrame
# (the game's own frame there, recorded at its GL calls and replayed raw, paced the same), one
# after the other under the same X display, each for SECONDS after a settling time, and prints
# the cores each used (user plus system time of all its threads, from /proc/<pid>/stat) and the
# game's ratios. Uses a private Xvfb unless ZAN_USE_DISPLAY names one; GL is Mesa's software
# renderer with its usual threads.
#
#     bash bench/idle-cpu.sh build/bench 20
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/bench}" && pwd)
seconds="${2:-20}"
settle="${ZAN_IDLE_SETTLE:-3}"

source "$root/scripts/xvfb.sh"
zan_start_xvfb

export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null ZAN_HEADLESS=1
base=$(mktemp -d)
trap 'rm -rf "$base"; zan_stop_xvfb' EXIT
cp "$build/game.qar" "$base/"

ticks_per_second=$(getconf CLK_TCK)
# utime + stime of the whole process, in clock ticks: fields 14 and 15 after the command name.
cpu_ticks() {
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# Starts the command, lets it settle, measures SECONDS of it and stops it; prints the cores.
measure() {
  "$@" >"$base/out.txt" 2>&1 &
  local pid=$!
  sleep "${MEASURE_SETTLE:-$settle}"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "idle-cpu: $1 ended early:" >&2
    cat "$base/out.txt" >&2
    exit 1
  fi
  local before after
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v t="$((after - before))" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.3f", t / hz / s }'
}

quick_start=(-nosplash -skipintromovies -window -width 1280 -height 720 -basepath "$base")
# The references run longer than they are measured, so they are still drawing when measured.
paced=$((seconds + settle + 5))
game=$(measure "$build/zan" "${quick_start[@]}")
bare=$(measure "$build/bench/bench_clear_swap" "$paced")
(cd "$build" && measure ./bench/bench_menus --paced "$paced") >"$base/menu.txt"
menu=$(cat "$base/menu.txt")
level=$(measure "$build/zan" "${quick_start[@]}" -runmap maps/demo.map)
(cd "$build" && measure ./bench/bench_scene --paced "$paced") >"$base/scene.txt"
scene=$(cat "$base/scene.txt")
# The replay starts once the game has loaded the level and drawn 240 frames.
replay=$(MEASURE_SETTLE=$((settle + 8)) measure "$build/bench/bench_gameFrame" "$paced" "${quick_start[@]}" -runmap maps/demo.map)
# Without its replay the figure would be the game's own.
if ! grep -q "^replaying the game's frame" "$base/out.txt"; then
  echo "idle-cpu: bench_gameFrame never began its replay:" >&2
  cat "$base/out.txt" >&2
  exit 1
fi
awk -v g="$game" -v b="$bare" -v m="$menu" -v l="$level" -v r="$scene" -v p="$replay" -v s="$seconds" 'BEGIN {
  printf "idle over %d s: game at its main menu %.3f cores; bare clear-and-swap loop %.3f cores (ratio %.2f); the menu drawn plainly at 60 fps %.3f cores (ratio %.2f)\n", s, g, b, (b > 0 ? g / b : 0), m, (m > 0 ? g / m : 0)
  printf "game at the demo level'"'"'s player start %.3f cores; the level'"'"'s surfaces drawn by a raw loop at 60 fps %.3f cores (ratio %.2f); the game'"'"'s own frame replayed raw at 60 fps %.3f cores (ratio %.2f)\n", l, r, (r > 0 ? l / r : 0), p, (p > 0 ? l / p : 0)
}'
