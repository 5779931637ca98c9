/*
 * gdipal.h: logical palettes and the system palette.
 *
 * The system palette (displays of 8 bits) has n entries (the display's
 * systemPaletteEntries, 256 by default).  Its first and last min(10, n / 2)
 * entries hold static colours: of the 20 static colours (black, dark red,
 * dark green, dark yellow, dark blue, dark magenta, dark cyan, light grey,
 * money green, sky blue; then cream, medium grey, dark grey, red, green,
 * yellow, blue, magenta, cyan, white) the first ones of the ten low and the
 * last ones of the ten high, so that 16 entries are the VGA colours.  The
 * others are free until a palette is realized into them.
 *
 * RealizePalette of the palette selected into a context (8-bit displays
 * only; elsewhere it answers 0 and changes nothing):
 *  - foreground (selected with forceBackground FALSE): every entry the
 *    static colours do not hold is given up first (background palettes lose
 *    theirs and must be realized again); then each entry in order: one that
 *    exactly matches a static colour or an entry this realization already
 *    placed shares that slot; else it claims the lowest free slot; with no
 *    slot left it uses the nearest colour in use;
 *  - background: each entry in order takes an exact match anywhere in the
 *    system palette, else the lowest free slot, else the nearest colour in
 *    use;
 *  - PC_NOCOLLAPSE (and PC_RESERVED) entries never share: they always claim
 *    a free slot while one is left; PC_EXPLICIT entries use the system slot
 *    their low word names (slot 0 past the end).
 * The answer is the number of system entries the realization wrote (now
 * held by this palette with a colour or holder they did not have before), so
 * realizing the same palette again answers 0.  The default palette (the 20
 * static colours) changes nothing.
 */
#ifndef WIN16_GDIPAL_H
#define WIN16_GDIPAL_H

#include "win16/gdi.h"

typedef struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY;

typedef struct LOGPALETTE {
  WORD palVersion; /* 0x300 */
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE;

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

/* A palette of 1 to 256 entries (version 0x300); 0 otherwise. */
WIN16_API HPALETTE CreatePalette(const LOGPALETTE *palette);
/* The palette selected before (0 on failure); a palette may be selected
 * into several contexts. */
WIN16_API HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
WIN16_API UINT RealizePalette(HDC hdc);
/* Copies entries of the system palette (gdi.h: the display's palette size
 * limits them); the number copied. */
WIN16_API UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY *entries);
WIN16_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY *entries);
/* The palette entry nearest to the colour (its 0x02/0x01 byte ignored). */
WIN16_API UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

#endif
