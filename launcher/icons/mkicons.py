#!/usr/bin/env python3
"""mkicons.py: makes the launcher's icon files (run in this folder).
launcher.ico holds a 32 x 32 image of 4 bits and a 16 x 16 image of 1 bit:
a dark blue square with a yellow arrow pointing right, its corners
transparent.  compose.ico is 32 x 32 at 4 bits: a white page with blue
lines, on a transparent ground."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "gen"))
from icofile import icon_image, ico_file  # noqa: E402

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def arrow(size, ground, arrow_colour):
    corner = size // 8
    pixels, mask = [], []
    for y in range(size):
        row, mrow = [], []
        for x in range(size):
            outside = (x < corner or x >= size - corner) and (y < corner or y >= size - corner)
            d = abs(y - size // 2)
            inside = size // 4 <= x < 3 * size // 4 and d <= (3 * size // 4 - x) // 2 + 1
            row.append(0 if outside else arrow_colour if inside else ground)
            mrow.append(1 if outside else 0)
        pixels.append(row)
        mask.append(mrow)
    return pixels, mask


def page(size):
    pixels, mask = [], []
    for y in range(size):
        on_page = 4 <= y < size - 2
        row = [(12 if y % 4 == 0 and 8 <= x < size - 8 else 15) if on_page and 6 <= x < size - 6
               else 0 for x in range(size)]
        pixels.append(row)
        mask.append([0 if on_page and 6 <= x < size - 6 else 1 for x in range(size)])
    return pixels, mask


big = arrow(32, 4, 11)
small = arrow(16, 1, 0)
with open("launcher.ico", "wb") as f:
    f.write(ico_file([(32, 4, icon_image(32, 4, PALETTE, *big)),
                      (16, 1, icon_image(16, 1, [(0, 0, 0), (255, 255, 255)], *small))]))
with open("compose.ico", "wb") as f:
    f.write(ico_file([(32, 4, icon_image(32, 4, PALETTE, *page(32)))]))
