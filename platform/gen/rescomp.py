#!/usr/bin/env python3
"""rescomp.py DESCRIPTION OUTPUT.cpp SYMBOL [DEPFILE]: compiles a module's resource
description into the table KERNEL's FindResource reads (win16/resource.h).

A description holds one resource per line, or per block: a line that ends
in '{' goes on to its matching '}'.  '#' at the start of a word starts a
comment.  Texts are written in double quotes with the escapes \\n \\t \\r \\"
\\\\ \\xHH and \\OOO (octal), and are stored in Windows code page 1252.
Numbers are decimal or 0x hexadecimal, negative ones as two's complement.

    TYPE NAME SOURCE...

NAME is an integer id (1 to 65535) or a name.  The types:

    rcdata NAME SOURCE     the bytes of SOURCE, one of
                             file PATH        the file's bytes (relative to the
                                              description)
                             bytes HEX ...    the bytes in hexadecimal
                             text "..."       the text's bytes (no terminator)
                             { ITEM ... }     a block of lines, each one of
                                              byte N..., word N..., dword N...
                                              (little-endian), text "...",
                                              string "..." (with its zero), or
                                              align N (zeros up to a multiple
                                              of N)
    bitmap NAME file PATH.bmp    the bitmap without its 14-byte file header
    group_icon NAME file PATH.ico    every image of the icon file as an
                                 RT_ICON resource of its own and the group
                                 directory naming them; (or bytes HEX ...:
                                 the directory as given)
    group_cursor NAME file PATH.cur  the same for a cursor file: RT_CURSOR
                                 images behind their hot spots
    accelerators NAME keys ENTRY ...  each ENTRY FLAGS:KEY:COMMAND, FLAGS a
                                 '+'-joined list of virtkey, shift, control,
                                 alt, noinvert (or 'none'), KEY a number or a
                                 quoted character, COMMAND a number
    string ID "TEXT"       one string of the string tables (at most 255
                           characters); the strings are stored 16 to a
                           block, block ID / 16 + 1, as Windows keeps them
    menu NAME { ... }      a menu template; lines
                             item "TEXT" ID [grayed] [disabled] [checked]
                                  [menubreak] [menubarbreak]
                             separator
                             popup "TEXT" [FLAGS] { ... }   (not empty)
    dialog NAME { ... }    a dialog template; lines
                             style STYLE         (default WS_POPUP | WS_BORDER)
                             rect X Y CX CY      (dialog units)
                             caption "TEXT"
                             font POINTS "FACE"  (sets DS_SETFONT)
                             menu NAME           (a menu resource's id or name)
                             class "NAME"        (the dialog's window class)
                             control "TEXT" ID CLASS STYLE X Y CX CY
                           CLASS is button, edit, static, listbox, scrollbar,
                           combobox or a quoted class name; a STYLE is a
                           '|'-joined list of numbers and the WS_, DS_, BS_,
                           ES_, SS_, LBS_, CBS_ and SBS_ names of the
                           stand-in's headers, written as given (a control
                           wants WS_CHILD | WS_VISIBLE of its own)
    version NAME { ... }   a version resource; lines
                             fileversion A B C D     productversion A B C D
                             flagsmask N  flags N  os N  type N  subtype N
                             translation LANGUAGE CODEPAGE  (default 0x0409 1252)
                             value "KEY" "TEXT"  (a string of the block named
                                                 by the first translation,
                                                 "040904E4" by default)

A fault in the description stops with FILE:LINE and what is wrong; the output
is then left as it was.  With DEPFILE, the files the description reads are
written there as make rules, so that the build compiles the table again when
one of them changes.
"""
import os
import re
import struct
import sys
from pathlib import Path

RT = {"cursor": 1, "bitmap": 2, "icon": 3, "menu": 4, "dialog": 5, "string": 6,
      "accelerators": 9, "rcdata": 10, "group_cursor": 12, "group_icon": 14, "version": 16}
TYPES = ["rcdata", "bitmap", "group_icon", "group_cursor", "accelerators", "string", "menu",
         "dialog", "version"]
ACCEL_FLAGS = {"none": 0, "virtkey": 0x01, "noinvert": 0x02, "shift": 0x04, "control": 0x08,
               "alt": 0x10}
MENU_FLAGS = {"grayed": 0x0001, "disabled": 0x0002, "checked": 0x0008, "menubarbreak": 0x0020,
              "menubreak": 0x0040}
MF_POPUP, MF_END = 0x0010, 0x0080
CONTROL_CLASSES = {"button": 0x80, "edit": 0x81, "static": 0x82, "listbox": 0x83,
                   "scrollbar": 0x84, "combobox": 0x85}
STYLE_PREFIXES = ("WS_", "DS_", "BS_", "ES_", "SS_", "LBS_", "CBS_", "SBS_")
DS_SETFONT = 0x40
HEADERS = Path(__file__).resolve().parent.parent / "include" / "win16"

READ = []  # the files read, for the depfile


class Fault(Exception):
    def __init__(self, line, message):
        super().__init__(message)
        self.line = line


# ---- Words, texts and blocks ----

class Token:
    def __init__(self, kind, value, line):
        self.kind, self.value, self.line = kind, value, line  # kind: word, text, {, }

    def __repr__(self):
        return f"'{self.value.decode('cp1252', 'replace')}'" if self.kind == "text" else self.value


ESCAPES = {"n": b"\n", "t": b"\t", "r": b"\r", "a": b"\a", "b": b"\b", "f": b"\f", "v": b"\v",
           "\\": b"\\", '"': b'"', "'": b"'"}


def encode(ch, line):
    try:
        return ch.encode("cp1252")
    except UnicodeEncodeError:
        if ord(ch) < 0x100:
            return bytes([ord(ch)])
        raise Fault(line, f"character U+{ord(ch):04X} is not in code page 1252")


def read_text(src, i, line):
    """The text of a quoted string starting after its quote at src[i]."""
    out = bytearray()
    while True:
        if i >= len(src) or src[i] == "\n":
            raise Fault(line, "text without its closing quote")
        ch = src[i]
        if ch == '"':
            return bytes(out), i + 1
        if ch != "\\":
            out += encode(ch, line)
            i += 1
            continue
        nxt = src[i + 1] if i + 1 < len(src) else ""
        if nxt in ESCAPES:
            out += ESCAPES[nxt]
            i += 2
        elif nxt == "x" and re.match(r"[0-9A-Fa-f]{2}", src[i + 2:i + 4]):
            out.append(int(src[i + 2:i + 4], 16))
            i += 4
        elif re.match(r"[0-7]", nxt):
            digits = re.match(r"[0-7]{1,3}", src[i + 1:]).group()
            if int(digits, 8) > 255:
                raise Fault(line, f"escape \\{digits} is more than a byte")
            out.append(int(digits, 8))
            i += 1 + len(digits)
        else:
            raise Fault(line, f"unknown escape \\{nxt}")


def tokens(src):
    out, i, line = [], 0, 1
    while i < len(src):
        ch = src[i]
        if ch == "\n":
            line += 1
            i += 1
        elif ch.isspace():
            i += 1
        elif ch == "#":
            while i < len(src) and src[i] != "\n":
                i += 1
        elif ch in "{}":
            out.append(Token(ch, ch, line))
            i += 1
        elif ch == '"':
            text, i = read_text(src, i + 1, line)
            out.append(Token("text", text, line))
        else:
            start = i
            while i < len(src) and not src[i].isspace() and src[i] not in '{}"':
                i += 1
            out.append(Token("word", src[start:i], line))
    return out


class Block:
    """A '{ ... }' of statements, each a list of tokens and blocks."""

    def __init__(self, statements, line):
        self.statements, self.line, self.kind = statements, line, "block"


def statements(toks, i=0, opener=None):
    """The statements up to the '}' closing `opener` (or the end)."""
    result, current, last_line = [], [], None
    while i < len(toks):
        t = toks[i]
        if t.kind == "}":
            if opener is None:
                raise Fault(t.line, "'}' without its '{'")
            if current:
                result.append(current)
            return result, i + 1, t.line
        if current and t.line != last_line:
            result.append(current)
            current = []
        if t.kind == "{":
            inner, i, last_line = statements(toks, i + 1, t)
            current.append(Block(inner, t.line))
            continue
        current.append(t)
        last_line = t.line
        i += 1
    if opener is not None:
        raise Fault(opener.line, "'{' without its '}'")
    if current:
        result.append(current)
    return result, i, last_line


# ---- Values ----

def word_of(item, what):
    if item.kind != "word":
        raise Fault(item.line, f"expected {what}, found {item!r}")
    return item.value


def text_of(item, what="a quoted text"):
    if item.kind != "text":
        raise Fault(item.line, f"expected {what}, found {item!r}")
    return item.value


def number(item, low=0, high=0xFFFF):
    word = word_of(item, "a number")
    try:
        value = int(word, 0)
    except ValueError:
        raise Fault(item.line, f"not a number: {word}")
    if not low <= value <= high:
        raise Fault(item.line, f"{word} is out of range ({low} to {high})")
    return value


def word16(item):
    return number(item, -0x8000, 0xFFFF) & 0xFFFF


def dword(item):
    return number(item, -0x80000000, 0xFFFFFFFF) & 0xFFFFFFFF


_constants = None


def constants():
    """The integer #defines of the stand-in's headers, by name."""
    global _constants
    if _constants is None:
        raw = {}
        for header in sorted(HEADERS.glob("*.h")):
            READ.append(header)
            text = header.read_text(encoding="latin-1").replace("\\\n", " ")
            for name, value in re.findall(r"^#define ([A-Z][A-Z0-9_]*)[ \t]+(.+)$", text, re.M):
                raw[name] = re.sub(r"/\*.*?\*/", "", value).strip()
        _constants = {}

        def evaluate(name, depth=0):
            if name in _constants or depth > 8:
                return _constants.get(name)
            value = raw[name].strip("() ")
            total = 0
            for part in value.split("|"):
                part = part.strip().strip("()").strip()
                m = re.fullmatch(r"(0[xX][0-9A-Fa-f]+|\d+)[uUlL]*", part)
                if m:
                    total |= int(m.group(1), 0)
                elif part in raw:
                    inner = evaluate(part, depth + 1)
                    if inner is None:
                        return None
                    total |= inner
                else:
                    return None
            _constants[name] = total
            return total

        for name in raw:
            evaluate(name)
    return _constants


def style(items):
    """A '|'-joined list of numbers and style names (one word or several)."""
    text = " ".join(word_of(i, "a style") for i in items)
    line = items[0].line
    total = 0
    for part in text.split("|"):
        part = part.strip()
        if re.fullmatch(r"-?(0[xX][0-9A-Fa-f]+|\d+)", part):
            total |= int(part, 0) & 0xFFFFFFFF
        elif part.startswith(STYLE_PREFIXES) and part in constants():
            total |= constants()[part]
        else:
            raise Fault(line, f"unknown style: {part or text}")
    if total > 0xFFFFFFFF:
        raise Fault(line, f"style out of range: {text}")
    return total


def expect(statement, count, usage):
    if len(statement) != count:
        raise Fault(statement[0].line, f"expected {usage}")


def name_of(item):
    """An integer id or a name, as the table keeps them."""
    word = word_of(item, "a resource id or name")
    if re.fullmatch(r"-?\d+|0[xX][0-9A-Fa-f]+", word):
        return number(item, 1, 0xFFFF)
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.$-]*", word):
        raise Fault(item.line, f"not a resource name: {word}")
    return word


def read_file(item, base):
    path = base / word_of(item, "a file path")
    READ.append(path.resolve())
    try:
        return path.read_bytes()
    except OSError as e:
        raise Fault(item.line, f"cannot read {item.value}: {e.strerror}")


# ---- Resource data ----

class Module:
    """The resources of one description, in the order they are written."""

    def __init__(self, base):
        self.base = base
        self.rows = []  # (type number, name or id, bytes, line)
        self.strings = {}  # id -> bytes
        self.next_image = {RT["icon"]: 1, RT["cursor"]: 1}

    def add(self, rt, name, data, line):
        for r in self.rows:
            if r[0] == rt and str(r[1]).lower() == str(name).lower():
                raise Fault(line, f"a second resource {name} of this type")
        self.rows.append((rt, name, bytes(data), line))

    def image_id(self, rt, line):
        n = self.next_image[rt]
        if n > 0xFFFF:
            raise Fault(line, "more than 65535 images")
        self.next_image[rt] = n + 1
        return n


def rcdata_block(block):
    out = bytearray()
    for st in block.statements:
        what, args = word_of(st[0], "an rcdata item"), st[1:]
        if what in ("byte", "word", "dword"):
            if not args:
                raise Fault(st[0].line, f"{what} takes numbers")
            for a in args:
                if what == "byte":
                    out.append(number(a, -0x80, 0xFF) & 0xFF)
                elif what == "word":
                    out += struct.pack("<H", word16(a))
                else:
                    out += struct.pack("<I", dword(a))
        elif what in ("text", "string"):
            expect(st, 2, f"{what} \"TEXT\"")
            out += text_of(st[1]) + (b"\0" if what == "string" else b"")
        elif what == "align":
            expect(st, 2, "align N")
            n = number(st[1], 1, 0x10000)
            out += bytes(-len(out) % n)
        else:
            raise Fault(st[0].line, f"unknown rcdata item: {what}")
    return out


def raw_source(kind, args, base, line):
    if not args:
        raise Fault(line, "missing source")
    source = args[0]
    if isinstance(source, Block):
        if kind != "rcdata":
            raise Fault(line, f"a {kind} takes no block")
        expect_end(args, 1, line)
        return rcdata_block(source)
    source = word_of(source, "a source")
    rest = args[1:]
    if source == "file":
        expect_end(args, 2, line, "file takes one path")
        return read_file(rest[0], base)
    if source == "bytes":
        if not rest:
            raise Fault(line, "bytes takes hexadecimal bytes")
        out = bytearray()
        for b in rest:
            h = word_of(b, "a hexadecimal byte")
            if not re.fullmatch(r"[0-9A-Fa-f]{1,2}", h):
                raise Fault(b.line, f"not a hexadecimal byte: {h}")
            out.append(int(h, 16))
        return out
    if source == "text" and kind == "rcdata":
        expect_end(args, 2, line, "text takes one quoted text")
        return text_of(rest[0])
    raise Fault(line, f"unknown source for {kind}: {source}")


def expect_end(args, count, line, message="unexpected words after the source"):
    if len(args) != count:
        raise Fault(line, message)


def bitmap(data, item):
    if data[:2] != b"BM":
        raise Fault(item.line, f"{item.value} is not a .bmp file")
    return data[14:]


def dib_header(image, line, what):
    if len(image) < 40 or struct.unpack_from("<I", image)[0] < 40:
        raise Fault(line, f"{what}: an image that is not a device-independent bitmap")
    width, height, planes, bits = struct.unpack_from("<iiHH", image, 4)
    if width <= 0 or height <= 0 or height % 2 != 0 or bits not in (1, 4, 8, 24):
        raise Fault(line, f"{what}: an image of {width} x {height} at {bits} bits")
    return width, height // 2, bits


def icon_file(data, item, cursor):
    """The images of a .ico or .cur file: (width, height, colours, bits, image, hot spot)."""
    name = item.value
    if len(data) < 6 or struct.unpack_from("<HH", data) != (0, 2 if cursor else 1):
        raise Fault(item.line, f"{name} is not a{' cursor' if cursor else 'n icon'} file")
    count = struct.unpack_from("<H", data, 4)[0]
    if count == 0 or len(data) < 6 + 16 * count:
        raise Fault(item.line, f"{name}: a directory of {count} images cut short")
    images = []
    for k in range(count):
        _, _, colours, _, a, b, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * k)
        image = data[offset:offset + size]
        if len(image) != size:
            raise Fault(item.line, f"{name}: image {k} runs past the end of the file")
        width, height, bits = dib_header(image, item.line, name)
        images.append((width, height, colours, bits, image, (a, b)))
    return images


def icon_group(module, rt_group, data, item):
    cursor = rt_group == RT["group_cursor"]
    images = icon_file(data, item, cursor)
    directory = bytearray(struct.pack("<HHH", 0, 2 if cursor else 1, len(images)))
    for width, height, colours, bits, image, hot in images:
        if cursor:
            nid = module.image_id(RT["cursor"], item.line)
            module.add(RT["cursor"], nid, struct.pack("<HH", *hot) + image, item.line)
            directory += struct.pack("<HHHHIH", width, 2 * height, 1, bits, len(image) + 4, nid)
        else:
            if width > 255 or height > 255:
                raise Fault(item.line, f"{item.value}: an icon wider or taller than 255")
            nid = module.image_id(RT["icon"], item.line)
            module.add(RT["icon"], nid, image, item.line)
            directory += struct.pack("<BBBBHHIH", width, height, colours, 0, 1, bits, len(image), nid)
    return directory


def accelerators(args, line):
    entries = [word_of(a, "an accelerator FLAGS:KEY:COMMAND") for a in args]
    if not entries or entries[0] != "keys":
        raise Fault(line, "accelerators take keys ENTRY ...")
    entries = entries[1:]
    out = bytearray()
    for i, entry in enumerate(entries):
        parts = entry.rsplit(":", 2)
        if len(parts) != 3:
            raise Fault(line, f"accelerator entry is FLAGS:KEY:COMMAND: {entry}")
        flags = 0
        for f in parts[0].split("+"):
            if f not in ACCEL_FLAGS:
                raise Fault(line, f"unknown accelerator flag: {f}")
            flags |= ACCEL_FLAGS[f]
        key = parts[1]
        if len(key) == 3 and key[0] == key[2] == "'":
            key = ord(key[1])
        else:
            key = number(Token("word", key, line))
        if i == len(entries) - 1:
            flags |= 0x80
        out += bytes([flags]) + struct.pack("<HH", key, number(Token("word", parts[2], line)))
    return out


def menu_items(block, depth=0):
    if not block.statements:
        raise Fault(block.line, "a menu or pop-up needs at least one item")
    if depth > 32:
        raise Fault(block.line, "pop-ups nested deeper than 32")
    out = bytearray()
    for k, st in enumerate(block.statements):
        what = word_of(st[0], "item, separator or popup")
        end = MF_END if k == len(block.statements) - 1 else 0
        if what == "separator":
            expect(st, 1, "separator alone on its line")
            out += struct.pack("<HH", end, 0) + b"\0"
            continue
        if what not in ("item", "popup"):
            raise Fault(st[0].line, f"unknown menu line: {what}")
        if len(st) < 2:
            raise Fault(st[0].line, f"{what} \"TEXT\" ...")
        text = text_of(st[1])
        rest = st[2:]
        inner = None
        if what == "popup":
            if not rest or not isinstance(rest[-1], Block):
                raise Fault(st[0].line, "popup \"TEXT\" [FLAGS] { ... }")
            inner, rest = rest[-1], rest[:-1]
            option = MF_POPUP
        else:
            if not rest:
                raise Fault(st[0].line, "item \"TEXT\" ID [FLAGS]")
            item_id, rest = word16(rest[0]), rest[1:]
            option = 0
        for f in rest:
            flag = word_of(f, "a menu flag")
            if flag not in MENU_FLAGS:
                raise Fault(f.line, f"unknown menu flag: {flag}")
            option |= MENU_FLAGS[flag]
        out += struct.pack("<H", option | end)
        if inner is None:
            out += struct.pack("<H", item_id)
        out += text + b"\0"
        if inner is not None:
            out += menu_items(inner, depth + 1)
    return out


def menu(args, line):
    if len(args) != 1 or not isinstance(args[0], Block):
        raise Fault(line, "menu NAME { ... }")
    return struct.pack("<HH", 0, 0) + menu_items(args[0])


def name_field(item):
    """A menu or class name in a dialog template: 0xFF and the id, or the name."""
    if item.kind == "text":
        return item.value + b"\0"
    name = name_of(item)
    if isinstance(name, int):
        return b"\xff" + struct.pack("<H", name)
    return name.encode("cp1252") + b"\0"


def dialog_control(st):
    """One control of a dialog template, with no creation data."""
    expect(st, 9, "control \"TEXT\" ID CLASS STYLE X Y CX CY")
    cls = st[3]
    if cls.kind == "text":
        cls_bytes = cls.value + b"\0"
    elif word_of(cls, "a control class").lower() in CONTROL_CLASSES:
        cls_bytes = bytes([CONTROL_CLASSES[cls.value.lower()]])
    else:
        raise Fault(cls.line, f"unknown control class: {cls.value}")
    rect = [word16(v) for v in st[5:9]]
    return (struct.pack("<5HI", *rect, word16(st[2]), style([st[4]])) + cls_bytes +
            text_of(st[1]) + b"\0" + b"\0")


def dialog(args, line):
    if len(args) != 1 or not isinstance(args[0], Block):
        raise Fault(line, "dialog NAME { ... }")
    box = {"style": 0x80000000 | 0x00800000, "rect": (0, 0, 0, 0), "caption": b"", "font": None,
           "menu": b"\0", "class": b"\0"}
    controls = []
    for st in args[0].statements:
        what = word_of(st[0], "a dialog line")
        if what == "style":
            if len(st) < 2:
                raise Fault(st[0].line, "style STYLE")
            box["style"] = style(st[1:])
        elif what == "rect":
            expect(st, 5, "rect X Y CX CY")
            box["rect"] = tuple(word16(v) for v in st[1:])
        elif what == "caption":
            expect(st, 2, "caption \"TEXT\"")
            box["caption"] = text_of(st[1])
        elif what == "font":
            expect(st, 3, "font POINTS \"FACE\"")
            box["font"] = (number(st[1], 1, 0x7FFF), text_of(st[2]))
        elif what in ("menu", "class"):
            expect(st, 2, f"{what} NAME")
            box[what] = name_field(st[1])
        elif what == "control":
            controls.append(dialog_control(st))
        else:
            raise Fault(st[0].line, f"unknown dialog line: {what}")
    if len(controls) > 255:
        raise Fault(line, "a dialog holds at most 255 controls")
    dialog_style = box["style"] | (DS_SETFONT if box["font"] else 0)
    if dialog_style & DS_SETFONT and not box["font"]:
        raise Fault(line, "DS_SETFONT without a font line")
    out = bytearray(struct.pack("<IB4H", dialog_style, len(controls), *box["rect"]))
    out += box["menu"] + box["class"] + box["caption"] + b"\0"
    if box["font"]:
        out += struct.pack("<H", box["font"][0]) + box["font"][1] + b"\0"
    for c in controls:
        out += c
    return out


def version_node(key, value, children=()):
    """One block of a version resource: its length, its value's length, its key
    and value each padded to 32 bits, then its children."""
    out = bytearray(struct.pack("<HH", 0, len(value))) + key + b"\0"
    out += bytes(-len(out) % 4) + value
    for child in children:
        out += bytes(-len(out) % 4) + child
    if len(out) > 0xFFFF:
        raise ValueError
    struct.pack_into("<H", out, 0, len(out))
    return bytes(out)


def version(args, line):
    if len(args) != 1 or not isinstance(args[0], Block):
        raise Fault(line, "version NAME { ... }")
    fixed = {"fileversion": (0, 0, 0, 0), "productversion": (0, 0, 0, 0), "flagsmask": 0x3F,
             "flags": 0, "os": 0x00010001, "type": 2, "subtype": 0}
    translations, values = [], []
    for st in args[0].statements:
        what = word_of(st[0], "a version line")
        if what in ("fileversion", "productversion"):
            expect(st, 5, f"{what} MAJOR MINOR RELEASE BUILD")
            fixed[what] = tuple(number(v) for v in st[1:])
        elif what in ("flagsmask", "flags", "os", "type", "subtype"):
            expect(st, 2, f"{what} N")
            fixed[what] = dword(st[1])
        elif what == "translation":
            expect(st, 3, "translation LANGUAGE CODEPAGE")
            translations.append((number(st[1]), number(st[2])))
        elif what == "value":
            expect(st, 3, "value \"KEY\" \"TEXT\"")
            key = text_of(st[1], "a quoted key")
            if not key or b"\0" in key or b"\\" in key:
                raise Fault(st[1].line, "a key is a text without zeros or backslashes")
            values.append((key, text_of(st[2])))
        else:
            raise Fault(st[0].line, f"unknown version line: {what}")
    translations = translations or [(0x0409, 1252)]
    fv, pv = fixed["fileversion"], fixed["productversion"]
    record = struct.pack("<13I", 0xFEEF04BD, 0x00010000, fv[0] << 16 | fv[1], fv[2] << 16 | fv[3],
                         pv[0] << 16 | pv[1], pv[2] << 16 | pv[3], fixed["flagsmask"], fixed["flags"],
                         fixed["os"], fixed["type"], fixed["subtype"], 0, 0)
    table = b"%04X%04X" % translations[0]
    strings = [version_node(k, v + b"\0") for k, v in values]
    translation = b"".join(struct.pack("<HH", *t) for t in translations)
    try:
        return version_node(b"VS_VERSION_INFO", record, [
            version_node(b"StringFileInfo", b"", [version_node(table, b"", strings)]),
            version_node(b"VarFileInfo", b"", [version_node(b"Translation", translation)])])
    except ValueError:
        raise Fault(line, "a version resource of more than 65535 bytes")


def string_table(module, args, line):
    if len(args) != 2:
        raise Fault(line, "string ID \"TEXT\"")
    sid, text = number(args[0]), text_of(args[1])
    if sid in module.strings:
        raise Fault(line, f"a second string {sid}")
    if len(text) > 255:
        raise Fault(line, f"string {sid} has {len(text)} characters, more than 255")
    module.strings[sid] = text


def string_blocks(module):
    blocks = sorted({sid // 16 for sid in module.strings})
    for b in blocks:
        data = bytearray()
        for sid in range(b * 16, b * 16 + 16):
            text = module.strings.get(sid, b"")
            data += bytes([len(text)]) + text
        module.add(RT["string"], b + 1, data, 0)


def resource(module, st):
    kind = word_of(st[0], "a resource type")
    line = st[0].line
    if kind not in TYPES:
        raise Fault(line, "unknown type " + kind + "; the types are " + ", ".join(TYPES))
    if kind == "string":
        string_table(module, st[1:], line)
        return
    if len(st) < 3:
        raise Fault(line, f"expected {kind} NAME SOURCE")
    name, args = name_of(st[1]), st[2:]
    if kind == "accelerators":
        data = accelerators(args, line)
    elif kind == "menu":
        data = menu(args, line)
    elif kind == "dialog":
        data = dialog(args, line)
    elif kind == "version":
        data = version(args, line)
    else:
        data = raw_source(kind, args, module.base, line)
        from_file = isinstance(args[0], Token) and args[0].value == "file"
        if kind == "bitmap":
            if not from_file:
                raise Fault(line, "bitmap NAME file PATH.bmp")
            data = bitmap(data, args[1])
        elif kind in ("group_icon", "group_cursor") and from_file:
            data = icon_group(module, RT[kind], data, args[1])
    module.add(RT[kind], name, data, line)


# ---- The table ----

def table(module, desc, symbol):
    lines = [f"// Generated by platform/gen/rescomp.py from {desc.name}; do not edit.",
             '#include "win16/resource.h"', "", "namespace {"]
    for i, (_, _, data, _) in enumerate(module.rows):
        body = ", ".join(str(b) for b in data) or "0"
        lines.append(f"const BYTE kData{i}[] = {{{body}}};")
    # Every library exports its table under the same name; a section of its
    # own keeps the address checker from taking two libraries' tables in one
    # process for one global defined twice.
    lines += ["}  // namespace", "",
              'extern "C" __attribute__((visibility("default"), section(".data.rel.ro.w16_resources")))',
              f'const W16Resource {symbol}[] = {{']
    for i, (rt, name, data, _) in enumerate(module.rows):
        if isinstance(name, int):
            lines.append(f"    {{{rt}, nullptr, {name}, kData{i}, {len(data)}}},")
        else:
            lines.append(f'    {{{rt}, "{name}", 0, kData{i}, {len(data)}}},')
    lines += ["    {0, nullptr, 0, nullptr, 0},", "};", ""]
    return "\n".join(lines)


def write_whole(path, text):
    """Writes a file under another name first, so that it is never half-written."""
    temporary = path.with_name(path.name + ".part")
    temporary.write_text(text)
    os.replace(temporary, path)


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit("usage: rescomp.py DESCRIPTION OUTPUT.cpp SYMBOL [DEPFILE]\n"
                 "types: " + ", ".join(TYPES) + " (see the head of rescomp.py)")
    desc, output, symbol = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
    try:
        source = desc.read_text(encoding="utf-8-sig")
    except (OSError, UnicodeDecodeError) as e:
        sys.exit(f"{desc}: cannot read the description: {e}")
    module = Module(desc.parent)
    try:
        for st in statements(tokens(source))[0]:
            resource(module, st)
        string_blocks(module)
    except Fault as f:
        sys.exit(f"{desc}:{f.line}: {f}")
    write_whole(output, table(module, desc, symbol))
    if len(sys.argv) == 5:
        deps = " ".join(str(p).replace(" ", "\\ ") for p in [desc.resolve(), *READ])
        write_whole(Path(sys.argv[4]), f"{output}: {deps}\n")


main()
