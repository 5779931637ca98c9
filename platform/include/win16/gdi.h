/*
 * gdi.h: GDI's device contexts, objects, attributes and colours, and the
 * display the stand-in draws on.
 *
 * The display is configured by the host or a test before drawing
 * (w16_SetDisplay): its size, depth (24, 8 or 4 bits per pixel), the size of
 * its system palette, the font families it reports and the character set of
 * its system font.  Everything is drawn into memory: one screen framebuffer
 * and memory bitmaps of 1, 4, 8 or 24 bits per pixel, which tests read back
 * (gdiinspect.h).
 *
 * Pixels hold device values: a palette index at 1, 4 and 8 bits (1 bit:
 * 0 black, 1 white; 4 bits: the 16 VGA colours; 8 bits: an entry of the
 * system palette, so a change of the system palette recolours what is
 * shown), 0x00RRGGBB at 24 bits.  Raster operations act on these values bit
 * by bit, as the hardware's did (XOR of two indices at 8 bits).
 *
 * Handles: every GDI object (pen, brush, font, bitmap, palette, region and
 * device context) has a 16-bit handle, never 0, that is not given out again
 * while other handles are free.  Stock objects are never deleted and are not
 * counted; w16_GdiObjectCount counts the live objects of each kind, so a test
 * can see that it deleted what it made.  An object that is selected into a
 * device context is not deleted (DeleteObject answers FALSE), rather than
 * leaving the context with a dangling handle.
 *
 * Device contexts use MM_TEXT only: a logical point (x, y) is the device
 * point (x + ox, y + oy) of the context's origin (0, 0 except for contexts
 * made with w16_CreateDeviceDC).  Drawing is clipped to the surface, to the
 * context's visible region (screen contexts of windows) and to the clip
 * region selected with SelectClipRgn (gdirgn.h).
 *
 * Colour references:
 *  - 0x00BBGGRR (RGB): at 24 bits the colour itself; at 8 bits the nearest of
 *    the system palette's static colours; at 4 bits the nearest VGA colour;
 *    at 1 bit black or white, whichever is nearer.  Brushes are never
 *    dithered.
 *  - 0x02BBGGRR (PALETTERGB): at 24 bits the RGB itself; otherwise the
 *    nearest entry of the palette selected into the context (the default
 *    palette: the 20 static colours), shown through that entry's slot of the
 *    system palette at 8 bits, or as the device colour nearest to the entry
 *    at 4 and 1 bits.
 *  - 0x0100iiii (PALETTEINDEX): entry i of the selected palette (entry 0 when
 *    i is past its end), shown as above; at 24 bits the entry's colour.
 * "Nearest" is always the smallest squared distance (dr² + dg² + db²), the
 * lowest index winning a tie.  At 8 bits a palette entry is shown through the
 * system slot its last RealizePalette gave it; an entry never realized is
 * shown through the nearest system colour in use.
 */
#ifndef WIN16_GDI_H
#define WIN16_GDI_H

#include "win16/win16.h"

typedef HANDLE HGDIOBJ;
typedef HANDLE HDC;
typedef HANDLE HPEN;
typedef HANDLE HBRUSH;
typedef HANDLE HFONT;
typedef HANDLE HBITMAP;
typedef HANDLE HPALETTE;
typedef HANDLE HRGN;
typedef DWORD COLORREF;

typedef struct RECT {
  INT16 left;
  INT16 top;
  INT16 right;
  INT16 bottom;
} RECT;

typedef struct SIZE {
  INT16 cx;
  INT16 cy;
} SIZE;

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000UL | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000UL | (DWORD)(WORD)(i)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

/* ---- The display ---------------------------------------------------- */

/* A font family EnumFontFamilies reports. */
typedef struct W16FontFamily {
  const char *faceName;
  BYTE charSet;
  INT16 fontType; /* RASTER_FONTTYPE or TRUETYPE_FONTTYPE (gdifont.h) */
} W16FontFamily;

typedef struct W16DisplayConfig {
  INT16 width;                /* 640 */
  INT16 height;               /* 480 */
  BYTE bitsPixel;             /* 24, 8 or 4 */
  UINT systemPaletteEntries;  /* the size of the system palette at 8 bits
                                 (20 to 256; 256), the entries
                                 GetSystemPaletteEntries answers at 4 bits
                                 (16) and at 24 bits (0) */
  const W16FontFamily *families; /* null: the default list below */
  UINT familyCount;
  BYTE systemFontCharSet;     /* ANSI_CHARSET */
} W16DisplayConfig;

/* The default configuration at a depth: 640 x 480, the depth's palette
 * size, the default families ("Arial", "Courier New", "Times New Roman",
 * "Symbol" (SYMBOL_CHARSET), all TrueType, then the raster "MS Sans Serif"
 * and "System"), ANSI system font. */
WIN16_API W16DisplayConfig w16_DefaultDisplay(BYTE bitsPixel);

/* Sets the display: the screen becomes black at the new size and the
 * system palette holds only its static colours.  The configuration (the
 * family names too) is copied.  FALSE, with nothing changed, for a depth
 * other than 24, 8 or 4, a size outside 1..4096, or a palette size outside
 * its range.  Without a call the display is w16_DefaultDisplay(24). */
WIN16_API BOOL w16_SetDisplay(const W16DisplayConfig *config);

/* GetDeviceCaps indexes. */
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100

/* The display's capabilities (every context but a printer's, memory ones
 * too, answers for the display): TECHNOLOGY DT_RASDISPLAY, HORZRES and
 * VERTRES the screen size, LOGPIXELSX/Y 96,
 * BITSPIXEL the depth, PLANES 1, RASTERCAPS RC_BITBLT | RC_BITMAP64 |
 * RC_DI_BITMAP and RC_PALETTE at 8 bits, SIZEPALETTE and NUMRESERVED (20) at
 * 8 bits, NUMCOLORS 20 at 8 bits, 16 at 4 and -1 at 24, COLORRES 18 at 8
 * bits, HORZSIZE/VERTSIZE in millimetres at 96 dots per inch; 0 for any
 * other index or a bad context. */
WIN16_API INT16 GetDeviceCaps(HDC hdc, INT16 index);

/* ---- Device contexts ------------------------------------------------ */

/* A context over the screen for "DISPLAY" (case ignored), a printer's for
 * the printer's driver name (below); 0 for any other driver.  CreateDC
 * draws; CreateIC is an information context that answers questions (caps,
 * metrics, fonts) and draws nothing. */
WIN16_API HDC CreateDC(const char *driver, const char *device, const char *output,
                       const void *initData);
WIN16_API HDC CreateIC(const char *driver, const char *device, const char *output,
                       const void *initData);

/* A memory context holding the stock 1 x 1 monochrome bitmap; it draws in
 * the format of the bitmap selected into it.  hdc may be 0 (the display). */
WIN16_API HDC CreateCompatibleDC(HDC hdc);

/* Deletes a context (its selected objects stay; a bitmap becomes free to
 * select elsewhere).  FALSE for a handle that is not a context. */
WIN16_API BOOL DeleteDC(HDC hdc);

/* The stand-in's window contexts: a drawing context over the screen whose
 * logical (0, 0) is the screen point (x, y) and whose drawing is limited to
 * `visible` (screen coordinates; a copy is kept; 0 for the whole screen).
 * USER's GetDC and BeginPaint are this with the window's client origin and
 * visible region. */
WIN16_API HDC w16_CreateDeviceDC(INT16 x, INT16 y, HRGN visible);

/* Replaces a context's origin and visible region (as a window moves). */
WIN16_API BOOL w16_SetDeviceDCArea(HDC hdc, INT16 x, INT16 y, HRGN visible);

/* ---- The printer ---------------------------------------------------- */

/* One printer is attached, as the host or a test configures it.  CreateDC
 * of its driver name (case ignored; the device name, when given, must be
 * its device's) makes a printer's context: it draws, as a memory context
 * does, onto a page bitmap of its own (the page size in the printer's
 * pixels, its depth), which its GetDeviceCaps describes (TECHNOLOGY
 * DT_RASPRINTER, HORZRES and VERTRES the page, LOGPIXELSX/Y the resolution,
 * HORZSIZE/VERTSIZE in millimetres, BITSPIXEL, PLANES 1, RASTERCAPS
 * RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP: banding is not offered, NUMCOLORS
 * 2, 16, 256 or -1 by depth).  No other bitmap can be selected into it.
 * The context and its page count as two live objects until DeleteDC, which
 * deletes the page too (and abandons a document left open).
 *
 * A print job: StartDoc, then StartPage (the page becomes white), drawing,
 * EndPage, ... EndDoc.  The page keeps what was drawn until the next
 * StartPage, for the host to save (w16_PrinterPage, gdiinspect.h's
 * w16_SavePNG).  Each call is recorded; out of turn it answers SP_ERROR. */
typedef struct W16PrinterConfig {
  const char *driver;  /* "PSCRIPT" */
  const char *device;  /* "Corvane Printer" */
  const char *port;    /* "LPT1:" */
  INT16 dpiX;          /* 150 */
  INT16 dpiY;          /* 150 */
  INT16 pageWidth;     /* 1275: 8.5 inches */
  INT16 pageHeight;    /* 1650: 11 inches */
  BYTE bitsPixel;      /* 24 (1, 4, 8 or 24) */
} W16PrinterConfig;

/* The printer attached at start (the values above). */
WIN16_API W16PrinterConfig w16_DefaultPrinter(void);
/* Attaches a printer (the names are copied); contexts made before keep the
 * printer they were made for.  FALSE, with nothing changed, for a missing
 * driver name, a resolution outside 1..2400, a depth a bitmap cannot have
 * or a page a bitmap cannot hold (gdibits.h). */
WIN16_API BOOL w16_SetPrinter(const W16PrinterConfig *config);

typedef struct DOCINFO {
  INT16 cbSize;
  const char *lpszDocName;
  const char *lpszOutput;
} DOCINFO;

#define SP_ERROR (-1)

/* The job's number (1, 2, ...) or SP_ERROR for a context that is no
 * printer's or whose document is open already. */
WIN16_API INT16 StartDoc(HDC hdc, const DOCINFO *info);
/* Ends the document (and a page left open); SP_ERROR when none is open. */
WIN16_API INT16 EndDoc(HDC hdc);
/* Ends the document unprinted; SP_ERROR when none is open. */
WIN16_API INT16 AbortDoc(HDC hdc);
/* Begins a page inside a document (SP_ERROR outside one or with a page
 * open); the page becomes white. */
WIN16_API INT16 StartPage(HDC hdc);
/* Ends the open page (SP_ERROR when none is). */
WIN16_API INT16 EndPage(HDC hdc);

/* The page bitmap of a printer's context (0 for another context). */
WIN16_API HBITMAP w16_PrinterPage(HDC hdc);

/* The print jobs so far. */
typedef struct W16PrintRecord {
  DWORD docs;           /* documents started */
  DWORD docsEnded;      /* ended by EndDoc */
  DWORD docsAborted;    /* ended by AbortDoc, or by DeleteDC with the document open */
  DWORD pages;          /* pages ended */
  DWORD errors;         /* calls out of turn */
  const char *lastDocName; /* the latest document's name, "" before any; valid until the next StartDoc */
} W16PrintRecord;
WIN16_API W16PrintRecord w16_PrintRecord(void);

/* ---- Objects -------------------------------------------------------- */

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

typedef struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN;

typedef struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  INT16 lbHatch;
} LOGBRUSH;

/* Pens draw one pixel wide whatever their width; dashed styles draw solid.
 * 0 for an unknown style. */
WIN16_API HPEN CreatePen(INT16 style, INT16 width, COLORREF color);
WIN16_API HPEN CreatePenIndirect(const LOGPEN *pen);
WIN16_API HBRUSH CreateSolidBrush(COLORREF color);
/* BS_SOLID and BS_NULL only; 0 for other styles. */
WIN16_API HBRUSH CreateBrushIndirect(const LOGBRUSH *brush);

/* Stock objects. */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

/* A stock object, 0 for an unknown number.  The 1 x 1 monochrome bitmap of
 * new memory contexts is a stock object too, with no number. */
WIN16_API HGDIOBJ GetStockObject(INT16 object);

/* Selects a pen, brush, font or bitmap (into a memory context only, and
 * only when no other context holds it) and returns the one it replaces, 0
 * on failure.  Selecting a region selects a copy as the clip region
 * (SelectClipRgn) and returns the region type. */
WIN16_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);

/* Deletes a pen, brush, font, bitmap, palette or region.  Stock objects
 * stay (TRUE).  FALSE for a bad handle, a context (use DeleteDC), or an
 * object selected into a context. */
WIN16_API BOOL DeleteObject(HGDIOBJ object);

/* Copies the object's LOGPEN, LOGBRUSH, LOGFONT, BITMAP or palette entry
 * count (a WORD) into `buffer`, at most `size` bytes; returns the bytes
 * copied, 0 for a bad handle. */
WIN16_API INT16 GetObject(HGDIOBJ object, INT16 size, void *buffer);

/* Object kinds, for w16_GdiObjectCount. */
#define W16_GDI_PEN 1
#define W16_GDI_BRUSH 2
#define W16_GDI_FONT 3
#define W16_GDI_BITMAP 4
#define W16_GDI_PALETTE 5
#define W16_GDI_REGION 6
#define W16_GDI_DC 7
#define W16_GDI_ANY 0

/* Live objects of a kind (W16_GDI_ANY: of every kind), stock ones left out. */
WIN16_API DWORD w16_GdiObjectCount(UINT kind);

/* ---- Attributes ----------------------------------------------------- */

#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define TRANSPARENT 1
#define OPAQUE 2

#define ALTERNATE 1
#define WINDING 2

/* Each setter returns the previous value (0 for a bad context or value).
 * The raster mode (R2_*, default R2_COPYPEN) applies to pens and to the
 * brushes of figures, never to FillRect, PatBlt, BitBlt or text.  Defaults:
 * OPAQUE, background white, text black, ALTERNATE. */
WIN16_API INT16 SetROP2(HDC hdc, INT16 mode);
WIN16_API INT16 GetROP2(HDC hdc);
WIN16_API INT16 SetBkMode(HDC hdc, INT16 mode);
WIN16_API INT16 GetBkMode(HDC hdc);
WIN16_API COLORREF SetBkColor(HDC hdc, COLORREF color);
WIN16_API COLORREF GetBkColor(HDC hdc);
WIN16_API COLORREF SetTextColor(HDC hdc, COLORREF color);
WIN16_API COLORREF GetTextColor(HDC hdc);
WIN16_API INT16 SetPolyFillMode(HDC hdc, INT16 mode);
WIN16_API INT16 GetPolyFillMode(HDC hdc);

/* The colour a reference is shown as on the context's surface (see the
 * rules above), as 0x00BBGGRR; CLR_INVALID for a bad context. */
#define CLR_INVALID 0xFFFFFFFFUL
WIN16_API COLORREF GetNearestColor(HDC hdc, COLORREF color);

/* ---- Coordinates ---------------------------------------------------- */

/* Device points to logical ones (MM_TEXT: less the context's origin), in
 * place; FALSE for a bad context, whose points are left alone. */
WIN16_API BOOL DPtoLP(HDC hdc, POINT *points, INT16 count);
/* Logical points to device ones (MM_TEXT: plus the context's origin), in
 * place; FALSE for a bad context, whose points are left alone. */
WIN16_API BOOL LPtoDP(HDC hdc, POINT *points, INT16 count);
/* ---- Escapes ------------------------------------------------------ */

/* The display driver's escapes (every context answers for the display):
 *  - QUERYESCSUPPORT: `input` holds a 16-bit escape number; 1 when the
 *    driver offers that escape, else 0.
 *  - QUERYDIBSUPPORT: `input` is a BITMAPINFO (gdibits.h); the DWORD at
 *    `output` receives the QDI_ flags of what the driver does with DIBs of
 *    that format (0 for one it refuses) and the escape answers 1.
 * Any other escape, a bad context, missing buffers or an escape the driver
 * does not offer answer 0. */
#define QUERYESCSUPPORT 8
#define QUERYDIBSUPPORT 3073
#define QDI_SETDIBITS 0x0001
#define QDI_GETDIBITS 0x0002
#define QDI_DIBTOSCREEN 0x0004
#define QDI_STRETCHDIB 0x0008
WIN16_API INT16 Escape(HDC hdc, INT16 escape, INT16 inputBytes, const void *input, void *output);

/* Test hook: whether the driver offers an escape (QUERYDIBSUPPORT at start;
 * QUERYESCSUPPORT is always offered). */
WIN16_API void w16_SetEscapeOffered(INT16 escape, BOOL offer);

#endif
