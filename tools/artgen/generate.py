#!/usr/bin/env python3
"""Writes every SVG under assets/art/ (the interface art under assets/art/ui/), the hero armature
assets/armatures/Hero.json, the intro comic (assets/art/comic/) and the house-ad pictures under
assets/ads/art/ and the
catalogue's game icons under assets/cloud/catalogue/.

Run it after changing a drawing or an animation here: python3 tools/artgen/generate.py
Then check the result with python3 tools/artgen/validate.py.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ads  # noqa: E402
import armature  # noqa: E402
import backdrop  # noqa: E402
import catalogue  # noqa: E402
import comic  # noqa: E402
import hud  # noqa: E402
import leaderboard  # noqa: E402
import props  # noqa: E402
import screens  # noqa: E402
import ui  # noqa: E402

if __name__ == "__main__":
    props.build()
    backdrop.build()
    hud.build()
    armature.build()
    ui.build()
    leaderboard.build()
    screens.build()
    comic.build()
    ads.build()
    catalogue.build()
    print("art written")
