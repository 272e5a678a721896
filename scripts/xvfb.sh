# A private X display for the scripts that show the window: sourced, not run.
#   . scripts/xvfb.sh
#   xvfb_start DIR [--wm]   starts Xvfb (the server picks a free display) and, with --wm, the
#                           openbox window manager, so windows get the keyboard focus and input
#                           from xdotool reaches them; exports DISPLAY. DIR keeps the logs.
#                           Fails (status 1, a message on stderr) when the display cannot start.
#   xvfb_stop               stops what xvfb_start started, by pid; call it from the EXIT trap.
# The screen is 1024x800 at 24 bits (XVFB_SCREEN changes it).

xvfb_pid=""
xvfb_wm_pid=""

xvfb_stop() {
  local pid
  for pid in "$xvfb_wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  xvfb_wm_pid=""
  xvfb_pid=""
}

xvfb_start() {
  local dir=$1 wm=${2:-} i
  if ! command -v Xvfb >/dev/null; then
    echo "xvfb.sh: Xvfb is not installed (scripts/install-deps.sh brings it)" >&2
    return 1
  fi
  : >"$dir/xvfb.display"
  # The server writes its display number to the descriptor given once it accepts clients.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "${XVFB_SCREEN:-1024x800x24}" \
    3>"$dir/xvfb.display" >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # Deadlines of a minute: on a loaded machine the server and the manager may take seconds;
  # both loops end as soon as it is there or its process has gone.
  for i in $(seq 1200); do
    [ -s "$dir/xvfb.display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$dir/xvfb.display" ]; then
    echo "xvfb.sh: Xvfb did not start:" >&2
    tail -n 5 "$dir/xvfb.log" >&2
    xvfb_stop
    return 1
  fi
  export DISPLAY=:$(tr -d '[:space:]' <"$dir/xvfb.display")
  [ "$wm" = "--wm" ] || return 0
  if ! command -v openbox >/dev/null; then
    echo "xvfb.sh: openbox is not installed (scripts/install-deps.sh brings it)" >&2
    xvfb_stop
    return 1
  fi
  # An empty configuration folder: openbox's own defaults, whatever the user has; its log and
  # cache go to DIR too, not to the user's home.
  mkdir -p "$dir/wm-config" "$dir/wm-cache"
  XDG_CONFIG_HOME=$dir/wm-config XDG_CACHE_HOME=$dir/wm-cache openbox --sm-disable \
    >"$dir/openbox.log" 2>&1 &
  xvfb_wm_pid=$!
  # The manager announces itself on the root window when it has taken the screen.
  for i in $(seq 1200); do
    case $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) in *"window id"*) return 0 ;; esac
    kill -0 "$xvfb_wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "xvfb.sh: the window manager did not start:" >&2
  tail -n 5 "$dir/openbox.log" >&2
  xvfb_stop
  return 1
}
