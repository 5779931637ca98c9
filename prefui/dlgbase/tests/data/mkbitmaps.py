#!/usr/bin/env python3
"""mkbitmaps.py: writes the button bitmaps of DLGBASE's tests beside itself.

facebtn.bmp: 8 x 6 pixels of 16 colours, a black top-left pixel and a blue
2 x 2 square at (2, 2) on a background of entry 3 (magenta), which the
bottom row begins with.  deep.bmp: 4 x 4 pixels of 256 colours.
"""
import struct
from pathlib import Path


def bmp(path, width, height, bits, rows_top_down, table):
    stride = (width * bits + 31) // 32 * 4
    data = b""
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            v = rows_top_down[y][x]
            if bits == 4:
                row[x >> 1] |= v << (0 if x & 1 else 4)
            else:
                row[x] = v
        data += bytes(row)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in table)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 0, 0, 0, 0)
    offset = 14 + len(info) + len(colours)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    path.write_bytes(head + info + colours + data)


here = Path(__file__).resolve().parent
vga = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (255, 0, 255), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
pixels = [[3] * 8 for _ in range(6)]
pixels[0][0] = 0
for y in (2, 3):
    for x in (2, 3):
        pixels[y][x] = 12
bmp(here / "facebtn.bmp", 8, 6, 4, pixels, vga)
bmp(here / "deep.bmp", 4, 4, 8, [[1] * 4] * 4, [(i, i, i) for i in range(256)])
