#!/usr/bin/env bash
# Pictures shown through MIT-SHM without a round trip, against SDL's window surface, on a
# real X server (Xvfb): test_app's X11Present cases, on a server with MIT-SHM and on one
# that refuses it (the window must then fall back to SDL's window surface); then the game
# itself on each, its window looked at and ended by SIGTERM while it sleeps at rest.
#
# Usage: x11_present.sh GEMTAP_BINARY SCRATCH_FOLDER (test_app is beside the binary)
# Screenshots and logs are left in SCRATCH_FOLDER/x11_present.
set -euo pipefail
BIN=${1:?usage: x11_present.sh GEMTAP_BINARY SCRATCH_FOLDER}
WORK=${2:?usage: x11_present.sh GEMTAP_BINARY SCRATCH_FOLDER}/x11_present
TESTS=$(dirname "$BIN")/test_app
for tool in Xvfb xwininfo import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x "$TESTS" ] || { echo "FAIL: no test_app beside $BIN"; exit 1; }
rm -rf "$WORK" && mkdir -p "$WORK"

fail() { echo "FAIL: $*"; echo "(screenshots and logs are in $WORK)"; exit 1; }
servers=""
trap 'for p in $servers; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT

# xserver NAME XVFB_ARGS...: a fresh Xvfb on a display number it picks itself (no race
# with other servers starting at the same moment); sets DISPLAY.
xserver() {
  local name=$1 fd="$WORK/display-$1"; shift
  : >"$fd"
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp "$@" 3>"$fd" >"$WORK/xvfb-$name.log" 2>&1 &
  servers="$! $servers"
  for _ in $(seq 100); do [ -s "$fd" ] && break; sleep 0.1; done
  [ -s "$fd" ] || fail "$name: Xvfb did not start (see xvfb-$name.log)"
  export DISPLAY=":$(head -n1 "$fd")"
  for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
}

# game NAME: the game at rest on $DISPLAY, its window shot, then SIGTERM: it must end
# within a second, and say how its pictures went.
game() {
  local name=$1 home="$WORK/home-$1" pid w
  mkdir -p "$home"
  echo '{"Tutorial": 1}' >"$home/prefs.json"
  SDL_AUDIODRIVER=dummy "$BIN" --mute --prefs "$home/prefs.json" --scene Game --seed 5 -v \
    --set Main._particleEffect=null --set Main._hintSeconds=0 >"$WORK/$name.log" 2>&1 &
  pid=$!
  sleep 5  # the countdown, then play at rest
  kill -0 "$pid" 2>/dev/null || fail "$name: the game ended: $(tail -3 "$WORK/$name.log")"
  w=$(xwininfo -root -tree | awk '/"gemtap"/ {print $1; exit}')
  [ -n "$w" ] || fail "$name: no window"
  import -window "$w" "$WORK/$name.png"
  local spread
  spread=$(convert "$WORK/$name.png" -format '%[fx:standard_deviation]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' || fail "$name: the window is blank (spread $spread)"
  kill -TERM "$pid"
  for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fail "$name: SIGTERM did not end the game within a second"; fi
  wait "$pid" 2>/dev/null || true
  grep -q "window: drew" "$WORK/$name.log" || fail "$name: the game did not end its run: $(tail -3 "$WORK/$name.log")"
  grep "shown through" "$WORK/$name.log" | sed "s/^/$name: /"
}

# ran_all LOG: the cases ran on this server, none skipped.
ran_all() {
  if grep -q "SKIPPED" "$1" || ! grep -q "OK \] X11PresentTest\." "$1"; then
    cat "$1"
    fail "the X11Present cases did not run"
  fi
}

echo "--- a server with MIT-SHM"
xserver shm
GEMTAP_EXPECT_SHM=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$TESTS" --gtest_filter='X11PresentTest.*' \
  >"$WORK/tests-shm.log" 2>&1 || { cat "$WORK/tests-shm.log"; fail "X11Present cases with MIT-SHM"; }
ran_all "$WORK/tests-shm.log"
game shm
grep -q "shown through MIT-SHM" "$WORK/shm.log" || fail "the game did not use MIT-SHM"

echo "--- a server without MIT-SHM"
xserver noshm -extension MIT-SHM
GEMTAP_EXPECT_SHM=0 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$TESTS" --gtest_filter='X11PresentTest.*' \
  >"$WORK/tests-noshm.log" 2>&1 || { cat "$WORK/tests-noshm.log"; fail "X11Present cases without MIT-SHM"; }
ran_all "$WORK/tests-noshm.log"
game noshm
grep -q "shown through SDL's window surface (the X server has no MIT-SHM)" "$WORK/noshm.log" ||
  fail "the game did not fall back to SDL's window surface"
echo "PASS: the same pixels either way, the fallback without MIT-SHM, input and SIGTERM wake the sleep"
