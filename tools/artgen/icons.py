#!/usr/bin/env python3
"""The application icon: the hero's head (the orange tabby skin), drawn from the same pieces the
armature shows, on a rounded sky-blue tile with a golden cracker.

Writes dist/icons/com.zorv.pawbolt.svg; the build renders the PNG sizes of the icon theme from it
(tools/iconpng). Run it after changing the hero's head: python3 tools/artgen/icons.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import hero  # noqa: E402
from common import ROOT, INK, P, Svg, circle, g, lin_grad, rect, fmt  # noqa: E402

ICON = os.path.join(ROOT, "dist", "icons", "com.zorv.pawbolt.svg")
SIZE = 256

# Where the armature puts the pieces on the head, in the head's canvas pixels (y down): the head's
# pivot is (30, 30); the eyes, mouth and ears hang from it at their armature offsets
# (tools/artgen/armature.py: EYES_XY, MOUTH_XY and the ear bones), 100 px to the world unit.
HEAD_PIVOT = (30.0, 30.0)


def placed(piece, pivot_px, at, rotate=0.0):
    """A piece's drawing with its pivot (px from its top-left) put at `at` in head pixels."""
    sv, _ = piece
    x, y = at
    px, py = pivot_px
    transform = f"translate({fmt(x)},{fmt(y)}) rotate({fmt(rotate)}) translate({fmt(-px)},{fmt(-py)})"
    return g(sv.inner(), transform=transform)


def head_group(skin="MainCat"):
    s = hero.SKINS[skin]
    hx, hy = HEAD_PIVOT
    parts = []
    # Ears first (behind the head); their pivots are near their bottoms: (0.5, 0.12) from below.
    ear_pivot = (13.0, 30.0 * (1 - 0.12))
    parts.append(placed(hero.ear(s, True), ear_pivot, (hx - 11, hy - 17.5), rotate=-12))
    parts.append(placed(hero.ear(s, False), ear_pivot, (hx + 12, hy - 18), rotate=14))
    head_svg, _ = hero.head(s, skin)
    parts.append(head_svg.inner())
    parts.append(placed(hero.eyes(s, "open", skin), (23.0, 15.0), (hx + 1.5, hy - 8.8)))
    parts.append(placed(hero.mouth(s, "closed", skin), (11.0, 8.0), (hx + 13.7, hy + 12.2)))
    return parts


def cracker(cx, cy, r):
    """A small golden fish cracker, as the pick-ups show."""
    return [
        circle(cx, cy, r, fill=P["gold"], stroke=INK, sw=5),
        circle(cx - r * 0.3, cy - r * 0.3, r * 0.28, fill=P["gold_light"]),
    ]


def build():
    sv = Svg(SIZE, SIZE)
    sv.defs.append(lin_grad("sky", [(0, "#7FD0FF"), (1, P["blue_dark"])]))
    sv.add(rect(8, 8, SIZE - 16, SIZE - 16, fill="url(#sky)", stroke=INK, sw=8, rx=52))
    # The street the hero runs on, low on the tile.
    sv.add(rect(12, 200, SIZE - 24, 40, fill=P["asphalt"], rx=12, opacity=0.8))
    sv.add(cracker(212, 56, 16))
    # The head with its ears spans about 50 x 64 head pixels (from 8 to 58 across, from -14 to
    # 50 down): three times that sits in the middle of the tile.
    scale = 3.0
    sv.add(g(head_group(), transform=f"translate(29,66) scale({fmt(scale)})"))
    os.makedirs(os.path.dirname(ICON), exist_ok=True)
    with open(ICON, "w") as f:
        f.write(sv.text())
    return ICON


if __name__ == "__main__":
    print("icon written to", os.path.relpath(build(), ROOT))
