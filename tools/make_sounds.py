#!/usr/bin/env python3
"""Synthesises gemtap's sound clips into assets/sounds/ (16-bit mono 44.1 kHz WAV).

Every clip is built from a few sine, triangle and noise voices with soft envelopes, then
normalised to a fixed peak well below full scale, so nothing clips. Run it from anywhere:

    python3 tools/make_sounds.py            # writes every clip
    python3 tools/make_sounds.py --check    # checks the committed clips match, writes nothing

Only the standard library is used (wave, struct, math), and the noise comes from a fixed
linear congruential generator, so the output is the same on every machine.
"""
import io
import math
import os
import struct
import sys
import wave

RATE = 44100
PEAK = 0.7  # about -3 dBFS


# ---- building blocks -------------------------------------------------------------------

def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(dst, src, at=0.0, gain=1.0):
    """Adds src into dst starting at `at` seconds, growing dst as needed."""
    start = int(at * RATE)
    need = start + len(src)
    if len(dst) < need:
        dst.extend([0.0] * (need - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def envelope(n, attack=0.005, decay=0.2, sustain=0.0, release=0.05):
    """Attack-decay-sustain-release over n samples; the decay is exponential."""
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    out = []
    for i in range(n):
        if i < a:
            e = 0.5 - 0.5 * math.cos(math.pi * i / a)
        else:
            t = (i - a) / RATE
            e = sustain + (1.0 - sustain) * math.exp(-t / max(decay, 1e-4))
        left = n - i
        if left < r:
            e *= 0.5 - 0.5 * math.cos(math.pi * left / r)
        out.append(e)
    return out


def tone(freq, seconds, shape="sine", attack=0.005, decay=0.2, sustain=0.0, release=0.05,
         vibrato=0.0, vib_rate=6.0, glide_to=None, harmonics=None):
    """One voice. `freq` may glide (exponentially) to `glide_to` over the clip."""
    n = int(seconds * RATE)
    env = envelope(n, attack, decay, sustain, release)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if glide_to is None else freq * (glide_to / freq) ** (i / max(1, n - 1))
        if vibrato:
            f *= 1.0 + vibrato * math.sin(2 * math.pi * vib_rate * t)
        phase += 2 * math.pi * f / RATE
        if shape == "triangle":
            v = 2.0 / math.pi * math.asin(math.sin(phase))
        elif harmonics:
            v = sum(amp * math.sin(k * phase) for k, amp in harmonics)
        else:
            v = math.sin(phase)
        out.append(v * env[i])
    return out


def bell(freq, seconds, decay=0.35):
    """A soft bell: a sine with a few slightly inharmonic partials that die faster."""
    out = tone(freq, seconds, decay=decay, release=0.04)
    mix_into(out, tone(freq * 2.01, seconds, decay=decay * 0.5, release=0.04), gain=0.35)
    mix_into(out, tone(freq * 3.02, seconds, decay=decay * 0.25, release=0.04), gain=0.15)
    return out


class Noise:
    """Linear congruential noise, the same on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def noise(seconds, seed, cutoff_from=4000.0, cutoff_to=None, attack=0.005, decay=0.2,
          sustain=0.0, release=0.05):
    """Low-passed noise; the cutoff may sweep from `cutoff_from` to `cutoff_to` (Hz)."""
    n = int(seconds * RATE)
    env = envelope(n, attack, decay, sustain, release)
    gen = Noise(seed)
    out, y = [], 0.0
    for i in range(n):
        c = cutoff_from if cutoff_to is None else cutoff_from * (cutoff_to / cutoff_from) ** (i / max(1, n - 1))
        k = 1.0 - math.exp(-2 * math.pi * c / RATE)
        y += k * (gen.next() - y)
        out.append(y * env[i])
    return out


def note(name):
    """Frequency of a note such as 'C5' or 'F#4' (equal temperament, A4 = 440 Hz)."""
    names = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3, "G": -2,
             "G#": -1, "A": 0, "A#": 1, "B": 2}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((names[pitch] + 12 * (octave - 4)) / 12)


def arpeggio(notes, step, length, voice=bell, gain=1.0):
    out = []
    for i, n in enumerate(notes):
        mix_into(out, voice(note(n), length), at=i * step, gain=gain)
    return out


# ---- the clips -------------------------------------------------------------------------

def match():
    out = bell(note("E6"), 0.22, decay=0.08)
    return mix_into(out, bell(note("B6"), 0.18, decay=0.06), at=0.05, gain=0.7)


def joker_match():
    return arpeggio(["C6", "E6", "G6", "C7", "E7"], 0.06, 0.3)


def randomize():
    out = []
    steps = ["G5", "D6", "A5", "E6", "B5", "F#6", "C6", "G6"]
    for i, n in enumerate(steps):
        mix_into(out, tone(note(n), 0.07, shape="triangle", decay=0.03, release=0.01), at=i * 0.05)
    return mix_into(out, noise(0.45, 7, 6000, 1500, attack=0.02, decay=0.2), gain=0.15)


def change_fate():
    out = []
    for i, n in enumerate(["A4", "C5", "E5", "A5"]):
        mix_into(out, tone(note(n), 1.05, attack=0.25, decay=0.6, release=0.3, vibrato=0.004), at=i * 0.03, gain=0.5)
    return mix_into(out, arpeggio(["E7", "A6", "C7", "E6"], 0.12, 0.3, gain=0.3), at=0.2)


def flappy():
    out = []
    for at in (0.0, 0.16):
        mix_into(out, tone(1800, 0.1, attack=0.004, decay=0.05, release=0.02, glide_to=3200), at=at)
    return out


def reset_time():
    out = tone(1400, 0.55, attack=0.01, decay=0.4, release=0.1, glide_to=500, shape="triangle")
    for i in range(4):
        mix_into(out, noise(0.02, 11 + i, 7000, decay=0.006, release=0.005), at=0.05 + i * 0.11, gain=0.8)
    return mix_into(out, bell(note("G5"), 0.3), at=0.45, gain=0.6)


def black_hole():
    out = tone(320, 1.0, attack=0.02, decay=0.6, sustain=0.2, release=0.2, glide_to=55, vibrato=0.02, vib_rate=9)
    return mix_into(out, noise(1.0, 23, 900, 120, attack=0.05, decay=0.5, release=0.2), gain=0.6)


def bomb():
    out = tone(110, 0.6, attack=0.003, decay=0.18, release=0.1, glide_to=40)
    return mix_into(out, noise(0.8, 31, 5000, 300, attack=0.002, decay=0.22, release=0.15), gain=1.2)


def freeze():
    out = arpeggio(["B6", "F#7", "D7", "A7"], 0.07, 0.5, gain=0.6)
    return mix_into(out, noise(0.7, 41, 9000, 4000, attack=0.05, decay=0.25, release=0.2), gain=0.12)


def increase_time():
    out = []
    for i in range(3):
        mix_into(out, noise(0.02, 51 + i, 7000, decay=0.006, release=0.005), at=i * 0.09, gain=0.8)
    return mix_into(out, tone(500, 0.3, attack=0.01, decay=0.2, release=0.06, glide_to=1300, shape="triangle"), at=0.2, gain=0.6)


def blindness():
    out = noise(0.8, 61, 3000, 250, attack=0.08, decay=0.35, release=0.2)
    for n in ("D4", "F4", "G#4"):
        mix_into(out, tone(note(n), 0.8, attack=0.06, decay=0.35, release=0.2), gain=0.25)
    return out


def power():
    out = tone(300, 0.45, attack=0.01, decay=0.3, release=0.08, glide_to=1200, shape="triangle")
    return mix_into(out, bell(note("C6"), 0.3), at=0.3, gain=0.5)


def menu():
    return tone(900, 0.1, attack=0.002, decay=0.03, release=0.02, glide_to=1300)


def level_up():
    return arpeggio(["C5", "E5", "G5", "C6", "G5", "C6"], 0.09, 0.4, voice=lambda f, s: tone(
        f, s, decay=0.15, release=0.05, harmonics=[(1, 1.0), (2, 0.3), (3, 0.15)]))


def time_up():
    out = []
    for i, n in enumerate(["G5", "E5", "C5"]):
        mix_into(out, tone(note(n), 0.35, decay=0.2, release=0.08, harmonics=[(1, 1.0), (3, 0.2)]), at=i * 0.2)
    return out


def best_score():
    out = arpeggio(["C5", "E5", "G5", "C6"], 0.08, 0.6, gain=0.8)
    for n in ("C5", "E5", "G5", "C6"):
        mix_into(out, tone(note(n), 0.8, attack=0.02, decay=0.4, release=0.2, vibrato=0.003), at=0.34, gain=0.3)
    return mix_into(out, arpeggio(["C7", "G7", "E7", "C8"], 0.05, 0.2, gain=0.25), at=0.4)


def end():
    out = []
    for i, n in enumerate(["F4", "A4", "C5", "F5"]):
        mix_into(out, tone(note(n), 1.0 - i * 0.08, attack=0.03, decay=0.45, release=0.25), at=i * 0.08, gain=0.5)
    return out


CLIPS = {
    "match": match, "joker_match": joker_match, "randomize": randomize,
    "change_fate": change_fate, "flappy": flappy, "reset_time": reset_time,
    "black_hole": black_hole, "bomb": bomb, "freeze": freeze,
    "increase_time": increase_time, "blindness": blindness, "power": power, "menu": menu,
    "level_up": level_up, "time_up": time_up, "best_score": best_score, "end": end,
}


# ---- output ----------------------------------------------------------------------------

def render(samples):
    """Normalises to PEAK, fades the last 5 ms and packs 16-bit little-endian samples."""
    top = max(1e-9, max(abs(v) for v in samples))
    tail = int(0.005 * RATE)
    frames = bytearray()
    for i, v in enumerate(samples):
        g = PEAK / top
        if len(samples) - i < tail:
            g *= (len(samples) - i) / tail
        frames += struct.pack("<h", int(round(max(-1.0, min(1.0, v * g)) * 32767)))
    return bytes(frames)


def wav_bytes(samples):
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(render(samples))
    return buf.getvalue()


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.join(here, "..", "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    check = "--check" in argv
    stale = []
    for name, make in CLIPS.items():
        data = wav_bytes(make())
        path = os.path.join(folder, name + ".wav")
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
            continue
        with open(path, "wb") as f:
            f.write(data)
        print("%-14s %5.2f s %7d bytes" % (name, (len(data) - 44) / 2 / RATE, len(data)))
    if check and stale:
        print("out of date: " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
