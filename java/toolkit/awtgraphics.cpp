// awtgraphics.cpp: graphics contexts and the natives of WGraphics
// (awtgraphics.h, beanui16/awtgraphics.h).
#include "awtgraphics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "awtintl.h"
#include "awtpeer.h"
#include "basert16/prhost.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvbasis.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvsys.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/gdipal.h"
#include "win16/gdirgn.h"
#include "win16/paint.h"
#include "win16/window.h"

namespace {

// In a COLORREF the high byte says how the rest is read: 0x02 asks for the nearest palette match
// of an RGB value, 0x01 makes the low word a palette index.
constexpr COLORREF kPaletteRelativeFlag = 0x02000000;
constexpr COLORREF kPaletteIndexFlag = 0x01000000;
// The pen an image context starts with; a window context starts with the pen of colour 0 instead.
// Both start with the brush of kFirstBrush.
constexpr COLORREF kFirstImagePen = 0x000000FF;
constexpr COLORREF kFirstBrush = 0x00FFFFFF;
// The clip of a window whose client area is still empty.
constexpr RECT kUnboundedClip = {0, 0, 0x3FFF, 0x3FFF};
constexpr double kRadiansPerDegree = 0.017453292519444445;
// The BitBlt operation that XORs the source into the destination; copyArea uses it in XOR mode.
constexpr DWORD kSourceInvert = 0x00660046;
// The most characters or points one GDI call takes (its count is 16 bits).
constexpr int32 kMostPerCall = 0x7FFF;

WGraphicsFields *fieldsOf(HObject *graphics) {
  return static_cast<WGraphicsFields *>(graphics->body);
}

// Keeps a native address in a Java int field; pointerAt is the way back. This works only while
// addresses fit in 32 bits.
int32 addressOf(const void *p) { return static_cast<int32>(reinterpret_cast<uintptr_t>(p)); }

template <class T>
T *pointerAt(int32 address) {
  // An address such as 0x80001000 is a negative Java int; the step through uint32 stops its sign
  // from spreading into a wider pointer.
  return reinterpret_cast<T *>(static_cast<uintptr_t>(static_cast<uint32>(address)));
}

// A device coordinate: the low 16 bits of the sum, as the device takes it.
INT16 device(int64 value) {
  // Callers add in 64 bits, so the sum itself cannot overflow; only this last step wraps. A sum of
  // 70000 becomes 70000 - 65536 = 4464.
  return static_cast<INT16>(static_cast<uint16>(static_cast<uint64>(value)));
}

// The native half of a component peer, read under the peer's monitor.
NativePeer *nativePeerOf(HObject *peer) {
  monitorEnter(peer);
  NativePeer *native = NativePeerOf(peer);
  monitorExit(peer);
  return native;
}

// Whether [offset, offset + length) lies in the array, without overflow.
bool rangeFits(HArray *array, int32 offset, int32 length) {
  // Subtracting from the array length avoids the overflow offset + length could have. For 10
  // elements, offset 8 with length 3 fails as 8 > 7, while offset 10 with length 0 passes.
  return offset >= 0 && length >= 0 && offset <= ArrayLength(array) - length;
}

// Elements of checked ranges (large arrays come in pieces).
int32 intAt(HArray *ints, int32 i) { return *static_cast<int32 *>(ArrayElementAddress(ints, i)); }
unicode unitAt(HArray *array, int32 i, bool chars) {
  return chars ? *static_cast<unicode *>(ArrayElementAddress(array, i))
               : *static_cast<uint8 *>(ArrayElementAddress(array, i));
}

// Only leaves the exception pending; the caller must still return by itself.
void signal(const char *exception) { SignalError(EE(), exception, nullptr); }

// ---- Colours and modes ------------------------------------------------

COLORREF xorCombination(const GraphicsContext &g, COLORREF c, COLORREF x) {
  // Without a palette, or above 8 bits a pixel, the RGB values themselves are XORed. On a palette
  // device the raster operation works on indices, so the indices are XORed instead. With c at
  // index 5 and x at index 3 the pen gets 6: drawn over 3 it shows 5, and drawn over 5 it shows 3.
  if (g.palette == nullptr || g.palette->depth > 8)
    return ((c ^ x) & 0x00FFFFFF) | kPaletteRelativeFlag;
  const UINT ic = GetNearestPaletteIndex(g.palette->palette, c);
  const UINT ix = GetNearestPaletteIndex(g.palette->palette, x);
  return kPaletteIndexFlag | ((ic ^ ix) & 0xFFFF);
}

// Pen, brush and current colour of colour c, unless it is current already.
void takeColour(GraphicsContext &g, COLORREF c) {
  // The pen and brush are replaced only when the colour differs, which spares the cache on
  // repeated calls. Code that changes g.colour elsewhere must keep pen and brush in step, or this
  // test will skip a needed change.
  if (c == g.colour) return;
  // The new entries are fetched before the old ones are given back, so the context's fields do not
  // name released entries in between.
  GdiCacheEntry *pen = GetCachedPen(c);
  GdiCacheEntry *brush = GetCachedBrush(c);
  ReleaseCachedPen(g.pen);
  ReleaseCachedBrush(g.brush);
  g.pen = pen;
  g.brush = brush;
  g.colour = c;
}

void setMode(GraphicsContext &g, INT16 mode, COLORREF c, COLORREF x) {
  g.rasterMode = mode;
  if (mode == R2_XORPEN) {
    // In XOR mode g.colour holds the combination, not the colour asked for, so the plain
    // foreground cannot be read back from it. The XOR colour is kept so that a later
    // pSetForeground can combine again.
    takeColour(g, xorCombination(g, c, x));
    g.xorColour = x;
  } else {
    takeColour(g, c);
  }
  // The mode is also passed to the shared device context state, not just stored in the context.
  SetDcRasterMode(&g, mode, g.dcState);
}

// ---- Creation -----------------------------------------------------------

// A new context for the Java object, or null with OutOfMemoryError pending.
GraphicsContext *newContext(HObject *graphics) {
  auto *g = new GraphicsContext(graphics);
  if (g == nullptr) signal("java/lang/OutOfMemoryError");
  return g;
}

void setUpPeerContext(GraphicsContext &g, DcOwner &owner) {
  g.dcState = owner.getDcState();
  // The state belongs to the owner and is shared, so the context takes a reference of its own,
  // which its destructor gives back.
  AddDcReference(g.dcState);
  const HWND window = owner.windowHandle();
  if (window != 0) GetClientRect(window, &g.clip);
  // A window not yet laid out, say 200 by 0, has an empty client area. Used as the clip it would
  // hide all later drawing, since clipRect can only shrink a clip.
  if (IsRectEmpty(&g.clip)) g.clip = kUnboundedClip;
  g.brush = GetCachedBrush(kFirstBrush);
  g.pen = GetCachedPen(0);
  g.palette = GetScreenPaletteState();
}

// ---- Drawing ------------------------------------------------------------

// The device context of one drawing operation: acquired for the context
// as client and released whatever happens; 0 when none could be had.
class Drawing {
 public:
  // A null context is accepted and gives dc() == 0. Users test dc() before they select or draw
  // anything.
  explicit Drawing(GraphicsContext *g) : g_(g), dc_(g != nullptr ? AcquireDc(g, g->dcState) : 0) {}
  ~Drawing() {
    // Runs even when no device context could be had, so the release always follows the attempt to
    // acquire.
    if (g_ != nullptr) ReleaseDc(g_->dcState);
  }
  Drawing(const Drawing &) = delete;
  Drawing &operator=(const Drawing &) = delete;
  HDC dc() const { return dc_; }
  // Reads through the context, so it may be called only on a Drawing made for a non-null one.
  DcState *state() const { return g_->dcState; }

 private:
  GraphicsContext *g_;
  HDC dc_;
};

enum class Ink { Outline, Filled };

// What the figure natives choose: an outline needs a size of 0 or more and
// draws with the pen and no brush, a filled figure needs a positive size
// and draws with the brush and no pen.
bool sizeFits(Ink ink, int32 width, int32 height) {
  // An outline of width 0 still shows, as a one-pixel line, because figureBox adds 1; a filled
  // figure of width 0 covers nothing and is skipped.
  return ink == Ink::Outline ? width >= 0 && height >= 0 : width > 0 && height > 0;
}

void selectInk(const GraphicsContext &g, DcState *state, Ink ink) {
  // Both selections are made for both inks, since the state is shared and may still hold the pen
  // or brush of an earlier operation.
  SelectDcBrush(state, ink == Ink::Filled ? g.brush : nullptr);
  SelectDcPen(state, ink == Ink::Outline ? g.pen : nullptr);
}

// The corners of a figure whose last row and column are (x + w, y + h).
RECT figureBox(GraphicsOrigin o, int32 x, int32 y, int32 w, int32 h) {
  // GDI leaves out the right and bottom edge, hence the + 1. With x = 10, w = 5 and origin 2 the
  // box runs from 12 to 18, so an outline covers columns 12 to 17. With no pen a rectangle comes
  // out one pixel smaller, 12 to 16, which is exactly 5 columns.
  return {device(int64{x} + o.x), device(int64{y} + o.y), device(int64{x} + w + o.x + 1),
          device(int64{y} + h + o.y + 1)};
}

template <class Draw>
void drawFigure(HObject *self, Ink ink, int32 x, int32 y, int32 w, int32 h, Draw draw) {
  // The common path of the rectangle, round rectangle, oval and arc natives. Context and size are
  // tested before a device context is acquired, and the ink is selected before draw runs, so draw
  // only has to make its one GDI call.
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr || !sizeFits(ink, w, h)) return;
  const RECT box = figureBox(GraphicsOriginOf(self), x, y, w, h);
  Drawing drawing(g);
  if (drawing.dc() == 0) return;
  selectInk(*g, drawing.state(), ink);
  draw(drawing.dc(), box);
}

void rectangleIn(HDC dc, const RECT &b) { Rectangle(dc, b.left, b.top, b.right, b.bottom); }
void ellipseIn(HDC dc, const RECT &b) { Ellipse(dc, b.left, b.top, b.right, b.bottom); }
auto roundRectIn(int32 arcWidth, int32 arcHeight) {
  // The arc sizes are captured by value, because the returned function runs after roundRectIn has
  // ended.
  return [=](HDC dc, const RECT &b) {
    RoundRect(dc, b.left, b.top, b.right, b.bottom, device(arcWidth), device(arcHeight));
  };
}

// The point of an angle on the ellipse twice the size of the arc's, which
// only gives the sweep its direction.
POINT arcPoint(GraphicsOrigin o, int32 x, int32 y, int32 w, int32 h, int64 degrees) {
  // Uses the full width and height as radii, so the point lies well outside the arc, where
  // rounding hardly turns the direction. Angles run counter-clockwise from three o'clock, and y is
  // subtracted because device y grows downwards. For a 100 by 50 box at (0, 0), 0 degrees gives
  // (150, 25) and 90 degrees gives (50, -25).
  const double r = static_cast<double>(degrees) * kRadiansPerDegree;
  const int64 px = int64{x} + w / 2 + static_cast<int64>(std::trunc(w * std::cos(r)));
  const int64 py = int64{y} + h / 2 - static_cast<int64>(std::trunc(h * std::sin(r)));
  return {device(px + o.x), device(py + o.y)};
}

using ArcCall = BOOL (*)(HDC, INT16, INT16, INT16, INT16, INT16, INT16, INT16, INT16);

void drawArcFigure(HObject *self, Ink ink, int32 x, int32 y, int32 w, int32 h, int32 start,
                   int32 extent, ArcCall call) {
  // Must be caught here: equal start and end points make GDI draw the whole ellipse, not nothing.
  // An extent of 360 from 0 relies on just that.
  if (extent == 0) return;
  int64 from = start, to = int64{start} + extent;
  // GDI sweeps counter-clockwise from the first point to the second, so a negative extent swaps
  // the ends: start 90 with extent -60 is drawn from 30 to 90. The sum is made in 64 bits so that
  // it cannot overflow.
  if (extent < 0) std::swap(from, to);
  const GraphicsOrigin o = GraphicsOriginOf(self);
  const POINT p1 = arcPoint(o, x, y, w, h, from), p2 = arcPoint(o, x, y, w, h, to);
  drawFigure(self, ink, x, y, w, h, [&](HDC dc, const RECT &box) {
    call(dc, box.left, box.top, box.right, box.bottom, p1.x, p1.y, p2.x, p2.y);
  });
}

// The polygon's points with the origin added, or null: nothing to draw,
// or an exception pending.  The caller frees them.
POINT *polygonPoints(HObject *self, HArray *xs, HArray *ys, int32 count) {
  if (xs == nullptr || ys == nullptr) {
    signal("java/lang/NullPointerException");
    return nullptr;
  }
  // Both arrays must hold count elements, because the loop below reads them without further
  // checks.
  if (count > ArrayLength(xs) || count > ArrayLength(ys)) {
    signal("java/lang/IllegalArgumentException");
    return nullptr;
  }
  // Zero and negative counts pass the length test above and end here quietly, with no exception
  // pending.
  if (count <= 0) return nullptr;
  auto *points = static_cast<POINT *>(rt_malloc(static_cast<uint32>(count) * sizeof(POINT)));
  if (points == nullptr) {
    signal("java/lang/OutOfMemoryError");
    return nullptr;
  }
  // The origin is added once here, so the drawing code passes the points to GDI as they are.
  const GraphicsOrigin o = GraphicsOriginOf(self);
  for (int32 i = 0; i < count; ++i)
    points[i] = {device(int64{intAt(xs, i)} + o.x), device(int64{intAt(ys, i)} + o.y)};
  return points;
}

// Polyline through any number of points: pieces of at most a call's worth
// that share their end points, so the chain is drawn as one.
void polylineThrough(HDC dc, const POINT *points, int32 count) {
  // Each step is one less than a full piece, so the last point of one piece starts the next. For
  // 40000 points the first call takes 0 to 32766 and the second takes the 7234 from 32766 on. A
  // single point left over would make no line, so the loop stops at count - 1.
  for (int32 first = 0; first < count - 1; first += kMostPerCall - 1)
    Polyline(dc, points + first, static_cast<INT16>(std::min(count - first, kMostPerCall)));
}

// The outline through the points (open: the system does not close it),
// or the filled polygon.
void drawPolygonFigure(HObject *self, Ink ink, HArray *xs, HArray *ys, int32 count) {
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr) return;
  POINT *points = polygonPoints(self, xs, ys, count);
  // The points are made before the device context is acquired, so bad arrays raise their exception
  // without touching it.
  if (points == nullptr) return;
  {
    // The inner scope releases the device context before the points are freed.
    Drawing drawing(g);
    if (drawing.dc() != 0) {
      // An outline can be cut into pieces that join up, but a filled shape cannot, so a filled
      // polygon uses at most its first 32767 points.
      selectInk(*g, drawing.state(), ink);
      if (ink == Ink::Outline)
        polylineThrough(drawing.dc(), points, count);
      else
        Polygon(drawing.dc(), points, static_cast<INT16>(std::min(count, kMostPerCall)));
    }
  }
  rt_free(points);
}

// ---- Text ---------------------------------------------------------------

// A Java text range as 8-bit characters (a char's low byte, a byte as it
// is) or as UCS-2 (a byte widened without sign), ending at the first zero
// and zero-terminated; null with OutOfMemoryError pending.  Freed with
// rt_free.
template <class Unit>
Unit *textOf(HArray *array, int32 offset, int32 length, bool chars, int32 *textLength) {
  // One unit more than length leaves room for the final zero. The length must already have passed
  // rangeFits; a negative one would make the size wrong.
  auto *text = static_cast<Unit *>(rt_malloc((static_cast<uint32>(length) + 1) * sizeof(Unit)));
  if (text == nullptr) {
    signal("java/lang/OutOfMemoryError");
    return nullptr;
  }
  int32 n = 0;
  for (; n < length; ++n) {
    const Unit c = static_cast<Unit>(unitAt(array, offset + n, chars));
    if (c == 0) break;
    text[n] = c;
  }
  // Here n is at most length, so the zero lands inside the buffer. Callers must go by textLength,
  // which is shorter than the range when a zero ended the text early.
  text[n] = 0;
  *textLength = n;
  return text;
}

// The width of any length of text: measured in pieces whose widths the
// 16-bit extent holds, summed in 32 bits.
int32 measured(HDC dc, const char *text, int32 length) {
  TEXTMETRIC tm = {};
  GetTextMetrics(dc, &tm);
  // Sized so that even a piece made of the widest character fits in 16 bits: with a maximum width
  // of 20, 32767 / 20 = 1638 characters take at most 32760. The inner max prevents a division by
  // zero when the metrics are empty, and the outer one keeps the loop moving.
  const int32 piece = std::max<int32>(1, kMostPerCall / std::max<int32>(1, tm.tmMaxCharWidth));
  int32 width = 0;
  for (int32 at = 0; at < length; at += piece) {
    SIZE extent = {0, 0};
    GetTextExtentPoint(dc, text + at, static_cast<INT16>(std::min(length - at, piece)), &extent);
    // The extent is read as unsigned, so a value above 32767 would still add up as a positive
    // width.
    width += static_cast<uint16>(extent.cx);
  }
  return width;
}

// Runs the drawing with the context's font and colour in its device
// context; 0 when there is none.
template <class Draw>
int32 withFontAndColour(GraphicsContext &g, Draw draw) {
  // The context must have a font when this is called; drawTextRange makes sure of it. Font and
  // colour are selected for each operation because other contexts can share the same device
  // context state.
  Drawing drawing(&g);
  if (drawing.dc() == 0) return 0;
  SelectDcFont(drawing.state(), g.font);
  SetDcTextColour(drawing.state(), g.colour);
  return draw(drawing.dc());
}

// Plain 8-bit text, top-aligned at the ascent above the baseline.
int32 drawPlainText(GraphicsContext &g, GraphicsOrigin o, HArray *array, int32 offset, int32 length,
                    bool chars, int32 x, int32 y) {
  int32 n = 0;
  char *text = textOf<char>(array, offset, length, chars, &n);
  if (text == nullptr) return -1;
  // TextOut takes the top of the text by default, so the ascent is subtracted from the baseline:
  // baseline 100 with ascent 12 draws from 88. The width returned covers the whole text, even when
  // the single TextOut call had to stop at 32767 characters.
  const int32 width = withFontAndColour(g, [&](HDC dc) {
    TextOut(dc, device(int64{x} + o.x), device(int64{y} + o.y - g.font->ascent), text,
            static_cast<INT16>(std::min(n, kMostPerCall)));
    return measured(dc, text, n);
  });
  rt_free(text);
  return width;
}

// The shell's runs, each in the font of its character set, bottom-aligned
// at the descent below the baseline.
int32 drawTextRuns(GraphicsContext &g, GraphicsOrigin o, HArray *array, int32 offset, int32 length,
                   bool chars, int32 x, int32 y) {
  int32 n = 0;
  unicode *text = textOf<unicode>(array, offset, length, chars, &n);
  if (text == nullptr) return -1;
  // The runs are built only once a device context is there, and the text is freed after they are
  // gone. The y passed on is the bottom edge: baseline 100 with descent 3 gives 103.
  const int32 width = withFontAndColour(g, [&](HDC dc) {
    const CompoundString runs(text);
    return DrawRuns(dc, device(int64{x} + o.x), device(int64{y} + o.y + g.font->descent), g.font,
                    runs);
  });
  rt_free(text);
  return width;
}

// Draws a checked range of a char or byte array with its baseline at
// (x, y) and answers its width (-1 when its text could not be made).
int32 drawTextRange(HObject *self, GraphicsContext &g, HArray *array, int32 offset, int32 length,
                    bool chars, int32 x, int32 y) {
  // Without a font nothing is drawn and the width is 0. This also protects the ascent and descent
  // reads in both branches below.
  if (g.font == nullptr) return 0;
  const GraphicsOrigin o = GraphicsOriginOf(self);
  return IntlFunctionsAvailable() ? drawTextRuns(g, o, array, offset, length, chars, x, y)
                                  : drawPlainText(g, o, array, offset, length, chars, x, y);
}

int32 drawArrayText(HObject *self, HArray *array, int32 offset, int32 length, bool chars, int32 x,
                    int32 y) {
  GraphicsContext *g = GraphicsContextOf(self);
  // A missing context or array answers -1 with no exception, while a bad range also raises one.
  if (g == nullptr || array == nullptr) return -1;
  if (!rangeFits(array, offset, length)) {
    signal("java/lang/ArrayIndexOutOfBoundsException");
    return -1;
  }
  return drawTextRange(self, *g, array, offset, length, chars, x, y);
}

int32 drawStringText(HObject *self, Hjava_lang_String *string, int32 x, int32 y) {
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr || string == nullptr) return -1;
  const auto *s = static_cast<Classjava_lang_String *>(string->body);
  // A string is a window of count characters at offset in an array that other strings may share,
  // so its range is checked like a caller's. A range that does not fit answers 0 without an
  // exception.
  if (s->value == nullptr || !rangeFits(s->value, s->offset, s->count)) return 0;
  return drawTextRange(self, *g, s->value, s->offset, s->count, true, x, y);
}

}  // namespace

// ---- The context ----------------------------------------------------------

GraphicsContext::GraphicsContext(HObject *graphics) : NativeObject(graphics) {
  // Ties the new context to its Java object; from here on GraphicsContextOf finds it through
  // pData.
  fieldsOf(graphics)->pData = addressOf(this);
}

GraphicsContext::~GraphicsContext() {
  // Gives back the one reference the context holds on each shared object. The target image is not
  // released, since none was taken for it.
  ReleaseDcReference(dcState);
  ReleaseFontReference(font);
  ReleaseCachedBrush(brush);
  ReleaseCachedPen(pen);
  ReleasePaletteReference(palette);
  // The field is cleared only while it still names this context, so a newer context set on the
  // same Java object stays attached. Once cleared, the natives find null and do nothing.
  if (owner != nullptr && GraphicsContextOf(owner) == this) fieldsOf(owner)->pData = 0;
  owner = nullptr;
}

// Carries the context's raster mode and clip over to a device context. Pen, brush, font and text
// colour are not included; the drawing functions select those themselves.
void GraphicsContext::applyState(HDC dc) {
  SetROP2(dc, rasterMode);
  SetDcClip(this, clip, dcState);
}

GraphicsContext *GraphicsContextOf(HObject *graphics) {
  // Both a null object and a pData of 0 answer null, and that single test is how the natives
  // recognise a context that was never made or is gone.
  return graphics != nullptr ? pointerAt<GraphicsContext>(fieldsOf(graphics)->pData) : nullptr;
}

// The origin lives in the Java object and not in the native context, so it is read afresh for each
// operation.
GraphicsOrigin GraphicsOriginOf(HObject *graphics) {
  const WGraphicsFields *f = fieldsOf(graphics);
  return {f->originX, f->originY};
}

COLORREF ColourOfJavaColor(HObject *color) {
  return JavaColourReference(static_cast<JavaColorFields *>(color->body)->value);
}

GraphicsContext *CreateWindowContext(HObject *graphics, DcOwner *owner) {
  GraphicsContext *g = newContext(graphics);
  if (g == nullptr) return nullptr;
  // Without an owner the context gets a device context state of its own, tied to no client. It is
  // kept without AddDcReference, unlike the state shared with a peer.
  if (owner != nullptr)
    setUpPeerContext(*g, *owner);
  else
    g->dcState = CreateDcState(nullptr);
  return g;
}

GraphicsContext *CreateImageContext(HObject *graphics, ImageBits *image, DcState *imageState,
                                    int32 width, int32 height) {
  GraphicsContext *g = newContext(graphics);
  // Without an image state the context is returned as constructed, with no pen, brush or clip set
  // here.
  if (g == nullptr || imageState == nullptr) return g;
  g->pen = GetCachedPen(kFirstImagePen);
  g->brush = GetCachedBrush(kFirstBrush);
  g->palette = GetScreenPaletteState();
  // The clip starts as the whole image, in image coordinates.
  g->clip = {0, 0, device(width), device(height)};
  g->targetImage = image;
  g->dcState = imageState;
  AddDcReference(imageState);
  return g;
}

namespace {

// imageDraw takes any java.awt.Graphics; only a WGraphics has the fields
// read here.
bool isWGraphics(HObject *graphics) {
  static ClassHandle *wgraphics = nullptr;
  ExecEnv *ee = EE();
  // The class is looked up once and kept. A failed lookup clears its exception, answers false and
  // is tried again on the next call.
  if (wgraphics == nullptr) {
    wgraphics = FindClass(ee, JV_WGRAPHICS, PR_TRUE);
    if (wgraphics == nullptr) {
      exceptionClear(ee);
      return false;
    }
    MakeClassSticky(wgraphics);
  }
  return is_instance_of(graphics, wgraphics, ee);
}

}  // namespace

bool GraphicsDrawTarget(HObject *graphics, ImageDrawTarget *target) {
  // On a false answer target is left unwritten, so callers must look at the result first.
  if (graphics == nullptr || !isWGraphics(graphics)) return false;
  GraphicsContext *g = GraphicsContextOf(graphics);
  if (g == nullptr) return false;
  const GraphicsOrigin o = GraphicsOriginOf(graphics);
  *target = {g->dcState, g, o.x, o.y, g->rasterMode == R2_XORPEN, g->xorColour};
  return true;
}

bool16 CheckGraphicsFieldOffsets(ExecEnv *ee) {
  // fieldsOf lays a C++ struct directly over the Java object's body, so the struct and the class
  // must agree on where each field lies. A field added to WGraphicsFields needs a row here as
  // well.
  static constexpr AwtFieldOffset kRows[] = {
      {JV_WGRAPHICS, "pData", "I", offsetof(WGraphicsFields, pData)},
      {JV_WGRAPHICS, "foreground", "Ljava/awt/Color;", offsetof(WGraphicsFields, foreground)},
      {JV_WGRAPHICS, "font", "Ljava/awt/Font;", offsetof(WGraphicsFields, font)},
      {JV_WGRAPHICS, "originX", "I", offsetof(WGraphicsFields, originX)},
      {JV_WGRAPHICS, "originY", "I", offsetof(WGraphicsFields, originY)},
  };
  return CheckFieldOffsets(ee, kRows, sizeof kRows / sizeof kRows[0]);
}

// ---- Creation and state natives -------------------------------------------

void basis_awt_windows_WGraphics_createFromComponent(HObject *self, HObject *peer) {
  if (self == nullptr || peer == nullptr) return;
  NativePeer *native = nativePeerOf(peer);
  // A null native half is allowed here: CreateWindowContext then makes a context with a state of
  // its own.
  CreateWindowContext(self, native);
}

void basis_awt_windows_WGraphics_createFromGraphics(HObject *self, HObject *other) {
  GraphicsContext *from = GraphicsContextOf(other);
  if (self == nullptr || from == nullptr) return;
  GraphicsContext *g = newContext(self);
  if (g == nullptr) return;
  // The copy shares the device context state, font, pen, brush and palette with the original, but
  // mode, clip and colours are its own, so clipping one does not change the other's stored clip.
  g->dcState = from->dcState;
  g->font = from->font;
  g->brush = from->brush;
  g->pen = from->pen;
  g->palette = from->palette;
  g->targetImage = from->targetImage;
  g->rasterMode = from->rasterMode;
  g->clip = from->clip;
  g->colour = from->colour;
  g->xorColour = from->xorColour;
  // One reference for each shared object copied above, because both contexts will release them
  // when they are destroyed. Leaving one out would free the object while the other context still
  // uses it.
  AddDcReference(g->dcState);
  AddFontReference(g->font);
  AddCacheReference(g->pen);
  AddCacheReference(g->brush);
  AddPaletteReference(g->palette);
}

void basis_awt_windows_WGraphics_imageCreate(HObject *self, HObject *representation) {
  if (self == nullptr || representation == nullptr) return;
  // Without image bits the Java object still gets a bare context, so pData is set, but it has no
  // device context state or target image.
  ImageBits *image = ImageBitsOf(representation);
  if (image != nullptr)
    CreateImageContext(self, image, image->getDcState(), image->width, image->height);
  else
    newContext(self);
}

void basis_awt_windows_WGraphics_pSetFont(HObject *self, HObject *font) {
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr || font == nullptr) return;
  FontEntry *entry = GetFontEntry(font);
  if (entry == nullptr) return;
  // The new reference is taken before the old one is dropped, so setting the same font again
  // cannot let its count reach zero in between. When no entry can be had, the old font stays.
  AddFontReference(entry);
  ReleaseFontReference(g->font);
  g->font = entry;
}

void basis_awt_windows_WGraphics_pSetForeground(HObject *self, HObject *color) {
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr || color == nullptr) return;
  COLORREF c = ColourOfJavaColor(color);
  // In XOR mode the colour stored is the combination with the current XOR colour, just as setMode
  // would have made it.
  if (g->rasterMode == R2_XORPEN) c = xorCombination(*g, c, g->xorColour);
  takeColour(*g, c);
}

void basis_awt_windows_WGraphics_setPaintMode(HObject *self) {
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr || fieldsOf(self)->foreground == nullptr) return;
  // The foreground is taken from the Java field because g->colour may hold an XOR combination,
  // from which drawing in paint mode would get the wrong colour.
  setMode(*g, R2_COPYPEN, ColourOfJavaColor(fieldsOf(self)->foreground), 0);
}

void basis_awt_windows_WGraphics_setXORMode(HObject *self, HObject *color) {
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr || color == nullptr || fieldsOf(self)->foreground == nullptr) return;
  // Starting from the Java foreground keeps a second call from combining a colour that was already
  // combined.
  setMode(*g, R2_XORPEN, ColourOfJavaColor(fieldsOf(self)->foreground), ColourOfJavaColor(color));
}

void basis_awt_windows_WGraphics_clipRect(HObject *self, int32 x, int32 y, int32 width,
                                          int32 height) {
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr) return;
  const GraphicsOrigin o = GraphicsOriginOf(self);
  const INT16 left = device(int64{x} + o.x), top = device(int64{y} + o.y);
  // A width or height of zero or less becomes an empty rectangle, so the clip ends up empty and
  // nothing more is drawn.
  RECT area = {left, top, left, top};
  if (width > 0 && height > 0)
    area = {left, top, device(int64{x} + o.x + width), device(int64{y} + o.y + height)};
  // The clip can only shrink: {0, 0, 100, 100} cut with a 100 by 100 area at (50, 50) leaves {50,
  // 50, 100, 100}. The result goes to the device context state at once.
  IntersectRect(&g->clip, &g->clip, &area);
  SetDcClip(g, g->clip, g->dcState);
}

void basis_awt_windows_WGraphics_getClipRect(HObject *self, HObject *rectangle) {
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr) return;
  if (rectangle == nullptr) {
    SignalError(EE(), "java/lang/NullPointerException", "null clip");
    return;
  }
  const GraphicsOrigin o = GraphicsOriginOf(self);
  auto *r = static_cast<JavaRectangleFields *>(rectangle->body);
  // The clip is kept in device coordinates, so the origin is taken off again: left 12 with origin
  // 10 is reported as 2. Width and height do not depend on the origin.
  r->x = g->clip.left - o.x;
  r->y = g->clip.top - o.y;
  r->width = g->clip.right - g->clip.left;
  r->height = g->clip.bottom - g->clip.top;
}

void basis_awt_windows_WGraphics_dispose(HObject *self) {
  if (GraphicsContext *g = GraphicsContextOf(self)) g->dispose();
}

// ---- Drawing natives ----------------------------------------------------------

void basis_awt_windows_WGraphics_drawLine(HObject *self, int32 x1, int32 y1, int32 x2, int32 y2) {
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr) return;
  const GraphicsOrigin o = GraphicsOriginOf(self);
  Drawing drawing(g);
  if (drawing.dc() == 0) return;
  SelectDcPen(drawing.state(), g->pen);
  // The end point is kept because the second LineTo starts there. For a line from (3, 3) to (3, 3)
  // the first call draws nothing and the second sets the one pixel.
  const INT16 endX = device(int64{x2} + o.x), endY = device(int64{y2} + o.y);
  MoveToEx(drawing.dc(), device(int64{x1} + o.x), device(int64{y1} + o.y), nullptr);
  LineTo(drawing.dc(), endX, endY);
  // LineTo leaves its end point out; one more step draws it.
  LineTo(drawing.dc(), device(int64{endX} + 1), endY);
}

void basis_awt_windows_WGraphics_drawRect(HObject *self, int32 x, int32 y, int32 width,
                                          int32 height) {
  drawFigure(self, Ink::Outline, x, y, width, height, rectangleIn);
}

void basis_awt_windows_WGraphics_fillRect(HObject *self, int32 x, int32 y, int32 width,
                                          int32 height) {
  drawFigure(self, Ink::Filled, x, y, width, height, rectangleIn);
}

void basis_awt_windows_WGraphics_clearRect(HObject *self, int32 x, int32 y, int32 width,
                                           int32 height) {
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr || width <= 0 || height <= 0) return;
  const RECT box = figureBox(GraphicsOriginOf(self), x, y, width, height);
  Drawing drawing(g);
  if (drawing.dc() == 0) return;
  // Paints with the background brush of the device context state and not the current colour; with
  // no such brush nothing is painted.
  if (HBRUSH background = DcBackgroundBrush(drawing.state()))
    FillRect(drawing.dc(), &box, background);
}

void basis_awt_windows_WGraphics_drawRoundRect(HObject *self, int32 x, int32 y, int32 width,
                                               int32 height, int32 arcWidth, int32 arcHeight) {
  drawFigure(self, Ink::Outline, x, y, width, height, roundRectIn(arcWidth, arcHeight));
}

void basis_awt_windows_WGraphics_fillRoundRect(HObject *self, int32 x, int32 y, int32 width,
                                               int32 height, int32 arcWidth, int32 arcHeight) {
  drawFigure(self, Ink::Filled, x, y, width, height, roundRectIn(arcWidth, arcHeight));
}

void basis_awt_windows_WGraphics_drawOval(HObject *self, int32 x, int32 y, int32 width,
                                          int32 height) {
  drawFigure(self, Ink::Outline, x, y, width, height, ellipseIn);
}

void basis_awt_windows_WGraphics_fillOval(HObject *self, int32 x, int32 y, int32 width,
                                          int32 height) {
  drawFigure(self, Ink::Filled, x, y, width, height, ellipseIn);
}

void basis_awt_windows_WGraphics_drawArc(HObject *self, int32 x, int32 y, int32 width, int32 height,
                                         int32 start, int32 extent) {
  // Arc draws only the curve, while fillArc passes Pie, which closes the shape through the centre.
  drawArcFigure(self, Ink::Outline, x, y, width, height, start, extent, Arc);
}

void basis_awt_windows_WGraphics_fillArc(HObject *self, int32 x, int32 y, int32 width, int32 height,
                                         int32 start, int32 extent) {
  drawArcFigure(self, Ink::Filled, x, y, width, height, start, extent, Pie);
}

void basis_awt_windows_WGraphics_drawPolygon(HObject *self, HArray *xs, HArray *ys, int32 count) {
  drawPolygonFigure(self, Ink::Outline, xs, ys, count);
}

void basis_awt_windows_WGraphics_fillPolygon(HObject *self, HArray *xs, HArray *ys, int32 count) {
  drawPolygonFigure(self, Ink::Filled, xs, ys, count);
}

void basis_awt_windows_WGraphics_copyArea(HObject *self, int32 x, int32 y, int32 width,
                                          int32 height, int32 dx, int32 dy) {
  GraphicsContext *g = GraphicsContextOf(self);
  if (g == nullptr || width < 1 || height < 1) return;
  const GraphicsOrigin o = GraphicsOriginOf(self);
  // Right and bottom are excluded here, so there is no + 1 as in figureBox: the area is exactly
  // width by height pixels.
  const RECT source = {device(int64{x} + o.x), device(int64{y} + o.y),
                       device(int64{x} + width + o.x), device(int64{y} + height + o.y)};
  RECT target = source;
  OffsetRect(&target, device(dx), device(dy));
  Drawing drawing(g);
  if (drawing.dc() == 0) return;
  const HDC dc = drawing.dc();
  // In XOR mode the source is combined into the target and the source itself stays as it was, so
  // no part is left to repaint.
  if (g->rasterMode == R2_XORPEN) {
    BitBlt(dc, target.left, target.top, device(width), device(height), dc, source.left, source.top,
           kSourceInvert);
    return;
  }
  // The region must exist before the scroll, because ScrollDC fills in an existing one.
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  RECT updated = {0, 0, 0, 0};
  ScrollDC(dc, device(dx), device(dy), &source, &g->clip, update, &updated);
  RECT uncovered = {0, 0, 0, 0};
  // This is what a plain move uncovers: {0, 0, 100, 50} moved down by 10 leaves {0, 0, 100, 10}.
  // After a diagonal move the rest is L-shaped and SubtractRect keeps the whole source, which is
  // also the bounding box of that L, so the comparison below still works.
  SubtractRect(&uncovered, &source, &target);
  // What the scroll could not copy (hidden or clipped) is painted again.
  const HWND window = DcWindowHandle(drawing.state());
  // When the scroll reports just the expected strip, nothing was lost and no repaint is asked for.
  // The background is not erased, and without a window there is nothing to invalidate.
  if (!EqualRect(&uncovered, &updated) && window != 0) InvalidateRgn(window, update, FALSE);
  // InvalidateRgn does not take the region over, so it is deleted here on both paths.
  DeleteObject(update);
}

void basis_awt_windows_WGraphics_drawString(HObject *self, Hjava_lang_String *string, int32 x,
                                            int32 y) {
  drawStringText(self, string, x, y);
}

int32 basis_awt_windows_WGraphics_drawStringWidth(HObject *self, Hjava_lang_String *string, int32 x,
                                                  int32 y) {
  // The width is 0 when there is no font or device context, and -1 when there is no context or
  // string or the text could not be made.
  return drawStringText(self, string, x, y);
}

void basis_awt_windows_WGraphics_drawChars(HObject *self, HArray *chars, int32 offset, int32 length,
                                           int32 x, int32 y) {
  // The same drawing as drawCharsWidth with the width dropped; a bad range still leaves its
  // exception pending.
  drawArrayText(self, chars, offset, length, true, x, y);
}

int32 basis_awt_windows_WGraphics_drawCharsWidth(HObject *self, HArray *chars, int32 offset,
                                                 int32 length, int32 x, int32 y) {
  return drawArrayText(self, chars, offset, length, true, x, y);
}

void basis_awt_windows_WGraphics_drawBytes(HObject *self, HArray *bytes, int32 offset, int32 length,
                                           int32 x, int32 y) {
  // Passing false makes the elements be read as unsigned bytes, so 0xE9 becomes character 233.
  drawArrayText(self, bytes, offset, length, false, x, y);
}

int32 basis_awt_windows_WGraphics_drawBytesWidth(HObject *self, HArray *bytes, int32 offset,
                                                 int32 length, int32 x, int32 y) {
  return drawArrayText(self, bytes, offset, length, false, x, y);
}
