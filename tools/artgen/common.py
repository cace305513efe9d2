"""Shared helpers of the art generator: palette, outline, units and SVG writing."""
import os
import math

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "assets", "art")
PPU = 100  # pixels per world unit

INK = "#2A2238"      # outline colour of every gameplay piece
OUT = 4              # outline width in px (0.04 units)
DETAIL = 2.5         # inner detail line width in px

# Shared palette (props, pick-ups, world)
P = {
    "ink": INK,
    "white": "#FFFFFF",
    "cream": "#FFF1D6",
    "gold": "#FFC93C",
    "gold_dark": "#E79A1E",
    "gold_light": "#FFE58A",
    "orange": "#FF9A3D",
    "orange_dark": "#E0702A",
    "red": "#EE4B4B",
    "red_dark": "#B8303A",
    "pink": "#FF6FA8",
    "pink_light": "#FFB3D0",
    "purple": "#9B6BE0",
    "purple_dark": "#6E45B5",
    "blue": "#3FA7F0",
    "blue_dark": "#2A72C8",
    "blue_light": "#A8DCFF",
    "cyan": "#5FE3E8",
    "green": "#6CCB4E",
    "green_dark": "#3F9A3A",
    "green_light": "#B4EB8A",
    "teal": "#2FB59B",
    "brown": "#9A6236",
    "brown_dark": "#6E4224",
    "brown_light": "#C98D55",
    "grey": "#9AA3B5",
    "grey_dark": "#667085",
    "grey_light": "#D3D9E4",
    "steel": "#7F8BA3",
    "brick": "#D26A4A",
    "brick_dark": "#A84B36",
    "stone": "#BFC4CF",
    "asphalt": "#5A5F70",
}


def fmt(v):
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        out.append(f'{k}="{fmt(v)}"')
    return " ".join(out)


def path(d, fill="none", stroke=None, sw=None, **kw):
    if stroke is not None and sw is None:
        sw = OUT
    extra = {}
    if stroke is not None:
        extra = dict(stroke_linejoin="round", stroke_linecap="round")
    return f'<path d="{d}" {attrs(fill=fill, stroke=stroke, stroke_width=sw, **extra, **kw)}/>'


def circle(cx, cy, r, fill="none", stroke=None, sw=None, **kw):
    if stroke is not None and sw is None:
        sw = OUT
    return f'<circle {attrs(cx=cx, cy=cy, r=r, fill=fill, stroke=stroke, stroke_width=sw, **kw)}/>'


def ellipse(cx, cy, rx, ry, fill="none", stroke=None, sw=None, **kw):
    if stroke is not None and sw is None:
        sw = OUT
    return f'<ellipse {attrs(cx=cx, cy=cy, rx=rx, ry=ry, fill=fill, stroke=stroke, stroke_width=sw, **kw)}/>'


def rect(x, y, w, h, fill="none", stroke=None, sw=None, rx=None, **kw):
    if stroke is not None and sw is None:
        sw = OUT
    extra = {}
    if stroke is not None:
        extra = dict(stroke_linejoin="round")
    return f'<rect {attrs(x=x, y=y, width=w, height=h, rx=rx, ry=rx, fill=fill, stroke=stroke, stroke_width=sw, **extra, **kw)}/>'


def line(x1, y1, x2, y2, stroke=INK, sw=DETAIL, **kw):
    return f'<line {attrs(x1=x1, y1=y1, x2=x2, y2=y2, stroke=stroke, stroke_width=sw, stroke_linecap="round", **kw)}/>'


def poly(points, fill="none", stroke=None, sw=None, **kw):
    if stroke is not None and sw is None:
        sw = OUT
    pts = " ".join(f"{fmt(float(x))},{fmt(float(y))}" for x, y in points)
    extra = {}
    if stroke is not None:
        extra = dict(stroke_linejoin="round", stroke_linecap="round")
    return f'<polygon points="{pts}" {attrs(fill=fill, stroke=stroke, stroke_width=sw, **extra, **kw)}/>'


def polyline(points, stroke=INK, sw=DETAIL, **kw):
    pts = " ".join(f"{fmt(float(x))},{fmt(float(y))}" for x, y in points)
    return f'<polyline points="{pts}" {attrs(fill="none", stroke=stroke, stroke_width=sw, stroke_linejoin="round", stroke_linecap="round", **kw)}/>'


def g(children, transform=None, **kw):
    body = "\n".join(children) if isinstance(children, (list, tuple)) else children
    return f'<g {attrs(transform=transform, **kw)}>\n{body}\n</g>'


def shape(d, fill, sw=OUT, stroke=INK, **kw):
    """A filled shape with the standard outline."""
    return path(d, fill=fill, stroke=stroke, sw=sw, **kw)


def lin_grad(gid, stops, x1=0, y1=0, x2=0, y2=1, units=None):
    st = "".join(
        f'<stop offset="{fmt(float(o))}" stop-color="{c}"' + (f' stop-opacity="{fmt(float(a))}"' if a is not None else "") + "/>"
        for o, c, a in [(s + (None,))[:3] for s in stops])
    u = f' gradientUnits="{units}"' if units else ""
    pc = lambda v: f"{fmt(float(v) * 100)}%" if not units else fmt(float(v))
    return f'<linearGradient id="{gid}" x1="{pc(x1)}" y1="{pc(y1)}" x2="{pc(x2)}" y2="{pc(y2)}"{u}>{st}</linearGradient>'


def rad_grad(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
    st = "".join(
        f'<stop offset="{fmt(float(o))}" stop-color="{c}"' + (f' stop-opacity="{fmt(float(a))}"' if a is not None else "") + "/>"
        for o, c, a in [(s + (None,))[:3] for s in stops])
    u = f' gradientUnits="{units}"' if units else ""
    pc = lambda v: f"{fmt(float(v) * 100)}%" if not units else fmt(float(v))
    f = ""
    if fx is not None:
        f = f' fx="{pc(fx)}" fy="{pc(fy)}"'
    return f'<radialGradient id="{gid}" cx="{pc(cx)}" cy="{pc(cy)}" r="{pc(r)}"{f}{u}>{st}</radialGradient>'


class Svg:
    def __init__(self, w, h):
        self.w = w
        self.h = h
        self.defs = []
        self.items = []

    def add(self, *items):
        for it in items:
            if isinstance(it, (list, tuple)):
                self.items.extend(it)
            else:
                self.items.append(it)
        return self

    def inner(self):
        out = []
        if self.defs:
            out.append("<defs>" + "".join(self.defs) + "</defs>")
        out.extend(self.items)
        return "\n".join(out)

    def text(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(self.w)}" height="{fmt(self.h)}" '
                f'viewBox="0 0 {fmt(self.w)} {fmt(self.h)}">\n{self.inner()}\n</svg>\n')


REGISTRY = {}


def save(rel, svg):
    full = os.path.join(ART, rel)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(svg.text())
    REGISTRY[rel] = svg
    return rel


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rounded_poly_path(pts, r):
    """Closed path through pts with corners rounded by quadratic curves of radius ~r."""
    n = len(pts)
    d = []
    for i in range(n):
        p0 = pts[i - 1]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        def toward(a, b, dist):
            dx, dy = b[0] - a[0], b[1] - a[1]
            l = math.hypot(dx, dy) or 1
            dist = min(dist, l / 2)
            return (a[0] + dx / l * dist, a[1] + dy / l * dist)
        a = toward(p1, p0, r)
        b = toward(p1, p2, r)
        if i == 0:
            d.append(f"M{fmt(a[0])},{fmt(a[1])}")
        else:
            d.append(f"L{fmt(a[0])},{fmt(a[1])}")
        d.append(f"Q{fmt(p1[0])},{fmt(p1[1])} {fmt(b[0])},{fmt(b[1])}")
    d.append("Z")
    return " ".join(d)
