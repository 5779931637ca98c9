#!/usr/bin/env python3
"""Generates jsunitab.cpp, the Unicode attribute tables of the script engine.

Usage: jsunigen.py [UCD folder] [output file]
(defaults: /usr/share/unicode and jsunitab.cpp in the engine's folder.)

Every code unit 0-65535 gets a 32-bit attribute word (layout in jsstr.h):
type (general category number), digit offset and numeric kind, identifier
class, title-case bit, has-upper and has-lower bits and a signed 10-bit case
offset.  The data is the Unicode character database restricted to the
characters that Unicode 2.1 had (DerivedAge.txt: age 1.1, 2.0 or 2.1); a
later character is unassigned here.  Case mappings whose distance does not
fit the 10-bit offset are dropped.  The words are shared through a two-level
table: 1024 block numbers (one per 64 code units), the distinct 64-byte
blocks, and the distinct attribute words, each numbered in order of first
appearance so that the output is reproducible.
"""
import os
import sys

AGES = {"1.1", "2.0", "2.1"}

# General category -> type number of the attribute word.  Unicode 3.0 split
# initial and final quotes out of open and close punctuation; they keep the
# older classes here.
TYPES = {
    "Cn": 0, "Lu": 1, "Ll": 2, "Lt": 3, "Lm": 4, "Lo": 5, "Mn": 6, "Me": 7,
    "Mc": 8, "Nd": 9, "Nl": 10, "No": 11, "Zs": 12, "Zl": 13, "Zp": 14,
    "Cc": 15, "Cf": 16, "Co": 18, "Cs": 19, "Pd": 20, "Ps": 21, "Pe": 22,
    "Pc": 23, "Po": 24, "Sm": 25, "Sc": 26, "Sk": 27, "So": 28,
    "Pi": 21, "Pf": 22,
}

# Identifier classes (bits 16-18).
ID_NONE, ID_IGNORABLE, ID_PART, ID_SPACE, ID_UNDERSCORE, ID_DOLLAR, ID_START = 0, 1, 3, 4, 5, 6, 7

WHITE_SPACE = set(range(0x09, 0x0E)) | set(range(0x1C, 0x21)) | \
    set(range(0x2000, 0x200C)) | {0x2028, 0x2029, 0x3000}

LETTER_DIGITS = set(range(0x41, 0x5B)) | set(range(0x61, 0x7B)) | \
    set(range(0xFF21, 0xFF3B)) | set(range(0xFF41, 0xFF5B))


def read_ages(path):
    old = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            span, age = (part.strip() for part in line.split(";"))
            if age not in AGES:
                continue
            lo, _, hi = span.partition("..")
            old.update(range(int(lo, 16), int(hi or lo, 16) + 1))
    return old


def read_data(path):
    """Rows of UnicodeData.txt by code point, with First/Last ranges filled."""
    rows = {}
    first = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            cp = int(fields[0], 16)
            if cp > 0xFFFF:
                break
            name = fields[1]
            if name.endswith(", First>"):
                first = cp
                continue
            if name.endswith(", Last>"):
                for c in range(first, cp + 1):
                    rows[c] = fields
                continue
            rows[cp] = fields
    return rows


def id_class(c, cat):
    if c in WHITE_SPACE:
        return ID_SPACE
    if cat in ("Lu", "Ll", "Lt", "Lm", "Lo", "Nl"):
        return ID_START
    if cat == "Pc":
        return ID_UNDERSCORE
    if cat == "Sc":
        return ID_DOLLAR
    if cat in ("Nd", "Mn", "Mc"):
        return ID_PART
    if cat == "Cf" or (cat == "Cc" and (c <= 0x08 or 0x0E <= c <= 0x1B or 0x7F <= c <= 0x9F)):
        return ID_IGNORABLE
    return ID_NONE


def fits(offset):
    return -512 <= offset <= 511


def attributes(c, fields):
    cat = fields[2]
    word = TYPES[cat]
    if cat == "Nd":
        word |= ((int(fields[6]) - c) & 31) << 9 | 1 << 14
    elif c in LETTER_DIGITS:
        word |= (-c & 31) << 9 | 3 << 14
    elif fields[8]:
        word |= 2 << 14
    word |= id_class(c, cat) << 16
    upper = int(fields[12], 16) if fields[12] else None
    lower = int(fields[13], 16) if fields[13] else None
    title = int(fields[14], 16) if fields[14] else None
    if cat == "Lt" or (title is not None and title != upper):
        word |= 1 << 19
    up_off = c - upper if upper is not None and upper != c else None
    low_off = lower - c if lower is not None and lower != c else None
    if up_off is not None and not fits(up_off):
        up_off = None
    if low_off is not None and not fits(low_off):
        low_off = None
    if up_off is not None and low_off is not None and up_off != low_off:
        low_off = None  # one offset serves both directions; keep the upper case
    offset = up_off if up_off is not None else low_off
    if up_off is not None:
        word |= 1 << 20
    if low_off is not None:
        word |= 1 << 21
    if offset is not None:
        word |= (offset & 0x3FF) << 22
    return word


def build(ucd):
    old = read_ages(os.path.join(ucd, "DerivedAge.txt"))
    rows = read_data(os.path.join(ucd, "UnicodeData.txt"))
    words, word_index = [], {}
    blocks, block_index = [], {}
    index = []
    for b in range(1024):
        block = []
        for c in range(b * 64, b * 64 + 64):
            w = attributes(c, rows[c]) if c in old and c in rows else 0
            if w not in word_index:
                word_index[w] = len(words)
                words.append(w)
            block.append(word_index[w])
        block = tuple(block)
        if block not in block_index:
            block_index[block] = len(blocks)
            blocks.append(block)
        index.append(block_index[block])
    if len(blocks) > 256 or len(words) > 256:
        sys.exit("tables outgrow their byte indexes")
    return index, blocks, words


def emit(out, index, blocks, words):
    w = out.write
    w("// Generated by js/gen/jsunigen.py from the Unicode character\n")
    w("// database (characters of Unicode 2.1).  Do not edit.\n")
    w('#include "jsstr.h"\n\n')
    w("const uint8 js_CharBlockIndex[1024] = {\n")
    for i in range(0, 1024, 16):
        w("    " + ", ".join("%3d" % v for v in index[i:i + 16]) + ",\n")
    w("};\n\n")
    w("const uint8 js_CharBlocks[%d][64] = {\n" % len(blocks))
    for n, block in enumerate(blocks):
        w("    /* %d */ {\n" % n)
        for i in range(0, 64, 16):
            w("        " + ", ".join("%3d" % v for v in block[i:i + 16]) + ",\n")
        w("    },\n")
    w("};\n\n")
    w("const uint32 js_CharAttributes[%d] = {\n" % len(words))
    for i in range(0, len(words), 6):
        w("    " + ", ".join("0x%08X" % v for v in words[i:i + 6]) + ",\n")
    w("};\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "jsunitab.cpp")
    tables = build(ucd)
    with open(path, "w", encoding="ascii", newline="\n") as out:
        emit(out, *tables)


if __name__ == "__main__":
    main()
