// dlgbutton.cpp: owner-drawn colour and bitmap buttons, and the bitmaps
// they show.
//
// A button's frame is one pixel, white above and to the left and black
// below and to the right (the other way round when pressed; the two far
// corners take the lower right's colour), round a face of the button-face
// colour with a one-pixel shadow line inside the frame below and to the
// right (above and to the left when pressed).
#include "dlgbase/dlgbase.h"

#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdirgn.h"
#include "win16/input.h"
#include "win16/memory.h"
#include "win16/paint.h"
#include "win16/resource.h"

namespace {

constexpr UINT kPressed = 0x01;
constexpr UINT kInsideFrame = 0x10;  // the caller's rectangle shrinks to the face within
constexpr DWORD kPatternWhereBlack = 0x00B8074AUL;  // pattern where the source is black, else the destination

void fill(HDC dc, INT16 left, INT16 top, INT16 right, INT16 bottom, HBRUSH brush) {
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
}

void fillColour(HDC dc, INT16 left, INT16 top, INT16 right, INT16 bottom, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  fill(dc, left, top, right, bottom, brush);
  DeleteObject(brush);
}

void drawButtonFrame(HDC dc, RECT *r, UINT flags) {
  bool pressed = (flags & kPressed) != 0;
  auto white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  HBRUSH upperLeft = pressed ? black : white, lowerRight = pressed ? white : black;
  INT16 l = r->left, t = r->top, rt = r->right, b = r->bottom;
  fill(dc, l, t, static_cast<INT16>(rt - 1), static_cast<INT16>(t + 1), upperLeft);
  fill(dc, l, t, static_cast<INT16>(l + 1), static_cast<INT16>(b - 1), upperLeft);
  fill(dc, l, static_cast<INT16>(b - 1), rt, b, lowerRight);
  fill(dc, static_cast<INT16>(rt - 1), t, rt, b, lowerRight);
  fillColour(dc, static_cast<INT16>(l + 1), static_cast<INT16>(t + 1), static_cast<INT16>(rt - 1),
             static_cast<INT16>(b - 1), GetSysColor(COLOR_BTNFACE));
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  if (pressed) {
    fillColour(dc, static_cast<INT16>(l + 1), static_cast<INT16>(t + 1), static_cast<INT16>(rt - 1),
               static_cast<INT16>(t + 2), shadow);
    fillColour(dc, static_cast<INT16>(l + 1), static_cast<INT16>(t + 1), static_cast<INT16>(l + 2),
               static_cast<INT16>(b - 1), shadow);
  } else {
    fillColour(dc, static_cast<INT16>(l + 1), static_cast<INT16>(b - 2), static_cast<INT16>(rt - 1),
               static_cast<INT16>(b - 1), shadow);
    fillColour(dc, static_cast<INT16>(rt - 2), static_cast<INT16>(t + 1), static_cast<INT16>(rt - 1),
               static_cast<INT16>(b - 1), shadow);
  }
  if ((flags & kInsideFrame) != 0) InflateRect(r, -2, -2);
}

bool pressedState(const DRAWITEMSTRUCT *record) { return (record->itemState & ODS_SELECTED) != 0; }
bool focusState(const DRAWITEMSTRUCT *record) {
  return record->itemAction == ODA_FOCUS || (record->itemState & ODS_FOCUS) != 0;
}

// The frame, and the face's rectangle moved as a pressed face moves.
RECT frameAndFace(const DRAWITEMSTRUCT *record) {
  RECT r = record->rcItem;
  drawButtonFrame(record->hDC, &r, (pressedState(record) ? kPressed : 0) | kInsideFrame);
  if (pressedState(record)) OffsetRect(&r, 1, 1);
  return r;
}

void focusRect(const DRAWITEMSTRUCT *record, RECT *r) {
  r->right = static_cast<INT16>(r->right - 1);
  r->bottom = static_cast<INT16>(r->bottom - 1);
  if (focusState(record)) DrawFocusRect(record->hDC, r);
}

// The bitmap in `memory` drawn as a disabled button shows it: what is not
// of the face colour cut in, a white edge below and to the right of it.
void drawEmbossed(HDC dc, const RECT &r, HDC memory, HBITMAP bitmap) {
  BITMAP info;
  if (GetObject(bitmap, sizeof info, &info) == 0) return;
  HBITMAP mono = CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
  HDC monoDC = CreateCompatibleDC(dc);
  HGDIOBJ oldMono = SelectObject(monoDC, mono);
  COLORREF oldMemoryBack = SetBkColor(memory, GetSysColor(COLOR_BTNFACE));
  BitBlt(monoDC, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  SetBkColor(memory, oldMemoryBack);
  // The mono source shows as black (text) and white (background) in `dc`.
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0)), oldBack = SetBkColor(dc, RGB(255, 255, 255));
  INT16 w = static_cast<INT16>(r.right - r.left), h = static_cast<INT16>(r.bottom - r.top);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  BitBlt(dc, static_cast<INT16>(r.left + 1), static_cast<INT16>(r.top + 1), static_cast<INT16>(w - 1),
         static_cast<INT16>(h - 1), monoDC, 0, 0, kPatternWhereBlack);
  HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  SelectObject(dc, shadow);
  BitBlt(dc, r.left, r.top, w, h, monoDC, 0, 0, kPatternWhereBlack);
  SelectObject(dc, oldBrush);
  DeleteObject(shadow);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  SelectObject(monoDC, oldMono);
  DeleteDC(monoDC);
  DeleteObject(mono);
}

}  // namespace

void DrawColorButton(const DRAWITEMSTRUCT *record, HBRUSH brush) {
  RECT r = frameAndFace(record);
  focusRect(record, &r);
  if ((record->itemState & ODS_DISABLED) != 0) return;
  InflateRect(&r, -1, -1);
  HDC dc = record->hDC;
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, oldBrush);
}

void DrawBitmapButton(const DRAWITEMSTRUCT *record, HBITMAP bitmap, HDC memory) {
  RECT r = frameAndFace(record);
  HGDIOBJ old = SelectObject(memory, bitmap);
  if ((record->itemState & ODS_DISABLED) != 0) {
    drawEmbossed(record->hDC, r, memory, bitmap);
  } else {
    BitBlt(record->hDC, r.left, r.top, static_cast<INT16>(r.right - r.left),
           static_cast<INT16>(r.bottom - r.top), memory, 0, 0, SRCCOPY);
  }
  SelectObject(memory, old);
  focusRect(record, &r);
}

void SizeButtonToBitmap(HWND button, HBITMAP bitmap) {
  BITMAP info;
  if (GetObject(bitmap, sizeof info, &info) == 0) return;
  SetWindowPos(button, 0, 0, 0, static_cast<INT16>(info.bmWidth + 4), static_cast<INT16>(info.bmHeight + 4),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// The packed bitmap of the resource with its background entry made the
// face colour, as the display shows it; 0 for anything but 16 colours, or
// a resource too short for what its header says.
HBITMAP faceBackedBitmap(BYTE *packed, DWORD size) {
  auto *header = reinterpret_cast<BITMAPINFOHEADER *>(packed);
  if (size < sizeof(BITMAPINFOHEADER) || header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > size ||
      header->biBitCount != 4)
    return 0;
  DWORD colours = header->biClrUsed != 0 ? header->biClrUsed : 16;
  if (colours > 16 || header->biSize + colours * sizeof(RGBQUAD) >= size) return 0;
  auto *table = reinterpret_cast<RGBQUAD *>(packed + header->biSize);
  BYTE *pixels = packed + header->biSize + colours * sizeof(RGBQUAD);
  DWORD background = pixels[0] & 0x0F;
  if (background < colours) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    table[background] = RGBQUAD{GetBValue(face), GetGValue(face), GetRValue(face), 0};
  }
  HDC screen = GetDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, static_cast<INT16>(header->biWidth),
                                          static_cast<INT16>(header->biHeight));
  if (bitmap != 0 &&
      SetDIBits(screen, bitmap, 0, static_cast<UINT>(header->biHeight), pixels,
                reinterpret_cast<BITMAPINFO *>(packed), DIB_RGB_COLORS) == 0) {
    DeleteObject(bitmap);
    bitmap = 0;
  }
  ReleaseDC(0, screen);
  return bitmap;
}

}  // namespace

HBITMAP LoadButtonBitmap(HINSTANCE module, UINT id) {
  HRSRC found = FindResource(module, MAKEINTRESOURCE(id), RT_BITMAP);
  if (found == 0) return 0;
  HGLOBAL loaded = LoadResource(module, found);
  auto *packed = static_cast<BYTE *>(LockResource(loaded));
  HBITMAP bitmap = packed != nullptr ? faceBackedBitmap(packed, SizeofResource(module, found)) : 0;
  if (packed != nullptr) GlobalUnlock(loaded);
  FreeResource(loaded);
  return bitmap;
}
