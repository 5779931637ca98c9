// gdirgn.cpp: banded regions, clip regions and USER's rectangle calls.
#include "w16gdi.h"

#include <algorithm>

using namespace w16gdi;

namespace {

using Spans = std::vector<std::pair<int, int>>;  // half-open [first, second), sorted

// The spans of a banded list on the rows [top, bottom) of one of its bands
// (every rectangle either covers those rows whole or misses them).
Spans spansAt(const Rects &rects, int top) {
  // A band's rectangles are stored left to right, so the spans come out sorted. Testing the band's
  // first row is enough for all its rows.
  Spans s;
  for (const RECT &r : rects)
    if (r.top <= top && top < r.bottom) s.emplace_back(r.left, r.right);
  return s;
}

bool keep(int mode, bool inA, bool inB) {
  switch (mode) {
    case RGN_AND: return inA && inB;
    case RGN_OR: return inA || inB;
    case RGN_XOR: return inA != inB;
    case RGN_DIFF: return inA && !inB;
    default: return inA;
  }
}

bool covers(const Spans &s, int x) {
  for (const auto &span : s)
    if (span.first <= x && x < span.second) return true;
  return false;
}

// Combines the spans of one band, walking the sorted edges of both.
Spans combineSpans(const Spans &a, const Spans &b, int mode) {
  // Between two neighbouring edges neither list changes, so testing the left edge decides the
  // whole stretch. With a = [0,10) and b = [5,15) the edges are 0, 5, 10, 15: RGN_XOR keeps [0,5)
  // and [10,15), RGN_AND keeps [5,10).
  std::vector<int> edges;
  for (const auto &s : a) edges.insert(edges.end(), {s.first, s.second});
  for (const auto &s : b) edges.insert(edges.end(), {s.first, s.second});
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  Spans out;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    if (!keep(mode, covers(a, edges[i]), covers(b, edges[i]))) continue;
    // A kept stretch that starts where the last one ended extends it, so RGN_OR of those two gives
    // one span [0,15) and not three.
    if (!out.empty() && out.back().second == edges[i]) out.back().second = edges[i + 1];
    else out.emplace_back(edges[i], edges[i + 1]);
  }
  return out;
}

// Bands must arrive from top to bottom. A band with no spans adds nothing, which leaves a gap that
// later bands can't grow across, since their top no longer meets the last bottom.
void appendBand(Rects &out, int top, int bottom, const Spans &spans) {
  if (spans.empty()) return;
  // Grow the band above when it has the same spans and touches this one.
  size_t start = out.size();
  // Walks back to the first rectangle of the last band, whose members share one top and bottom.
  while (start > 0 && out[start - 1].bottom == out[out.size() - 1].bottom &&
         out[start - 1].top == out[out.size() - 1].top)
    --start;
  if (!out.empty() && out.back().bottom == top && out.size() - start == spans.size()) {
    bool same = true;
    for (size_t i = 0; i < spans.size(); ++i)
      same = same && out[start + i].left == spans[i].first && out[start + i].right == spans[i].second;
    if (same) {
      // Growing instead of adding keeps one list for one area: (0,0,10,5) joined with (0,5,10,9)
      // becomes the single (0,0,10,9). regionType and EqualRgn count on this.
      for (size_t i = start; i < out.size(); ++i) out[i].bottom = static_cast<INT16>(bottom);
      return;
    }
  }
  for (const auto &s : spans)
    out.push_back({static_cast<INT16>(s.first), static_cast<INT16>(top),
                   static_cast<INT16>(s.second), static_cast<INT16>(bottom)});
}

Region *region(HRGN h) { return find<Region>(h, Kind::Region); }

bool empty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

namespace w16gdi {

Rects rectRegion(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return {};
  return {{static_cast<INT16>(left), static_cast<INT16>(top), static_cast<INT16>(right),
           static_cast<INT16>(bottom)}};
}

// Both lists must be banded. Their tops and bottoms cut the plane into rows where neither changes,
// which leaves combineSpans a one-dimensional problem for each row. (0,0,10,10) less (5,5,15,15)
// gives rows 0, 5, 10, 15: [0,10) on 0 to 5, [0,5) on 5 to 10, and nothing below.
Rects combine(const Rects &a, const Rects &b, int mode) {
  std::vector<int> rows;
  for (const Rects *list : {&a, &b})
    for (const RECT &r : *list) rows.insert(rows.end(), {r.top, r.bottom});
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  Rects out;
  for (size_t i = 0; i + 1 < rows.size(); ++i)
    appendBand(out, rows[i], rows[i + 1],
               combineSpans(spansAt(a, rows[i]), spansAt(b, rows[i]), mode));
  return out;
}

Rects offsetRects(const Rects &rects, int dx, int dy) {
  Rects out = rects;
  for (RECT &r : out) OffsetRect(&r, static_cast<INT16>(dx), static_cast<INT16>(dy));
  return out;
}

INT16 regionType(const Rects &rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT boundingBox(const Rects &rects) {
  if (rects.empty()) return {0, 0, 0, 0};
  RECT box = rects.front();
  for (const RECT &r : rects) UnionRect(&box, &box, &r);
  return box;
}

}  // namespace w16gdi

HRGN CreateRectRgn(INT16 left, INT16 top, INT16 right, INT16 bottom) {
  // An empty rectangle still makes an object with an empty list, which CombineRgn can take as its
  // destination.
  auto r = std::make_unique<Region>();
  r->rects = rectRegion(left, top, right, bottom);
  return addObject(std::move(r));
}

HRGN CreateRectRgnIndirect(const RECT *rect) {
  return rect != nullptr ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

void SetRectRgn(HRGN h, INT16 left, INT16 top, INT16 right, INT16 bottom) {
  if (Region *r = region(h)) r->rects = rectRegion(left, top, right, bottom);
}

INT16 CombineRgn(HRGN dest, HRGN a, HRGN b, INT16 mode) {
  Region *d = region(dest), *ra = region(a), *rb = region(b);
  // The destination must be an existing region. Only RGN_COPY does without b, so that handle is
  // checked later.
  if (d == nullptr || ra == nullptr || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->rects = ra->rects;
  } else {
    if (rb == nullptr) return ERROR;
    // The result is built apart from its inputs, so the destination may also be either source.
    d->rects = combine(ra->rects, rb->rects, mode);
  }
  return regionType(d->rects);
}

INT16 OffsetRgn(HRGN h, INT16 dx, INT16 dy) {
  Region *r = region(h);
  if (r == nullptr) return ERROR;
  r->rects = offsetRects(r->rects, dx, dy);
  return regionType(r->rects);
}

INT16 GetRgnBox(HRGN h, RECT *box) {
  Region *r = region(h);
  if (r == nullptr) return ERROR;
  if (box != nullptr) *box = boundingBox(r->rects);
  return regionType(r->rects);
}

BOOL PtInRegion(HRGN h, INT16 x, INT16 y) {
  Region *r = region(h);
  if (r == nullptr) return FALSE;
  for (const RECT &rect : r->rects)
    if (PtInRect(&rect, POINT{x, y})) return TRUE;
  return FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region *ra = region(a), *rb = region(b);
  if (ra == nullptr || rb == nullptr) return FALSE;
  // Comparing lists stands for comparing areas because combine stores an area in one form,
  // whatever the order it was built in. Two empty regions are equal.
  return std::equal(ra->rects.begin(), ra->rects.end(), rb->rects.begin(), rb->rects.end(),
                    [](const RECT &x, const RECT &y) { return EqualRect(&x, &y); });
}

INT16 SelectClipRgn(HDC hdc, HRGN h) {
  DC *dc = findDC(hdc);
  if (dc == nullptr) return ERROR;
  // Handle 0 takes the clip away, whereas a region with no rectangles is a clip that is set and
  // empty.
  if (h == 0) {
    dc->clip.reset();
    return SIMPLEREGION;
  }
  Region *r = region(h);
  if (r == nullptr) return ERROR;
  // The clip is a copy, so the region can be changed or deleted afterwards without touching it.
  dc->clip = r->rects;
  return regionType(r->rects);
}

INT16 GetClipBox(HDC hdc, RECT *box) {
  DC *dc = findDC(hdc);
  if (dc == nullptr) return ERROR;
  Target t(*dc);
  Rects area = dc->drawing ? t.clipRects() : rectRegion(0, 0, dc->surface->width, dc->surface->height);
  // The area is in surface coordinates, and taking off the origin puts it in the context's own.
  // With the origin at (100,50), (100,50,300,200) is reported as (0,0,200,150).
  area = offsetRects(area, -dc->origin.x, -dc->origin.y);
  if (box != nullptr) *box = boundingBox(area);
  return regionType(area);
}

void SetRect(RECT *rect, INT16 left, INT16 top, INT16 right, INT16 bottom) {
  if (rect != nullptr) *rect = {left, top, right, bottom};
}

void SetRectEmpty(RECT *rect) { SetRect(rect, 0, 0, 0, 0); }

BOOL IsRectEmpty(const RECT *rect) { return rect == nullptr || empty(*rect) ? TRUE : FALSE; }

void OffsetRect(RECT *rect, INT16 dx, INT16 dy) {
  if (rect == nullptr) return;
  rect->left = static_cast<INT16>(rect->left + dx);
  rect->right = static_cast<INT16>(rect->right + dx);
  rect->top = static_cast<INT16>(rect->top + dy);
  rect->bottom = static_cast<INT16>(rect->bottom + dy);
}

// Negative amounts shrink, and the edges may cross: 0 to 10 with dx = -6 becomes 6 to 4, which
// IsRectEmpty calls empty.
void InflateRect(RECT *rect, INT16 dx, INT16 dy) {
  if (rect == nullptr) return;
  rect->left = static_cast<INT16>(rect->left - dx);
  rect->right = static_cast<INT16>(rect->right + dx);
  rect->top = static_cast<INT16>(rect->top - dy);
  rect->bottom = static_cast<INT16>(rect->bottom + dy);
}

BOOL PtInRect(const RECT *rect, POINT p) {
  return rect != nullptr && p.x >= rect->left && p.x < rect->right && p.y >= rect->top &&
                 p.y < rect->bottom
             ? TRUE
             : FALSE;
}

BOOL EqualRect(const RECT *a, const RECT *b) {
  return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top &&
                 a->right == b->right && a->bottom == b->bottom
             ? TRUE
             : FALSE;
}

BOOL IntersectRect(RECT *dest, const RECT *a, const RECT *b) {
  if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (empty(*a) || empty(*b) || empty(r)) r = {0, 0, 0, 0};
  *dest = r;
  return IsRectEmpty(&r) ? FALSE : TRUE;
}

BOOL UnionRect(RECT *dest, const RECT *a, const RECT *b) {
  if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
  // An empty rectangle is left out, so that (0,0,0,0) joined with (50,50,60,60) doesn't stretch to
  // the origin.
  RECT r;
  if (empty(*a) && empty(*b)) r = {0, 0, 0, 0};
  else if (empty(*a)) r = *b;
  else if (empty(*b)) r = *a;
  else
    r = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
         std::max(a->bottom, b->bottom)};
  *dest = r;
  return IsRectEmpty(&r) ? FALSE : TRUE;
}

BOOL SubtractRect(RECT *dest, const RECT *a, const RECT *b) {
  if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
  // What is left is a rectangle only when b cuts a full side off a. (0,0,10,10) less (0,0,10,4) is
  // (0,4,10,10); less (0,3,10,6), a strip through the middle, it comes back whole.
  RECT r = *a;
  RECT common;
  if (!empty(*a) && IntersectRect(&common, a, b)) {
    bool fullWidth = common.left == a->left && common.right == a->right;
    bool fullHeight = common.top == a->top && common.bottom == a->bottom;
    if (fullWidth && fullHeight) r = {0, 0, 0, 0};
    else if (fullWidth && common.top == a->top) r.top = common.bottom;
    else if (fullWidth && common.bottom == a->bottom) r.bottom = common.top;
    else if (fullHeight && common.left == a->left) r.left = common.right;
    else if (fullHeight && common.right == a->right) r.right = common.left;
  }
  if (empty(r)) r = {0, 0, 0, 0};
  *dest = r;
  return IsRectEmpty(&r) ? FALSE : TRUE;
}
