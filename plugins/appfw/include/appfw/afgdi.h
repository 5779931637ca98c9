/*
 * afgdi.h: the application framework's drawing objects: CPaintDC, the
 * context of one WM_PAINT (BeginPaint when made, EndPaint when gone), and
 * CBrush, a brush the object deletes when it goes.
 */
#ifndef APPFW_AFGDI_H
#define APPFW_AFGDI_H

#include "appfw/afwnd.h"

class CPaintDC {
 public:
  explicit CPaintDC(CWnd *wnd);
  CPaintDC(const CPaintDC &) = delete;
  CPaintDC &operator=(const CPaintDC &) = delete;
  ~CPaintDC();

  HDC m_hDC;
  PAINTSTRUCT m_ps;
  operator HDC() const { return m_hDC; }

 private:
  HWND m_hWnd;
};

class CBrush {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
  CBrush(const CBrush &) = delete;
  CBrush &operator=(const CBrush &) = delete;
  ~CBrush() { DeleteObject(); }

  // FALSE when the brush could not be made or one is held already.
  BOOL CreateSolidBrush(COLORREF colour);
  BOOL DeleteObject();
  HBRUSH m_hObject = 0;
  operator HBRUSH() const { return m_hObject; }
};

#endif
