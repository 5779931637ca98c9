/*
 * canvas.h: a memory context over a 24-bit bitmap of its own, white, for
 * the tests that draw text and read the pixels back.
 */
#ifndef CVTEST_CANVAS_H
#define CVTEST_CANVAS_H

#include "win16/gdi.h"
#include "win16/gdibits.h"

struct CvtestCanvas {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  CvtestCanvas(INT16 width, INT16 height) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateBitmap(width, height, 1, 24, nullptr);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
  }
  ~CvtestCanvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  CvtestCanvas(const CvtestCanvas &) = delete;
  CvtestCanvas &operator=(const CvtestCanvas &) = delete;
};

#endif
