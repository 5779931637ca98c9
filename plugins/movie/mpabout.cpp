// mpabout.cpp: the about box: its three version texts, its dialog
// procedure and the picture it paints over its frame.
#include "mpabout.h"

#include "movplay.h"
#include "win16/dialog.h"
#include "win16/gdistretch.h"
#include "win16/resource.h"
#include "win16/wsprintf.h"

namespace {

constexpr char kUnknown[] = "Unknown";

// The object's address arrives as the lParam of WM_INITDIALOG and is kept in the dialog's DWL_USER
// slot, from which later messages fetch it.
BOOL aboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto *self = reinterpret_cast<MovieAboutDialog *>(GetWindowLong(dialog, DWL_USER));
  switch (message) {
    case WM_INITDIALOG:
      self = reinterpret_cast<MovieAboutDialog *>(lParam);
      SetWindowLong(dialog, DWL_USER, lParam);
      self->m_hWnd = dialog;
      return self->OnInitDialog();
    case WM_PAINT:
      // Until WM_INITDIALOG has stored the pointer the slot reads 0, so an earlier paint is left
      // to the default handling.
      if (self == nullptr) return FALSE;
      self->OnPaint();
      return TRUE;
    case WM_COMMAND:
      if (wParam != IDOK) return FALSE;
      EndDialog(dialog, 1);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

CString mp_PluginVersionText(HINSTANCE module) {
  WORD v[4];
  if (!mp_ReadProductVersion(module, v)) return CString();
  char text[64];
  wsprintf(text, "%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
  return CString(text);
}

// The word is (16 major + 10 minor + release) * 256 + build, so its second
// nibble carries the minor and the release as one decimal number.
CString mp_RuntimeVersionText(DWORD word) {
  if (word == 0) return CString(kUnknown);
  const int tens = (word >> 8) & 15;
  char text[64];
  wsprintf(text, "%d.%d.%d.%d", int((word >> 12) & 15), tens / 10, tens % 10, int(word & 255));
  return CString(text);
}

CString mp_PanoramaVersionText(DWORD version) {
  if (version == 0) return CString(kUnknown);
  char text[64];
  // Each part is one hexadecimal digit here, with no decimal split: 0x2105 reads "2.1.5".
  wsprintf(text, "%d.%d.%d", int((version >> 12) & 15), int((version >> 8) & 15), int(version & 15));
  return CString(text);
}

void MovieAboutDialog::Fill(HINSTANCE fromModule, MovieView *view) {
  pluginVersion = mp_PluginVersionText(fromModule);
  // Without a view, or before its runtime started, both calls below get 0 and so answer "Unknown".
  const bool started = view != nullptr && view->runtimeStarted;
  runtimeVersion = mp_RuntimeVersionText(started ? view->runtimeVersion : 0);
  panoramaVersion = mp_PanoramaVersionText(started ? view->PanoramaVersion() : 0);
}

// Fill has to run first, since OnInitDialog only copies the texts. The dialog keeps a pointer to
// this object, which must stay alive until the modal call returns.
INT16 MovieAboutDialog::DoModal(HINSTANCE fromModule) {
  module = fromModule;
  return DialogBoxParam(module, MAKEINTRESOURCE(templateId), parent, aboutProc,
                        static_cast<LPARAM>(reinterpret_cast<uintptr_t>(this)));
}

BOOL MovieAboutDialog::OnInitDialog() {
  SetDlgItemText(m_hWnd, kAboutPluginVersion, pluginVersion);
  SetDlgItemText(m_hWnd, kAboutRuntimeVersion, runtimeVersion);
  SetDlgItemText(m_hWnd, kAboutPanoramaVersion, panoramaVersion);
  return TRUE;
}

// The frame paints itself first; the picture then covers its client area.
void MovieAboutDialog::OnPaint() {
  PAINTSTRUCT ps;
  // Nothing is drawn through this context, but the pair with EndPaint validates the window;
  // without it WM_PAINT would keep coming.
  BeginPaint(m_hWnd, &ps);
  if (HWND frame = GetDlgItem(m_hWnd, kAboutPicture)) {
    // Forces the frame's own pending paint to happen now; done later, it would cover the picture.
    UpdateWindow(frame);
    HBITMAP picture = LoadBitmap(module, MAKEINTRESOURCE(kPictureWaiting));
    HDC target = GetDC(frame);
    HDC memory = CreateCompatibleDC(target);
    BITMAP bm{};
    if (picture != 0 && memory != 0 && GetObject(picture, sizeof bm, &bm) != 0) {
      HGDIOBJ old = SelectObject(memory, picture);
      RECT area{};
      GetClientRect(frame, &area);
      StretchBlt(target, 0, 0, area.right, area.bottom, memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
      // The bitmap has to leave the memory context before the deletions below, because GDI does
      // not delete a bitmap that is still selected.
      SelectObject(memory, old);
    }
    if (memory != 0) DeleteDC(memory);
    if (picture != 0) DeleteObject(picture);
    ReleaseDC(frame, target);
  }
  EndPaint(m_hWnd, &ps);
}
