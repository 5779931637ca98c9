/*
 * gdifont.h: fonts and text.
 *
 * Every font is drawn from one built-in design of our own: glyphs of 8 rows
 * for the characters 32 to 126, each with a design width of 1 to 6 columns
 * (rows 0-5 above the baseline, 6-7 below it), and an outlined box for every
 * other character.  A font's metrics come from one rule, with
 * ch = |lfHeight| (14 when lfHeight is 0, at most 28000 so that every metric
 * fits 16 bits):
 *   tmInternalLeading = ch / 6, tmHeight = ch + tmInternalLeading,
 *   tmDescent = max(1, tmHeight / 5), tmAscent = tmHeight - tmDescent,
 *   tmExternalLeading = 0;
 *   advance of a character = (3ch + 2) / 5 for fixed-pitch fonts (the face
 *   "Courier New", or FIXED_PITCH asked for), else
 *   (design width + 1) * ch / 8; bold (lfWeight of 600 or more) adds 1;
 *   tmAveCharWidth is the advance of 'x', tmMaxCharWidth the largest;
 *   tmFirstChar 32, tmLastChar 255, tmDefaultChar 127, tmBreakChar 32,
 *   tmCharSet the font's (the system font's the display's).
 * Glyphs are scaled by nearest neighbour: cell row r (0 at the top) shows
 * design row (r - tmInternalLeading) * 8 / ch, column c design column c * 8 / ch
 * (from the character's left edge); bold draws every pixel also one to the
 * right; an underline fills the cell's row just below the ascent, a
 * strike-out the row (tmAscent - tmInternalLeading) / 3 above that; italic
 * fonts say so in their metrics but are drawn upright.  Face names are
 * matched without case.
 *
 * TextOut puts the cell of the text (advances wide, tmHeight high) at
 * (x, y) by the text alignment: TA_TOP (default) y is the cell's top,
 * TA_BOTTOM its bottom (the row below the last), TA_BASELINE the baseline
 * (the first row below the ascent); TA_LEFT, TA_CENTER (start at
 * x - width / 2) and TA_RIGHT (end at x); TA_UPDATECP draws from the current
 * position and moves it past the text (to its start with TA_RIGHT; TA_CENTER
 * leaves it).  OPAQUE mode fills the cell with the
 * background colour first.  Text is not touched by the raster mode.
 * Stock fonts: SYSTEM_FONT and DEVICE_DEFAULT_FONT "System" 14, ANSI_VAR_FONT
 * "MS Sans Serif" 11, ANSI_FIXED_FONT "Courier" 12, OEM_FIXED_FONT "Terminal"
 * 12 and SYSTEM_FIXED_FONT "Fixedsys" 14 (fixed pitch).
 */
#ifndef WIN16_GDIFONT_H
#define WIN16_GDIFONT_H

#include "win16/gdi.h"

#define LF_FACESIZE 32

typedef struct LOGFONT {
  INT16 lfHeight;
  INT16 lfWidth;
  INT16 lfEscapement;
  INT16 lfOrientation;
  INT16 lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
} LOGFONT;

typedef struct TEXTMETRIC {
  INT16 tmHeight;
  INT16 tmAscent;
  INT16 tmDescent;
  INT16 tmInternalLeading;
  INT16 tmExternalLeading;
  INT16 tmAveCharWidth;
  INT16 tmMaxCharWidth;
  INT16 tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmPitchAndFamily; /* TMPF_FIXED_PITCH set means variable pitch */
  BYTE tmCharSet;
  INT16 tmOverhang;
  INT16 tmDigitizedAspectX;
  INT16 tmDigitizedAspectY;
} TEXTMETRIC;

#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define RASTER_FONTTYPE 0x0001
#define TRUETYPE_FONTTYPE 0x0004

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

/* 0 for a null LOGFONT. */
WIN16_API HFONT CreateFontIndirect(const LOGFONT *font);
WIN16_API BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *metrics);
/* The face name of the selected font, at most size - 1 characters; the
 * characters copied. */
WIN16_API INT16 GetTextFace(HDC hdc, INT16 size, char *face);
/* Width: the sum of the advances; height: tmHeight. */
WIN16_API BOOL GetTextExtentPoint(HDC hdc, const char *text, INT16 length, SIZE *size);
WIN16_API DWORD GetTextExtent(HDC hdc, const char *text, INT16 length);
WIN16_API BOOL TextOut(HDC hdc, INT16 x, INT16 y, const char *text, INT16 length);
WIN16_API UINT SetTextAlign(HDC hdc, UINT align);
WIN16_API UINT GetTextAlign(HDC hdc);

/* USER: draws the text (length -1: up to its terminator) in the rectangle,
 * one line per "\n" (a "\r" before it dropped) unless DT_SINGLELINE,
 * with DT_WORDBREAK also broken between words (at spaces, which go at the
 * break) where the next word would pass the rectangle's right edge (a
 * word wider than the rectangle stands alone on its line);
 * DT_LEFT, DT_CENTER (left at (left + right - width) / 2) or DT_RIGHT;
 * with DT_SINGLELINE also DT_VCENTER (top at (top + bottom - height) / 2)
 * or DT_BOTTOM.  "&" underlines the next character and "&&" is one "&"
 * unless DT_NOPREFIX.  Clipped to the rectangle unless DT_NOCLIP;
 * DT_CALCRECT only sets the rectangle's right and bottom to fit the text.
 * Text goes with the context's colours, background mode and font, always
 * from its top left.  The answer is the text's height. */
WIN16_API INT16 DrawText(HDC hdc, const char *text, INT16 length, RECT *rect, UINT format);

/* The callback gets each family's LOGFONT (height 14 by the rule above),
 * TEXTMETRIC (a TrueType family's with TMPF_VECTOR and TMPF_TRUETYPE set)
 * and font type; a 0 answer stops the enumeration. */
typedef INT16 (*FONTENUMPROC)(const LOGFONT *font, const TEXTMETRIC *metrics, INT16 fontType,
                              LPARAM data);
/* Every family the display was configured with, in its order, or (family
 * not null) only the ones of that face name.  The last answer of the
 * callback, 0 when it was never called. */
WIN16_API INT16 EnumFontFamilies(HDC hdc, const char *family, FONTENUMPROC proc, LPARAM data);

#endif
