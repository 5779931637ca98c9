#!/usr/bin/env python3
"""mkcursors.py: makes the player's two cursors (run in this folder), each
32 x 32 at 1 bit.  zoomed.cur (shown over a zoomed movie, which the mouse
drags) is an open hand: a black outline of a palm and four fingers, white
inside, its hot spot in the palm at (15, 17).  button.cur (shown over a
button) is a pointing hand: a black outline of a raised forefinger and a
fist, white inside, its hot spot at the fingertip (12, 1)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "gen"))
from icofile import icon_image, ico_file  # noqa: E402

W = H = 32


def shape_cursor(inside):
    """The cursor of a shape: inside() is its filled area; its one-pixel
    edge is black, the rest of it white, everything else transparent."""
    def edge(x, y):
        return inside(x, y) and any(not inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    # An AND bit of 0 draws the XOR colour; 1 with XOR 0 leaves the screen.
    xor = [[0 if edge(x, y) else (1 if inside(x, y) else 0) for x in range(W)] for y in range(H)]
    andm = [[0 if inside(x, y) else 1 for x in range(W)] for y in range(H)]
    return icon_image(32, 1, [(0, 0, 0), (255, 255, 255)], xor, andm)


def open_hand(x, y):
    palm = 8 <= x <= 23 and 14 <= y <= 26
    fingers = any(f <= x <= f + 2 and 4 <= y <= 14 for f in (8, 12, 16, 20))
    thumb = 4 <= x <= 8 and 14 <= y <= 20
    return palm or fingers or thumb


def pointing_hand(x, y):
    finger = 11 <= x <= 14 and 1 <= y <= 14
    fist = 8 <= x <= 22 and 13 <= y <= 26
    thumb = 5 <= x <= 8 and 16 <= y <= 21
    return finger or fist or thumb


def main():
    with open("zoomed.cur", "wb") as f:
        f.write(ico_file([(32, 1, shape_cursor(open_hand))], hot_spots=[(15, 17)]))
    with open("button.cur", "wb") as f:
        f.write(ico_file([(32, 1, shape_cursor(pointing_hand))], hot_spots=[(12, 1)]))


if __name__ == "__main__":
    main()
