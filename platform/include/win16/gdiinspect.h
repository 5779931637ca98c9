/*
 * gdiinspect.h: what tests read of the drawing.
 *
 * Surfaces are named by a bitmap handle, 0 standing for the screen.  Colours
 * are 0xRRGGBB as shown (an 8-bit pixel through the system palette as it is
 * now).  PNG files are 8-bit RGB, written with libpng to a host path.
 */
#ifndef WIN16_GDIINSPECT_H
#define WIN16_GDIINSPECT_H

#include "win16/gdi.h"

/* The pixel's colour, W16_NO_PIXEL outside the surface or for a bad handle. */
#define W16_NO_PIXEL 0xFFFFFFFFUL
WIN16_API DWORD w16_PixelRGB(HBITMAP surface, INT16 x, INT16 y);
/* The raw device value of the pixel (gdi.h), W16_NO_PIXEL as above. */
WIN16_API DWORD w16_PixelValue(HBITMAP surface, INT16 x, INT16 y);

/* The number of pixels of the area (clipped to the surface) whose colour is
 * `rgb`; 0 for a bad handle. */
WIN16_API DWORD w16_CountPixels(HBITMAP surface, const RECT *area, DWORD rgb);

/* TRUE when the area of `a` at `areaA` shows the same colours as the area of
 * the same size at (xB, yB) of `b`; FALSE when they differ or either leaves
 * its surface. */
WIN16_API BOOL w16_SameArea(HBITMAP a, const RECT *areaA, HBITMAP b, INT16 xB, INT16 yB);

/* Writes the area (null: the whole surface; clipped to it) as a PNG file;
 * FALSE with a message on the debug output when it cannot. */
WIN16_API BOOL w16_SavePNG(HBITMAP surface, const RECT *area, const char *path);

#endif
