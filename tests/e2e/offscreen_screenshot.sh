#!/usr/bin/env bash
# The real game in a real X11 window (Xvfb): a mouse click on the demo's button drops a
# second ball, and the window's screenshot shows both resting on the floor.
set -euo pipefail
bin=${1:?usage: offscreen_screenshot.sh GEMTAP_BINARY WORKDIR}
work=${2:-/tmp/gemtap-e2e}
mkdir -p "$work"
# A missing tool skips the run (exit 77, ctest's SKIP_RETURN_CODE) rather than passing it.
for tool in Xvfb xdotool convert; do
  if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done

fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 800x1000x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
xvfb=$!
game=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$fd_file"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$fd_file" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$fd_file")

# Blue pixels of the balls between the gems and the floor.
blue_in_band() {
  convert "$1" -crop 540x300+0+318 +repage -fx '(b>0.7 && r<0.47) ? 1 : 0' -format '%[fx:mean*w*h]' info:
}

run() {  # run NAME CLICK
  local shot="$work/$1.png" log="$work/$1.log"
  SDL_AUDIODRIVER=dummy "$bin" --scene Demo --seed 2 --mute --prefs "$work/prefs.json" \
    --screenshot "$shot" --screenshot-frame 240 >"$log" 2>&1 &
  game=$!
  if [ "$2" = click ]; then
    win=$(timeout 20 xdotool search --sync --onlyvisible --name '^gemtap$' 2>/dev/null | head -n1) || true
    if [ -n "$win" ]; then
      sleep 0.5  # let the window take input once it is shown
      xdotool mousemove --window "$win" 270 843 click 1
    else
      echo "no gemtap window appeared to click"
    fi
  fi
  local rc=0
  wait "$game" || rc=$?
  game=
  if [ "$rc" -ne 0 ] || [ ! -s "$shot" ]; then
    echo "FAIL: run $1 exited with code $rc$([ -s "$shot" ] || echo ' and wrote no screenshot')"
    echo "--- the app's log ($log)"
    cat "$log"
    exit 1
  fi
}

run still none
run clicked click
still=$(blue_in_band "$work/still.png")
clicked=$(blue_in_band "$work/clicked.png")
echo "blue pixels above the floor: $still without a click, $clicked with one"
awk -v a="$still" -v b="$clicked" 'BEGIN { exit !(a > 1500 && b > 1.6 * a) }' ||
  { echo "FAIL: the click did not drop a ball"; echo "--- the app's log"; cat "$work/clicked.log"; exit 1; }
echo "ok"
