#!/usr/bin/env python3
"""tinyfont.py FOLDER: writes the seeds of the font kit's fuzz corpus into
FOLDER: a TrueType font of four glyphs (made with fontTools' FontBuilder),
bare and in the kit's container, and a few headers that begin like a PFR.
The first byte of each seed chooses how the fuzz target reads the rest
(fkfuzz.h)."""
import io
import os
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def tiny_font(family, weight, italic):
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "space", "A", "g"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x67: "g", 0xE9: "A", 0x263A: "g"})
    empty = TTGlyphPen(None).glyph()
    fb.setupGlyf({".notdef": box(50, 0, 450, 700), "space": empty, "A": box(50, 0, 550, 700),
                  "g": box(50, -200, 450, 500)})
    fb.setupHorizontalMetrics({".notdef": (500, 50), "space": (250, 0), "A": (600, 50), "g": (500, 50)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Italic" if italic else "Regular"})
    fb.setupOS2(usWeightClass=weight, fsSelection=0x01 if italic else 0x40, sTypoAscender=800,
                sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    out = io.BytesIO()
    fb.save(out)
    return out.getvalue()


def container(sfnt, charset=0, kind=0, extra=b""):
    return (b"PFR0CVFK" + struct.pack(">HBBHHI", 20 + len(extra), charset, 0, kind, len(extra), len(sfnt))
            + extra + sfnt)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    regular = tiny_font("Tiny", 400, False)
    bold_italic = tiny_font("Tiny", 700, True)
    seeds = {
        "sfnt-in-container": b"\x01" + regular,
        "sfnt-in-container-chunked": b"\x03" + bold_italic,
        "container": b"\x00" + container(regular, 1, 0x8003, b"\x00\x01" + b"\x00" * 6 + b"\x02\x00"),
        "pfr-header": b"\x00PFR0\x00\x00\x0d\x0a\x00\x3a" + b"\x00" * 48,
        "pfr-header-chunked": b"\x02PFR0\x00\x00\x0d\x0a\x00\x3a" + b"\x10" * 64,
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, "seed-" + name), "wb") as f:
            f.write(data)


main()
