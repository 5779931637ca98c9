/*
 * w16gdi.h: what the GDI modules of the stand-in share (not exported).
 *
 * Objects live in one table behind 16-bit handles (gdiobj.cpp).  A device
 * context draws onto a Surface through a Target, which holds the context's
 * clip as device rectangles and its origin; every drawing call writes
 * through Target::put or Target::fill, or checks Target::inClip first, so
 * none can reach past the clip or the surface.
 */
#ifndef WIN16_W16GDI_H
#define WIN16_W16GDI_H

#include "win16/gdi.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/gdipal.h"
#include "win16/gdirgn.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace w16gdi {

using Rects = std::vector<RECT>;

// Pixels as device values (gdi.h): indices at 1, 4 and 8 bits, 0xRRGGBB at 24.
struct Surface {
  INT16 width = 0;
  INT16 height = 0;
  BYTE bitsPixel = 1;
  std::vector<uint32_t> pixels;  // row by row from the top

  void resize(INT16 w, INT16 h, BYTE bits);
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t &at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t valueMask() const { return bitsPixel == 24 ? 0xFFFFFFu : (1u << bitsPixel) - 1; }
};

enum class Kind : uint8_t {
  Pen = W16_GDI_PEN,
  Brush = W16_GDI_BRUSH,
  Font = W16_GDI_FONT,
  Bitmap = W16_GDI_BITMAP,
  Palette = W16_GDI_PALETTE,
  Region = W16_GDI_REGION,
  DC = W16_GDI_DC,
};

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  uint16_t selections = 0;  // contexts holding it; such an object is not deleted
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  LOGPEN log{};
  bool visible() const { return log.lopnStyle != PS_NULL; }
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  LOGBRUSH log{};
  bool visible() const { return log.lbStyle != BS_NULL; }
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONT log{};
  bool displayCharSet = false;  // the system fonts show the display's character set
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  Surface surface;
  HDC selectedInto = 0;  // a bitmap lives in at most one context (stock one: any)
};

struct Palette : Object {
  Palette() : Object(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
  // The system slot each entry was last realized into; empty until then.
  std::vector<uint8_t> slots;
};

struct Region : Object {
  Region() : Object(Kind::Region) {}
  Rects rects;  // banded (gdirgn.h)
};

// What a printer's context keeps of its printer and its job.
struct PrinterState {
  W16PrinterConfig config;  // the printer it was made for (names not kept)
  bool inDoc = false;
  bool inPage = false;
};

struct DC : Object {
  DC() : Object(Kind::DC) {}
  bool memory = false;
  bool drawing = true;        // false for information contexts
  std::optional<PrinterState> printer;  // a printer's context: its page is `bitmap`
  Surface *surface = nullptr; // the screen, or the selected bitmap's
  POINT origin{0, 0};         // device point of logical (0, 0)
  std::optional<Rects> visible;  // device coordinates; none: the whole surface
  std::optional<Rects> clip;     // SelectClipRgn's, logical coordinates
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
  HPALETTE palette = 0;
  bool paletteBackground = false;
  POINT position{0, 0};
  INT16 rop2 = R2_COPYPEN;
  INT16 bkMode = OPAQUE;
  INT16 polyFillMode = ALTERNATE;
  COLORREF bkColor = 0x00FFFFFF;
  COLORREF textColor = 0;
  UINT textAlign = 0;
};

// ---- gdiobj.cpp: the handle table ----
HGDIOBJ addObject(std::unique_ptr<Object> object);  // 0 when the table is full
Object *findObject(HGDIOBJ handle);
void removeObject(HGDIOBJ handle);
template <class T>
T *find(HGDIOBJ handle, Kind kind) {
  Object *o = findObject(handle);
  return o != nullptr && o->kind == kind ? static_cast<T *>(o) : nullptr;
}
inline DC *findDC(HDC h) { return find<DC>(h, Kind::DC); }
// The context when it draws (not an information context), else null.
inline DC *drawingDC(HDC h) {
  DC *dc = findDC(h);
  return dc != nullptr && dc->drawing ? dc : nullptr;
}
HBITMAP stockBitmap();  // the 1 x 1 monochrome bitmap of new memory contexts
// Selection bookkeeping: `previous` loses a holder, `next` gains one.
void reselect(HGDIOBJ previous, HGDIOBJ next);

// ---- gdidisplay.cpp: the display, its system palette and device colours ----
struct SystemPalette {
  PALETTEENTRY entries[256];
  uint16_t holder[256];  // kFree, kStatic, or the palette handle that realized it
  UINT size;             // live entries at 8 bits
};
constexpr uint16_t kFree = 0;
constexpr uint16_t kStatic = 0xFFFF;
const W16DisplayConfig &display();
Surface &screen();
SystemPalette &systemPalette();
extern const PALETTEENTRY kStaticColours[20];
extern const PALETTEENTRY kVgaColours[16];
uint32_t rgbOf(const PALETTEENTRY &e);
uint32_t distance(uint32_t rgbA, uint32_t rgbB);
// The colour (0xRRGGBB) a device value of a surface of `bits` shows.
uint32_t shownRGB(BYTE bits, uint32_t value);
// The nearest device value of `bits` to a colour; at 8 bits among the system
// colours in use (staticOnly: the static colours only).
uint32_t nearestValue(BYTE bits, uint32_t rgb, bool staticOnly = false);
// Index of the entry of `table` nearest to rgb (lowest index on a tie).
UINT nearestIndex(const PALETTEENTRY *table, UINT count, uint32_t rgb);

// ---- gdipal.cpp ----
// Called after a RealizePalette that changed a colour of the system
// palette, with the context it realized through (USER tells the windows).
extern void (*systemPaletteChanged)(HDC hdc);
// The device value a palette entry shows as on a surface of `bits`.
uint32_t paletteEntryValue(Palette &palette, UINT index, BYTE bits);
Palette *selectedPalette(const DC &dc);

// ---- gdiprint.cpp ----
// A printer's context for a driver (and device) name, or 0 when the names
// are not the printer's.
HDC makePrinterDC(const char *driver, const char *device, bool drawing);
// The capability of a printer's context (GetDeviceCaps' index).
INT16 printerCaps(const PrinterState &printer, INT16 index);
// A printer's context goes: its page with it, an open document abandoned.
void forgetPrinterDC(DC &dc);

// ---- gdirgn.cpp ----
Rects rectRegion(int left, int top, int right, int bottom);
Rects combine(const Rects &a, const Rects &b, int mode);
Rects offsetRects(const Rects &rects, int dx, int dy);
INT16 regionType(const Rects &rects);
RECT boundingBox(const Rects &rects);

// ---- gdidc.cpp: colours and targets ----
// The device value a colour reference shows as, on the context's surface or
// on one of `bits` drawn through the context's palette.
uint32_t deviceValue(const DC &dc, COLORREF color);
uint32_t deviceValueAt(const DC &dc, BYTE bits, COLORREF color);
inline uint32_t rgbToColorref(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}
inline uint32_t colorrefToRgb(COLORREF c) { return rgbToColorref(c & 0xFFFFFF); }

// Combines P (pen or pattern) with D by a ROP2 code, bit by bit.
uint32_t applyRop2(INT16 rop2, uint32_t p, uint32_t d);
// Combines P, S, D by a ROP3 truth table (the code's third byte).
uint32_t applyRop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d);

// Where one drawing call of a context may write.
class Target {
 public:
  explicit Target(DC &dc);
  bool ok() const { return surface_ != nullptr; }
  DC &dc() { return dc_; }
  Surface &surface() { return *surface_; }
  // Logical point to device point.
  int dx(int x) const { return x + dc_.origin.x; }
  int dy(int y) const { return y + dc_.origin.y; }
  bool inClip(int devX, int devY) const;
  // Writes a device pixel through a ROP2 code.
  void put(int devX, int devY, uint32_t value, INT16 rop2 = R2_COPYPEN);
  // Fills the device rectangle [x0, x1) x [y0, y1) through the clip.
  void fill(int x0, int y0, int x1, int y1, uint32_t value, INT16 rop2 = R2_COPYPEN);
  const Rects &clipRects() const { return clip_; }
  RECT clipBox() const { return boundingBox(clip_); }
  // Narrows the clip to the device rectangle [x0, x1) x [y0, y1).
  void limit(int x0, int y0, int x1, int y1);

 private:
  DC &dc_;
  Surface *surface_;
  Rects clip_;  // device rectangles, inside the surface
};

// ---- gdiblt.cpp ----
// A source pixel for pixel (i, j) of a transfer's rectangle, already in the
// destination's format, or -1 where there is none.
using SourceRead = std::function<int64_t(int i, int j)>;
// Writes the rectangle (logical x, y, w, h) of dst, clipped, by the raster
// operation's truth table over pattern, source and destination.
BOOL transferPixels(DC &dst, int x, int y, int w, int h, DWORD rop, const SourceRead &read);
// A source pixel of src as it is shown in dst's format (gdibits.h's rules),
// for StretchBlt (gdistretch.cpp).
std::function<uint32_t(uint32_t)> sourceConverter(const DC &src, const DC &dst);
// Whether a raster operation reads its source.
bool ropReadsSource(DWORD rop);

// ---- gdidib.cpp: device-independent bitmaps ----
struct DibField {
  uint32_t mask;
  int shift, width;  // the mask's lowest bit and its length (1..8)
};
// A DIB's format as its header gives it.
struct DibLayout {
  int width, height, bits;  // height > 0
  bool topDown;             // the header's height was negative
  size_t stride;            // bytes a row, padded to 4
  UINT usage;               // DIB_RGB_COLORS or DIB_PAL_COLORS
  const uint8_t *table;     // colour table (RGBQUADs, or WORD indices with DIB_PAL_COLORS)
  UINT colourCount;         // at 8 bits or fewer
  DibField fields[3];       // red, green, blue of 16- and 32-bit pixels
  // The stored row (scan) of the image row `fromBottom` (0: the bottom row).
  int scanOfRow(int fromBottom) const { return topDown ? height - 1 - fromBottom : fromBottom; }
};
size_t dibStride(int width, int bits);
// 1..32767 pixels each way, at most 16M pixels (bitmaps and DIBs alike).
bool dibSize(int64_t width, int64_t height);
// False for a header, a compression, masks or a usage the stand-in refuses.
bool dibLayout(const BITMAPINFO *info, UINT usage, DibLayout *out);
// Value i of a packed row of `bits` bits (1, 4, 8, 16, 24 or 32); 24-bit
// ones as 0xRRGGBB.
uint32_t unpackPixel(const uint8_t *row, int i, int bits);
// A DIB's pixel values shown on a surface of `to` bits: at 8 bits as
// PALETTERGB would be, through the context's palette; otherwise as the
// nearest device colour.  DIB_PAL_COLORS entries are PALETTEINDEX ones.
class DibColours {
 public:
  DibColours(const DC &dc, BYTE to, const DibLayout &dib);
  uint32_t operator()(uint32_t raw) const;

 private:
  uint32_t shown(uint32_t rgb) const;
  const DC &dc_;
  BYTE to_;
  const DibLayout &dib_;
  std::vector<uint32_t> table_;
  mutable std::unordered_map<uint32_t, uint32_t> cache_;  // direct colours already matched
};
// Moves a driven clock on by the time tests charge a call with the format.
void chargeDibCall(const DibLayout &dib);

// ---- gdidraw.cpp ----
// Bresenham's points from (x0, y0) towards (x1, y1), the end left out.
template <class Visit>
void linePoints(int x0, int y0, int x1, int y1, Visit visit);

// ---- gdifont.cpp ----
struct FontMetrics {
  TEXTMETRIC tm;
  int ch;  // character height: the design's 8 rows scale to it
  bool fixed;
  bool bold;
};
FontMetrics fontMetrics(const LOGFONT &log, BYTE charSet);
const LOGFONT &selectedFont(const DC &dc, BYTE *charSet);
int advance(const FontMetrics &m, unsigned char c);

}  // namespace w16gdi

template <class Visit>
void w16gdi::linePoints(int x0, int y0, int x1, int y1, Visit visit) {
  int ax = x1 > x0 ? x1 - x0 : x0 - x1;
  int ay = y1 > y0 ? y1 - y0 : y0 - y1;
  int sx = x1 > x0 ? 1 : -1;
  int sy = y1 > y0 ? 1 : -1;
  if (ax >= ay) {
    int err = 2 * ay - ax;
    for (int i = 0, y = y0, x = x0; i < ax; ++i, x += sx) {
      visit(x, y);
      if (err >= 0) { y += sy; err -= 2 * ax; }
      err += 2 * ay;
    }
  } else {
    int err = 2 * ax - ay;
    for (int i = 0, x = x0, y = y0; i < ay; ++i, y += sy) {
      visit(x, y);
      if (err >= 0) { x += sx; err -= 2 * ay; }
      err += 2 * ax;
    }
  }
}

#endif
