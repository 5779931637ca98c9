#!/usr/bin/env python3
"""mkicon.py: makes stubplay.ico, the default plug-in's icon (run in this
folder).  One image, 32 x 32 at 4 bits, opaque all over: a black edge one
pixel wide around a yellow field holding a blue puzzle piece, so that a
picture of it shows where its corners lie."""
import struct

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


def rows(values, bits):
    out = bytearray()
    stride = ((W * bits + 31) // 32) * 4
    for row in reversed(values):
        acc = nbits = 0
        line = bytearray()
        for v in row:
            acc = (acc << bits) | v
            nbits += bits
            while nbits >= 8:
                nbits -= 8
                line.append((acc >> nbits) & 0xFF)
        line += bytes(stride - len(line))
        out += line
    return out


def main():
    colour = rows([[pixel(x, y) for x in range(W)] for y in range(H)], 4)
    mask = rows([[0] * W for _ in range(H)], 1)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in COLOURS) + bytes(4 * 12)
    header = struct.pack("<IiiHHIIiiII", 40, W, 2 * H, 1, 4, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + table + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", W, H, 16, 0, 1, 4, len(image), 22)
    with open("stubplay.ico", "wb") as f:
        f.write(directory + image)


main()
