#!/usr/bin/env bash
# The window on a 1366x768 laptop screen under a real window manager (openbox in Xvfb):
# the window opens portrait, as large as fits, its title bar and all of the game on the
# screen; --fullscreen fills the screen with the game letterboxed between two bars.
#
# Usage: window_fit.sh GEMTAP_BINARY SCRATCH_FOLDER
# Screenshots are left in SCRATCH_FOLDER/window_fit.
set -euo pipefail
BIN=${1:?usage: window_fit.sh GEMTAP_BINARY SCRATCH_FOLDER}
WORK=${2:?usage: window_fit.sh GEMTAP_BINARY SCRATCH_FOLDER}/window_fit
for tool in Xvfb openbox xwininfo xprop import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
rm -rf "$WORK" && mkdir -p "$WORK"
SW=1366 SH=768

fail() { echo "FAIL: $*"; echo "(screenshots and logs are in $WORK)"; exit 1; }

source "$(dirname "$0")/lib/desktop.sh"
desktop_start $SW $SH "$WORK"

# start NAME ARGS...: runs the game until its window is up and drawn; sets $win.
start() {
  local name=$1; shift
  SDL_AUDIODRIVER=dummy "$BIN" --mute --prefs "$WORK/prefs.json" --scene Game --seed 5 "$@" \
    >"$WORK/$name.log" 2>&1 &
  app=$!
  desktop_wait_window "$name" "$WORK/$name.log"
  sleep 1.5  # framed, placed and drawn
  # Found again: the first window may be one that SDL replaced while it chose a renderer.
  desktop_wait_window "$name" "$WORK/$name.log"
  import -window root "$WORK/$name.png"
}
stop() { desktop_stop_app; }

# The window's inner rectangle and the frame around it: x y w h top left bottom right.
geometry() {
  local x y w h
  x=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
  w=$(xwininfo -id "$win" | awk '/Width:/ {print $2}')
  h=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
  local ext
  ext=$(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
  read -r fl fr ft fb <<<"${ext:-0 0 0 0}"
  echo "$x $y $w $h $ft $fl $fb $fr"
}

echo "--- a window that fits"
start window
read -r x y w h ft fl fb fr < <(geometry)
stop
echo "window ${w}x${h} at $x,$y; frame top $ft left $fl bottom $fb right $fr"
[ "$ft" -gt 0 ] || fail "openbox gave the window no title bar"
[ $((y - ft)) -ge 0 ] || fail "the title bar starts above the screen (y $((y - ft)))"
[ $((x - fl)) -ge 0 ] && [ $((x + w + fr)) -le $SW ] || fail "the window is wider than the screen"
[ $((y + h + fb)) -le $SH ] || fail "the window ends below the screen (at $((y + h + fb)))"
[ $((h + ft + fb)) -ge $((SH - 4)) ] || fail "the window (${h} high) could be taller"
awk -v w="$w" -v h="$h" 'BEGIN { r = w / h / (540 / 960); exit !(r > 0.99 && r < 1.01) }' ||
  fail "the window ${w}x${h} is not portrait 9:16"
# The game drew into all of it: its top row (score, pause button) and bottom row (time bar).
top=$(convert "$WORK/window.png" -crop "${w}x$((h / 12))+$x+$y" -format '%[fx:standard_deviation]' info:)
bottom=$(convert "$WORK/window.png" -crop "${w}x$((h / 12))+$x+$((y + h - h / 12))" \
  -format '%[fx:standard_deviation]' info:)
awk -v a="$top" -v b="$bottom" 'BEGIN { exit !(a > 0.03 && b > 0.03) }' ||
  fail "the top or bottom of the game is blank (spread $top, $bottom)"

echo "--- fullscreen, letterboxed"
start fullscreen --fullscreen
read -r x y w h _ < <(geometry)
stop
echo "fullscreen window ${w}x${h} at $x,$y"
[ "$x" -eq 0 ] && [ "$y" -eq 0 ] && [ "$w" -eq $SW ] && [ "$h" -eq $SH ] ||
  fail "the fullscreen window is ${w}x${h} at $x,$y, not the whole screen"
game=$((SH * 540 / 960)) bar=$(((SW - SH * 540 / 960) / 2))
spread() { convert "$WORK/fullscreen.png" -crop "$1" -format '%[fx:standard_deviation]' info:; }
left=$(spread "$((bar - 4))x${SH}+0+0")
right=$(spread "$((bar - 4))x${SH}+$((SW - bar + 4))+0")
middle=$(spread "${game}x${SH}+${bar}+0")
echo "spread of the left bar $left, the right bar $right, the game $middle"
awk -v l="$left" -v r="$right" -v m="$middle" 'BEGIN { exit !(l < 0.01 && r < 0.01 && m > 0.05) }' ||
  fail "the game is not one ${game} wide column between two plain bars"
echo "PASS: the window fits a ${SW}x${SH} screen, fullscreen letterboxes"
