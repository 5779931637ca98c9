#!/usr/bin/env python3
"""mkicons.py: makes the icon and cursor files of the test library (run in
this folder).  app.ico holds three images: 16 x 16 at 1 bit (black), 32 x 32
at 4 bits and 32 x 32 at 8 bits, the two large ones in quarters (top left,
top right, bottom left: red, green, blue at 4 bits; yellow, cyan, magenta at
8 bits; bottom right transparent).  mono.ico is 32 x 32 at 1 bit, its left
half white.  hand.cur is 32 x 32 at 1 bit, transparent but for a black 8 x 8
square at (4, 2), its hot spot at (5, 3)."""
import struct
def row_bytes(width, bits): return ((width * bits + 31) // 32) * 4
def pack_rows(pixels, width, bits):
    # pixels: list of rows top-down of indexes; output bottom-up
    out = bytearray()
    for row in reversed(pixels):
        acc = 0; nbits = 0; b = bytearray()
        for v in row:
            acc = (acc << bits) | v; nbits += bits
            while nbits >= 8:
                nbits -= 8; b.append((acc >> nbits) & 0xFF)
        if nbits: b.append((acc << (8 - nbits)) & 0xFF)
        b += bytes(row_bytes(width, bits) - len(b))
        out += b
    return out
def image(width, height, bits, colours, xor, andm):
    table = b"".join(struct.pack("<BBBB", bl, g, r, 0) for (r, g, bl) in colours)
    table += bytes(4 * ((1 << bits) - len(colours)))
    xb = pack_rows(xor, width, bits); ab = pack_rows(andm, width, 1)
    head = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0, len(xb) + len(ab), 0, 0, 0, 0)
    return head + table + xb + ab
def quad(w, h, tl, tr, bl):
    xor = [[(tl if x < w//2 else tr) if y < h//2 else (bl if x < w//2 else 0) for x in range(w)] for y in range(h)]
    andm = [[1 if (x >= w//2 and y >= h//2) else 0 for x in range(w)] for y in range(h)]
    return xor, andm
def icofile(entries, cursor=False, hots=None):
    out = bytearray(struct.pack("<HHH", 0, 2 if cursor else 1, len(entries)))
    offset = 6 + 16 * len(entries); blobs = b""
    for k, (w, h, bits, img) in enumerate(entries):
        colours = 0 if bits >= 8 else (1 << bits)
        if cursor:
            a, b = hots[k]
        else:
            a, b = 1, bits
        out += struct.pack("<BBBBHHII", w, h, colours, 0, a, b, len(img), offset + len(blobs))
        blobs += img
    return bytes(out + blobs)
x4, a4 = quad(32, 32, 1, 2, 3)
e4 = image(32, 32, 4, [(0,0,0),(255,0,0),(0,255,0),(0,0,255)], x4, a4)
x8, a8 = quad(32, 32, 1, 2, 3)
e8 = image(32, 32, 8, [(0,0,0),(255,255,0),(0,255,255),(255,0,255)], x8, a8)
e1 = image(16, 16, 1, [(0,0,0),(255,255,255)], [[0]*16]*16, [[0]*16]*16)
open("app.ico", "wb").write(icofile([(16,16,1,e1),(32,32,4,e4),(32,32,8,e8)]))
mono = image(32, 32, 1, [(0,0,0),(255,255,255)], [[1 if x < 16 else 0 for x in range(32)] for y in range(32)], [[0]*32]*32)
open("mono.ico", "wb").write(icofile([(32,32,1,mono)]))
cx = [[0]*32 for y in range(32)]
ca = [[0 if (4 <= x < 12 and 2 <= y < 10) else 1 for x in range(32)] for y in range(32)]
cur = image(32, 32, 1, [(0,0,0),(255,255,255)], cx, ca)
open("hand.cur", "wb").write(icofile([(32,32,1,cur)], cursor=True, hots=[(5,3)]))
