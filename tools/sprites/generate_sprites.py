#!/usr/bin/env python3
"""Draws the UI's sprites and writes content/resources/Sprites/<Name>.png and <Name>.json.

Every shape is a signed distance function in pixels (negative inside); a pixel's coverage is
clamp(0.5 - distance at its centre), so edges are anti-aliased by about one pixel. A sprite is a
stack of layers (a colour and a shape, or a colour per pixel) blended front over back. All sprites
are white on transparent, to be tinted by the Image's colour, except the Coin. Nine-slice sprites
carry their border in the JSON. The output is committed; run
`python3 tools/sprites/generate_sprites.py` after changing it (or with names, to redraw only
those; with --check it only compares, as the test suite does). Deterministic: the same script writes the same bytes (PNG rows filtered by a fixed rule,
zlib at a fixed level, JSON with a fixed key order).
"""

import json
import math
import pathlib
import struct
import sys
import zlib

# --- shapes: functions (x, y) -> signed distance in pixels; y grows downwards, as in the PNG ---


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hw, hh, radius=0.0):
    """A rectangle of half sizes hw, hh with rounded corners."""

    def d(x, y):
        qx = abs(x - cx) - hw + radius
        qy = abs(y - cy) - hh + radius
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return d


def segment(ax, ay, bx, by, r):
    """A capsule: the segment from a to b grown by r."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def d(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / length2 if length2 > 0 else 0.0
        t = min(max(t, 0.0), 1.0)
        return math.hypot(x - ax - dx * t, y - ay - dy * t) - r

    return d


def polygon(points):
    """The exact distance to a simple polygon (winding by crossings)."""
    n = len(points)

    def d(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            length2 = ex * ex + ey * ey
            t = min(max((wx * ex + wy * ey) / length2, 0.0), 1.0) if length2 > 0 else 0.0
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if (ay <= y) != (by <= y):
                if x < ax + (y - ay) * ex / ey:
                    inside = not inside
        return -best if inside else best

    return d


def ellipse_ring(cx, cy, rx, ry, width):
    """A stroke along an ellipse, by the usual first-order distance estimate."""

    def d(x, y):
        px, py = (x - cx), (y - cy)
        k0 = math.hypot(px / rx, py / ry)
        k1 = math.hypot(px / (rx * rx), py / (ry * ry))
        distance = k0 * (k0 - 1.0) / k1 if k1 > 0 else -min(rx, ry)
        return abs(distance) - width / 2

    return d


def ring(cx, cy, r, width):
    c = circle(cx, cy, r)
    return lambda x, y: abs(c(x, y)) - width / 2


def arc(cx, cy, r, width, start, end):
    """A stroke along a circle from angle `start` to `end` (degrees, growing clockwise on screen
    since y grows downwards) with round caps."""
    a0, a1 = math.radians(start), math.radians(end)
    sweep = (a1 - a0) % (2 * math.pi)
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a1)]

    def d(x, y):
        angle = (math.atan2(y - cy, x - cx) - a0) % (2 * math.pi)
        if angle <= sweep:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2

    return d


def star(cx, cy, outer, inner, points, turn=-90.0):
    corners = []
    for i in range(points * 2):
        a = math.radians(turn + i * 180.0 / points)
        r = outer if i % 2 == 0 else inner
        corners.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(corners)


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def smooth_union(a, b, k):
    def d(x, y):
        da, db = a(x, y), b(x, y)
        h = min(max(0.5 + 0.5 * (db - da) / k, 0.0), 1.0)
        return db + (da - db) * h - k * h * (1.0 - h)

    return d


def subtract(shape, *holes):
    return lambda x, y: max(shape(x, y), -min(h(x, y) for h in holes))


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def grow(shape, amount):
    return lambda x, y: shape(x, y) - amount


def rotated(shape, cx, cy, degrees):
    c, s = math.cos(math.radians(-degrees)), math.sin(math.radians(-degrees))

    def d(x, y):
        dx, dy = x - cx, y - cy
        return shape(cx + dx * c - dy * s, cy + dx * s + dy * c)

    return d


def coverage(distance):
    return min(max(0.5 - distance, 0.0), 1.0)


# --- pictures ---


class Picture:
    """Straight (not premultiplied) RGBA floats, blended front over back."""

    def __init__(self, width, height, background=(1.0, 1.0, 1.0)):
        self.width = width
        self.height = height
        self.pixels = [[*background, 0.0] for _ in range(width * height)]

    def layer(self, shape, colour=(1.0, 1.0, 1.0), alpha=1.0):
        """Paints a shape in one colour, or in colour(x, y) when colour is a function."""
        for y in range(self.height):
            for x in range(self.width):
                px, py = x + 0.5, y + 0.5
                a = coverage(shape(px, py)) * alpha
                if a <= 0.0:
                    continue
                rgb = colour(px, py) if callable(colour) else colour
                self._over(y * self.width + x, rgb, a)

    def _over(self, index, rgb, a):
        pixel = self.pixels[index]
        back = pixel[3] * (1.0 - a)
        out = a + back
        for c in range(3):
            pixel[c] = (rgb[c] * a + pixel[c] * back) / out
        pixel[3] = out

    def rgba_rows(self):
        rows = []
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                for value in self.pixels[y * self.width + x]:
                    row.append(int(round(min(max(value, 0.0), 1.0) * 255.0)))
            rows.append(bytes(row))
        return rows


def png_bytes(width, height, rows):
    """8-bit RGBA PNG; each row takes the filter (none, sub, up, average) whose bytes sum least."""

    def chunk(kind, data):
        body = kind + data
        crc = zlib.crc32(body) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + body + struct.pack(">I", crc)

    stride = width * 4
    previous = bytes(stride)
    data = bytearray()
    for row in rows:
        candidates = []
        for kind in range(4):
            out = bytearray(stride)
            for i in range(stride):
                left = row[i - 4] if i >= 4 else 0
                up = previous[i]
                predictor = (0, left, up, (left + up) // 2)[kind]
                out[i] = (row[i] - predictor) & 0xFF
            score = sum(v if v < 128 else 256 - v for v in out)
            candidates.append((score, kind, out))
        score, kind, out = min(candidates, key=lambda c: (c[0], c[1]))
        data.append(kind)
        data += out
        previous = row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(bytes(data), 9))
        + chunk(b"IEND", b"")
    )


# --- the sprites ---

WHITE = (1.0, 1.0, 1.0)


def grey(value):
    return (value, value, value)


def vertical(top, bottom, y0, y1):
    """A grey that runs from `top` at y0 to `bottom` at y1."""

    def colour(x, y):
        t = min(max((y - y0) / (y1 - y0), 0.0), 1.0)
        return grey(top + (bottom - top) * t)

    return colour


def panel():
    size, radius = 96, 24
    p = Picture(size, size)
    outer = box(48, 48, 47, 47, radius)
    # A lighter rim around a body that darkens a little downwards.
    p.layer(outer, WHITE)
    p.layer(box(48, 48, 44, 44, radius - 3), vertical(0.95, 0.84, 4, 92))
    return p, 28


def button():
    p = Picture(64, 64)
    p.layer(box(32, 32, 31, 31, 16), vertical(1.0, 0.82, 1, 63))
    return p, 20


def button_round():
    p = Picture(96, 96)
    p.layer(circle(48, 48, 46), vertical(1.0, 0.82, 2, 94))
    return p, 0


def outline():
    p = Picture(64, 64)
    p.layer(ring_box(32, 32, 31, 31, 14, 4), WHITE)
    return p, 20


def bar_back():
    p = Picture(64, 32)
    shape = box(32, 16, 31, 15, 8)
    p.layer(shape, vertical(0.80, 1.0, 1, 12))
    return p, 10


def bar_fill():
    p = Picture(64, 32)
    p.layer(box(32, 16, 31, 15, 8), vertical(1.0, 0.80, 1, 31))
    # A soft highlight along the top.
    p.layer(box(32, 9, 26, 3, 3), WHITE, 0.5)
    return p, 10


def knob(size):
    p = Picture(size, size)
    c = size / 2
    p.layer(circle(c, c, c - 2), grey(0.82))
    p.layer(circle(c, c - 1, c - 5), vertical(1.0, 0.9, 4, size - 6))
    return p, 0


def switch_track():
    p = Picture(128, 64)
    p.layer(box(64, 32, 63, 31, 31), vertical(0.86, 1.0, 1, 63))
    return p, 32


def vignette():
    """A frame that reddens the screen's edges and leaves its middle clear: stretched over the
    screen, the middle 40 % of it (0.63 of its width and height) stays under 15 % covered at the
    flash's peak alpha of 0.85. The distance is a squircle's (a 4-norm), so the frame follows the
    screen's straight edges rather than eating into the view along its diagonals."""
    size = 512
    p = Picture(size, size)
    c = size / 2

    def alpha(x, y):
        u, v = abs(x - c) / c, abs(y - c) / c
        r = (u**4 + v**4) ** 0.25
        t = min(max((r - 0.66) / 0.39, 0.0), 1.0)
        return t * t * (3.0 - 2.0 * t)

    for y in range(size):
        for x in range(size):
            p.pixels[y * size + x][3] = alpha(x + 0.5, y + 0.5)
    return p, 0


def crosshair():
    p = Picture(64, 64, background=(0.0, 0.0, 0.0))
    gaps = union(*(rotated(box(32, 10, 4, 12), 32, 32, a) for a in (0, 90, 180, 270)))
    shape = union(subtract(ring(32, 32, 17, 3), gaps), circle(32, 32, 2.5))
    # A soft dark outline keeps it readable on bright ground; the white draws over it.
    p.layer(grow(shape, 1.6), (0.0, 0.0, 0.0), 0.6)
    p.layer(shape, WHITE)
    return p, 0


def hit_marker():
    """Four short strokes on the diagonals round the crosshair, its middle left open."""
    p = Picture(64, 64, background=(0.0, 0.0, 0.0))
    strokes = []
    for dx, dy in ((1, 1), (1, -1), (-1, 1), (-1, -1)):
        strokes.append(segment(32 + dx * 11, 32 + dy * 11, 32 + dx * 24, 32 + dy * 24, 2.6))
    shape = union(*strokes)
    p.layer(grow(shape, 1.6), (0.0, 0.0, 0.0), 0.6)
    p.layer(shape, WHITE)
    return p, 0


def damage_direction():
    """A wide chevron pointing up, the way the mark points, in a soft dark outline that keeps it
    readable over the red of the damage flash."""
    p = Picture(128, 64, background=(0.0, 0.0, 0.0))
    chevron = subtract(
        grow(polygon([(64, 10), (116, 52), (12, 52)]), 2),
        grow(polygon([(64, 32), (98, 60), (30, 60)]), 2),
    )
    p.layer(grow(chevron, 3), (0.0, 0.0, 0.0), 0.55)
    p.layer(chevron, WHITE)
    return p, 0


def coin():
    gold_dark = (0.62, 0.40, 0.06)
    p = Picture(96, 96, background=gold_dark)

    def gold(top, bottom):
        def colour(x, y):
            t = min(max((y - 8) / 80, 0.0), 1.0)
            return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3))

        return colour

    p.layer(circle(48, 48, 45), gold_dark)
    p.layer(circle(48, 48, 41), gold((1.0, 0.86, 0.36), (0.90, 0.60, 0.10)))
    p.layer(ring(48, 48, 34, 2.5), gold((0.80, 0.55, 0.10), (0.70, 0.45, 0.06)))
    emblem = star(48, 49, 24, 10, 5)
    p.layer(grow(emblem, 1.5), gold_dark, 0.8)
    p.layer(emblem, gold((1.0, 0.96, 0.70), (1.0, 0.80, 0.30)))
    return p, 0


# Icons: 96 pixels, the picture inside about 12..84.


def icon_pause():
    return union(box(36, 48, 8, 28, 3), box(60, 48, 8, 28, 3))


def icon_play():
    return grow(polygon([(34, 24), (34, 72), (74, 48)]), 3)


def icon_settings():
    teeth = [rotated(box(48, 17, 7, 10, 2), 48, 48, a) for a in range(0, 360, 45)]
    return subtract(union(circle(48, 48, 26), *teeth), circle(48, 48, 10))


def icon_back():
    return union(
        segment(26, 48, 72, 48, 5), segment(26, 48, 46, 28, 5), segment(26, 48, 46, 68, 5)
    )


def icon_close():
    return union(segment(28, 28, 68, 68, 6), segment(68, 28, 28, 68, 6))


def speaker():
    return grow(polygon([(16, 38), (30, 38), (48, 22), (48, 74), (30, 58), (16, 58)]), 2)


def icon_sound_on():
    return union(speaker(), arc(50, 48, 13, 5, -45, 45), arc(50, 48, 25, 5, -50, 50))


def icon_sound_off():
    return union(speaker(), segment(60, 38, 80, 58, 4), segment(80, 38, 60, 58, 4))


def note():
    return union(
        circle(34, 68, 10),
        circle(66, 60, 10),
        segment(42, 68, 42, 26, 3.5),
        segment(74, 60, 74, 18, 3.5),
        segment(42, 27, 74, 19, 5),
    )


def icon_music_on():
    return note()


def icon_music_off():
    slash = segment(18, 18, 78, 78, 4)
    return union(subtract(note(), segment(18, 18, 78, 78, 9)), slash)


def icon_lock():
    body = subtract(box(48, 60, 26, 20, 5), circle(48, 56, 6), box(48, 64, 2.5, 8))
    shackle = union(
        arc(48, 38, 15, 7, 180, 360), segment(33, 38, 33, 44, 3.5), segment(63, 38, 63, 44, 3.5)
    )
    return union(body, shackle)


def icon_emote():
    return union(
        ring(48, 48, 34, 6),
        circle(37, 40, 5),
        circle(59, 40, 5),
        arc(48, 50, 17, 6, 25, 155),
    )


def icon_keyboard():
    keys = []
    for row, y in enumerate((38, 48)):
        for i in range(6):
            keys.append(box(23 + i * 10 + row * 0, y, 3, 3, 1))
    keys.append(box(48, 59, 16, 3, 1))
    return union(ring_box(48, 48, 38, 24, 6, 5), *keys)


def ring_box(cx, cy, hw, hh, radius, width):
    b = box(cx, cy, hw - width / 2, hh - width / 2, radius)
    return lambda x, y: abs(b(x, y)) - width / 2


def icon_gamepad():
    body = smooth_union(
        box(48, 46, 34, 16, 14), union(circle(24, 62, 13), circle(72, 62, 13)), 6
    )
    holes = [
        box(29, 48, 9, 3),
        box(29, 48, 3, 9),
        circle(64, 44, 4),
        circle(73, 52, 4),
    ]
    return subtract(body, *holes)


def icon_trophy():
    cup = grow(polygon([(28, 18), (68, 18), (65, 40), (57, 52), (39, 52), (31, 40)]), 2)
    handles = union(arc(28, 31, 10, 5, 90, 270), arc(68, 31, 10, 5, -90, 90))
    foot = union(box(48, 62, 4, 9), box(48, 73, 17, 4, 2), box(48, 68, 10, 3))
    return union(cup, handles, foot)


def icon_skull():
    head = smooth_union(circle(48, 42, 28), box(48, 64, 17, 12, 5), 4)
    teeth = [box(x, 73, 1.3, 5) for x in (42, 48, 54)]
    holes = [circle(37, 44, 7.5), circle(59, 44, 7.5), polygon([(48, 52), (43, 61), (53, 61)])]
    return subtract(head, *holes, *teeth)


def sword(mirror):
    def m(x):
        return 96 - x if mirror else x

    return union(
        grow(polygon([(m(16), 16), (m(28), 20), (m(64), 56), (m(56), 64), (m(20), 28)]), 0.5),
        segment(m(52), 72, m(72), 52, 4),
        segment(m(62), 62, m(75), 75, 3.5),
        circle(m(78), 78, 5),
    )


def icon_swords():
    return union(sword(False), sword(True))


def icon_flag():
    return union(
        segment(28, 16, 28, 82, 4),
        grow(polygon([(32, 18), (76, 18), (64, 33), (76, 48), (32, 48)]), 1.5),
    )


def icon_fire():
    body = smooth_union(circle(48, 62, 21), polygon([(52, 8), (69, 52), (27, 52)]), 10)
    tongues = union(
        polygon([(22, 30), (38, 56), (27, 66)]), polygon([(76, 36), (70, 66), (60, 54)])
    )
    flame = smooth_union(body, tongues, 8)
    inner = smooth_union(circle(48, 70, 9), polygon([(50, 42), (57, 70), (39, 70)]), 5)
    return subtract(flame, inner)


def icon_ice():
    parts = []
    for a in range(0, 360, 60):
        r = math.radians(a)
        dx, dy = math.cos(r), math.sin(r)
        parts.append(segment(48, 48, 48 + dx * 34, 48 + dy * 34, 3.5))
        bx, by = 48 + dx * 20, 48 + dy * 20
        for side in (-1, 1):
            b = r + side * math.radians(45)
            parts.append(segment(bx, by, bx + math.cos(b) * 11, by + math.sin(b) * 11, 3))
    return union(*parts)


def icon_lightning():
    return grow(polygon([(58, 10), (26, 54), (46, 54), (36, 86), (70, 40), (51, 40), (66, 10)]), 1)


def icon_arcane():
    return union(
        subtract(ring(48, 48, 28, 5), grow(star(48, 48, 38, 9, 4, 0), 4)),
        star(48, 48, 38, 9, 4, 0),
        star(76, 20, 10, 3, 4, 0),
    )


def icon_heart():
    lobes = union(circle(35, 38, 16), circle(61, 38, 16))
    return smooth_union(lobes, polygon([(21, 46), (75, 46), (48, 78)]), 4)


def icon_drop():
    drop = smooth_union(circle(48, 58, 23), polygon([(48, 10), (68, 48), (28, 48)]), 6)
    return subtract(drop, arc(48, 58, 15, 4, 120, 190))


def icon_quit():
    return union(arc(48, 52, 27, 7, -55, 235), segment(48, 14, 48, 46, 4))


def icon_language():
    disc = circle(48, 48, 33)
    lines = union(
        segment(48, 15, 48, 81, 2.5),
        segment(15, 48, 81, 48, 2.5),
        segment(14, 32, 82, 32, 2.5),
        segment(14, 64, 82, 64, 2.5),
        ellipse_ring(48, 48, 15, 34, 5),
    )
    return union(ring(48, 48, 34, 5), intersect(lines, disc))


def icon_reset():
    cx, cy, r, start, end = 48, 50, 27, -40, 230
    a = math.radians(start)
    # The arrow's head at the arc's start, pointing back along it.
    tx, ty = math.sin(a), -math.cos(a)
    ox, oy = math.cos(a), math.sin(a)
    tip = (cx + r * ox + tx * 14, cy + r * oy + ty * 14)
    base = [(cx + (r + s) * ox - tx * 2, cy + (r + s) * oy - ty * 2) for s in (-13, 13)]
    return union(arc(cx, cy, r, 7, start + 8, end), polygon([tip, base[1], base[0]]))


def icon(shape_of):
    def make():
        p = Picture(96, 96)
        p.layer(shape_of(), WHITE)
        return p, 0

    return make


SPRITES = {
    "Panel": panel,
    "Button": button,
    "ButtonRound": button_round,
    "Outline": outline,
    "BarBack": bar_back,
    "BarFill": bar_fill,
    "SliderHandle": lambda: knob(64),
    "SwitchTrack": switch_track,
    "SwitchKnob": lambda: knob(64),
    "Vignette": vignette,
    "Crosshair": crosshair,
    "HitMarker": hit_marker,
    "DamageDirection": damage_direction,
    "Coin": coin,
    "IconPause": icon(icon_pause),
    "IconPlay": icon(icon_play),
    "IconSettings": icon(icon_settings),
    "IconBack": icon(icon_back),
    "IconClose": icon(icon_close),
    "IconSoundOn": icon(icon_sound_on),
    "IconSoundOff": icon(icon_sound_off),
    "IconMusicOn": icon(icon_music_on),
    "IconMusicOff": icon(icon_music_off),
    "IconLock": icon(icon_lock),
    "IconEmote": icon(icon_emote),
    "IconKeyboard": icon(icon_keyboard),
    "IconGamepad": icon(icon_gamepad),
    "IconTrophy": icon(icon_trophy),
    "IconSkull": icon(icon_skull),
    "IconSwords": icon(icon_swords),
    "IconFlag": icon(icon_flag),
    "IconFire": icon(icon_fire),
    "IconIce": icon(icon_ice),
    "IconLightning": icon(icon_lightning),
    "IconArcane": icon(icon_arcane),
    "IconHeart": icon(icon_heart),
    "IconDrop": icon(icon_drop),
    "IconQuit": icon(icon_quit),
    "IconLanguage": icon(icon_language),
    "IconReset": icon(icon_reset),
}


def sprite_json(name, picture, border):
    asset = {
        "type": "Sprite",
        "texture": "Sprites/" + name,
        "textureSize": [picture.width, picture.height],
        "pivot": [0.5, 0.5],
        "border": [border, border, border, border],
        "pixelsPerUnit": 100,
    }
    return json.dumps(asset) + "\n"


def main(arguments):
    """Writes the named sprites (all without names); with --check writes nothing and fails when
    a committed file differs from what this script draws."""
    folder = pathlib.Path(__file__).resolve().parents[2] / "content" / "resources" / "Sprites"
    check = "--check" in arguments
    names = [a for a in arguments if a != "--check"] or list(SPRITES)
    unknown = [name for name in names if name not in SPRITES]
    if unknown:
        sys.exit("unknown sprites: " + ", ".join(unknown))
    stale = []
    for name in names:
        picture, border = SPRITES[name]()
        files = {
            name + ".png": png_bytes(picture.width, picture.height, picture.rgba_rows()),
            name + ".json": sprite_json(name, picture, border).encode(),
        }
        for file, data in files.items():
            path = folder / file
            if check:
                if not path.is_file() or path.read_bytes() != data:
                    stale.append(file)
            else:
                folder.mkdir(parents=True, exist_ok=True)
                path.write_bytes(data)
    if check and names == list(SPRITES) and folder.is_dir():
        drawn = {name + ext for name in SPRITES for ext in (".png", ".json")}
        stale += sorted(f.name for f in folder.iterdir() if f.name not in drawn)
    if check:
        if stale:
            sys.exit(
                f"{len(stale)} files below {folder} differ from what tools/sprites draws: "
                + ", ".join(stale)
                + "; run python3 tools/sprites/generate_sprites.py"
            )
        print(f"{len(names)} sprites below {folder} are as tools/sprites draws them")
    else:
        print(f"wrote {len(names)} sprites to {folder}")


if __name__ == "__main__":
    main(sys.argv[1:])
