# Sourced by the scripts that need a display: starts a private Xvfb (unless one is asked
# for through ZAN_USE_DISPLAY) and stops it when the script ends; a script that sets its own
# EXIT trap calls zan_stop_xvfb in it.
#
# Xvfb picks the display number itself and reports it (-displayfd) once it accepts clients: a
# number chosen here by looking for free lock files could be taken by another run started at the
# same moment, and one run would then use the other's server.
zan_start_xvfb() {
  if [ -n "${ZAN_USE_DISPLAY:-}" ]; then
    export DISPLAY="$ZAN_USE_DISPLAY"
    return 0
  fi
  ZAN_XVFB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zan-xvfb.XXXXXX")
  mkfifo "$ZAN_XVFB_DIR/report"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp +extension GLX \
    3>"$ZAN_XVFB_DIR/report" >"$ZAN_XVFB_DIR/log" 2>&1 &
  ZAN_XVFB_PID=$!
  trap zan_stop_xvfb EXIT
  # The report's end closes when the server exits, so a server that fails ends the read; the
  # bound is only for one that neither starts nor fails.
  local number=""
  read -r -t 120 number <"$ZAN_XVFB_DIR/report" || true
  if [ -z "$number" ]; then
    echo "xvfb: Xvfb did not start:" >&2
    cat "$ZAN_XVFB_DIR/log" >&2
    zan_stop_xvfb
    return 1
  fi
  export DISPLAY=":${number}"
}

zan_stop_xvfb() {
  if [ -n "${ZAN_XVFB_PID:-}" ]; then
    kill "$ZAN_XVFB_PID" 2>/dev/null || true
    wait "$ZAN_XVFB_PID" 2>/dev/null || true
    ZAN_XVFB_PID=""
  fi
  if [ -n "${ZAN_XVFB_DIR:-}" ]; then
    rm -rf "$ZAN_XVFB_DIR"
    ZAN_XVFB_DIR=""
  fi
}
