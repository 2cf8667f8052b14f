#!/usr/bin/env python3
"""Draws the toolbar images and the window icon as 32x32 XPM files.

Pure Python, no imaging library: every picture is a stack of filled shapes
rendered with 6x6 supersampling (antialiased edges) and shaded with
gradients, then median-cut quantised to an exact number of colours.

The colour count of an image is the count in its XPM header, the
transparent colour "None" included:

    open   429 colours, 2 characters per pixel  (an opened blue folder)
    close   98 colours, 2 characters per pixel  (a grey power symbol)
    save   126 colours, 2 characters per pixel  (a floppy disk going into a drive)
    about   60 colours, 1 character per pixel   (a blue question mark)
    video  256 colours, 2 characters per pixel  (the window icon: a film frame)

Usage: scripts/make-images.py [output directory, default gui/images]
The output is the same on every run.
"""

import math
import os
import random
import sys

SIZE = 32
SUB = 6  # supersamples per axis
# Edge pixels are mixed with a light toolbar grey before they become opaque.
BACKGROUND = (0.94, 0.94, 0.93)
ALPHA_CUT = 0.38


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    t = clamp(t)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def hexrgb(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# ---------------------------------------------------------------- shapes --
# A shape is a predicate inside(x, y) in pixel coordinates (0..32).

def rect(x0, y0, x1, y1, r=0.0):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        if r <= 0:
            return True
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def inside(x, y):
        t = clamp(((x - ax) * dx + (y - ay) * dy) / ll) if ll else 0.0
        px, py = ax + dx * t - x, ay + dy * t - y
        return px * px + py * py <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            x0, y0 = points[i]
            x1, y1 = points[(i + 1) % n]
            if (y0 > y) != (y1 > y):
                xi = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                if x < xi:
                    c = not c
        return c
    return inside


def arc(cx, cy, r0, r1, a_from, a_to):
    """Ring segment between two angles in degrees (0 = right, 90 = up), counter-clockwise."""
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not (r0 * r0 <= d2 <= r1 * r1):
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        lo, hi = a_from % 360, a_to % 360
        return lo <= a <= hi if lo <= hi else a >= lo or a <= hi
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def intersect(a, b):
    return lambda x, y: a(x, y) and b(x, y)


# ---------------------------------------------------------------- paints --
# A paint gives a colour (r, g, b in 0..1) at a point.

def solid(c):
    c = hexrgb(c) if isinstance(c, str) else c
    return lambda x, y: c


def linear(x0, y0, c0, x1, y1, c1):
    c0, c1 = hexrgb(c0), hexrgb(c1)
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy
    return lambda x, y: mix(c0, c1, ((x - x0) * dx + (y - y0) * dy) / ll)


def radial(cx, cy, r, c0, c1):
    c0, c1 = hexrgb(c0), hexrgb(c1)
    return lambda x, y: mix(c0, c1, math.hypot(x - cx, y - cy) / r)


def shade(paint, amount, lx=-1.0, ly=-1.0):
    """Adds a soft diagonal light to a paint, so that no two pixels match."""
    n = math.hypot(lx, ly)
    lx, ly = lx / n, ly / n

    def p(x, y):
        c = paint(x, y)
        t = ((x - 16) * lx + (y - 16) * ly) / 22.0 * amount
        return tuple(clamp(v + t) for v in c)
    return p


# ---------------------------------------------------------------- canvas --

class Canvas:
    def __init__(self):
        # premultiplied r, g, b, a per pixel
        self.px = [[[0.0, 0.0, 0.0, 0.0] for _ in range(SIZE)] for _ in range(SIZE)]

    def fill(self, shape, paint, opacity=1.0):
        step = 1.0 / SUB
        for j in range(SIZE):
            for i in range(SIZE):
                hits = 0
                acc = [0.0, 0.0, 0.0]
                for sj in range(SUB):
                    y = j + (sj + 0.5) * step
                    for si in range(SUB):
                        x = i + (si + 0.5) * step
                        if shape(x, y):
                            hits += 1
                            c = paint(x, y)
                            acc[0] += c[0]
                            acc[1] += c[1]
                            acc[2] += c[2]
                if not hits:
                    continue
                a = hits / (SUB * SUB) * opacity
                c = [v / hits for v in acc]
                p = self.px[j][i]
                for k in range(3):
                    p[k] = c[k] * a + p[k] * (1 - a)
                p[3] = a + p[3] * (1 - a)

    def fill_outlined(self, shape, inner, paint, edge):
        """Fills shape with the edge colour, then its inner part with paint."""
        self.fill(shape, solid(edge) if isinstance(edge, str) else edge)
        self.fill(inner, paint)

    def pixels(self, grain, seed):
        """Opaque 8-bit colours or None, after a little deterministic grain."""
        rnd = random.Random(seed)
        out = []
        for row in self.px:
            line = []
            for r, g, b, a in row:
                noise = [rnd.uniform(-grain, grain) for _ in range(3)]
                if a < ALPHA_CUT:
                    line.append(None)
                    continue
                c = [r / a, g / a, b / a]
                c = [c[k] * a + BACKGROUND[k] * (1 - a) + noise[k] for k in range(3)]
                line.append(tuple(int(round(clamp(v) * 255)) for v in c))
            out.append(line)
        return out


# ---------------------------------------------------------------- quantise --

def quantise(pixels, count):
    """Median cut to exactly count opaque colours, every one of them used."""
    hist = {}
    for row in pixels:
        for c in row:
            if c is not None:
                hist[c] = hist.get(c, 0) + 1
    if len(hist) < count:
        raise SystemExit("only %d distinct colours for %d" % (len(hist), count))
    boxes = [list(hist.keys())]

    def spread(box):
        return max(max(c[k] for c in box) - min(c[k] for c in box) for k in range(3))

    while len(boxes) < count:
        # split the box with the largest spread weighted by population
        best = max((b for b in boxes if len(b) > 1),
                   key=lambda b: spread(b) * sum(hist[c] for c in b) ** 0.5)
        boxes.remove(best)
        axis = max(range(3), key=lambda k: max(c[k] for c in best) - min(c[k] for c in best))
        best.sort(key=lambda c: (c[axis], c))
        half = len(best) // 2
        boxes.append(best[:half])
        boxes.append(best[half:])

    mapping = {}
    used = set()
    for box in sorted(boxes, key=lambda b: min(b)):
        total = sum(hist[c] for c in box)
        rep = tuple(int(round(sum(c[k] * hist[c] for c in box) / total)) for k in range(3))
        # keep the representatives distinct: nudge onto a free neighbour
        if rep in used:
            candidates = sorted(box, key=lambda c: sum((c[k] - rep[k]) ** 2 for k in range(3)))
            rep = next((c for c in candidates if c not in used), None)
            if rep is None:
                raise SystemExit("cannot keep colours distinct")
        used.add(rep)
        for c in box:
            mapping[c] = rep
    out = [[None if c is None else mapping[c] for c in row] for row in pixels]
    distinct = {c for row in out for c in row if c is not None}
    assert len(distinct) == count, (len(distinct), count)
    return out


# ---------------------------------------------------------------- XPM --

CODE_CHARS = ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
              ".#+@$%&*=-;:>,')!~{]^/(_<[}|`")


def write_xpm(path, name, pixels, colours, cpp):
    """colours is the header count, None included."""
    opaque = sorted({c for row in pixels for c in row if c is not None})
    assert len(opaque) + 1 == colours, (name, len(opaque) + 1, colours)
    none_code = " " * cpp
    codes = {}
    if cpp == 1:
        assert len(opaque) <= len(CODE_CHARS)
        for k, c in enumerate(opaque):
            codes[c] = CODE_CHARS[k]
    else:
        n = len(CODE_CHARS)
        for k, c in enumerate(opaque):
            codes[c] = CODE_CHARS[k % n] + CODE_CHARS[k // n]
    lines = ["/* XPM */", "static const char* const %s_xpm[] = {" % name,
             '"%d %d %d %d",' % (SIZE, SIZE, colours, cpp),
             '"%s c None",' % none_code]
    for c in opaque:
        lines.append('"%s c #%02X%02X%02X",' % ((codes[c],) + c))
    rows = []
    for row in pixels:
        rows.append('"' + "".join(none_code if c is None else codes[c] for c in row) + '"')
    lines.append(",\n".join(rows))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------- pictures --

def draw_open():
    cv = Canvas()
    # back of the folder, with its tab
    back = union(rect(2.0, 7.5, 27.5, 28.5, 1.6), rect(2.0, 4.0, 13.0, 10.0, 1.6))
    back_in = union(rect(3.0, 8.5, 26.5, 27.5, 1.0), rect(3.0, 5.0, 12.0, 10.0, 1.0))
    cv.fill_outlined(back, back_in,
                     shade(linear(0, 4, "#2F5FAF", 0, 28, "#173D82"), 0.08), "#0F2A5C")
    # a sheet of paper standing in the folder
    paper = polygon([(6.5, 10.0), (24.5, 8.5), (26.0, 24.0), (8.0, 25.0)])
    paper_in = polygon([(7.3, 10.8), (23.8, 9.4), (25.2, 23.3), (8.7, 24.2)])
    cv.fill_outlined(paper, paper_in, shade(linear(6, 9, "#FFFFFF", 24, 24, "#D6DCE6"), 0.05), "#8C96A8")
    for k in range(4):
        y = 13.0 + 2.6 * k
        cv.fill(capsule(10.0, y + 0.2, 21.5 - 2 * (k == 3), y - 0.9, 0.45), solid("#A8B4C8"))
    # the front flap, swung open towards the viewer
    flap = polygon([(0.8, 29.5), (26.0, 29.5), (31.4, 14.2), (7.0, 14.2)])
    flap_in = polygon([(2.2, 28.5), (25.2, 28.5), (30.0, 15.2), (7.7, 15.2)])
    cv.fill_outlined(flap, flap_in,
                     shade(linear(18, 15, "#8CC4FF", 12, 29, "#2E6FCF"), 0.10, -1.0, -0.3), "#123A7A")
    # a highlight along the flap's upper edge
    cv.fill(capsule(8.6, 16.4, 28.6, 16.4, 0.55), solid("#D6EAFF"), 0.8)
    return cv


def draw_close():
    cv = Canvas()
    gap = polygon([(16, 16), (4.5, -2), (27.5, -2)])
    ring_outer = minus(ring(16, 17.5, 7.6, 13.4), gap)
    ring_inner = minus(ring(16, 17.5, 8.6, 12.4), polygon([(16, 17.5), (3.0, -3.5), (29.0, -3.5)]))
    metal = shade(radial(12.5, 12.0, 20.0, "#D8D8D8", "#4E4E4E"), 0.10)
    cv.fill_outlined(ring_outer, ring_inner, metal, "#2E2E2E")
    cv.fill_outlined(capsule(16, 3.2, 16, 15.5, 2.6), capsule(16, 3.2, 16, 15.5, 1.6),
                     shade(linear(13.5, 0, "#E6E6E6", 18.5, 0, "#5A5A5A"), 0.12, 0, -1), "#2E2E2E")
    return cv


def draw_save():
    cv = Canvas()
    # the floppy disk, half inside the drive: its lower part is hidden
    above_slot = lambda x, y: y <= 20.5
    disk = intersect(rect(7.0, 0.8, 25.0, 24.0, 1.2), above_slot)
    disk_in = intersect(rect(8.0, 1.8, 24.0, 24.0, 0.6), above_slot)
    cv.fill_outlined(disk, disk_in, shade(linear(8, 2, "#3D5FA8", 24, 20, "#1B2F63"), 0.08), "#0C1733")
    # paper label with writing lines
    label = rect(10.0, 2.5, 22.0, 10.5, 0.8)
    cv.fill(label, shade(linear(10, 2, "#FFFFFF", 22, 10, "#D3D8E0"), 0.06))
    for k in range(3):
        cv.fill(capsule(11.8, 4.6 + 2.1 * k, 20.2 - 2.5 * (k == 2), 4.6 + 2.1 * k, 0.42), solid("#7D8CB0"))
    # metal shutter at the leading edge, going in first
    shutter = intersect(rect(11.5, 13.0, 20.5, 24.0, 0.5), above_slot)
    cv.fill(shutter, shade(linear(11, 0, "#F1F3F6", 21, 0, "#8E96A3"), 0.1, 0, -1))
    cv.fill(intersect(rect(17.2, 14.4, 19.0, 24.0), above_slot), solid("#3A404A"))
    # an arrow: in it goes
    cv.fill(polygon([(27.2, 7.0), (30.4, 7.0), (30.4, 11.5), (31.8, 11.5), (28.8, 15.3),
                     (25.8, 11.5), (27.2, 11.5)]), shade(linear(26, 7, "#7FE08A", 31, 15, "#1E8C34"), 0.05))
    # the drive: a grey front with the slot the disk disappears into
    drive = rect(0.8, 18.5, 31.2, 31.0, 1.6)
    drive_in = rect(1.8, 19.5, 30.2, 30.0, 1.0)
    cv.fill_outlined(drive, drive_in, shade(linear(0, 19, "#E2E4E8", 0, 31, "#7C8088"), 0.10, -1, 0), "#3C3F45")
    cv.fill(rect(5.0, 20.4, 27.0, 22.8, 0.8), linear(0, 20, "#0A0A0A", 0, 23, "#3A3A3A"))
    cv.fill(intersect(rect(7.0, 17.0, 25.0, 21.6), lambda x, y: y >= 20.4),
            shade(linear(8, 20, "#2B4584", 24, 22, "#16254C"), 0.05))
    cv.fill(circle(26.6, 26.8, 1.3), radial(26.2, 26.4, 1.5, "#B8FFB0", "#1FA22A"))
    cv.fill(rect(4.5, 26.0, 16.0, 27.4, 0.6), linear(0, 26, "#5E626A", 0, 27.4, "#B4B8C0"))
    return cv


def draw_about():
    cv = Canvas()
    blue = shade(linear(10, 3, "#6FB1FF", 22, 30, "#0B3C9E"), 0.06)
    edge = "#072A70"
    hook = union(arc(16, 11.2, 3.6, 8.6, -62, 172),
                 capsule(20.3, 17.4, 16.6, 20.6, 2.5),
                 capsule(16.4, 19.6, 16.2, 22.6, 2.5),
                 circle(9.3, 11.6, 2.5))
    hook_in = union(arc(16, 11.2, 4.6, 7.6, -58, 168),
                    capsule(20.3, 17.4, 16.6, 20.6, 1.5),
                    capsule(16.4, 19.6, 16.2, 22.6, 1.5),
                    circle(9.3, 11.6, 1.5))
    cv.fill_outlined(hook, hook_in, blue, edge)
    cv.fill_outlined(circle(16.2, 27.6, 3.2), circle(16.2, 27.6, 2.2), blue, edge)
    cv.fill(capsule(12.0, 5.5, 15.5, 4.3, 0.7), solid("#CFE6FF"), 0.8)
    return cv


def draw_video():
    cv = Canvas()
    # a strip of film, its frame showing a landscape at dusk
    cv.fill_outlined(rect(0.5, 3.0, 31.5, 29.0, 1.5), rect(1.3, 3.8, 30.7, 28.2, 1.0),
                     linear(0, 3, "#2A2A2E", 0, 29, "#111114"), "#000000")
    for k in range(6):
        x = 2.5 + 5.0 * k
        cv.fill(rect(x, 4.6, x + 2.4, 6.4, 0.5), solid("#E8E4D8"))
        cv.fill(rect(x, 25.6, x + 2.4, 27.4, 0.5), solid("#E8E4D8"))
    frame = rect(2.4, 8.0, 29.6, 24.0, 0.6)
    sky = lambda x, y: mix(mix(hexrgb("#1D2B6B"), hexrgb("#F38B3C"), (y - 8) / 12.0),
                           hexrgb("#FFD27A"), max(0.0, 1 - math.hypot(x - 21, y - 17) / 9.0))
    cv.fill(frame, sky)
    cv.fill(circle(21.0, 17.0, 3.0), radial(21.0, 17.0, 3.0, "#FFFBE6", "#FFB347"))
    hills = intersect(frame, lambda x, y: y > 19.0 + 2.2 * math.sin(x / 3.1) - 0.08 * (x - 16))
    cv.fill(hills, lambda x, y: mix(hexrgb("#3F7A3A"), hexrgb("#13331A"), (y - 17) / 7.0 + (x - 2) / 60.0))
    cv.fill(intersect(frame, lambda x, y: y > 21.5 + 1.3 * math.sin(x / 2.2 + 1.0)),
            lambda x, y: mix(hexrgb("#245A2A"), hexrgb("#0A1F0E"), (y - 20) / 4.0 + (31 - x) / 70.0))
    return cv


IMAGES = [
    # name, picture, header colours (None included), chars per pixel, grain
    ("open", draw_open, 429, 2, 0.012),
    ("close", draw_close, 98, 2, 0.008),
    ("save", draw_save, 126, 2, 0.008),
    ("about", draw_about, 60, 1, 0.006),
    ("video", draw_video, 256, 2, 0.012),
]


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "gui", "images")
    os.makedirs(outdir, exist_ok=True)
    for k, (name, draw, colours, cpp, grain) in enumerate(IMAGES):
        pixels = draw().pixels(grain, seed=1000 + k)
        pixels = quantise(pixels, colours - 1)
        write_xpm(os.path.join(outdir, name + ".xpm"), name, pixels, colours, cpp)
        print("%s.xpm: %d colours, %d chars per pixel" % (name, colours, cpp))


if __name__ == "__main__":
    main()
