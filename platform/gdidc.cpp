// gdidc.cpp: device contexts over the screen and memory bitmaps, their
// attributes, the colours they show, raster operations and the drawing
// target with its clip.
#include "w16gdi.h"

#include <strings.h>

#include <algorithm>

using namespace w16gdi;

namespace {

// Creates and deletes device contexts, holds their attributes and turns colours and raster
// operations into pixel values. A new context starts with stock objects and a surface, either the
// screen's or its bitmap's; the drawing flag separates contexts that can draw from information
// contexts. Drawing code builds a Target over a context, which works out the clip once and then
// masks and combines each pixel it writes. Colours are stored as given and become device values
// only when used, through deviceValue.
HDC makeDC(bool memory, bool drawing) {
  auto dc = std::make_unique<DC>();
  dc->memory = memory;
  dc->drawing = drawing;
  dc->pen = GetStockObject(BLACK_PEN);
  dc->brush = GetStockObject(WHITE_BRUSH);
  dc->font = GetStockObject(SYSTEM_FONT);
  dc->palette = GetStockObject(DEFAULT_PALETTE);
  if (memory) {
    dc->bitmap = stockBitmap();
    dc->surface = &find<Bitmap>(dc->bitmap, Kind::Bitmap)->surface;
  } else {
    dc->surface = &screen();
  }
  // Reports each object as newly selected. DeleteDC makes the reverse calls over the same list, so
  // the two lists must stay alike.
  for (HGDIOBJ h : {dc->pen, dc->brush, dc->font, dc->palette, dc->bitmap}) reselect(0, h);
  return addObject(std::move(dc));
}

// Case is ignored. Other names, and null, send CreateDC and CreateIC to makePrinterDC.
bool isDisplay(const char *driver) { return driver != nullptr && strcasecmp(driver, "DISPLAY") == 0; }

// Stores a new value and returns the old one. With no such context, or when the caller's check
// `ok` is false, it returns 0 and changes nothing; for a colour, 0 may also be a real previous
// value.
template <class T>
T swapAttribute(HDC hdc, T DC::*field, T value, bool ok = true) {
  DC *dc = findDC(hdc);
  if (dc == nullptr || !ok) return 0;
  T previous = dc->*field;
  dc->*field = value;
  return previous;
}

template <class T>
T readAttribute(HDC hdc, T DC::*field) {
  DC *dc = findDC(hdc);
  return dc != nullptr ? dc->*field : 0;
}

// Starts from the whole surface and only narrows it, so a pixel inside the result is always within
// the surface. The visible region is already in device coordinates; the clip is relative to the
// origin and moves with it.
Rects clipRectsOf(const DC &dc) {
  const Surface &s = *dc.surface;
  Rects area = rectRegion(0, 0, s.width, s.height);
  if (dc.visible) area = combine(area, *dc.visible, RGN_AND);
  if (dc.clip) area = combine(area, offsetRects(*dc.clip, dc.origin.x, dc.origin.y), RGN_AND);
  return area;
}

}  // namespace

namespace w16gdi {

uint32_t deviceValue(const DC &dc, COLORREF color) {
  return deviceValueAt(dc, dc.surface->bitsPixel, color);
}

// The colour's top byte picks the reading: 0x01 is a palette index, so 0x01000005 means entry 5;
// 0x02 asks for the palette entry nearest the RGB; others go straight to the nearest value of the
// depth.
uint32_t deviceValueAt(const DC &dc, BYTE bits, COLORREF color) {
  uint32_t rgb = colorrefToRgb(color);
  switch (color >> 24) {
    case 0x01:
    case 0x02: {
      Palette *p = selectedPalette(dc);
      UINT index = (color >> 24) == 0x01 ? (color & 0xFFFF)
                                         : nearestIndex(p->entries.data(),
                                                        static_cast<UINT>(p->entries.size()), rgb);
      // A 24-bit surface can show the requested RGB exactly, so the palette match is not used.
      if (bits == 24 && (color >> 24) == 0x02) return rgb;
      if (index >= p->entries.size()) index = 0;
      return paletteEntryValue(*p, index, bits);
    }
    default: return nearestValue(bits, rgb, true);
  }
}

// Mode minus one is a four-entry truth table indexed by pen*2 + destination. R2_XORPEN is 7,
// giving 0110: entries 1 and 2 add ~p & d and p & ~d. The result fills all 32 bits, so callers
// mask it.
uint32_t applyRop2(INT16 rop2, uint32_t p, uint32_t d) {
  unsigned table = static_cast<unsigned>(rop2 - 1) & 15;
  uint32_t result = 0;
  for (unsigned i = 0; i < 4; ++i) {
    if (!(table & (1u << i))) continue;
    uint32_t pp = (i & 2) ? p : ~p;
    uint32_t dd = (i & 1) ? d : ~d;
    result |= pp & dd;
  }
  return result;
}

// Works on whole values, one table entry at a time. For 0xCC, entries 2, 3, 6 and 7 are set,
// exactly those with the source bit, and their union is s.
uint32_t applyRop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t result = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(table & (1u << i))) continue;
    uint32_t pp = (i & 4) ? p : ~p;
    uint32_t ss = (i & 2) ? s : ~s;
    uint32_t dd = (i & 1) ? d : ~d;
    result |= pp & ss & dd;
  }
  return result;
}

// An information context gets no surface and no clip rectangles, so put and fill never reach the
// null pointer. Later changes to the context's origin or regions do not affect an existing Target.
Target::Target(DC &dc) : dc_(dc), surface_(dc.drawing ? dc.surface : nullptr) {
  if (surface_ != nullptr) clip_ = clipRectsOf(dc);
}

// Right and bottom edges are exclusive.
bool Target::inClip(int x, int y) const {
  for (const RECT &r : clip_)
    if (y >= r.top && y < r.bottom && x >= r.left && x < r.right) return true;
  return false;
}

// The clip test comes first because it is also what keeps the access within the surface.
void Target::put(int x, int y, uint32_t value, INT16 rop2) {
  if (!inClip(x, y)) return;
  uint32_t &pixel = surface_->at(x, y);
  pixel = (rop2 == R2_COPYPEN ? value : applyRop2(rop2, value, pixel)) & surface_->valueMask();
}

// Can only shrink the clip; nothing here widens it again.
void Target::limit(int x0, int y0, int x1, int y1) {
  clip_ = combine(clip_, rectRegion(x0, y0, x1, y1), RGN_AND);
}

// Runs once per clip rectangle and relies on their not overlapping: a pixel covered twice would be
// inverted twice under R2_XORPEN.
void Target::fill(int x0, int y0, int x1, int y1, uint32_t value, INT16 rop2) {
  for (const RECT &r : clip_) {
    int l = std::max<int>(x0, r.left), t = std::max<int>(y0, r.top);
    int rr = std::min<int>(x1, r.right), b = std::min<int>(y1, r.bottom);
    for (int y = t; y < b; ++y)
      for (int x = l; x < rr; ++x) {
        uint32_t &pixel = surface_->at(x, y);
        pixel = applyRop2(rop2, value, pixel) & surface_->valueMask();
      }
  }
}

}  // namespace w16gdi

HDC CreateDC(const char *driver, const char *device, const char *, const void *) {
  return isDisplay(driver) ? makeDC(false, true) : makePrinterDC(driver, device, true);
}

HDC CreateIC(const char *driver, const char *device, const char *, const void *) {
  return isDisplay(driver) ? makeDC(false, false) : makePrinterDC(driver, device, false);
}

HDC CreateCompatibleDC(HDC hdc) {
  // A zero handle is accepted. The given context is only checked; the new one starts on the stock
  // bitmap whatever the other's depth.
  if (hdc != 0 && findDC(hdc) == nullptr) return 0;
  return makeDC(true, true);
}

HDC w16_CreateDeviceDC(INT16 x, INT16 y, HRGN visible) {
  HDC h = makeDC(false, true);
  if (h != 0 && !w16_SetDeviceDCArea(h, x, y, visible)) {
    // A refused region must not leave a half-prepared context behind.
    DeleteDC(h);
    return 0;
  }
  return h;
}

BOOL w16_SetDeviceDCArea(HDC hdc, INT16 x, INT16 y, HRGN visible) {
  DC *dc = findDC(hdc);
  if (dc == nullptr || dc->memory || dc->printer) return FALSE;
  // The region is checked before anything changes, so a failed call leaves the old area and
  // origin. Zero removes the limit.
  if (visible != 0) {
    Region *r = find<Region>(visible, Kind::Region);
    if (r == nullptr) return FALSE;
    dc->visible = r->rects;
  } else {
    dc->visible.reset();
  }
  dc->origin = {x, y};
  return TRUE;
}

BOOL DeleteDC(HDC hdc) {
  DC *dc = findDC(hdc);
  if (dc == nullptr) return FALSE;
  // Marks the bitmap as selected nowhere; stock bitmaps are left out.
  if (auto *bm = find<Bitmap>(dc->bitmap, Kind::Bitmap); bm != nullptr && !bm->stock)
    bm->selectedInto = 0;
  for (HGDIOBJ h : {dc->pen, dc->brush, dc->font, dc->palette, dc->bitmap}) reselect(h, 0);
  // Taken before removeObject, after which dc must not be used. The page is deleted last, once no
  // context holds it.
  const HBITMAP page = dc->printer ? dc->bitmap : 0;
  if (dc->printer) forgetPrinterDC(*dc);
  removeObject(hdc);
  if (page != 0) DeleteObject(page);
  return TRUE;
}

INT16 SetROP2(HDC hdc, INT16 mode) {
  return swapAttribute(hdc, &DC::rop2, mode, mode >= R2_BLACK && mode <= R2_WHITE);
}
INT16 GetROP2(HDC hdc) { return readAttribute(hdc, &DC::rop2); }
INT16 SetBkMode(HDC hdc, INT16 mode) {
  return swapAttribute(hdc, &DC::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE);
}
INT16 GetBkMode(HDC hdc) { return readAttribute(hdc, &DC::bkMode); }
COLORREF SetBkColor(HDC hdc, COLORREF color) { return swapAttribute(hdc, &DC::bkColor, color); }
COLORREF GetBkColor(HDC hdc) { return readAttribute(hdc, &DC::bkColor); }
COLORREF SetTextColor(HDC hdc, COLORREF color) { return swapAttribute(hdc, &DC::textColor, color); }
COLORREF GetTextColor(HDC hdc) { return readAttribute(hdc, &DC::textColor); }
INT16 SetPolyFillMode(HDC hdc, INT16 mode) {
  return swapAttribute(hdc, &DC::polyFillMode, mode, mode == ALTERNATE || mode == WINDING);
}
INT16 GetPolyFillMode(HDC hdc) { return readAttribute(hdc, &DC::polyFillMode); }
UINT SetTextAlign(HDC hdc, UINT align) { return swapAttribute(hdc, &DC::textAlign, align); }
UINT GetTextAlign(HDC hdc) { return readAttribute(hdc, &DC::textAlign); }

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  DC *dc = findDC(hdc);
  if (dc == nullptr) return CLR_INVALID;
  // Converts to the device value and back, so the answer is the colour the surface would really
  // show.
  return rgbToColorref(shownRGB(dc->surface->bitsPixel, deviceValue(*dc, color)));
}
