#!/usr/bin/env python3
"""The icons of the maker's game catalogue (assets/cloud/catalogue.json), one 256 x 256 tile per
game in the game's own flat style: a rounded tile in the game's colour with the ink outline, and
the game's mascot on it. PawBolt's own entry reuses the application icon.

Writes assets/cloud/catalogue/<id>.svg. Owl Orchard's icon is also shipped as a PNG (the catalogue
serves both kinds); render it after changing the owl with
  build/dev/tools/pawbolt_iconpng assets/cloud/catalogue/owl-orchard.svg 256 assets/cloud/catalogue/owl-orchard.png
Run: python3 tools/artgen/catalogue.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import icons  # noqa: E402
from common import ROOT, INK, P, Svg, circle, ellipse, g, lin_grad, path, poly, rect, shape, fmt  # noqa: E402

OUT_DIR = os.path.join(ROOT, "assets", "cloud", "catalogue")
SIZE = 256


def tile(sv, gid, top, bottom):
    sv.defs.append(lin_grad(gid, [(0, top), (1, bottom)]))
    sv.add(rect(8, 8, SIZE - 16, SIZE - 16, fill=f"url(#{gid})", stroke=INK, sw=8, rx=52))


def eye(cx, cy, r=9):
    return [circle(cx, cy, r, fill=P["white"], stroke=INK, sw=3),
            circle(cx + r * 0.25, cy + r * 0.1, r * 0.5, fill=INK),
            circle(cx + r * 0.05, cy - r * 0.2, r * 0.18, fill=P["white"])]


def moonmoth():
    sv = Svg(SIZE, SIZE)
    tile(sv, "night", "#3B3F86", "#1E1F4D")
    sv.add(circle(178, 78, 46, fill="#FFF3B8"), circle(164, 66, 10, fill="#F2E08A"),
           circle(192, 96, 7, fill="#F2E08A"))
    for x, y in ((48, 60), (70, 196), (214, 170), (120, 40)):
        sv.add(circle(x, y, 3.5, fill="#FFF3B8"))
    wing = "M128 132 C 84 70, 38 92, 46 138 C 52 172, 96 170, 128 146 Z"
    sv.add(shape(wing, "#C9A6FF"), shape(wing, "#C9A6FF", transform="translate(256,0) scale(-1,1)"))
    low = "M128 146 C 96 160, 70 196, 96 208 C 116 216, 126 186, 128 160 Z"
    sv.add(shape(low, "#9B6BE0"), shape(low, "#9B6BE0", transform="translate(256,0) scale(-1,1)"))
    sv.add(circle(78, 124, 11, fill="#FFE58A", stroke=INK, sw=3),
           circle(178, 124, 11, fill="#FFE58A", stroke=INK, sw=3))
    sv.add(shape("M116 112 C 116 96, 140 96, 140 112 L 136 184 C 134 196, 122 196, 120 184 Z", "#F6E3A6"))
    sv.add(path("M122 102 C 112 80, 100 74, 92 76", stroke=INK, sw=4),
           path("M134 102 C 144 80, 156 74, 164 76", stroke=INK, sw=4))
    sv.add(eye(121, 118, 6), eye(135, 118, 6))
    return sv


def snailmail():
    sv = Svg(SIZE, SIZE)
    tile(sv, "meadow", "#B4EB8A", "#3F9A3A")
    sv.add(rect(12, 196, SIZE - 24, 44, fill="#2F7A33", rx=14, opacity=0.6))
    sv.add(shape("M40 200 C 40 176, 70 168, 96 170 L 200 170 C 214 170, 222 186, 214 200 Z", "#F2B8B8"))
    sv.add(shape("M188 172 C 188 130, 200 110, 214 112 C 228 114, 228 140, 212 172 Z", "#F2B8B8"))
    sv.add(path("M206 116 L 196 84", stroke=INK, sw=4), path("M218 118 L 222 86", stroke=INK, sw=4),
           circle(196, 82, 7, fill=P["white"], stroke=INK, sw=3), circle(222, 84, 7, fill=P["white"], stroke=INK, sw=3),
           circle(197, 83, 3, fill=INK), circle(223, 85, 3, fill=INK))
    # The shell is an envelope: the snail carries the post.
    sv.add(rect(62, 90, 120, 84, fill=P["white"], stroke=INK, sw=4, rx=10))
    sv.add(path("M64 94 L 122 140 L 180 94", stroke=INK, sw=4))
    sv.add(circle(122, 140, 13, fill=P["red"], stroke=INK, sw=3))
    sv.add(path("M34 120 L 54 120 M 26 140 L 52 140 M 36 160 L 54 160", stroke="#FFFFFF", sw=6))
    return sv


def kettle_kraken():
    sv = Svg(SIZE, SIZE)
    tile(sv, "sea", "#5FE3E8", "#1F8A76")
    for x, y, r in ((56, 70, 10), (74, 48, 6), (206, 206, 8)):
        sv.add(circle(x, y, r, fill="#FFFFFF", opacity=0.5))
    tent = "M96 170 C 70 180, 64 214, 44 206 C 60 222, 88 210, 108 184 Z"
    sv.add(shape(tent, "#FF6FA8"), shape(tent, "#FF6FA8", transform="translate(256,0) scale(-1,1)"))
    sv.add(shape("M118 180 C 114 206, 128 222, 118 232 C 140 226, 142 204, 138 180 Z", "#FF6FA8"))
    sv.add(shape("M70 120 C 70 84, 186 84, 186 120 L 192 176 C 192 196, 64 196, 64 176 Z", "#FFC93C"))
    sv.add(shape("M186 128 C 214 128, 222 150, 196 166", "none", sw=10),
           path("M70 124 C 44 118, 40 96, 30 88", stroke=INK, sw=10, fill="none"))
    sv.add(shape("M96 90 C 100 72, 156 72, 160 90 Z", "#E79A1E"), circle(128, 68, 10, fill="#E79A1E", stroke=INK, sw=4))
    sv.add(eye(108, 132, 11), eye(148, 132, 11))
    sv.add(path("M112 160 C 120 168, 136 168, 144 160", stroke=INK, sw=4))
    return sv


def puddle_pilot():
    sv = Svg(SIZE, SIZE)
    tile(sv, "rain", "#A8DCFF", "#2A72C8")
    for x in (40, 84, 128, 172, 216):
        sv.add(path(f"M{x} 30 L {x - 6} 48", stroke="#FFFFFF", sw=4, opacity=0.7))
    sv.add(ellipse(128, 206, 96, 22, fill="#3FA7F0", stroke=INK, sw=4))
    sv.add(shape("M40 160 L 216 160 L 184 196 L 72 196 Z", P["white"]))
    sv.add(shape("M128 60 L 128 160 L 70 160 Z", "#F2F5FA"), path("M128 60 L 128 160", stroke=INK, sw=4))
    sv.add(circle(164, 124, 30, fill="#FFD23F", stroke=INK, sw=4))
    sv.add(shape("M188 122 L 214 128 L 188 136 Z", "#FF9A3D"))
    sv.add(eye(172, 116, 7))
    sv.add(shape("M140 150 C 150 136, 178 136, 186 150 Z", "#FFD23F"))
    return sv


def owl_orchard():
    sv = Svg(SIZE, SIZE)
    tile(sv, "dusk", "#FFB36B", "#E0702A")
    sv.add(shape("M24 184 C 90 170, 170 176, 232 164 L 232 182 C 170 194, 90 188, 24 200 Z", "#9A6236"))
    for x, y in ((50, 170), (214, 156)):
        sv.add(circle(x, y + 22, 14, fill=P["red"], stroke=INK, sw=4), path(f"M{x} {y + 8} L {x + 4} {y}", stroke=INK, sw=3))
    sv.add(shape("M78 180 C 70 120, 80 70, 128 66 C 176 70, 186 120, 178 180 Z", "#C98D55"))
    sv.add(shape("M92 74 L 84 44 L 112 66 Z", "#C98D55"), shape("M164 74 L 172 44 L 144 66 Z", "#C98D55"))
    sv.add(shape("M96 176 C 92 140, 104 120, 128 120 C 152 120, 164 140, 160 176 Z", "#FFE8C6"))
    sv.add(circle(106, 102, 22, fill="#FFF1D6", stroke=INK, sw=4), circle(150, 102, 22, fill="#FFF1D6", stroke=INK, sw=4))
    sv.add(circle(108, 104, 10, fill=INK), circle(148, 104, 10, fill=INK),
           circle(104, 99, 3.5, fill=P["white"]), circle(144, 99, 3.5, fill=P["white"]))
    sv.add(shape("M120 120 L 136 120 L 128 134 Z", "#FFC93C"))
    for x in (112, 128, 144):
        sv.add(path(f"M{x - 6} {150 + (x % 3)} C {x - 2} 156, {x + 2} 156, {x + 6} {150 + (x % 3)}", stroke="#C98D55", sw=3))
    sv.add(path("M110 182 L 106 192 M 118 182 L 118 194 M 140 182 L 140 194 M 148 182 L 152 192", stroke="#FF9A3D", sw=5))
    return sv


def biscuit_burrow():
    sv = Svg(SIZE, SIZE)
    tile(sv, "field", "#FFB3D0", "#FF6FA8")
    sv.add(ellipse(128, 196, 84, 26, fill="#6E4224", stroke=INK, sw=4))
    sv.add(shape("M96 86 C 86 40, 100 24, 110 30 C 120 38, 116 70, 114 92 Z", P["white"]),
           shape("M160 86 C 170 40, 156 24, 146 30 C 136 38, 140 70, 142 92 Z", P["white"]))
    sv.add(path("M104 44 C 100 60, 104 76, 108 86", stroke="#FFB3D0", sw=7),
           path("M152 44 C 156 60, 152 76, 148 86", stroke="#FFB3D0", sw=7))
    sv.add(shape("M72 196 C 66 120, 96 84, 128 84 C 160 84, 190 120, 184 196 Z", P["white"]))
    sv.add(eye(110, 132, 9), eye(146, 132, 9))
    sv.add(ellipse(128, 152, 7, 5, fill="#FF6FA8", stroke=INK, sw=2.5))
    sv.add(circle(96, 154, 8, fill="#FFC2D6"), circle(160, 154, 8, fill="#FFC2D6"))
    sv.add(circle(128, 184, 26, fill="#E9B46A", stroke=INK, sw=4))
    for x, y in ((118, 176), (136, 180), (126, 192), (140, 192)):
        sv.add(circle(x, y, 3.5, fill="#9A6236"))
    return sv


def lantern_lizard():
    sv = Svg(SIZE, SIZE)
    tile(sv, "cave", "#6E45B5", "#2A2238")
    sv.defs.append('<radialGradient id="glow" cx="50%" cy="50%" r="50%">'
                   '<stop offset="0" stop-color="#FFE14D" stop-opacity="0.8"/>'
                   '<stop offset="1" stop-color="#FFE14D" stop-opacity="0"/></radialGradient>')
    sv.add(circle(170, 110, 70, fill="url(#glow)"))
    sv.add(shape("M40 196 C 60 150, 110 140, 150 160 C 180 176, 210 200, 226 218 C 190 204, 150 200, 120 204 Z", "#6CCB4E"))
    sv.add(shape("M52 190 C 40 176, 44 150, 70 140 C 100 130, 118 150, 110 172 Z", "#6CCB4E"))
    sv.add(eye(74, 152, 10))
    sv.add(path("M46 172 C 56 178, 70 178, 80 172", stroke=INK, sw=3))
    for x, y in ((130, 168), (160, 180), (100, 184)):
        sv.add(circle(x, y, 6, fill="#B4EB8A"))
    sv.add(path("M150 160 L 166 132", stroke=INK, sw=5))
    sv.add(path("M170 70 L 170 84", stroke=INK, sw=4))
    sv.add(rect(150, 84, 40, 52, fill="#FFE14D", stroke=INK, sw=4, rx=8))
    sv.add(rect(146, 80, 48, 10, fill="#9A6236", stroke=INK, sw=4, rx=4),
           rect(146, 132, 48, 10, fill="#9A6236", stroke=INK, sw=4, rx=4))
    sv.add(ellipse(170, 112, 7, 12, fill="#FF8A2B"))
    return sv


def pawbolt():
    sv = Svg(SIZE, SIZE)
    sv.defs.append(lin_grad("sky", [(0, "#7FD0FF"), (1, P["blue_dark"])]))
    sv.add(rect(8, 8, SIZE - 16, SIZE - 16, fill="url(#sky)", stroke=INK, sw=8, rx=52))
    sv.add(rect(12, 200, SIZE - 24, 40, fill=P["asphalt"], rx=12, opacity=0.8))
    sv.add(icons.cracker(212, 56, 16))
    sv.add(g(icons.head_group(), transform="translate(29,66) scale(3)"))
    return sv


GAMES = {
    "moonmoth-glide": moonmoth,
    "snailmail-sprint": snailmail,
    "kettle-kraken": kettle_kraken,
    "puddle-pilot": puddle_pilot,
    "owl-orchard": owl_orchard,
    "biscuit-burrow": biscuit_burrow,
    "lantern-lizard": lantern_lizard,
    "pawbolt": pawbolt,
}


def build():
    os.makedirs(OUT_DIR, exist_ok=True)
    for name, draw in GAMES.items():
        with open(os.path.join(OUT_DIR, name + ".svg"), "w") as f:
            f.write(draw().text())
    return OUT_DIR


if __name__ == "__main__":
    print("catalogue icons written to", os.path.relpath(build(), ROOT))
