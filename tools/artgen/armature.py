"""Builds the hero armature JSON, its SVG pieces, and preview composites."""
import json
import math
import re
import hero
from common import *

BONES = [
    # name, parent, x, y, rotation
    ("root", None, 0, 0, 0),
    ("body", "root", -0.02, 0.39, 0),
    ("cape", "body", 0.16, 0.13, 0),
    ("tail_base", "body", -0.27, 0.05, 142),
    ("tail_tip", "tail_base", 0.29, 0, -30),
    ("leg_back_far", "body", -0.25, -0.10, 0),
    ("leg_front_far", "body", 0.09, -0.10, 0),
    ("leg_back_near", "body", -0.17, -0.10, 0),
    ("leg_front_near", "body", 0.17, -0.10, 0),
    ("head", "body", 0.28, 0.20, 0),
    ("ear_far", "head", -0.11, 0.175, 12),
    ("ear_near", "head", 0.12, 0.18, -14),
]

# slot name, bone, rest display (draw order back to front)
SLOTS = [
    ("cape", "cape", "cape"),
    ("tail_base", "tail_base", "tail_base"),
    ("tail_tip", "tail_tip", "tail_tip"),
    ("leg_back_far", "leg_back_far", "leg_back_far"),
    ("leg_front_far", "leg_front_far", "leg_front_far"),
    ("body", "body", "body"),
    ("leg_back_near", "leg_back_near", "leg_back_near"),
    ("leg_front_near", "leg_front_near", "leg_front_near"),
    ("collar", "body", "collar"),
    ("ear_far", "ear_far", "ear_far"),
    ("ear_near", "ear_near", "ear_near"),
    ("head", "head", "head"),
    ("mask", "head", "mask"),
    ("eyes", "head", "eyes_open"),
    ("mouth", "head", "mouth_closed"),
    ("accessory", "head", "accessory"),
]

MOUTH_POINT = ("head", 0.137, -0.11)

EYES_XY = (0.015, 0.088)
MOUTH_XY = (0.137, -0.122)


def skin_pieces(skin):
    """display name -> (svg, pivot, placement dict)"""
    s = hero.SKINS[skin]
    out = {}
    out["body"] = hero.body(s) + (dict(),)
    out["head"] = hero.head(s, skin) + (dict(),)
    out["ear_near"] = hero.ear(s, False) + (dict(),)
    out["ear_far"] = hero.ear(s, True) + (dict(),)
    out["leg_front_near"] = hero.leg(s, True, False) + (dict(),)
    out["leg_front_far"] = hero.leg(s, True, True) + (dict(),)
    out["leg_back_near"] = hero.leg(s, False, False) + (dict(),)
    out["leg_back_far"] = hero.leg(s, False, True) + (dict(),)
    out["tail_base"] = hero.tail_base(s) + (dict(),)
    out["tail_tip"] = hero.tail_tip(s) + (dict(),)
    for k in ("open", "closed", "hurt", "plead"):
        out["eyes_" + k] = hero.eyes(s, k, skin) + (dict(x=EYES_XY[0], y=EYES_XY[1]),)
    for k in ("closed", "open", "sad"):
        out["mouth_" + k] = hero.mouth(s, k, skin) + (dict(x=MOUTH_XY[0], y=MOUTH_XY[1]),)
    if skin in ("Catpire", "HeroCat"):
        out["cape"] = hero.cape(s) + (dict(),)
        c = hero.collar(s, skin)
        if skin == "Catpire":
            out["collar"] = c + (dict(x=0.13, y=0.12, rotation=10),)
        else:
            out["collar"] = c + (dict(x=0.27, y=-0.05),)
    if skin == "HeroCat":
        out["mask"] = hero.mask(s) + (dict(x=0.005, y=0.08),)
    if skin == "WendyCat":
        out["accessory"] = hero.bow(s) + (dict(x=-0.02, y=0.215, rotation=12),)
    return out


EMPTY_DISPLAYS = ("cape", "collar", "mask", "accessory")

# ---------------------------------------------------------------- animations
REST = {b[0]: b for b in BONES}


def run_cycle_pose(phase):
    """Gallop pose at phase 0..1 of one stride (control poses, eased)."""
    # control poses at 0, .25, .5, .75
    ctrl = {
        "front": [48, 0, -46, 6],
        "back": [-44, 12, 46, -10],
        "body_y": [0.015, 0.0, 0.045, 0.0],
        "body_r": [0, -3, 3, 1],
        "head_r": [0, 3, -3, -1],
        "head_y": [0.0, -0.012, 0.0, 0.008],
        "tail": [-6, 4, 10, 0],
        "tail_tip": [8, -4, -12, 0],
        "ear": [10, 14, 6, 10],
        "cape": [-28, -22, -34, -24],
    }
    def ev(vals, ph):
        ph = ph % 1.0
        i = int(ph * 4) % 4
        f = ph * 4 - int(ph * 4)
        a, b = vals[i], vals[(i + 1) % 4]
        e = (1 - math.cos(math.pi * f)) / 2
        return a + (b - a) * e
    return ev, ctrl


def run_animation(strides=4, stride=0.4, step=0.05):
    ev, c = run_cycle_pose(0)
    keys = []
    n = int(round(strides * stride / step))
    for k in range(n + 1):
        t = k * step
        ph = (t / stride)
        pose = {
            "body": dict(y=ev(c["body_y"], ph), r=ev(c["body_r"], ph)),
            "leg_front_near": dict(r=ev(c["front"], ph)),
            "leg_front_far": dict(r=ev(c["front"], ph - 0.125)),
            "leg_back_near": dict(r=ev(c["back"], ph)),
            "leg_back_far": dict(r=ev(c["back"], ph - 0.125)),
            "head": dict(r=ev(c["head_r"], ph), y=ev(c["head_y"], ph)),
            "tail_base": dict(r=ev(c["tail"], ph - 0.1)),
            "tail_tip": dict(r=ev(c["tail_tip"], ph - 0.2)),
            "ear_near": dict(r=ev(c["ear"], ph - 0.1)),
            "ear_far": dict(r=ev(c["ear"], ph - 0.15)),
            "cape": dict(r=ev(c["cape"], ph - 0.1)),
        }
        keys.append((round(t, 4), pose, "linear"))
    dur = strides * stride
    display = [(0, "eyes", "eyes_open"), (1.4, "eyes", "eyes_closed"), (1.5, "eyes", "eyes_open"),
               (0, "mouth", "mouth_closed")]
    return dict(name="Run", duration=dur, playTimes=0, keys=keys, display=display)


def run_pose0():
    ev, c = run_cycle_pose(0)
    return run_animation()["keys"][0][1]


SLIDE = {
    "body": dict(y=-0.13, r=-3),
    "leg_front_near": dict(r=80),
    "leg_front_far": dict(r=77),
    "leg_back_near": dict(r=-80),
    "leg_back_far": dict(r=-74),
    "head": dict(x=-0.03, y=-0.1, r=-6),
    "ear_near": dict(r=38),
    "ear_far": dict(r=34),
    "tail_base": dict(r=24),
    "tail_tip": dict(r=45),
    "cape": dict(r=-42),
}


def offset_pose(base, **deltas):
    out = {b: dict(v) for b, v in base.items()}
    for key, val in deltas.items():
        bone, ch = key.rsplit("__", 1)
        out.setdefault(bone, {})
        out[bone][ch] = out[bone].get(ch, 0) + val
    return out


def slide_in():
    return dict(name="Slide_in", duration=0.15, playTimes=1,
                keys=[(0, run_pose0(), "easeOutQuad"), (0.15, SLIDE, "linear")],
                display=[(0, "eyes", "eyes_open"), (0, "mouth", "mouth_closed")])


def slide_loop():
    keys = []
    jit = [(0.0, 0, 0), (0.1, 1, 1), (0.2, 0, -1), (0.3, -1, 1)]
    for rep in range(3):
        for t, a, b in jit:
            tt = round(rep * 0.4 + t, 3)
            p = offset_pose(SLIDE, body__y=0.006 * a, leg_front_near__r=3 * b, leg_front_far__r=-3 * b,
                            leg_back_near__r=-3 * a, leg_back_far__r=3 * a, tail_tip__r=7 * b,
                            ear_near__r=3 * a, ear_far__r=-2 * a, cape__r=6 * b, head__r=1 * a)
            keys.append((tt, p, "easeInOutSine"))
    keys.append((1.2, SLIDE, "linear"))
    return dict(name="Slide_in_action", duration=1.2, playTimes=0, keys=keys,
                display=[(0, "eyes", "eyes_open"), (0.85, "eyes", "eyes_closed"), (0.95, "eyes", "eyes_open"),
                         (0, "mouth", "mouth_closed")])


def slide_out():
    return dict(name="Slide_out", duration=0.2, playTimes=1,
                keys=[(0, SLIDE, "easeOutQuad"), (0.2, run_pose0(), "linear")],
                display=[(0, "eyes", "eyes_open"), (0, "mouth", "mouth_closed")])


def jump():
    takeoff = {
        "body": dict(y=0.02, r=14),
        "leg_front_near": dict(r=40), "leg_front_far": dict(r=30),
        "leg_back_near": dict(r=-58), "leg_back_far": dict(r=-50),
        "head": dict(r=-6),
        "tail_base": dict(r=16), "tail_tip": dict(r=20),
        "ear_near": dict(r=18), "ear_far": dict(r=16),
        "cape": dict(r=-40),
    }
    tuck = {
        "body": dict(y=0.06, r=6),
        "leg_front_near": dict(r=-75), "leg_front_far": dict(r=-68),
        "leg_back_near": dict(r=78), "leg_back_far": dict(r=70),
        "head": dict(r=-4, y=-0.02),
        "tail_base": dict(r=-28), "tail_tip": dict(r=-35),
        "ear_near": dict(r=8), "ear_far": dict(r=6),
        "cape": dict(r=-30),
    }
    tuck2 = offset_pose(tuck, body__r=-4, tail_tip__r=10, leg_front_near__r=5, leg_back_near__r=-5, cape__r=8)
    land = {
        "body": dict(y=0.0, r=-6),
        "leg_front_near": dict(r=22), "leg_front_far": dict(r=14),
        "leg_back_near": dict(r=8), "leg_back_far": dict(r=2),
        "head": dict(r=4),
        "tail_base": dict(r=6), "tail_tip": dict(r=-10),
        "ear_near": dict(r=-4), "ear_far": dict(r=-2),
        "cape": dict(r=-55),
    }
    keys = [(0, takeoff, "easeOutQuad"), (0.14, tuck, "easeInOutSine"), (0.36, tuck2, "easeInOutSine"),
            (0.56, land, "linear"), (0.6, land, "linear")]
    return dict(name="Jump", duration=0.6, playTimes=1, keys=keys,
                display=[(0, "eyes", "eyes_open"), (0, "mouth", "mouth_open"), (0.3, "mouth", "mouth_closed")])


def idle():
    base = {}
    b2 = {"body": dict(y=0.008), "head": dict(r=2, y=0.004), "tail_base": dict(r=10), "tail_tip": dict(r=18),
          "cape": dict(r=-3)}
    twitch = offset_pose(b2, ear_near__r=14)
    keys = [(0, base, "easeInOutSine"), (1.2, b2, "easeInOutSine"), (1.55, b2, "easeOutQuad"),
            (1.62, twitch, "easeInQuad"), (1.7, b2, "easeInOutSine"), (2.4, base, "linear")]
    return dict(name="Idle", duration=2.4, playTimes=0, keys=keys,
                display=[(0, "eyes", "eyes_open"), (0.9, "eyes", "eyes_closed"), (1.02, "eyes", "eyes_open"),
                         (0, "mouth", "mouth_closed")])


def hit():
    impact = {
        "body": dict(x=-0.1, y=0.06, r=20),
        "head": dict(x=-0.02, y=0.02, r=12),
        "leg_front_near": dict(r=52), "leg_front_far": dict(r=44),
        "leg_back_near": dict(r=24), "leg_back_far": dict(r=16),
        "tail_base": dict(r=-25, sx=1.22, sy=1.22), "tail_tip": dict(r=-22),
        "ear_near": dict(r=42), "ear_far": dict(r=38),
        "cape": dict(r=-18),
    }
    over = offset_pose(impact, body__x=0.02, body__r=-6, head__r=-4, leg_front_near__r=-10, ear_near__r=-6)
    settle = {
        "body": dict(x=-0.02, y=0.0, r=-4),
        "head": dict(r=-3),
        "leg_front_near": dict(r=8), "leg_front_far": dict(r=4),
        "leg_back_near": dict(r=-6), "leg_back_far": dict(r=-8),
        "tail_base": dict(r=-6, sx=1.08, sy=1.08), "tail_tip": dict(r=-6),
        "ear_near": dict(r=12), "ear_far": dict(r=10),
        "cape": dict(r=-10),
    }
    keys = [(0, {}, "easeOutCubic"), (0.06, impact, "easeOutQuad"), (0.2, over, "easeInOutSine"),
            (0.36, settle, "easeInOutSine"), (0.5, run_pose0(), "linear")]
    return dict(name="Hit_action", duration=0.5, playTimes=1, keys=keys,
                display=[(0, "eyes", "eyes_hurt"), (0, "mouth", "mouth_open"), (0.34, "eyes", "eyes_open"),
                         (0.34, "mouth", "mouth_closed")])


def save_me():
    sit = {
        "body": dict(x=-0.04, y=0.0, r=55),
        "head": dict(r=-50, x=-0.02, y=-0.01),
        "leg_back_near": dict(r=21), "leg_back_far": dict(r=24),
        "leg_front_near": dict(r=72), "leg_front_far": dict(r=62),
        "tail_base": dict(r=-42), "tail_tip": dict(r=-70),
        "ear_near": dict(r=30), "ear_far": dict(r=26),
        "cape": dict(r=-44),
    }
    keys = []
    for i, t in enumerate((0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4)):
        a = 1 if i % 2 else -1
        tilt = math.sin(2 * math.pi * t / 1.6)
        p = offset_pose(sit, leg_front_near__r=10 * a, leg_front_far__r=10 * a, head__r=7 * tilt,
                        body__y=0.006 * (1 if i % 2 else 0), tail_tip__r=14 * tilt, ear_near__r=-4 * tilt,
                        ear_far__r=-3 * tilt)
        keys.append((t, p, "easeInOutSine"))
    keys.append((1.6, keys[0][1], "linear"))
    return dict(name="Save_me", duration=1.6, playTimes=0, keys=keys,
                display=[(0, "eyes", "eyes_plead"), (1.2, "eyes", "eyes_closed"), (1.3, "eyes", "eyes_plead"),
                         (0, "mouth", "mouth_sad")])


ANIMS = [run_animation, jump, slide_in, slide_loop, slide_out, idle, hit, save_me]


def anim_json(a):
    bones = {}
    bone_names = [b[0] for b in BONES]
    used = set()
    for _, pose, _ in a["keys"]:
        used.update(pose.keys())
    for bn in bone_names:
        if bn not in used:
            continue
        tr, ro, sc = [], [], []
        has_t = has_r = has_s = False
        for t, pose, ease in a["keys"]:
            v = pose.get(bn, {})
            x, y, r = v.get("x", 0), v.get("y", 0), v.get("r", 0)
            sx, sy = v.get("sx", 1), v.get("sy", 1)
            has_t |= abs(x) > 1e-9 or abs(y) > 1e-9
            has_r |= abs(r) > 1e-9
            has_s |= abs(sx - 1) > 1e-9 or abs(sy - 1) > 1e-9
            e = {} if ease == "linear" else {"ease": ease}
            tr.append(dict(time=round(t, 4), x=round(x, 4), y=round(y, 4), **e))
            ro.append(dict(time=round(t, 4), value=round(r, 3), **e))
            sc.append(dict(time=round(t, 4), x=round(sx, 4), y=round(sy, 4), **e))
        entry = {}
        if has_t:
            entry["translate"] = tr
        if has_r:
            entry["rotate"] = ro
        if has_s:
            entry["scale"] = sc
        if entry:
            bones[bn] = entry
    slots = {}
    for t, slot, disp in sorted(a["display"], key=lambda d: d[0]):
        slots.setdefault(slot, {"display": []})["display"].append(dict(time=t, value=disp))
    return dict(name=a["name"], duration=a["duration"], playTimes=a["playTimes"], bones=bones, slots=slots)


def display_entry(rel_img, pivot, place):
    e = {"image": rel_img}
    for k in ("x", "y", "rotation"):
        if place.get(k):
            e[k] = place[k]
    if abs(pivot[0] - 0.5) > 1e-6:
        e["pivotX"] = round(pivot[0], 4)
    if abs(pivot[1] - 0.5) > 1e-6:
        e["pivotY"] = round(pivot[1], 4)
    return e


SKIN_ORDER = ["MainCat", "Catpire", "HeroCat", "WendyCat"]


def build():
    empty_svg, empty_pivot = hero.empty()
    save("hero/common/empty.svg", empty_svg)
    skins_json = {}
    all_pieces = {}
    for skin in SKIN_ORDER:
        pieces = skin_pieces(skin)
        d = hero.SKINS[skin]["dir"]
        entries = {}
        for name, (svg, pivot, place) in pieces.items():
            rel = f"hero/{d}/{name}.svg"
            save(rel, svg)
            entries[name] = display_entry(rel, pivot, place)
        for name in EMPTY_DISPLAYS:
            if name not in entries:
                entries[name] = {"image": "hero/common/empty.svg"}
        all_pieces[skin] = (pieces, entries)
        skins_json[skin] = entries
    default = skins_json["MainCat"]
    out_skins = {"default": default, "MainCat": {}}
    for skin in SKIN_ORDER[1:]:
        out_skins[skin] = skins_json[skin]
    bones = []
    for name, parent, x, y, r in BONES:
        b = {"name": name}
        if parent:
            b["parent"] = parent
        if x:
            b["x"] = x
        if y:
            b["y"] = y
        if r:
            b["rotation"] = r
        bones.append(b)
    slots = [{"name": n, "bone": b, "display": d} for n, b, d in SLOTS]
    arm = {
        "name": "Hero",
        "pixelsPerUnit": PPU,
        "bones": bones,
        "slots": slots,
        "skins": out_skins,
        "points": [{"name": "mouth", "bone": MOUTH_POINT[0], "x": MOUTH_POINT[1], "y": MOUTH_POINT[2]}],
        "animations": [anim_json(f()) for f in ANIMS],
    }
    os.makedirs(os.path.join(ROOT, "assets", "armatures"), exist_ok=True)
    txt = json.dumps(arm, indent=2)
    # keep key lists compact: one key per line
    txt = compact_json(arm)
    with open(os.path.join(ROOT, "assets", "armatures", "Hero.json"), "w") as f:
        f.write(txt)
    return arm


def compact_json(obj, indent=0):
    sp = "  " * indent
    if isinstance(obj, dict):
        if all(not isinstance(v, (dict, list)) for v in obj.values()):
            return json.dumps(obj, separators=(", ", ": "))
        items = [f'{sp}  {json.dumps(k)}: {compact_json(v, indent + 1)}' for k, v in obj.items()]
        return "{\n" + ",\n".join(items) + f"\n{sp}}}"
    if isinstance(obj, list):
        if not obj:
            return "[]"
        if all(not isinstance(v, (dict, list)) for v in obj):
            return json.dumps(obj)
        items = [f"{sp}  {compact_json(v, indent + 1)}" for v in obj]
        return "[\n" + ",\n".join(items) + f"\n{sp}]"
    return json.dumps(obj)


# ---------------------------------------------------------------- evaluation
def mat_mul(a, b):
    # 2x3 affine [a b c d e f] as x' = a x + c y + e, y' = b x + d y + f
    return [a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5]]


def trs(x, y, rdeg, sx=1, sy=1):
    r = math.radians(rdeg)
    c, s = math.cos(r), math.sin(r)
    return [c * sx, s * sx, -s * sy, c * sy, x, y]


EASES = {
    "linear": lambda t: t,
    "easeInQuad": lambda t: t * t, "easeOutQuad": lambda t: 1 - (1 - t) ** 2,
    "easeInOutQuad": lambda t: 2 * t * t if t < 0.5 else 1 - (-2 * t + 2) ** 2 / 2,
    "easeInCubic": lambda t: t ** 3, "easeOutCubic": lambda t: 1 - (1 - t) ** 3,
    "easeInOutCubic": lambda t: 4 * t ** 3 if t < 0.5 else 1 - (-2 * t + 2) ** 3 / 2,
    "easeInSine": lambda t: 1 - math.cos(t * math.pi / 2), "easeOutSine": lambda t: math.sin(t * math.pi / 2),
    "easeInOutSine": lambda t: -(math.cos(math.pi * t) - 1) / 2,
}


def sample(keys, t, fields, default):
    if not keys:
        return default
    if t <= keys[0]["time"]:
        return [keys[0].get(f, d) for f, d in zip(fields, default)]
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t < b["time"]:
            f = (t - a["time"]) / (b["time"] - a["time"])
            e = EASES[a.get("ease", "linear")](f)
            return [a.get(k, d) + (b.get(k, d) - a.get(k, d)) * e for k, d in zip(fields, default)]
    return [keys[-1].get(f, d) for f, d in zip(fields, default)]


def evaluate(arm, anim_name, t):
    """World matrices of bones and the current display of each slot."""
    anim = next((a for a in arm["animations"] if a["name"] == anim_name), None) if anim_name else None
    world = {}
    for b in arm["bones"]:
        x, y, r = b.get("x", 0), b.get("y", 0), b.get("rotation", 0)
        sx, sy = b.get("scaleX", 1), b.get("scaleY", 1)
        if anim and b["name"] in anim["bones"]:
            tr = anim["bones"][b["name"]]
            dx, dy = sample(tr.get("translate", []), t, ("x", "y"), (0, 0))
            (dr,) = sample(tr.get("rotate", []), t, ("value",), (0,))
            ksx, ksy = sample(tr.get("scale", []), t, ("x", "y"), (1, 1))
            x, y, r, sx, sy = x + dx, y + dy, r + dr, sx * ksx, sy * ksy
        m = trs(x, y, r, sx, sy)
        if b.get("parent"):
            m = mat_mul(world[b["parent"]], m)
        world[b["name"]] = m
    displays = {}
    for s in arm["slots"]:
        d = s.get("display")
        if anim and s["name"] in anim.get("slots", {}):
            keys = anim["slots"][s["name"]].get("display", [])
            for k in keys:
                if k["time"] <= t + 1e-9:
                    d = k["value"]
        displays[s["name"]] = d
    return world, displays


def svg_size(rel):
    txt = open(os.path.join(ART, rel)).read()
    w = float(re.search(r'width="([\d.]+)"', txt).group(1))
    h = float(re.search(r'height="([\d.]+)"', txt).group(1))
    inner = re.search(r"<svg[^>]*>(.*)</svg>", txt, re.S).group(1)
    return w, h, inner


def compose(arm, skin, anim_name, t, origin_px, scale, idprefix="p"):
    """SVG group drawing the armature with its root at origin_px (preview canvas), scale px per unit."""
    world, displays = evaluate(arm, anim_name, t)
    skins = arm["skins"]
    out = []
    for s in arm["slots"]:
        dn = displays[s["name"]]
        if dn is None:
            continue
        entry = skins.get(skin, {}).get(dn) or skins["default"][dn]
        w, h, inner = svg_size(entry["image"])
        W, H = w / arm["pixelsPerUnit"], h / arm["pixelsPerUnit"]
        px, py = entry.get("pivotX", 0.5), entry.get("pivotY", 0.5)
        place = trs(entry.get("x", 0), entry.get("y", 0), entry.get("rotation", 0), entry.get("scaleX", 1), entry.get("scaleY", 1))
        # image px -> image-local world units (y up, pivot at origin)
        img = [1 / arm["pixelsPerUnit"], 0, 0, -1 / arm["pixelsPerUnit"], -px * W, H - py * H]
        m = mat_mul(world[s["bone"]], mat_mul(place, img))
        # world -> preview canvas
        view = [scale, 0, 0, -scale, origin_px[0], origin_px[1]]
        m = mat_mul(view, m)
        # gradients ids unique per piece
        out.append(f'<g transform="matrix({" ".join(f"{v:.5f}" for v in m)})">{inner}</g>')
    return "\n".join(out)


def point_world(arm, anim_name, t, name="mouth"):
    world, _ = evaluate(arm, anim_name, t)
    p = next(p for p in arm["points"] if p["name"] == name)
    m = world[p["bone"]]
    return (m[0] * p["x"] + m[2] * p["y"] + m[4], m[1] * p["x"] + m[3] * p["y"] + m[5])
