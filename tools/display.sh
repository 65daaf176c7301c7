# Sourced by the scripts: makes sure there is an X display, starting Xvfb on
# a free display number when DISPLAY is unset, and fails, saying why, when
# none can be started. stop_display ends it again.
XVFB_PID=
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
      [ -e /tmp/.X11-unix/X$n ] && break
      kill -0 "$XVFB_PID" 2>/dev/null || break  # it gave up (display taken meanwhile)
      sleep 0.05
    done
    if [ -e /tmp/.X11-unix/X$n ] && kill -0 "$XVFB_PID" 2>/dev/null; then
      export DISPLAY=:$n
      break
    fi
    kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  done
  if [ -z "${DISPLAY:-}" ]; then
    echo "display.sh: no virtual display could be started (is Xvfb installed? displays :90-:120 all taken?)" >&2
    return 1 2>/dev/null || exit 1
  fi
fi
stop_display() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
