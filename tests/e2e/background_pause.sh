#!/usr/bin/env bash
# Going to the background in a real window under a real window manager (openbox in Xvfb):
# minimising the window, and another window taking the focus, each pause a running game,
# which stays paused after coming back until the player taps the pause menu's play button.
# "Paused" is seen on the screen: the pause menu is in and two pictures a second apart are
# the same, while a running game's time bar grows between them.
#
# Usage: background_pause.sh GEMTAP_BINARY SCRATCH_FOLDER
# Screenshots are left in SCRATCH_FOLDER/background_pause.
set -euo pipefail
BIN=${1:?usage: background_pause.sh GEMTAP_BINARY SCRATCH_FOLDER}
WORK=${2:?usage: background_pause.sh GEMTAP_BINARY SCRATCH_FOLDER}/background_pause
for tool in Xvfb openbox xwininfo xprop xdotool xclock import compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
rm -rf "$WORK" && mkdir -p "$WORK"

fail() { echo "FAIL: $*"; echo "(screenshots and logs are in $WORK)"; exit 1; }

source "$(dirname "$0")/lib/desktop.sh"
desktop_start 1366 768 "$WORK"

echo '{"Tutorial": 1}' >"$WORK/prefs.json"  # straight to the countdown
SDL_AUDIODRIVER=dummy "$BIN" --mute --prefs "$WORK/prefs.json" --scene Game --seed 5 \
  >"$WORK/game.log" 2>&1 &
app=$!
desktop_wait_window game "$WORK/game.log"
sleep 3.5  # the countdown (2.6 s), then play
read -r X Y W H < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x = $4}
  /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')

# shot NAME: the game's window as the screen shows it.
shot() { import -window root -crop "${W}x${H}+${X}+${Y}" +repage "$WORK/$1.png"; }
# changed A B: how many pixels differ between two shots.
changed() { compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 || true; }
running() {
  shot "$1-a"; sleep 0.5; shot "$1-b"
  [ "$(changed "$1-a" "$1-b")" -gt 0 ] || fail "$1: the game stands still"
}
paused() {
  shot "$1-a"; sleep 1; shot "$1-b"
  local moved
  moved=$(changed "$1-a" "$1-b")
  [ "$moved" -eq 0 ] || fail "$1: the game still moves ($moved pixels changed in a second)"
  [ "$(changed "$1-a" before)" -gt $((W * H / 20)) ] || fail "$1: no pause menu came in"
  echo "$1: paused, the menu in"
}
# The pause menu's play button: world (3, 3.5) seen by the camera at (3, 4.9) showing 14.4
# units of height.
resume() {
  xdotool mousemove $((X + W / 2)) $((Y + H * 597 / 1000)) click 1
  sleep 1  # the menu leaves
}

echo "--- minimised"
shot before
running playing
xdotool windowminimize --sync "$win"
sleep 1
xprop -id "$win" WM_STATE | grep -q Iconic || fail "openbox did not minimise the window"
xdotool windowactivate --sync "$win"
sleep 1  # shown again; the menu came in while away
paused minimised
paused "minimised-still"  # coming back does not resume
resume
running resumed

echo "--- another window takes the focus"
# An Xt program takes the keyboard focus only when asked to.
xclock -xrm '*input: true' >"$WORK/xclock.log" 2>&1 &
clock=$!
desktop_pids="$clock $desktop_pids"
other=$(xdotool search --sync --class xclock | head -1)
sleep 0.3  # managed by openbox
xdotool windowfocus "$other"
xdotool windowactivate "$other"
sleep 0.5
[ "$(xdotool getwindowfocus)" = "$(printf '%d' "$other")" ] ||
  fail "the other window did not take the focus"
kill "$clock"  # openbox gives the focus back to the game
sleep 1
[ "$(xdotool getwindowfocus)" = "$(printf '%d' "$win")" ] || xdotool windowactivate --sync "$win"
paused unfocused
resume
running "resumed-again"
echo "PASS: minimising and losing the focus pause the game; it waits for the player's resume"
