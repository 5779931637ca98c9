/*
 * gdistretch.h: GDI's StretchBlt, a block transfer that scales.
 *
 * The source rectangle (xSource, ySource, sourceWidth, sourceHeight) of
 * the source context is drawn onto the destination rectangle (x, y, width,
 * height), each destination pixel taking the source pixel at its place
 * scaled down to the source (nearest neighbour: destination column i
 * takes source column xSource + i * sourceWidth / width, rounded down, and
 * rows alike), as the COLORONCOLOR stretch mode does.  From there on it is
 * BitBlt (gdibits.h): the source converted to the destination's format,
 * the raster operation's truth table over pattern, source and destination,
 * source pixels outside the source surface leaving their destination
 * pixels alone, and only the destination clipped.  Sizes must be positive
 * (no mirroring); a raster operation without a source ignores the source
 * rectangle as PatBlt would.
 */
#ifndef WIN16_GDISTRETCH_H
#define WIN16_GDISTRETCH_H

#include "win16/gdibits.h"

/* FALSE for a bad context (a missing or non-drawing source when the
 * operation reads one) or a size that is not positive. */
WIN16_API BOOL StretchBlt(HDC dest, INT16 x, INT16 y, INT16 width, INT16 height, HDC source,
                          INT16 xSource, INT16 ySource, INT16 sourceWidth, INT16 sourceHeight,
                          DWORD rop);

#endif
