#!/usr/bin/env python3
"""The colour ramp of a gradient, for the fill tests.

Each input line is a gradient: its stop count, then per stop the ratio and
red, green, blue, alpha.  Each output line is the ramp: 257 entries of
blue, green, red, alpha, premultiplied.  Positions between two stops mix
them in proportion (rounded down); before the first stop the first colour
holds, past the last the last; the ramp has 257 positions, ratio 255 and
beyond being the last.
"""
import sys


def ramp(stops):
    if not stops:
        stops = [(256, (0, 0, 0, 0))]
    # Sentinels: the first colour at position 0, the last at 256.
    points = [(0, stops[0][1])] + stops + [(256, stops[-1][1])]
    out = []
    seg = 1
    for i in range(257):
        while points[seg][0] < i:
            seg += 1
        (r0, c0), (r1, c1) = points[seg - 1], points[seg]
        if r1 == r0:
            rgba = c0
        else:
            rgba = tuple(((i - r0) * b1 + (r1 - i) * b0) // (r1 - r0) for b0, b1 in zip(c0, c1))
        red, green, blue, alpha = rgba
        def pre(v):
            if alpha == 255:
                return v
            if alpha == 0:
                return 0
            return ((alpha + 1) * v) >> 8
        out += [pre(blue), pre(green), pre(red), alpha]
    return out


def main():
    with open(sys.argv[1]) as src, open(sys.argv[2], "w") as dst:
        for line in src:
            v = [int(t) for t in line.split()]
            n = v[0]
            stops = [(v[1 + 5 * k], tuple(v[2 + 5 * k:6 + 5 * k])) for k in range(n)]
            dst.write(" ".join(map(str, ramp(stops))) + "\n")


if __name__ == "__main__":
    main()
