#!/usr/bin/env python3
"""The fixed-point module in exact arithmetic, for the tests to compare with.

Usage: fixedmodel.py REQUESTS RESULTS

Each line of REQUESTS is an operation and its integer arguments; the line
of RESULTS at the same place is its result:

  mul A B N, div A B N, shift A N, round A K, plain A K
      FixedMul, FixedDiv, FixedShift, ShiftRound, ShiftPlain, from their
      definitions as exact rational values (fractions), rounded and
      saturated as stated, not from shifts of the C++ code;
  sin A FIN FOUT, cos A FIN FOUT, atan V FIN FOUT, atan2 Y X FIN FOUT,
  length X Y
      FixedSin, FixedCos, FixedAtan, FixedAtan2 and PointLength, step by
      step over those primitives and the generator's tables.
"""
import math
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gen"))
import vpfixgen  # noqa: E402

TABLES = {name: values for name, _, _, values in vpfixgen.tables()}
SINE = TABLES["SineTable"]
LENGTH = TABLES["LengthTable"]
NODES = TABLES["AtanNodes"]
COEFFICIENTS = TABLES["AtanCoefficients"]

MAX = (1 << 31) - 1
MIN = -(1 << 31)
HALF = Fraction(1, 2)


def wrap(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v > MAX else v


def fits(v):
    return MIN <= v <= MAX


def magnitude(a):
    return MAX if a == MIN else abs(a)


def fixed_mul(a, b, n):
    n %= 32
    product = a * b
    if n == 0:
        return wrap(product)
    v = math.floor(Fraction(product, 1 << n) + HALF)  # ties towards +infinity
    if fits(v):
        return v
    return MAX if product >= 0 else MIN


def fixed_div(a, b, n):
    if b == 0:
        return MAX if a >= 0 else MIN
    n %= 32
    same_sign = (a < 0) == (b < 0)
    saturated = MAX if same_sign else MIN
    ma, mb = magnitude(a), magnitude(b)
    if ma // mb >= 1 << (31 - n):
        return saturated
    q = math.floor(Fraction(ma << n, mb) + HALF)  # ties away from zero
    if q >= 1 << 31:
        return saturated
    return q if same_sign else -q


def fixed_shift(a, n):
    if n > 0:
        s = n % 32
        return a if s == 0 else math.floor(Fraction(a, 1 << s) + HALF)
    s = (-n) % 32
    if s == 0:
        return a
    v = a << s
    if fits(v):
        return v
    return MAX if a >= 0 else MIN


def shift_round(a, k):
    if k > 0:
        s = k % 32
        return a if s == 0 else wrap(a + (1 << (s - 1))) >> s
    return wrap(a << ((-k) % 32))


def shift_plain(a, k):
    if k >= 0:
        return wrap(a << (k % 32))
    return a >> ((-k) % 32)


def sin_quarter(a, fin, fout):
    k = fin - 2
    i = (a >> k) & 0x1FF
    r = a - (i << k)
    g, h = SINE[i], SINE[i + 1]
    if h >= g:
        g = (g + fixed_mul(h - g, r, k)) & 0xFFFFFFFF
    else:
        g = (g - fixed_mul(g - h, r, k)) & 0xFFFFFFFF
    return wrap(((g + (1 << (30 - fout))) & 0xFFFFFFFF) >> (31 - fout))


def circle(fin):
    full = 0x16800000 >> (20 - fin)
    return full, full >> 1, full >> 2


def fixed_sin(a, fin, fout):
    full, half, quarter = circle(fin)
    a %= full
    e = a if a < half else a - half
    s = sin_quarter(half - e if e > quarter else e, fin, fout)
    return -s if a >= half else s


def fixed_cos(a, fin, fout):
    full, half, quarter = circle(fin)
    a %= full
    if a < quarter:
        return sin_quarter(quarter - a, fin, fout)
    if a <= half:
        return -sin_quarter(a - quarter, fin, fout)
    if a < half + quarter:
        return -sin_quarter(half + quarter - a, fin, fout)
    return sin_quarter(a - half - quarter, fin, fout)


def atan_unit(v, fin, fout):
    x = wrap(v << (25 - fin))
    f = COEFFICIENTS[10]
    for k in range(9, -1, -1):
        f = wrap(COEFFICIENTS[k] + fixed_mul(f, wrap(x - NODES[k]), 25))
    return shift_round(f, 25 - fout)


def fixed_atan(v, fin, fout):
    negative = v < 0
    v = magnitude(v)
    one = wrap(1 << fin)
    if v > one:
        result = wrap(shift_round(90 << 20, 20 - fout) - atan_unit(fixed_div(one, v, fin), fin, fout))
    else:
        result = atan_unit(v, fin, fout)
    return wrap(-result) if negative else result


def fixed_atan2(y, x, fin, fout):
    right = shift_round(90 << 20, 20 - fout)
    if x == 0:
        return right if y >= 0 else -right
    t = fixed_atan(fixed_div(y, x, fin), fin, fout)
    if x < 0:
        straight = shift_round(180 << 20, 20 - fout)
        t = wrap(t - straight) if y < 0 else wrap(t + straight)
    return t


def point_length(x, y):
    ax, ay = magnitude(x), magnitude(y)
    longer, shorter = max(ax, ay), min(ax, ay)
    if longer == 0:
        return 0
    r = fixed_div(shorter, longer, 16)
    i, f = r >> 10, r & 0x3FF
    k = (LENGTH[i] * (1024 - f) + LENGTH[i + 1] * f) >> 14
    return fixed_mul(longer, k, 16)


OPERATIONS = {
    "mul": fixed_mul, "div": fixed_div, "shift": fixed_shift, "round": shift_round,
    "plain": shift_plain, "sin": fixed_sin, "cos": fixed_cos, "atan": fixed_atan,
    "atan2": fixed_atan2, "length": point_length,
}


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="ascii") as requests, open(argv[2], "w", encoding="ascii") as out:
        for line in requests:
            words = line.split()
            out.write(f"{OPERATIONS[words[0]](*map(int, words[1:]))}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
