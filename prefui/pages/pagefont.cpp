// pagefont.cpp: the metrics of a control's font.
#include "pagefont.h"

#include "win16/controls.h"
#include "win16/paint.h"

// Measures a font by selecting it into the window's device context, and puts the previous font
// back before the context is released.
TEXTMETRIC PageFontMetrics(HWND window, HFONT font) {
  HDC hdc = GetDC(window);
  HGDIOBJ old = font != 0 ? SelectObject(hdc, font) : 0;
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  if (old != 0) SelectObject(hdc, old);
  ReleaseDC(window, hdc);
  return tm;
}

TEXTMETRIC PageControlFontMetrics(HWND control) {
  return PageFontMetrics(control, static_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0)));
}
