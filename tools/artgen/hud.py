"""The run's heads-up display and its hints: hearts, the pause button, the boost meter's frame,
the save-me clock, the two tutorial hints, the dimmer behind the save-me hero and the
foreground bushes that scroll along the bottom of the screen. Everything that sits behind a
label is dark enough for white text (at least 3:1), and every light piece has a dark rim."""
import random
from common import *

HUD_INK = "#231B33"
PANEL = "#3B2A5C"
PANEL_DARK = "#2A1D45"


def heart(fill, shine):
    sv = Svg(120, 110)
    d = ("M60 100 C20 72 6 52 8 34 C10 16 24 6 38 6 C48 6 56 12 60 22 "
         "C64 12 72 6 82 6 C96 6 110 16 112 34 C114 52 100 72 60 100 Z")
    sv.add(path(d, fill=fill, stroke=HUD_INK, sw=8))
    sv.add(path("M30 24 C24 28 22 36 24 44", stroke=shine, sw=7, fill="none"))
    return sv


def pause_button():
    sv = Svg(120, 120)
    sv.add(circle(60, 60, 54, fill=PANEL, stroke=HUD_INK, sw=8))
    sv.add(circle(60, 60, 44, fill="none", stroke="#6C58A0", sw=4))
    sv.add(rect(40, 34, 14, 52, fill="#FFFFFF", rx=4))
    sv.add(rect(66, 34, 14, 52, fill="#FFFFFF", rx=4))
    return sv


def meter_frame():
    # The meter's frame: a dark, opaque plate with a light rim, so empty parts read as empty.
    sv = Svg(500, 70)
    sv.add(rect(3, 3, 494, 64, fill=PANEL_DARK, stroke=HUD_INK, sw=6, rx=18))
    sv.add(rect(9, 9, 482, 52, fill="none", stroke="#FFB347", sw=3, rx=13))
    return sv


def bolt():
    sv = Svg(80, 100)
    sv.add(poly([(48, 4), (12, 58), (38, 58), (28, 96), (70, 38), (44, 38), (58, 4)],
                fill="#FFC93C", stroke=HUD_INK, sw=6))
    return sv


def clock():
    sv = Svg(100, 100)
    sv.add(circle(50, 54, 40, fill="#FFF1D6", stroke=HUD_INK, sw=7))
    sv.add(rect(40, 4, 20, 12, fill="#FF9A3D", stroke=HUD_INK, sw=5, rx=3))
    sv.add(line(50, 54, 50, 30, stroke=HUD_INK, sw=6))
    sv.add(line(50, 54, 66, 62, stroke=HUD_INK, sw=6))
    return sv


def hint(up):
    """A hint card: an arrow (up for the jump, down for the crouch), the key to press and a
    finger tapping the matching half of the screen."""
    sv = Svg(260, 300)
    sv.add(rect(4, 4, 252, 292, fill=PANEL, stroke=HUD_INK, sw=8, rx=28))
    col = "#6CCB4E" if up else "#3FA7F0"
    if up:
        arrow = [(130, 22), (196, 96), (156, 96), (156, 150), (104, 150), (104, 96), (64, 96)]
    else:
        arrow = [(130, 150), (196, 76), (156, 76), (156, 22), (104, 22), (104, 76), (64, 76)]
    sv.add(poly(arrow, fill=col, stroke=HUD_INK, sw=7))
    # The key cap.
    sv.add(rect(40, 176, 90, 90, fill="#FFFFFF", stroke=HUD_INK, sw=6, rx=14))
    sv.add(rect(48, 184, 74, 66, fill="#E9E4F5", rx=9))
    ka = [(85, 198), (108, 228), (62, 228)] if up else [(85, 236), (108, 206), (62, 206)]
    sv.add(poly(ka, fill=HUD_INK))
    # The phone with the tapped half.
    sv.add(rect(146, 180, 92, 84, fill="#1A1426", stroke="#FFFFFF", sw=4, rx=10))
    hx = 194 if up else 152
    sv.add(rect(hx, 186, 40, 72, fill=col, rx=6))
    sv.add(circle(hx + 20, 222, 12, fill="#FFFFFF", stroke=HUD_INK, sw=4))
    return sv


def dim():
    sv = Svg(100, 100)
    sv.add(rect(0, 0, 100, 100, fill="#FFFFFF"))
    return sv


def bushes(seed):
    """One 3200 x 160 foreground strip of dark bushes and posts, the same at both ends."""
    rng = random.Random(seed)
    w, h = 3200, 160
    sv = Svg(w, h)
    col, dark = "#2F5A3A", "#234530"
    items = []
    x = -40
    while x < w + 40:
        r = rng.uniform(40, 78)
        if 60 < x < w - 60:
            items.append(circle(x, h - r * 0.55, r, fill=col))
            items.append(circle(x + r * 0.5, h - r * 0.35, r * 0.7, fill=dark))
        x += rng.uniform(90, 200)
    # Seams: a bush of the same size at both edges, half of it on each side.
    for ex in (0, w):
        items.append(circle(ex, h - 30, 56, fill=col))
        items.append(circle(ex + 28, h - 20, 40, fill=dark))
    items.append(rect(0, h - 26, w, 26, fill=dark))
    sv.add(*items)
    return sv


def build():
    save("hud/heart.svg", heart("#EE4B4B", "#FFB3B3"))
    save("hud/heart_empty.svg", heart("#5A4A72", "#7A6A92"))
    save("hud/pause_button.svg", pause_button())
    save("hud/meter_frame.svg", meter_frame())
    save("hud/bolt.svg", bolt())
    save("hud/clock.svg", clock())
    save("hud/hint_jump.svg", hint(True))
    save("hud/hint_crouch.svg", hint(False))
    save("hud/dim.svg", dim())
    for k, seed in (("a", 5), ("b", 9), ("c", 14)):
        save(f"hud/foreground_{k}.svg", bushes(seed))
