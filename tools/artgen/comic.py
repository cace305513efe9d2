"""The intro comic (assets/art/comic/panel1..5.svg, 560 x 420 each): how the cat hero sets off
on his run. Part one: asleep on a roof at night, a thief runs past with the city's golden fish,
the hero wakes. Part two: he leaps down the rooftops, then runs along the street after the coins.
Drawn in the run's style: flat colours, ink outlines, the main skin's fur. The captions are the
engine's text under each picture."""
import math

from common import INK, OUT, P, Svg, circle, ellipse, g, lin_grad, path, poly, rect, save, star_points
from hero import SKINS

W, H = 560, 420
CAT = SKINS["MainCat"]


def frame(sv):
    """The panel's white border with an ink edge, drawn last; the corners outside its rounding
    take the comic page's colour, so nothing of the picture shows past the border."""
    r = 20
    for cx, cy, sx, sy in ((0, 0, 1, 1), (W, 0, -1, 1), (0, H, 1, -1), (W, H, -1, -1)):
        sv.add(path(f"M{cx},{cy} L{cx + sx * r},{cy} A{r},{r} 0 0 {0 if sx * sy > 0 else 1} {cx},{cy + sy * r} Z",
                    fill="#2A2238"))
    sv.add(rect(6, 6, W - 12, H - 12, fill="none", stroke="#FFFFFF", sw=12, rx=18),
           rect(2, 2, W - 4, H - 4, fill="none", stroke=INK, sw=OUT, rx=20))


def night_sky(sv, gid):
    sv.defs.append(lin_grad(gid, [(0, "#1F2A5C"), (0.7, "#46509A"), (1, "#7A6FB8")]))
    sv.add(rect(0, 0, W, H, fill=f"url(#{gid})", rx=20))
    for x, y, r in ((60, 50, 3), (150, 90, 2), (230, 40, 3), (330, 70, 2), (470, 110, 3), (520, 40, 2), (400, 30, 2)):
        sv.add(circle(x, y, r, fill="#FFF6C8"))
    sv.add(circle(440, 80, 40, fill="#FFF1B8", stroke=INK, sw=3), circle(456, 70, 34, fill="#27326B"))


def dusk_sky(sv, gid):
    sv.defs.append(lin_grad(gid, [(0, "#3FA9EE"), (0.6, "#F6A6B6"), (1, "#FFD6A0")]))
    sv.add(rect(0, 0, W, H, fill=f"url(#{gid})", rx=20))


def skyline(sv, base, colour, window, seed):
    x = 0
    k = seed
    while x < W:
        bw = 70 + (k * 37) % 60
        bh = 80 + (k * 53) % 120
        sv.add(rect(x, base - bh, bw, bh + 2, fill=colour))
        for wy in range(int(base - bh + 16), int(base - 20), 34):
            for wx in range(x + 12, x + bw - 18, 26):
                if (wx + wy + k) % 3:
                    sv.add(rect(wx, wy, 12, 16, fill=window))
        x += bw + 6
        k += 1


def roof(sv, top, colour="#D26A4A"):
    sv.add(rect(0, top, W, H - top, fill=colour), rect(0, top - 10, W, 24, fill="#E9E3D6", stroke=INK, sw=OUT))


def cat(x, y, s=1.0, pose="stand", flip=False):
    """The hero seen from the side, facing right (left when flipped); (x, y) is between his feet."""
    f = CAT
    items = []
    if pose == "sleep":
        # Curled up: a round body, the tail wrapped round, the head resting with closed eyes.
        items += [path("M-70,-8 C-90,-60 40,-80 66,-30 C80,0 40,8 0,8 C-40,8 -66,6 -70,-8 Z", fill=f["fur"], stroke=INK, sw=OUT),
                  path("M-66,-4 C-80,18 40,22 70,-6", stroke=INK, sw=14, fill="none"),
                  path("M-66,-4 C-80,18 40,22 70,-6", stroke=f["fur"], sw=7, fill="none")]
        for sx in (-30, -6, 18):
            items.append(path(f"M{sx},-62 Q{sx + 6},-46 {sx + 2},-34", stroke=f["stripe"], sw=7, fill="none"))
        items += [circle(48, -30, 30, fill=f["fur"], stroke=INK, sw=OUT),
                  poly([(26, -48), (30, -76), (48, -58)], fill=f["fur"], stroke=INK, sw=OUT),
                  poly([(54, -58), (72, -74), (74, -44)], fill=f["fur"], stroke=INK, sw=OUT),
                  path("M40,-30 Q46,-24 52,-30 M60,-30 Q66,-24 72,-30", stroke=INK, sw=3, fill="none"),
                  ellipse(56, -18, 10, 6, fill=f["cream"])]
    else:
        run = pose in ("run", "leap")
        # Tail.
        tail = "M-44,-52 C-80,-60 -90,-100 -70,-118" if not run else "M-44,-52 C-80,-56 -104,-66 -120,-90"
        items += [path(tail, stroke=INK, sw=16, fill="none"), path(tail, stroke=f["fur"], sw=9, fill="none")]
        # Legs: standing straight, or stretched fore and aft in the run.
        legs = ([(-34, -30, -36, 0), (-16, -30, -14, 0), (18, -30, 16, 0), (34, -30, 36, 0)] if not run else
                [(-34, -34, -70, -14), (-18, -34, -48, -4), (20, -34, 52, -8), (34, -34, 72, -24)])
        for x1, y1, x2, y2 in legs:
            items += [path(f"M{x1},{y1} L{x2},{y2}", stroke=INK, sw=20, fill="none"),
                      path(f"M{x1},{y1} L{x2},{y2}", stroke=f["fur"], sw=12, fill="none")]
        # Body, belly and stripes.
        items += [path("M-50,-50 C-50,-76 40,-80 50,-56 C58,-34 40,-26 0,-26 C-40,-26 -52,-32 -50,-50 Z",
                       fill=f["fur"], stroke=INK, sw=OUT),
                  path("M-30,-30 C-10,-24 30,-24 44,-36 C30,-32 -10,-32 -30,-30 Z", fill=f["cream"])]
        for sx in (-30, -12, 6):
            items.append(path(f"M{sx},-72 Q{sx + 6},-58 {sx + 2},-48", stroke=f["stripe"], sw=7, fill="none"))
        # Head.
        hx, hy = 54, -84
        awake = pose in ("alert", "run", "leap")
        items += [poly([(hx - 22, hy - 20), (hx - 20, hy - 54), (hx - 2, hy - 30)], fill=f["fur"], stroke=INK, sw=OUT),
                  poly([(hx + 6, hy - 30), (hx + 26, hy - 52), (hx + 28, hy - 16)], fill=f["fur"], stroke=INK, sw=OUT),
                  poly([(hx - 17, hy - 26), (hx - 16, hy - 44), (hx - 6, hy - 30)], fill=f["inner_ear"]),
                  circle(hx, hy, 34, fill=f["fur"], stroke=INK, sw=OUT),
                  ellipse(hx + 14, hy + 14, 16, 11, fill=f["cream"]),
                  ellipse(hx + 26, hy + 8, 5, 4, fill=f["nose"], stroke=INK, sw=2)]
        if awake:
            items += [ellipse(hx + 2, hy - 6, 9, 11, fill="#FFFFFF", stroke=INK, sw=3),
                      ellipse(hx + 22, hy - 6, 8, 10, fill="#FFFFFF", stroke=INK, sw=3),
                      ellipse(hx + 5, hy - 5, 5, 7, fill=f["iris"]), ellipse(hx + 24, hy - 5, 4, 6, fill=f["iris"]),
                      circle(hx + 6, hy - 5, 3, fill=INK), circle(hx + 25, hy - 5, 2.5, fill=INK)]
            if pose == "alert":
                items += [path(f"M{hx - 40},{hy - 40} l-10,-8 M{hx - 34},{hy - 50} l-6,-12 M{hx + 40},{hy - 46} l8,-10",
                               stroke="#FFFFFF", sw=5, fill="none")]
        else:
            items += [path(f"M{hx - 6},{hy - 6} q8,6 16,0 M{hx + 16},{hy - 6} q7,6 14,0", stroke=INK, sw=3, fill="none")]
    transform = f"translate({x} {y}) scale({-s if flip else s} {s})"
    return g(items, transform=transform)


def thief(x, y, s=1.0):
    """A masked raccoon running right with a golden fish under his arm."""
    items = [path("M-46,-40 C-80,-44 -96,-30 -104,-10", stroke=INK, sw=18, fill="none"),
             path("M-46,-40 C-80,-44 -96,-30 -104,-10", stroke=P["grey"], sw=10, fill="none"),
             path("M-74,-40 l4,12 M-90,-30 l8,8", stroke=INK, sw=5, fill="none")]
    for x1, y1, x2, y2 in ((-26, -26, -54, -2), (-10, -26, -28, 0), (14, -26, 40, -4), (26, -26, 56, -18)):
        items += [path(f"M{x1},{y1} L{x2},{y2}", stroke=INK, sw=18, fill="none"),
                  path(f"M{x1},{y1} L{x2},{y2}", stroke=P["grey_dark"], sw=10, fill="none")]
    items += [ellipse(0, -44, 50, 26, fill=P["grey"], stroke=INK, sw=OUT),
              circle(48, -70, 28, fill=P["grey"], stroke=INK, sw=OUT),
              poly([(30, -90), (34, -112), (48, -96)], fill=P["grey"], stroke=INK, sw=OUT),
              rect(28, -80, 46, 16, fill=INK, rx=8),
              circle(42, -72, 4, fill="#FFFFFF"), circle(62, -72, 4, fill="#FFFFFF"),
              ellipse(72, -60, 6, 4, fill=INK)]
    # The fish.
    items += [path("M-20,-62 C0,-80 40,-76 44,-58 C40,-40 0,-40 -20,-54 L-36,-44 L-34,-72 Z", fill=P["gold"],
                   stroke=INK, sw=OUT),
              circle(30, -60, 3, fill=INK), path("M6,-70 q6,10 0,18", stroke=P["gold_dark"], sw=4, fill="none")]
    return g(items, transform=f"translate({x} {y}) scale({s})")


def speed_lines(sv, x0, x1, ys, colour="#FFFFFF"):
    for y in ys:
        sv.add(path(f"M{x0},{y} L{x1},{y}", stroke=colour, sw=5, fill="none", opacity=0.8))


def panel1():
    sv = Svg(W, H)
    night_sky(sv, "sky1")
    skyline(sv, 300, "#2F3670", "#FFD98A", 1)
    roof(sv, 300)
    sv.add(cat(250, 296, 1.2, "sleep"))
    for i, (x, y) in enumerate(((330, 180), (356, 150), (388, 124))):
        sv.add(path(f"M{x},{y} l{14 + 4 * i},0 l{-14 - 4 * i},{14 + 4 * i} l{14 + 4 * i},0", stroke="#FFFFFF", sw=4,
                    fill="none"))
    frame(sv)
    return sv


def panel2():
    sv = Svg(W, H)
    night_sky(sv, "sky2")
    skyline(sv, 300, "#2F3670", "#FFD98A", 4)
    roof(sv, 300)
    speed_lines(sv, 40, 210, (200, 230, 262))
    sv.add(thief(330, 300, 1.4))
    sv.add(poly(star_points(400, 160, 30, 14), fill="#FFF1B8", stroke=INK, sw=3))
    frame(sv)
    return sv


def panel3():
    sv = Svg(W, H)
    sv.defs.append(lin_grad("burst3", [(0, "#FFE58A"), (1, "#FF9A3D")]))
    sv.add(rect(0, 0, W, H, fill="url(#burst3)", rx=20))
    for i in range(16):
        sv.add(path(f"M280,210 L{280 + 420 * math.cos(i * 0.3927):.0f},"
                    f"{210 + 420 * math.sin(i * 0.3927):.0f}", stroke="#FFF1D6", sw=18, fill="none",
                    opacity=0.6))
    sv.add(cat(250, 390, 2.4, "alert"))
    frame(sv)
    return sv


def panel4():
    sv = Svg(W, H)
    dusk_sky(sv, "sky4")
    skyline(sv, 330, "#B48CC8", "#FFD98A", 7)
    sv.add(rect(0, 250, 200, 170, fill="#D26A4A"), rect(0, 240, 200, 22, fill="#E9E3D6", stroke=INK, sw=OUT))
    sv.add(rect(360, 320, 200, 100, fill="#D26A4A"), rect(360, 310, 200, 22, fill="#E9E3D6", stroke=INK, sw=OUT))
    sv.add(path("M130,236 Q270,60 420,300", stroke="#FFFFFF", sw=6, fill="none", stroke_dasharray="14 12"))
    sv.add(cat(280, 200, 1.2, "leap"))
    frame(sv)
    return sv


def panel5():
    sv = Svg(W, H)
    dusk_sky(sv, "sky5")
    skyline(sv, 310, "#8E6FAE", "#FFD98A", 11)
    sv.add(rect(0, 310, W, 110, fill=P["asphalt"]), rect(0, 306, W, 12, fill="#CFC8DA"))
    for x in range(20, W, 110):
        sv.add(rect(x, 370, 60, 10, fill="#FFFFFF", rx=4))
    speed_lines(sv, 20, 150, (240, 270, 296))
    sv.add(cat(230, 350, 1.25, "run"))
    for i, x in enumerate((380, 440, 500)):
        sv.add(circle(x, 230 - 16 * (i % 2), 20, fill=P["gold"], stroke=INK, sw=OUT),
               path(f"M{x - 5},{222 - 16 * (i % 2)} l0,16 M{x + 5},{222 - 16 * (i % 2)} l0,16", stroke=P["gold_light"],
                    sw=4, fill="none"))
    frame(sv)
    return sv


def build():
    for i, make in enumerate((panel1, panel2, panel3, panel4, panel5), start=1):
        save(f"comic/panel{i}.svg", make())
