# A desktop for the window tests, sourced by them: Xvfb on a free display number with the
# openbox window manager, both ended when the script exits.
#
#   source lib/desktop.sh; desktop_start WIDTH HEIGHT LOG_FOLDER
#
# Sets DISPLAY. desktop_stop_app ends the game started into $app. The calling script's
# `fail` reports errors.

desktop_pids=""
app=""

desktop_cleanup() {
  for p in $app $desktop_pids; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}

desktop_start() {
  local width=$1 height=$2 logs=$3 fd="$3/display"
  # Xvfb picks a free display number itself: no race with a server starting beside it.
  : >"$fd"
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$fd" >"$logs/xvfb.log" 2>&1 &
  desktop_pids="$!"
  trap desktop_cleanup EXIT
  for _ in $(seq 100); do [ -s "$fd" ] && break; sleep 0.1; done
  [ -s "$fd" ] || fail "Xvfb did not start (see $logs/xvfb.log)"
  export DISPLAY=":$(head -n1 "$fd")"
  for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >"$logs/openbox.log" 2>&1 &
  desktop_pids="$! $desktop_pids"
  # The property names the manager's window ("window id # 0x…") once openbox runs; before,
  # xprop says "no such atom on any window". Read whole, not piped to grep -q: under
  # pipefail a reader that stops early fails.
  wm_up() { [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id #"* ]]; }
  for _ in $(seq 50); do
    wm_up && break
    sleep 0.1
  done
  wm_up || fail "openbox did not start"
}

# desktop_wait_window NAME LOG: waits for the game's window to show; sets $win. Only a
# window on the screen counts: the OpenGL probe's hidden window, gone a moment later, has
# the same name.
desktop_wait_window() {
  local name=$1 log=$2 w
  win=""
  for _ in $(seq 100); do
    for w in $(xwininfo -root -tree 2>/dev/null | awk '/"gemtap"/ {print $1}'); do
      if xwininfo -id "$w" 2>/dev/null | grep -q "Map State: IsViewable"; then
        win=$w
        return 0
      fi
    done
    kill -0 "$app" 2>/dev/null || fail "$name: the game ended at start: $(tail -3 "$log")"
    sleep 0.1
  done
  fail "$name: no window on the screen"
}

# Ends the game: asked first, then killed if it has not ended within five seconds.
desktop_stop_app() {
  kill "$app" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}
