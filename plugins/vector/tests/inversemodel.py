#!/usr/bin/env python3
"""The inverse colour map of small palettes, cell by cell, as a plain model.

Each input line is one palette, its colours written red,green,blue and
separated by spaces; each output line holds the 4096 indexes of that
palette's map, cell (r << 8) | (g << 4) | b.  Every colour in list order
spreads over a cube of cells of growing radius (3 to 15) while some cell is
still unreached; a cell takes a colour whose capped distance is smaller
than the one it holds.

    inversemodel.py IN OUT
"""
import sys


def value(t):
    return 255 if t == 15 else t * 16


def inverse_map(colors):
    distance = [255] * 4096
    index = [0] * 4096
    unfilled = 4096
    radius = 3
    while radius <= 15 and unfilled > 0:
        for n, (red, green, blue) in enumerate(colors):
            for i in range(16):
                if abs(i - (red >> 4)) > radius:
                    continue
                for j in range(16):
                    if abs(j - (green >> 4)) > radius:
                        continue
                    for k in range(16):
                        if abs(k - (blue >> 4)) > radius:
                            continue
                        d = abs(value(i) - red) + abs(value(j) - green) + abs(value(k) - blue)
                        d = min(d, 254)
                        cell = i * 256 + j * 16 + k
                        if d < distance[cell]:
                            if distance[cell] == 255:
                                unfilled -= 1
                            distance[cell] = d
                            index[cell] = n
        radius += 1
    return index


def main():
    with open(sys.argv[1]) as src, open(sys.argv[2], "w") as out:
        for line in src:
            colors = [tuple(int(v) for v in c.split(",")) for c in line.split()]
            out.write(" ".join(str(i) for i in inverse_map(colors)) + "\n")


if __name__ == "__main__":
    main()
