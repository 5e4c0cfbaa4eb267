#!/usr/bin/env python3
"""Writes the demo scene's tap sound, assets/sounds/demo/tap.wav: a short bright chime."""
import math
import os
import struct
import wave

RATE = 22050


def chime(seconds=0.22, notes=(880.0, 1318.5), decay=18.0):
    frames = []
    for i in range(int(RATE * seconds)):
        t = i / RATE
        attack = min(1.0, t / 0.004)
        v = sum(math.sin(2 * math.pi * f * t) / (k + 1) for k, f in enumerate(notes))
        frames.append(0.45 * attack * math.exp(-decay * t) * v)
    return frames


def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


if __name__ == "__main__":
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds", "demo")
    write(os.path.join(root, "tap.wav"), chime())
