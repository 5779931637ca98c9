#!/usr/bin/env python3
"""What java.lang.Character of the day answers for every character, from
Python's unicodedata, in the lines host/tests/java/CharTable.java prints.

Usage: unicodeperiod.py [DerivedAge.txt]   (default /usr/share/unicode's)

Java 1.1 follows Unicode 2.0 and 2.1.  The characters are those Unicode 2.1
had (DerivedAge: ages 1.1, 2.0 and 2.1, read by js/gen/jsunigen.py); every
later one is unassigned, without case, digit or numeric value.  Their
general categories and numeric values are unicodedata.ucd_3_2_0's, the
oldest data Python holds (Unicode 3.2), as Unicode 3.0's initial and final
quotes (Pi, Pf) were start and end punctuation before; the numeric values
of the unified ideographs come from Unihan, which the data of the day did
not read, so they have none.  Case mappings are Python's own (str.upper,
lower and title: today's data), single characters of the same repertoire
only: where the full mapping is longer the simple one is the title case
(upper), the first character (lower) or none.
"""
import os
import sys
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "js", "gen"))
# The ages 1.1 to 2.1 of DerivedAge.txt, and Java's numbers of the categories.
from jsunigen import TYPES, read_ages as repertoire  # noqa: E402

OLD = unicodedata.ucd_3_2_0

LETTERS = ("Lu", "Ll", "Lt", "Lm", "Lo")
LETTER_DIGITS = [(0x41, 0x5A), (0x61, 0x7A), (0xFF21, 0xFF3A), (0xFF41, 0xFF5A)]


def letter_digit(c):
    for first, last in LETTER_DIGITS:
        if first <= c <= last:
            return 10 + c - first
    return -1


def mapped(c, old, upper, title, lower):
    ch = chr(c)
    if upper:
        m = ch.upper()
        if len(m) > 1:
            m = ch.title() if len(ch.title()) == 1 else ch
    elif title:
        m = ch.title() if len(ch.title()) == 1 else ch
    else:
        m = ch.lower()[0]
    return ord(m) if ord(m) in old else c


def line(c, old):
    ch = chr(c)
    cat = OLD.category(ch) if c in old else "Cn"
    t = TYPES[cat]
    space = cat in ("Zs", "Zl", "Zp")
    whitespace = (space and c not in (0x00A0, 0xFEFF)) or 0x09 <= c <= 0x0D or 0x1C <= c <= 0x1F
    ignorable = c <= 0x08 or 0x0E <= c <= 0x1B or 0x7F <= c <= 0x9F or cat == "Cf"
    unicode_start = cat in LETTERS or cat == "Nl"
    java_start = unicode_start or cat in ("Sc", "Pc")
    marks_digits = cat in ("Nd", "Mn", "Mc")
    digit = OLD.decimal(ch) if cat == "Nd" else letter_digit(c)
    if digit >= 0:
        numeric = digit
    else:
        value = OLD.numeric(ch, None) if t else None
        if value is None or "CJK UNIFIED IDEOGRAPH" in unicodedata.name(ch, ""):
            numeric = -1
        else:
            numeric = int(value) if value >= 0 and value == int(value) else -2
    flags = [t != 0, cat in LETTERS, cat == "Nd", cat in LETTERS or cat == "Nd", cat == "Lu", cat == "Ll",
             cat == "Lt", space, whitespace, c <= 0x1F or 0x7F <= c <= 0x9F, ignorable, java_start,
             java_start or marks_digits or ignorable, unicode_start,
             unicode_start or cat == "Pc" or marks_digits or ignorable]
    cased = c in old and t != 0
    up = mapped(c, old, True, False, False) if cased else c
    low = mapped(c, old, False, False, True) if cased else c
    title = mapped(c, old, False, True, False) if cased else c
    return "%04x %d %s %04x %04x %04x %d %d" % (
        c, t, "".join("1" if f else "0" for f in flags), up, low, title, digit, numeric)


def main():
    old = repertoire(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/DerivedAge.txt")
    sys.stdout.write("".join(line(c, old) + "\n" for c in range(0x10000)))


if __name__ == "__main__":
    main()
