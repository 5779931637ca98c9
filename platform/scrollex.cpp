// scrollex.cpp: ScrollWindowEx, the window scroll that reports what it
// uncovers and invalidates it on request.
#include "win16/gdi.h"
#include "win16/gdirgn.h"
#include "win16/paint.h"

INT16 ScrollWindowEx(HWND hwnd, INT16 dx, INT16 dy, const RECT *scroll, const RECT *clip,
                     HRGN update, RECT *updateRect, UINT flags) {
  if (!IsWindow(hwnd)) return ERROR;
  HDC hdc = GetDC(hwnd);
  HRGN left = CreateRectRgn(0, 0, 0, 0);
  ScrollDC(hdc, dx, dy, scroll, clip, left, updateRect);
  ReleaseDC(hwnd, hdc);
  if ((flags & SW_INVALIDATE) != 0) InvalidateRgn(hwnd, left, (flags & SW_ERASE) != 0);
  if (update != 0) CombineRgn(update, left, 0, RGN_COPY);
  RECT box;
  INT16 type = GetRgnBox(left, &box);
  DeleteObject(left);
  return type;
}
