#!/usr/bin/env python3
"""Generates jsunitab.cpp, the Unicode attribute tables of the script engine.

Usage: jsunigen.py [UCD folder] [output file]
(defaults: /usr/share/unicode and jsunitab.cpp in the engine's folder.)

Every code unit 0-65535 gets a 32-bit attribute word (layout in jsstr.h):
type (general category number), digit offset and numeric kind, identifier
class, title-case bit, has-upper and has-lower bits and a signed 10-bit case
offset.  The data is the Unicode character database restricted to the
characters that Unicode 2.1 had (DerivedAge.txt: age 1.1, 2.0 or 2.1); a
later character is unassigned here, and a case mapping to one is dropped.
The characters whose general category Unicode changed after 3.2 keep the
category they had then (PERIOD_CATEGORIES).  Case mappings whose distance
does not fit the 10-bit offset are dropped.  The words are shared through a two-level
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

# The runs of letters that are digits 10 to 35 (A-Z, a-z and their full-width
# forms): the value of c is ((c + offset) & 31) + 10 with one offset per run.
LETTER_DIGIT_RUNS = [(0x41, 0x5A), (0x61, 0x7A), (0xFF21, 0xFF3A), (0xFF41, 0xFF5A)]

# General categories that Unicode changed after 3.2 for characters 2.1 had,
# as Unicode 3.2 gave them (Python's unicodedata.ucd_3_2_0, the oldest data
# at hand, agrees with 2.1 on them): first, last, category.
PERIOD_CATEGORIES = [
    (0x00A7, 0x00A7, "So"),  # SECTION SIGN, Po today
    (0x00AA, 0x00AA, "Ll"),  # FEMININE ORDINAL INDICATOR, Lo today
    (0x00AD, 0x00AD, "Pd"),  # SOFT HYPHEN, Cf today
    (0x00B6, 0x00B6, "So"),  # PILCROW SIGN, Po today
    (0x00BA, 0x00BA, "Ll"),  # MASCULINE ORDINAL INDICATOR, Lo today
    (0x0294, 0x0294, "Ll"),  # LATIN LETTER GLOTTAL STOP, Lo today
    (0x02B9, 0x02BA, "Sk"),  # MODIFIER LETTER PRIME.., Lm today
    (0x02C6, 0x02CF, "Sk"),  # MODIFIER LETTER CIRCUMFLEX ACCENT.., Lm today
    (0x0374, 0x0374, "Sk"),  # GREEK NUMERAL SIGN, Lm today
    (0x05BE, 0x05BE, "Po"),  # HEBREW PUNCTUATION MAQAF, Pd today
    (0x06DE, 0x06DE, "Me"),  # ARABIC START OF RUB EL HIZB, So today
    (0x0F14, 0x0F14, "So"),  # TIBETAN MARK GTER TSHEG, Po today
    (0x10D0, 0x10F6, "Lo"),  # GEORGIAN LETTER AN.., Ll today
    (0x200B, 0x200B, "Zs"),  # ZERO WIDTH SPACE, Cf today
    (0x207F, 0x207F, "Ll"),  # SUPERSCRIPT LATIN SMALL LETTER N, Lm today
    (0x2118, 0x2118, "So"),  # SCRIPT CAPITAL P, Sm today
    (0x2132, 0x2132, "So"),  # TURNED CAPITAL F, Lu today
    (0x2308, 0x230B, "Sm"),  # LEFT CEILING.., Ps and Pe today
    (0x302E, 0x302F, "Mn"),  # HANGUL SINGLE DOT TONE MARK.., Mc today
    (0x30FB, 0x30FB, "Pc"),  # KATAKANA MIDDLE DOT, Po today
    (0xFD3E, 0xFD3E, "Ps"),  # ORNATE LEFT PARENTHESIS, Pe today
    (0xFD3F, 0xFD3F, "Pe"),  # ORNATE RIGHT PARENTHESIS, Ps today
    (0xFF65, 0xFF65, "Pc"),  # HALFWIDTH KATAKANA MIDDLE DOT, Po today
]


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


def load(ucd):
    """The characters of Unicode 2.1 and their rows as it had them: the
    period's categories, and no case mapping to a later character."""
    old = read_ages(os.path.join(ucd, "DerivedAge.txt"))
    rows = read_data(os.path.join(ucd, "UnicodeData.txt"))
    for first, last, cat in PERIOD_CATEGORIES:
        for c in range(first, last + 1):
            rows[c] = rows[c][:2] + [cat] + rows[c][3:]
    for c, fields in rows.items():
        for i in (12, 13, 14):
            if fields[i] and int(fields[i], 16) not in old:
                fields[i] = ""
    return old, rows


def letter_digit_offset(c):
    """The digit offset of a letter that is a digit, else None."""
    for first, last in LETTER_DIGIT_RUNS:
        if first <= c <= last:
            return -first & 31
    return None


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
    elif letter_digit_offset(c) is not None:
        word |= letter_digit_offset(c) << 9 | 3 << 14
    elif fields[8]:
        word |= 2 << 14
    word |= id_class(c, cat) << 16
    upper = int(fields[12], 16) if fields[12] else None
    lower = int(fields[13], 16) if fields[13] else None
    title = int(fields[14], 16) if fields[14] else None
    if cat == "Lt" or (title or c) != (upper or c):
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
    return tables(*load(ucd))


def tables(old, rows):
    """The block index, the blocks and the words of the characters."""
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
