#!/usr/bin/env python3
"""Fires every special gem on the Game scene through `gemtap --driver` and saves a picture
of each power at work to docs/screenshots/power-<name>.png.

usage: tools/power_screenshots.py [path/to/gemtap] [output folder]
"""
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/gemtap")
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs/screenshots")

# name of the picture, the Main field of the gem's template, frames to wait after the tap,
# extra taps (world points) while waiting
POWERS = [
    ("randomize", "_theRandomizeGem", 8, []),
    ("changefate", "_theChangeFateGem", 6, []),
    ("flappybird", "_theFlappyBirdGem", 40, [(3, 5)]),
    ("resettime", "_theResetimeGem", 14, []),
    ("blackhole", "_theBlackHoleGem", 40, []),
    ("bomb", "_theBombGem", 5, []),
    ("freeze", "_theFreezeGem", 20, []),
    ("increasetime", "_theIncreasetimeGem", 14, []),
    ("blindness", "_theBlindnessGem", 25, []),
]
CELL = [3, 4]


class Driver:
    def __init__(self):
        self.p = subprocess.Popen([BINARY, "--driver"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, cwd=ROOT,
                                  env=dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy"))

    def __call__(self, **cmd):
        self.p.stdin.write(json.dumps(cmd) + "\n")
        self.p.stdin.flush()
        reply = json.loads(self.p.stdout.readline())
        if not reply.get("ok"):
            raise RuntimeError(f"{cmd}: {reply.get('error')}")
        return reply

    def close(self):
        self.p.stdin.close()
        self.p.wait()


def settle(d):
    """Steps until no cell of the board moves (the cascades of the opening are over)."""
    for _ in range(200):
        cells = d(cmd="grid")["cells"]
        if not any(c and c["moving"] for column in cells for c in column):
            return
        d(cmd="step", frames=10)
    raise RuntimeError("the board never came to rest")


def main():
    os.makedirs(OUT, exist_ok=True)
    d = Driver()
    for name, field, frames, taps in POWERS:
        d(cmd="load", scene="Game", seed=11, prefs={"Tutorial": 1})
        d(cmd="step", frames=400)  # the countdown, the first drop and its announcements
        settle(d)
        template = d(cmd="get", component="Main", fields=[field])["values"][field]
        d(cmd="place", cell=CELL, template=template)
        d(cmd="step", frames=2)
        d(cmd="tap", world=CELL)
        d(cmd="step", frames=1)
        for point in taps:
            d(cmd="step", frames=frames // (len(taps) + 1))
            d(cmd="tap", world=list(point))
        d(cmd="step", frames=frames - (frames // (len(taps) + 1)) * len(taps))
        path = os.path.join(OUT, f"power-{name}.png")
        d(cmd="screenshot", path=path)
        score = d(cmd="get", component="Main", fields=["_scoreTotal"])["values"]["_scoreTotal"]
        print(f"{path}: score {score}")
    d.close()


if __name__ == "__main__":
    main()
