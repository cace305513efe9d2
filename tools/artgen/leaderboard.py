"""The leaderboard's art (assets/art/ui/leaderboard_*.svg): a row's frame and the player's own
highlight, the three medals, the first place's sparkle and the hero's picture in each skin.

The pictures are the hero's rest pose composed from the armature (assets/armatures/Hero.json) and
the skins' part drawings, so they always match the figure the game animates. Run after the hero
art: `python3 tools/artgen/leaderboard.py` (generate.py runs it too)."""
import json
import math
import os
import re

from common import ART, INK, OUT, P, Svg, circle, path, poly, rect, save, star_points

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SKINS = {"main_cat": "MainCat", "catpire": "Catpire", "hero_cat": "HeroCat", "wendy_cat": "WendyCat"}


def mul(a, b):
    """2D affine matrices as (a, b, c, d, e, f): x' = a x + c y + e, y' = b x + d y + f."""
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


def trs(x=0.0, y=0.0, rotation=0.0, sx=1.0, sy=1.0):
    r = math.radians(rotation)
    c, s = math.cos(r), math.sin(r)
    return (c * sx, s * sx, -s * sy, c * sy, x, y)


def apply(m, x, y):
    return (m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5])


def read_svg(rel):
    with open(os.path.join(ART, rel)) as f:
        text = f.read()
    head = re.match(r'\s*<svg[^>]*width="([\d.]+)"[^>]*height="([\d.]+)"[^>]*>', text)
    inner = text[head.end():text.rindex("</svg>")]
    return float(head.group(1)), float(head.group(2)), inner


def rest_pose(skin):
    """[(matrix, width, height, inner svg)] of the skin's rest pose, back to front, in pixels with
    y up (the armature's frame)."""
    with open(os.path.join(ROOT, "assets", "armatures", "Hero.json")) as f:
        arm = json.load(f)
    ppu = arm["pixelsPerUnit"]
    world = {}
    for bone in arm["bones"]:
        local = trs(bone.get("x", 0) * ppu, bone.get("y", 0) * ppu, bone.get("rotation", 0),
                    bone.get("scaleX", 1), bone.get("scaleY", 1))
        parent = bone.get("parent")
        world[bone["name"]] = mul(world[parent], local) if parent else local
    pieces = dict(arm["skins"]["default"])
    pieces.update(arm["skins"][skin])
    out = []
    for slot in arm["slots"]:
        display = slot.get("display")
        if not display:
            continue
        piece = pieces[display]
        if piece["image"].endswith("empty.svg"):
            continue
        w, h, inner = read_svg(piece["image"])
        px, py = piece.get("pivotX", 0.5), piece.get("pivotY", 0.5)
        place = trs(piece.get("x", 0) * ppu, piece.get("y", 0) * ppu, piece.get("rotation", 0),
                    piece.get("scaleX", 1), piece.get("scaleY", 1))
        # Image pixels (y down) to the piece's frame (y up, pivot at the origin).
        image = (1, 0, 0, -1, -px * w, h * (1 - py))
        out.append((mul(mul(world[slot["bone"]], place), image), w, h, inner))
    return out


def portrait(folder):
    """220 x 180: the hero in the skin, standing in its rest pose, on a light round badge."""
    W, H = 220, 180
    sv = Svg(W, H)
    sv.add(circle(W / 2, H / 2 + 4, 84, fill="#2A2238"), circle(W / 2, H / 2, 84, fill="#DCEBFF", stroke=INK, sw=OUT))
    pose = rest_pose(SKINS[folder])
    xs, ys = [], []
    for m, w, h, _ in pose:
        for cx, cy in ((0, 0), (w, 0), (0, h), (w, h)):
            x, y = apply(m, cx, cy)
            xs.append(x)
            ys.append(y)
    bw, bh = max(xs) - min(xs), max(ys) - min(ys)
    scale = min((W - 16) / bw, (H - 14) / bh)
    # Into the picture: flipped to y down, scaled to fit, centred.
    fit = (scale, 0, 0, -scale, W / 2 - scale * (min(xs) + max(xs)) / 2, H / 2 + scale * (min(ys) + max(ys)) / 2)
    for m, w, h, inner in pose:
        a, b, c, d, e, f = mul(fit, m)
        sv.add(f'<g transform="matrix({a:.4f} {b:.4f} {c:.4f} {d:.4f} {e:.2f} {f:.2f})">{inner}</g>')
    return sv


def medal(kind):
    """120 x 120: a round medal on a ribbon; gold, silver or bronze."""
    face, dark, light = {
        "gold": (P["gold"], P["gold_dark"], P["gold_light"]),
        "silver": ("#DDE3EC", "#9AA3B5", "#FFFFFF"),
        "bronze": ("#E39A62", "#B0643A", "#F6C7A2"),
    }[kind]
    sv = Svg(120, 120)
    sv.add(poly([(34, 4), (54, 4), (66, 50), (46, 50)], fill=P["red"], stroke=INK, sw=OUT),
           poly([(86, 4), (66, 4), (54, 50), (74, 50)], fill=P["blue"], stroke=INK, sw=OUT),
           circle(60, 78, 36, fill=dark, stroke=INK, sw=OUT),
           circle(60, 74, 36, fill=face, stroke=INK, sw=OUT),
           circle(60, 74, 25, fill="none", stroke=dark, sw=4),
           poly(star_points(60, 74, 16, 7), fill=light, stroke=dark, sw=2.5))
    return sv


def row(own):
    """300 x 110: a row's frame (white) or the player's own row (gold); nine-slice borders 40 px."""
    face, edge = ("#FFE58A", P["gold_dark"]) if own else ("#FFFFFF", "#D9CBB2")
    sv = Svg(300, 110)
    sv.add(rect(4, 10, 292, 96, fill=edge, stroke=INK, sw=OUT, rx=36),
           rect(4, 4, 292, 96, fill=face, stroke=INK, sw=OUT, rx=36))
    return sv


def sparkle():
    """60 x 60: a four-pointed white star with a gold edge."""
    sv = Svg(60, 60)
    sv.add(path("M30,2 Q34,26 58,30 Q34,34 30,58 Q26,34 2,30 Q26,26 30,2 Z", fill="#FFFFFF",
                stroke=P["gold_dark"], sw=3))
    return sv


def icon_ink():
    """120 x 120: the leaderboard's podium in ink, for the notices on the cream panel."""
    sv = Svg(120, 120)
    sv.add(rect(10, 62, 32, 46, fill=P["grey_light"], stroke=INK, sw=OUT, rx=4),
           rect(44, 40, 32, 68, fill=P["gold"], stroke=INK, sw=OUT, rx=4),
           rect(78, 74, 32, 34, fill="#E39A62", stroke=INK, sw=OUT, rx=4),
           poly(star_points(60, 22, 14, 6), fill=P["gold"], stroke=INK, sw=3))
    return sv


def build():
    for folder in SKINS:
        save(f"ui/leaderboard_{folder}.svg", portrait(folder))
    for kind in ("gold", "silver", "bronze"):
        save(f"ui/leaderboard_medal_{kind}.svg", medal(kind))
    save("ui/leaderboard_row.svg", row(False))
    save("ui/leaderboard_row_own.svg", row(True))
    save("ui/leaderboard_sparkle.svg", sparkle())
    save("ui/icon_leaderboard_ink.svg", icon_ink())


if __name__ == "__main__":
    build()
    print("leaderboard art written")
