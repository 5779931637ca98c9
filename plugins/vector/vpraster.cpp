// vpraster.cpp: the rasterizer's pass, crossings, fill stack and coverage.
#include "vpraster.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "vpmem.h"

namespace vp {

uint16_t SquareTable[258];

namespace {

bool gTablesBuilt = false;

constexpr int kChunk = 256;  // pixels composited at a time
constexpr int kMaxVisible = 255;

// ---- Edges ----

int32_t RoundLine(int32_t x) { return WrapAdd(x, 0x8000) >> 16; }
// Rounds half up by adding the top fraction bit after the shift, so the addition cannot overflow:
// 0x18000 (1.5) gives 1 + 1 = 2.
int32_t RoundCurve(int32_t x) { return (x >> 16) + ((x >> 15) & 1); }

void StepLine(ActiveEdge &e, int32_t row) {
  (void)row;
  e.x = WrapAdd(e.x, e.dx);
  e.pixelX = RoundLine(e.x);
}

// The position moves by the current difference before that difference is updated; swapping the two
// would apply the second difference one step early. Differences carry 8 more fraction bits than x
// and y, hence the shifts.
void StepCurveOnce(ActiveEdge &e) {
  e.y = WrapAdd(e.y, e.dy >> 8);
  e.dy = WrapAdd(e.dy, e.ddy);
  e.x = WrapAdd(e.x, e.dx >> 8);
  e.dx = WrapAdd(e.dx, e.ddx);
  --e.remaining;
}

void StepCurve(ActiveEdge &e, int32_t row) {
  // Steps follow the curve's parameter, not rows, so one row may take several steps or none. The
  // test on remaining ends the loop even when truncated differences leave y short of the row.
  int32_t target = WrapShl(row, 16);
  while (e.y < target && e.remaining >= 0) StepCurveOnce(e);
  e.pixelX = RoundCurve(e.x);
}

// As StepCurve, and the row's x interpolated on the last step's chord.
void StepCurveExact(ActiveEdge &e, int32_t row) {
  int32_t target = WrapShl(row, 16);
  int32_t xBefore = e.x;
  int32_t yBefore = e.y;
  while (e.y < target && e.remaining >= 0) {
    xBefore = e.x;
    yBefore = e.y;
    StepCurveOnce(e);
  }
  int32_t x = e.x;
  // With no change in y there is no chord to interpolate on, and the division below would be by
  // zero.
  if (e.y != yBefore) {
    // The target lies at or above the y reached, so this is a step back along the chord. From (10,
    // 4.5) to (14, 5.5) with the row at 5, back is -0.5 * 4 = -2 and x becomes 12. Only pixelX
    // takes the result; e.x stays on the curve for the next step.
    int32_t back = FixedMul(WrapSub(target, e.y), WrapSub(e.x, xBefore), 16);
    x = WrapAdd(x, FixedDiv(back, WrapSub(e.y, yBefore), 16));
  }
  e.pixelX = RoundCurve(x);
}

void CrossTwoSided(Rasterizer &r, ActiveEdge &e);
void CrossOneSided(Rasterizer &r, ActiveEdge &e);
void CrossWinding(Rasterizer &r, ActiveEdge &e);

void EdgeSetup(const RasterEdge &edge, int32_t y, bool exact, ActiveEdge &e) {
  // A straight edge leaves the curve's fields unset, as StepLine uses only x and dx.
  if (edge.straight) {
    // Relies on y0 < y1, as a flat edge would divide by zero. An edge from (10, 0) to (14, 8) has
    // slope 0x8000, so at row 3 x is 11.5 and pixelX 12.
    int32_t slope = WrapShl(edge.x1 - edge.x0, 16) / (edge.y1 - edge.y0);
    e.dx = slope;
    e.x = edge.x0 * 65536;
    // An edge that starts above the clip is moved to the first scanned row in one multiplication.
    if (y != edge.y0) e.x = WrapAdd(e.x, WrapMul(slope, y - edge.y0));
    e.pixelX = RoundLine(e.x);
    e.step = StepLine;
  } else {
    int32_t ax = edge.x0 - 2 * edge.cx + edge.x1, bx = 2 * (edge.cx - edge.x0);
    int32_t ay = edge.y0 - 2 * edge.cy + edge.y1, by = 2 * (edge.cy - edge.y0);
    // Two parameter steps per row of height. For 4 rows n is 8, dt is 0x200000 (1/8 with 24
    // fraction bits) and dt2 is 0x40000 (1/64).
    int32_t n = 2 * (edge.y1 - edge.y0);
    int32_t dt = 0x1000000 / n;
    int32_t dt2 = FixedMul(dt, dt, 24);
    // The first step of B t + A t^2 is B dt + A dt^2: without its second
    // term every step runs ahead and the curve misses its end by A / n.
    e.dx = WrapAdd(WrapMul(dt, bx), WrapMul(dt2, ax));
    e.ddx = WrapMul(2 * dt2, ax);
    e.dy = WrapAdd(WrapMul(dt, by), WrapMul(dt2, ay));
    e.ddy = WrapMul(2 * dt2, ay);
    e.x = edge.x0 * 65536;
    e.y = edge.y0 * 65536;
    e.pixelX = edge.x0;
    e.remaining = n;
    e.step = exact ? StepCurveExact : StepCurve;
    // A curve that starts above the clip has to be stepped down to row y, for its differences must
    // be advanced as well.
    if (edge.y0 < y) e.step(e, y);
  }
  e.endRow = edge.y1;
  e.leftFill = edge.leftFill;
  e.rightFill = edge.rightFill;
  e.direction = edge.direction;
  e.cross = edge.rule == kCrossOneSided  ? CrossOneSided
            : edge.rule == kCrossWinding ? CrossWinding
                                         : CrossTwoSided;
}

// Links e into the active list near the last insertion, by x.
void ActiveInsert(Rasterizer &r, ActiveEdge *e) {
  // Edges of one bucket often lie close together, so the search starts at the last one inserted
  // and walks either way. The list may be slightly out of order here, because the edges have been
  // stepped since the last sort; SortActiveEdges runs after all insertions.
  ActiveEdge *at = r.lastInserted != nullptr ? r.lastInserted : r.active;
  r.lastInserted = e;
  if (at == nullptr) {
    e->next = e->previous = nullptr;
    r.active = e;
    return;
  }
  while (at->next != nullptr && at->next->pixelX < e->pixelX) at = at->next;
  while (at != nullptr && at->pixelX > e->pixelX) at = at->previous;
  // The empty list has been dealt with above, so r.active is not null here.
  if (at == nullptr) {  // before the head
    e->previous = nullptr;
    e->next = r.active;
    r.active->previous = e;
    r.active = e;
    return;
  }
  e->previous = at;
  e->next = at->next;
  if (at->next != nullptr) at->next->previous = e;
  at->next = e;
}

void ActiveUnlink(Rasterizer &r, ActiveEdge *e) {
  if (e->previous != nullptr)
    e->previous->next = e->next;
  else
    r.active = e->next;
  if (e->next != nullptr) e->next->previous = e->previous;
  // The edge goes back to the pool next, so the insertion hint must not keep pointing at it.
  if (r.lastInserted == e) r.lastInserted = nullptr;
}

// Swaps a with its successor b.
void ActiveSwap(Rasterizer &r, ActiveEdge *a, ActiveEdge *b) {
  ActiveEdge *before = a->previous;
  ActiveEdge *after = b->next;
  if (before != nullptr)
    before->next = b;
  else
    r.active = b;
  b->previous = before;
  b->next = a;
  a->previous = b;
  a->next = after;
  if (after != nullptr) after->previous = a;
}

// A bubble sort, cheap because the order changes little from one row to the next. After a swap e
// stays the same edge with a new successor, so it can travel far right in one pass. Equal x values
// are not swapped, which lets the loop end.
void SortActiveEdges(Rasterizer &r) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (ActiveEdge *e = r.active; e != nullptr && e->next != nullptr;) {
      ActiveEdge *n = e->next;
      if (n->pixelX < e->pixelX) {
        ActiveSwap(r, e, n);
        swapped = true;
      } else {
        e = n;
      }
    }
  }
}

void AddEdgesForRow(Rasterizer &r, int32_t y) {
  uint32_t index = static_cast<uint32_t>(y - r.ymin);
  // With no bucket array the capacity is 0, so every row ends here and no edge becomes active.
  if (index >= r.bucketCapacity) return;
  // The hint is dropped for each row, so the first insertion searches from the head of the list.
  r.lastInserted = nullptr;
  for (RasterEdge *edge = r.buckets[index]; edge != nullptr; edge = edge->nextInRow) {
    ActiveEdge *e = TakeActiveEdge(r);
    // When the pool is exhausted the rest of this row's edges are left out of the pass.
    if (e == nullptr) return;
    // Exact interpolation is used only without anti-aliasing, where a row is a whole pixel high.
    EdgeSetup(*edge, y, r.antialias == 0, *e);
    ActiveInsert(r, e);
  }
}

// ---- Visibility and painting ----

bool Visible(const FillLayer &f) {
  if (f.clip == nullptr) return true;
  // A clipping layer has a non-null chain of its own, at least kClipChainEnd, so it gets past the
  // first test and is turned away here.
  if (f.kind == kFillClip) return false;
  // kClipChainEnd is a marker and not a real layer, so it must be compared before c is read. Every
  // layer on the chain has to be active.
  for (const FillLayer *c = f.clip; c != kClipChainEnd && c != nullptr; c = c->clip)
    if (c->state == 0) return false;
  return true;
}

// A clipped fill does not count even when opaque, since its clipping layer may end before the fill
// does.
bool CoversAll(const FillLayer &f) {
  return !f.transparent && f.clip == nullptr && f.kind != kFillClip;
}

// The visible fills from the top, up to the first opaque one; at most max,
// further ones overwriting the last slot.
int CollectVisible(const Rasterizer &r, FillLayer **out, int max) {
  int n = 0;
  for (FillLayer *f = r.stack; f != nullptr; f = f->stackNext) {
    if (!Visible(*f)) continue;
    // When the slots run out the last one takes the lowest fill found so far, so an opaque fill at
    // the bottom still reaches the compositor.
    out[n < max ? n++ : max - 1] = f;
    if (!f->transparent) break;
  }
  return n;
}

// The last sampled pixel is remembered in the fill, so sub-rows that share a fill at one pixel
// sample it once. Solid fills have no sampler and return their colour directly.
WideColor FillColorAt(FillLayer &f, int32_t x, int32_t y) {
  if (f.sample != nullptr &&
      (f.sampleX != static_cast<int16_t>(x) || f.sampleY != static_cast<int16_t>(y))) {
    f.sample(f, x, y);
    f.sampleX = static_cast<int16_t>(x);
    f.sampleY = static_cast<int16_t>(y);
  }
  return f.color;
}

// Paints [x0, x1) of the current row from the fills, top first.
void CompositeSpan(Rasterizer &r, int32_t x0, int32_t x1, FillLayer **fills, int count) {
  // The span is handled in pieces that fit this buffer: 600 pixels go as 256, 256 and 88. The
  // count must be at least 1, because the bottom fill is read unconditionally.
  WideColor buffer[kChunk];
  while (x0 < x1) {
    int32_t end = std::min(x1, x0 + kChunk);
    int32_t n = end - x0;
    int next = count - 1;  // the bottom fill still to draw
    FillLayer &bottom = *fills[next];
    // A transparent bottom fill means no opaque one lies under the span, so the buffer starts from
    // r.read and the fill itself is blended in the last loop.
    if (bottom.transparent) {
      r.read(r.pixels, x0, end, buffer);
    } else if (bottom.specialMode != 0) {
      bottom.blend(bottom, x0, end, buffer);
      if (bottom.special != nullptr) bottom.special(bottom, x0, end, buffer);
      --next;
    } else if (bottom.kind == kFillSolid) {
      WideColor c = bottom.color;
      --next;
      // Solid fills directly above a solid bottom are folded into one colour before the buffer is
      // filled, saving a pass over the pixels for each. The first fill of another kind, or with a
      // special mode, ends the folding.
      while (next >= 0 && fills[next]->kind == kFillSolid && fills[next]->specialMode == 0) {
        BlendOver(fills[next]->color, c);
        --next;
      }
      std::fill(buffer, buffer + n, c);
    }
    // An opaque bitmap or gradient at the bottom has not been drawn yet; it comes first here and
    // writes the buffer that the others blend over.
    for (; next >= 0; --next) fills[next]->blend(*fills[next], x0, end, buffer);
    r.store(r.pixels, x0, end, buffer);
    x0 = end;
  }
}

void PaintSpan(Rasterizer &r, int32_t x0, int32_t x1, FillLayer **fills, int count) {
  // A single opaque fill needs nothing from the surface or from other fills, so it skips the
  // buffer.
  if (count == 1 && !fills[0]->transparent)
    fills[0]->direct(*fills[0], x0, x1);
  else
    CompositeSpan(r, x0, x1, fills, count);
}

// ---- Coverage runs ----

void RunInit(CoverageRun &run, int32_t x0, int32_t x1) {
  // The counts and fills arrays are left unset; only their first rows entries are ever meaningful.
  run.x0 = x0;
  run.x1 = x1;
  run.next = nullptr;
  run.rows = 0;
  run.kinds = 0;
  run.rowsIdentical = 1;
  run.transparentSeen = 0;
}

// Splits run at x; the new run, after it, starts there.  Null when the pool
// is exhausted (the rest of the sub-row is then not recorded).
CoverageRun *SplitRun(Rasterizer &r, CoverageRun &run, int32_t x) {
  CoverageRun *split = TakeCoverageRun(r);
  if (split == nullptr) {
    // A null cursor makes PaintTo record nothing more until the next sub-row resets it.
    r.runCursor = nullptr;
    return nullptr;
  }
  std::memcpy(split, &run, offsetof(CoverageRun, fills));
  // Only the used part of the fill table is copied. CollectVisible stops at the first opaque fill,
  // so a row with no transparent fill holds a single pointer.
  for (int k = 0; k < run.rows; ++k) {
    int copied = run.transparentSeen ? run.counts[k] : std::min<int>(run.counts[k], 1);
    std::memcpy(split->fills[k], run.fills[k], copied * sizeof(FillLayer *));
  }
  split->x0 = x;
  run.x1 = x;
  split->next = run.next;
  run.next = split;
  return split;
}

void RecordRow(CoverageRun &run, FillLayer **fills, int count) {
  // Empty sub-rows are not recorded, so rows counts the covered ones, not the sub-row reached.
  // That count later gives the vertical coverage.
  if (count == 0 || run.rows >= 4) return;
  int k = run.rows++;
  run.counts[k] = static_cast<uint8_t>(count);
  for (int i = 0; i < count; ++i) {
    run.fills[k][i] = fills[i];
    run.kinds |= fills[i]->kind;
    if (fills[i]->transparent) run.transparentSeen = 1;
  }
  // Comparing with the first row is enough: if each later row equals it, all are equal.
  if (k > 0 && (count != run.counts[0] || !std::equal(fills, fills + count, run.fills[0])))
    run.rowsIdentical = 0;
}

void RecordSpan(Rasterizer &r, int32_t x0, int32_t x1) {
  FillLayer *fills[kRunFills];
  int count = CollectVisible(r, fills, kRunFills);
  if (count == 0) return;
  CoverageRun *run = r.runCursor;
  while (run != nullptr && run->x1 <= x0) run = run->next;
  // Run borders are made to match the span. Laying [8, 20) on a run [0, 40) splits at 8 and then
  // at 20; the middle run records the row and the cursor ends on [20, 40).
  if (run != nullptr && run->x0 < x0) run = SplitRun(r, *run, x0);
  while (run != nullptr && run->x0 < x1) {
    if (run->x1 > x1 && SplitRun(r, *run, x1) == nullptr) return;
    RecordRow(*run, fills, count);
    run = run->next;
  }
  // Crossings come from left to right, so the next span of this sub-row can start its search here.
  r.runCursor = run;
}

void PaintTo(Rasterizer &r, int32_t x) {
  int32_t x0 = r.lastX;
  // The crossing is noted even with an empty stack, so that the next span starts at the edge that
  // opens it.
  r.lastX = x;
  if (r.stack == nullptr) return;
  if (r.antialias) {
    // No clamping is needed here, because the runs cover only xmin to xmax and whatever lies
    // outside finds no run.
    if (x > x0 && r.runCursor != nullptr) RecordSpan(r, x0, x);
    return;
  }
  x0 = std::max(x0, r.pixelClip.xmin);
  x = std::min(x, r.pixelClip.xmax);
  if (x <= x0) return;
  FillLayer *fills[kMaxVisible];
  int count = CollectVisible(r, fills, kMaxVisible);
  if (count > 0) PaintSpan(r, x0, x, fills, count);
}

// The colour of the run at pixel p of pixel row k: the sum of its sub-rows.
// The colour of one recorded sub-row at (p, k): its bottom fill with the
// fills above composited over it, or its one opaque fill.
WideColor RowColor(CoverageRun &run, int row, int32_t p, int32_t k) {
  int n = run.counts[row];
  WideColor c;
  // With no transparent fill the sub-row holds one opaque fill, whose alpha is set to full
  // whatever the sample holds.
  if (!run.transparentSeen) {
    c = FillColorAt(*run.fills[row][0], p, k);
    c.alpha = 255;
    return c;
  }
  c = FillColorAt(*run.fills[row][n - 1], p, k);
  for (int i = n - 2; i >= 0; --i) BlendOver(FillColorAt(*run.fills[row][i], p, k), c);
  return c;
}

void RunColorAt(CoverageRun &run, int32_t p, int32_t k, uint32_t (&sum)[4]) {
  sum[0] = sum[1] = sum[2] = sum[3] = 0;
  // Identical sub-rows are worked out once and multiplied at the end: three rows with alpha 255
  // give 765.
  int rows = run.rowsIdentical ? 1 : run.rows;
  WideColor c{};
  for (int row = 0; row < rows; ++row) {
    // A sub-row with the fills of the one above has its colour.
    int n = run.counts[row];
    if (row == 0 || n != run.counts[row - 1] ||
        !std::equal(run.fills[row], run.fills[row] + n, run.fills[row - 1]))
      c = RowColor(run, row, p, k);
    sum[0] += c.blue;
    sum[1] += c.green;
    sum[2] += c.red;
    sum[3] += c.alpha;
  }
  if (run.rowsIdentical)
    for (uint32_t &s : sum) s *= run.rows;
}

void StorePixel(Rasterizer &r, int32_t p, WideColor c) {
  if (c.alpha != 255) {
    WideColor under;
    r.read(r.pixels, p, p + 1, &under);
    BlendOver(c, under);
    c = under;
  }
  r.store(r.pixels, p, p + 1, &c);
}

void FlushPixel(Rasterizer &r) {
  uint32_t *s = r.pendingSum;
  // Zero alpha means nothing covered the pixel, which is also the state before the first pixel is
  // accumulated.
  if (s[3] != 0) {
    // A full pixel has 4 sub-rows times 4 sub-columns, so the sums are divided by 16. Three opaque
    // sub-rows at full width give 3 * 255 * 4 = 3060, an alpha of 191, and StorePixel blends the
    // rest from what r.read returns.
    WideColor c = {
        static_cast<uint16_t>((s[0] >> 4) & 0xFF), static_cast<uint16_t>((s[1] >> 4) & 0xFF),
        static_cast<uint16_t>((s[2] >> 4) & 0xFF), static_cast<uint16_t>((s[3] >> 4) & 0xFF)};
    StorePixel(r, r.pendingPixel, c);
  }
  s[0] = s[1] = s[2] = s[3] = 0;
}

// Works on the OR of the kinds because solid is 0 and adds no bit.
bool AllSolid(const CoverageRun &run) { return (run.kinds & (kFillBitmap | kFillGradient)) == 0; }

// A run's colour sums at the pixels of pixel row k, worked out once for
// runs of solid fills only, whose colour is the same everywhere.
struct RunColor {
  CoverageRun &run;
  int32_t k;
  bool solid;
  bool known;
  uint32_t sum[4];
  RunColor(CoverageRun &r, int32_t row) : run(r), k(row), solid(AllSolid(r)), known(false), sum{} {}
  const uint32_t *At(int32_t p) {
    // Runs with a bitmap or gradient are worked out again for each pixel; a solid run keeps its
    // first sums.
    if (!(solid && known)) RunColorAt(run, p, k, sum);
    known = true;
    return sum;
  }
};

void AccumulatePixel(Rasterizer &r, RunColor &color, int32_t p, uint32_t weight) {
  // Neighbouring runs can share a pixel, so it is stored only when a different one begins.
  // ResolveCoverage flushes the last one.
  if (p != r.pendingPixel) {
    FlushPixel(r);
    r.pendingPixel = p;
  }
  const uint32_t *sum = color.At(p);
  for (int c = 0; c < 4; ++c) r.pendingSum[c] += weight * sum[c];
}

void ResolveInterior(Rasterizer &r, RunColor &color, int32_t p0, int32_t p1) {
  CoverageRun &run = color.run;
  // Four equal sub-rows cover these pixels completely, so they are painted as an ordinary span
  // without averaging.
  if (run.rows == 4 && run.rowsIdentical) {
    FillLayer **fills = run.fills[0];
    if (run.transparentSeen)
      CompositeSpan(r, p0, p1, fills, run.counts[0]);
    else
      fills[0]->direct(*fills[0], p0, p1);
    return;
  }
  WideColor buffer[kChunk];
  // Four opaque sub-rows leave nothing of the surface showing. With fewer rows, or a transparent
  // fill, the averaged colour is blended over it.
  bool direct = run.rows == 4 && !run.transparentSeen;
  for (int32_t x0 = p0; x0 < p1;) {
    int32_t end = std::min(p1, x0 + kChunk);
    for (int32_t p = x0; p < end; ++p) {
      // All four sub-columns of an interior pixel are alike, so only the sub-rows are averaged.
      // Two opaque rows out of four give 510 >> 2, an alpha of 127.
      const uint32_t *sum = color.At(p);
      buffer[p - x0] = {static_cast<uint16_t>(sum[0] >> 2), static_cast<uint16_t>(sum[1] >> 2),
                        static_cast<uint16_t>(sum[2] >> 2), static_cast<uint16_t>(sum[3] >> 2)};
    }
    if (direct)
      r.store(r.pixels, x0, end, buffer);
    else
      BlendSpanOver(x0, end, buffer, r);
    x0 = end;
  }
}

void ResolveCoverage(Rasterizer &r, int32_t k) {
  PixelRowSelect(static_cast<uint16_t>(k), r.pixels);
  // Matches no real pixel, so the first accumulation always starts a new one; the flush it causes
  // does nothing, as the sums are zero.
  r.pendingPixel = INT32_MIN;
  r.pendingSum[0] = r.pendingSum[1] = r.pendingSum[2] = r.pendingSum[3] = 0;
  for (CoverageRun *run = r.runs; run != nullptr; run = run->next) {
    if (run->rows == 0) continue;
    // Splits the run into a left edge pixel, whole pixels and a right edge pixel. The run [5, 18)
    // gives pixel 1 weight 3, pixels 2 and 3 as interior, and pixel 4 weight 2; a following run
    // from 18 adds the rest of pixel 4.
    int32_t p0 = run->x0 >> 2, p1 = run->x1 >> 2;
    int32_t f0 = run->x0 & 3, f1 = run->x1 & 3;
    RunColor color(*run, k);
    if (p0 == p1) {
      AccumulatePixel(r, color, p0, static_cast<uint32_t>(f1 - f0));
      continue;
    }
    if (f0 != 0) {
      AccumulatePixel(r, color, p0, static_cast<uint32_t>(4 - f0));
      ++p0;
    }
    if (p0 < p1) ResolveInterior(r, color, p0, p1);
    if (f1 != 0) AccumulatePixel(r, color, p1, static_cast<uint32_t>(f1));
  }
  FlushPixel(r);
  // Runs last for one pixel row and go back to the pool before the next row takes its first.
  while (r.runs != nullptr) {
    CoverageRun *next = r.runs->next;
    GiveCoverageRun(r, r.runs);
    r.runs = next;
  }
  r.runCursor = nullptr;
}

// ---- The fill stack ----

// True when a fill above the place of change covers everything below it.
bool HiddenBelow(const Rasterizer &r, const FillLayer *stopAt) {
  // Stops at the fill that is changing, since what lies below it has no bearing on whether it
  // shows.
  for (const FillLayer *f = r.stack; f != stopAt && f != nullptr; f = f->stackNext)
    if (CoversAll(*f)) return true;
  return false;
}

void StackInsert(Rasterizer &r, FillLayer &fill, int32_t x) {
  FillLayer **link = &r.stack;
  bool hidden = false;
  while (*link != nullptr && (*link)->depth >= fill.depth) {
    if (CoversAll(**link)) hidden = true;
    link = &(*link)->stackNext;
  }
  // The span before x belongs to the stack as it was, so it is painted before the fill is linked.
  // Under a covering fill nothing is painted and lastX stays, which makes the next span longer
  // instead of cutting it here.
  if (!hidden) PaintTo(r, x);
  fill.stackNext = *link;
  *link = &fill;
}

void StackRemove(Rasterizer &r, FillLayer &fill, int32_t x) {
  // The span up to x still includes this fill, so painting comes before unlinking.
  if (!HiddenBelow(r, &fill)) PaintTo(r, x);
  for (FillLayer **link = &r.stack; *link != nullptr; link = &(*link)->stackNext) {
    if (*link == &fill) {
      *link = fill.stackNext;
      fill.stackNext = nullptr;
      return;
    }
  }
}

void Toggle(Rasterizer &r, FillLayer *fill, int32_t x) {
  if (fill == nullptr) return;
  if (fill->state == 0) {
    // The state changes only after the stack call, which may paint the span before x. If this fill
    // is a clipping layer, Visible must still see its old state for that span.
    StackInsert(r, *fill, x);
    fill->state = 1;
  } else {
    StackRemove(r, *fill, x);
    fill->state = 0;
  }
}

// A fill on both sides is toggled twice and ends as it began. The second call finds lastX already
// at x or the change hidden, so the two sides never paint the same span twice.
void CrossTwoSided(Rasterizer &r, ActiveEdge &e) {
  Toggle(r, e.leftFill, e.pixelX);
  Toggle(r, e.rightFill, e.pixelX);
}

void CrossOneSided(Rasterizer &r, ActiveEdge &e) { Toggle(r, e.leftFill, e.pixelX); }

void CrossWinding(Rasterizer &r, ActiveEdge &e) {
  FillLayer *fill = e.leftFill;
  if (fill == nullptr) return;
  if (fill->state != 0) {
    // The fill stays on the stack while the count is not zero, and inner crossings paint nothing.
    // Directions +1, +1, -1, -1 give 1, 2, 1, 0, so the fill enters at the first and leaves at the
    // fourth.
    auto winding = static_cast<int8_t>(fill->state + e.direction);
    if (winding == 0) StackRemove(r, *fill, e.pixelX);  // the span before still has it
    fill->state = winding;
  } else {
    StackInsert(r, *fill, e.pixelX);
    fill->state = static_cast<int8_t>(e.direction);
  }
}

// ---- Rows ----

void ScanRow(Rasterizer &r, int32_t y) {
  if (!r.antialias) {
    PixelRowSelect(static_cast<uint16_t>(y), r.pixels);
  } else if ((y & 3) == 0) {
    // Each pixel row starts as one run across the whole clip, which RecordSpan splits as needed;
    // the next three sub-rows reuse the list.
    r.runs = TakeCoverageRun(r);
    if (r.runs != nullptr) RunInit(*r.runs, r.xmin, r.xmax);
  }
  r.runCursor = r.runs;
  // Fills still open at the end of the last row are closed here, so an unbalanced outline cannot
  // leak into this row.
  for (FillLayer *f = r.stack; f != nullptr;) {
    FillLayer *next = f->stackNext;
    f->state = 0;
    f->stackNext = nullptr;
    f = next;
  }
  r.stack = nullptr;
  r.lastX = INT32_MIN;
  // Without a run there is nowhere to record crossings, but the edges are still stepped so that
  // later rows stay right.
  bool skip = r.antialias && r.runs == nullptr;
  for (ActiveEdge *e = r.active; e != nullptr;) {
    // Taken first, because the edge may be unlinked and returned to the pool below.
    ActiveEdge *next = e->next;
    if (!skip) e->cross(r, *e);
    // The end row is exclusive: an edge from 2 to 5 crosses rows 2, 3 and 4 and is released after
    // row 4.
    if (y + 1 < e->endRow) {
      e->step(*e, y + 1);
    } else {
      ActiveUnlink(r, e);
      GiveActiveEdge(r, e);
    }
    e = next;
  }
}

}  // namespace

void RasterTablesInit() {
  if (gTablesBuilt) return;
  // 255 * 255 is 65025 and still fits 16 bits; 256 * 256 would not, so the last two entries are
  // held at the maximum.
  for (int i = 0; i < 258; ++i) SquareTable[i] = i <= 255 ? static_cast<uint16_t>(i * i) : 0xFFFF;
  gTablesBuilt = true;
}

void RasterizerInit(Rasterizer &r) {
  std::memset(&r, 0, sizeof r);
  RasterTablesInit();
  BlockPoolInit(sizeof(ActiveEdge), 64, true, 0x33333333, r.edgePool);
  BlockPoolInit(sizeof(CoverageRun), 128, true, 0x55555555, r.runPool);
  BlockPoolInit(kGradientRampBytes, 16, true, 0xEEEEEEEE, r.rampPool);
  BlockPoolInit(kColorTableBytes, 8, true, 0, r.colorTablePool);
  r.storeMode = kStoreOrdered;
  r.solidDither = 1;
}

void RasterizerFree(Rasterizer &r) {
  MemFree(r.buckets);
  r.buckets = nullptr;
  r.bucketCapacity = 0;
  PixelRowRelease(r.pixels);
  BlockPoolDestroy(r.edgePool);
  BlockPoolDestroy(r.runPool);
  BlockPoolDestroy(r.rampPool);
  BlockPoolDestroy(r.colorTablePool);
}

void RasterizerPurge(Rasterizer &r) {
  BlockPoolPurge(r.edgePool);
  BlockPoolPurge(r.runPool);
  BlockPoolPurge(r.rampPool);
}

void RasterizerBegin(Surface *surface, const FixedRect *dirty, bool antialias, Rasterizer &r) {
  r.antialias = antialias ? 1 : 0;
  r.surface = surface;
  int32_t width = 0, height = 0;
  if (surface != nullptr) {
    r.colorTable = surface->palette != nullptr ? surface->palette->list.colors : nullptr;
    PixelRowBind(*surface, r.storeMode, r.pixels);
    r.store = StoreSpanFor(surface->depthCode);
    r.read = ReadSpanFor(surface->depthCode);
    width = surface->width;
    height = surface->height;
  } else {
    r.colorTable = nullptr;
    r.pixels.bits = r.pixels.row = nullptr;
    r.store = nullptr;
    r.read = nullptr;
  }
  RectSetCorners(r.pixelClip, 0, 0, width, height);
  if (dirty != nullptr) r.pixelClip = RectIntersect(r.pixelClip, *dirty);
  if (RectIsEmpty(r.pixelClip)) {
    r.xmin = r.xmax = r.ymin = r.ymax = 0;
  } else {
    // Anti-aliasing scales by 4 both ways, so ymin is a multiple of 4 and each pixel row gets all
    // four of its sub-rows.
    int scale = antialias ? 4 : 1;
    r.xmin = r.pixelClip.xmin * scale;
    r.xmax = r.pixelClip.xmax * scale;
    r.ymin = r.pixelClip.ymin * scale;
    r.ymax = r.pixelClip.ymax * scale;
  }
  int32_t rows = r.ymax - r.ymin + 1;
  r.rowCount = rows > 0 ? static_cast<uint32_t>(rows) : 0;
}

// Has to follow RasterizerBegin, which sets rowCount, and precede the pass's first
// RasterizerAddShape, whose buckets and sequence it resets.
void RasterizerClearBuckets(Rasterizer &r) {
  if (r.bucketCapacity < r.rowCount) {
    MemFree(r.buckets);
    r.buckets = static_cast<RasterEdge **>(MemAlloc(r.rowCount * 4));
    r.bucketCapacity = r.buckets != nullptr ? r.rowCount : 0;
  }
  if (r.buckets != nullptr) std::memset(r.buckets, 0, r.bucketCapacity * sizeof(RasterEdge *));
  r.active = nullptr;
  r.lastInserted = nullptr;
  r.stack = nullptr;
  r.shapeSequence = 0;
  r.rowsUsed = 0;
}

void RasterizerAddShape(RasterEdge *edges, FillLayer *fills, FillLayer *clip, Rasterizer &r) {
  for (RasterEdge *e = edges; e != nullptr; e = e->next) {
    // Edges wholly outside the rows are left out. One starting above the clip goes into the first
    // bucket, and EdgeSetup moves it down to that row.
    if (e->y0 > r.ymax || e->y1 <= r.ymin) continue;
    uint32_t index = static_cast<uint32_t>(std::max(0, e->y0 - r.ymin));
    if (index >= r.bucketCapacity) continue;  // no buckets: the edge cannot be kept
    e->nextInRow = r.buckets[index];
    r.buckets[index] = e;
    r.rowsUsed = 1;
  }
  for (FillLayer *f = fills; f != nullptr; f = f->shapeNext) {
    // The low half keeps the fill's index and the high half is replaced on each pass: index 3 of
    // the third shape becomes 0x20003. Shapes added later therefore lie on top.
    f->depth = (r.shapeSequence & 0xFFFF0000u) | (f->depth & 0xFFFF);
    f->clip = clip;
  }
  r.shapeSequence += 0x10000;
}

void RasterizerRender(Rasterizer &r) {
  if (r.surface == nullptr || r.store == nullptr) return;
  // Chosen at render time, so readDestination may be set after RasterizerBegin.
  r.read = r.readDestination ? ReadSpanFor(r.pixels.depthCode) : FillMagenta;
  r.runs = nullptr;
  r.runCursor = nullptr;
  for (int32_t y = r.ymin; y < r.ymax; ++y) {
    r.y = y;
    AddEdgesForRow(r, y);
    SortActiveEdges(r);
    ScanRow(r, y);
    if (r.antialias && (y & 3) == 3) ResolveCoverage(r, y >> 2);
    if ((y & 31) == 0 && r.serviceSound != nullptr) r.serviceSound(r.soundContext);
  }
  // Edges that reach below the clip are still active after the last row and must go back to the
  // pool.
  while (r.active != nullptr) {
    ActiveEdge *next = r.active->next;
    GiveActiveEdge(r, r.active);
    r.active = next;
  }
  r.lastInserted = nullptr;
  // Fill layers outlive the pass, and a state left non-zero would make the next pass treat the
  // fill's first crossing as an exit.
  for (FillLayer *f = r.stack; f != nullptr; f = f->stackNext) f->state = 0;
  r.stack = nullptr;
  PixelRowRelease(r.pixels);
}

// The paint routines, colour and sample position are not set here; the fill's owner supplies them.
// RasterizerAddShape sets the clip and the high half of the depth.
void FillLayerInit(Rasterizer &r, FillLayer &fill) {
  fill.context = &r;
  fill.stackNext = nullptr;
  fill.shapeNext = nullptr;
  fill.clip = nullptr;
  fill.transparent = 0;
  fill.state = 0;
  fill.kind = kFillSolid;
  fill.prepared = 0;
  fill.specialMode = 0;
}

// Null when the pool can give no more; callers drop the edge and carry on.
ActiveEdge *TakeActiveEdge(Rasterizer &r) {
  return static_cast<ActiveEdge *>(BlockPoolAlloc(r.edgePool));
}
void GiveActiveEdge(Rasterizer &r, ActiveEdge *e) { BlockPoolFree(e, r.edgePool); }
CoverageRun *TakeCoverageRun(Rasterizer &r) {
  return static_cast<CoverageRun *>(BlockPoolAlloc(r.runPool));
}
void GiveCoverageRun(Rasterizer &r, CoverageRun *run) { BlockPoolFree(run, r.runPool); }
void *TakeGradientRamp(Rasterizer &r) { return BlockPoolAlloc(r.rampPool); }
void GiveGradientRamp(Rasterizer &r, void *ramp) { BlockPoolFree(ramp, r.rampPool); }
void *TakeColorTable(Rasterizer &r) { return BlockPoolAlloc(r.colorTablePool); }
void GiveColorTable(Rasterizer &r, void *table) { BlockPoolFree(table, r.colorTablePool); }

void EdgeFromCurve(const QuadCurve &q, RasterEdge &e) {
  e.x0 = static_cast<int16_t>(q.anchor0.x);
  e.y0 = static_cast<int16_t>(q.anchor0.y);
  e.cx = static_cast<int16_t>(q.control.x);
  e.cy = static_cast<int16_t>(q.control.y);
  e.x1 = static_cast<int16_t>(q.anchor1.x);
  e.y1 = static_cast<int16_t>(q.anchor1.y);
  e.straight = CurveFlatness(q) < 2 ? 1 : 0;
}

void BlendSpanOver(int32_t x0, int32_t x1, const WideColor *colors, Rasterizer &r) {
  WideColor buffer[kChunk];
  while (x0 < x1) {
    int32_t end = std::min(x1, x0 + kChunk);
    r.read(r.pixels, x0, end, buffer);
    BlendColorsOver(colors, buffer, end - x0);
    r.store(r.pixels, x0, end, buffer);
    // The colours are indexed from x0, so the pointer advances together with it.
    colors += end - x0;
    x0 = end;
  }
}

}  // namespace vp
