/*
 * pagefont.h: the metrics of the font a page's control draws in, which
 * owner-drawn lists size their rows by.
 */
#ifndef PAGESRV_PAGEFONT_H
#define PAGESRV_PAGEFONT_H

#include "win16/gdifont.h"
#include "win16/window.h"

/* The metrics of `font` (the system font when 0) on the window's context. */
TEXTMETRIC PageFontMetrics(HWND window, HFONT font);

/* The metrics of the control's font (WM_GETFONT; the system font without
 * one) on the control's own context. */
TEXTMETRIC PageControlFontMetrics(HWND control);

#endif
