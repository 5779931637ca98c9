#!/usr/bin/env python3
"""mkarrows.py: writes the Languages page's arrow bitmaps beside itself.

uparrow.bmp and downarrow.bmp: 9 x 5 pixels of 16 colours, a black
triangle on a light gray background (the second pixel of the bottom row is
background, which the button face's colour replaces).
"""
import struct
from pathlib import Path

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
WIDTH, HEIGHT, BACK = 9, 5, 7


def bmp(path, rows_top_down):
    stride = (WIDTH * 4 + 31) // 32 * 4
    data = b""
    for y in reversed(range(HEIGHT)):
        row = bytearray(stride)
        for x in range(WIDTH):
            row[x >> 1] |= rows_top_down[y][x] << (0 if x & 1 else 4)
        data += bytes(row)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in VGA)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(data), 0, 0, 0, 0)
    offset = 14 + len(info) + len(colours)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    path.write_bytes(head + info + colours + data)


# The arrows: a triangle of four rows, its point one pixel wide, and a
# row of background below the up arrow and above the down arrow.
triangle = [[0 if abs(x - 4) <= y else BACK for x in range(WIDTH)] for y in range(HEIGHT - 1)]
background = [BACK] * WIDTH
here = Path(__file__).resolve().parent
bmp(here / "uparrow.bmp", triangle + [background])
bmp(here / "downarrow.bmp", [background] + list(reversed(triangle)))
