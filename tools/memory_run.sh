#!/usr/bin/env bash
# Memory over a long run: games played one after another through the driver, with random swaps
# (a tap on a gem, then on a neighbour, every 20 frames) and a restart from the pause menu every
# 3000 frames (before the timer runs out, and before a board with no move left stalls the
# play), for FRAMES frames; prints the game's resident memory as it goes and at the start and
# the end, and how much was played.
#
#   tools/memory_run.sh BINARY [FRAMES] [SEED]      e.g. tools/memory_run.sh build/release/gemtap 1000000
set -euo pipefail
bin=${1:?usage: tools/memory_run.sh BINARY [FRAMES] [SEED]}
frames=${2:-1000000}
seed=${3:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The whole command stream, made before the run so that making it costs the game nothing;
# beside it, the frame the game has reached once each command is answered.
awk -v frames="$frames" -v seed="$seed" -v out="$work/commands" -v at="$work/frames" '
function send(line, frame) { print line >out; print frame >at }
BEGIN {
  srand(seed)
  send("{\"cmd\":\"load\",\"scene\":\"Game\",\"seed\":" seed ",\"prefs\":{\"Tutorial\":1}}", 0)
  send("{\"cmd\":\"step\",\"frames\":300}", 300)
  split("1 0 -1 0", dx, " "); split("0 1 0 -1", dy, " ")
  for (f = 300; f < frames; f += 20) {
    if (f % 3000 == 0) {
      send("{\"cmd\":\"get\",\"component\":\"Main\",\"fields\":[\"_scoreTotal\"]}", f)
      send("{\"cmd\":\"tap\",\"object\":\"PauseButton\"}", f)
      send("{\"cmd\":\"step\",\"frames\":10}", f)
      send("{\"cmd\":\"tap\",\"object\":\"ReloadButton\"}", f)
      send("{\"cmd\":\"step\",\"frames\":10}", f)
    }
    x = int(rand() * 7); y = int(rand() * 9); d = 1 + int(rand() * 4)
    nx = x + dx[d]; ny = y + dy[d]
    if (nx < 0 || nx > 6) nx = x - dx[d]
    if (ny < 0 || ny > 8) ny = y - dy[d]
    send("{\"cmd\":\"tap\",\"world\":[" x "," y "]}", f)
    send("{\"cmd\":\"step\"}", f + 1)
    send("{\"cmd\":\"tap\",\"world\":[" nx "," ny "]}", f + 1)
    send("{\"cmd\":\"step\",\"frames\":19}", f + 20)
  }
  send("{\"cmd\":\"get\",\"component\":\"Main\",\"fields\":[\"_scoreTotal\"]}", f)
}'
total=$(wc -l <"$work/commands")

# The game reads the stream; its stdin stays open until the last reply is in, so that the
# memory at the end is read from the live process.
mkfifo "$work/in"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --driver <"$work/in" >"$work/replies" 2>/dev/null &
game=$!
exec 3>"$work/in"
cat "$work/commands" >&3 &
feeder=$!

rss() { awk '/^VmRSS/ {print $2}' "/proc/$game/status"; }
start=""
last_report=0
while :; do
  lines=$(wc -l <"$work/replies")
  now=$([ "$lines" -gt 0 ] && sed -n "${lines}p" "$work/frames" || echo 0)
  if [ -z "$start" ] && [ "$now" -ge 10000 ]; then
    start="$now $(rss)"
    last_report=$now
    echo "frame $now: $(rss) kB"
  fi
  if [ -n "$start" ] && [ "$now" -ge $((last_report + frames / 10)) ] && [ "$lines" -lt "$total" ]; then
    echo "frame $now: $(rss) kB"
    last_report=$now
  fi
  [ "$lines" -ge "$total" ] && break
  kill -0 "$game" 2>/dev/null || { echo "the game ended early" >&2; exit 1; }
  sleep 0.2
done
end="$frames $(rss)"
wait "$feeder"
exec 3>&-
wait "$game"
if grep -q '"ok":false' "$work/replies"; then
  echo "some commands failed:" >&2
  grep -m3 '"ok":false' "$work/replies" >&2
  exit 1
fi
scores=$(grep -o '"_scoreTotal":[0-9]*' "$work/replies" | cut -d: -f2)
echo "played: $(wc -l <<<"$scores") games, $(awk "{ s += \$1 } END { print s }" <<<"$scores") points in all"
read -r f0 m0 <<<"$start"
read -r f1 m1 <<<"$end"
echo "resident memory: $m0 kB at frame $f0, $m1 kB at frame $f1 ($((m1 - m0)) kB)"
