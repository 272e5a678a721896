#!/usr/bin/env bash
# Starts or stops a private PulseAudio server for the device tests: a null sink to play into and a
# capture source remapped from its monitor (Qt lists no monitor source as an input).
#   pulse-test-server.sh start   prints the PULSE_SERVER value to use and records the server's pid
#   pulse-test-server.sh stop    ends that server by its pid and removes its folder
# The folder defaults to /tmp/skyecholog-pulse-$UID; SKYECHOLOG_PULSE_DIR chooses another.
set -euo pipefail

dir=${SKYECHOLOG_PULSE_DIR:-/tmp/skyecholog-pulse-$(id -u)}
pidfile=$dir/server.pid
socket=$dir/native

stop_server() {
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  rm -rf "$dir"
}

start_server() {
  stop_server
  mkdir -p "$dir/runtime" "$dir/state"
  chmod 700 "$dir" "$dir/runtime"
  cat >"$dir/default.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$socket
load-module module-null-sink sink_name=skyecholog_sink rate=44100 channels=1 sink_properties=device.description=SkyechologSink
load-module module-remap-source source_name=skyecholog_input master=skyecholog_sink.monitor channels=1 source_properties=device.description=SkyechologInput
set-default-sink skyecholog_sink
set-default-source skyecholog_input
PA
  cat >"$dir/daemon.conf" <<PA
exit-idle-time = -1
flat-volumes = no
default-sample-rate = 44100
PA
  export XDG_RUNTIME_DIR=$dir/runtime PULSE_RUNTIME_PATH=$dir/runtime PULSE_STATE_PATH=$dir/state
  export HOME=$dir
  pulseaudio --daemonize=no --system=no --exit-idle-time=-1 -n -F "$dir/default.pa" \
    --disallow-exit --use-pid-file=no --log-target=file:"$dir/server.log" \
    --disable-shm=yes >/dev/null 2>&1 </dev/null &
  echo $! >"$pidfile"
  for _ in $(seq 100); do
    if PULSE_SERVER=unix:$socket pactl info >/dev/null 2>&1; then
      echo "unix:$socket"
      return 0
    fi
    if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "pulse-test-server: the server did not start; see $dir/server.log" >&2
  cat "$dir/server.log" >&2 2>/dev/null || true
  stop_server
  return 1
}

case "${1:-}" in
  start) start_server ;;
  stop) stop_server ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
