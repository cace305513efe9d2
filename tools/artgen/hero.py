"""Hero parts for the four skins."""
from common import *

SKINS = {
    "MainCat": dict(dir="main_cat", fur="#F59B3A", far="#D9782C", stripe="#C95F22", cream="#FFE8C6",
                    nose="#F2727F", iris="#8FD44A", inner_ear="#F7A5A1", pupil="round",
                    stripes=True, tail_tip=None, paws=None, blush=None),
    "Catpire": dict(dir="catpire", fur="#DCE0EA", far="#B3B9CB", stripe="#9EA4BA", cream="#F5F6FA",
                    nose="#B57F9B", iris="#EE3A52", inner_ear="#E6B3C4", pupil="slit",
                    stripes=False, tail_tip="#9EA4BA", paws=None, blush=None,
                    cape="#3C1F4C", cape_dark="#2A1436", lining="#C9304A"),
    "HeroCat": dict(dir="hero_cat", fur="#4C5266", far="#383C4D", stripe="#383C4D", cream="#F4F1EA",
                    nose="#F2858F", iris="#FFD23F", inner_ear="#E3909E", pupil="round",
                    stripes=False, tail_tip="#F4F1EA", paws="#F4F1EA", blush=None,
                    cape="#EC4A3F", cape_dark="#B52F31", lining="#B52F31", mask="#2F7BE8",
                    mask_dark="#1F56B0", clasp="#FFC93C"),
    "WendyCat": dict(dir="wendy_cat", fur="#FFFFFF", far="#E3DFEC", stripe="#E3DFEC", cream="#FFF4F6",
                     nose="#FF8FB1", iris="#4DB3F5", inner_ear="#FFB3CB", pupil="round",
                     stripes=False, tail_tip=None, paws=None, blush="#FFC2D6", lashes=True,
                     bow="#FF5E9E", bow_dark="#D93F7E", bow_light="#FFB8D4"),
}

# Canvas sizes (px) and pivots (0..1 from left, bottom) for every hero display piece.
# Leg length: the paw's outer edge sits LEG px below the hip pivot.
LEG = 32


def body(s):
    sv = Svg(72, 48)
    outline = ("M12,16 C18,8 30,7 40,8 C54,9 65,13 66,24 C67,34 58,40 44,41 L28,41 "
               "C16,41 7,36 7,26 C7,21 9,18 12,16 Z")
    sv.add(path(outline, fill=s["fur"]))
    # belly and chest
    sv.add(path("M26,40 C40,41 58,39 63,31 C64,28 65,24 64,20 C60,30 48,35 36,35 C31,35 27,37 26,40 Z",
                fill=s["cream"]))
    if s["stripes"]:
        for x, lean in ((16, 1), (25, 0), (34, 0), (43, -1)):
            top = 8.5 if x > 14 else 12
            sv.add(path(f"M{x-3},{top+1} Q{x+lean},{top+9} {x-1+lean},{top+15} Q{x+4},{top+8} {x+3},{top} Z",
                        fill=s["stripe"]))
    if s.get("paws"):  # tuxedo chest already cream; add a brighter bib
        sv.add(path("M52,38 C58,36 63,32 64,26 C64,22 63,18 61,16 C60,24 56,31 50,35 Z", fill=s["cream"]))
    sv.add(path(outline, stroke=INK))
    return sv, (0.5, 0.5)


def head(s, skin):
    sv = Svg(64, 58)
    outline = ("M10,25 C10,13 20,7 32,7 C45,7 55,13 55,25 C55,31 54,35 52,38 L57,42 L50,43.5 "
               "C45,47.5 39,49.5 32,49.5 C25,49.5 19,47.5 15,44.5 L8,45 L11.5,39.5 C10.3,35 10,30 10,25 Z")
    sv.add(path(outline, fill=s["fur"]))
    if skin == "Catpire":  # widow's peak
        sv.add(path("M17,11 C24,8 40,8 47,11 C42,12 36,14 33,20 C29,14 23,12 17,11 Z", fill=s["stripe"]))
    if s["stripes"]:
        # tabby "M" on the forehead
        sv.add(path("M29,8 L31,8 L30.5,16 Z", fill=s["stripe"], stroke=s["stripe"], sw=2))
        sv.add(path("M22,9.5 L24,9 L25.5,15.5 Z", fill=s["stripe"], stroke=s["stripe"], sw=2))
        sv.add(path("M37,9 L39,9.5 L35.5,15.5 Z", fill=s["stripe"], stroke=s["stripe"], sw=2))
        # cheek stripes
        sv.add(path("M10.5,30 L17,31.5 L10.8,33.5 Z", fill=s["stripe"], stroke=s["stripe"], sw=1.5))
        sv.add(path("M54.6,29 L49,31 L54.2,32.5 Z", fill=s["stripe"], stroke=s["stripe"], sw=1.5))
    # muzzle (turned to the right: 3/4 view)
    if skin == "HeroCat":
        sv.add(path("M26,40 C26,33 33,30 40,30 C48,30 54,33 53,38 L56.5,42 L50,43.5 C45,47.5 39,49.5 32,49.5 "
                    "C28,49.5 26,45 26,40 Z", fill=s["cream"]))
    else:
        sv.add(ellipse(41.5, 40, 10.5, 7.2, fill=s["cream"]))
    if s.get("blush"):
        sv.add(ellipse(51, 36, 3.6, 2.4, fill=s["blush"]))
        sv.add(ellipse(21, 37, 3.2, 2.2, fill=s["blush"]))
    # nose
    sv.add(path("M40.8,34.2 L46.6,34.2 C46.6,36.4 44.9,37.8 43.7,37.8 C42.5,37.8 40.8,36.4 40.8,34.2 Z", fill=s["nose"],
                stroke=INK, sw=2))
    sv.add(path(outline, stroke=INK))
    # whisker hints
    sv.add(line(52, 36.5, 58, 35.5, sw=1.6))
    sv.add(line(52, 39, 58, 39.5, sw=1.6))
    return sv, (30 / 64, 1 - 30 / 58)


def ear(s, far):
    sv = Svg(26, 30)
    outline = "M4,27 C5,18 8,9 13,2.5 C18,9 21,18 22,27 Z"
    fur = s["far"] if far else s["fur"]
    sv.add(path(outline, fill=fur))
    sv.add(path("M8.5,26 C9,20 11,13.5 13,9.5 C15,13.5 17,20 17.5,26 Z", fill=s["inner_ear"] if not far else s["inner_ear"],
                opacity=1 if not far else 0.8))
    if s["stripes"] and not far:
        sv.add(path("M13,3.5 C15,6 16.5,8.5 17.5,11 L14,9 Z", fill=s["stripe"]))
    sv.add(path(outline, stroke=INK))
    return sv, (0.5, 0.12)


def leg(s, front, far):
    fur = s["far"] if far else s["fur"]
    paw = s.get("paws")
    if paw and far:
        paw = "#D6D2CA"
    if front:
        sv = Svg(20, 36)
        outline = ("M2,6 C2,1.5 17,1 17.5,6 C18,10 15,12 14.2,14 L14.2,24.5 C17.8,25.5 17.8,32 13,32 L7,32 "
                   "C3,32 2.6,26.5 5,24.7 L5,14 C3.5,12 2,9.5 2,6 Z")
        paw_d = "M5,23.5 L14.2,23.5 L14.2,24.5 C17.8,25.5 17.8,32 13,32 L7,32 C3,32 2.6,26.5 5,24.7 Z"
        bottom, pivot = 32, (9.5, 5)
    else:
        sv = Svg(26, 38)
        outline = ("M2,10 C1,3 8,1 13,1 C20,1 24,5 23.5,11 C23,17 19.5,20 17.5,23 L17.2,26.5 C20.8,27.5 20.8,34 16,34 "
                   "L9.5,34 C5.5,34 5.2,28.5 8,26.7 L8,22.5 C4.5,19 2.6,15 2,10 Z")
        paw_d = "M8,25.5 L17.25,25.5 L17.2,26.5 C20.8,27.5 20.8,34 16,34 L9.5,34 C5.5,34 5.2,28.5 8,26.7 Z"
        bottom, pivot = 34, (12.5, 7)
    sv.add(path(outline, fill=fur))
    if paw:
        sv.add(path(paw_d, fill=paw))
    if s["stripes"]:
        if front:
            for y in (15, 20):
                sv.add(path(f"M5.1,{y} L10.5,{y+1.2} L5.1,{y+3} Z", fill=s["stripe"]))
        else:
            for y in (9, 15):
                sv.add(path(f"M2.2,{y} L11,{y+1.8} L3.2,{y+4} Z", fill=s["stripe"]))
    sv.add(path(outline, stroke=INK))
    px = 13.5 if front else 16.5
    sv.add(line(px - 1, bottom - 3.5, px - 1, bottom - 0.6, sw=1.6))
    sv.add(line(px - 4.5, bottom - 3.5, px - 4.5, bottom - 0.6, sw=1.6))
    # hip height = (bottom + 2 - pivot_y) px = 0.29 units for every leg
    return sv, (pivot[0] / sv.w, 1 - pivot[1] / sv.h)


def tail_base(s):
    sv = Svg(40, 18)
    outline = "M2,2.5 C14,2.8 26,3.8 33,4.4 C38.5,5 38.5,13 33,13.6 C26,14.2 14,15.2 2,15.5 Z"
    sv.add(path(outline, fill=s["fur"]))
    if s["stripes"]:
        for x in (12, 23):
            sv.add(path(f"M{x},3.4 L{x+4.5},3.8 L{x+3.5},14.2 L{x-1},14.6 Z", fill=s["stripe"]))
    sv.add(path(outline, stroke=INK))
    return sv, (4 / 40, 0.5)


def tail_tip(s):
    # a curl: runs right, then hooks upward at the tip
    sv = Svg(44, 30)
    outline = ("M7,17.5 C12,17.6 18,18.2 24,17.4 C28,16.6 30,13.5 30,10 C30,6.5 32.5,4 35,4.5 C38.5,5.2 38.8,10 "
               "38,13 C36.5,20 31,25.6 24,26 C17,26.4 12,26.5 7,26.5")
    # the start is a round plug (fill only) that covers the base's end under any bend
    sv.add(path(outline + " C1.2,26.5 1.2,17.5 7,17.5 Z", fill=s["fur"]))
    if s["stripes"]:
        sv.add(path("M11,18.2 L15.5,18.3 L14.5,26.2 L10,26.1 Z", fill=s["stripe"]))
        sv.add(path("M22,17.6 L26.5,16.6 L28.5,24.2 L24,25.9 Z", fill=s["stripe"]))
        sv.add(path("M30.2,9 C30.5,6.3 32.5,4 35,4.5 C38.5,5.2 38.8,10 38,13 Z", fill=s["stripe"]))
    elif s.get("tail_tip"):
        sv.add(path("M30,9.5 C30.2,6.3 32.5,4 35,4.5 C38.5,5.2 38.8,10 38,13 C35.5,12.5 32.5,11 30,9.5 Z",
                    fill=s["tail_tip"]))
    sv.add(path(outline, stroke=INK))
    return sv, (7 / 44, 1 - 22 / 30)


def eyes(s, kind, skin):
    sv = Svg(46, 30)
    # eye centres: far eye (left), near eye (right, larger)
    far_c, near_c = (13, 16.5), (31, 16)
    if kind in ("open", "plead"):
        big = kind == "plead"
        for (cx, cy), rx, ry in ((far_c, 6.0, 7.8), (near_c, 7.2, 8.8)):
            if big:
                rx, ry = rx + 0.8, ry + 0.6
            sv.add(ellipse(cx, cy, rx, ry, fill="#FFFFFF", stroke=INK, sw=2.5))
            ir = rx - 1.3 if big else rx - 1.9
            icx = cx + (0.6 if big else 1.2)
            icy = cy + (0.4 if big else 0.5)
            sv.add(ellipse(icx, icy, ir, min(ir + 1.4, ry - 1.2), fill=s["iris"]))
            if s["pupil"] == "slit" and not big:
                sv.add(ellipse(icx + 0.3, icy, 1.3, ir + 0.6, fill=INK))
            else:
                pr = ir * (0.72 if big else 0.58)
                sv.add(ellipse(icx + 0.3, icy + 0.2, pr, pr * 1.15, fill=INK))
            sv.add(circle(icx - ir * 0.35, icy - ir * 0.45, 1.9 if big else 1.6, fill="#FFFFFF"))
            if big:
                sv.add(circle(icx + ir * 0.35, icy + ir * 0.4, 1.0, fill="#FFFFFF"))
        if big:  # worried brows
            sv.add(line(7, 6.5, 16, 3.6, sw=2.5))
            sv.add(line(27, 3.4, 37, 5.8, sw=2.5))
    elif kind == "closed":
        sv.add(path(f"M{far_c[0]-5.5},{far_c[1]} Q{far_c[0]},{far_c[1]+4} {far_c[0]+5.5},{far_c[1]}", stroke=INK, sw=2.8))
        sv.add(path(f"M{near_c[0]-6.5},{near_c[1]} Q{near_c[0]},{near_c[1]+4.5} {near_c[0]+6.5},{near_c[1]}", stroke=INK, sw=2.8))
    elif kind == "hurt":
        fx, fy = far_c
        nx, ny = near_c
        sv.add(polyline([(fx - 4.5, fy - 4.5), (fx + 4, fy), (fx - 4.5, fy + 4.5)], sw=3))
        sv.add(polyline([(nx + 5, ny - 5), (nx - 4.5, ny), (nx + 5, ny + 5)], sw=3))
    if s.get("lashes"):
        # outer lashes at the near eye's right and the far eye's left
        if kind == "closed":
            sv.add(line(near_c[0] + 6.5, near_c[1], near_c[0] + 9.5, near_c[1] - 2.5, sw=2))
            sv.add(line(far_c[0] - 5.5, far_c[1], far_c[0] - 8.5, far_c[1] - 2.5, sw=2))
        elif kind != "hurt":
            sv.add(line(near_c[0] + 5.5, near_c[1] - 6, near_c[0] + 9, near_c[1] - 8.5, sw=2))
            sv.add(line(near_c[0] + 7, near_c[1] - 3, near_c[0] + 10.5, near_c[1] - 4, sw=2))
            sv.add(line(far_c[0] - 4.5, far_c[1] - 5.5, far_c[0] - 8, far_c[1] - 8, sw=2))
    return sv, (0.5, 0.5)


def mouth(s, kind, skin):
    sv = Svg(22, 16)
    fangs = skin == "Catpire"
    if kind == "closed":
        if fangs:
            sv.add(poly([(6.5, 5.5), (9, 5.8), (7.6, 10.5)], fill="#FFFFFF", stroke=INK, sw=1.5))
            sv.add(poly([(13, 5.8), (15.5, 5.5), (14.4, 10.5)], fill="#FFFFFF", stroke=INK, sw=1.5))
        sv.add(path("M5.5,4 Q8.2,8 11,5 Q13.8,8 16.5,4", stroke=INK, sw=2.2))
    elif kind == "open":
        d = "M5,3.5 Q11,5.5 17,3.5 Q17.5,13 11,13 Q4.5,13 5,3.5 Z"
        sv.add(path(d, fill="#8E2F45"))
        sv.add(path("M7.5,11 Q11,8 14.5,11 Q13,13 11,13 Q9,13 7.5,11 Z", fill="#FF8FA6"))
        if fangs:
            sv.add(poly([(6, 4.2), (9, 4.9), (7.4, 8.6)], fill="#FFFFFF", stroke=INK, sw=1.2))
            sv.add(poly([(13, 4.9), (16, 4.2), (14.6, 8.6)], fill="#FFFFFF", stroke=INK, sw=1.2))
        sv.add(path(d, stroke=INK, sw=2.2))
    elif kind == "sad":
        if fangs:
            sv.add(poly([(7.5, 7.5), (9.8, 7), (8.6, 11.5)], fill="#FFFFFF", stroke=INK, sw=1.5))
        sv.add(path("M5,8.5 Q8,5 11,7.5 Q14,5 17,8.5", stroke=INK, sw=2.2))
    return sv, (0.5, 0.5)


def cape(s):
    sv = Svg(84, 54)
    outline = ("M76,5 C62,2 36,3 10,10 C6,18 4,28 4,38 C9,42 14,36 20,41 C26,46 32,38 38,43 "
               "C44,47 50,39 56,41 C62,42 68,32 72,24 C76,17 80,10 76,5 Z")
    sv.add(path(outline, fill=s["cape"]))
    # folds
    sv.add(path("M30,10 C26,20 24,30 26,42", stroke=s["cape_dark"], sw=3))
    sv.add(path("M50,8 C48,18 47,30 48,40", stroke=s["cape_dark"], sw=3))
    # lining showing at the lower edge
    sv.add(path("M4,38 C9,42 14,36 20,41 C26,46 32,38 38,43 C44,47 50,39 56,41 C52,36 44,41 38,37 "
                "C32,33 26,40 20,36 C14,32 9,37 4.5,34 Z", fill=s["lining"]))
    sv.add(path(outline, stroke=INK))
    return sv, (70 / 84, 1 - 8 / 54)


def collar(s, skin):
    if skin == "Catpire":
        sv = Svg(40, 46)
        outline = "M30,42 C20,40 10,34 5,24 C3,18 2,10 3,3 C9,7 13,9 16,13 C18,8 21,5 25,3 C26,9 28,14 31,18 C33,24 34,34 30,42 Z"
        sv.add(path(outline, fill=s["cape"]))
        sv.add(path("M28,38 C21,36 13,31 9,23 C8,18 7.5,13 8,9 C12,12 15,16 17,21 C19,15 21,11 24,8 C25,14 27,19 29,23 C30,28 30.5,33 28,38 Z",
                    fill=s["lining"]))
        sv.add(path(outline, stroke=INK))
        return sv, (0.6, 0.15)
    if skin == "HeroCat":
        sv = Svg(26, 26)
        sv.add(circle(13, 15, 6, fill=s["clasp"], stroke=INK))
        sv.add(path("M13,11.5 L14.2,14 L17,14.3 L14.9,16 L15.5,18.7 L13,17.3 L10.5,18.7 L11.1,16 L9,14.3 L11.8,14 Z",
                    fill="#FFF3B0"))
        return sv, (0.5, 0.5)
    return None


def mask(s):
    sv = Svg(60, 26)
    outline = ("M3,6 C10,8 14,6 20,5 C28,3.5 40,3.5 47,5 C52,6 55,8 57,12 C55,18 52,21 46,22 "
               "C40,23 35,21 30,19 C26,21 21,23 16,22 C10,21 7,17 6,13 L1,15 L2,9 Z")
    sv.add(path(outline, fill=s["mask"]))
    sv.add(path("M8,9 C14,8 20,7 26,6.5 C20,9 14,10 8.5,12 Z", fill="#6FA8FF", opacity=0.8))
    sv.add(path(outline, stroke=INK))
    return sv, (0.5, 0.5)


def bow(s):
    sv = Svg(36, 26)
    left = "M17,13 C12,6 5,2 3,6 C1,10 2,17 4,20 C7,23 13,18 17,13 Z"
    right = "M19,13 C24,6 31,2 33,6 C35,10 34,17 32,20 C29,23 23,18 19,13 Z"
    sv.add(path(left, fill=s["bow"], stroke=INK))
    sv.add(path(right, fill=s["bow"], stroke=INK))
    sv.add(path("M5.5,8 C8,6 11,8 13,10.5", stroke=s["bow_light"], sw=2))
    sv.add(path("M30.5,8 C28,6 25,8 23,10.5", stroke=s["bow_light"], sw=2))
    sv.add(ellipse(18, 13, 4.5, 4.8, fill=s["bow_dark"], stroke=INK))
    for cx, cy in ((8, 14), (28, 14), (10, 9.5), (26, 9.5)):
        sv.add(circle(cx, cy, 1.2, fill=s["bow_light"]))
    return sv, (0.5, 0.5)


def empty():
    sv = Svg(2, 2)
    sv.add(rect(0, 0, 2, 2, fill="#FFFFFF", opacity=0))
    return sv, (0.5, 0.5)
