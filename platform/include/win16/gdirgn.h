/*
 * gdirgn.h: regions, clipping and USER's rectangle calls.
 *
 * A region is a banded list of half-open rectangles: bands of rows sorted
 * top to bottom, each band's rectangles sorted left to right, none touching
 * or overlapping within a band, and no two neighbouring bands that could be
 * one (same spans, touching rows).  Every region with the same pixels thus
 * has the same list.  Region types: NULLREGION (no pixel), SIMPLEREGION (one
 * rectangle), COMPLEXREGION; ERROR for a bad handle.
 *
 * A context's clip region (SelectClipRgn) is a copy, in the context's
 * coordinates (relative to its origin); an empty region clips everything
 * and a null handle removes the clip.
 */
#ifndef WIN16_GDIRGN_H
#define WIN16_GDIRGN_H

#include "win16/gdi.h"

#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

/* An empty rectangle (right <= left or bottom <= top) makes an empty region. */
WIN16_API HRGN CreateRectRgn(INT16 left, INT16 top, INT16 right, INT16 bottom);
WIN16_API HRGN CreateRectRgnIndirect(const RECT *rect);
WIN16_API void SetRectRgn(HRGN region, INT16 left, INT16 top, INT16 right, INT16 bottom);
/* dest = a op b (b unused by RGN_COPY); dest may be a or b.  The type of
 * the result, ERROR for a bad handle or mode. */
WIN16_API INT16 CombineRgn(HRGN dest, HRGN a, HRGN b, INT16 mode);
WIN16_API INT16 OffsetRgn(HRGN region, INT16 dx, INT16 dy);
/* The bounding box (all 0 for an empty region) and the region type. */
WIN16_API INT16 GetRgnBox(HRGN region, RECT *box);
WIN16_API BOOL PtInRegion(HRGN region, INT16 x, INT16 y);
WIN16_API BOOL EqualRgn(HRGN a, HRGN b);

/* The type of the new clip region (SIMPLEREGION for none), ERROR for a bad
 * context or region. */
WIN16_API INT16 SelectClipRgn(HDC hdc, HRGN region);
/* The bounding box of what the context can draw on, in its coordinates, and
 * that area's region type. */
WIN16_API INT16 GetClipBox(HDC hdc, RECT *box);

/* USER's rectangle calls.  A rectangle is empty when right <= left or
 * bottom <= top. */
WIN16_API void SetRect(RECT *rect, INT16 left, INT16 top, INT16 right, INT16 bottom);
WIN16_API void SetRectEmpty(RECT *rect);
WIN16_API BOOL IsRectEmpty(const RECT *rect);
WIN16_API void OffsetRect(RECT *rect, INT16 dx, INT16 dy);
/* Moves the left and right sides out by dx, the top and bottom by dy
 * (negative values move them in). */
WIN16_API void InflateRect(RECT *rect, INT16 dx, INT16 dy);
WIN16_API BOOL PtInRect(const RECT *rect, POINT point);
WIN16_API BOOL EqualRect(const RECT *a, const RECT *b);
/* The common part; an empty result is all 0 and answers FALSE. */
WIN16_API BOOL IntersectRect(RECT *dest, const RECT *a, const RECT *b);
/* The smallest rectangle holding both (empty ones left out); FALSE, all 0,
 * when both are empty. */
WIN16_API BOOL UnionRect(RECT *dest, const RECT *a, const RECT *b);
/* a less b when that is a rectangle (b covers a whole side of a), else a
 * itself; FALSE, all 0, when nothing is left. */
WIN16_API BOOL SubtractRect(RECT *dest, const RECT *a, const RECT *b);

#endif
