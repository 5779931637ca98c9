/*
 * paint.h: USER's painting: update regions, window contexts, scrolling.
 *
 * Each window keeps an update region in its client coordinates and a flag
 * asking for WM_ERASEBKGND.  Invalidating a window adds to its region (the
 * part inside its client area) and, unless it has WS_CLIPCHILDREN, to the
 * regions of the visible children the area covers.  Hiding, moving or
 * sizing a window invalidates, with erasing, what it uncovers in every
 * window shown there (the desktop is filled with COLOR_BACKGROUND at once);
 * showing or moving a window invalidates it whole, frame and children too
 * (no bits are saved or copied); a window that only grows in place gets
 * its new strips, or all of it with CS_HREDRAW or CS_VREDRAW for a change
 * of width or height.
 *
 * The queue gives WM_PAINT only when no posted message matches, before
 * timers, to the first window (parents before children, top-level windows
 * in Z order) that is visible and has a non-empty update region or a frame
 * to draw; it stays due until the region is validated.
 *
 * A window's context draws in its client coordinates and only on its
 * visible region: the client area within the client area of every
 * ancestor, minus its visible children under WS_CLIPCHILDREN, minus the
 * visible siblings above it (and above each ancestor) that have
 * WS_CLIPSIBLINGS set on the lower window, minus the top-level windows above
 * its own top-level window.  BeginPaint's context is further limited to the
 * update region.  A context follows its window when the window moves.
 *
 * A RealizePalette that changes a colour of the system palette sends
 * WM_PALETTECHANGED to every top-level window, wParam the window whose
 * context realized it (0 for a context of no window); realizations made
 * while those messages are handled send no further round.
 */
#ifndef WIN16_PAINT_H
#define WIN16_PAINT_H

#include "win16/window.h"

typedef struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase; /* TRUE when WM_ERASEBKGND answered 0: the caller must erase */
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
} PAINTSTRUCT;

/* Adds a client rectangle (null: all of it) or region to the update
 * region; `erase` asks for WM_ERASEBKGND.  hwnd 0: every window. */
WIN16_API void InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase);
WIN16_API void InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
/* Removes a client rectangle (null: all) or region from the update region. */
WIN16_API void ValidateRect(HWND hwnd, const RECT *rect);
WIN16_API void ValidateRgn(HWND hwnd, HRGN region);

/* Sends WM_PAINT now when the window's update region is not empty (its
 * children are not painted). */
WIN16_API void UpdateWindow(HWND hwnd);
/* The bounding box of the update region in client coordinates; TRUE when
 * it is not empty.  With `erase`, a pending erase happens first. */
WIN16_API BOOL GetUpdateRect(HWND hwnd, RECT *rect, BOOL erase);
/* Copies the update region into `region`; its type (gdirgn.h). */
WIN16_API INT16 GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);

/* Draws a pending frame (WM_NCPAINT), takes a context clipped to the
 * update region, validates it, and sends WM_ERASEBKGND when an erase was
 * asked for. */
WIN16_API HDC BeginPaint(HWND hwnd, PAINTSTRUCT *ps);
WIN16_API void EndPaint(HWND hwnd, const PAINTSTRUCT *ps);

/* A context over the client area (GetDC; hwnd 0: the whole screen) or the
 * whole window (GetWindowDC); ReleaseDC gives it back (1, or 0 for a
 * context that was not given out for that window). */
WIN16_API HDC GetDC(HWND hwnd);
WIN16_API HDC GetWindowDC(HWND hwnd);
WIN16_API INT16 ReleaseDC(HWND hwnd, HDC hdc);

/* Moves the pixels of `scroll` (null: the whole surface) by (dx, dy)
 * within `clip` (null: no further limit), on the context's visible
 * region.  The update is what the move leaves behind in the clipped area:
 * every pixel of it that no visible source pixel reached, so pixels that
 * came from under a covering window are in it.  It goes into `update` and
 * `updateRect` (logical coordinates; either may be null). */
WIN16_API BOOL ScrollDC(HDC hdc, INT16 dx, INT16 dy, const RECT *scroll, const RECT *clip,
                        HRGN update, RECT *updateRect);
/* ScrollDC on the window's client area, then invalidates the update with
 * erasing. */
WIN16_API void ScrollWindow(HWND hwnd, INT16 dx, INT16 dy, const RECT *scroll, const RECT *clip);

/* ScrollWindowEx's flags: SW_INVALIDATE invalidates what the move leaves
 * behind, SW_ERASE asks for WM_ERASEBKGND with it (children do not move
 * here: SW_SCROLLCHILDREN is accepted and has no effect). */
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
/* ScrollDC on the window's client area: what the move leaves behind goes
 * into `update` and `updateRect` (either may be null) and, with
 * SW_INVALIDATE, into the update region.  The region's type, ERROR for a
 * bad window. */
WIN16_API INT16 ScrollWindowEx(HWND hwnd, INT16 dx, INT16 dy, const RECT *scroll, const RECT *clip,
                               HRGN update, RECT *updateRect, UINT flags);

#endif
