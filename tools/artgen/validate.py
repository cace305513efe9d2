import json, os, re, sys
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "assets", "art")
EASES = {"linear"} | {f"ease{a}{b}" for a in ("In", "Out", "InOut") for b in ("Quad", "Cubic", "Quart", "Sine", "Expo")}
def check(path):
    errs = []
    a = json.load(open(path))
    bones = {}
    roots = 0
    for b in a["bones"]:
        if b["name"] in bones: errs.append(f"dup bone {b['name']}")
        if "parent" in b:
            if b["parent"] not in bones: errs.append(f"bone {b['name']}: parent {b['parent']} not listed earlier")
        else: roots += 1
        bones[b["name"]] = b
    if roots != 1: errs.append(f"{roots} roots")
    slots = {}
    for s in a["slots"]:
        if s["name"] in slots: errs.append(f"dup slot {s['name']}")
        if s["bone"] not in bones: errs.append(f"slot {s['name']}: no bone {s['bone']}")
        slots[s["name"]] = s
    skins = a["skins"]
    if "default" not in skins: errs.append("no default skin")
    names = set(skins["default"])
    for sk, entries in skins.items():
        for dn, e in entries.items():
            if sk != "default" and dn not in names: errs.append(f"skin {sk}: display {dn} not in default")
            img = os.path.join(ART, e["image"])
            if not os.path.isfile(img): errs.append(f"skin {sk}: {dn}: missing image {e['image']}")
            for k in ("pivotX", "pivotY"):
                if k in e and not (0 <= e[k] <= 1): errs.append(f"{sk}/{dn}: {k} out of 0..1")
    for s in slots.values():
        if s.get("display") is not None and s["display"] not in names: errs.append(f"slot {s['name']}: display {s['display']} unknown")
        if "color" in s and not re.fullmatch(r"#[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?", s["color"]): errs.append("bad color")
    for p in a.get("points", []):
        if p["bone"] not in bones: errs.append(f"point {p['name']}: no bone")
    want = ["Run", "Jump", "Slide_in", "Slide_in_action", "Slide_out", "Idle", "Hit_action", "Save_me"]
    got = [an["name"] for an in a["animations"]]
    if sorted(got) != sorted(want): errs.append(f"animations {got}")
    for an in a["animations"]:
        d = an["duration"]
        if d <= 0: errs.append(f"{an['name']}: duration")
        def keys_ok(kind, ks):
            last = -1
            for k in ks:
                if k["time"] < last: errs.append(f"{an['name']} {kind}: keys out of order")
                if not (0 <= k["time"] <= d + 1e-9): errs.append(f"{an['name']} {kind}: key {k['time']} outside 0..{d}")
                if k.get("ease", "linear") not in EASES: errs.append(f"{an['name']} {kind}: ease {k.get('ease')}")
                last = k["time"]
        for bn, tracks in an.get("bones", {}).items():
            if bn not in bones: errs.append(f"{an['name']}: bone {bn}: no such bone")
            for tk, ks in tracks.items():
                if tk not in ("translate", "rotate", "scale"): errs.append(f"{an['name']}: {bn}: track {tk}")
                keys_ok(f"{bn}.{tk}", ks)
        for sn, tracks in an.get("slots", {}).items():
            if sn not in slots: errs.append(f"{an['name']}: slot {sn}: no such slot")
            for tk, ks in tracks.items():
                keys_ok(f"{sn}.{tk}", ks)
                if tk == "display":
                    for k in ks:
                        if k["value"] is not None and k["value"] not in names: errs.append(f"{an['name']}: display {k['value']} unknown")
    # every image referenced must be under assets/art; every hero svg must be referenced
    used = {e["image"] for ent in skins.values() for e in ent.values()}
    on_disk = {os.path.relpath(os.path.join(dp, f), ART) for dp, _, fs in os.walk(os.path.join(ART, "hero")) for f in fs}
    for f in sorted(on_disk - used): errs.append(f"unused hero image {f}")
    return a, errs
a, errs = check(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "armatures", "Hero.json"))
print("\n".join(errs) or "OK: no problems")
for an in a["animations"]:
    nb = sum(len(k) for t in an["bones"].values() for k in t.values())
    print(f"{an['name']:16s} duration {an['duration']:<5} playTimes {an['playTimes']}  bone keys {nb}")
print("skins:", list(a["skins"]))
