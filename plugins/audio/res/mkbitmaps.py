#!/usr/bin/env python3
"""Draws the audio console's bitmaps (4-bit BMPs of the 16 VGA colours) into
this folder: python3 mkbitmaps.py.  Only their numbers, sizes and roles are
fixed; the pictures are plain bevelled buttons and panels."""
import os
import struct

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DARKGREEN, GREY, DARK, GREEN, YELLOW, WHITE, TEAL = 0, 2, 7, 8, 10, 11, 15, 6


class Picture:
    def __init__(self, w, h, colour=GREY):
        self.w, self.h = w, h
        self.px = [[colour] * w for _ in range(h)]

    def rect(self, x0, y0, x1, y1, c):  # x1, y1 exclusive
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def bevel(self, x0, y0, x1, y1, pressed):
        hi, lo = (DARK, WHITE) if pressed else (WHITE, DARK)
        self.rect(x0, y0, x1, y0 + 1, hi)
        self.rect(x0, y0, x0 + 1, y1, hi)
        self.rect(x0, y1 - 1, x1, y1, lo)
        self.rect(x1 - 1, y0, x1, y1, lo)

    def triangle(self, cx, cy, size, c):  # pointing right
        for dy in range(-size, size + 1):
            self.rect(cx - size // 2, cy + dy, cx - size // 2 + (size - abs(dy)) + 1, cy + dy + 1, c)

    def save(self, path):
        row = ((self.w + 1) // 2 + 3) & ~3
        pixels = bytearray()
        for y in reversed(range(self.h)):
            line = bytearray(row)
            for x in range(self.w):
                line[x // 2] |= self.px[y][x] << (0 if x & 1 else 4)
            pixels += line
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 4, 0, len(pixels), 0, 0, 16, 16)
        table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
        offset = 14 + len(info) + len(table)
        with open(path, 'wb') as f:
            f.write(b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + info + table + pixels)


def button(w, h, symbol, state):  # state: normal, pressed, lit
    p = Picture(w, h)
    p.rect(0, 0, w, h, BLACK)
    p.rect(1, 1, w - 1, h - 1, GREY)
    p.bevel(1, 1, w - 1, h - 1, state == 'pressed')
    shift = 1 if state == 'pressed' else 0
    c = GREEN if state == 'lit' else BLACK
    cx, cy, s = w // 2 + shift, h // 2 + shift, max(2, h // 4)
    if symbol == 'play':
        p.triangle(cx, cy, s, c)
    elif symbol == 'stop':
        p.rect(cx - s, cy - s, cx + s, cy + s, c)
    else:
        p.rect(cx - s, cy - s, cx - s + max(1, s // 2 + 1), cy + s, c)
        p.rect(cx + s - max(1, s // 2 + 1), cy - s, cx + s, cy + s, c)
    return p


def panel(w, h):
    p = Picture(w, h)
    p.bevel(0, 0, w, h, False)
    return p


def face(state):
    p = panel(145, 48)
    p.rect(14, 3, 133, 33, DARK)         # the buttons' well
    p.rect(24, 36, 122, 41, BLACK)       # the lever's track
    lamp = {'stopped': DARK, 'playing': GREEN, 'paused': YELLOW}[state]
    p.rect(136, 6, 141, 11, lamp)
    return p


def volume(steps):
    p = Picture(145, 12, BLACK)
    p.bevel(0, 0, 145, 12, True)
    for i in range(steps):
        x = 3 + i * 7
        p.rect(x, 3, x + 5, 9, GREEN if i < 14 else YELLOW)
    return p


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pictures = {}
    p = panel(74, 20)
    p.rect(8, 9, 68, 11, BLACK)
    pictures[103] = p
    for symbol, (lit, pressed, normal) in (('pause', (105, 106, 107)), ('play', (111, 108, 149)),
                                           ('stop', (112, 113, 114))):
        pictures[lit], pictures[pressed], pictures[normal] = (button(35, 24, symbol, s)
                                                              for s in ('lit', 'pressed', 'normal'))
    knob = Picture(10, 14)
    knob.bevel(0, 0, 10, 14, False)
    knob.rect(4, 2, 6, 12, DARK)
    pictures[115] = knob
    p = button(37, 23, 'stop', 'normal')
    p.rect(4, 4, 33, 19, TEAL)
    pictures[137] = p
    p = panel(144, 60)
    p.rect(8, 20, 136, 40, WHITE)
    pictures[138] = p
    p = panel(144, 15)
    p.rect(55, 6, 139, 8, BLACK)
    pictures[139] = p
    for symbol, (lit, pressed, normal) in (('play', (140, 141, 142)), ('stop', (144, 145, 146))):
        pictures[lit], pictures[pressed], pictures[normal] = (button(19, 11, symbol, s)
                                                              for s in ('lit', 'pressed', 'normal'))
    pictures[150] = volume(0)
    for n, state in ((170, 'stopped'), (171, 'playing'), (172, 'paused')):
        pictures[n] = face(state)
    for k in range(19):
        pictures[174 + k] = volume(k + 1)
    for n, pic in pictures.items():
        pic.save(os.path.join(here, '%d.bmp' % n))


if __name__ == '__main__':
    main()
