#!/usr/bin/env python3
"""What a game left alone costs: gemtap's scenes beside kdiamond and gweled, in one table.

Every program runs in its own Xvfb display, with HOME and XDG folders in a fresh temporary
folder whose ~/.asoundrc makes ALSA's "null" sink the default sound device (so no sound
server and no real device is touched). For each case the script reports:

  start s   from starting the program to the first painted frame: the first screen
            image showing more than a handful of colours (tools/first_paint.c looks
            every 8 ms or so; without a C compiler, xwd of the root window every 30 ms)
  RSS, PSS  of the game's own process, read at the end of the window (kB)
  CPU %     of the program's processes (children too, e.g. kdiamond's session bus)
            and of its X server, over --seconds seconds of being left alone: the
            time on a CPU of every thread (/proc/PID/task/TID/schedstat, exact)

gemtap's cases: its main menu; a game entered from the main menu by a real click
(xdotool) on the play button; the pause menu opened by a click in that game. The peers
run as they start. The table ends with each gemtap row's ratio to the best peer.

    python3 tools/idle_profile.py [--seconds N] [--runs N] [--gemtap build/release/gemtap]
                                  [--only NAME]
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
SCREEN = (1024, 1024)

# Logical points of the buttons the cases click (the scenes' camera maps the 540x960
# logical screen one to one onto the default window).
PLAY_BUTTON = (270, 660)  # MainMenu: PlayButton
PAUSE_BUTTON = (487, 60)  # Game: PauseButton


def need_packages():
    peers = ["/usr/games/kdiamond", "/usr/games/gweled"]
    tools = ["Xvfb", "xdotool", "xwd", "xwininfo", "dbus-run-session"]
    if all(os.path.exists(p) for p in peers) and all(shutil.which(t) for t in tools):
        return
    subprocess.run(["bash", os.path.join(HERE, "install-deps.sh"), "profile", "core"], check=True)


def free_display():
    for _ in range(200):
        n = random.randint(200, 999)
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    raise SystemExit("idle_profile: no free X display number found")


def runtimes(pids):
    """Nanoseconds on a CPU so far of every thread of these processes, by thread id
    (/proc/PID/task/TID/schedstat: exact, where /proc/PID/stat counts 10 ms ticks)."""
    out = {}
    for pid in pids:
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    out[int(tid)] = int(f.read().split()[0])
            except (OSError, IndexError, ValueError):
                pass
    return out


def cpu_seconds(groups, seconds):
    """CPU seconds each group of processes spends over `seconds`: `groups` maps a name to
    a function that lists the group's processes. Every thread is looked at each quarter
    second, so one that ends in the window still counts up to its last look."""
    def sample():
        return {(name, tid): ns for name, pids in groups.items()
                for tid, ns in runtimes(pids()).items()}
    first = sample()
    last = dict(first)
    end = time.time() + seconds
    while time.time() < end:
        time.sleep(min(0.25, max(0.0, end - time.time())))
        last.update(sample())
    totals = dict.fromkeys(groups, 0.0)
    for (name, tid), ns in last.items():
        totals[name] += (ns - first.get((name, tid), 0)) / 1e9
    return totals


def children_of(pid):
    """pid and all its descendants."""
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        try:
            with open(f"/proc/{p}/task/{p}/children") as f:
                todo += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return out


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


def memory(pid):
    """(RSS kB, PSS kB) of one process."""
    rss = pss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Rss:"):
                    rss = int(line.split()[1])
                elif line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss, pss


def screen_colours(display):
    """How many distinct colours a sample of the screen shows (0 when it cannot be read)."""
    try:
        img = subprocess.run(["xwd", "-root", "-silent", "-display", f":{display}"],
                             capture_output=True, timeout=5).stdout
    except subprocess.TimeoutExpired:
        return 0
    if len(img) < 100:
        return 0
    header = int.from_bytes(img[0:4], "big")
    ncolours = int.from_bytes(img[76:80], "big")
    data = memoryview(img)[header + 12 * ncolours:]
    return len({bytes(data[i:i + 4]) for i in range(0, len(data) - 4, 4 * 131)})


class Display:
    def __init__(self, home):
        self.number = free_display()
        self.server = subprocess.Popen(
            ["Xvfb", f":{self.number}", "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp", "-br"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{self.number}"):
            if time.time() > deadline or self.server.poll() is not None:
                raise SystemExit(f"idle_profile: Xvfb :{self.number} did not start")
            time.sleep(0.02)
        while screen_colours(self.number) == 0 and time.time() < deadline:
            time.sleep(0.02)
        self.env = dict(os.environ, DISPLAY=f":{self.number}", HOME=home,
                        XDG_RUNTIME_DIR=os.path.join(home, "run"),
                        XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_DATA_HOME=os.path.join(home, "data"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"),
                        SDL_AUDIODRIVER="alsa", QT_QPA_PLATFORM="xcb")
        for k in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER"):
            self.env.pop(k, None)

    def close(self):
        self.server.terminate()
        try:
            self.server.wait(5)
        except subprocess.TimeoutExpired:
            self.server.kill()


def fresh_home():
    home = tempfile.mkdtemp(prefix="gemtap-profile-")
    for d in ("run", "config", "data", "cache"):
        os.makedirs(os.path.join(home, d), mode=0o700)
    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
    return home


def click(display, env, logical):
    """A real click at a logical point of gemtap's window (found by its title)."""
    win = subprocess.run(["xdotool", "search", "--name", "^gemtap$"], env=env,
                         capture_output=True, text=True).stdout.split()
    if not win:
        raise SystemExit("idle_profile: gemtap's window not found")
    subprocess.run(["xdotool", "mousemove", "--window", win[0], str(logical[0]), str(logical[1]),
                    "mousedown", "1"], env=env, check=True)
    time.sleep(0.08)
    subprocess.run(["xdotool", "mouseup", "1"], env=env, check=True)


def save_screen(display, png):
    img = subprocess.run(["xwd", "-root", "-silent", "-display", f":{display}"],
                         capture_output=True).stdout
    subprocess.run(["convert", "xwd:-", png], input=img)


def build_first_paint(folder):
    """tools/first_paint.c compiled into `folder` (None when there is no C compiler or no
    Xlib: the start is then timed with xwd, to within about 30 ms)."""
    exe = os.path.join(folder, "first_paint")
    made = subprocess.run(["cc", "-O2", "-o", exe, os.path.join(HERE, "first_paint.c"), "-lX11"],
                          capture_output=True)
    return exe if made.returncode == 0 else None


def wait_first_paint(display, proc, start, first_paint, blank):
    """Seconds from `start` to the first screen showing more than a handful of colours
    over the blank one (None when none came within 30 s)."""
    if first_paint:
        done = subprocess.run([first_paint, str(max(blank, 1) + 4), "30"], env=display.env)
        return time.time() - start if done.returncode == 0 else None
    while time.time() - start < 30 and proc.poll() is None:
        if screen_colours(display.number) > max(blank, 1) + 4:
            return time.time() - start
        time.sleep(0.005)
    return None


def measure(name, argv, seconds, game_comm, steps=(), settle=2.0, shots=None, first_paint=None):
    """Starts argv in a fresh display, waits for its first painted frame, runs `steps`
    (clicks with pauses), then measures `seconds` of it left alone."""
    home = fresh_home()
    display = Display(home)
    if first_paint:
        blank = int(subprocess.run([first_paint], env=display.env, capture_output=True,
                                   text=True).stdout or 0)
    else:
        blank = screen_colours(display.number)
    start = time.time()
    proc = subprocess.Popen(argv, env=display.env, cwd=home, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    first = wait_first_paint(display, proc, start, first_paint, blank)
    row = {"case": name, "start": first}
    try:
        if first is None:
            raise RuntimeError("no painted frame within 30 s")
        for kind, arg, wait in steps:
            if kind == "click":
                click(display.number, display.env, arg)
            time.sleep(wait)
        time.sleep(settle)
        pids = children_of(proc.pid)
        game = next((p for p in pids if comm(p) == game_comm), proc.pid)
        t0 = time.time()
        used = cpu_seconds({"own": lambda: children_of(proc.pid),
                            "x": lambda: [display.server.pid]}, seconds)
        span = time.time() - t0
        row["cpu"] = 100.0 * used["own"] / span
        row["xcpu"] = 100.0 * used["x"] / span
        row["rss"], row["pss"] = memory(game)
        if proc.poll() is not None:
            row["note"] = "exited during the window"
        if shots:
            save_screen(display.number, os.path.join(shots, name.split(" (")[0].replace(" ", "-") + ".png"))
    except RuntimeError as e:
        row["note"] = str(e)
    finally:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        display.close()
        shutil.rmtree(home, ignore_errors=True)
    return row


def median_row(runs):
    """One row of several rounds of a case: the median of each figure the rounds have."""
    row = dict(runs[0])
    for key in ("start", "rss", "pss", "cpu", "xcpu"):
        vals = sorted(r[key] for r in runs if r.get(key) is not None)
        if vals:
            mid = len(vals) // 2
            row[key] = vals[mid] if len(vals) % 2 else (vals[mid - 1] + vals[mid]) / 2
    notes = sorted({r["note"] for r in runs if r.get("note")})
    if notes:
        row["note"] = "; ".join(notes)
    row["rounds"] = len(runs)
    return row


def fmt(v, pattern):
    return "-" if v is None else format(v, pattern)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--gemtap", default=os.path.join(REPO, "build", "release", "gemtap"))
    ap.add_argument("--only", help="run only the cases whose name contains this")
    ap.add_argument("--json", help="also write the rows to this file")
    ap.add_argument("--shots", help="save each case's screen at the end of its window here")
    ap.add_argument("--runs", type=int, default=3,
                    help="rounds of every case; each figure is the median of its rounds")
    a = ap.parse_args()
    need_packages()
    prefs_dir = tempfile.mkdtemp(prefix="gemtap-profile-prefs-")
    first_paint = build_first_paint(prefs_dir)
    prefs = os.path.join(prefs_dir, "prefs.json")
    g = [a.gemtap, "--assets", os.path.join(REPO, "assets"), "--prefs", prefs]
    cases = [
        ("gemtap main menu", g, "gemtap", ()),
        ("gemtap game (clicked Play)", g, "gemtap", (("click", PLAY_BUTTON, 4.5),)),
        ("gemtap pause menu", g, "gemtap",
         (("click", PLAY_BUTTON, 4.5), ("click", PAUSE_BUTTON, 1.0))),
        ("kdiamond", ["dbus-run-session", "--", "/usr/games/kdiamond"], "kdiamond", ()),
        ("gweled", ["/usr/games/gweled"], "gweled", ()),
    ]
    cases = [c for c in cases if not a.only or a.only in c[0]]
    # Rounds of every case in turn, not every round of a case at once: a machine that is
    # busier for a while weighs on every program alike.
    rounds = {name: [] for name, *_ in cases}
    for k in range(max(1, a.runs)):
        for name, argv, game_comm, steps in cases:
            with open(prefs, "w") as f:
                json.dump({"Tutorial": 1}, f)  # the first game starts without the tutorial
            rounds[name].append(measure(name, argv, a.seconds, game_comm, steps,
                                        shots=a.shots, first_paint=first_paint))
            print(f"  measured {name} (round {k + 1} of {a.runs})", file=sys.stderr)
    shutil.rmtree(prefs_dir, ignore_errors=True)
    rows = [median_row(rounds[name]) for name, *_ in cases]

    peers = [r for r in rows if not r["case"].startswith("gemtap") and "cpu" in r]

    def best(key):
        vals = [r[key] for r in peers if r.get(key)]
        return min(vals) if vals else None

    best_cpu = min((r["cpu"] + r["xcpu"] for r in peers), default=None)
    best_rss, best_start = best("rss"), best("start")
    print(f"\n{a.seconds:g} s left alone, each program in its own Xvfb display; "
          f"median of {a.runs} rounds\n")
    print("| case | start s | RSS MB | PSS MB | CPU % | X server CPU % | CPU+X vs best peer "
          "| RSS vs best peer | start vs best peer |")
    print("|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        tot = r["cpu"] + r["xcpu"] if "cpu" in r else None
        ratio = (lambda v, b: "-" if v is None or not b else f"{v / b:.2f}")
        gem = r["case"].startswith("gemtap")
        print(f"| {r['case']} | {fmt(r['start'], '.2f')} | {fmt(r.get('rss', 0) / 1024, '.1f')} "
              f"| {fmt(r.get('pss', 0) / 1024, '.1f')} | {fmt(r.get('cpu'), '.2f')} "
              f"| {fmt(r.get('xcpu'), '.2f')} | {ratio(tot, best_cpu) if gem else '-'} "
              f"| {ratio(r.get('rss'), best_rss) if gem else '-'} "
              f"| {ratio(r['start'], best_start) if gem else '-'} |"
              + (f" {r['note']}" if r.get("note") else ""))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(rows, f, indent=1)


if __name__ == "__main__":
    main()
