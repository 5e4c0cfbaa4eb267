#!/usr/bin/env python3
"""Draws gemtap's sprites as SVG into assets/sprites/game/ and assets/sprites/ui/.

    python3 tools/make_sprites.py

One style for everything: rounded shapes with a dark ink outline (#140a26), a soft drop
shadow, facets lit from the top left and a white highlight. The SVG rasteriser of SDL_image
(nanosvg) draws paths, shapes, strokes, opacity and gradients but no text, filters, masks or
clip paths, and it gets gradients in bounding-box units wrong, so every gradient here is
written in user space. Only the standard library is used.
"""
import math
import os

# ---- shared drawing helpers ----------------------------------------
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites")
INK = "#140a26"; BG1 = "#1b1030"; BG2 = "#2a1650"; PANEL = "#3a2470"; GOLD = "#ffc83d"; WHITE = "#ffffff"
GEMS = {"red": "#ff4d5e", "orange": "#ff9f1c", "yellow": "#ffe14d", "green": "#3ddc84", "blue": "#3d8bff", "purple": "#b05cff"}

def rgb(h): h = h.lstrip("#"); return tuple(int(h[i:i+2], 16) for i in (0, 2, 4))
def hexc(c): return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in c)
def mix(a, b, t): a, b = rgb(a), rgb(b); return hexc([a[i] + (b[i] - a[i]) * t for i in range(3)])
def light(c, t): return mix(c, "#ffffff", t)
def dark(c, t): return mix(c, "#100820", t)

def pts(p): return " ".join("%.2f,%.2f" % q for q in p)
def poly(p, fill, extra=""): return '<polygon points="%s" fill="%s" %s/>' % (pts(p), fill, extra)

class Svg:
    def __init__(self, w, h):
        self.w, self.h, self.defs, self.body, self.n = w, h, [], [], 0
    def gid(self):
        self.n += 1; return "g%d" % self.n
    # Gradients are written in user space: the SVG rasteriser of SDL_image gets bounding-box
    # units wrong. `box` (x, y, w, h) is the shape's bounds that the fractions refer to.
    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, box=None):
        bx, by, bw, bh = box or (0, 0, self.w, self.h)
        x1, y1, x2, y2 = bx + x1 * bw, by + y1 * bh, bx + x2 * bw, by + y2 * bh
        i = self.gid()
        s = "".join('<stop offset="%g" stop-color="%s" stop-opacity="%g"/>' % (o, c, a) for o, c, a in norm(stops))
        self.defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%g" y1="%g" x2="%g" y2="%g">%s</linearGradient>' % (i, x1, y1, x2, y2, s))
        return "url(#%s)" % i
    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, box=None):
        bx, by, bw, bh = box or (0, 0, self.w, self.h)
        cx, cy, r = bx + cx * bw, by + cy * bh, r * max(bw, bh)
        if fx is not None: fx, fy = bx + fx * bw, by + fy * bh
        i = self.gid()
        s = "".join('<stop offset="%g" stop-color="%s" stop-opacity="%g"/>' % (o, c, a) for o, c, a in norm(stops))
        f = ' fx="%g" fy="%g"' % (fx, fy) if fx is not None else ""
        self.defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%g" cy="%g" r="%g"%s>%s</radialGradient>' % (i, cx, cy, r, f, s))
        return "url(#%s)" % i
    def add(self, s): self.body.append(s); return self
    def text(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n<defs>%s</defs>\n%s\n</svg>\n'
                % (self.w, self.h, self.w, self.h, "".join(self.defs), "\n".join(self.body)))
    def save(self, rel):
        path = os.path.join(OUT, rel); os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "w").write(self.text())

def norm(stops):
    out = []
    for s in stops:
        if len(s) == 2: out.append((s[0], s[1], 1.0))
        else: out.append(s)
    return out

def circle(cx, cy, r, fill, extra=""): return '<circle cx="%.2f" cy="%.2f" r="%.2f" fill="%s" %s/>' % (cx, cy, r, fill, extra)
def ellipse(cx, cy, rx, ry, fill, extra=""): return '<ellipse cx="%.2f" cy="%.2f" rx="%.2f" ry="%.2f" fill="%s" %s/>' % (cx, cy, rx, ry, fill, extra)
def rect(x, y, w, h, rx, fill, extra=""): return '<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="%.2f" ry="%.2f" fill="%s" %s/>' % (x, y, w, h, rx, rx, fill, extra)
def path(d, fill="none", extra=""): return '<path d="%s" fill="%s" %s/>' % (d, fill, extra)
def stroke(c, w, extra=""): return 'stroke="%s" stroke-width="%g" stroke-linecap="round" stroke-linejoin="round" %s' % (c, w, extra)

def star_points(cx, cy, ro, ri, n=5, rot=-90):
    p = []
    for k in range(2 * n):
        a = math.radians(rot + k * 180.0 / n); r = ro if k % 2 == 0 else ri
        p.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return p

def regular(cx, cy, r, n, rot=-90):
    return [(cx + r * math.cos(math.radians(rot + 360.0 * k / n)), cy + r * math.sin(math.radians(rot + 360.0 * k / n))) for k in range(n)]

def cbox(cx, cy, r): return (cx - r, cy - r, 2 * r, 2 * r)
def pbox(P):
    xs = [p[0] for p in P]; ys = [p[1] for p in P]
    return (min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys))


# ---- the six gems ----------------------------------------
LIGHT = (-0.55, -0.83)  # light from the top left (screen y down)

def faceted(svg, P, base, table_scale=0.52, table_shift=(0, -3), sparkle=True):
    cx = sum(p[0] for p in P) / len(P); cy = sum(p[1] for p in P) / len(P)
    Q = [(cx + (x - cx) * table_scale + table_shift[0], cy + (y - cy) * table_scale + table_shift[1]) for x, y in P]
    # soft shadow below
    svg.add(poly([(x + 1.5, y + 3.5) for x, y in P], INK, 'opacity="0.35"'))
    svg.add(poly(P, base, stroke(INK, 6)))
    n = len(P)
    # orientation: polygon points clockwise on screen -> outward normal (dy, -dx)
    area = sum(P[i][0] * P[(i + 1) % n][1] - P[(i + 1) % n][0] * P[i][1] for i in range(n))
    sgn = 1 if area > 0 else -1
    for i in range(n):
        a, b = P[i], P[(i + 1) % n]
        dx, dy = b[0] - a[0], b[1] - a[1]
        L = math.hypot(dx, dy) or 1
        nx, ny = sgn * dy / L, -sgn * dx / L
        s = nx * LIGHT[0] + ny * LIGHT[1]
        c = light(base, 0.55 * s) if s > 0 else dark(base, -0.42 * s)
        svg.add(poly([a, b, Q[(i + 1) % n], Q[i]], c, stroke(c, 0.6)))
    g = svg.lin([(0, light(base, 0.45)), (1, base)], 0, 0, 0.4, 1, box=pbox(Q))
    svg.add(poly(Q, g))
    svg.add(poly(Q, "none", stroke(light(base, 0.7), 1.2, 'opacity="0.8"')))
    svg.add(poly(P, "none", stroke(INK, 4.5)))
    if sparkle:
        qx = min(q[0] for q in Q); qy = min(q[1] for q in Q)
        w = max(q[0] for q in Q) - qx; h = max(q[1] for q in Q) - qy
        hx, hy = qx + w * 0.3, qy + h * 0.3
        svg.add(ellipse(hx, hy, w * 0.16, h * 0.09, "#ffffff", 'opacity="0.75" transform="rotate(-35 %.1f %.1f)"' % (hx, hy)))
        svg.add(poly(star_points(hx + w * 0.42, hy - h * 0.05, 6, 1.6, 4, -90), "#ffffff", 'opacity="0.9"'))

def heart_points(n=22):
    raw = []
    for k in range(n):
        t = 2 * math.pi * k / n
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        raw.append((x, y))
    xs = [p[0] for p in raw]; ys = [p[1] for p in raw]
    s = 88 / max(max(xs) - min(xs), max(ys) - min(ys))
    ox = 50 - (max(xs) + min(xs)) / 2 * s; oy = 51 - (max(ys) + min(ys)) / 2 * s
    return [(ox + x * s, oy + y * s) for x, y in raw]

SHAPES = {
    "red": lambda: heart_points(),
    "orange": lambda: [(22, 8), (78, 8), (92, 22), (92, 78), (78, 92), (22, 92), (8, 78), (8, 22)],
    "yellow": lambda: star_points(50, 53, 50, 24, 5),
    "green": lambda: [(50, 6), (95, 88), (5, 88)],
    "blue": lambda: [(50, 4), (90, 50), (50, 96), (10, 50)],
    "purple": lambda: regular(50, 50, 46, 6, -90),
}
TABLE = {"red": 0.5, "orange": 0.56, "yellow": 0.45, "green": 0.42, "blue": 0.5, "purple": 0.56}
SHIFT = {"red": (0, -4), "orange": (0, -2), "yellow": (0, -1), "green": (0, 8), "blue": (0, -2), "purple": (0, -2)}

def make_gems():
    for name, col in GEMS.items():
        s = Svg(100, 100)
        faceted(s, SHAPES[name](), col, TABLE[name], SHIFT[name])
        s.save("game/gem_%s.svg" % name)


# ---- the ten special gems ----------------------------------------
def base(s, rim=None):
    s.add(circle(51.5, 53.5, 47, INK, 'opacity="0.35"'))
    s.add(circle(50, 50, 47, INK))
    s.add(circle(50, 50, 43.5, rim or s.lin([(0, "#fff3b8"), (0.45, GOLD), (1, "#e39a12")], 0, 0, 0, 1)))
    s.add(circle(50, 50, 37, INK))
    s.add(circle(50, 50, 35, s.rad([(0, "#6a44c0"), (0.7, PANEL), (1, BG2)], 0.45, 0.38, 0.65, box=cbox(50, 50, 35))))
    s.add(ellipse(50, 28, 24, 9, "#ffffff", 'opacity="0.14"'))
    # rivets on the rim: reads as a "special" coin
    for a in (45, 135, 225, 315):
        x, y = 50 + 40.3 * math.cos(math.radians(a)), 50 + 40.3 * math.sin(math.radians(a))
        s.add(circle(x, y, 2.2, "#fff6cc"))

def outlined(d, col, w, ow=None):
    return path(d, "none", stroke(INK, ow or w + 5)) + path(d, "none", stroke(col, w))

def joker(s):
    base(s)
    cols = list(GEMS.values())
    for k in range(6):
        a0, a1 = math.radians(k * 60 - 90), math.radians(k * 60 - 30)
        d = "M%.2f %.2f A40.2 40.2 0 0 1 %.2f %.2f" % (50 + 40.2 * math.cos(a0), 50 + 40.2 * math.sin(a0), 50 + 40.2 * math.cos(a1), 50 + 40.2 * math.sin(a1))
        s.add(path(d, "none", 'stroke="%s" stroke-width="6.5"' % cols[k]))
    P = star_points(50, 52, 31, 13.5, 5)
    s.add(poly(P, INK, stroke(INK, 7)))
    cols = list(GEMS.values())[:5]
    for k in range(10):
        a, b = P[k], P[(k + 1) % 10]
        c = cols[(k // 2) % 5]
        c = light(c, 0.25) if k % 2 == 0 else c
        s.add(poly([(50, 52), a, b], c, stroke(c, 0.6)))
    s.add(circle(50, 52, 6, "#ffffff"))
    s.add(poly(star_points(33, 30, 5, 1.4, 4), "#ffffff"))

def randomize(s):
    base(s)
    s.add(outlined("M27 37 C45 37 52 63 70 63", "#ffffff", 6))
    s.add(outlined("M27 63 C45 63 52 37 70 37", GEMS["yellow"], 6))
    for y, c in ((63, "#ffffff"), (37, GEMS["yellow"])):
        tri = [(68, y - 9), (79, y), (68, y + 9)]
        s.add(poly(tri, c, stroke(INK, 3)))

def change_fate(s):
    base(s)
    s.add(path("M34 74 L66 74 L61 64 L39 64 Z", GOLD, stroke(INK, 3)))
    s.add(circle(50, 45, 21, INK))
    s.add(circle(50, 45, 18.5, s.rad([(0, "#f4e6ff"), (0.45, "#c48cff"), (1, "#5b22b8")], 0.38, 0.35, 0.7, box=cbox(50, 45, 18.5))))
    s.add(path("M38 48 C42 38 56 36 60 46", "none", stroke("#ffffff", 2.2, 'opacity="0.8"')))
    s.add(poly(star_points(55, 52, 5, 1.5, 4), "#ffffff"))
    s.add(poly(star_points(43, 40, 3.5, 1.1, 4), "#ffffff"))

def bird_icon(s, cx, cy, k):
    def P(x, y): return (cx + x * k, cy + y * k)
    s.add(circle(cx - 1 * k, cy + 1 * k, 19 * k, INK))
    s.add(circle(cx - 1 * k, cy + 1 * k, 16 * k, s.rad([(0, "#fff3a0"), (1, "#ffc21a")], 0.4, 0.35, 0.7, box=cbox(cx - 1 * k, cy + 1 * k, 16 * k))))
    s.add(poly([P(14, -2), P(27, 3), P(14, 9)], GEMS["orange"], stroke(INK, 2.5 * k)))
    s.add(circle(*P(6, -5), 5.2 * k, "#ffffff", stroke(INK, 2 * k)))
    s.add(circle(*P(7.5, -5), 2.4 * k, INK))
    s.add(ellipse(*P(-7, 4), 9 * k, 5.5 * k, "#fff7d0", stroke(INK, 2 * k) + ' transform="rotate(-15 %.1f %.1f)"' % P(-7, 4)))

def flappy(s):
    base(s)
    bird_icon(s, 48, 51, 1.05)

def clock(s, sign):
    base(s)
    s.add(circle(47, 48, 22, INK))
    s.add(circle(47, 48, 19, s.rad([(0, "#ffffff"), (1, "#d9ccf5")], 0.4, 0.35, 0.7, box=cbox(47, 48, 19))))
    for k in range(12):
        a = math.radians(k * 30)
        r1 = 15 if k % 3 else 13
        s.add(path("M%.1f %.1f L%.1f %.1f" % (47 + r1 * math.cos(a), 48 + r1 * math.sin(a), 47 + 17 * math.cos(a), 48 + 17 * math.sin(a)), "none", stroke(PANEL, 1.6)))
    s.add(path("M47 48 L47 36", "none", stroke(INK, 3.2)))
    s.add(path("M47 48 L56 52", "none", stroke(INK, 3.2)))
    s.add(circle(47, 48, 2.6, GEMS["red"]))
    # circling arrow: counter-clockwise for the reset, clockwise for the increase
    if sign == "-":
        s.add(outlined("M27 40 A22 22 0 0 1 52 25", GEMS["green"], 4.5))
        s.add(poly([(21, 35), (31, 46), (33, 33)], GEMS["green"], stroke(INK, 2.5)))
    else:
        s.add(outlined("M42 25 A22 22 0 0 1 67 40", GEMS["orange"], 4.5))
        s.add(poly([(73, 35), (63, 46), (61, 33)], GEMS["orange"], stroke(INK, 2.5)))
    col = GEMS["green"] if sign == "-" else GEMS["orange"]
    s.add(circle(68, 68, 13, INK))
    s.add(circle(68, 68, 10.5, col))
    s.add(rect(61, 66, 14, 4.2, 2, "#ffffff"))
    if sign == "+":
        s.add(rect(65.9, 61, 4.2, 14, 2, "#ffffff"))

def black_hole(s):
    base(s)
    s.add(circle(50, 50, 27, s.rad([(0, "#000000"), (0.35, "#0b0418"), (0.7, "#5a2aa8"), (1, "#b05cff", 0)], 0.5, 0.5, 0.5, box=cbox(50, 50, 27))))
    for k in range(4):
        a = k * 90
        s.add(path("M50 50 C62 44 68 32 60 24", "none", stroke("#d6b3ff", 3.2, 'opacity="0.9" transform="rotate(%d 50 50)"' % a)))
        s.add(path("M50 50 C58 48 62 42 58 36", "none", stroke(GEMS["orange"], 2, 'opacity="0.8" transform="rotate(%d 50 50)"' % (a + 45))))
    s.add(circle(50, 50, 7, "#000000", stroke("#ffe14d", 1.5)))

def bomb(s):
    base(s)
    s.add(path("M58 30 C62 20 70 18 74 24", "none", stroke(INK, 6)))
    s.add(path("M58 30 C62 20 70 18 74 24", "none", stroke("#d9b98c", 3)))
    s.add(rect(51, 27, 13, 10, 2, "#6b6b80", stroke(INK, 3) + ' transform="rotate(35 57 32)"'))
    s.add(circle(46, 56, 21, INK))
    s.add(circle(46, 56, 18.5, s.rad([(0, "#6a6a86"), (0.5, "#2f2f44"), (1, "#15151f")], 0.35, 0.3, 0.75, box=cbox(46, 56, 18.5))))
    s.add(ellipse(39, 48, 6, 3.5, "#ffffff", 'opacity="0.55" transform="rotate(-35 39 48)"'))
    s.add(poly(star_points(76, 22, 10, 4, 6), GEMS["orange"]))
    s.add(poly(star_points(76, 22, 6, 2.5, 6), "#ffe14d"))
    s.add(circle(76, 22, 2, "#ffffff"))

def snowflake(s, cx, cy, r, col, w):
    for k in range(6):
        t = 'transform="rotate(%d %.1f %.1f)"' % (k * 60, cx, cy)
        d = "M%.1f %.1f L%.1f %.1f M%.1f %.1f L%.1f %.1f L%.1f %.1f" % (
            cx, cy, cx, cy - r, cx - r * 0.3, cy - r * 0.82, cx, cy - r * 0.55, cx + r * 0.3, cy - r * 0.82)
        s.add(path(d, "none", stroke(INK, w + 4.5, t)))
    for k in range(6):
        t = 'transform="rotate(%d %.1f %.1f)"' % (k * 60, cx, cy)
        d = "M%.1f %.1f L%.1f %.1f M%.1f %.1f L%.1f %.1f L%.1f %.1f" % (
            cx, cy, cx, cy - r, cx - r * 0.3, cy - r * 0.82, cx, cy - r * 0.55, cx + r * 0.3, cy - r * 0.82)
        s.add(path(d, "none", stroke(col, w, t)))
    s.add(circle(cx, cy, w * 1.1, col, stroke(INK, 2)))

def freeze(s):
    base(s)
    s.add(circle(50, 50, 30, s.rad([(0, "#bfe8ff", 0.55), (1, "#3d8bff", 0)], 0.5, 0.5, 0.5, box=cbox(50, 50, 30))))
    snowflake(s, 50, 50, 26, "#e6f7ff", 4)

def blindness(s):
    base(s)
    s.add(path("M24 46 C36 64 64 64 76 46 C64 54 36 54 24 46 Z", "#d7c4ff", stroke(INK, 3.5)))
    s.add(path("M24 46 C36 64 64 64 76 46", "none", stroke(INK, 4.5)))
    for x, y, dx, dy in ((32, 55, -5, 8), (42, 59, -2, 9), (50, 60, 0, 9.5), (58, 59, 2, 9), (68, 55, 5, 8)):
        s.add(path("M%g %g l%g %g" % (x, y, dx, dy), "none", stroke(INK, 3.5)))
    s.add(path("M30 38 C40 30 60 30 70 38", "none", stroke("#d7c4ff", 3, 'opacity="0.8"')))
    s.add(poly(star_points(70, 28, 5, 1.5, 4), "#ffffff", 'opacity="0.8"'))

KINDS = {"joker": joker, "randomize": randomize, "change_fate": change_fate, "flappy": flappy,
         "reset_time": lambda s: clock(s, "-"), "increase_time": lambda s: clock(s, "+"),
         "black_hole": black_hole, "bomb": bomb, "freeze": freeze, "blindness": blindness}

def make_specials():
    for name, fn in KINDS.items():
        s = Svg(100, 100); fn(s); s.save("game/special_%s.svg" % name)


# ---- effects, the hole, ice, veil, marker and bird ----------------------------------------
def sparkle():
    s = Svg(100, 100)
    s.add(circle(50, 50, 48, s.rad([(0, "#ffffff", 0.9), (0.35, "#fff0b0", 0.45), (1, GOLD, 0)], box=cbox(50, 50, 48))))
    s.add(poly(star_points(50, 50, 46, 7, 4), "#ffffff"))
    s.add(poly(star_points(50, 50, 24, 5, 4, -45), "#fff4c2", 'opacity="0.85"'))
    s.save("game/fx_sparkle.svg")

def dot():
    s = Svg(64, 64)
    s.add(circle(32, 32, 31, s.rad([(0, "#ffffff", 1), (0.4, "#ffffff", 0.8), (1, "#ffffff", 0)], box=cbox(32, 32, 31))))
    s.save("game/fx_dot.svg")

def star():
    s = Svg(64, 64)
    s.add(poly(star_points(32, 34, 30, 13, 5), "#ffffff"))
    s.save("game/fx_star.svg")

def ring():
    s = Svg(100, 100)
    s.add(circle(50, 50, 48, s.rad([(0, "#ffffff", 0), (0.62, "#ffffff", 0), (0.8, "#ffffff", 0.95), (0.9, "#ffffff", 0.5), (1, "#ffffff", 0)], box=cbox(50, 50, 48))))
    s.save("game/fx_ring.svg")

def flake():
    s = Svg(64, 64)
    for k in range(6):
        t = 'transform="rotate(%d 32 32)"' % (k * 60)
        s.add(path("M32 32 L32 4 M24 10 L32 17 L40 10", "none", stroke("#ffffff", 4, t)))
    s.save("game/fx_flake.svg")

def smoke():
    s = Svg(100, 100)
    for x, y, r in ((50, 55, 34), (32, 45, 22), (66, 42, 24), (50, 32, 22)):
        s.add(circle(x, y, r, s.rad([(0, "#ffffff", 0.9), (0.6, "#ffffff", 0.5), (1, "#ffffff", 0)], box=cbox(x, y, r))))
    s.save("game/fx_smoke.svg")

def confetti():
    s = Svg(60, 60)  # particles are drawn square
    s.add(rect(14, 4, 32, 52, 6, "#ffffff"))
    s.save("game/fx_confetti.svg")

def black_hole_disc():
    s = Svg(200, 200)
    s.add(circle(100, 100, 98, s.rad([(0, "#000000", 1), (0.3, "#05020c", 1), (0.45, "#3a1870", 0.95), (0.62, "#b05cff", 0.6), (0.8, GEMS["orange"], 0.25), (1, "#ff9f1c", 0)], box=cbox(100, 100, 98))))
    for k in range(6):
        t = 'transform="rotate(%d 100 100)"' % (k * 60)
        s.add(path("M100 100 C128 92 150 70 142 36", "none", stroke("#d6b3ff", 7, 'opacity="0.75" ' + t)))
        s.add(path("M100 100 C122 98 140 84 140 62", "none", stroke("#ffd27a", 3.5, 'opacity="0.7" ' + t)))
    s.add(circle(100, 100, 26, "#000000"))
    s.add(circle(100, 100, 28, "none", stroke("#ffe14d", 2.5, 'opacity="0.9"')))
    s.save("game/black_hole.svg")

def ice():
    s = Svg(100, 100)
    s.add(rect(5, 5, 90, 90, 16, s.lin([(0, "#e6f7ff", 0.75), (0.5, "#8fd0ff", 0.55), (1, "#3d8bff", 0.6)], 0, 0, 1, 1), stroke("#f2fbff", 4, 'stroke-opacity="0.95"')))
    s.add(rect(12, 12, 76, 76, 11, "none", stroke("#ffffff", 1.8, 'opacity="0.6"')))
    s.add(path("M18 30 L34 14 M18 46 L50 14", "none", stroke("#ffffff", 5, 'opacity="0.85"')))
    s.add(path("M62 92 L70 74 L84 70 M70 74 L66 60", "none", stroke("#ffffff", 2, 'opacity="0.7"')))
    s.add(poly(star_points(78, 24, 9, 2, 4), "#ffffff"))
    s.save("game/ice.svg")

def veil():
    s = Svg(400, 400)
    # A dense fog: an opaque core that thins out through overlapping soft puffs.
    s.add(circle(200, 200, 196, s.rad([(0, "#3b2c62", 1), (0.5, "#36285e", 1), (0.72, "#30235a", 0.92), (1, "#2a1f4a", 0)])))
    for k in range(12):
        a = math.radians(k * 30 + 10)
        r = 70 + (k % 3) * 12
        x, y = 200 + (124 + (k % 2) * 10) * math.cos(a), 200 + (124 + (k % 2) * 10) * math.sin(a)
        s.add(circle(x, y, r, s.rad([(0, "#45366f", 0.9), (0.45, "#40316c", 0.7), (1, "#3a2c62", 0)], box=cbox(x, y, r))))
    for x, y, r in ((150, 140, 80), (260, 170, 70), (190, 270, 90), (110, 240, 55), (290, 280, 60), (210, 200, 110)):
        s.add(circle(x, y, r, s.rad([(0, "#8d7bc4", 0.35), (1, "#8d7bc4", 0)], box=cbox(x, y, r))))
    s.save("game/veil.svg")

def explosion():
    s = Svg(200, 200)
    s.add(circle(100, 100, 98, s.rad([(0, "#ffffff", 1), (0.3, "#ffe14d", 0.95), (0.6, GEMS["orange"], 0.7), (1, GEMS["red"], 0)], box=cbox(100, 100, 98))))
    s.add(poly(star_points(100, 100, 92, 48, 10, -90), GEMS["orange"], stroke(GEMS["red"], 4)))
    s.add(poly(star_points(100, 100, 66, 34, 10, -72), "#ffe14d"))
    s.add(poly(star_points(100, 100, 38, 22, 8, -90), "#ffffff"))
    s.save("game/explosion.svg")

def marker():
    s = Svg(100, 100)
    s.add(circle(50, 50, 49, s.rad([(0, GOLD, 0), (0.72, GOLD, 0), (0.86, "#fff2b0", 0.7), (1, GOLD, 0)], box=cbox(50, 50, 49))))
    s.add(circle(50, 50, 41, "none", 'stroke="%s" stroke-width="8"' % INK))
    s.add(circle(50, 50, 41, "none", 'stroke="%s" stroke-width="5"' % GOLD))
    s.add(circle(50, 50, 41, "none", 'stroke="#fff6d0" stroke-width="1.6"'))
    for a in (-45, 135):
        x, y = 50 + 41 * math.cos(math.radians(a)), 50 + 41 * math.sin(math.radians(a))
        s.add(poly(star_points(x, y, 9, 2.2, 4), "#ffffff"))
    s.save("game/marker.svg")

def bird():
    s = Svg(120, 100)
    # tail
    s.add(poly([(20, 46), (4, 36), (8, 52), (2, 62), (22, 58)], GEMS["orange"], stroke(INK, 4)))
    # body
    s.add(ellipse(56, 54, 38, 34, INK))
    s.add(ellipse(56, 54, 34.5, 30.5, s.rad([(0, "#fff6b0"), (0.6, GEMS["yellow"]), (1, "#f0b21a")], 0.4, 0.32, 0.7, box=(56 - 34.5, 54 - 30.5, 2 * 34.5, 2 * 30.5))))
    s.add(ellipse(60, 70, 20, 11, "#fff3c4", 'opacity="0.8"'))
    # beak (facing right)
    s.add(poly([(84, 48), (116, 56), (84, 66)], GEMS["orange"], stroke(INK, 4)))
    s.add(path("M86 57 L112 56", "none", stroke(INK, 2.5)))
    # eye
    s.add(circle(74, 38, 12, "#ffffff", stroke(INK, 3.5)))
    s.add(circle(78, 38, 5.5, INK))
    s.add(circle(80, 35.5, 2, "#ffffff"))
    # wing
    s.add(path("M30 56 C34 40 58 40 60 56 C56 70 36 72 30 56 Z", "#fffbe6", stroke(INK, 4)))
    s.add(path("M38 58 C42 52 50 52 54 58", "none", stroke("#f0c040", 2.5)))
    # cheek
    s.add(ellipse(76, 56, 5, 3, GEMS["red"], 'opacity="0.55"'))
    s.save("game/bird.svg")

def make_effects():
    for f in (sparkle, dot, star, ring, flake, smoke, confetti, black_hole_disc, ice, veil, explosion, marker, bird):
        f()


# ---- board, HUD, buttons and panels ----------------------------------------
def background():
    s = Svg(540, 960)
    s.add(rect(0, 0, 540, 960, 0, s.lin([(0, BG2), (0.55, "#22133f"), (1, BG1)], 0, 0, 0, 1)))
    for x, y, r, c, a in ((80, 120, 140, "#b05cff", 0.10), (470, 300, 180, "#3d8bff", 0.07), (60, 760, 200, "#ff4d5e", 0.06), (480, 880, 150, GOLD, 0.06), (300, 520, 260, "#b05cff", 0.05)):
        s.add(circle(x, y, r, s.rad([(0, c, a), (1, c, 0)], box=cbox(x, y, r))))
    seed = 7
    for k in range(40):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF; x = seed % 540
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF; y = seed % 960
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF; r = 1 + (seed % 3) * 0.7
        s.add(circle(x, y, r, "#ffffff", 'opacity="%.2f"' % (0.15 + (k % 4) * 0.08)))
    s.save("ui/background.svg")

def board(cols=7, rows=9, cell=100, margin=22):
    w, h = cols * cell + 2 * margin, rows * cell + 2 * margin
    s = Svg(w, h)
    s.add(rect(4, 10, w - 8, h - 8, 34, INK, 'opacity="0.45"'))
    s.add(rect(2, 2, w - 4, h - 4, 34, INK))
    s.add(rect(8, 8, w - 16, h - 16, 28, s.lin([(0, "#4a2e8a"), (1, PANEL)], box=(0, 0, w, h))))
    s.add(rect(margin - 4, margin - 4, cols * cell + 8, rows * cell + 8, 18, "#1d1138"))
    for c in range(cols):
        for r in range(rows):
            col = "#2a1a50" if (c + r) % 2 == 0 else "#231543"
            s.add(rect(margin + c * cell + 3, margin + r * cell + 3, cell - 6, cell - 6, 12, col))
    s.add(rect(8, 8, w - 16, h - 16, 28, "none", stroke(GOLD, 2.5, 'opacity="0.55"')))
    s.save("ui/board.svg")

def pill(s, x, y, w, h, fill, outline=INK, ow=8):
    s.add(rect(x, y, w, h, h / 2, outline))
    s.add(rect(x + ow / 2, y + ow / 2, w - ow, h - ow, (h - ow) / 2, fill))

def bars():
    # Drawn at 7.0 by 0.6 world units (frame) and 6.8 by 0.4 (fill): the same proportions.
    s = Svg(700, 60)
    s.add(rect(2, 6, 696, 54, 27, INK, 'opacity="0.4"'))
    pill(s, 0, 0, 700, 56, "#120a24")
    s.add(rect(12, 8, 676, 11, 5.5, "#ffffff", 'opacity="0.06"'))
    s.save("ui/bar_frame.svg")
    for name, c0, c1 in (("time", "#7df0ff", "#3d8bff"), ("level", "#fff09a", "#ff9f1c")):
        s = Svg(680, 40)
        s.add(rect(0, 0, 680, 40, 20, s.lin([(0, c0), (1, c1)], 0, 0, 0, 1)))
        s.add(rect(14, 6, 652, 9, 4.5, "#ffffff", 'opacity="0.5"'))
        s.save("ui/bar_fill_%s.svg" % name)

def clock_icon():
    s = Svg(100, 100)
    s.add(circle(50, 52, 44, INK))
    s.add(circle(50, 52, 38, s.rad([(0, "#ffffff"), (1, "#cfe6ff")], 0.4, 0.35, 0.7, box=cbox(50, 52, 38))))
    s.add(rect(40, 2, 20, 12, 4, INK)); s.add(rect(44, 5, 12, 6, 2, "#7df0ff"))
    s.add(path("M50 52 L50 28", "none", stroke(INK, 6))); s.add(path("M50 52 L66 60", "none", stroke(INK, 6)))
    s.add(circle(50, 52, 5, GEMS["red"]))
    s.save("ui/icon_clock.svg")

def level_badge():
    s = Svg(100, 100)
    P = star_points(50, 53, 49, 27, 5)
    s.add(poly([(x + 1.5, y + 3) for x, y in P], INK, 'opacity="0.4"'))
    s.add(poly(P, s.lin([(0, "#fff3b8"), (0.5, GOLD), (1, "#e39a12")], box=pbox(P)), stroke(INK, 6)))
    s.add(poly(star_points(50, 53, 36, 20, 5), "none", stroke("#fff6d0", 2, 'opacity="0.7"')))
    s.save("ui/level_badge.svg")

def round_button(name, icon, face=None):
    s = Svg(120, 120)
    s.add(circle(61, 65, 56, INK, 'opacity="0.45"'))
    s.add(circle(60, 60, 56, INK))
    s.add(circle(60, 60, 51, s.lin([(0, "#fff3b8"), (0.5, GOLD), (1, "#e39a12")], box=cbox(60, 60, 51))))
    s.add(circle(60, 60, 43, INK))
    s.add(circle(60, 60, 40, s.rad([(0, face or "#6a44c0"), (1, "#2f1a5e")], 0.45, 0.35, 0.7, box=cbox(60, 60, 40))))
    s.add(ellipse(60, 36, 26, 10, "#ffffff", 'opacity="0.16"'))
    icon(s)
    s.save("ui/button_%s.svg" % name)

def icon_pause(s):
    for x in (44, 66):
        s.add(rect(x - 7, 39, 14, 42, 5, INK)); s.add(rect(x - 4.5, 41.5, 9, 37, 3.5, "#ffffff"))

def icon_play(s):
    P = [(48, 36), (82, 60), (48, 84)]
    s.add(poly(P, "#ffffff", stroke(INK, 5)))

def icon_reload(s):
    s.add(path("M82 62 A22 22 0 1 1 74 42", "none", stroke(INK, 14)))
    s.add(path("M82 62 A22 22 0 1 1 74 42", "none", stroke("#ffffff", 8)))
    s.add(poly([(64, 32), (88, 30), (80, 52)], "#ffffff", stroke(INK, 4)))

def icon_menu(s):
    s.add(path("M34 60 L60 38 L86 60 L86 84 L34 84 Z", "#ffffff", stroke(INK, 5)))
    s.add(path("M28 62 L60 34 L92 62", "none", stroke(INK, 11)))
    s.add(path("M28 62 L60 34 L92 62", "none", stroke("#ffffff", 6)))
    s.add(rect(53, 66, 14, 18, 3, PANEL))

def panel(name, w, h, title_band=False, accent=GOLD):
    s = Svg(w, h)
    s.add(rect(6, 14, w - 12, h - 14, 40, INK, 'opacity="0.5"'))
    s.add(rect(2, 2, w - 4, h - 8, 40, INK))
    s.add(rect(10, 10, w - 20, h - 24, 33, s.lin([(0, "#4c2f90"), (1, PANEL)], box=(0, 0, w, h))))
    s.add(rect(10, 10, w - 20, 60, 30, "#ffffff", 'opacity="0.07"'))
    s.add(rect(22, 22, w - 44, h - 48, 24, "none", stroke(accent, 3, 'opacity="0.6"')))
    if title_band:
        s.add(rect(w * 0.18, 34, w * 0.64, 84, 42, INK))
        s.add(rect(w * 0.18 + 6, 40, w * 0.64 - 12, 72, 36, s.lin([(0, "#ffe68a"), (1, "#e39a12")], box=(0, 40, w, 72))))
    s.save("ui/%s.svg" % name)

def score_rows():
    s = Svg(560, 90)
    s.add(rect(0, 0, 560, 90, 26, "#120a24", 'opacity="0.85"'))
    s.add(rect(0, 0, 560, 90, 26, "none", stroke("#ffffff", 2, 'opacity="0.12"')))
    s.save("ui/score_row.svg")

def ribbon():
    w, h = 720, 150
    s = Svg(w, h)
    red, darkred = GEMS["red"], "#b8283a"
    for side in (0, 1):
        x0 = 0 if side == 0 else w
        d = 1 if side == 0 else -1
        P = [(x0, 40), (x0 + d * 120, 40), (x0 + d * 120, 130), (x0, 130), (x0 + d * 40, 85)]
        s.add(poly(P, darkred, stroke(INK, 6)))
        s.add(poly([(x0 + d * 80, 120), (x0 + d * 120, 130), (x0 + d * 120, 112)], "#7a1626"))
    s.add(rect(72, 8, w - 144, 112, 14, INK))
    s.add(rect(78, 14, w - 156, 100, 10, s.lin([(0, "#ff8090"), (0.5, red), (1, "#d93348")], box=(0, 14, w, 100))))
    s.add(rect(92, 24, w - 184, 80, 6, "none", stroke("#ffe3a0", 3, 'opacity="0.8" stroke-dasharray="14 10"')))
    s.save("ui/ribbon.svg")

def message_back():
    w, h = 760, 150
    s = Svg(w, h)
    s.add(rect(0, 20, w, h - 40, (h - 40) / 2, s.lin([(0, "#140a26", 0), (0.15, "#140a26", 0.75), (0.85, "#140a26", 0.75), (1, "#140a26", 0)], 0, 0, 1, 0)))
    s.add(rect(60, 24, w - 120, 3, 1.5, GOLD, 'opacity="0.8"'))
    s.add(rect(60, h - 27, w - 120, 3, 1.5, GOLD, 'opacity="0.8"'))
    s.save("ui/message_back.svg")

def dim():
    s = Svg(120, 220)
    s.add(rect(0, 0, 120, 220, 0, "#0b0618", 'opacity="0.72"'))
    s.save("ui/dim.svg")

def tutorial_art():
    # two gems with a swap arrow between them, and a tapping finger
    s = Svg(400, 160)
    for name, x in (("red", 40), ("blue", 260)):
        g = Svg(100, 100); faceted(g, SHAPES[name](), GEMS[name], TABLE[name], SHIFT[name])
        inner = "\n".join(g.body)
        s.defs.extend(d.replace('id="g', 'id="%s' % name).replace("url(#g", "url(#%s" % name) for d in g.defs)
        inner = inner.replace("url(#g", "url(#%s" % name)
        s.add('<g transform="translate(%d 20)">%s</g>' % (x, inner))
    s.add(path("M150 60 C180 30 220 30 250 60", "none", stroke(INK, 13)))
    s.add(path("M150 60 C180 30 220 30 250 60", "none", stroke(GOLD, 7)))
    s.add(poly([(236, 44), (258, 66), (230, 70)], GOLD, stroke(INK, 3)))
    s.add(path("M250 100 C220 130 180 130 150 100", "none", stroke(INK, 13)))
    s.add(path("M250 100 C220 130 180 130 150 100", "none", stroke(GOLD, 7)))
    s.add(poly([(164, 116), (142, 94), (170, 90)], GOLD, stroke(INK, 3)))
    s.save("ui/tutorial_swap.svg")

def hud_top():
    w, h = 840, 355
    s = Svg(w, h)
    s.add(rect(-40, -60, w + 80, h + 60 - 4, 46, INK))
    s.add(rect(-40, -60, w + 80, h + 60 - 12, 40, s.lin([(0, "#24133f"), (0.7, BG2), (1, "#341d66")], box=(0, 0, w, h))))
    s.add(rect(-40, -60, w + 80, h + 60 - 22, 34, "none", stroke(GOLD, 2.5, 'opacity="0.5"')))
    seed = 11
    for k in range(18):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF; x = seed % w
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF; y = 10 + seed % (h - 60)
        s.add(circle(x, y, 1.2 + (k % 3) * 0.6, "#ffffff", 'opacity="%.2f"' % (0.12 + (k % 4) * 0.06)))
    s.save("ui/hud_top.svg")

def make_ui():
    hud_top()
    background(); board(); bars(); clock_icon(); level_badge()
    round_button("pause", icon_pause); round_button("play", icon_play)
    round_button("reload", icon_reload); round_button("menu", icon_menu)
    panel("panel_pause", 640, 560, True); panel("panel_scores", 660, 720, True)
    panel("panel_tutorial", 700, 900, True)
    score_rows(); ribbon(); message_back(); dim(); tutorial_art()


def main():
    make_gems()
    make_specials()
    make_effects()
    make_ui()


if __name__ == "__main__":
    main()
