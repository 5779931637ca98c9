/*
 * gdidraw.h: lines, figures and the drawing calls of USER.
 *
 * GDI's pixel rules, which callers' +1 corrections rely on:
 *  - Rectangles are half-open: (l, t, r, b) covers columns l to r - 1 and rows
 *    t to b - 1.  Corners given the wrong way round are swapped first.
 *  - A figure (Rectangle, RoundRect, Ellipse, Pie) drawn with a pen covers
 *    [l, r-1] x [t, b-1]: its outline, one pixel wide, in the pen, the inside
 *    in the brush.  With NULL_PEN the brush alone covers the figure of
 *    [l, r-2] x [t, b-2], one pixel less each way.  An empty box draws
 *    nothing; NULL_BRUSH leaves the inside alone.
 *  - Ellipses: the pixel (x, y) of the box [x0, x1] x [y0, y1] is inside when
 *    (2x - x0 - x1)² (y1 - y0 + 1)² + (2y - y0 - y1)² (x1 - x0 + 1)² is at most
 *    ((x1 - x0 + 1)(y1 - y0 + 1))²: the ellipse through the outer edges of the
 *    box's extreme pixels.  The outline is every inside pixel with one of its
 *    four neighbours outside.
 *  - RoundRect: the box with each corner cut to the quarter of an ellipse
 *    of w x h pixels (at most the box) placed in that corner; w or h below 2
 *    is a plain rectangle.
 *  - Arc and Pie: the directions from the box's centre to the two points
 *    (anywhere, not on the curve) bound a sweep that runs counter-clockwise
 *    (as seen on the screen) from the first to the second, both ends
 *    included; equal points (or the same direction) sweep the full ellipse.
 *    Arc draws the ellipse outline's pixels in the sweep with the pen; Pie is
 *    the inside pixels of the ellipse in the sweep (the centre's pixel
 *    always), outlined and filled as a figure.
 *  - LineTo draws from the current position to the point and leaves the end
 *    point out (Bresenham's line; a pixel is taken at each step of the major
 *    axis, a half rounding towards the end point); the point becomes
 *    the current position.  Polyline is LineTo along the points from the
 *    first, so its last point stays undrawn; it leaves the current position.
 *  - Polygon fills by pixel centres: the pixel (x, y) is inside when its
 *    centre (x + 0.5, y + 0.5) is, by the context's fill mode (ALTERNATE:
 *    odd crossings; WINDING: a non-zero winding number).  With a pen the
 *    closed outline (LineTo from each point to the next and back to the
 *    first) is drawn and the brush fills the inside pixels the outline left.
 *  - Pens and figure brushes go through the context's raster mode (SetROP2);
 *    every pixel is written once per call.  FillRect and PatBlt ignore it.
 *  - Without a context that draws (information contexts), every call
 *    answers FALSE and draws nothing.
 */
#ifndef WIN16_GDIDRAW_H
#define WIN16_GDIDRAW_H

#include "win16/gdi.h"

/* Moves the current position; `previous` (may be null) receives the old one. */
WIN16_API BOOL MoveToEx(HDC hdc, INT16 x, INT16 y, POINT *previous);
/* The Windows 3.0 form: the old position as MAKELONG(x, y). */
WIN16_API DWORD MoveTo(HDC hdc, INT16 x, INT16 y);
WIN16_API BOOL LineTo(HDC hdc, INT16 x, INT16 y);
WIN16_API BOOL Polyline(HDC hdc, const POINT *points, INT16 count);
WIN16_API BOOL Polygon(HDC hdc, const POINT *points, INT16 count);

WIN16_API BOOL Rectangle(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom);
WIN16_API BOOL RoundRect(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom,
                         INT16 width, INT16 height);
WIN16_API BOOL Ellipse(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom);
WIN16_API BOOL Arc(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom, INT16 xStart,
                   INT16 yStart, INT16 xEnd, INT16 yEnd);
WIN16_API BOOL Pie(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom, INT16 xStart,
                   INT16 yStart, INT16 xEnd, INT16 yEnd);

/* One pixel: SetPixel answers the colour it set (0x00BBGGRR), GetPixel the
 * pixel's colour; both CLR_INVALID outside the surface or the clip. */
WIN16_API COLORREF SetPixel(HDC hdc, INT16 x, INT16 y, COLORREF color);
WIN16_API COLORREF GetPixel(HDC hdc, INT16 x, INT16 y);

/* USER: fills the half-open rectangle with the brush (ROP2 ignored); 0 for
 * a bad brush or context. */
WIN16_API INT16 FillRect(HDC hdc, const RECT *rect, HBRUSH brush);
/* USER: inverts (every bit of the device value) the pixels of the
 * rectangle's outline ([l, r-1] x [t, b-1]) where x + y (device
 * coordinates) is even, a dotted frame; drawing it twice removes it. */
WIN16_API void DrawFocusRect(HDC hdc, const RECT *rect);

#endif
