#!/usr/bin/env bash
# Starts the game N times in a row on one X display and counts the starts that failed, and
# those on which the video driver started only on a later try.
#
#   tools/launch_loop.sh GEMTAP_BINARY [N [GAME_OPTIONS...]]
#
# Runs on $DISPLAY when set, else on an Xvfb of its own. Each start opens the window, draws
# a few frames and quits; a failed start's message is printed with its number.
set -u
bin=${1:?usage: launch_loop.sh GEMTAP_BINARY [N [GAME_OPTIONS...]]}
n=${2:-200}
shift $(($# >= 2 ? 2 : 1))
work=$(mktemp -d)
xvfb=
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -n1 "$work/display")
fi
failed=0 retried=0
for i in $(seq "$n"); do
  if ! SDL_AUDIODRIVER=dummy "$bin" --mute --verbose --frames 3 --prefs "$work/prefs.json" "$@" \
      >"$work/out" 2>"$work/err"; then
    failed=$((failed + 1))
    echo "start $i failed: $(grep -m1 gemtap: "$work/err")"
  fi
  if grep -q "refused before" "$work/err"; then
    retried=$((retried + 1))
    echo "start $i needed another try: $(grep -m1 -o 'refused before: .*' "$work/err")"
  fi
done
echo "$n starts: $((n - failed)) opened the window, $failed failed, $retried needed another try"
