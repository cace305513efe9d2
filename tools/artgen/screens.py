"""Art of the shop, settings, pop-up and more-games screens (assets/art/ui/): the free-coins
item in its three looks (a video to watch, a video being shown, the wait), the cover over its
button, the on/off switch (track, its coloured face, the knob), the waiting spinner and the
maker's logo. Text is never drawn here."""
import math

from common import INK, OUT, P, Svg, circle, ellipse, g, path, rect, save, shape
from ui import UI, coin


def _coin_at(x, y, s=1.0):
    """The interface coin, placed with its top-left corner at (x, y) and scaled."""
    return g([coin().inner()], transform=f"translate({x} {y}) scale({s})")


def shop_video():
    """260 x 260: a screen with a play mark, coins spilling out below: a video to watch."""
    sv = Svg(260, 260)
    sv.add(ellipse(130, 238, 100, 14, fill=INK, opacity=0.2))
    sv.add(rect(24, 34, 212, 150, fill=P["blue_dark"], stroke=INK, sw=OUT, rx=22),
           rect(24, 26, 212, 150, fill=P["blue"], stroke=INK, sw=OUT, rx=22),
           rect(42, 42, 176, 118, fill=P["blue_light"], rx=12))
    sv.add(shape("M110,66 L162,101 L110,136 Z", "#FFFFFF"))
    sv.add(_coin_at(30, 168, 0.9), _coin_at(96, 180, 0.9), _coin_at(162, 168, 0.9))
    return sv


def shop_watching():
    """260 x 260: the same screen with a film reel turning: a video is being shown."""
    sv = Svg(260, 260)
    sv.add(ellipse(130, 238, 100, 14, fill=INK, opacity=0.2))
    sv.add(rect(24, 34, 212, 150, fill=P["purple_dark"], stroke=INK, sw=OUT, rx=22),
           rect(24, 26, 212, 150, fill=P["purple"], stroke=INK, sw=OUT, rx=22),
           rect(42, 42, 176, 118, fill="#D9C8F5", rx=12))
    sv.add(circle(130, 101, 44, fill="#FFFFFF", stroke=INK, sw=OUT))
    for i in range(5):
        a = math.radians(i * 72 - 90)
        sv.add(circle(130 + 24 * math.cos(a), 101 + 24 * math.sin(a), 9, fill=P["purple"], stroke=INK, sw=3))
    sv.add(circle(130, 101, 7, fill=INK))
    sv.add(rect(70, 196, 120, 26, fill=P["gold"], stroke=INK, sw=OUT, rx=13))
    return sv


def shop_clock():
    """260 x 260: an alarm clock: the free videos are used up until the period ends."""
    sv = Svg(260, 260)
    sv.add(ellipse(130, 238, 100, 14, fill=INK, opacity=0.2))
    for x in (62, 198):
        sv.add(path(f"M{x},226 L{x + (12 if x < 130 else -12)},196", stroke=INK, sw=12, fill="none"))
    sv.add(circle(70, 50, 28, fill=P["red"], stroke=INK, sw=OUT), circle(190, 50, 28, fill=P["red"], stroke=INK, sw=OUT))
    sv.add(circle(130, 132, 96, fill=P["red_dark"], stroke=INK, sw=OUT),
           circle(130, 126, 96, fill=P["red"], stroke=INK, sw=OUT),
           circle(130, 126, 74, fill="#FFFFFF", stroke=INK, sw=OUT))
    for i in range(12):
        a = math.radians(i * 30)
        r1 = 60 if i % 3 else 54
        sv.add(path(f"M{130 + r1 * math.sin(a):.1f},{126 - r1 * math.cos(a):.1f} "
                    f"L{130 + 66 * math.sin(a):.1f},{126 - 66 * math.cos(a):.1f}", stroke=INK, sw=4, fill="none"))
    sv.add(path("M130,126 L130,78", stroke=INK, sw=9, fill="none"),
           path("M130,126 L166,142", stroke=INK, sw=7, fill="none"), circle(130, 126, 9, fill=P["gold"], stroke=INK, sw=3))
    return sv


def shop_cover():
    """440 x 140: a grey veil with a clock corner over the button while no video is left; the
    countdown label on the button reads through it."""
    sv = Svg(440, 140)
    sv.add(rect(14, 14, 412, 106, fill="#E4E6EC", opacity=0.45, rx=53))
    sv.add(circle(66, 66, 26, fill="#FFFFFF", stroke=INK, sw=OUT),
           path("M66,66 L66,50 M66,66 L78,72", stroke=INK, sw=5, fill="none"))
    return sv


def toggle_ring(focused):
    """260 x 120: drawn over the whole switch; a white ring with an ink edge when the switch has
    the keyboard or game-pad focus, nothing otherwise."""
    sv = Svg(260, 120)
    if focused:
        sv.add(rect(4, 4, 252, 112, fill="none", stroke=INK, sw=9, rx=56),
               rect(4, 4, 252, 112, fill="none", stroke="#FFFFFF", sw=5, rx=56))
    return sv


def toggle_track():
    """260 x 120: the switch's track (the off look: a grey groove)."""
    sv = Svg(260, 120)
    sv.add(rect(12, 18, 236, 92, fill=UI["disabled_shade"], stroke=INK, sw=OUT, rx=46),
           rect(12, 12, 236, 92, fill=UI["disabled"], stroke=INK, sw=OUT, rx=46),
           rect(34, 24, 192, 10, fill="#E4E6EC", rx=5))
    return sv


def toggle_on():
    """260 x 120: the switch's green face, faded in over the track when on."""
    sv = Svg(260, 120)
    sv.add(rect(12, 18, 236, 92, fill=P["green_dark"], stroke=INK, sw=OUT, rx=46),
           rect(12, 12, 236, 92, fill=P["green"], stroke=INK, sw=OUT, rx=46),
           rect(34, 24, 192, 10, fill=P["green_light"], rx=5))
    return sv


def toggle_knob():
    """104 x 104: the knob that slides from side to side."""
    sv = Svg(104, 104)
    sv.add(circle(52, 56, 42, fill=P["grey_light"], stroke=INK, sw=OUT),
           circle(52, 50, 42, fill="#FFFFFF", stroke=INK, sw=OUT),
           ellipse(40, 36, 14, 8, fill="#F3F5F9"))
    return sv


def spinner():
    """96 x 96: a ring of dots fading round; turned by its animator while the run loads."""
    sv = Svg(96, 96)
    for i in range(8):
        a = math.radians(i * 45 - 90)
        sv.add(circle(48 + 34 * math.cos(a), 48 + 34 * math.sin(a), 6 + i * 0.6, fill=P["gold"], stroke=INK,
                      sw=3, opacity=0.3 + i * 0.1))
    return sv


def maker_logo():
    """300 x 150: the maker's mark: a round badge with a stylised Z and three stars."""
    sv = Svg(300, 150)
    sv.add(rect(8, 18, 284, 124, fill=P["purple_dark"], stroke=INK, sw=OUT, rx=62),
           rect(8, 10, 284, 124, fill=P["purple"], stroke=INK, sw=OUT, rx=62))
    sv.add(shape("M102,36 L198,36 L198,54 L134,108 L198,108 L198,124 L102,124 L102,106 L166,54 L102,54 Z",
                 "#FFFFFF"))
    for x, y in ((58, 72), (242, 72), (150, 22)):
        sv.add(circle(x, y, 9, fill=P["gold"], stroke=INK, sw=3))
    return sv


def more_games_ink():
    """120 x 120: four tiles in the interface colours, for the cream panels."""
    sv = Svg(120, 120)
    for (x, y), c in zip(((14, 14), (64, 14), (14, 64), (64, 64)), (P["blue"], P["gold"], P["pink"], P["green"])):
        sv.add(rect(x, y, 42, 42, fill=c, stroke=INK, sw=OUT, rx=10))
    return sv


def build():
    save("ui/shop_video.svg", shop_video())
    save("ui/shop_watching.svg", shop_watching())
    save("ui/shop_clock.svg", shop_clock())
    save("ui/shop_cover.svg", shop_cover())
    save("ui/toggle_track.svg", toggle_track())
    save("ui/toggle_ring.svg", toggle_ring(False))
    save("ui/toggle_ring_focused.svg", toggle_ring(True))
    save("ui/toggle_on.svg", toggle_on())
    save("ui/toggle_knob.svg", toggle_knob())
    save("ui/spinner.svg", spinner())
    save("ui/maker_logo.svg", maker_logo())
    save("ui/icon_more_games_ink.svg", more_games_ink())
