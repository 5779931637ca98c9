#!/usr/bin/env python3
"""mkbitmaps.py: draws MOVPLAY's pictures as 8-bit BMP files beside itself.

102 the large waiting picture (67 x 65): a film reel on a grey ground;
103 the small waiting picture (18 x 18): the reel alone;
104 the large error picture (89 x 87): a reel crossed out in red;
105 the small error picture (18 x 18): a red cross.
Run it again after changing a picture; its output is committed.
"""
import struct
from pathlib import Path

# The palette: the pictures use these few entries of a 256-entry table.
COLOURS = {
    "ground": (0xC0, 0xC0, 0xC0),
    "ink": (0x00, 0x00, 0x00),
    "reel": (0x00, 0x00, 0x80),
    "hole": (0xFF, 0xFF, 0xFF),
    "film": (0x80, 0x80, 0x00),
    "cross": (0xFF, 0x00, 0x00),
}
INDEX = {name: i for i, name in enumerate(COLOURS)}


def reel(pixels, w, h, cx, cy, r):
    """A reel: a disc with five holes and a hub, and a strip of film."""
    for y in range(h):
        for x in range(w):
            dx, dy = x - cx, y - cy
            d2 = dx * dx + dy * dy
            if d2 <= r * r:
                pixels[y][x] = INDEX["reel"]
            if r * r - 2 * r < d2 <= r * r:
                pixels[y][x] = INDEX["ink"]
    import math
    hole = max(1, r // 4)
    for k in range(5):
        a = 2 * math.pi * k / 5 - math.pi / 2
        hx, hy = cx + int(round(r * 0.55 * math.cos(a))), cy + int(round(r * 0.55 * math.sin(a)))
        for y in range(h):
            for x in range(w):
                if (x - hx) ** 2 + (y - hy) ** 2 <= hole * hole:
                    pixels[y][x] = INDEX["hole"]
    for y in range(h):
        for x in range(w):
            if (x - cx) ** 2 + (y - cy) ** 2 <= max(1, r // 8) ** 2:
                pixels[y][x] = INDEX["hole"]


def strip(pixels, w, h, top, height):
    for y in range(top, min(h, top + height)):
        for x in range(w):
            pixels[y][x] = INDEX["film"]
            if y in (top + 1, top + height - 2) and x % 4 == 1:
                pixels[y][x] = INDEX["hole"]


def cross(pixels, w, h, thickness):
    for y in range(h):
        for x in range(w):
            if abs(x * h - y * w) <= thickness * w or abs((w - 1 - x) * h - y * w) <= thickness * w:
                pixels[y][x] = INDEX["cross"]


def picture(w, h, draw):
    pixels = [[INDEX["ground"]] * w for _ in range(h)]
    draw(pixels, w, h)
    return pixels


def write_bmp(path, pixels):
    h, w = len(pixels), len(pixels[0])
    stride = (w + 3) & ~3
    table = b"".join(struct.pack("<4B", b, g, r, 0) for (r, g, b) in COLOURS.values())
    table += b"\0" * (4 * 256 - len(table))
    rows = b"".join(bytes(row) + b"\0" * (stride - w) for row in reversed(pixels))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    Path(path).write_bytes(header + info + table + rows)


def main():
    here = Path(__file__).resolve().parent
    large_wait = picture(67, 65, lambda p, w, h: (strip(p, w, h, 48, 10), reel(p, w, h, 33, 26, 22)))
    small_wait = picture(18, 18, lambda p, w, h: reel(p, w, h, 9, 9, 8))
    large_error = picture(89, 87, lambda p, w, h: (strip(p, w, h, 66, 12), reel(p, w, h, 44, 36, 30),
                                                  cross(p, w, h, 3)))
    small_error = picture(18, 18, lambda p, w, h: cross(p, w, h, 1))
    for name, pixels in (("102", large_wait), ("103", small_wait), ("104", large_error), ("105", small_error)):
        write_bmp(here / f"{name}.bmp", pixels)


if __name__ == "__main__":
    main()
