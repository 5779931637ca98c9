// afgdi.cpp: the paint context and the brush.
#include "appfw/afgdi.h"

// Ties BeginPaint and EndPaint to a CPaintDC's lifetime, and keeps one brush per CBrush, zeroing
// the handle on deletion so a second delete does nothing.
CPaintDC::CPaintDC(CWnd *wnd) : m_ps{}, m_hWnd(wnd->m_hWnd) { m_hDC = BeginPaint(m_hWnd, &m_ps); }

CPaintDC::~CPaintDC() { EndPaint(m_hWnd, &m_ps); }

BOOL CBrush::CreateSolidBrush(COLORREF colour) {
  if (m_hObject != 0) return FALSE;
  m_hObject = ::CreateSolidBrush(colour);
  return m_hObject != 0;
}

BOOL CBrush::DeleteObject() {
  if (m_hObject == 0) return FALSE;
  BOOL done = ::DeleteObject(m_hObject);
  m_hObject = 0;
  return done;
}
