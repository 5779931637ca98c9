// gdicoord.cpp: GDI's conversion of device points to logical ones and
// back, which MM_TEXT makes a shift by the context's origin.
#include "w16gdi.h"

using namespace w16gdi;

namespace w16gdi {
namespace {

BOOL shift(HDC hdc, POINT *points, INT16 count, int sign) {
  const DC *dc = findDC(hdc);
  if (dc == nullptr) return FALSE;
  for (INT16 i = 0; points != nullptr && i < count; ++i) {
    points[i].x = static_cast<INT16>(points[i].x + sign * dc->origin.x);
    points[i].y = static_cast<INT16>(points[i].y + sign * dc->origin.y);
  }
  return TRUE;
}

}  // namespace
}  // namespace w16gdi

BOOL DPtoLP(HDC hdc, POINT *points, INT16 count) { return shift(hdc, points, count, -1); }
BOOL LPtoDP(HDC hdc, POINT *points, INT16 count) { return shift(hdc, points, count, 1); }
