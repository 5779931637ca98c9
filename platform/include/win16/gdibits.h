/*
 * gdibits.h: bitmaps, block transfers and device-independent bitmaps.
 *
 * A bitmap's pixels are device values (gdi.h).  A colour bitmap made
 * compatible with a context has that context's format (a new memory
 * context's is its 1 x 1 monochrome bitmap, so a bitmap compatible with it is
 * monochrome, as in Windows).
 *
 * BitBlt combines pattern P (the destination context's brush), source S and
 * destination D by the raster operation's truth table: bit i of the code's
 * third byte ((rop >> 16) & 0xFF) is the result for P, S, D bits with
 * i = P*4 + S*2 + D, applied to every bit of the device value.  Every one of
 * the 256 codes works (SRCCOPY 0x00CC0020, SRCINVERT, SRCAND, SRCPAINT and
 * raw codes such as 0x00960000 alike); the low word is not looked at.  The
 * source is converted to the destination's format first:
 *  - monochrome to colour: 0 becomes the destination context's text colour,
 *    1 its background colour;
 *  - colour to monochrome: 1 where the source pixel equals the source
 *    context's background colour (shown on the source), else 0;
 *  - between colour formats: the source pixel's colour, shown as the nearest
 *    device colour of the destination (at 8 bits: of the system colours in
 *    use).
 * Source pixels outside the source surface leave their destination pixels
 * alone.  Source and destination may overlap (the source is read first).
 * Only the destination is clipped.  PatBlt is BitBlt without a source.
 *
 * Device-independent bitmaps: a BITMAPINFOHEADER of biSize bytes (40 or
 * more) followed by the colour table at 1, 4 and 8 bits (biClrUsed entries,
 * all 2^bits when 0: RGBQUADs with DIB_RGB_COLORS, WORD indices into the
 * palette selected into the context with DIB_PAL_COLORS, shown as
 * PALETTEINDEX would be) or, with BI_BITFIELDS at 16 and 32 bits, by three
 * DWORD masks of red, green and blue (each contiguous, 1 to 8 bits, not
 * overlapping).  16-bit pixels are little-endian words, 5-5-5 (x, red,
 * green, blue from the top bit) under BI_RGB, for example 5-6-5 under
 * BI_BITFIELDS with 0xF800, 0x07E0, 0x001F; 32-bit pixels are 0x00RRGGBB
 * under BI_RGB; a field is widened to 8 bits by repeating its bits (a full
 * field is 255).  24-bit pixels are blue, green, red.  Rows are padded to 4
 * bytes and stored bottom-up (scan 0 is the image's bottom row) or, with a
 * negative height, top-down (scan 0 is its top row); either way coordinates
 * in a DIB count from its bottom left.  DIB_PAL_COLORS is taken at 8 bits
 * or fewer only.  SetDIBits shows each colour of the DIB as its nearest
 * device colour, at 8 bits through the palette selected into hdc, as
 * PALETTERGB would (so a 16- or 32-bit DIB on the 24-, 8- or 4-bit display
 * shows its nearest device colours).  GetDIBits writes 1-bit DIBs with black and white,
 * 4-bit ones with the 16 VGA colours and 8-bit ones with the system palette
 * as its colour table (its static colours at 4 and 24 bits), each pixel the
 * nearest table entry (the pixel's own index when the bitmap has 8 bits).
 * GetDIBits writes bottom-up BI_RGB DIBs of 1, 4, 8 and 24 bits only;
 * compressed (run-length) DIBs are refused everywhere.
 *
 * Tests stand in for the display driver's speed: a charge set for a DIB
 * format (bit count, masks and orientation) moves a driven clock on by that
 * many milliseconds at every StretchDIBits and SetDIBitsToDevice of it that
 * draws, so timeGetTime sees it; without one the clock stands still inside
 * them.
 */
#ifndef WIN16_GDIBITS_H
#define WIN16_GDIBITS_H

#include "win16/gdi.h"

typedef struct BITMAP {
  INT16 bmType;       /* 0 */
  INT16 bmWidth;
  INT16 bmHeight;
  INT16 bmWidthBytes; /* bytes per row, rounded up to 16 bits */
  BYTE bmPlanes;      /* 1 */
  BYTE bmBitsPixel;
  void *bmBits;       /* null */
} BITMAP;

typedef struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO;

#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

/* Raster operations. */
#define SRCCOPY 0x00CC0020UL
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define SRCERASE 0x00440328UL
#define NOTSRCCOPY 0x00330008UL
#define NOTSRCERASE 0x001100A6UL
#define MERGECOPY 0x00C000CAUL
#define MERGEPAINT 0x00BB0226UL
#define PATCOPY 0x00F00021UL
#define PATPAINT 0x00FB0A09UL
#define PATINVERT 0x005A0049UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

/* A bitmap of 1, 4, 8 or 24 bits per pixel (planes 1), 1..32767 pixels
 * each way and at most 16M pixels (as are DIBs); `bits` (may be null: all
 * 0) holds rows top-down, each padded to 16 bits, as device values.  0 on
 * failure. */
WIN16_API HBITMAP CreateBitmap(INT16 width, INT16 height, UINT planes, UINT bitsPixel,
                               const void *bits);
/* A bitmap in the context's format (the screen's, or the format of the
 * bitmap a memory context holds), all 0. */
WIN16_API HBITMAP CreateCompatibleBitmap(HDC hdc, INT16 width, INT16 height);

WIN16_API BOOL BitBlt(HDC dest, INT16 x, INT16 y, INT16 width, INT16 height, HDC source,
                      INT16 xSource, INT16 ySource, DWORD rop);
WIN16_API BOOL PatBlt(HDC hdc, INT16 x, INT16 y, INT16 width, INT16 height, DWORD rop);

/* Writes `scans` rows from scan `start` of the DIB into the bitmap (which
 * may be selected into a context); the rows written, 0 on failure. */
WIN16_API INT16 SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT scans, const void *bits,
                          const BITMAPINFO *info, UINT usage);
/* Draws the DIB's area of sourceWidth x sourceHeight whose lower left
 * corner is (xSource, ySource), counted from the DIB's bottom left as its
 * rows are, onto the context's rectangle (x, y, width, height), each
 * destination pixel taking the source pixel nearest below its position
 * (nearest neighbour), through the raster operation like BitBlt's source.
 * Colours are shown as SetDIBits shows them.  Sizes must be positive
 * (no mirroring).  The source height on success, 0 on failure. */
WIN16_API INT16 StretchDIBits(HDC hdc, INT16 x, INT16 y, INT16 width, INT16 height, INT16 xSource,
                              INT16 ySource, INT16 sourceWidth, INT16 sourceHeight,
                              const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop);
/* Draws the DIB's area of width x height whose lower left corner is
 * (xSource, ySource), counted from the DIB's bottom left, at (x, y) of the
 * context, unscaled, as SRCCOPY.  `bits` holds only the `scans` stored rows
 * from scan `startScan` (in the order the DIB stores its rows); pixels of
 * other rows are left alone.  The rows handed over (scans, cut to the
 * image), 0 on failure. */
WIN16_API INT16 SetDIBitsToDevice(HDC hdc, INT16 x, INT16 y, INT16 width, INT16 height,
                                  INT16 xSource, INT16 ySource, UINT startScan, UINT scans,
                                  const void *bits, const BITMAPINFO *info, UINT usage);
/* Reads rows into a DIB of info's width and bit count (1, 4, 8 or 24; the
 * width must be the bitmap's) and writes its colour table.  With null
 * `bits` it only fills the header (a bit count of 0 becomes the bitmap's,
 * biSizeImage the bytes the bits need) and answers the bitmap's height.
 * Otherwise the rows copied, 0 on failure. */
WIN16_API INT16 GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT scans, void *bits,
                          BITMAPINFO *info, UINT usage);

/* Test hooks standing in for the display driver.  From now on the format
 * of `info`'s header (its bit count, masks and orientation) answers `flags`
 * to the QUERYDIBSUPPORT escape (gdi.h), or costs `millis` of a driven
 * clock per drawing call; FALSE for a header the stand-in refuses.  Formats
 * nobody set answer QDI_SETDIBITS | QDI_DIBTOSCREEN | QDI_STRETCHDIB, and
 * QDI_GETDIBITS too when GetDIBits writes them, and cost nothing.
 * w16_ResetDibDriver restores every answer, charge and escape. */
WIN16_API BOOL w16_SetDibSupport(const BITMAPINFO *info, DWORD flags);
WIN16_API BOOL w16_SetDibCharge(const BITMAPINFO *info, DWORD millis);
WIN16_API void w16_ResetDibDriver(void);

#endif
