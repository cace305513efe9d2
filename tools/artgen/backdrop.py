"""Sky, far city row and near street row. Every row piece ends in the same seam element at both
edges (half of it on each side), so pieces tile with themselves and with each other in any order."""
import random
from common import *

BG_INK = "#6A6182"   # softened outline of the near row
HAZE = "#CDEFFF"
# A green fence: every skin (white and grey ones too) stands out against it.
FENCE = "#7FAE9C"
PIT_DEPTH = 600


def sky():
    # Wide enough for the widest phones (21:9) at the largest camera size.
    w, h = 2400, 1400
    sv = Svg(w, h)
    sv.defs.append(lin_grad("sky", [(0, "#3FA9EE"), (0.55, "#8ED3F7"), (1, "#DDF4FF")]))
    sv.add(rect(0, 0, w, h, fill="url(#sky)"))
    def cloud(x, y, s):
        parts = []
        blobs = [(0, 0, 60), (60, -24, 70), (130, -4, 58), (180, 14, 40), (-50, 18, 40)]
        for bx, by, r in blobs:
            parts.append(circle(x + bx * s, y + by * s + 10 * s, r * s, fill="#BFE2F5"))
        for bx, by, r in blobs:
            parts.append(circle(x + bx * s, y + by * s, r * s, fill="#FFFFFF"))
        parts.append(rect(x - 50 * s, y + 10 * s, 230 * s, 48 * s, fill="#FFFFFF", rx=24 * s))
        return parts
    # No cloud in the middle of the upper sky: the score sits there on every screen and camera
    # size, and white digits need the blue behind them.
    for x, y, s in ((160, 420, 0.8), (580, 300, 0.9), (1820, 280, 0.75), (1700, 520, 0.9), (730, 560, 0.6),
                    (1640, 780, 0.5), (820, 800, 0.55), (2150, 460, 0.8)):
        sv.add(*cloud(x, y, s))
    return sv


def building(x, base, w, h, col, win, rng, detail=True, roof=None):
    items = [rect(x, base - h, w, h + 2, fill=col)]
    if roof == "dome":
        items.append(path(f"M{x+w*0.2},{base-h} Q{x+w*0.5},{base-h-w*0.45} {x+w*0.8},{base-h} Z", fill=col))
        items.append(rect(x + w * 0.48, base - h - w * 0.45 - 30, 4, 34, fill=col))
    elif roof == "antenna":
        items.append(rect(x + w * 0.3, base - h - 60, 5, 60, fill=col))
        items.append(rect(x + w * 0.6, base - h - 34, 4, 34, fill=col))
    elif roof == "step":
        items.append(rect(x + w * 0.15, base - h - 40, w * 0.7, 42, fill=col))
        items.append(rect(x + w * 0.32, base - h - 75, w * 0.36, 37, fill=col))
    elif roof == "tank":
        items.append(rect(x + w * 0.55, base - h - 44, w * 0.3, 30, fill=col, rx=6))
        items.append(rect(x + w * 0.58, base - h - 16, 4, 16, fill=col))
        items.append(rect(x + w * 0.8, base - h - 16, 4, 16, fill=col))
    if detail and win:
        cols = max(2, int(w // 34))
        gap = w / cols
        yy = base - h + 24
        while yy < base - 40:
            for c in range(cols):
                if rng.random() < 0.82:
                    items.append(rect(x + c * gap + gap * 0.28, yy, gap * 0.44, 16, fill=win, rx=2))
            yy += 34
    return items


def city_far(seed):
    w, h = 3200, 600
    sv = Svg(w, h)
    rng = random.Random(seed)
    base = h - 40
    back, front, win, ground = "#BCD6F0", "#9FBFE4", "#C7DCF3", "#9FBFE4"
    items = []
    # back layer: tall towers
    x = 110
    while x < w - 200:
        bw = rng.randrange(90, 170)
        bh = rng.randrange(260, 470)
        items += building(x, base, bw, bh, back, None, rng, False, rng.choice([None, "antenna", "dome", "step", None]))
        x += bw + rng.randrange(10, 70)
    # front layer: mid-rise blocks
    x = 150
    while x < w - 220:
        bw = rng.randrange(110, 200)
        bh = rng.randrange(140, 300)
        items += building(x, base, bw, bh, front, win, rng, True, rng.choice([None, "tank", None, "antenna"]))
        x += bw + rng.randrange(20, 90)
    sv.add(*items)
    # seam element: the same tower straddling both edges
    for sx in (0, w):
        sv.add(*building(sx - 70, base, 140, 420, back, None, rng, False, "step"))
        sv.add(*building(sx - 50, base, 100, 230, front, None, rng, False))
        for yy in range(base - 206, base - 40, 34):
            for cx_ in (-32, -8, 16):
                sv.add(rect(sx + cx_, yy, 16, 16, fill=win, rx=2))
    sv.add(rect(0, base, w, h - base, fill=ground))
    sv.add(rect(0, base, w, 6, fill="#B3CDEA"))
    return sv


HOUSE_COLS = ["#F2C9A0", "#BFDCCF", "#F2B8B8", "#C9C4EC", "#F6E3A6", "#A9CDE8"]
ROOF_COLS = ["#B77B86", "#7C8FB8", "#8CA88F", "#C08A6A"]


def house(x, base, w, h, rng):
    col = rng.choice(HOUSE_COLS)
    roof = rng.choice(ROOF_COLS)
    it = []
    kind = rng.choice(["gable", "flat", "shop", "gable", "flat"])
    if kind == "gable":
        it.append(path(f"M{x-12},{base-h+4} L{x+w/2},{base-h-w*0.38} L{x+w+12},{base-h+4} Z", fill=roof, stroke=BG_INK))
        it.append(rect(x + w * 0.7, base - h - w * 0.3, 22, 40, fill=roof, stroke=BG_INK, sw=3))
    it.append(rect(x, base - h, w, h, fill=col, stroke=BG_INK))
    if kind == "flat":
        it.append(rect(x - 8, base - h - 14, w + 16, 18, fill=roof, stroke=BG_INK, rx=3))
    # windows
    rows = int((h - 110) // 80) + 1
    wc = max(1, int(w // 90))
    for r in range(rows):
        for c in range(wc):
            wx = x + (c + 0.5) * w / wc - 20
            wy = base - h + 26 + r * 80
            if wy + 50 > base - 100:
                continue
            it.append(rect(wx, wy, 40, 48, fill="#FFF6E0", stroke=BG_INK, sw=3, rx=3))
            it.append(line(wx + 20, wy + 2, wx + 20, wy + 46, stroke=BG_INK, sw=2))
            it.append(line(wx + 2, wy + 24, wx + 38, wy + 24, stroke=BG_INK, sw=2))
            if rng.random() < 0.5:
                it.append(rect(wx - 6, wy + 46, 52, 8, fill=roof, stroke=BG_INK, sw=2.5, rx=2))
    # ground floor
    if kind == "shop":
        aw = rng.choice(["#EE7B7B", "#6FB5E8", "#7CCB8E", "#F2B24D"])
        it.append(rect(x + 14, base - 92, w - 28, 70, fill="#FFF6E0", stroke=BG_INK, sw=3))
        sx = x + 6
        stripe = (w - 12) / 8
        for k in range(8):
            it.append(path(f"M{sx+k*stripe},{base-110} L{sx+(k+1)*stripe},{base-110} L{sx+(k+1)*stripe},{base-92} "
                           f"Q{sx+(k+0.5)*stripe},{base-82} {sx+k*stripe},{base-92} Z",
                           fill=aw if k % 2 == 0 else "#FFFFFF", stroke=BG_INK, sw=2.5))
    else:
        dx = x + w * rng.choice([0.2, 0.6])
        it.append(rect(dx, base - 78, 42, 78, fill=roof, stroke=BG_INK, sw=3, rx=4))
        it.append(circle(dx + 34, base - 40, 3, fill=BG_INK))
        it.append(rect(dx - 6, base - 84, 54, 8, fill=col, stroke=BG_INK, sw=2.5))
    return it


def street_tree(x, base, s=1.0):
    return [rect(x - 7 * s, base - 110 * s, 14 * s, 110 * s, fill="#A9825F", stroke=BG_INK, sw=3),
            path(f"M{x-60*s},{base-120*s} C{x-80*s},{base-170*s} {x-40*s},{base-220*s} {x},{base-210*s} "
                 f"C{x+40*s},{base-230*s} {x+84*s},{base-176*s} {x+60*s},{base-124*s} C{x+50*s},{base-96*s} "
                 f"{x-40*s},{base-94*s} {x-60*s},{base-120*s} Z", fill="#8DC98A", stroke=BG_INK),
            path(f"M{x-34*s},{base-170*s} C{x-24*s},{base-190*s} {x},{base-194*s} {x+12*s},{base-186*s}",
                 stroke="#B8E2A8", sw=5)]


def street_near(seed):
    # Below the fence's base the row drops into a dark canal wall (PIT units of 100 px deep):
    # a gap in the track shows that drop, not a pavement at platform height, and the bottom of
    # the screen is not left empty.
    w, h = 2400, 500 + PIT_DEPTH
    sv = Svg(w, h)
    rng = random.Random(seed)
    base = 450
    x = 120
    items = []
    while x < w - 260:
        bw = rng.randrange(170, 260)
        bh = rng.randrange(200, 330)
        items += house(x, base, bw, bh, rng)
        x += bw
        if rng.random() < 0.45 and x < w - 300:
            items += street_tree(x + 50, base, rng.uniform(0.8, 1.0))
            x += 100
        else:
            x += rng.randrange(4, 30)
    # fence along the front
    fence = []
    for fx in range(90, w - 80, 26):
        fence.append(rect(fx, base - 46, 12, 46, fill=FENCE, stroke=BG_INK, sw=2.5, rx=3))
    fence.append(rect(80, base - 34, w - 160, 8, fill=FENCE, stroke=BG_INK, sw=2.5))
    sv.add(*items)
    sv.add(*fence)
    for sx in (0, w):
        sv.add(*street_tree(sx, base, 1.0))
    sv.defs.append(lin_grad("pit", [(0, "#5A4F75"), (0.35, "#3C3354"), (1, "#231D33")]))
    sv.add(rect(-10, base, w + 20, h - base + 10, fill="url(#pit)"))
    # Stone courses of the canal wall, fading with depth.
    for i, cy in enumerate(range(base + 60, h, 70)):
        sv.add(line(-10, cy, w + 10, cy, stroke="#2A2340", sw=3, opacity=max(0.15, 0.6 - 0.08 * i)))
        for jx in range((i % 2) * 90, w, 180):
            sv.add(line(jx, cy - 70, jx, cy, stroke="#2A2340", sw=3, opacity=max(0.1, 0.45 - 0.07 * i)))
    sv.add(rect(-10, base - 4, w + 20, 14, fill="#7B7096", stroke=BG_INK, sw=3))
    return sv


def build():
    out = {}
    save("backdrop/sky.svg", sky())
    for k, seed in (("a", 11), ("b", 23), ("c", 37)):
        save(f"backdrop/city_far_{k}.svg", city_far(seed))
        save(f"backdrop/street_near_{k}.svg", street_near(seed))
