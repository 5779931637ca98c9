#!/usr/bin/env python3
"""mkicons.py: makes the launcher's icon files (run in this folder).
launcher.ico holds a 32 x 32 image of 4 bits and a 16 x 16 image of 1 bit:
a dark blue square with a yellow arrow pointing right, its corners
transparent.  compose.ico is 32 x 32 at 4 bits: a white page with blue
lines, on a transparent ground."""
import struct

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def row_bytes(width, bits):
    return ((width * bits + 31) // 32) * 4


def pack(pixels, width, bits):
    out = bytearray()
    for row in reversed(pixels):
        acc = nbits = 0
        b = bytearray()
        for v in row:
            acc = (acc << bits) | v
            nbits += bits
            while nbits >= 8:
                nbits -= 8
                b.append((acc >> nbits) & 0xFF)
        b += bytes(row_bytes(width, bits) - len(b))
        out += b
    return out


def image(size, bits, colours, pixels, mask):
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)
    xor, andm = pack(pixels, size, bits), pack(mask, size, 1)
    head = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, len(xor) + len(andm),
                       0, 0, 0, 0)
    return head + table + xor + andm


def ico(images):
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    blobs = b""
    for size, bits, data in images:
        out += struct.pack("<BBBBHHII", size, size, 1 << bits if bits < 8 else 0, 0, 1, bits,
                           len(data), offset + len(blobs))
        blobs += data
    return bytes(out + blobs)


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
    f.write(ico([(32, 4, image(32, 4, PALETTE, *big)),
                 (16, 1, image(16, 1, [(0, 0, 0), (255, 255, 255)], *small))]))
with open("compose.ico", "wb") as f:
    f.write(ico([(32, 4, image(32, 4, PALETTE, *page(32)))]))
