#!/usr/bin/env python3
"""dlgunits.py NAME X Y: prints where the dialog NAME of dialogs.res must
land when its owner's client area starts at screen point (X, Y), worked out
apart from the stand-in's code: the font from the template's point size at
96 pixels an inch, its metrics by the written rule of gdifont.h (the width
of 'x' read from the glyph table), dialog units through those metrics
rounded as MulDiv rounds, and the frame the style asks for.

    window LEFT TOP RIGHT BOTTOM     the dialog's window on the screen
    control ID LEFT TOP RIGHT BOTTOM each control, in the dialog's client area
"""
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
STYLES = {"WS_POPUP": 0x80000000, "WS_CHILD": 0x40000000, "WS_VISIBLE": 0x10000000,
          "WS_CAPTION": 0x00C00000, "WS_BORDER": 0x00800000, "WS_DLGFRAME": 0x00400000,
          "WS_THICKFRAME": 0x00040000, "DS_ABSALIGN": 0x01, "DS_MODALFRAME": 0x80}


def style_of(text):
    total = 0
    for part in text.split("|"):
        total |= STYLES.get(part, 0) if not part[0].isdigit() else int(part, 0)
    return total


def dialog(name):
    """The style, rectangle, font, menu and controls of a dialog block."""
    text = (HERE / "dialogs.res").read_text()
    block = re.search(r"^dialog " + re.escape(name) + r" \{\n(.*?)^\}", text, re.M | re.S).group(1)
    d = {"style": 0x80800000, "font": None, "menu": False, "controls": []}
    for line in block.splitlines():
        words = line.split()
        if words[0] == "style":
            d["style"] = style_of("".join(words[1:]))
        elif words[0] == "rect":
            d["rect"] = [int(w) for w in words[1:5]]
        elif words[0] == "font":
            d["font"] = (int(words[1]), re.search(r'"(.*)"', line).group(1))
        elif words[0] == "menu":
            d["menu"] = True
        elif words[0] == "control":
            rest = re.sub(r'^\s*control "[^"]*" ', "", line).split()
            d["controls"].append((int(rest[0]), [int(w) for w in rest[-4:]]))
    return d


def x_width():
    glyphs = (HERE.parent.parent / "gdiglyph.h").read_text()
    return len(re.search(r'/\* x \*/ "([^/]*)/', glyphs).group(1))


def muldiv(a, b, c):
    """a * b / c rounded to the nearest, halves away from zero."""
    n = a * b
    q = (abs(n) + c // 2) // c
    return q if n >= 0 else -q


def clamp(v):
    return max(-32768, min(32767, v))


def base_units(font):
    points, face = font if font else (None, "System")
    ch = 14 if font is None else min(muldiv(points, 96, 72), 28000) or 14
    fixed = face.lower() == "courier new"
    average = (3 * ch + 2) // 5 if fixed else (x_width() + 1) * ch // 8
    return average, ch + ch // 6


def pixels(rect, units):
    bx, by = units
    left, top = clamp(muldiv(rect[0], bx, 4)), clamp(muldiv(rect[1], by, 8))
    width, height = muldiv(rect[2], bx, 4), muldiv(rect[3], by, 8)
    return left, top, clamp(left + width), clamp(top + height)


def frame(style, menu):
    """The widths the frame adds on each side: left, top, right, bottom."""
    child = style & STYLES["WS_CHILD"] and not style & STYLES["WS_POPUP"]
    edge = 4 if style & STYLES["WS_THICKFRAME"] else 1 if style & 0x00C00000 else 0
    top = edge + (18 if style & 0x00C00000 == 0x00C00000 else 0) + (18 if menu and not child else 0)
    return edge, top, edge, edge


def main():
    name, ox, oy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    d = dialog(name)
    units = base_units(d["font"])
    left, top, right, bottom = pixels(d["rect"], units)
    child = d["style"] & STYLES["WS_CHILD"] and not d["style"] & STYLES["WS_POPUP"]
    if child or not d["style"] & STYLES["DS_ABSALIGN"]:
        left, top, right, bottom = left + ox, top + oy, right + ox, bottom + oy
    fl, ft, fr, fb = frame(d["style"], d["menu"])
    print("window", left - fl, top - ft, right + fr, bottom + fb)
    for cid, rect in d["controls"]:
        l, t, r, b = pixels(rect, units)
        print("control", cid, l, t, max(r, l), max(b, t))


main()
