#!/usr/bin/env python3
"""Writes the player's fixed-point tables (plugins/vector/vpfixtab.cpp).

Usage: vpfixgen.py OUTPUT      writes the C++ source
       vpfixgen.py --list      prints every entry as "TABLE INDEX VALUE"

Every value is exact, from integer and decimal arithmetic only:
  - SineTable: floor(sin(i/4 degrees) * 2^31) for i = 0..511, then a 0.
    The sine is summed in decimal to 80 digits, within 10^-60 once scaled;
    where that interval straddles an integer the sine is rational, which for
    an angle of whole quarter degrees happens only at 0, 1/2 and 1 (Niven's
    theorem), and the rounded value is exact.
  - LengthTable: round(sqrt(1 + (i/64)^2) * 2^20) = round(sqrt(4096 + i^2)
    * 2^14) for i = 0..64 by the integer square root, then entry 64 again.
  - AtanNodes: 0, 0.0001, 0.0005, 0.001, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9 and
    1.0 truncated to 25 fraction bits.
  - AtanCoefficients: the Newton divided differences of atan(x) in degrees
    over those nodes, in 7.25, as the player has always stored them.  They
    differ from divided differences computed afresh by up to about 3200
    units of 2^-25 in the higher terms; every arctangent the player gives
    rests on these values, so they are kept, not recomputed.
"""
import sys
from decimal import Decimal, ROUND_FLOOR, getcontext
from fractions import Fraction
from math import isqrt

DIGITS = 80
getcontext().prec = DIGITS + 10
EPSILON = Decimal(10) ** -DIGITS  # how far the sums of the series go
SCALED_ERROR = Decimal(10) ** -60  # a bound on the error of sin * 2^31

ATAN_NODES_DECIMAL = ["0", "0.0001", "0.0005", "0.001", "0.01", "0.1",
                      "0.3", "0.5", "0.7", "0.9", "1.0"]
ATAN_COEFFICIENTS = [0x00000000, 0x72977063, 0xFFFA2214, 0xD9CD8811,
                     0x00440D74, 0x16BC31BB, 0xF9C12219, 0xF59CAB63,
                     0x0A44F19D, 0xFCEB901A, 0xFE34E3A5]


def decimal_pi():
    """pi by Machin's formula, 16 atan(1/5) - 4 atan(1/239)."""
    def arctan_inverse(n):
        total, term, k, sign = Decimal(0), Decimal(1) / n, 1, 1
        n2 = n * n
        while term > EPSILON / 100:
            total += sign * term / k
            term /= n2
            k += 2
            sign = -sign
        return total
    return 16 * arctan_inverse(5) - 4 * arctan_inverse(239)


PI = decimal_pi()


def decimal_sin(x):
    """sin(x) for 0 <= x <= 2.3, by its Taylor series."""
    total, term, k = Decimal(0), x, 1
    while abs(term) > EPSILON / 100:
        total += term
        term = -term * x * x / ((k + 1) * (k + 2))
        k += 2
    return total


def floor_decimal(d):
    return int(d.to_integral_value(rounding=ROUND_FLOOR))


def sine_entry(i):
    scaled = decimal_sin(PI * i / 720) * (1 << 31)
    low = floor_decimal(scaled - SCALED_ERROR)
    high = floor_decimal(scaled + SCALED_ERROR)
    if low == high:
        return low
    return int(scaled.to_integral_value())  # a rational sine: exactly an integer


def length_entry(i):
    m = (4096 + i * i) << 28
    r = isqrt(m)
    return r + 1 if m - r * r > r else r


def to_signed(v):
    return v - (1 << 32) if v >= 1 << 31 else v


def tables():
    sine = [sine_entry(i) for i in range(512)] + [0]
    length = [length_entry(i) for i in range(65)]
    length.append(length[64])
    nodes = [int(Fraction(d) * (1 << 25)) for d in ATAN_NODES_DECIMAL]
    coefficients = [to_signed(c) for c in ATAN_COEFFICIENTS]
    return [("SineTable", "uint32_t", "kSineTableSize", sine),
            ("LengthTable", "uint32_t", "kLengthTableSize", length),
            ("AtanNodes", "int32_t", "kAtanTerms", nodes),
            ("AtanCoefficients", "int32_t", "kAtanTerms", coefficients)]


def c_value(v):
    return f"0x{v & 0xFFFFFFFF:08X}" if v >= 0 else f"-0x{-v:08X}"


def source():
    out = ["// Written by plugins/vector/gen/vpfixgen.py: do not edit.\n",
           "// The sine, length and arctangent tables of the fixed-point module.\n",
           '#include "vpfixed.h"\n', "\n", "namespace vp {\n"]
    for name, ctype, size, values in tables():
        out.append(f"\nconst {ctype} {name}[{size}] = {{\n")
        for start in range(0, len(values), 6):
            row = ", ".join(c_value(v) for v in values[start:start + 6])
            out.append(f"    {row},\n")
        out.append("};\n")
    out.append("\n}  // namespace vp\n")
    return "".join(out)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    if argv[1] == "--list":
        for name, _, _, values in tables():
            for i, v in enumerate(values):
                print(name, i, v)
        return 0
    with open(argv[1], "w", encoding="utf-8") as f:
        f.write(source())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
