#!/usr/bin/env python3
"""advances.py FONT FIRST LAST PPEM...: the advance widths of the codes
FIRST to LAST of an sfnt font at each pixel size, as fontTools reads them
from the font's cmap and hmtx, scaled to the size and rounded to the
nearest pixel (halves up): one line "PPEM CODE ADVANCE" each."""
import math
import sys

from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    first, last = int(sys.argv[2]), int(sys.argv[3])
    upem = font["head"].unitsPerEm
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    notdef = font.getGlyphOrder()[0]
    for ppem in map(int, sys.argv[4:]):
        for code in range(first, last + 1):
            advance = hmtx[cmap.get(code, notdef)][0]
            print(ppem, code, math.floor(advance * ppem / upem + 0.5))


main()
