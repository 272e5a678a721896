#!/usr/bin/env bash
# Runs the end-to-end test of the window: a display of its own (Xvfb), a session bus with the
# accessibility bus on it, and the test itself, which drives the real program from outside.
#   run_window_end_to_end.sh SKYECHOLOG SKYECHOLOG_CLI SOURCE_DIR
# PULSE_SERVER names the test sound server. Everything it starts it stops by pid.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/skyecholog-e2e-XXXXXX")
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the descriptor given.
exec 3>"$tmp/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x800x24 >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
export DISPLAY=:$(cat "$tmp/display")
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR=$tmp/runtime
export HOME=$tmp
export TMPDIR=$tmp
export NO_AT_BRIDGE=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  sleep 0.5
  status=0
  /usr/bin/python3 "$0/window_end_to_end.py" "$@" || status=$?
  kill "$launcher" 2>/dev/null || true
  exit $status
' "$here" "$1" "$2" "$3" "$tmp/work"
