#!/usr/bin/env bash
# The whole app in a real window under Xvfb, played with xdotool clicks and keys: the main
# menu, play, a few swaps (the last one with the keyboard cursor), pause and resume, time-up
# on a short timer, the score board, back to the main menu showing the new record, and the
# pages reached from the menu.
#
# Usage: app_e2e.sh GEMTAP_BINARY SCRATCH_FOLDER
# Screenshots and the app's log are left in SCRATCH_FOLDER/app_e2e for a look after a run.
set -euo pipefail

BIN=${1:?usage: app_e2e.sh GEMTAP_BINARY SCRATCH_FOLDER}
SCRATCH=${2:?usage: app_e2e.sh GEMTAP_BINARY SCRATCH_FOLDER}

# A missing tool skips the run (exit 77, ctest's SKIP_RETURN_CODE) rather than passing it.
for tool in Xvfb xdotool import convert python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed; the end-to-end run needs Xvfb, xdotool, ImageMagick and python3"
    exit 77
  fi
done
[ -x "$BIN" ] || { echo "FAIL: no gemtap binary at $BIN"; exit 1; }

WORK="$SCRATCH/app_e2e"
rm -rf "$WORK"
mkdir -p "$WORK"
PREFS="$WORK/prefs.json"
LOG="$WORK/app.log"
# A timer about ten times faster than the designer's: the game lasts some 1700 frames.
TIMER_COEF=0.6

step() { echo "--- $*"; }
fail() {
  echo "FAIL: $*"
  app_report
  echo "(screenshots and app.log are in $WORK)"
  exit 1
}
# How the app ended, if it did, and the end of its log: what a failed run needs to be read.
app_report() {
  if [ -n "${APP_PID:-}" ] && ! kill -0 "$APP_PID" 2>/dev/null; then
    local rc=0
    wait "$APP_PID" 2>/dev/null || rc=$?
    echo "the app exited with code $rc"
    APP_PID=""
  fi
  if [ -s "${LOG:-}" ]; then
    echo "--- the app's log (last 60 lines of $LOG)"
    tail -n 60 "$LOG"
    echo "---"
  fi
}

# ---- screen reading ---------------------------------------------------------
cat >"$WORK/look.py" <<'PY'
# Reads screenshots (8-bit PPM) of the game: pixels, region changes, and the board.
import colorsys, json, os, subprocess, sys

def load(path):
    data = open(path, "rb").read()
    parts, i = [], 0
    while len(parts) < 4:
        while data[i:i + 1].isspace(): i += 1
        j = i
        while not data[j:j + 1].isspace(): j += 1
        parts.append(data[i:j]); i = j
    if parts[0] != b"P6" or parts[3] != b"255": sys.exit(path + ": not an 8-bit PPM")
    return int(parts[1]), int(parts[2]), data[i + 1:]

class Shot:
    def __init__(self, path):
        self.w, self.h, self.px = load(path)
    def at(self, x, y):
        x = min(max(int(round(x)), 0), self.w - 1); y = min(max(int(round(y)), 0), self.h - 1)
        k = 3 * (y * self.w + x)
        return tuple(self.px[k:k + 3])
    def mean(self, x, y, r):
        s, n = [0.0, 0.0, 0.0], 0
        for yy in range(int(y) - r, int(y) + r + 1):
            for xx in range(int(x) - r, int(x) + r + 1):
                p = self.at(xx, yy); n += 1
                for c in range(3): s[c] += p[c]
        return tuple(v / n for v in s)

def region_change(a, b, x, y, w, h):
    """Mean absolute difference per channel over a rectangle, 0..255."""
    total, n = 0, 0
    for yy in range(y, y + h, 2):
        for xx in range(x, x + w, 2):
            p, q = a.at(xx, yy), b.at(xx, yy)
            total += sum(abs(p[c] - q[c]) for c in range(3)); n += 3
    return total / n

# The six gem kinds by hue (degrees); specials are dark tiles and read as none.
KINDS = {"red": 355, "orange": 30, "yellow": 52, "green": 140, "blue": 215, "purple": 275}

def kind(rgb):
    h, l, s = colorsys.rgb_to_hls(*(v / 255 for v in rgb))
    if s < 0.45 or l < 0.25 or l > 0.9: return None
    hue = h * 360
    best, dist = None, 999
    for k, ref in KINDS.items():
        d = min(abs(hue - ref), 360 - abs(hue - ref))
        if d < dist: best, dist = k, d
    return best if dist < 14 else None

def board(shot, g):
    """Gem kinds by [column][row] from the game's camera."""
    ppu = shot.h / (2 * g["size"])
    def screen(c, r):
        return shot.w / 2 + (c - g["cx"]) * ppu, shot.h / 2 - (r - g["cy"]) * ppu
    cells = []
    for c in range(g["w"]):
        column = []
        for r in range(g["h"]):
            x, y = screen(c, r)
            column.append(kind(shot.mean(x, y + 4, 3)))  # below the gem's highlight
        cells.append(column)
    return cells, screen

def find_swap(cells, w, h):
    """The first swap the game's own move finder offers on the board as read, or None.
    Each gem kind is a letter; what reads as no gem (a special, a gap) is an empty cell."""
    letters = {k: chr(ord("A") + i) for i, k in enumerate(KINDS)}
    rows = ["".join(letters.get(cells[c][r], ".") for c in range(w)) for r in reversed(range(h))]
    ask = json.dumps({"cmd": "moves", "rows": rows}) + "\n"
    done = subprocess.run([os.environ["GEMTAP_BIN"], "--driver", "--mute"], input=ask,
                          capture_output=True, text=True, timeout=60)
    reply = json.loads(done.stdout.splitlines()[0])
    if not reply.get("ok"): sys.exit("moves: " + reply.get("error", done.stderr))
    swaps = reply["swaps"]
    return (tuple(swaps[0][0]), tuple(swaps[0][1])) if swaps else None

cmd = sys.argv[1]
if cmd == "pixel":  # PPM X Y -> "r g b"
    print(*Shot(sys.argv[2]).at(float(sys.argv[3]), float(sys.argv[4])))
elif cmd == "change":  # A B X Y W H -> mean difference
    a, b = Shot(sys.argv[2]), Shot(sys.argv[3])
    print("%.1f" % region_change(a, b, *map(int, sys.argv[4:8])))
elif cmd == "swap":  # PPM GEOMETRY_JSON -> "x1 y1 x2 y2" screen points of a matching swap, or "none"
    shot, g = Shot(sys.argv[2]), json.loads(sys.argv[3])
    cells, screen = board(shot, g)
    known = sum(k is not None for col in cells for k in col)
    found = find_swap(cells, g["w"], g["h"])
    if not found:
        print("none", known)
    else:
        (a, b) = found
        print("%.0f %.0f %.0f %.0f" % (*screen(*a), *screen(*b)), known, "%s->%s" % (a, b))
elif cmd == "game":  # GAME_JSON -> geometry and button points of the game scene, as JSON
    scene = json.load(open(sys.argv[2]))
    main, objs = None, {}
    def walk(os_, base):
        global main
        for o in os_:
            p = o.get("position", [0, 0, 0]) + [0, 0]
            at = (base[0] + p[0], base[1] + p[1])
            objs[o["name"]] = at
            for comp in o.get("components", []):
                if comp["type"] == "Main": main = comp
            walk(o.get("children", []), at)
    walk(scene["objects"], (0, 0))
    cam = scene["camera"]
    out = {"cx": cam["position"][0], "cy": cam["position"][1], "size": cam["size"],
           "w": main["_gridWidth"], "h": main["_gridHeight"]}
    for field in ("_PauseButton", "_PlayButton", "_MenuButton", "_ReloadButton", "_ScoreBoard"):
        out[field] = objs[main[field]]
    print(json.dumps(out))
else:
    sys.exit("unknown command " + cmd)
PY
look() { GEMTAP_BIN="$BIN" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy python3 "$WORK/look.py" "$@"; }

# World point of the game scene to a screen point of the 540 by 960 window.
GAME_JSON=$(dirname "$0")/../../assets/scenes/Game.json
[ -f "$GAME_JSON" ] || fail "no game scene at $GAME_JSON"
GEOM=$(look game "$GAME_JSON")
game_point() {  # WORLD_X WORLD_Y -> "x y"
  python3 -c "import json,sys; g=json.loads(sys.argv[1]); ppu=960/(2*g['size']);
print('%.0f %.0f' % (270+(float(sys.argv[2])-g['cx'])*ppu, 480-(float(sys.argv[3])-g['cy'])*ppu))" "$GEOM" "$1" "$2"
}
geom() { python3 -c "import json,sys; v=json.loads(sys.argv[1])[sys.argv[2]]; print(*v)" "$GEOM" "$1"; }

# ---- the display and the app ------------------------------------------------
# Xvfb picks a free display number itself: no race with a server starting beside it.
DISPLAY_FD="$WORK/display"
: >"$DISPLAY_FD"
Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp 3>"$DISPLAY_FD" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
APP_PID=""
cleanup() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill "$APP_PID" 2>/dev/null || true; fi
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$DISPLAY_FD" ] && break; sleep 0.1; done
[ -s "$DISPLAY_FD" ] || fail "Xvfb did not start (see xvfb.log)"
export DISPLAY=":$(head -n1 "$DISPLAY_FD")"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start (see xvfb.log)"

# The tutorial has been seen already, so the game starts with its countdown.
echo '{"Tutorial": 1}' >"$PREFS"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$BIN" --prefs "$PREFS" --size 540x960 --seed 7 --verbose \
  --set "Main._timerCoef=$TIMER_COEF" >"$LOG" 2>&1 &
APP_PID=$!
WIN=""
for _ in $(seq 100); do
  WIN=$(xdotool search --pid "$APP_PID" 2>/dev/null | head -1 || true)
  [ -n "$WIN" ] && break
  kill -0 "$APP_PID" 2>/dev/null || fail "the app ended at start"
  sleep 0.1
done
[ -n "$WIN" ] || fail "the app's window did not appear"
read -r WX WY < <(xdotool getwindowgeometry "$WIN" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')

shot() {  # NAME: a screenshot of the window as NAME.png and NAME.ppm
  import -window root -crop "540x960+$WX+$WY" +repage "$WORK/$1.png"
  convert "$WORK/$1.png" "$WORK/$1.ppm"
}
click() {  # X Y in window pixels
  xdotool mousemove "$((WX + $1))" "$((WY + $2))"
  sleep 0.1
  xdotool click 1
}
count_lines() { grep -c "$1" "$LOG" || true; }
pref() { python3 -c "import json,sys; print(json.load(open(sys.argv[1])).get(sys.argv[2], 'none'))" "$PREFS" "$1"; }
is_gold() { read -r r g b <<<"$(look pixel "$WORK/$1.ppm" "$2" "$3")"; [ "$r" -gt 200 ] && [ "$g" -gt 140 ] && [ "$b" -lt 110 ]; }

# ---- main menu --------------------------------------------------------------
step "main menu"
sleep 1.5
shot menu
# The play button is gold at its place (world (0, -3) in the menu's camera: 60 px a unit).
is_gold menu 160 660 || fail "no gold play button on the main menu"

step "play"
click 270 660
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "the app ended after play"
shot game_start
[ "$(look change "$WORK/menu.ppm" "$WORK/game_start.ppm" 0 0 540 960 | cut -d. -f1)" -gt 10 ] ||
  fail "the screen did not change after the play button"

# ---- swaps ------------------------------------------------------------------
keys_to() {  # COLUMN ROW: arrow keys that bring the keyboard cursor there
  while [ "$cursor_x" -lt "$1" ]; do xdotool key Right; cursor_x=$((cursor_x + 1)); done
  while [ "$cursor_x" -gt "$1" ]; do xdotool key Left; cursor_x=$((cursor_x - 1)); done
  while [ "$cursor_y" -lt "$2" ]; do xdotool key Up; cursor_y=$((cursor_y + 1)); done
  while [ "$cursor_y" -gt "$2" ]; do xdotool key Down; cursor_y=$((cursor_y - 1)); done
  sleep 0.1
}
# Wait out the countdown ("Go!" at 2.6 s, its pop-up gone 4 s later).
sleep 6
matched=0
for i in 1 2 3; do
  step "swap $i"
  shot "board$i"
  plan=$(look swap "$WORK/board$i.ppm" "$GEOM")
  echo "    plan: $plan"
  [ "$(pref LastScore)" = none ] || fail "the game ended before the swaps were done"
  set -- $plan
  [ "$1" != none ] || continue
  before=$(count_lines "^Matched ")
  if [ "$i" -lt 3 ]; then
    click "$1" "$2"
    sleep 0.25
    click "$3" "$4"
  else
    # The last swap with the keys: the first key shows the cursor in the middle cell,
    # the arrows bring it to each gem, Space and Return tap them.
    [[ $plan =~ \(([0-9]+),\ ([0-9]+)\)-\>\(([0-9]+),\ ([0-9]+)\) ]] || fail "no cells in the plan"
    cursor_x=3 cursor_y=4
    xdotool key Right
    keys_to "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    xdotool key space
    sleep 0.25
    shot keys
    keys_to "${BASH_REMATCH[3]}" "${BASH_REMATCH[4]}"
    xdotool key Return
  fi
  sleep 2
  after=$(count_lines "^Matched ")
  echo "    cleared: $((after - before))"
  [ "$after" -gt "$before" ] && matched=$((matched + 1))
done
[ "$matched" -ge 1 ] || fail "none of the swaps cleared a gem"

# ---- pause and resume -------------------------------------------------------
step "pause"
read -r PX PY <<<"$(game_point $(geom _PauseButton))"
# The menu panel opens at world y 4; its buttons stand at y 3.5.
read -r _ PANEL_Y <<<"$(game_point 0 4)"
shot before_pause
click "$PX" "$PY"
sleep 1.5
shot paused
sleep 1.5
shot paused_later
change=$(look change "$WORK/before_pause.ppm" "$WORK/paused.ppm" 120 "$((PANEL_Y - 60))" 300 120 | cut -d. -f1)
[ "$change" -gt 20 ] || fail "no pause menu over the board (change $change)"
# Nothing moves while paused: the time bar (world y -1.45) and the board stand still.
read -r _ BAR_Y <<<"$(game_point 0 -1.45)"
still=$(look change "$WORK/paused.ppm" "$WORK/paused_later.ppm" 0 "$((BAR_Y - 12))" 540 24 | cut -d. -f1)
[ "$still" -lt 2 ] || fail "the time bar moved while paused (change $still)"

step "resume"
read -r RX _ <<<"$(game_point $(geom _PlayButton))"
read -r _ RY <<<"$(game_point 0 3.5)"
click "$RX" "$RY"
sleep 1.5
shot resumed
change=$(look change "$WORK/paused.ppm" "$WORK/resumed.ppm" 120 "$((PANEL_Y - 60))" 300 120 | cut -d. -f1)
[ "$change" -gt 20 ] || fail "the pause menu did not go away (change $change)"

# ---- time-up and the score board --------------------------------------------
step "time-up"
# The score board writes each record as it sets it: wait for the best score too, so a slow
# machine is not caught between the two writes.
for _ in $(seq 240); do
  [ "$(pref LastScore)" != none ] && [ "$(pref HighScore)" != none ] && break
  kill -0 "$APP_PID" 2>/dev/null || fail "the app ended during the game"
  sleep 0.5
done
last=$(pref LastScore)
[ "$last" != none ] || fail "the game did not end (no LastScore saved)"
high=$(pref HighScore)
echo "    LastScore $last, HighScore $high, HighLevel $(pref HighLevel)"
[ "$last" -gt 0 ] || fail "the game ended with no score"
[ "$high" = "$last" ] || fail "the first game's score $last was not saved as the best ($high)"
sleep 3
step "score board"
shot scoreboard
read -r _ BOARD_Y <<<"$(game_point 0 5)"
change=$(look change "$WORK/resumed.ppm" "$WORK/scoreboard.ppm" 60 "$((BOARD_Y - 150))" 420 300 | cut -d. -f1)
[ "$change" -gt 20 ] || fail "no score board over the board (change $change)"

step "back to the main menu"
read -r MX _ <<<"$(game_point $(geom _MenuButton))"
read -r _ MY <<<"$(game_point 0 1.7)"
click "$MX" "$MY"
sleep 1.5
shot menu_after
is_gold menu_after 160 660 || fail "the main menu did not come back"
# The best score (world y 0.65 in the menu: 441 px) now shows the game's score, not "0".
change=$(look change "$WORK/menu.ppm" "$WORK/menu_after.ppm" 150 418 240 46 | cut -d. -f1)
[ "$change" -gt 5 ] || fail "the main menu still shows the old best score (change $change)"

# ---- the pages --------------------------------------------------------------
step "a page from the main menu"
click 70 830  # the Christmas tree under "Sing along"
sleep 1.2
shot page_cover
read -r r g b <<<"$(look pixel "$WORK/page_cover.ppm" 285 414)"
[ "$g" -gt $((r + 40)) ] && [ "$g" -gt "$b" ] || fail "no Christmas tree on its page ($r $g $b)"
click 270 662  # "Sing it"
sleep 1.2
shot page_song
change=$(look change "$WORK/page_cover.ppm" "$WORK/page_song.ppm" 0 430 540 400 | cut -d. -f1)
[ "$change" -gt 10 ] || fail "\"Sing it\" did not open the song page"
before=$(count_lines "^Pressed$")
xdotool mousemove "$((WX + 270))" "$((WY + 695))" mousedown 1
sleep 0.5
xdotool mouseup 1
# The lines of the frames while it was held, however late a busy machine writes them.
held=0
for _ in $(seq 30); do
  sleep 0.1
  now=$(($(count_lines "^Pressed$") - before))
  [ "$now" -ge 5 ] && [ "$now" -eq "$held" ] && break
  held=$now
done
held=$(($(count_lines "^Pressed$") - before))
echo "    \"Pressed\" lines while held: $held"
[ "$held" -ge 5 ] || fail "holding the button logged $held \"Pressed\" lines"

step "back and quit"
click 52 52
sleep 1.2
shot menu_end
is_gold menu_end 160 660 || fail "the back button did not reach the main menu"
xdotool key Escape
for _ in $(seq 50); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$APP_PID" 2>/dev/null; then fail "Escape did not quit the app"; fi
rc=0
wait "$APP_PID" || rc=$?
APP_PID=""
[ "$rc" -eq 0 ] || fail "the app exited with $rc"
echo "PASS: menu, play, $matched matching swaps, pause, resume, time-up with $last points, score board, records, pages"
