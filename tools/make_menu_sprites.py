#!/usr/bin/env python3
"""Draws the menu pictures that share the board's look: the logo (with the board's own
gems, copied from assets/sprites/game/gem_*.svg), the pill buttons at the proportions they
are drawn at, the panels and the round back and settings buttons.

Standard library only. Run from the repository root; it rewrites files under
assets/sprites/menus/. The page pictures (tree, cake, ...) and the background are not
made here.
"""
import math
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
GAME = ROOT / "assets/sprites/game"
OUT = ROOT / "assets/sprites/menus"
INK = "#140a26"


def svg(w, h, defs, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f"<defs>{defs}</defs>\n{body}\n</svg>\n")


def vgrad(gid, y1, y2, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return (f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="0" y1="{y1}" x2="0" '
            f'y2="{y2}">{s}</linearGradient>')


# Pills: purple for the ordinary buttons, gold for the one that matters on its page.
PURPLE = [("0", "#8a63e0"), ("1", "#5b3aa8")]
GOLD = [("0", "#fff3b8"), ("0.45", "#ffc83d"), ("1", "#e39a12")]


def pill(w, h, stops):
    r = (h - 10) / 2
    body = (f'<rect x="2" y="8" width="{w - 4}" height="{h - 10}" rx="{r}" fill="{INK}" fill-opacity="0.8"/>'
            f'<rect x="2" y="2" width="{w - 4}" height="{h - 10}" rx="{r}" fill="url(#p)" '
            f'stroke="{INK}" stroke-width="4"/>'
            f'<rect x="{r * 0.8:.1f}" y="9" width="{w - 1.6 * r:.1f}" height="{(h - 10) * 0.26:.1f}" '
            f'rx="{(h - 10) * 0.13:.1f}" fill="#ffffff" fill-opacity="0.38"/>')
    return svg(w, h, vgrad("p", 2, h - 8, stops), body)


def panel(w, h, band=None):
    """The game's panel: ink outline, indigo face lighter at the top, thin gold inner line;
    `band` (x0, x1, y0, y1) adds a gold title band like the pause panel's."""
    defs = vgrad("f", 0, h, [("0", "#4c2f90"), ("1", "#3a2470")])
    body = (f'<rect x="6" y="14" width="{w - 12}" height="{h - 14}" rx="40" fill="{INK}" opacity="0.5"/>'
            f'<rect x="2" y="2" width="{w - 4}" height="{h - 12}" rx="40" fill="{INK}"/>'
            f'<rect x="10" y="10" width="{w - 20}" height="{h - 28}" rx="33" fill="url(#f)"/>'
            f'<rect x="10" y="10" width="{w - 20}" height="56" rx="28" fill="#ffffff" opacity="0.07"/>'
            f'<rect x="22" y="22" width="{w - 44}" height="{h - 52}" rx="24" fill="none" stroke="#ffc83d" '
            f'stroke-width="3" opacity="0.6"/>')
    if band:
        x0, x1, y0, y1 = band
        r = (y1 - y0) / 2
        defs += vgrad("b", y0, y1, [("0", "#ffe68a"), ("1", "#e39a12")])
        body += (f'<rect x="{x0 - 6}" y="{y0 - 6}" width="{x1 - x0 + 12}" height="{y1 - y0 + 12}" rx="{r + 6}" '
                 f'fill="{INK}"/><rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="{r}" '
                 f'fill="url(#b)"/>')
    return svg(w, h, defs, body)


def round_button(icon):
    """The round buttons of the game (pause, menu): gold rim, indigo face, white icon."""
    defs = (vgrad("rim", 9, 111, [("0", "#fff3b8"), ("0.5", "#ffc83d"), ("1", "#e39a12")]) +
            '<radialGradient id="face" gradientUnits="userSpaceOnUse" cx="56" cy="48" r="56">'
            '<stop offset="0" stop-color="#6a44c0"/><stop offset="1" stop-color="#2f1a5e"/></radialGradient>')
    body = (f'<circle cx="61" cy="65" r="56" fill="{INK}" opacity="0.45"/>'
            f'<circle cx="60" cy="60" r="56" fill="{INK}"/><circle cx="60" cy="60" r="51" fill="url(#rim)"/>'
            f'<circle cx="60" cy="60" r="43" fill="{INK}"/><circle cx="60" cy="60" r="40" fill="url(#face)"/>'
            f'<ellipse cx="60" cy="36" rx="26" ry="10" fill="#ffffff" opacity="0.16"/>' + icon)
    return svg(120, 120, defs, body)


BACK_ICON = (f'<path d="M67,38 L45,60 L67,82" fill="none" stroke="{INK}" stroke-width="17" '
             f'stroke-linecap="round" stroke-linejoin="round"/>'
             '<path d="M67,38 L45,60 L67,82" fill="none" stroke="#ffffff" stroke-width="9" '
             'stroke-linecap="round" stroke-linejoin="round"/>')


def sign_icon(plus):
    """A white minus or plus, outlined in ink, for the volume buttons."""
    bars = [(34, 53, 52, 14)] + ([(53, 34, 14, 52)] if plus else [])
    ink = "".join(f'<rect x="{x - 3}" y="{y - 3}" width="{w + 6}" height="{h + 6}" rx="8" fill="{INK}"/>'
                  for x, y, w, h in bars)
    white = "".join(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="5" fill="#ffffff"/>'
                    for x, y, w, h in bars)
    return ink + white


def gear_icon():
    teeth = "".join(f'<rect x="54" y="31" width="12" height="15" rx="3" fill="#ffffff" stroke="{INK}" '
                    f'stroke-width="3" transform="rotate({a} 60 60)"/>' for a in range(0, 360, 45))
    return (teeth + f'<circle cx="60" cy="60" r="17" fill="#ffffff" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="60" cy="60" r="7" fill="#3a2470" stroke="{INK}" stroke-width="3"/>')


def piano_key(w, h, black):
    """A key of the page's keyboard, square at the top (it goes under the frame's rim),
    rounded at the bottom."""
    stops = [("0", "#5a4690"), ("1", "#1e1238")] if black else [("0", "#ffffff"), ("0.85", "#f1ecff"), ("1", "#d6ccf0")]
    defs = vgrad("k", 0, h, stops)
    r = 7 if black else 9
    body = (f'<rect x="1.5" y="-20" width="{w - 3}" height="{h + 18.5}" rx="{r}" fill="url(#k)" '
            f'stroke="{INK}" stroke-width="3"/>')
    if black:
        body += f'<rect x="{w * 0.25:.1f}" y="6" width="{w * 0.18:.1f}" height="{h * 0.7:.1f}" rx="3" fill="#ffffff" fill-opacity="0.22"/>'
    else:
        body += f'<rect x="6" y="{h - 22}" width="{w - 12}" height="10" rx="5" fill="#140a26" fill-opacity="0.08"/>'
    return svg(w, h, defs, body)


def keyboard(w, h):
    """The frame round the keys: a dark tray with a gold rim along its top."""
    defs = vgrad("t", 0, h, [("0", "#4c2f90"), ("1", "#2a1650")])
    body = (f'<rect x="4" y="10" width="{w - 8}" height="{h - 10}" rx="22" fill="{INK}" opacity="0.5"/>'
            f'<rect x="2" y="2" width="{w - 4}" height="{h - 8}" rx="22" fill="url(#t)" stroke="{INK}" stroke-width="4"/>'
            f'<rect x="14" y="10" width="{w - 28}" height="8" rx="4" fill="#ffc83d"/>')
    return svg(w, h, defs, body)


def gem(color, cx, cy, size, tag):
    """A board gem's picture, placed centred at (cx, cy) and `size` wide; its gradient ids
    get `tag` so that six gems can live in one file."""
    text = (GAME / f"gem_{color}.svg").read_text()
    defs = re.search(r"<defs>(.*?)</defs>", text, re.S).group(1)
    body = re.sub(r"<svg[^>]*>|</svg>|<defs>.*?</defs>", "", text, flags=re.S).strip()
    defs = re.sub(r'id="(\w+)"', rf'id="{tag}\1"', defs)
    body = re.sub(r"url\(#(\w+)\)", rf"url(#{tag}\1)", body)
    s = size / 100
    return defs, f'<g transform="translate({cx - size / 2:.1f} {cy - size / 2:.1f}) scale({s:.3f})">{body}</g>'


def sparkle(x, y, r, color, opacity):
    pts = []
    for i in range(8):
        a = math.pi * i / 4
        d = r if i % 2 == 0 else r * 0.3
        pts.append(f"{x + d * math.sin(a):.1f},{y - d * math.cos(a):.1f}")
    return f'<polygon points="{" ".join(pts)}" fill="{color}" fill-opacity="{opacity}"/>'


def logo():
    """The title plaque under an arch of the six board gems (the title is a text)."""
    w, h = 480, 260
    defs = vgrad("plate", 110, 250, [("0", "#4c2f90"), ("1", "#3a2470")])
    body = (f'<rect x="24" y="118" width="432" height="130" rx="40" fill="{INK}" fill-opacity="0.7"/>'
            f'<rect x="24" y="110" width="432" height="130" rx="40" fill="url(#plate)" stroke="{INK}" stroke-width="4"/>'
            '<rect x="38" y="122" width="404" height="106" rx="30" fill="none" stroke="#ffc83d" stroke-width="4"/>'
            '<rect x="70" y="124" width="340" height="14" rx="7" fill="#ffffff" fill-opacity="0.18"/>')
    arch = [("red", 60, 92), ("orange", 132, 70), ("yellow", 204, 58),
            ("green", 276, 58), ("blue", 348, 70), ("purple", 420, 92)]
    for i, (color, x, y) in enumerate(arch):
        d, b = gem(color, x, y, 76, f"{color[0]}{i}")
        defs += d
        body += b
    body += (sparkle(24, 30, 12, "#ffc83d", 0.9) + sparkle(456, 24, 10, "#ffffff", 0.9) +
             sparkle(240, 12, 9, "#ffc83d", 0.8))
    return svg(w, h, defs, body)


FILES = {
    "logo.svg": logo,
    "button.svg": lambda: pill(220, 72, PURPLE),          # half-width buttons
    "button_small.svg": lambda: pill(180, 64, PURPLE),    # the settings panel's two tips
    "button_wide.svg": lambda: pill(320, 76, PURPLE),     # single buttons of a page
    "button_gold.svg": lambda: pill(320, 84, GOLD),       # a page's "Sing it"
    "button_gold_long.svg": lambda: pill(460, 72, GOLD),  # the hold buttons
    "play_button.svg": lambda: pill(280, 120, GOLD),
    "panel.svg": lambda: panel(640, 360),                 # the main menu's records
    "panel_settings.svg": lambda: panel(440, 720, band=(90, 350, 22, 74)),
    "volume_step.svg": lambda: pill(40, 40, GOLD),        # one lit step of the volume
    "piano_white.svg": lambda: piano_key(56, 250, False),
    "piano_black.svg": lambda: piano_key(36, 150, True),
    "keyboard.svg": lambda: keyboard(512, 288),
    "back.svg": lambda: round_button(BACK_ICON),
    "gear.svg": lambda: round_button(gear_icon()),
    "volume_down.svg": lambda: round_button(sign_icon(False)),
    "volume_up.svg": lambda: round_button(sign_icon(True)),
}


def main():
    for name, make in FILES.items():
        (OUT / name).write_text(make())
        print("wrote", OUT / name)


if __name__ == "__main__":
    main()
