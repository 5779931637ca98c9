/*
 * fontkit.h: the font kit, a handle-based renderer of downloadable fonts
 * over FreeType.
 *
 * A renderer (16-bit handle, never 0) gathers the fonts opened into it;
 * each open font has a 16-bit id, never 0, unique within its renderer.
 * One of them is the renderer's current font: the one the last successful
 * selection chose.  Measuring and drawing use the current font at the
 * pixel size of that selection, on the device set last.
 *
 * Fonts arrive as PFR streams, which FreeType's PFR driver reads, or in
 * the kit's own container, which carries an sfnt font with the few values
 * FreeType cannot supply:
 *
 *   offset  size  field (numbers big-endian)
 *   0       4     "PFR0"
 *   4       4     "CVFK", the container's mark (a PFR has its header
 *                 version and a CR LF there)
 *   8       2     header length: 20 + the extra-data length
 *   10      1     the character-set byte
 *   11      1     0
 *   12      2     extra-data kind
 *   14      2     extra-data length
 *   16      4     sfnt length
 *   20      ...   the extra data, then the sfnt font
 *
 * A container whose header lengths disagree, or whose font is shorter than
 * it says, is refused.  The whole font is read while it is opened (a file
 * from offset 0, a reader from its first byte), so the source need not
 * outlive the open call.
 *
 * Widths and metrics are whole device pixels; widths are FreeType's
 * unhinted advances rounded to the nearest pixel, the same advances the
 * pen moves by when drawing, so measured text and drawn text agree.
 */
#ifndef FONTKIT_FONTKIT_H
#define FONTKIT_FONTKIT_H

#include "win16/gdi.h"
#include "win16/kfile.h"

#include <stdint.h>

/* Errors a kit operation answers (fk_LastError tells the last open's). */
#define FK_OK 0
#define FK_ERR_HANDLE 1     /* no such renderer or font */
#define FK_ERR_READ 2       /* the source delivered less than the font needs */
#define FK_ERR_FORMAT 3     /* not a font the kit reads, or a container that lies */
#define FK_ERR_MEMORY 4     /* no memory for the font */
#define FK_ERR_NO_FONT 5    /* no font of the renderer fits the attributes */
#define FK_ERR_KIND 6       /* a source kind other than reader or file */

/* Source kinds of fk_OpenFont. */
#define FK_SOURCE_READER 0
#define FK_SOURCE_FILE 2

/* Style flags of the font attributes. */
#define FK_STYLE_ITALIC 0x01
#define FK_STYLE_UNDERLINE 0x10
#define FK_STYLE_STRIKEOUT 0x20

/* Rendering modes: 1 draws one-bit glyphs; every other mode draws
 * anti-aliased glyphs blended over what is on the device. */
#define FK_MODE_MONO 1

/* The output configuration's values (recorded; they change nothing). */
#define FK_OUTPUT_VALUES 8

/* The largest font the kit takes (the largest global block). */
#define FK_MAX_FONT_BYTES 0x00FF0000UL

/* What a selection goes by: 42 bytes, as the displayer keeps them. */
typedef struct FkFontAttributes {
  INT16 reserved[2];  /* 0 */
  INT16 pixelSize;    /* the em in device pixels; 0 keeps the font's size */
  INT16 weight;       /* 100 to 900; 0 means normal (400) */
  INT16 style;        /* FK_STYLE_* */
  char faceName[32];  /* empty: any face */
} FkFontAttributes;

/* What the kit tells of a font.  Metrics are those of the font's pixel
 * size when it was last selected (0 before any selection). */
typedef struct FkFontInfo {
  INT16 ascent;
  INT16 descent;    /* positive, below the baseline */
  INT16 maxWidth;   /* the largest advance */
  INT16 weight;
  BYTE italic;      /* 1 for an italic or oblique face */
  BYTE charset;     /* the container's byte; 0 for a PFR */
  char faceName[32];
  WORD extraKind;
  WORD extraLength;
  const BYTE *extraData;  /* the font's own bytes, valid while it is open */
} FkFontInfo;

/* A reader delivers up to `count` bytes of the font, in order, into
 * `destination` and answers how many it delivered: 0 at the font's end, a
 * negative number for an error.  A short delivery is no end: the kit asks
 * again for the rest. */
typedef LONG (*FkReadProc)(void *context, void *destination, LONG count);

/* Where an open reads from: the reader (FK_SOURCE_READER) or the open
 * file (FK_SOURCE_FILE). */
typedef union FkSource {
  FkReadProc reader;
  HFILE file;
} FkSource;

/* A new renderer (argument 0), or 0 when none can be made. */
WIN16_API WORD fk_CreateRenderer(WORD argument);
/* Closes every font of the renderer and the renderer itself. */
WIN16_API INT16 fk_DestroyRenderer(WORD renderer);

/* The renderer's real-valued parameter and its output configuration. */
WIN16_API INT16 fk_SetParameter(WORD renderer, double value);
WIN16_API INT16 fk_ConfigureOutput(WORD renderer, const INT16 values[FK_OUTPUT_VALUES]);
/* Reads both back. */
WIN16_API INT16 fk_GetConfiguration(WORD renderer, double *value, INT16 values[FK_OUTPUT_VALUES]);

/* Opens a font into the renderer: its id, or 0 (fk_LastError says why).
 * The two reserved values are 0. */
WIN16_API WORD fk_OpenFont(WORD renderer, INT16 kind, void *context, FkSource source,
                           LONG reserved1, LONG reserved2);
/* The error of the renderer's last open (FK_OK after a success). */
WIN16_API INT16 fk_LastError(WORD renderer);
WIN16_API INT16 fk_CloseFont(WORD renderer, WORD font);
WIN16_API INT16 fk_CountFonts(WORD renderer);
/* The information of the font at `index` (opening order). */
WIN16_API INT16 fk_FontInfoByIndex(WORD renderer, FkFontInfo *info, INT16 index);
WIN16_API INT16 fk_CurrentFontInfo(WORD renderer, FkFontInfo *info);

/* Selects the font that fits best and sets its pixel size: a font whose
 * face name equals the attributes' (letter case aside), or any font for an
 * empty name; among those the nearest weight, an italic face for an italic
 * style before any other, the first opened on a tie.  FK_ERR_NO_FONT when
 * no font has the name (the current font stays). */
WIN16_API INT16 fk_SelectFont(WORD renderer, const FkFontAttributes *attributes);

/* The device measured and drawn on (the second argument is null). */
WIN16_API INT16 fk_SetDevice(WORD renderer, HDC device, void *reserved);
WIN16_API INT16 fk_SetRenderingMode(WORD renderer, INT16 mode);

/* The advances of codes first to last (Unicode; 8-bit codes are Latin-1)
 * in the current font; 0 for each when no font is current. */
WIN16_API INT16 fk_GetWidths(WORD renderer, WORD first, WORD last, INT16 *widths);
/* Width (the sum of the advances) and height (ascent + descent) of a text
 * of 8-bit codes: size[0] and size[1]. */
WIN16_API INT16 fk_TextSize8(WORD renderer, const char *text, INT16 length, INT16 size[2]);

/* Draws on the device in its text colour, the baseline at y, the first
 * glyph's origin at x.  An OPAQUE background mode fills the text's box
 * (ascent above to descent below the baseline) with the background colour
 * first. */
WIN16_API INT16 fk_DrawText8(WORD renderer, INT16 x, INT16 y, const char *text, INT16 count);
WIN16_API INT16 fk_DrawText16(WORD renderer, INT16 x, INT16 y, const WORD *codes, INT16 count);

/* How many FreeType faces are open in every renderer together. */
WIN16_API LONG fk_OpenFaceCount(void);

#endif
