"""Platforms, obstacles, pick-ups, effects and the intro truck."""
import math
import random
from common import *

SIZES = {}  # rel path -> (w px, h px, pivot, note)


def put(rel, sv, pivot=(0.5, 0.5), note=""):
    save(rel, sv)
    SIZES[rel] = (sv.w, sv.h, pivot, note)


# ------------------------------------------------------------------ platforms
def static_platform(n):
    w, h = 300 * n, 150
    sv = Svg(w, h)
    x0, x1, top = 2, w - 2, 2
    body = f"M{x0},{top+10} Q{x0},{top} {x0+10},{top} L{x1-10},{top} Q{x1},{top} {x1},{top+10} L{x1},{h-22} Q{x1},{h-2} {x1-20},{h-2} L{x0+20},{h-2} Q{x0},{h-2} {x0},{h-22} Z"
    sv.add(path(body, fill=P["brick"]))
    # brick courses
    rng = random.Random(n * 7)
    y = 40
    row = 0
    while y < h - 24:
        sv.add(line(x0 + 2, y, x1 - 2, y, stroke=P["brick_dark"], sw=3))
        off = 0 if row % 2 == 0 else 30
        bx = off + 30
        while bx < x1 - 10:
            yb = min(y + 22, h - 22)
            sv.add(line(bx, y + 2, bx, yb - 2, stroke=P["brick_dark"], sw=3))
            bx += 60
        # a few lighter bricks
        for _ in range(n * 2):
            bx = off + 60 * rng.randrange(0, 5 * n) + 4
            if bx + 52 < x1 - 6:
                sv.add(rect(bx, y + 4, 52, 15, fill="#E07F5C", rx=3))
        y += 22
        row += 1
    # shadow under the cap
    sv.add(rect(x0 + 2, top + 30, w - 8, 8, fill=P["brick_dark"], opacity=0.55))
    # bottom shade
    sv.add(path(f"M{x0+2},{h-28} L{x1-2},{h-28} L{x1-2},{h-22} Q{x1-2},{h-4} {x1-20},{h-4} L{x0+20},{h-4} Q{x0+2},{h-4} {x0+2},{h-22} Z",
                fill="#8E3D2C"))
    sv.add(path(body, stroke=INK))
    # pavement cap (overhangs nothing: the walking surface is the image's top edge)
    cap = f"M{x0},{top+8} Q{x0},{top} {x0+8},{top} L{x1-8},{top} Q{x1},{top} {x1},{top+8} L{x1},{top+26} Q{x1},{top+32} {x1-6},{top+32} L{x0+6},{top+32} Q{x0},{top+32} {x0},{top+26} Z"
    sv.add(path(cap, fill="#E9E3D6"))
    sv.add(rect(x0 + 4, top + 22, w - 12, 7, fill="#CFC6B4"))
    sv.add(rect(x0 + 10, top + 6, w - 24, 4, fill="#FFFFFF", opacity=0.6, rx=2))
    for sx in range(75, w - 20, 75):
        sv.add(line(sx, top + 4, sx, top + 29, stroke="#BDB3A0", sw=3))
    sv.add(path(cap, stroke=INK))
    return sv


def moving_platform(n):
    w, h = 300 * n, 60
    sv = Svg(w, h)
    outline = f"M4,2 L{w-4},2 Q{w-2},2 {w-2},6 L{w-2},40 Q{w-2},44 {w-8},46 L{w-30},58 L30,58 L8,46 Q2,44 2,40 L2,6 Q2,2 6,2 Z"
    sv.add(path(outline, fill=P["blue"]))
    sv.add(path(f"M8,46 L{w-8},46 L{w-30},58 L30,58 Z", fill=P["blue_dark"]))
    # top plate with hazard ends
    sv.add(rect(2, 2, w - 4, 18, fill="#FFD23F"))
    stripe_w = 60
    for sx in (2, w - 2 - stripe_w):
        for k in range(-1, 5):
            x = sx + k * 16
            pts = [(x, 20), (x + 8, 20), (x + 16, 2), (x + 8, 2)]
            pts = [(min(max(px, sx), sx + stripe_w), py) for px, py in pts]
            sv.add(poly(pts, fill=INK))
    sv.add(line(4, 20, w - 4, 20, stroke=INK, sw=3))
    sv.add(rect(10, 6, w - 20, 3, fill="#FFFFFF", opacity=0.55, rx=1.5))
    # rivets and panel seams
    for rx_ in range(40, w - 20, 60):
        sv.add(circle(rx_, 33, 4, fill="#7CC6FF", stroke=INK, sw=2))
    for sx in range(150, w - 50, 150):
        sv.add(line(sx, 22, sx, 44, stroke=P["blue_dark"], sw=3))
    sv.add(path(outline, stroke=INK))
    return sv


def ferry_platform(n):
    w, h = 300 * n, 96
    sv = Svg(w, h)
    hull = f"M4,22 L{w-4},22 L{w-24},64 Q{w-28},70 {w-36},70 L36,70 Q28,70 24,64 Z"
    # thrusters
    nthr = 2 * n
    for i in range(nthr):
        cx = w * (i + 0.5) / nthr
        sv.add(path(f"M{cx-18},68 L{cx+18},68 L{cx+12},84 L{cx-12},84 Z", fill=P["steel"], stroke=INK))
        sv.add(ellipse(cx, 89, 10, 5, fill=P["cyan"], opacity=0.9))
        sv.add(ellipse(cx, 88, 5, 2.5, fill="#FFFFFF"))
    sv.add(path(hull, fill=P["teal"]))
    sv.add(path(f"M12,38 L{w-12},38 L{w-16},46 L16,46 Z", fill="#FFFFFF", opacity=0.9))
    sv.add(path(f"M30,62 L{w-30},62 L{w-34},68 L34,68 Z", fill="#1F8A76"))
    for px_ in range(60, w - 40, 100):
        sv.add(circle(px_, 54, 5, fill="#BFF5EA", stroke=INK, sw=2))
    sv.add(path(hull, stroke=INK))
    # deck planks
    deck = f"M2,6 Q2,2 6,2 L{w-6},2 Q{w-2},2 {w-2},6 L{w-2},20 Q{w-2},24 {w-6},24 L6,24 Q2,24 2,20 Z"
    sv.add(path(deck, fill=P["brown_light"]))
    sv.add(rect(4, 16, w - 8, 6, fill=P["brown"]))
    for px_ in range(50, w - 10, 50):
        sv.add(line(px_, 4, px_, 22, stroke=P["brown"], sw=2.5))
    sv.add(rect(8, 5, w - 16, 3, fill="#FFFFFF", opacity=0.5, rx=1.5))
    sv.add(path(deck, stroke=INK))
    return sv


def falling_platform(cracked):
    w, h = 300, 76
    sv = Svg(w, h)
    if not cracked:
        outline = "M4,10 Q4,2 12,2 L288,2 Q296,2 296,10 L296,30 L284,52 L262,60 L246,72 L224,62 L196,68 L170,60 L140,70 L112,60 L84,68 L62,60 L38,66 L16,52 L4,30 Z"
    else:
        outline = "M4,10 Q4,2 12,2 L140,2 L146,14 L152,2 L288,2 Q296,2 296,10 L296,30 L284,52 L262,60 L246,72 L224,62 L196,68 L170,60 L150,66 L140,70 L112,60 L84,68 L62,60 L38,66 L16,52 L4,30 Z"
    sv.add(path(outline, fill="#D7B07A"))
    sv.add(path("M8,26 L292,26 L282,48 L262,55 L246,64 L224,55 L196,60 L170,53 L140,62 L112,53 L84,60 L62,53 L38,58 L18,46 Z",
                fill="#B98C55"))
    sv.add(rect(6, 4, 288, 14, fill="#EBCB94", rx=6))
    sv.add(rect(12, 6, 276, 3, fill="#FFFFFF", opacity=0.55, rx=1.5))
    for x, y, r in ((52, 38, 5), (118, 44, 4), (210, 40, 5), (262, 34, 3.5), (170, 36, 3)):
        sv.add(circle(x, y, r, fill="#A47A45"))
    if cracked:
        sv.add(polyline([(146, 14), (138, 30), (150, 44), (142, 62)], sw=3))
        sv.add(polyline([(60, 4), (70, 22), (62, 34)], sw=2.5))
        sv.add(polyline([(236, 4), (228, 18), (240, 30), (234, 46)], sw=2.5))
        sv.add(polyline([(138, 30), (120, 36)], sw=2.5))
        # crumbs falling off the underside
        for x, y, s in ((100, 71, 4), (196, 73, 3.5), (250, 74, 3)):
            sv.add(rect(x, y - s, s * 1.6, s * 1.4, fill="#B98C55", stroke=INK, sw=2, rx=1))
    sv.add(path(outline, stroke=INK))
    return sv


def save_platform():
    w, h = 400, 70
    sv = Svg(w, h)
    sv.defs.append(lin_grad("sp", [(0, "#FFFFFF"), (1, "#BDF3FF")]))
    sv.defs.append(rad_grad("spg", [(0, "#FFFFFF", 0.8), (0.7, "#9FEAFF", 0.35), (1, "#9FEAFF", 0)]))
    sv.add(ellipse(200, 36, 198, 33, fill="url(#spg)"))
    body = ("M30,18 C30,8 46,4 58,10 C66,2 86,2 96,10 C110,2 134,4 140,12 C156,2 180,4 190,12 C204,2 228,4 236,12 "
            "C252,2 276,4 282,12 C298,4 320,6 326,14 C342,6 366,10 370,22 C384,26 386,44 372,50 C360,58 40,58 28,50 "
            "C14,44 16,24 30,18 Z")
    sv.add(path(body, fill="url(#sp)"))
    sv.add(path("M40,46 C120,52 280,52 360,46", stroke="#7FD9F0", sw=3))
    for x, y, r in ((80, 30, 7), (200, 28, 8), (320, 30, 7)):
        sv.add(poly(star_points(x, y, r, r * 0.45, 4, -90), fill="#FFE58A", stroke="#F2B630", sw=1.5))
    sv.add(path(body, stroke="#3FB4D9", sw=OUT))
    return sv


# ------------------------------------------------------------------ obstacles
def trash_bin(hit):
    sv = Svg(100, 130)
    cx = 50
    can = "M22,44 L78,44 L72,126 Q72,128 70,128 L30,128 Q28,128 28,126 Z"
    parts = []
    parts.append(path(can, fill=P["steel"]))
    for x in (38, 50, 62):
        parts.append(line(x, 50, x + (x - 50) * 0.1, 122, stroke="#5F6B82", sw=3))
    parts.append(rect(24, 46, 52, 6, fill="#A9B3C7"))
    parts.append(path(can, stroke=INK))
    if hit:
        parts.append(path("M66,70 Q72,76 68,84", stroke=INK, sw=2.5))  # dent
    body = g(parts, transform="rotate(-8 50 128)" if hit else None)
    lid_parts = [path("M16,44 Q16,34 50,34 Q84,34 84,44 Z", fill="#B5BFD2", stroke=INK),
                 path("M40,34 Q40,24 50,24 Q60,24 60,34", stroke=INK, sw=OUT),
                 rect(22, 37, 30, 3, fill="#FFFFFF", opacity=0.6, rx=1.5)]
    if hit:
        lid = g(lid_parts, transform="translate(10,-22) rotate(24 50 40)")
        sv.add(body)
        # fish bone flying out
        sv.add(g([line(34, 30, 54, 24, sw=3), line(38, 23, 40, 31, sw=2.5), line(44, 21, 46, 30, sw=2.5),
                  poly([(54, 24), (62, 18), (62, 30)], fill="#FFFFFF", stroke=INK, sw=2.5),
                  circle(30, 31, 3.5, fill="#FFFFFF", stroke=INK, sw=2)], transform="translate(-14,-8)"))
        sv.add(lid)
        for x1, y1, x2, y2 in ((12, 60, 4, 56), (14, 74, 5, 76), (88, 60, 96, 54)):
            sv.add(line(x1, y1, x2, y2, stroke=INK, sw=3))
    else:
        sv.add(body, g(lid_parts))
    return sv


def hydrant(hit):
    sv = Svg(90, 110)
    red, dark = P["red"], P["red_dark"]
    parts = [
        rect(22, 96, 46, 12, fill=dark, stroke=INK, rx=3),
        path("M28,96 L28,50 L62,50 L62,96 Z", fill=red),
        rect(34, 52, 6, 40, fill="#FF8A80", opacity=0.8, rx=3),
        path("M28,96 L28,50 L62,50 L62,96 Z", stroke=INK),
        rect(12, 62, 18, 16, fill=red, stroke=INK, rx=4),
        rect(60, 62, 18, 16, fill=red, stroke=INK, rx=4),
        circle(45, 70, 7, fill=dark, stroke=INK, sw=3),
        rect(22, 42, 46, 10, fill=dark, stroke=INK, rx=4),
        path("M26,42 Q26,20 45,20 Q64,20 64,42 Z", fill=red, stroke=INK),
        rect(39, 10, 12, 11, fill=dark, stroke=INK, rx=3),
        path("M33,30 Q36,24 42,23", stroke="#FFB3AC", sw=3),
    ]
    if hit:
        sv.add(g(parts, transform="rotate(6 45 108)"))
        # water burst from the top
        jet = "M40,14 C30,4 14,4 6,16 C14,10 26,12 34,20 Z M54,14 C64,4 80,4 88,16 C80,10 68,12 60,20 Z M41,12 C40,6 44,1 47,1 C50,1 54,6 53,12 Z"
        sv.add(path(jet, fill=P["blue_light"], stroke=P["blue_dark"], sw=2.5))
        for x, y in ((6, 26), (86, 26), (18, 3), (76, 3), (3, 40), (88, 40)):
            sv.add(circle(x, y, 3.2, fill=P["blue_light"], stroke=P["blue_dark"], sw=1.5))
    else:
        sv.add(*parts)
    return sv


def tree(hit):
    sv = Svg(180, 270)
    trunk = "M80,266 L84,150 L96,150 L100,266 Z"
    items = [rect(54, 258, 72, 10, fill=P["stone"], stroke=INK, rx=4)]
    items.append(path(trunk, fill=P["brown"], stroke=INK))
    items.append(path("M90,190 L108,170", stroke=INK, sw=OUT))
    items.append(path("M90,190 L108,170", stroke=P["brown"], sw=5))
    canopy = ("M40,150 C14,148 8,112 28,98 C14,78 30,48 56,52 C60,24 100,14 118,38 C142,30 166,54 154,80 "
              "C174,94 170,136 146,146 C136,164 108,166 94,156 C80,166 52,164 40,150 Z")
    can_items = [path(canopy, fill=P["green"]),
                 path("M40,140 C30,132 32,118 44,116 M86,148 C78,140 82,126 96,128 M128,140 C124,130 132,118 146,124",
                      stroke=P["green_dark"], sw=3),
                 path("M48,70 C56,58 74,56 82,66 M104,50 C114,44 128,48 132,58", stroke=P["green_light"], sw=4),
                 ]
    for x, y in ((60, 96), (116, 88), (88, 116), (132, 112), (70, 128)):
        can_items.append(circle(x, y, 5, fill=P["red"], stroke=INK, sw=2))
    can_items.append(path(canopy, stroke=INK))
    if hit:
        sv.add(*items)
        sv.add(g(can_items, transform="rotate(-7 90 150) translate(-4,2)"))
        for x, y, r in ((20, 40, 30), (156, 24, -20), (166, 120, 50), (10, 130, -40), (100, 6, 10)):
            sv.add(g([path("M0,-7 C6,-6 8,2 0,7 C-8,2 -6,-6 0,-7 Z", fill=P["green"], stroke=INK, sw=2)],
                     transform=f"translate({x},{y}) rotate({r})"))
    else:
        sv.add(*items, *can_items)
    return sv


def lamp(hit):
    sv = Svg(90, 250)
    pole = [rect(30, 230, 30, 16, fill=P["grey_dark"], stroke=INK, rx=4),
            path("M40,232 L41,60 L49,60 L50,232 Z", fill=P["steel"], stroke=INK),
            rect(36, 200, 18, 10, fill=P["grey_dark"], stroke=INK, rx=3)]
    head = [path("M45,62 C45,40 56,32 66,30", stroke=INK, sw=OUT + 5),
            path("M45,62 C45,40 56,32 66,30", stroke=P["steel"], sw=5),
            path("M52,30 L82,30 L76,44 L58,44 Z", fill="#3E4A63", stroke=INK),
            ellipse(67, 48, 10, 5, fill="#FFF3A3", stroke=INK, sw=3)]
    if hit:
        sv.add(g(pole + head[:2], transform="rotate(5 45 246)"))
        sv.add(g(head[2:], transform="rotate(5 45 246) rotate(22 60 32)"))
        for x1, y1, x2, y2 in ((80, 56, 88, 66), (84, 48, 90, 46), (72, 62, 74, 72)):
            sv.add(line(x1, y1, x2, y2, stroke="#FFC93C", sw=3))
        sv.add(poly(star_points(84, 38, 7, 3, 4), fill="#FFE58A", stroke=INK, sw=2))
    else:
        sv.add(g(pole + head))
        sv.add(ellipse(67, 60, 14, 8, fill="#FFF3A3", opacity=0.35))
    return sv


def plant(hit):
    sv = Svg(100, 110)
    pot = "M24,66 L76,66 L70,106 L30,106 Z"
    leaves = []
    for ang, ln in ((-50, 34), (-20, 42), (10, 44), (40, 36), (-80, 26), (70, 28)):
        a = math.radians(ang - 90)
        tx, ty = 50 + ln * math.cos(a), 66 + ln * math.sin(a)
        nx, ny = -math.sin(a) * 9, math.cos(a) * 9
        mx, my = (50 + tx) / 2, (66 + ty) / 2
        leaves.append(path(f"M50,66 Q{mx+nx},{my+ny} {tx},{ty} Q{mx-nx},{my-ny} 50,66 Z", fill=P["green"], stroke=INK, sw=3))
        leaves.append(path(f"M50,66 Q{mx+nx*0.2},{my+ny*0.2} {tx*0.85+50*0.15},{ty*0.85+66*0.15}", stroke=P["green_dark"], sw=2))
    pot_items = [path(pot, fill=P["orange"], stroke=INK), rect(20, 60, 60, 12, fill=P["orange_dark"], stroke=INK, rx=3),
                 path("M34,78 L36,100", stroke="#FFC08A", sw=4)]
    if hit:
        sv.add(g(leaves, transform="rotate(-12 50 66) translate(0,4)"))
        sv.add(*pot_items)
        sv.add(polyline([(62, 72), (58, 84), (66, 92), (62, 104)], sw=2.5))
        for x, y, r in ((12, 20, 20), (88, 14, -30), (6, 52, 60)):
            sv.add(g([path("M0,-7 C6,-6 8,2 0,7 C-8,2 -6,-6 0,-7 Z", fill=P["green"], stroke=INK, sw=2)],
                     transform=f"translate({x},{y}) rotate({r})"))
    else:
        sv.add(*leaves, *pot_items)
    return sv


def mail_box(hit):
    sv = Svg(90, 120)
    box = "M14,52 Q14,20 45,20 Q76,20 76,52 L76,90 L14,90 Z"
    items = [rect(38, 88, 14, 26, fill=P["grey_dark"], stroke=INK),
             rect(26, 110, 38, 8, fill=P["grey_dark"], stroke=INK, rx=3),
             path(box, fill=P["blue"]),
             path("M20,56 Q20,28 45,26", stroke="#8FD0FF", sw=4),
             rect(14, 80, 62, 10, fill=P["blue_dark"]),
             path(box, stroke=INK),
             rect(30, 46, 30, 7, fill=INK, rx=3.5),
             # paw emblem
             circle(45, 66, 5, fill="#FFFFFF"), circle(38, 59, 2.4, fill="#FFFFFF"), circle(45, 56.5, 2.4, fill="#FFFFFF"),
             circle(52, 59, 2.4, fill="#FFFFFF")]
    flag_up = [rect(76, 34, 5, 22, fill=P["red"], stroke=INK, sw=2.5), rect(76, 30, 12, 9, fill=P["red"], stroke=INK, sw=2.5)]
    if hit:
        sv.add(g(items + flag_up, transform="rotate(-6 45 118)"))
        for x, y, r in ((14, 18, -20), (64, 8, 15), (38, 4, -5)):
            sv.add(g([rect(-9, -6, 18, 12, fill="#FFFFFF", stroke=INK, sw=2.5, rx=1.5),
                      polyline([(-8, -5), (0, 1), (8, -5)], sw=2)], transform=f"translate({x},{y}) rotate({r})"))
    else:
        sv.add(*items)
        sv.add(rect(76, 50, 5, 22, fill=P["red"], stroke=INK, sw=2.5), rect(76, 64, 12, 9, fill=P["red"], stroke=INK, sw=2.5))
    return sv


def sign(hit):
    sv = Svg(100, 160)
    pole = [rect(46, 50, 8, 106, fill=P["grey_light"], stroke=INK, sw=3), rect(38, 150, 24, 8, fill=P["grey_dark"], stroke=INK, rx=3)]
    board = [path(rounded_poly_path([(50, 6), (88, 66), (12, 66)], 8), fill="#FFD23F", stroke=INK),
             path(rounded_poly_path([(50, 18), (78, 60), (22, 60)], 4), stroke=INK, sw=2.5),
             # paw print
             ellipse(50, 50, 7, 5.5, fill=INK), circle(41.5, 41, 3, fill=INK), circle(47, 36.5, 3, fill=INK),
             circle(53, 36.5, 3, fill=INK), circle(58.5, 41, 3, fill=INK)]
    if hit:
        sv.add(g(pole, transform="rotate(-4 50 156)"))
        sv.add(g(board, transform="translate(6,4) rotate(16 50 62)"))
        for x1, y1, x2, y2 in ((8, 30, 0, 24), (10, 44, 0, 46), (94, 28, 100, 22)):
            sv.add(line(x1, y1, x2, y2, stroke=INK, sw=3))
    else:
        sv.add(*pole, *board)
    return sv


def swinging(hit):
    sv = Svg(110, 240)
    items = [rect(40, 2, 30, 10, fill=P["grey_dark"], stroke=INK, rx=3)]
    for k in range(8):
        y = 12 + k * 18
        items.append(ellipse(55, y + 9, 5, 9, stroke=INK, sw=OUT + 1))
        items.append(ellipse(55, y + 9, 5, 9, stroke=P["steel"], sw=2.5))
    basket = [path("M55,156 L18,176 M55,156 L92,176", stroke=INK, sw=3),
              path("M16,176 L94,176 Q92,214 55,218 Q18,214 16,176 Z", fill=P["brown_light"], stroke=INK),
              path("M22,190 L88,190 M26,202 L84,202", stroke=P["brown"], sw=3),
              rect(12, 170, 86, 10, fill=P["brown"], stroke=INK, rx=4)]
    flowers = []
    for x, y, c in ((28, 164, P["pink"]), (48, 158, P["gold"]), (66, 160, P["purple"]), (84, 166, P["red"])):
        flowers.append(path(f"M{x},{y+8} Q{x-8},{y+2} {x-10},{y+10}", stroke=INK, sw=3))
        for a in range(5):
            ang = math.radians(a * 72)
            flowers.append(circle(x + 5 * math.cos(ang), y + 5 * math.sin(ang), 4.2, fill=c, stroke=INK, sw=2))
        flowers.append(circle(x, y, 3, fill="#FFF3A3"))
    if hit:
        sv.add(g(items + basket, transform="rotate(6 55 6)"))
        sv.add(g(flowers, transform="rotate(6 55 6) translate(4,-14) rotate(-10 55 160)"))
        for x, y, c in ((10, 130, P["pink"]), (100, 120, P["gold"]), (96, 150, P["purple"])):
            sv.add(circle(x, y, 4.5, fill=c, stroke=INK, sw=2))
        sv.add(polyline([(64, 178), (58, 192), (66, 206)], sw=2.5))
    else:
        sv.add(*items, *basket, *flowers)
    return sv


def drone(hit):
    sv = Svg(130, 90)
    items = [rect(18, 24, 30, 6, fill=P["grey_dark"], stroke=INK, sw=3, rx=3),
             rect(82, 24, 30, 6, fill=P["grey_dark"], stroke=INK, sw=3, rx=3),
             line(33, 30, 33, 40, stroke=INK, sw=4), line(97, 30, 97, 40, stroke=INK, sw=4),
             path("M30,42 Q30,34 40,34 L90,34 Q100,34 100,42 L96,60 Q94,66 86,66 L44,66 Q36,66 34,60 Z", fill=P["purple"], stroke=INK),
             path("M42,40 L70,40", stroke="#C7A8FF", sw=4),
             ellipse(65, 54, 13, 9, fill="#2B2F45", stroke=INK, sw=3),
             circle(69, 52, 4.5, fill="#FF5C5C"), circle(70.5, 50.5, 1.6, fill="#FFFFFF"),
             path("M46,66 L40,80 M84,66 L90,80", stroke=INK, sw=OUT),
             path("M34,80 L46,80 M84,80 L96,80", stroke=INK, sw=OUT)]
    if hit:
        sv.add(g(items, transform="rotate(14 65 50)"))
        sv.add(g([rect(-14, -2.5, 28, 5, fill=P["grey_dark"], stroke=INK, sw=2.5, rx=2.5)], transform="translate(112,8) rotate(35)"))
        for x1, y1, x2, y2 in ((20, 50, 8, 46), (22, 62, 10, 68), (110, 70, 122, 76)):
            sv.add(line(x1, y1, x2, y2, stroke="#FFC93C", sw=3))
        sv.add(poly(star_points(20, 40, 9, 4, 4), fill="#FFE58A", stroke=INK, sw=2))
        sv.add(ellipse(64, 14, 12, 7, fill="#BFC4CF", opacity=0.8))
    else:
        sv.add(ellipse(33, 22, 24, 4, fill="#BFC4CF", opacity=0.7), ellipse(97, 22, 24, 4, fill="#BFC4CF", opacity=0.7))
        sv.add(*items)
    return sv


def stone(hit):
    sv = Svg(110, 110)
    rock = "M20,72 C8,52 16,26 36,16 C52,6 78,8 92,24 C106,40 106,66 94,84 C82,102 52,106 34,96 C26,92 22,82 20,72 Z"
    sv.add(path(rock, fill="#A7A9B8"))
    sv.add(path("M28,80 C40,96 70,100 88,84 C96,74 100,62 98,50 C92,72 70,88 48,86 C40,86 34,84 28,80 Z", fill="#8A8C9E"))
    sv.add(path("M34,34 C42,24 56,20 66,22", stroke="#D3D5E0", sw=5))
    for x, y, r in ((60, 54, 6), (40, 64, 4), (78, 40, 4.5)):
        sv.add(circle(x, y, r, fill="#8A8C9E"))
    if hit:
        sv.add(polyline([(56, 10), (50, 30), (62, 46), (54, 70), (60, 86)], sw=3))
        sv.add(polyline([(50, 30), (34, 40)], sw=2.5))
        sv.add(polyline([(62, 46), (84, 52)], sw=2.5))
    sv.add(path(rock, stroke=INK))
    if hit:
        for x, y, s in ((6, 20, 7), (100, 10, 6), (104, 96, 5)):
            sv.add(poly([(x, y - s), (x + s, y), (x, y + s * 0.8), (x - s * 0.9, y + 1)], fill="#A7A9B8", stroke=INK, sw=2))
    return sv


# ------------------------------------------------------------------ pick-ups
def fish_cracker(color, dark, light):
    sv = Svg(60, 40)
    body = "M8,20 C14,8 32,5 42,12 L54,5 Q57,4 56,8 L52,20 L56,32 Q57,36 54,35 L42,28 C32,35 14,32 8,20 Z"
    sv.add(path(body, fill=color))
    sv.add(path("M12,22 C20,30 34,31 42,26 C34,28 22,27 12,22 Z", fill=dark))
    sv.add(path("M16,14 C22,10 30,9 35,11", stroke=light, sw=3))
    sv.add(path(body, stroke=INK))
    sv.add(circle(17, 18, 2.6, fill=INK))
    sv.add(path("M26,12 Q30,20 26,28", stroke=dark, sw=2.5))
    for x, y in ((34, 17), (37, 23), (31, 22)):
        sv.add(circle(x, y, 1.4, fill=light))
    return sv


def orange_round():
    sv = Svg(44, 44)
    sv.add(circle(22, 22, 18, fill=P["orange"], stroke=INK))
    sv.add(circle(22, 22, 12, stroke=P["orange_dark"], sw=2.5))
    for a in range(6):
        ang = math.radians(a * 60 + 30)
        sv.add(circle(22 + 8 * math.cos(ang), 22 + 8 * math.sin(ang), 1.8, fill=P["orange_dark"]))
    sv.add(circle(22, 22, 2, fill=P["orange_dark"]))
    sv.add(path("M11,16 Q14,9 21,8", stroke="#FFD0A0", sw=3))
    return sv


def square_cracker(color, dark, light):
    sv = Svg(42, 42)
    sv.add(rect(5, 5, 32, 32, fill=color, stroke=INK, rx=7))
    sv.add(rect(11, 11, 20, 20, stroke=dark, sw=2.5, rx=3))
    for x, y in ((16, 16), (26, 16), (16, 26), (26, 26), (21, 21)):
        sv.add(circle(x, y, 1.8, fill=dark))
    sv.add(path("M10,14 Q10,10 14,10", stroke=light, sw=3))
    return sv


def pink_arrow():
    sv = Svg(46, 42)
    d = rounded_poly_path([(6, 6), (26, 6), (42, 21), (26, 36), (6, 36), (20, 21)], 4)
    sv.add(path(d, fill=P["pink"], stroke=INK))
    sv.add(path("M12,11 L24,11 L33,19", stroke=P["pink_light"], sw=3))
    for x, y in ((22, 17), (26, 25), (18, 27)):
        sv.add(circle(x, y, 1.6, fill="#D94C86"))
    return sv


def golden_star():
    sv = Svg(52, 50)
    pts = star_points(26, 27, 23, 11, 5)
    sv.add(path(rounded_poly_path(pts, 3), fill=P["gold"], stroke=INK))
    sv.add(path(rounded_poly_path(star_points(26, 27, 12, 6, 5), 1.5), fill=P["gold_light"]))
    sv.add(path("M18,16 L24,8", stroke="#FFFFFF", sw=3, opacity=0.8))
    return sv


def coin(big):
    s = 84 if big else 48
    sv = Svg(s, s)
    c = s / 2
    r = c - 4
    sv.add(circle(c, c + 1.5, r, fill=P["gold_dark"]))
    sv.add(circle(c, c, r, fill=P["gold"], stroke=INK))
    sv.add(circle(c, c, r * 0.72, stroke=P["gold_dark"], sw=2.5 if not big else 3.5))
    k = r / 20
    sv.add(ellipse(c, c + 4 * k, 5.4 * k, 4.4 * k, fill=P["gold_dark"]))
    for dx, dy in ((-6.3, -3), (-2.3, -7), (2.3, -7), (6.3, -3)):
        sv.add(ellipse(c + dx * k, c + dy * k, 2.2 * k, 2.6 * k, fill=P["gold_dark"]))
    sv.add(path(f"M{c-r*0.62},{c-r*0.25} Q{c-r*0.5},{c-r*0.6} {c-r*0.15},{c-r*0.7}", stroke="#FFF6C8", sw=3 if not big else 4))
    if big:
        for a in range(0, 360, 30):
            ang = math.radians(a)
            sv.add(circle(c + r * 0.86 * math.cos(ang), c + r * 0.86 * math.sin(ang), 1.8, fill=P["gold_light"]))
    return sv


def broccoli():
    sv = Svg(56, 62)
    sv.add(path("M22,58 L24,32 L32,32 L34,58 Q28,61 22,58 Z", fill="#9ED86A", stroke=INK))
    sv.add(path("M28,36 L18,28 M28,38 L38,28", stroke=INK, sw=OUT + 2))
    sv.add(path("M28,36 L18,28 M28,38 L38,28", stroke="#9ED86A", sw=4))
    crown = "M10,30 C2,28 2,16 10,14 C10,6 20,2 26,7 C30,1 42,2 44,10 C52,10 56,20 50,26 C52,34 42,38 36,33 C32,38 22,38 18,33 C16,34 12,33 10,30 Z"
    sv.add(path(crown, fill=P["green"]))
    for x, y, r in ((14, 22, 4), (24, 14, 4.5), (36, 12, 4), (44, 22, 4), (28, 26, 4.5)):
        sv.add(circle(x, y, r, fill=P["green_dark"], opacity=0.6))
    sv.add(path("M12,14 C14,8 20,6 24,8", stroke=P["green_light"], sw=3))
    sv.add(path(crown, stroke=INK))
    return sv


def badge(kind):
    sv = Svg(76, 76)
    c = 38
    col = {"boost": ("#FF8A2B", "#D9541A"), "magnet": ("#A66BFF", "#7544CC"), "shield": ("#33C7E8", "#1D8FC2")}[kind]
    sv.defs.append(rad_grad("bg", [(0, "#FFFFFF", 0.55), (0.5, col[0], 1), (1, col[1], 1)], cx=0.38, cy=0.32, r=0.7))
    sv.add(circle(c, c, 33, fill="#FFFFFF", stroke=INK))
    sv.add(circle(c, c, 27, fill="url(#bg)", stroke=INK, sw=2.5))
    if kind == "boost":
        bolt = "M42,14 L24,42 L36,42 L31,62 L52,32 L40,32 Z"
        sv.add(path(bolt, fill="#FFE14D", stroke=INK, sw=3))
        sv.add(path("M39,20 L29,38", stroke="#FFFFFF", sw=2.5, opacity=0.8))
    elif kind == "magnet":
        u = "M22,22 L32,22 L32,40 Q32,47 38,47 Q44,47 44,40 L44,22 L54,22 L54,40 Q54,57 38,57 Q22,57 22,40 Z"
        sv.add(path(u, fill="#F24B4B", stroke=INK, sw=3))
        sv.add(rect(22, 22, 10, 8, fill="#E8EDF5", stroke=INK, sw=3))
        sv.add(rect(44, 22, 10, 8, fill="#E8EDF5", stroke=INK, sw=3))
        sv.add(path("M26,36 Q26,50 36,52", stroke="#FF9A9A", sw=2.5))
    else:
        sh = "M38,15 Q48,21 57,21 Q57,46 38,60 Q19,46 19,21 Q28,21 38,15 Z"
        sv.add(path(sh, fill="#EAF8FF", stroke=INK, sw=3))
        sv.add(path("M38,22 Q45,26 51,26 Q50,43 38,53 Z", fill="#9EE3F5"))
        sv.add(path("M29,37 L36,44 L48,30", stroke=INK, sw=3.5))
    sv.add(path("M18,30 Q20,20 30,15", stroke="#FFFFFF", sw=3, opacity=0.7))
    return sv


# ------------------------------------------------------------------ effects
def magnet_field():
    s = 400
    sv = Svg(s, s)
    sv.defs.append(rad_grad("mf", [(0, "#B48CFF", 0.0), (0.6, "#B48CFF", 0.10), (0.93, "#9B6BE0", 0.42), (1, "#9B6BE0", 0)]))
    sv.add(circle(200, 200, 198, fill="url(#mf)"))
    sv.add(circle(200, 200, 184, stroke="#B48CFF", sw=5, opacity=0.8))
    sv.add(circle(200, 200, 140, stroke="#C7A8FF", sw=3, opacity=0.35))
    for a in range(0, 360, 30):
        ang = math.radians(a)
        x1, y1 = 200 + 160 * math.cos(ang), 200 + 160 * math.sin(ang)
        x2, y2 = 200 + 176 * math.cos(ang), 200 + 176 * math.sin(ang)
        sv.add(line(x1, y1, x2, y2, stroke="#E2D2FF", sw=5, opacity=0.75))
    return sv


def shield_bubble():
    s = 320
    sv = Svg(s, s)
    sv.defs.append(rad_grad("sb", [(0, "#BFF6FF", 0.05), (0.7, "#7FE3FF", 0.22), (0.94, "#3FC6F0", 0.55), (1, "#3FC6F0", 0.2)]))
    sv.add(circle(160, 160, 156, fill="url(#sb)"))
    sv.add(circle(160, 160, 154, stroke="#3FB4D9", sw=6, opacity=0.9))
    sv.add(path("M58,104 Q82,52 140,38", stroke="#FFFFFF", sw=12, opacity=0.75))
    sv.add(circle(66, 134, 7, fill="#FFFFFF", opacity=0.7))
    sv.add(path("M250,236 Q232,262 200,274", stroke="#FFFFFF", sw=6, opacity=0.45))
    return sv


def boost_bubble():
    s = 160
    sv = Svg(s, s)
    sv.defs.append(rad_grad("bb", [(0, "#FFF6C8", 0.0), (0.62, "#FFC24D", 0.18), (0.9, "#FF8A2B", 0.55), (1, "#FF8A2B", 0)]))
    sv.add(circle(80, 80, 78, fill="url(#bb)"))
    sv.add(path("M96,10 A70,70 0 0 1 96,150", stroke="#FFE14D", sw=7, opacity=0.9))
    sv.add(path("M110,24 A58,58 0 0 1 110,136", stroke="#FFFFFF", sw=4, opacity=0.8))
    for y, l in ((48, 30), (80, 40), (112, 30)):
        sv.add(line(20, y, 20 + l, y, stroke="#FFFFFF", sw=5, opacity=0.6))
    return sv


def portal(gid, rim, glow, core):
    """A standing oval gate of swirling light, 1.2 x 2.4 units; the entry and the exit differ in colour."""
    w, h = 120, 240
    sv = Svg(w, h)
    sv.defs.append(rad_grad(gid, [(0, core, 0.95), (0.55, glow, 0.55), (0.85, rim, 0.85), (1, rim, 0.0)]))
    sv.add(ellipse(60, 120, 58, 118, fill="url(#%s)" % gid))
    sv.add(ellipse(60, 120, 52, 110, stroke=rim, sw=8))
    sv.add(ellipse(60, 120, 52, 110, stroke=INK, sw=3, opacity=0.6))
    # Swirls: arcs at a slant, lighter towards the middle.
    for i, (rx, ry, op) in enumerate(((40, 88, 0.7), (28, 62, 0.8), (16, 36, 0.9))):
        sv.add(path("M%s,%s A%s,%s 0 0 1 %s,%s" % (60 - rx, 120, rx, ry, 60 + rx * 0.3, 120 - ry * 0.95),
                    stroke="#FFFFFF", sw=5 - i, opacity=op))
        sv.add(path("M%s,%s A%s,%s 0 0 1 %s,%s" % (60 + rx, 120, rx, ry, 60 - rx * 0.3, 120 + ry * 0.95),
                    stroke="#FFFFFF", sw=5 - i, opacity=op * 0.7))
    for x, y, r in ((22, 40, 5), (100, 70, 4), (94, 196, 5), (18, 170, 3)):
        sv.add(circle(x, y, r, fill="#FFFFFF", opacity=0.85))
    return sv


def rocket_tail():
    sv = Svg(150, 60)
    sv.defs.append(lin_grad("rt", [(0, "#FF5A2B", 0), (0.45, "#FF7A2B", 0.85), (1, "#FFB347", 1)], x1=0, y1=0, x2=1, y2=0))
    sv.add(path("M148,30 C130,6 80,8 4,30 C80,52 130,54 148,30 Z", fill="url(#rt)"))
    sv.add(path("M148,30 C134,16 106,16 56,30 C106,44 134,44 148,30 Z", fill="#FFD23F", opacity=0.95))
    sv.add(path("M148,30 C140,22 126,22 104,30 C126,38 140,38 148,30 Z", fill="#FFFFFF"))
    for x, y, r in ((30, 22, 3), (18, 36, 2.5), (48, 40, 2)):
        sv.add(circle(x, y, r, fill="#FFB347", opacity=0.8))
    return sv


def particle(kind):
    if kind == "sparkle":
        sv = Svg(32, 32)
        sv.add(path(rounded_poly_path(star_points(16, 16, 15, 4, 4), 1.5), fill="#FFFFFF"))
        sv.add(circle(16, 16, 4, fill="#FFFFFF"))
        return sv
    if kind == "puff":
        sv = Svg(32, 32)
        sv.defs.append(rad_grad("pf", [(0, "#FFFFFF", 1), (0.6, "#FFFFFF", 0.8), (1, "#FFFFFF", 0)]))
        sv.add(circle(16, 16, 15, fill="url(#pf)"))
        return sv
    sv = Svg(26, 18)
    sv.add(path("M3,9 C8,1 18,1 23,9 C18,17 8,17 3,9 Z", fill=P["green"], stroke=INK, sw=2))
    sv.add(line(5, 9, 20, 9, stroke=P["green_dark"], sw=1.5))
    return sv


# ------------------------------------------------------------------ intro truck
def truck_body():
    w, h = 470, 210
    sv = Svg(w, h)
    teal, teal_d = P["teal"], "#1F8A76"
    # chassis
    sv.add(rect(20, 150, 430, 22, fill=P["grey_dark"], stroke=INK, rx=6))
    # flat bed (the hero stands on its top edge, y = 112)
    sv.add(rect(10, 112, 300, 40, fill=teal, stroke=INK, rx=6))
    sv.add(rect(14, 138, 292, 10, fill=teal_d))
    sv.add(rect(14, 116, 292, 6, fill="#7FE6D2", rx=3))
    sv.add(rect(10, 112, 300, 40, stroke=INK, rx=6))
    for x in (70, 150, 230):
        sv.add(circle(x, 132, 4, fill="#BFF5EA", stroke=INK, sw=2))
    # tail gate post at the back
    sv.add(rect(6, 86, 14, 66, fill=teal, stroke=INK, rx=4))
    sv.add(rect(4, 80, 18, 10, fill="#FFD23F", stroke=INK, rx=3))
    # cab
    cab = "M300,152 L300,48 Q300,30 318,30 L388,30 Q404,30 412,44 L444,96 Q450,104 456,106 Q466,110 466,124 L466,152 Z"
    sv.add(path(cab, fill="#FF8A3D"))
    sv.add(path("M304,140 L462,140 L462,152 L304,152 Z", fill="#E0702A"))
    sv.add(path(cab, stroke=INK))
    sv.add(path("M318,46 L384,46 Q394,46 398,54 L424,98 L318,98 Z", fill="#BFE9FF", stroke=INK, sw=3))
    sv.add(path("M330,54 L350,54 L336,90 L326,90 Z", fill="#FFFFFF", opacity=0.6))
    sv.add(line(312, 104, 312, 138, stroke=INK, sw=3))
    sv.add(rect(330, 108, 22, 6, fill=INK, rx=3))
    # paw logo on the door
    sv.add(circle(380, 122, 13, fill="#FFFFFF", stroke=INK, sw=3))
    sv.add(ellipse(380, 126, 5, 4, fill="#FF8A3D"))
    for dx, dy in ((-6, -2), (-2.3, -6.5), (2.3, -6.5), (6, -2)):
        sv.add(circle(380 + dx, 122 + dy, 2, fill="#FF8A3D"))
    # lights, bumper
    sv.add(rect(452, 112, 12, 14, fill="#FFF3A3", stroke=INK, sw=3, rx=3))
    sv.add(rect(440, 150, 28, 12, fill=P["grey_light"], stroke=INK, rx=4))
    sv.add(rect(2, 144, 16, 10, fill=P["red"], stroke=INK, sw=3, rx=3))
    # wheel arches (wheels are a separate sprite)
    for cx in (96, 380):
        sv.add(path(f"M{cx-44},172 Q{cx-44},128 {cx},128 Q{cx+44},128 {cx+44},172 Z", fill="#2A2238"))
    return sv


def truck_wheel():
    sv = Svg(76, 76)
    sv.add(circle(38, 38, 34, fill="#3A3F50", stroke=INK))
    sv.add(circle(38, 38, 18, fill=P["grey_light"], stroke=INK, sw=3))
    for a in range(0, 360, 72):
        ang = math.radians(a)
        sv.add(circle(38 + 10 * math.cos(ang), 38 + 10 * math.sin(ang), 3, fill=P["grey_dark"]))
    sv.add(circle(38, 38, 4, fill=P["grey_dark"]))
    sv.add(path("M16,26 Q22,14 34,10", stroke="#6A7085", sw=4))
    return sv


def build():
    for n, nm in ((1, "single"), (2, "double"), (3, "triple")):
        put(f"platforms/static_{nm}.svg", static_platform(n), (0.5, 1.0), "walking surface = top edge")
        put(f"platforms/moving_{nm}.svg", moving_platform(n), (0.5, 1.0), "walking surface = top edge")
        put(f"platforms/ferry_{nm}.svg", ferry_platform(n), (0.5, 1.0), "walking surface = top edge")
    put("platforms/falling.svg", falling_platform(False), (0.5, 1.0), "walking surface = top edge")
    put("platforms/falling_cracked.svg", falling_platform(True), (0.5, 1.0), "walking surface = top edge")
    put("platforms/save.svg", save_platform(), (0.5, 0.5), "")
    for name, fn in (("trash_bin", trash_bin), ("hydrant", hydrant), ("tree", tree), ("lamp", lamp),
                     ("plant", plant), ("mail_box", mail_box), ("sign", sign)):
        put(f"obstacles/{name}.svg", fn(False), (0.5, 0.0), "stands on its bottom edge")
        put(f"obstacles/{name}_hit.svg", fn(True), (0.5, 0.0), "stands on its bottom edge")
    put("obstacles/swinging.svg", swinging(False), (0.5, 1.0), "hangs from its top edge")
    put("obstacles/swinging_hit.svg", swinging(True), (0.5, 1.0), "hangs from its top edge")
    put("obstacles/moving.svg", drone(False), (0.5, 0.5), "")
    put("obstacles/moving_hit.svg", drone(True), (0.5, 0.5), "")
    put("obstacles/stone.svg", stone(False), (0.5, 0.5), "rolls about its centre")
    put("obstacles/stone_hit.svg", stone(True), (0.5, 0.5), "rolls about its centre")
    fish = {"golden": (P["gold"], P["gold_dark"], "#FFF3B0"), "blue": (P["blue"], P["blue_dark"], "#BFE6FF"),
            "red": (P["red"], P["red_dark"], "#FFB3AC"), "purple": (P["purple"], P["purple_dark"], "#D9C4FF")}
    for k, cols in fish.items():
        put(f"pickups/fish_{k}.svg", fish_cracker(*cols))
    put("pickups/orange_round.svg", orange_round())
    put("pickups/green_square.svg", square_cracker(P["green"], P["green_dark"], P["green_light"]))
    put("pickups/blue_square.svg", square_cracker(P["blue"], P["blue_dark"], "#BFE6FF"))
    put("pickups/pink_arrow.svg", pink_arrow())
    put("pickups/golden_star.svg", golden_star())
    put("pickups/coin.svg", coin(False))
    put("pickups/big_coin.svg", coin(True))
    put("pickups/broccoli.svg", broccoli())
    for k in ("boost", "magnet", "shield"):
        put(f"pickups/{k}.svg", badge(k))
    put("effects/magnet_field.svg", magnet_field())
    put("effects/shield_bubble.svg", shield_bubble())
    put("effects/boost_bubble.svg", boost_bubble())
    put("effects/rocket_tail.svg", rocket_tail(), (1.0, 0.5), "flame points left, its base at the right edge")
    put("effects/particle_sparkle.svg", particle("sparkle"))
    put("effects/particle_puff.svg", particle("puff"))
    put("effects/particle_leaf.svg", particle("leaf"))
    put("effects/portal_in.svg", portal("pin", "#7A3FE0", "#B48CFF", "#F3E8FF"), (0.5, 1.0), "its bottom middle stands on the ground")
    put("effects/portal_out.svg", portal("pout", "#14A3A0", "#6FE3D2", "#E8FFFB"), (0.5, 1.0), "its bottom middle stands on the ground")
    put("intro/truck_body.svg", truck_body(), (0.5, 0.0), "")
    put("intro/truck_wheel.svg", truck_wheel(), (0.5, 0.5), "")
