# Sourced by the scripts that need a display: starts a private Xvfb (unless one is asked
# for through ZAN_USE_DISPLAY) and stops it when the script ends.
zan_start_xvfb() {
  if [ -n "${ZAN_USE_DISPLAY:-}" ]; then
    export DISPLAY="$ZAN_USE_DISPLAY"
    return 0
  fi
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      break
    fi
  done
  Xvfb ":${n}" -screen 0 1920x1080x24 -nolisten tcp +extension GLX >"/tmp/zan-xvfb-${n}.log" 2>&1 &
  ZAN_XVFB_PID=$!
  trap 'kill "$ZAN_XVFB_PID" 2>/dev/null || true' EXIT
  local i
  for i in $(seq 1 100); do
    if [ -e "/tmp/.X11-unix/X${n}" ]; then
      export DISPLAY=":${n}"
      return 0
    fi
    sleep 0.1
  done
  echo "xvfb: Xvfb :${n} did not start (see /tmp/zan-xvfb-${n}.log)" >&2
  return 1
}
