#!/usr/bin/env python3
"""mkicons.py: makes the icon and cursor files of the test library (run in
this folder).  app.ico holds three images: 16 x 16 at 1 bit (black), 32 x 32
at 4 bits and 32 x 32 at 8 bits, the two large ones in quarters (top left,
top right, bottom left: red, green, blue at 4 bits; yellow, cyan, magenta at
8 bits; bottom right transparent).  mono.ico is 32 x 32 at 1 bit, its left
half white.  hand.cur is 32 x 32 at 1 bit, transparent but for a black 8 x 8
square at (4, 2), its hot spot at (5, 3)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "gen"))
from icofile import icon_image, ico_file  # noqa: E402


def quad(w, h, tl, tr, bl):
    xor = [[(tl if x < w//2 else tr) if y < h//2 else (bl if x < w//2 else 0) for x in range(w)] for y in range(h)]
    andm = [[1 if (x >= w//2 and y >= h//2) else 0 for x in range(w)] for y in range(h)]
    return xor, andm
x4, a4 = quad(32, 32, 1, 2, 3)
e4 = icon_image(32, 4, [(0,0,0),(255,0,0),(0,255,0),(0,0,255)], x4, a4)
x8, a8 = quad(32, 32, 1, 2, 3)
e8 = icon_image(32, 8, [(0,0,0),(255,255,0),(0,255,255),(255,0,255)], x8, a8)
e1 = icon_image(16, 1, [(0,0,0),(255,255,255)], [[0]*16]*16, [[0]*16]*16)
open("app.ico", "wb").write(ico_file([(16,1,e1),(32,4,e4),(32,8,e8)]))
mono = icon_image(32, 1, [(0,0,0),(255,255,255)], [[1 if x < 16 else 0 for x in range(32)] for y in range(32)], [[0]*32]*32)
open("mono.ico", "wb").write(ico_file([(32,1,mono)]))
cx = [[0]*32 for y in range(32)]
ca = [[0 if (4 <= x < 12 and 2 <= y < 10) else 1 for x in range(32)] for y in range(32)]
cur = icon_image(32, 1, [(0,0,0),(255,255,255)], cx, ca)
open("hand.cur", "wb").write(ico_file([(32,1,cur)], hot_spots=[(5,3)]))
