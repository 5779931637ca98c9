#!/usr/bin/env python3
"""dlgmodel.py NAME: prints, in hexadecimal, the Win16 dialog template that
the test library's dialog NAME (plattest.res) must compile to, packed field
by field from the layout: the box's style, control count, rectangle, menu,
class, caption and font, then per control its rectangle, id, style, class,
text and creation-data count."""
import struct
import sys

WS_POPUP, WS_CHILD, WS_VISIBLE = 0x80000000, 0x40000000, 0x10000000
WS_CAPTION, WS_BORDER, WS_SYSMENU, WS_TABSTOP = 0x00C00000, 0x00800000, 0x00080000, 0x00010000
DS_SETFONT, DS_MODALFRAME = 0x40, 0x80
BS_DEFPUSHBUTTON, ES_AUTOHSCROLL, LBS_NOTIFY = 0x01, 0x80, 0x01
BUTTON, EDIT, STATIC, LISTBOX = b"\x80", b"\x81", b"\x82", b"\x83"


def sz(text):
    return text.encode("cp1252") + b"\0"


def box(style, count, rect, menu, cls, caption, font=None):
    out = struct.pack("<IBhhhh", style, count, *rect) + menu + cls + sz(caption)
    if font:
        out += struct.pack("<H", font[0]) + sz(font[1])
    return out


def control(rect, cid, style, cls, text):
    return struct.pack("<hhhhHI", *rect, cid & 0xFFFF, style) + cls + sz(text) + b"\0"


DIALOGS = {
    "301": box(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 6, (0, 0, 225, 157),
               b"\0", b"\0", "Plug-in Not Loaded", (8, "MS Sans Serif")) +
    control((7, 7, 201, 10), 2009, WS_CHILD | WS_VISIBLE, STATIC,
            "Information on this page requires a plug-in for:") +
    control((7, 18, 201, 8), 2015, WS_CHILD | WS_VISIBLE | 1, STATIC, "type/x-type") +
    control((41, 135, 64, 14), 2012, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, BUTTON,
            "Get the Plug-in") +
    control((109, 135, 64, 14), 2013, WS_CHILD | WS_VISIBLE | WS_TABSTOP, BUTTON, "Cancel") +
    control((7, 60, 100, 12), 2020, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, EDIT, "") +
    control((120, 60, 98, 40), 2021, WS_CHILD | 0x0F, sz("CategoryTree"), ""),
    "OPTIONS": box(WS_POPUP | WS_BORDER, 1, (10, 20, 100, 50), b"\xff" + struct.pack("<H", 200),
                   sz("OptionsFrame"), "Options") +
    control((0, 0, 100, 50), -1, WS_CHILD | LBS_NOTIFY, LISTBOX, ""),
}

print(DIALOGS[sys.argv[1]].hex())
