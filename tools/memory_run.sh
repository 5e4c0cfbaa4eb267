#!/usr/bin/env bash
# Memory over a long run: a game played through the driver with random swaps (a tap on a gem,
# then on a neighbour, every 20 frames) for FRAMES frames, printing the game's resident memory
# as it goes and at the start and end.
#
#   tools/memory_run.sh BINARY [FRAMES] [SEED]      e.g. tools/memory_run.sh build/release/gemtap 1000000
set -euo pipefail
bin=${1:?usage: tools/memory_run.sh BINARY [FRAMES] [SEED]}
frames=${2:-1000000}
seed=${3:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The whole command stream, made before the run so that making it costs the game nothing.
# The timer runs so slowly that the game never ends; matches, cascades and sounds go on.
awk -v frames="$frames" -v seed="$seed" 'BEGIN {
  srand(seed)
  printf "{\"cmd\":\"load\",\"scene\":\"Game\",\"seed\":%d,\"prefs\":{\"Tutorial\":1},", seed
  print "\"set\":{\"Main._timerCoef\":0.00001}}"
  print "{\"cmd\":\"step\",\"frames\":300}"
  split("1 0 -1 0", dx, " "); split("0 1 0 -1", dy, " ")
  for (f = 300; f < frames; f += 20) {
    x = int(rand() * 7); y = int(rand() * 9); d = 1 + int(rand() * 4)
    nx = x + dx[d]; ny = y + dy[d]
    if (nx < 0 || nx > 6) nx = x - dx[d]
    if (ny < 0 || ny > 8) ny = y - dy[d]
    printf "{\"cmd\":\"tap\",\"world\":[%d,%d]}\n{\"cmd\":\"step\"}\n", x, y
    printf "{\"cmd\":\"tap\",\"world\":[%d,%d]}\n{\"cmd\":\"step\",\"frames\":19}\n", nx, ny
  }
}' >"$work/commands"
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
frame_of() { echo $(( $1 <= 2 ? 0 : 300 + ($1 - 2) / 4 * 20 )); }
start=""
last_report=0
while :; do
  lines=$(wc -l <"$work/replies")
  now=$(frame_of "$lines")
  if [ -z "$start" ] && [ "$now" -ge 10000 ]; then start="$now $(rss)"; echo "frame $now: $(rss) kB"; fi
  if [ "$now" -ge $((last_report + frames / 10)) ] && [ "$lines" -lt "$total" ]; then
    echo "frame $now: $(rss) kB"; last_report=$now
  fi
  [ "$lines" -ge "$total" ] && break
  kill -0 "$game" 2>/dev/null || { echo "the game ended early" >&2; exit 1; }
  sleep 0.2
done
end="$frames $(rss)"
wait "$feeder"
exec 3>&-
wait "$game"
grep -q '"ok":false' "$work/replies" && { echo "some commands failed:" >&2; grep -m3 '"ok":false' "$work/replies" >&2; }
read -r f0 m0 <<<"$start"
read -r f1 m1 <<<"$end"
echo "resident memory: $m0 kB at frame $f0, $m1 kB at frame $f1 ($((m1 - m0)) kB)"
