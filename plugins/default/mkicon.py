#!/usr/bin/env python3
"""mkicon.py: makes stubplay.ico, the default plug-in's icon (run in this
folder).  One image, 32 x 32 at 4 bits, opaque all over: a black edge one
pixel wide around a yellow field holding a blue puzzle piece, so that a
picture of it shows where its corners lie."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "gen"))
from icofile import icon_image, ico_file  # noqa: E402

W = H = 32
BLACK, YELLOW, BLUE, WHITE = 0, 1, 2, 3
COLOURS = [(0, 0, 0), (255, 255, 0), (0, 0, 255), (255, 255, 255)]


def pixel(x, y):
    if x in (0, W - 1) or y in (0, H - 1):
        return BLACK
    body = 9 <= x <= 22 and 11 <= y <= 24
    knob = (x - 15.5) ** 2 + (y - 9.5) ** 2 <= 9
    if body or knob:
        return BLUE
    return YELLOW


def main():
    pixels = [[pixel(x, y) for x in range(W)] for y in range(H)]
    mask = [[0] * W for _ in range(H)]
    with open("stubplay.ico", "wb") as f:
        f.write(ico_file([(W, 4, icon_image(W, 4, COLOURS, pixels, mask))]))


main()
