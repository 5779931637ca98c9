// pagefont.cpp: the metrics of a control's font.
#include "pagefont.h"

#include "win16/controls.h"
#include "win16/paint.h"

TEXTMETRIC PageControlFontMetrics(HWND control) {
  HDC hdc = GetDC(control);
  auto font = static_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != 0 ? SelectObject(hdc, font) : 0;
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  if (old != 0) SelectObject(hdc, old);
  ReleaseDC(control, hdc);
  return tm;
}
