"""House-ad art: the hero's poses flattened into single pictures, and poster backgrounds.

The local ad network's house ads (assets/ads/ads.json) are built from the game's own art: the
backdrop rows, obstacles and pick-ups under assets/art/, and these pictures, written to
assets/ads/art/. The hero poses are the armature's animations sampled at fixed times, each slot's
piece placed by its bone as the engine would draw it.
"""
import json
import math
import os

import armature
from common import *

ADS_ART = os.path.join(ROOT, "assets", "ads", "art")

# A canvas that holds the hero in every sampled pose: his root (the point on the ground under
# him) sits at ORIGIN, one world unit is PPU pixels.
HERO_W, HERO_H = 240, 200
ORIGIN = (120, 175)

RUN_FRAMES = 6


def save_ad(name, svg):
    full = os.path.join(ADS_ART, name)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(svg.text())
    return name


def hero_pose(arm, skin, anim, t):
    svg = Svg(HERO_W, HERO_H)
    svg.add(armature.compose(arm, skin, anim, t, ORIGIN, PPU))
    return svg


def sunburst(name, inner, outer, rays=18):
    """A poster background: rays from a point a little below the centre, flat colours."""
    w, h = 1600, 900
    cx, cy = 800, 560
    svg = Svg(w, h)
    svg.add(rect(0, 0, w, h, fill=outer))
    r = 1400
    for i in range(rays):
        a0 = math.radians(i * 360 / rays)
        a1 = math.radians((i + 0.5) * 360 / rays)
        pts = [(cx, cy), (cx + r * math.cos(a0), cy + r * math.sin(a0)), (cx + r * math.cos(a1), cy + r * math.sin(a1))]
        svg.add(poly(pts, fill=inner))
    svg.add(circle(cx, cy, 230, fill=inner))
    return save_ad(name, svg)


def spotlight(name, color):
    """A soft flat disc the heroes stand on in the skins poster."""
    svg = Svg(260, 60)
    svg.add(ellipse(130, 30, 126, 26, fill=color))
    svg.add(ellipse(130, 26, 100, 16, fill="#FFFFFF", opacity=0.35))
    return save_ad(name, svg)


def build():
    with open(os.path.join(ROOT, "assets", "armatures", "Hero.json")) as f:
        arm = json.load(f)
    run = next(a for a in arm["animations"] if a["name"] == "Run")
    stride = run["duration"] / 4  # the run animation holds four strides
    for i in range(RUN_FRAMES):
        save_ad(f"hero_run_{i}.svg", hero_pose(arm, "MainCat", "Run", stride * i / RUN_FRAMES))
    jump = next(a for a in arm["animations"] if a["name"] == "Jump")
    save_ad("hero_jump.svg", hero_pose(arm, "MainCat", "Jump", jump["duration"] * 0.35))
    for skin in armature.SKIN_ORDER:
        d = __import__("hero").SKINS[skin]["dir"]
        save_ad(f"hero_idle_{d}.svg", hero_pose(arm, skin, "Idle", 0.0))
    sunburst("sunburst_gold.svg", P["gold_light"], P["gold"])
    sunburst("sunburst_blue.svg", "#8ED3F7", P["blue"])
    spotlight("spotlight.svg", P["purple_dark"])
    write_index()



# ---------------------------------------------------------------- the house-ad index
INK_HEX = INK
SKY = ("#3FA9EE", "#DDF4FF")


def L(image=None, **kw):
    """A layer: an image (assets-relative) or frames, with its fields."""
    out = {}
    if image is not None:
        out["image"] = image
    out.update(kw)
    return out


def T(text, x, y, size, **kw):
    out = {"text": text, "x": x, "y": y, "size": size}
    out.update(kw)
    return out


def street_rows(speed):
    """The game's own backdrop, scrolling: far city, near street, pavement."""
    return [
        L("art/backdrop/city_far_a.svg", x=800, y=470, height=330, scroll=speed * 0.3),
        L("art/backdrop/street_near_a.svg", x=800, y=640, height=290, scroll=speed * 0.7),
        L(rect="#CFC8DA", x=800, y=850, width=1600, height=120, scroll=speed),
        L(rect="#A89FBE", x=800, y=792, width=1600, height=8, scroll=speed),
    ]


def running_hero(x, y, height, hidden=()):
    """The run cycle as a flip-book; `hidden` lists (from, to) spans when it is not drawn."""
    frames = [f"ads/art/hero_run_{i}.svg" for i in range(RUN_FRAMES)]
    layer = L(frames=frames, fps=14, x=x, y=y, height=height)
    if hidden:
        keys = [{"t": 0, "alpha": 1}]
        for a, b in hidden:
            keys += [{"t": a - 0.01, "alpha": 1}, {"t": a, "alpha": 0}, {"t": b, "alpha": 0}, {"t": b + 0.01, "alpha": 1}]
        layer["keys"] = keys
    return layer


def jumping_hero(x, y, height, start, up=230, length=0.8):
    return L("ads/art/hero_jump.svg", x=x, y=y, height=height, **{"from": start, "to": start + length},
             keys=[{"t": start, "y": y, "ease": "out"}, {"t": start + length / 2, "y": y - up, "ease": "in"},
                   {"t": start + length, "y": y}])


def sliding(image, start, y, height, length=3.0, x0=2300, x1=-700, loop=None, **kw):
    """Slides from beyond the right edge of the widest screen to beyond the left one."""
    keys = [{"t": start, "x": x0}, {"t": start + length, "x": x1}]
    layer = L(image, x=x0, y=y, height=height, keys=keys, **{"from": start, "to": start + length}, **kw)
    if loop:
        layer["loop"] = loop
    return layer


def coin_arc(start, y, count=5, loop=None):
    out = []
    for i in range(count):
        t = start + i * 0.18
        out.append(sliding("art/pickups/coin.svg", t, y - 40 * math.sin(i / (count - 1) * math.pi), 60,
                           length=3.9, loop=loop))
    return out


def pop_in(start, scale=1.0):
    return [{"t": 0, "scale": 0}, {"t": start, "scale": 0, "ease": "out"}, {"t": start + 0.25, "scale": scale * 1.15},
            {"t": start + 0.4, "scale": scale}]


def title(text, y=110, size=104):
    return T(text, 800, y, size, color="#FFFFFF", outline=INK_HEX)


def line_on_plate(text, y, size=40, **kw):
    return T(text, 800, y, size, color=INK_HEX, plate="#FFFFFFE6", **kw)


def button(text, y=820, size=46, **kw):
    return T(text, 800, y, size, color=INK_HEX, plate=P["gold"], **kw)


def street_dash():
    layers = street_rows(260)
    layers.append(running_hero(560, 700, 250))
    for start in (0.5, 4.5):
        layers += coin_arc(start, 560, loop=8)
    layers.append(L("art/pickups/fish_golden.svg", x=1250, y=330, height=90,
                    keys=[{"t": 0, "y": 330, "rotation": -8, "ease": "inOut"}, {"t": 1, "y": 300, "rotation": 8, "ease": "inOut"},
                          {"t": 2, "y": 330, "rotation": -8}], loop=2))
    texts = [title("PawBolt"), line_on_plate("Run the rooftops. Eat every fish cracker.", 205),
             button("Play now")]
    return dict(id="street_dash", kind="interstitial", seconds=8, top=SKY[0], bottom=SKY[1], layers=layers, texts=texts)


def four_cats():
    layers = [L("ads/art/sunburst_gold.svg", x=800, y=560, width=2700,
                keys=[{"t": 0, "rotation": -6, "ease": "inOut"}, {"t": 3, "rotation": 6, "ease": "inOut"},
                      {"t": 6, "rotation": -6}])]
    skins = ["main_cat", "catpire", "hero_cat", "wendy_cat"]
    for i, d in enumerate(skins):
        x = 290 + i * 340
        layers.append(L("ads/art/spotlight.svg", x=x, y=700, width=300))
        layers.append(L(f"ads/art/hero_idle_{d}.svg", x=x, y=585, height=270, keys=pop_in(0.2 + 0.3 * i), loop=6))
    texts = [title("Four cats. One city.", y=120, size=92), line_on_plate("New skins are waiting in the shop", 225),
             button("Pick your cat")]
    return dict(id="four_cats", kind="interstitial", seconds=6, top=P["gold"], bottom=P["gold_light"], layers=layers,
                texts=texts)


def power_ups():
    layers = []
    names = [("magnet", "Magnet", "pulls the coins in"), ("shield", "Shield", "takes one hit"),
             ("boost", "Boost", "blasts through")]
    texts = [title("Power up!", y=115), button("Play now")]
    for i, (art, name, what) in enumerate(names):
        x = 400 + i * 400
        layers.append(L(rect="#FFFFFF40", x=x, y=500, width=320, height=420))
        layers.append(L(f"art/pickups/{art}.svg", x=x, y=430, height=190,
                        keys=[{"t": 0, "y": 430, "ease": "inOut"}, {"t": 0.8 + 0.2 * i, "y": 395, "ease": "inOut"},
                              {"t": 1.6 + 0.4 * i, "y": 430}], loop=1.6 + 0.4 * i))
        texts.append(T(name, x, 590, 54, color="#FFFFFF", outline=INK_HEX))
        texts.append(T(what, x, 655, 30, color=INK_HEX, plate="#FFFFFFE6"))
    return dict(id="power_ups", kind="interstitial", seconds=6, top=P["blue_dark"], bottom=P["blue_light"],
                layers=layers, texts=texts)


def rooftop_video():
    seconds = 12
    speed = 300
    layers = street_rows(speed)
    hero_x, hero_y = 520, 700
    obstacles = [(0.2, "art/obstacles/hydrant.svg", 150), (3.8, "art/obstacles/trash_bin.svg", 170),
                 (7.2, "art/obstacles/hydrant.svg", 150)]
    jumps = []
    for start, image, h in obstacles:
        # Slides in at the street's speed; the hero jumps as it reaches him.
        length = (2300 + 700) / 640
        layers.append(sliding(image, start, 797 - h / 2, h, length=length))
        arrive = start + (2300 - hero_x) / 640
        jumps.append((arrive - 0.45, arrive + 0.35))
    layers.append(running_hero(hero_x, hero_y, 250, hidden=jumps))
    for a, b in jumps:
        layers.append(jumping_hero(hero_x, hero_y, 250, a, length=b - a))
    layers += coin_arc(2.6, 430, count=6)
    layers += coin_arc(6.2, 430, count=6)
    # The end card.
    layers.append(L(rect="#2A2238D0", x=800, y=450, width=1600, height=900, scroll=1, **{"from": 10.2}))
    layers.append(L("ads/art/hero_idle_main_cat.svg", x=800, y=470, height=330, keys=pop_in(10.3), **{"from": 10.2}))
    texts = [
        line_on_plate("Jump the hydrant!", 200, **{"from": 1.2, "to": 3.4}),
        line_on_plate("Grab the coins in the air", 200, **{"from": 3.6, "to": 5.4}),
        line_on_plate("Bins too. Keep going!", 200, **{"from": 5.6, "to": 8.6}),
        line_on_plate("Almost there...", 200, **{"from": 8.8, "to": 10.2}),
        T("Keep running in PawBolt", 800, 170, 84, color="#FFFFFF", outline=INK_HEX, **{"from": 10.3}),
        T("Your reward is ready", 800, 655, 44, color=INK_HEX, plate=P["gold"], **{"from": 10.6}),
    ]
    return dict(id="rooftop_run", kind="rewarded", seconds=seconds, top=SKY[0], bottom=SKY[1], layers=layers,
                texts=texts)


def skins_video():
    seconds = 9
    layers = [L("ads/art/sunburst_blue.svg", x=800, y=560, width=2700,
                keys=[{"t": 0, "rotation": 0}, {"t": seconds, "rotation": 30}])]
    cats = [("main_cat", "The tabby"), ("catpire", "Catpire"), ("hero_cat", "Hero Cat"), ("wendy_cat", "Wendy")]
    texts = []
    for i, (d, name) in enumerate(cats):
        x = 290 + i * 340
        start = 0.4 + 1.4 * i
        layers.append(L("ads/art/spotlight.svg", x=x, y=650, width=300, **{"from": start}))
        layers.append(L(f"ads/art/hero_idle_{d}.svg", x=2300, y=535, height=270, **{"from": start},
                        keys=[{"t": start, "x": 2300, "ease": "out"}, {"t": start + 0.6, "x": x}]))
        texts.append(T(name, x, 722, 40, color="#FFFFFF", outline=INK_HEX, **{"from": start + 0.5}))
    texts.append(title("Which cat are you?", y=135, size=88))
    texts.append(T("Every skin runs, jumps and slides", 800, 235, 38, color=INK_HEX, plate="#FFFFFFE6",
                   **{"from": 6.2}))
    return dict(id="cat_parade", kind="rewarded", seconds=seconds, top=P["blue_dark"], bottom="#8ED3F7",
                layers=layers, texts=texts)


def write_index():
    index = {"ads": [street_dash(), four_cats(), power_ups(), rooftop_video(), skins_video()]}

    def fmt_num(o):
        if isinstance(o, float):
            return round(o, 3)
        if isinstance(o, dict):
            return {k: fmt_num(v) for k, v in o.items()}
        if isinstance(o, list):
            return [fmt_num(v) for v in o]
        return o

    text = armature.compact_json(fmt_num(index))
    with open(os.path.join(ROOT, "assets", "ads", "ads.json"), "w") as f:
        f.write(text + "\n")


if __name__ == "__main__":
    build()
    print("ad art written")
