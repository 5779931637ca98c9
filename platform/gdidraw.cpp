// gdidraw.cpp: lines, figures, polygons and pixels by GDI's pixel rules
// (gdidraw.h), and USER's FillRect and DrawFocusRect.
#include "w16gdi.h"

#include <algorithm>
#include <cstdint>
#include <functional>

using namespace w16gdi;

namespace {

// An inclusive box of device pixels.
struct Box {
  int x0, y0, x1, y1;
  // Bounds are inclusive, so x1 equal to x0 is one pixel wide and {0, 0, -1, -1} is empty.
  bool empty() const { return x1 < x0 || y1 < y0; }
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};

struct Vec {
  // Doubling keeps box centres, which may fall on half pixels, in whole numbers, so the angle
  // tests below need no rounding.
  int64_t x, y;  // doubled device units, y pointing up
};

// What a call draws with: the pen and brush as device values, or none.
struct Paint {
  std::optional<uint32_t> pen;
  std::optional<uint32_t> brush;
};

Paint paintOf(const DC &dc) {
  Paint p;
  if (auto *pen = find<Pen>(dc.pen, Kind::Pen); pen != nullptr && pen->visible())
    p.pen = deviceValue(dc, pen->log.lopnColor);
  if (auto *brush = find<Brush>(dc.brush, Kind::Brush); brush != nullptr && brush->visible())
    p.brush = deviceValue(dc, brush->log.lbColor);
  return p;
}

// The figure's box in device pixels for the corners (l, t, r, b): one pixel
// less each way without a pen.
Box figureBox(Target &t, int l, int top, int r, int b, bool pen) {
  if (r < l) std::swap(l, r);
  if (b < top) std::swap(top, b);
  // The right and bottom corners are exclusive: 0 to 10 gives pixels 0 to 9 with a pen and 0 to 8
  // without. A narrow figure can become empty here, so callers check for that.
  int shrink = pen ? 1 : 2;
  return {t.dx(l), t.dy(top), t.dx(r) - shrink, t.dy(b) - shrink};
}

// Unsigned 128-bit arithmetic for the ellipse test, whose products reach
// 2^66 for the largest boxes 16-bit coordinates allow.
struct Wide {
  uint64_t hi, lo;
  bool operator<=(const Wide &o) const { return hi != o.hi ? hi < o.hi : lo <= o.lo; }
  Wide operator+(const Wide &o) const {
    uint64_t low = lo + o.lo;
    // Unsigned addition wraps, so a low sum smaller than one of its operands means a carry into
    // `hi`.
    return {hi + o.hi + (low < lo ? 1 : 0), low};
  }
};

// Multiplies by 32-bit halves. The middle products straddle both words, and `carry` gathers what
// the low word loses when its own sum wraps.
Wide multiply(uint64_t a, uint64_t b) {
  uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
  uint64_t low = a0 * b0, mid1 = a1 * b0, mid2 = a0 * b1;
  uint64_t carry = ((low >> 32) + (mid1 & 0xFFFFFFFF) + (mid2 & 0xFFFFFFFF)) >> 32;
  return {a1 * b1 + (mid1 >> 32) + (mid2 >> 32) + carry, low + (mid1 << 32) + (mid2 << 32)};
}

// X and Y are doubled offsets from the centre, and the test is X*X*B*B + Y*Y*A*A <= A*A*B*B,
// without division. In a 4 by 4 box at the origin, pixel (0, 0) gives 288 against 256 and is out;
// (1, 0) gives 160 and is in.
bool inEllipse(const Box &e, int x, int y) {
  int64_t X = 2 * static_cast<int64_t>(x) - e.x0 - e.x1, Y = 2 * static_cast<int64_t>(y) - e.y0 - e.y1;
  auto A = static_cast<uint64_t>(e.width()), B = static_cast<uint64_t>(e.height());
  auto X2 = static_cast<uint64_t>(X * X), Y2 = static_cast<uint64_t>(Y * Y);
  return multiply(X2, B * B) + multiply(Y2, A * A) <= multiply(A * A, B * B);
}

// The mask of a figure over its box; drawn as outline (pen) and inside
// (brush).  Only the part of the box the clip shows is visited, and only
// that part, one pixel wider for the outline test, is held, so a figure
// far larger than the surface costs no more than the surface.
class Mask {
 public:
  // `inside` runs here for the held pixels, so whatever it captures must be ready before the mask
  // is built. at() may call it again later, so the captures must also outlive the mask.
  Mask(const Box &box, const RECT &clip, std::function<bool(int, int)> inside)
      : box_(box), inside_(std::move(inside)) {
    visible_ = {std::max<int>(box.x0, clip.left), std::max<int>(box.y0, clip.top),
                std::min<int>(box.x1, clip.right - 1), std::min<int>(box.y1, clip.bottom - 1)};
    if (visible_.empty()) return;
    // The extra pixel on each side lets edge see the figure's true neighbours, so a figure cut by
    // the clip gets no false outline along the cut.
    held_ = {std::max(box.x0, visible_.x0 - 1), std::max(box.y0, visible_.y0 - 1),
             std::min(box.x1, visible_.x1 + 1), std::min(box.y1, visible_.y1 + 1)};
    bits_.resize(static_cast<size_t>(held_.width()) * held_.height());
    for (int y = held_.y0; y <= held_.y1; ++y)
      for (int x = held_.x0; x <= held_.x1; ++x) bits_[index(x, y)] = inside_(x, y);
  }
  bool at(int x, int y) const {
    // The box test must come first: Rectangle's predicate is true everywhere, and its outline
    // exists only because pixels beyond the box count as outside.
    if (x < box_.x0 || x > box_.x1 || y < box_.y0 || y > box_.y1) return false;
    return contains(held_, x, y) ? bits_[index(x, y)] != 0 : inside_(x, y);
  }
  bool edge(int x, int y) const {
    return !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
  }
  template <class Visit>
  void each(Visit visit) const {
    if (visible_.empty()) return;
    for (int y = visible_.y0; y <= visible_.y1; ++y)
      for (int x = visible_.x0; x <= visible_.x1; ++x)
        if (bits_[index(x, y)]) visit(x, y);
  }

 private:
  static bool contains(const Box &b, int x, int y) {
    return !b.empty() && x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
  }
  size_t index(int x, int y) const {
    return static_cast<size_t>(y - held_.y0) * held_.width() + (x - held_.x0);
  }
  Box box_;
  Box visible_{0, 0, -1, -1};
  Box held_{0, 0, -1, -1};
  std::function<bool(int, int)> inside_;
  std::vector<uint8_t> bits_;
};

// Each visible pixel is written at most once, by pen or brush but not both, which matters for
// raster operations that combine with the existing pixel. Without a pen the brush covers the edge
// pixels too.
void drawFigure(Target &t, const Paint &paint, const Mask &mask) {
  INT16 rop = t.dc().rop2;
  mask.each([&](int x, int y) {
    if (paint.pen && mask.edge(x, y)) t.put(x, y, *paint.pen, rop);
    else if (paint.brush) t.put(x, y, *paint.brush, rop);
  });
}

// Angles in [0, 2pi) compared exactly: -1, 0 or 1.
int half(const Vec &v) { return v.y < 0 || (v.y == 0 && v.x < 0) ? 1 : 0; }
int compareAngle(const Vec &a, const Vec &b) {
  // Angles below pi come before the rest; within one half the sign of the cross product gives the
  // order. (1, 0) against (0, 1) has cross 1, so the first is smaller.
  if (half(a) != half(b)) return half(a) < half(b) ? -1 : 1;
  int64_t cross = a.x * b.y - a.y * b.x;
  return cross > 0 ? -1 : cross < 0 ? 1 : 0;
}

// The counter-clockwise sweep from direction `from` to direction `to`.
struct Sweep {
  Vec from, to;
  bool full;
  bool contains(const Vec &v) const {
    if (full || (v.x == 0 && v.y == 0)) return true;
    if (compareAngle(from, to) <= 0)
      return compareAngle(from, v) <= 0 && compareAngle(v, to) <= 0;
    // Here the sweep passes through angle 0, so either condition is enough: from 270 to 90 degrees
    // holds 0 but not 180.
    return compareAngle(from, v) <= 0 || compareAngle(v, to) <= 0;
  }
};

Vec direction(const Box &e, int x, int y) {
  return {2 * x - e.x0 - e.x1, -(2 * static_cast<int64_t>(y) - e.y0 - e.y1)};
}

Sweep sweepOf(Target &t, const Box &e, int xs, int ys, int xe, int ye) {
  Vec from = direction(e, t.dx(xs), t.dy(ys)), to = direction(e, t.dx(xe), t.dy(ye));
  bool degenerate = (from.x == 0 && from.y == 0) || (to.x == 0 && to.y == 0);
  // A zero cross product means the directions are parallel, and a positive dot product rules out
  // opposite ones. Equal directions give the whole turn, as does an end on the centre, which has
  // no direction.
  bool same = from.x * to.y - from.y * to.x == 0 && from.x * to.x + from.y * to.y > 0;
  return {from, to, degenerate || same};
}

bool inRoundRect(const Box &b, int w, int h, int x, int y) {
  w = std::min(w, b.width());
  h = std::min(h, b.height());
  if (w < 2 || h < 2) return true;
  // With x0 = 0 and w = 6 the left corner takes 2x < 5, columns 0 to 2. For an odd w the corner
  // ellipse's middle column belongs to neither side.
  bool left = 2 * x < 2 * b.x0 + w - 1, right = 2 * x > 2 * b.x1 - w + 1;
  bool top = 2 * y < 2 * b.y0 + h - 1, bottom = 2 * y > 2 * b.y1 - h + 1;
  if (!(left || right) || !(top || bottom)) return true;
  Box corner{left ? b.x0 : b.x1 - w + 1, top ? b.y0 : b.y1 - h + 1, 0, 0};
  corner.x1 = corner.x0 + w - 1;
  corner.y1 = corner.y0 + h - 1;
  return inEllipse(corner, x, y);
}

// Device pixels of a chain of lines, each pixel once, ends left out.
std::vector<std::pair<int, int>> chainPixels(Target &t, const POINT *points, int count,
                                             bool closed) {
  std::vector<std::pair<int, int>> pixels;
  int segments = closed ? count : count - 1;
  for (int i = 0; i < segments; ++i) {
    const POINT &a = points[i], &b = points[(i + 1) % count];
    linePoints(t.dx(a.x), t.dy(a.y), t.dx(b.x), t.dy(b.y),
               [&](int x, int y) { pixels.emplace_back(x, y); });
  }
  // Shared vertices and crossing lines would otherwise be drawn twice, and a raster operation such
  // as R2_NOT would undo itself there. Polygon's binary search also needs this order.
  std::sort(pixels.begin(), pixels.end());
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  return pixels;
}

// The edges crossing the row of pixel centres y + 0.5, sorted left to
// right, with their direction (+1 downwards).  An edge that passes exactly
// through a centre does not count for that pixel (it is not left of it).
std::vector<std::pair<double, int>> rowCrossings(const std::vector<Vec> &poly, int y) {
  std::vector<std::pair<double, int>> crossings;
  // Polygon passes vertices with even doubled coordinates, and cy is odd, so a row of centres
  // never meets a vertex and horizontal edges never cross it.
  int64_t cy = 2 * static_cast<int64_t>(y) + 1;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec &a = poly[i], &b = poly[(i + 1) % poly.size()];
    bool down = a.y <= cy && cy < b.y, up = b.y <= cy && cy < a.y;
    if (!down && !up) continue;
    // Exact when the crossing falls on a representable point such as a centre.
    double x = static_cast<double>(a.x) +
               static_cast<double>((cy - a.y) * (b.x - a.x)) / static_cast<double>(b.y - a.y);
    crossings.emplace_back(x, down ? 1 : -1);
  }
  std::sort(crossings.begin(), crossings.end());
  return crossings;
}

// Calls fill(x) for each pixel of row y whose centre the polygon holds.
template <class Fill>
void fillRow(const std::vector<Vec> &poly, int y, int x0, int x1, bool winding, Fill fill) {
  std::vector<std::pair<double, int>> crossings = rowCrossings(poly, y);
  size_t next = 0;
  int count = 0, wind = 0;
  for (int x = x0; x < x1; ++x) {
    double cx = 2.0 * x + 1;
    // Crossings are sorted, so `next` only moves forward along the row. A square from 0 to 4
    // crosses at 0 and 8: pixel 0 has centre 1 and pixel 3 centre 7, both inside, while pixel 4 at
    // 9 is past both.
    for (; next < crossings.size() && crossings[next].first < cx; ++next) {
      ++count;
      wind += crossings[next].second;
    }
    // An area enclosed twice in the same direction has count 2 and wind 2 or -2, so only the
    // winding rule fills it.
    if (winding ? wind != 0 : (count & 1) != 0) fill(x);
  }
}

BOOL figure(HDC hdc, int l, int t, int r, int b,
            const std::function<bool(const Box &, int, int)> &inside) {
  DC *dc = drawingDC(hdc);
  if (dc == nullptr) return FALSE;
  Target target(*dc);
  Paint paint = paintOf(*dc);
  Box box = figureBox(target, l, t, r, b, paint.pen.has_value());
  if (box.empty()) return TRUE;
  drawFigure(target, paint,
             Mask(box, target.clipBox(), [&](int x, int y) { return inside(box, x, y); }));
  return TRUE;
}

}  // namespace

BOOL MoveToEx(HDC hdc, INT16 x, INT16 y, POINT *previous) {
  DC *dc = findDC(hdc);
  if (dc == nullptr) return FALSE;
  if (previous != nullptr) *previous = dc->position;
  dc->position = {x, y};
  return TRUE;
}

DWORD MoveTo(HDC hdc, INT16 x, INT16 y) {
  POINT old{0, 0};
  if (!MoveToEx(hdc, x, y, &old)) return 0;
  return static_cast<DWORD>(MAKELONG(old.x, old.y));
}

BOOL LineTo(HDC hdc, INT16 x, INT16 y) {
  DC *dc = drawingDC(hdc);
  if (dc == nullptr) return FALSE;
  // The old position is copied before it is replaced, and the position moves even when the pen is
  // invisible.
  POINT line[2] = {dc->position, {x, y}};
  dc->position = {x, y};
  return Polyline(hdc, line, 2);
}

BOOL Polyline(HDC hdc, const POINT *points, INT16 count) {
  DC *dc = drawingDC(hdc);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  Target t(*dc);
  Paint paint = paintOf(*dc);
  if (!paint.pen) return TRUE;
  for (const auto &[x, y] : chainPixels(t, points, count, false)) t.put(x, y, *paint.pen, dc->rop2);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT *points, INT16 count) {
  DC *dc = drawingDC(hdc);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  Target t(*dc);
  Paint paint = paintOf(*dc);
  std::vector<std::pair<int, int>> outline;
  // The outline is worked out before filling so that the brush can skip its pixels and each is
  // combined once; without a pen it stays empty and nothing is skipped.
  if (paint.pen) outline = chainPixels(t, points, count, true);
  if (paint.brush) {
    std::vector<Vec> poly;
    int x0 = INT16_MAX, x1 = INT16_MIN, y0 = INT16_MAX, y1 = INT16_MIN;
    for (int i = 0; i < count; ++i) {
      int x = t.dx(points[i].x), y = t.dy(points[i].y);
      poly.push_back({2 * static_cast<int64_t>(x), 2 * static_cast<int64_t>(y)});
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    bool winding = dc->polyFillMode == WINDING;
    RECT clip = t.clipBox();
    // Clipping the columns does not disturb the fill rule, since fillRow still counts the
    // crossings left of x0.
    x0 = std::max<int>(x0, clip.left), x1 = std::min<int>(x1, clip.right);
    y0 = std::max<int>(y0, clip.top), y1 = std::min<int>(y1, clip.bottom);
    for (int y = y0; y < y1; ++y)
      fillRow(poly, y, x0, x1, winding, [&](int x) {
        if (!std::binary_search(outline.begin(), outline.end(), std::make_pair(x, y)))
          t.put(x, y, *paint.brush, dc->rop2);
      });
  }
  for (const auto &[x, y] : outline) t.put(x, y, *paint.pen, dc->rop2);
  return TRUE;
}

BOOL Rectangle(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom) {
  return figure(hdc, left, top, right, bottom, [](const Box &, int, int) { return true; });
}

BOOL RoundRect(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom, INT16 width,
               INT16 height) {
  return figure(hdc, left, top, right, bottom, [&](const Box &b, int x, int y) {
    return inRoundRect(b, width, height, x, y);
  });
}

BOOL Ellipse(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom) {
  return figure(hdc, left, top, right, bottom, inEllipse);
}

BOOL Pie(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom, INT16 xStart, INT16 yStart,
         INT16 xEnd, INT16 yEnd) {
  DC *dc = drawingDC(hdc);
  if (dc == nullptr) return FALSE;
  Target t(*dc);
  std::optional<Sweep> sweep;  // made once the figure's box is known
  return figure(hdc, left, top, right, bottom, [&](const Box &b, int x, int y) {
    // figure passes the same box on each call, so one sweep serves every pixel.
    if (!sweep) sweep = sweepOf(t, b, xStart, yStart, xEnd, yEnd);
    // The two straight cuts are part of this mask's boundary, so the pen outlines them too, unlike
    // in Arc.
    return inEllipse(b, x, y) && sweep->contains(direction(b, x, y));
  });
}

BOOL Arc(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom, INT16 xStart, INT16 yStart,
         INT16 xEnd, INT16 yEnd) {
  DC *dc = drawingDC(hdc);
  if (dc == nullptr) return FALSE;
  Target t(*dc);
  Paint paint = paintOf(*dc);
  if (!paint.pen) return TRUE;
  Box box = figureBox(t, left, top, right, bottom, true);
  if (box.empty()) return TRUE;
  Sweep sweep = sweepOf(t, box, xStart, yStart, xEnd, yEnd);
  // The mask holds the whole ellipse and the sweep is applied only while drawing; testing the
  // sweep inside the mask would make the straight cuts count as edges.
  Mask ellipse(box, t.clipBox(), [&](int x, int y) { return inEllipse(box, x, y); });
  ellipse.each([&](int x, int y) {
    if (ellipse.edge(x, y) && sweep.contains(direction(box, x, y)))
      t.put(x, y, *paint.pen, dc->rop2);
  });
  return TRUE;
}

COLORREF SetPixel(HDC hdc, INT16 x, INT16 y, COLORREF color) {
  DC *dc = drawingDC(hdc);
  if (dc == nullptr) return CLR_INVALID;
  Target t(*dc);
  if (!t.inClip(t.dx(x), t.dy(y))) return CLR_INVALID;
  uint32_t value = deviceValue(*dc, color);
  t.put(t.dx(x), t.dy(y), value);
  // Reports the colour the surface really shows, which can differ from the one asked for on 1-, 4-
  // and 8-bit surfaces.
  return rgbToColorref(shownRGB(dc->surface->bitsPixel, value));
}

COLORREF GetPixel(HDC hdc, INT16 x, INT16 y) {
  DC *dc = drawingDC(hdc);
  if (dc == nullptr) return CLR_INVALID;
  Target t(*dc);
  if (!t.inClip(t.dx(x), t.dy(y))) return CLR_INVALID;
  return rgbToColorref(shownRGB(dc->surface->bitsPixel, t.surface().at(t.dx(x), t.dy(y))));
}

INT16 FillRect(HDC hdc, const RECT *rect, HBRUSH brush) {
  DC *dc = drawingDC(hdc);
  auto *b = find<Brush>(brush, Kind::Brush);
  if (dc == nullptr || rect == nullptr || b == nullptr) return 0;
  if (!b->visible()) return 1;
  Target t(*dc);
  t.fill(t.dx(rect->left), t.dy(rect->top), t.dx(rect->right), t.dy(rect->bottom),
         deviceValue(*dc, b->log.lbColor));
  return 1;
}

void DrawFocusRect(HDC hdc, const RECT *rect) {
  DC *dc = drawingDC(hdc);
  if (dc == nullptr || rect == nullptr || IsRectEmpty(rect)) return;
  Target t(*dc);
  Box b{t.dx(rect->left), t.dy(rect->top), t.dx(rect->right) - 1, t.dy(rect->bottom) - 1};
  Mask frame(b, t.clipBox(), [](int, int) { return true; });
  frame.each([&](int x, int y) {
    // Alternate frame pixels, chosen by device position, are inverted, so drawing the same
    // rectangle again under the same clip restores them. The value 0 plays no part under R2_NOT.
    if (frame.edge(x, y) && (x + y) % 2 == 0) t.put(x, y, 0, R2_NOT);
  });
}
