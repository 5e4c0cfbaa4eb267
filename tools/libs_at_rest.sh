#!/usr/bin/env bash
# What a game left alone has in memory: its resident set and the shared libraries mapped into
# it, after SECONDS in SCENE in its own Xvfb (sound to ALSA's "null" sink, no session bus).
# Names any library of a sound server, D-Bus, systemd, gcrypt, sndfile, TIFF, WebP or Wayland
# that is mapped (the desktop build's own SDL loads none of them; docs/performance.md).
#
#   tools/libs_at_rest.sh [BINARY] [SCENE] [SECONDS]   (default build/release/gemtap Game 25)
set -euo pipefail
bin=$(realpath "${1:-build/release/gemtap}")
scene=${2:-Game}
seconds=${3:-25}
tmp=$(mktemp -d)
xvfb=
game=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
[ -s "$tmp/display" ] || { echo "libs_at_rest: Xvfb did not start" >&2; exit 1; }
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$tmp/.asoundrc"
HOME=$tmp XDG_RUNTIME_DIR=$tmp DBUS_SESSION_BUS_ADDRESS=disabled: DISPLAY=":$(cat "$tmp/display")" \
  "$bin" --scene "$scene" --prefs "$tmp/prefs.json" >"$tmp/log" 2>&1 &
game=$!
sleep "$seconds"
kill -0 "$game" 2>/dev/null || { cat "$tmp/log" >&2; echo "libs_at_rest: the game stopped" >&2; exit 1; }
libs=$(awk '$6 ~ /\.so/ {print $6}' "/proc/$game/maps" | sort -u)
echo "$(basename "$bin") $scene after ${seconds}s: $(grep VmRSS "/proc/$game/status" | tr -s ' \t' ' '), $(echo "$libs" | grep -c .) shared libraries mapped"
unwanted=$(echo "$libs" | grep -E 'pulse|dbus|systemd|gcrypt|sndfile|tiff|webp|wayland|FLAC|vorbis|opus|mpg123|mp3lame|decor|gbm|drm' || true)
if [ -n "$unwanted" ]; then echo "of which:"; echo "$unwanted" | sed 's/^/  /'; fi
