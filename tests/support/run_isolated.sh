#!/usr/bin/env bash
# Runs one test, COMMAND [ARGS...], with a home and a runtime folder of its own: a fresh folder
# under the tests' temporary folder ($TMPDIR, else /tmp), removed when the command ends.
#   run_isolated.sh COMMAND [ARGS...]
# Without it the sound-server clients, the window manager and Qt write into the user's home
# (~/.config/pulse, ~/.cache/openbox), and a runtime link left there by one run of the suite is
# followed by every other run on the machine. The command's exit status is the script's.
set -uo pipefail

folder=$(mktemp -d "${TMPDIR:-/tmp}/skyecholog-test-home-XXXXXX") || exit 1
mkdir -m 700 "$folder/home" "$folder/runtime" || exit 1

child=""
cleanup() {
  # A test may have taken permissions away from what it made.
  chmod -R u+rwX "$folder" 2>/dev/null
  rm -rf "$folder"
}
stop() {
  [ -n "$child" ] && kill -TERM "$child" 2>/dev/null
  [ -n "$child" ] && wait "$child" 2>/dev/null
  cleanup
  exit 143
}
trap stop TERM INT HUP

# XDG_CONFIG_HOME and the like follow HOME when unset; set ones would point elsewhere. The
# command runs as a child (its standard input kept) so that the folder goes even when it fails.
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
  HOME="$folder/home" XDG_RUNTIME_DIR="$folder/runtime" "$@" 0<&0 &
child=$!
wait "$child"
status=$?
child=""
cleanup
exit $status
