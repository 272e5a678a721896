#!/usr/bin/env bash
# Runs one end-to-end test of the window: a display of its own (Xvfb) with a window manager, so the
# window takes the keyboard focus and the popup menus open as on a desktop, a session bus with the
# accessibility bus on it, and the test itself, which drives the real program from outside.
#   run_window_end_to_end.sh TEST.py SKYECHOLOG SKYECHOLOG_CLI SOURCE_DIR
# PULSE_SERVER names the test sound server. Everything it starts it stops by pid. Exits with 77
# (skipped) only when the display or the accessibility bus cannot be had on this machine.
# SKYECHOLOG_E2E_KEEP=DIR keeps the test's working folder (the files, pictures, sound) in DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
test=$1
shift
tmp=$(mktemp -d "${TMPDIR:-/tmp}/skyecholog-e2e-XXXXXX")
. "$3/scripts/xvfb.sh"
cleanup() {
  xvfb_stop
  if [ -n "${SKYECHOLOG_E2E_KEEP:-}" ] && [ -d "$tmp/work" ]; then
    rm -rf "$SKYECHOLOG_E2E_KEEP" && cp -r "$tmp/work" "$SKYECHOLOG_E2E_KEEP"
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

skip() {
  echo "SKIPPED: $*"
  exit 77
}
for tool in dbus-run-session /usr/libexec/at-spi-bus-launcher xdotool xwd; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/install-deps.sh brings it)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is missing"
# Everything started from here on, the window manager included, keeps its files in $tmp.
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR=$tmp/runtime
export HOME=$tmp
export TMPDIR=$tmp
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
xvfb_start "$tmp" --wm || skip "no X display could be started (see above)"

export NO_AT_BRIDGE=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
# The helpers module is imported from the source tree, which the tests leave as it is.
export PYTHONDONTWRITEBYTECODE=1

status=0
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  status=0
  /usr/bin/python3 "$@" || status=$?
  kill "$launcher" 2>/dev/null || true
  exit $status
' bash "$here/$test" "$@" "$tmp/work" || status=$?
exit $status
