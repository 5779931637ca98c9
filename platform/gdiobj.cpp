// gdiobj.cpp: the GDI object table, stock objects, pens and brushes,
// SelectObject, DeleteObject and GetObject.
#include "w16gdi.h"

#include <algorithm>
#include <cstring>

using namespace w16gdi;

namespace {

// Handles index the table; the first ones are kept free so that a GDI
// handle is never a small number that looks like an error value.
constexpr unsigned kFirstHandle = 0x40;

// Owns every GDI object. An empty slot is a free handle, and `live` must change together with the
// slots in addObject and removeObject.
struct Table {
  std::vector<std::unique_ptr<Object>> slots;  // index = handle - kFirstHandle
  unsigned last = 0;                            // the handle given out last
  DWORD live[8] = {};                           // by kind, stock ones left out
};

Table &table() {
  static Table t;
  return t;
}

// The next free handle after the last one given out, so that a deleted
// object's handle comes back only after the whole range.
HGDIOBJ nextHandle() {
  Table &t = table();
  // 65472 handles, 0x40 to 0xFFFF. The loop tries each once, so a full table ends in 0 rather than
  // an endless search.
  const unsigned range = 0x10000 - kFirstHandle;
  for (unsigned tries = 0; tries < range; ++tries) {
    // Both the first call, when last is 0, and the step after 0xFFFF go to 0x40.
    t.last = t.last + 1 >= 0x10000 || t.last < kFirstHandle ? kFirstHandle : t.last + 1;
    unsigned index = t.last - kFirstHandle;
    // Growing moves only the owning pointers; the objects stay where they are, so a DC's pointer
    // to a bitmap's surface remains good.
    if (index >= t.slots.size()) t.slots.resize(index + 1);
    if (!t.slots[index]) return static_cast<HGDIOBJ>(t.last);
  }
  return 0;
}

template <class T>
HGDIOBJ addStock(std::unique_ptr<T> object) {
  // Must be set before addObject, which calls stock() for any other object and would re-enter
  // stock() while it is still being built.
  object->stock = true;
  return addObject(std::move(object));
}

HGDIOBJ stockPen(UINT style, COLORREF color) {
  auto p = std::make_unique<Pen>();
  p->log = {style, {1, 0}, color};
  return addStock(std::move(p));
}

HGDIOBJ stockBrush(UINT style, COLORREF color) {
  auto b = std::make_unique<Brush>();
  b->log = {style, color, 0};
  return addStock(std::move(b));
}

HGDIOBJ stockFont(const char *face, INT16 height, BYTE pitch, bool systemCharSet) {
  auto f = std::make_unique<Font>();
  // Stored negative, as a character height: 14 becomes -14.
  f->log.lfHeight = static_cast<INT16>(-height);
  f->log.lfWeight = FW_NORMAL;
  f->log.lfPitchAndFamily = pitch;
  std::strncpy(f->log.lfFaceName, face, LF_FACESIZE - 1);
  f->displayCharSet = systemCharSet;
  return addStock(std::move(f));
}

HGDIOBJ stockPalette() {
  auto p = std::make_unique<Palette>();
  p->entries.assign(kStaticColours, kStaticColours + 20);
  return addStock(std::move(p));
}

// `objects` is indexed by the stock constants. Index 9 belongs to none of them and stays 0, so
// GetStockObject(9) answers 0. The bitmap has no such constant and is reached through stockBitmap.
struct Stock {
  HGDIOBJ objects[17] = {};
  HBITMAP monoBitmap = 0;
};

// Made on first use.
Stock &stock() {
  // Runs once. As addObject calls stock() before placing any other object, these take the first
  // handles, starting with 0x40 for the white brush.
  static Stock s = [] {
    Stock k;
    k.objects[WHITE_BRUSH] = stockBrush(BS_SOLID, RGB(255, 255, 255));
    k.objects[LTGRAY_BRUSH] = stockBrush(BS_SOLID, RGB(192, 192, 192));
    k.objects[GRAY_BRUSH] = stockBrush(BS_SOLID, RGB(128, 128, 128));
    k.objects[DKGRAY_BRUSH] = stockBrush(BS_SOLID, RGB(64, 64, 64));
    k.objects[BLACK_BRUSH] = stockBrush(BS_SOLID, RGB(0, 0, 0));
    k.objects[NULL_BRUSH] = stockBrush(BS_NULL, 0);
    k.objects[WHITE_PEN] = stockPen(PS_SOLID, RGB(255, 255, 255));
    k.objects[BLACK_PEN] = stockPen(PS_SOLID, RGB(0, 0, 0));
    k.objects[NULL_PEN] = stockPen(PS_NULL, 0);
    k.objects[OEM_FIXED_FONT] = stockFont("Terminal", 12, FIXED_PITCH, false);
    k.objects[ANSI_FIXED_FONT] = stockFont("Courier", 12, FIXED_PITCH, false);
    k.objects[ANSI_VAR_FONT] = stockFont("MS Sans Serif", 11, VARIABLE_PITCH, false);
    k.objects[SYSTEM_FONT] = stockFont("System", 14, VARIABLE_PITCH, true);
    k.objects[DEVICE_DEFAULT_FONT] = stockFont("System", 14, VARIABLE_PITCH, true);
    k.objects[DEFAULT_PALETTE] = stockPalette();
    k.objects[SYSTEM_FIXED_FONT] = stockFont("Fixedsys", 14, FIXED_PITCH, true);
    auto mono = std::make_unique<Bitmap>();
    mono->surface.resize(1, 1, 1);
    k.monoBitmap = addStock(std::move(mono));
    return k;
  }();
  return s;
}

// Regions are dealt with before this test, palettes go through SelectPalette, and a DC cannot be
// selected.
bool selectable(Kind k) {
  return k == Kind::Pen || k == Kind::Brush || k == Kind::Font || k == Kind::Bitmap;
}

HGDIOBJ selectBitmap(DC &dc, HDC hdc, HBITMAP handle, Bitmap &bm) {
  if (!dc.memory) return 0;
  // A bitmap can be in one DC at a time; choosing it again in the same DC is allowed, and the
  // stock bitmap may be shared.
  if (!bm.stock && bm.selectedInto != 0 && bm.selectedInto != hdc) return 0;
  HBITMAP previous = dc.bitmap;
  // The old bitmap is released before the new one is claimed. In the other order, selecting the
  // same bitmap again would leave it without its owner.
  if (auto *old = find<Bitmap>(previous, Kind::Bitmap); old != nullptr && !old->stock)
    old->selectedInto = 0;
  if (!bm.stock) bm.selectedInto = hdc;
  reselect(previous, handle);
  dc.bitmap = handle;
  // Points into the bitmap object, which DeleteObject keeps while its selection count is above 0.
  dc.surface = &bm.surface;
  return previous;
}

template <class T>
INT16 copyOut(const T &value, INT16 size, void *buffer) {
  // Without a buffer the answer is the size needed; a short buffer gets only the first bytes.
  if (buffer == nullptr || size <= 0) return static_cast<INT16>(sizeof(T));
  auto n = std::min<size_t>(static_cast<size_t>(size), sizeof(T));
  std::memcpy(buffer, &value, n);
  return static_cast<INT16>(n);
}

}  // namespace

namespace w16gdi {

// Takes ownership. If the table is full, the object is destroyed on return and the answer is 0.
HGDIOBJ addObject(std::unique_ptr<Object> object) {
  // The stock objects take their handles before any other object can use
  // up the table, so GetStockObject never answers 0.
  if (!object->stock) (void)stock();
  HGDIOBJ h = nextHandle();
  if (h == 0) return 0;
  Table &t = table();
  if (!object->stock) t.live[static_cast<int>(object->kind)]++;
  t.slots[h - kFirstHandle] = std::move(object);
  return h;
}

// Null for a handle below the range, past the slots in use, or already freed. The kind is not
// checked, so callers must do that before they cast.
Object *findObject(HGDIOBJ handle) {
  Table &t = table();
  if (handle < kFirstHandle) return nullptr;
  unsigned index = handle - kFirstHandle;
  return index < t.slots.size() ? t.slots[index].get() : nullptr;
}

// Does not look at selections; DeleteObject tests them first. The count is lowered before the
// reset because `o` is gone afterwards.
void removeObject(HGDIOBJ handle) {
  Object *o = findObject(handle);
  if (o == nullptr || o->stock) return;
  Table &t = table();
  t.live[static_cast<int>(o->kind)]--;
  t.slots[handle - kFirstHandle].reset();
}

HBITMAP stockBitmap() { return stock().monoBitmap; }

// Keeps the counts that DeleteObject relies on. The same handle on both sides loses one and gains
// one.
void reselect(HGDIOBJ previous, HGDIOBJ next) {
  if (Object *o = findObject(previous); o != nullptr && o->selections > 0) o->selections--;
  if (Object *o = findObject(next); o != nullptr) o->selections++;
}

}  // namespace w16gdi

HPEN CreatePen(INT16 style, INT16 width, COLORREF color) {
  LOGPEN log{static_cast<UINT>(style), {width, 0}, color};
  return CreatePenIndirect(&log);
}

HPEN CreatePenIndirect(const LOGPEN *pen) {
  // Solid, dashed, dotted and null pens are made; the dash-dot styles lie above PS_DOT and answer
  // 0. A negative style from CreatePen is a large unsigned number and fails too.
  if (pen == nullptr || (pen->lopnStyle > PS_DOT && pen->lopnStyle != PS_NULL)) return 0;
  auto p = std::make_unique<Pen>();
  p->log = *pen;
  return addObject(std::move(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH log{BS_SOLID, color, 0};
  return CreateBrushIndirect(&log);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH *brush) {
  if (brush == nullptr || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) return 0;
  auto b = std::make_unique<Brush>();
  b->log = *brush;
  return addObject(std::move(b));
}

HGDIOBJ GetStockObject(INT16 object) {
  if (object < 0 || object > SYSTEM_FIXED_FONT) return 0;
  return stock().objects[object];
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DC *dc = findDC(hdc);
  Object *o = findObject(object);
  if (dc == nullptr || o == nullptr) return 0;
  // For a region the answer is SelectClipRgn's result, not a previous handle.
  if (o->kind == Kind::Region) return static_cast<HGDIOBJ>(SelectClipRgn(hdc, object));
  if (!selectable(o->kind)) return 0;
  if (o->kind == Kind::Bitmap) return selectBitmap(*dc, hdc, object, *static_cast<Bitmap *>(o));
  // Points at the DC's own field, so one swap below serves all three kinds.
  HGDIOBJ *slot = o->kind == Kind::Pen     ? &dc->pen
                  : o->kind == Kind::Brush ? &dc->brush
                                           : &dc->font;
  HGDIOBJ previous = *slot;
  reselect(previous, object);
  *slot = object;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  Object *o = findObject(object);
  if (o == nullptr || o->kind == Kind::DC) return FALSE;
  // Stock objects report success but are kept.
  if (o->stock) return TRUE;
  // Freeing a selected object would leave the DC holding a dead handle.
  if (o->selections > 0) return FALSE;
  removeObject(object);
  return TRUE;
}

INT16 GetObject(HGDIOBJ object, INT16 size, void *buffer) {
  Object *o = findObject(object);
  if (o == nullptr) return 0;
  switch (o->kind) {
    case Kind::Pen: return copyOut(static_cast<Pen *>(o)->log, size, buffer);
    case Kind::Brush: return copyOut(static_cast<Brush *>(o)->log, size, buffer);
    case Kind::Font: return copyOut(static_cast<Font *>(o)->log, size, buffer);
    case Kind::Palette:
      // A palette answers only its number of entries, as one WORD.
      return copyOut(static_cast<WORD>(static_cast<Palette *>(o)->entries.size()), size, buffer);
    case Kind::Bitmap: {
      const Surface &s = static_cast<Bitmap *>(o)->surface;
      // Row bytes are rounded up to whole 16-bit words: 10 pixels of 1 bit give 25 / 16 * 2 = 2,
      // and 3 pixels of 8 bits give 39 / 16 * 2 = 4.
      BITMAP bm{0, s.width, s.height,
                static_cast<INT16>((s.width * s.bitsPixel + 15) / 16 * 2), 1, s.bitsPixel, nullptr};
      return copyOut(bm, size, buffer);
    }
    default: return 0;
  }
}

// Stock objects are not counted, so a test can compare the number before and after to find objects
// left over.
DWORD w16_GdiObjectCount(UINT kind) {
  Table &t = table();
  if (kind == W16_GDI_ANY) {
    DWORD sum = 0;
    for (DWORD n : t.live) sum += n;
    return sum;
  }
  return kind < 8 ? t.live[kind] : 0;
}
