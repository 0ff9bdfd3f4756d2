#!/usr/bin/python3
"""Draws the game's images in Data/Images: the ship's three frames, two rocks, a soft dot for particles,
the beam, the pointer's ring, the starry sky and a plain white square to tint.

Plain Python 3 (Debian package python3-minimal, already on every Debian system): the pictures are
drawn with four by four samples per pixel for smooth edges and written as RGBA PNG files with zlib.
The rocks' shapes come from a fixed random seed, so every run writes the same files.

Usage: tools/make_images.py [output folder]   (default: Data/Images beside this script's folder)
"""

import math
import os
import random
import struct
import sys
import zlib

SAMPLES = 4


def write_png(path, width, height, pixels):
    """pixels: rows from the top, each a list of (r, g, b, a) tuples of 0-255 integers."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def render(size, shade):
    """shade(x, y) -> (r, g, b, a) floats 0-1 or None, with x and y from -1 to 1 (y up)."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / size) * 2.0 - 1.0
                    y = 1.0 - ((py + (sy + 0.5) / SAMPLES) / size) * 2.0
                    colour = shade(x, y)
                    if colour is None:
                        continue
                    r, g, b, a = colour
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            n = SAMPLES * SAMPLES
            alpha = total[3] / n
            if alpha <= 0.0:
                row.append((0, 0, 0, 0))
                continue
            # Colour unpremultiplied, so edges keep the shape's colour.
            row.append(tuple(min(255, int(round(c / total[3] * 255))) for c in total[:3]) +
                       (min(255, int(round(alpha * 255))),))
        rows.append(row)
    return rows


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


# The ship points along +x, symmetric about the x axis.
HULL = [(0.85, 0.0), (-0.55, 0.62), (-0.3, 0.0), (-0.55, -0.62)]
COCKPIT = [(0.45, 0.0), (0.0, 0.16), (0.0, -0.16)]


def ship(flame):
    def shade(x, y):
        if inside_polygon(x, y, COCKPIT):
            return (0.15, 0.25, 0.45, 1.0)
        if inside_polygon(x, y, HULL):
            # Lighter along the middle, darker to the wing tips.
            t = min(1.0, abs(y) / 0.62)
            return (0.85 - 0.35 * t, 0.95 - 0.3 * t, 1.0 - 0.15 * t, 1.0)
        if flame > 0.0 and -0.3 - flame < x < -0.3:
            # A flame from the notch at the back, narrowing as it goes.
            along = (-0.3 - x) / flame
            half = 0.22 * (1.0 - along)
            if abs(y) < half:
                core = 1.0 - abs(y) / half
                return (1.0, 0.55 + 0.45 * core, 0.15 + 0.6 * core * (1.0 - along), 0.9)
        return None

    return shade


def rock(seed):
    generator = random.Random(seed)
    corners = 11
    radii = [0.78 + generator.uniform(-0.14, 0.12) for _ in range(corners)]
    points = [(radii[i] * math.cos(2 * math.pi * i / corners), radii[i] * math.sin(2 * math.pi * i / corners))
              for i in range(corners)]
    craters = [(generator.uniform(-0.4, 0.4), generator.uniform(-0.4, 0.4), generator.uniform(0.08, 0.2))
               for _ in range(4)]
    base = (0.55 + generator.uniform(-0.05, 0.05), 0.47, 0.4)

    def shade(x, y):
        if not inside_polygon(x, y, points):
            return None
        # Lit from the top left.
        light = 0.75 + 0.3 * (-x * 0.6 + y * 0.8) * 0.5
        for cx, cy, cr in craters:
            d = math.hypot(x - cx, y - cy)
            if d < cr:
                light *= 0.7 + 0.3 * (d / cr)
        return (base[0] * light, base[1] * light, base[2] * light, 1.0)

    return shade


def dot(x, y):
    d = math.hypot(x, y)
    if d >= 1.0:
        return None
    return (1.0, 1.0, 1.0, (1.0 - d) ** 1.5)


def ring(x, y):
    # The pointer's crosshair: a thin ring with four short ticks.
    d = math.hypot(x, y)
    if 0.62 < d < 0.78:
        return (1.0, 1.0, 1.0, 1.0)
    if (abs(x) < 0.06 and 0.35 < abs(y) < 0.95) or (abs(y) < 0.06 and 0.35 < abs(x) < 0.95):
        return (1.0, 1.0, 1.0, 1.0)
    return None


def beam(x, y):
    # A bar along x, bright in the middle; the ends stay hard so that stretched beams join the ship.
    d = abs(y)
    if d >= 0.9:
        return None
    core = max(0.0, 1.0 - d / 0.35)
    return (0.6 + 0.4 * core, 0.9 + 0.1 * core, 1.0, min(1.0, 1.0 - d / 0.9 + core))


def sky(width, height, seed):
    """The night behind everything: a dark blue gradient with scattered stars of a few sizes."""
    generator = random.Random(seed)
    rows = []
    for py in range(height):
        t = py / (height - 1)
        base = (int(6 + 6 * t), int(8 + 8 * t), int(20 + 14 * t))
        rows.append([base + (255,) for _ in range(width)])
    for _ in range(260):
        cx, cy = generator.uniform(0, width), generator.uniform(0, height)
        radius = generator.choice((0.6, 0.6, 0.6, 0.9, 1.3))
        brightness = generator.uniform(0.35, 1.0)
        tint = generator.choice(((1.0, 1.0, 1.0), (0.8, 0.9, 1.0), (1.0, 0.9, 0.75)))
        for py in range(int(cy - 2), int(cy + 3)):
            for px in range(int(cx - 2), int(cx + 3)):
                if not (0 <= px < width and 0 <= py < height):
                    continue
                d = math.hypot(px + 0.5 - cx, py + 0.5 - cy)
                cover = max(0.0, 1.0 - d / (radius + 0.5)) * brightness
                if cover <= 0.0:
                    continue
                r, g, b, a = rows[py][px]
                rows[py][px] = (int(r + (255 * tint[0] - r) * cover), int(g + (255 * tint[1] - g) * cover),
                                int(b + (255 * tint[2] - b) * cover), 255)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "Data", "Images")
    os.makedirs(out, exist_ok=True)
    images = {
        "Ship1.png": (64, ship(0.0)),
        "Ship2.png": (64, ship(0.35)),
        "Ship3.png": (64, ship(0.6)),
        "Rock1.png": (64, rock(7)),
        "Rock2.png": (64, rock(21)),
        "Dot.png": (16, dot),
        "Beam.png": (16, beam),
        "Ring.png": (32, ring),
    }
    write_png(os.path.join(out, "Sky.png"), 640, 360, sky(640, 360, 3))
    print(os.path.join(out, "Sky.png"))
    write_png(os.path.join(out, "Shade.png"), 4, 4, [[(255, 255, 255, 255)] * 4] * 4)
    print(os.path.join(out, "Shade.png"))
    for name, (size, shade) in images.items():
        write_png(os.path.join(out, name), size, size, render(size, shade))
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()
