#!/usr/bin/python3
"""The GIF tests' reference: files written and read back by PIL.

gifref.py WIDTH HEIGHT COLOURS PATTERN INTERLACE OUTFILE
writes a GIF of a WIDTH x HEIGHT image with a palette of COLOURS entries
(a power of two from 2 to 256) to OUTFILE, and prints the image's palette
indices as PIL decodes the file, one byte per pixel, rows top first.
PATTERN: "random" (a seeded noise, which fills the 12-bit code table and
makes the encoder clear it), "stripes" (row r in colour r) or "ramp"
((x + y) mod COLOURS).  INTERLACE is 0 or 1.
"""
import random
import sys

from PIL import Image


def pixels(width, height, colours, pattern):
    if pattern == "random":
        rng = random.Random(width * 7919 + height * 104729 + colours)
        return [rng.randrange(colours) for _ in range(width * height)]
    if pattern == "stripes":
        return [y % colours for y in range(height) for _ in range(width)]
    return [(x + y) % colours for y in range(height) for x in range(width)]


def main():
    width, height, colours = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    pattern, interlace, path = sys.argv[4], sys.argv[5] == "1", sys.argv[6]
    image = Image.new("P", (width, height))
    palette = []
    for i in range(colours):
        palette += [(i * 37) % 256, (i * 91) % 256, (255 - i) % 256]
    image.putpalette(palette)
    image.putdata(pixels(width, height, colours, pattern))
    image.save(path, "GIF", interlace=interlace, optimize=False)
    back = Image.open(path)
    back.load()
    sys.stdout.buffer.write(bytes(back.getdata()))


if __name__ == "__main__":
    main()
