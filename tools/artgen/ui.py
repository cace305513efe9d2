"""The interface art: logo, loading screen, button kit, round icon buttons, panels, coin counter,
skin cards and the menu backdrop (assets/art/ui/). Text is never drawn here: labels are the
engine's text over these pictures. Sizes are in canvas units (1 px = 1 canvas unit at the
1920 x 1080 reference); see docs/menus.md for the nine-slice borders the scenes use."""
import math
import random

from common import (INK, OUT, P, Svg, circle, ellipse, g, lin_grad, path, poly, rect, save,
                    shape, star_points)

# Interface palette: one warm main colour for actions, one cool colour for round buttons.
UI = {
    "button": "#FFC93C",        # gold: labels in ink on it (contrast about 11:1)
    "button_shade": "#E79A1E",
    "button_light": "#FFE58A",
    "pressed": "#F0B02A",
    "disabled": "#C9CCD6",
    "disabled_shade": "#A3A7B5",
    "round": "#3FA7F0",
    "round_shade": "#2A72C8",
    "round_light": "#A8DCFF",
    "focus": "#FFFFFF",
    "panel": "#FFF1D6",
    "panel_shade": "#F2D9AE",
    "card_locked": "#C9C4EC",
    "card_locked_shade": "#9E97CF",
}


def pill(x, y, w, h, fill, stroke=INK, sw=OUT):
    return rect(x, y, w, h, fill=fill, stroke=stroke, sw=sw, rx=h / 2)


def wide_button(state):
    """400 x 140: a rounded gold slab with a darker lip below. Nine-slice borders 64 px."""
    w, h = 400, 140
    sv = Svg(w, h)
    if state == "focused":
        # A white ring with an ink edge around the whole button: visible on every backdrop.
        sv.add(rect(3, 3, w - 6, h - 6, fill=UI["focus"], stroke=INK, sw=4, rx=(h - 6) / 2))
    m = 14
    face, shade, light = UI["button"], UI["button_shade"], UI["button_light"]
    if state == "pressed":
        face, light = UI["pressed"], UI["button"]
    if state == "disabled":
        face, shade, light = UI["disabled"], UI["disabled_shade"], "#E4E6EC"
    top = m + (8 if state == "pressed" else 0)
    bh = h - 2 * m - 10
    sv.add(rect(m, m + 10, w - 2 * m, bh, fill=shade, stroke=INK, sw=OUT, rx=bh / 2))
    if state != "pressed":
        sv.add(rect(m, top, w - 2 * m, bh, fill=face, stroke=INK, sw=OUT, rx=bh / 2))
    else:
        sv.add(rect(m, top, w - 2 * m, bh - 8 + 8, fill=face, stroke=INK, sw=OUT, rx=bh / 2))
    sv.add(rect(m + 36, top + 12, w - 2 * m - 72, 12, fill=light, rx=6))
    return sv


def round_button(state):
    """170 x 170: a blue disc with a darker rim; the icon goes over it as its own picture."""
    s = 170
    sv = Svg(s, s)
    c = s / 2
    if state == "focused":
        sv.add(circle(c, c, 82, fill=UI["focus"], stroke=INK, sw=4))
    face, shade, light = UI["round"], UI["round_shade"], UI["round_light"]
    if state == "disabled":
        face, shade, light = UI["disabled"], UI["disabled_shade"], "#E4E6EC"
    if state == "pressed":
        face = UI["round_shade"]
        shade = "#1F5AA0"
    dy = 6 if state == "pressed" else 0
    sv.add(circle(c, c + 8, 66, fill=shade, stroke=INK, sw=OUT))
    sv.add(circle(c, c + dy, 66, fill=face, stroke=INK, sw=OUT))
    sv.add(path(f"M{c-40},{c-30+dy} Q{c},{c-62+dy} {c+40},{c-30+dy}", stroke=light, sw=10, fill="none"))
    return sv


def icon(name):
    """100 x 100 white glyphs with an ink outline, drawn over the round buttons."""
    sv = Svg(100, 100)
    W = "#FFFFFF"
    if name == "settings":
        teeth = []
        for i in range(8):
            a = math.radians(i * 45)
            teeth.append(g([rect(-9, -44, 18, 20, fill=W, stroke=INK, sw=OUT, rx=3)],
                           transform=f"translate(50 50) rotate({i * 45})"))
        sv.add(*teeth, circle(50, 50, 30, fill=W, stroke=INK, sw=OUT), circle(50, 50, 11, fill=UI["round"], stroke=INK, sw=OUT))
    elif name == "shop":
        sv.add(shape("M18,38 L82,38 L76,88 L24,88 Z", W),
               path("M34,40 Q34,14 50,14 Q66,14 66,40", stroke=INK, sw=7, fill="none"),
               path("M34,40 Q34,14 50,14 Q66,14 66,40", stroke=W, sw=3, fill="none"))
    elif name == "leaderboard":
        sv.add(rect(10, 52, 26, 38, fill=W, stroke=INK, sw=OUT, rx=3),
               rect(37, 30, 26, 60, fill=P["gold"], stroke=INK, sw=OUT, rx=3),
               rect(64, 62, 26, 28, fill=W, stroke=INK, sw=OUT, rx=3),
               poly(star_points(50, 16, 12, 5), fill=P["gold"], stroke=INK, sw=3))
    elif name == "skins":
        # A cat head.
        sv.add(shape("M22,42 L18,12 L40,28 Q50,25 60,28 L82,12 L78,42 Q86,60 78,74 Q66,90 50,90 Q34,90 22,74 Q14,60 22,42 Z", W),
               ellipse(38, 56, 5, 7, fill=INK), ellipse(62, 56, 5, 7, fill=INK),
               path("M45,70 L50,75 L55,70", stroke=INK, sw=3, fill="none"))
    elif name == "more_games":
        for x, y in ((14, 14), (54, 14), (14, 54), (54, 54)):
            sv.add(rect(x, y, 32, 32, fill=W, stroke=INK, sw=OUT, rx=8))
    elif name == "back":
        sv.add(shape("M14,50 L50,16 L50,36 L86,36 L86,64 L50,64 L50,84 Z", W))
    elif name == "play":
        sv.add(shape("M30,14 L86,50 L30,86 Z", W))
    elif name == "left":
        sv.add(shape("M70,12 L26,50 L70,88 L70,70 L48,50 L70,30 Z", W))
    elif name == "right":
        sv.add(shape("M30,12 L74,50 L30,88 L30,70 L52,50 L30,30 Z", W))
    return sv


def panel():
    """300 x 300 cream panel with a darker lip; nine-slice borders 60 px."""
    sv = Svg(300, 300)
    sv.add(rect(6, 16, 288, 278, fill=UI["panel_shade"], stroke=INK, sw=OUT, rx=44),
           rect(6, 6, 288, 274, fill=UI["panel"], stroke=INK, sw=OUT, rx=44))
    return sv


def coin():
    sv = Svg(80, 80)
    sv.add(circle(40, 42, 34, fill=P["gold_dark"], stroke=INK, sw=OUT),
           circle(40, 38, 34, fill=P["gold"], stroke=INK, sw=OUT),
           circle(40, 38, 22, fill="none", stroke=P["gold_dark"], sw=4),
           path("M32,26 L32,50 M48,26 L48,50", stroke=P["gold_light"], sw=5, fill="none"))
    return sv


def counter_frame():
    """320 x 96 ink-edged pill for counts (coins, high score); nine-slice borders 48 px."""
    sv = Svg(320, 96)
    sv.add(pill(4, 10, 312, 82, "#2A2238", stroke=INK), pill(4, 4, 312, 82, "#FFFFFF", stroke=INK))
    return sv


def lock():
    sv = Svg(90, 110)
    sv.add(path("M25,50 L25,34 Q25,10 45,10 Q65,10 65,34 L65,50", stroke=INK, sw=16, fill="none"),
           path("M25,50 L25,34 Q25,10 45,10 Q65,10 65,34 L65,50", stroke="#D3D9E4", sw=8, fill="none"),
           rect(10, 46, 70, 58, fill=P["gold"], stroke=INK, sw=OUT, rx=10),
           circle(45, 70, 8, fill=INK), rect(42, 72, 6, 18, fill=INK, rx=2))
    return sv


def tick():
    sv = Svg(90, 90)
    sv.add(circle(45, 45, 40, fill=P["green"], stroke=INK, sw=OUT),
           path("M24,46 L39,61 L67,31", stroke=INK, sw=14, fill="none"),
           path("M24,46 L39,61 L67,31", stroke="#FFFFFF", sw=7, fill="none"))
    return sv


def card(kind):
    """440 x 600 card back (drawn in the world behind the skin's figure): owned, worn, locked."""
    w, h = 440, 600
    sv = Svg(w, h)
    if kind == "locked":
        face, shade = UI["card_locked"], UI["card_locked_shade"]
    else:
        face, shade = UI["panel"], UI["panel_shade"]
    if kind == "worn":
        sv.add(rect(2, 2, w - 4, h - 4, fill=P["gold"], stroke=INK, sw=OUT, rx=52))
        m = 16
    else:
        m = 6
    sv.add(rect(m, m + 10, w - 2 * m, h - 2 * m - 10, fill=shade, stroke=INK, sw=OUT, rx=44),
           rect(m, m, w - 2 * m, h - 2 * m - 10, fill=face, stroke=INK, sw=OUT, rx=44))
    # A soft spotlight on the floor where the figure stands.
    sv.add(ellipse(w / 2, 400, 130, 26, fill=shade))
    if kind == "locked":
        # Short diagonal stripes across the floor and a lock in the corner say "not yours yet".
        for i in range(5):
            x = 70 + i * 64
            sv.add(path(f"M{x},{440} L{x+34},{372}", stroke="#D8D4F2", sw=14, fill="none"))
        sv.add(g(lock().items, transform=f"translate({m + 30} {m + 100}) scale(0.8)"))
    return sv


def logo():
    """520 x 300: a lightning bolt through a paw print; the game's name is set beside it in text."""
    sv = Svg(520, 300)
    sv.add(ellipse(260, 270, 200, 22, fill="#2A2238", opacity=0.25))
    # Paw: a big pad and four toes.
    sv.add(shape("M190,150 Q260,90 330,150 Q370,190 340,230 Q300,262 260,240 Q220,262 180,230 Q150,190 190,150 Z", P["orange"]))
    for x, y, r in ((150, 110, 30), (210, 62, 32), (310, 62, 32), (370, 110, 30)):
        sv.add(circle(x, y, r, fill=P["orange"], stroke=INK, sw=OUT))
    sv.add(shape("M282,40 L212,168 L258,168 L230,282 L318,136 L270,136 L300,40 Z", P["gold"], sw=6))
    sv.add(path("M276,62 L236,150", stroke=P["gold_light"], sw=8, fill="none"))
    return sv


def skyline(sv, rng, w, base, back, front, windows):
    """Two rows of flat buildings standing on y = base: a plain back row and a front row with
    windows (lit at random when windows["lit"] is a chance, else all)."""
    x = back["x"]
    while x < w:
        bw = rng.randint(*back["widths"])
        bh = rng.randint(*back["heights"])
        sv.add(rect(x, base - bh, bw, bh + 4, fill=back["fill"]))
        x += bw + rng.randint(*back["gaps"])
    x = front["x"]
    step_x, step_y = windows["step"]
    win_w, win_h = windows["size"]
    while x < w:
        bw = rng.randint(*front["widths"])
        bh = rng.randint(*front["heights"])
        sv.add(rect(x, base - bh, bw, bh + 4, fill=front["fill"]))
        for wy in range(base + windows["top"] - bh, base - windows["bottom"], step_y):
            for wx in range(x + windows["inset"], x + bw - 30, step_x):
                if windows["lit"] is None or rng.random() < windows["lit"]:
                    sv.add(rect(wx, wy, win_w, win_h, fill=windows["fill"]))
        x += bw + rng.randint(*front["gaps"])


def loading_backdrop():
    """2600 x 1080: a dusk sky over a quiet skyline, wide enough to cover 2.4:1 screens."""
    w, h = 2600, 1080
    sv = Svg(w, h)
    sv.defs.append(lin_grad("dusk", [(0, "#3FA9EE"), (0.6, "#8ED3F7"), (1, "#DDF4FF")]))
    sv.add(rect(0, 0, w, h, fill="url(#dusk)"))
    skyline(sv, random.Random(5), w, h - 160,
            back=dict(x=0, widths=(120, 220), heights=(160, 360), gaps=(0, 30), fill="#BCD6F0"),
            front=dict(x=-40, widths=(140, 260), heights=(80, 220), gaps=(10, 40), fill="#9FBFE4"),
            windows=dict(fill="#C7DCF3", top=20, bottom=20, step=(44, 46), size=(20, 24), inset=22, lit=None))
    sv.add(rect(0, h - 160, w, 160, fill="#CFC8DA"), rect(0, h - 160, w, 14, fill="#A89FBE"))
    return sv


def bar_frame():
    """1240 x 90 frame of the loading bar; nine-slice borders 45 px."""
    sv = Svg(1240, 90)
    sv.add(pill(4, 10, 1232, 76, "#2A2238"), pill(4, 4, 1232, 76, "#FFFFFF"))
    return sv


def bar_fill():
    """1200 x 52 fill of the loading bar, with a light stripe; clipped by the bar's mask."""
    sv = Svg(1200, 52)
    sv.add(rect(0, 0, 1200, 52, fill=P["orange"], rx=26), rect(0, 26, 1200, 26, fill=P["orange_dark"], rx=13),
           rect(20, 9, 1160, 9, fill=P["gold_light"], rx=4))
    return sv


def menu_backdrop():
    """2600 x 1080 world backdrop of the menus (26 x 10.8 units): a rooftop at sunset with the
    city behind; the hero stands on the roof's ledge, lower third of the screen."""
    w, h = 2600, 1080
    sv = Svg(w, h)
    sv.defs.append(lin_grad("sunset", [(0, "#6E7FD8"), (0.45, "#F6A6B6"), (0.8, "#FFD6A0"), (1, "#FFE9C4")]))
    sv.add(rect(0, 0, w, h, fill="url(#sunset)"))
    sv.add(circle(w * 0.62, 560, 150, fill="#FFE58A", opacity=0.85))
    skyline(sv, random.Random(9), w, h - 300,
            back=dict(x=-30, widths=(110, 200), heights=(220, 440), gaps=(0, 24), fill="#B48CC8"),
            front=dict(x=-60, widths=(150, 260), heights=(120, 280), gaps=(10, 40), fill="#8E6FAE"),
            windows=dict(fill="#FFD98A", top=20, bottom=20, step=(46, 50), size=(20, 26), inset=24, lit=0.55))
    # The roof the hero stands on, with its ledge.
    sv.add(rect(0, h - 300, w, 300, fill="#D26A4A"), rect(0, h - 312, w, 36, fill="#E9E3D6", stroke=INK, sw=OUT))
    for bx in range(0, w, 120):
        sv.add(rect(bx, h - 260 + (bx // 120 % 2) * 60, 110, 50, fill="#A84B36", rx=4))
    return sv


def build():
    for state in ("normal", "pressed", "focused", "disabled"):
        save(f"ui/button_{state}.svg", wide_button(state))
        save(f"ui/round_{state}.svg", round_button(state))
    for name in ("settings", "shop", "leaderboard", "skins", "more_games", "back", "play", "left", "right"):
        save(f"ui/icon_{name}.svg", icon(name))
    save("ui/panel.svg", panel())
    save("ui/coin.svg", coin())
    save("ui/counter_frame.svg", counter_frame())
    save("ui/lock.svg", lock())
    save("ui/tick.svg", tick())
    for kind in ("owned", "worn", "locked"):
        save(f"ui/card_{kind}.svg", card(kind))
    save("ui/logo.svg", logo())
    save("ui/loading_backdrop.svg", loading_backdrop())
    save("ui/bar_frame.svg", bar_frame())
    save("ui/bar_fill.svg", bar_fill())
    save("ui/menu_backdrop.svg", menu_backdrop())
