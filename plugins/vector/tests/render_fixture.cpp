// render_fixture.cpp: scenes of edges and solid fills, surfaces and PNGs.
#include "render_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "win16/gdi.h"
#include "win16/gdiinspect.h"

namespace vprender {

using namespace vp;

namespace {

// Gives the rasterizer tests scenes to draw, surfaces to draw on and ways to look at the result.
// RenderScene holds fills, edges and shapes that point to one another, and Render hands them to
// the rasterizer in one pass. A shape must be begun before fills or edges are added, since these
// go to the last shape. AddPath turns path steps into such edges, directly or through the stroke
// builder. The surface helpers share one pattern: lock, bind a row, select each line, copy
// colours, unlock.
constexpr int kChunk = 256;

void SolidDirect(FillLayer &fill, int32_t x0, int32_t x1) {
  WideColor buffer[kChunk];
  // The colour is constant, so the buffer is filled once and stored repeatedly: a span of 600
  // pixels goes out as 256, 256 and 88.
  std::fill(buffer, buffer + std::min<int32_t>(x1 - x0, kChunk), fill.color);
  Rasterizer &r = *fill.context;
  for (int32_t x = x0; x < x1; x += kChunk) r.store(r.pixels, x, std::min(x1, x + kChunk), buffer);
}

void SolidBlend(FillLayer &fill, int32_t x0, int32_t x1, WideColor *buffer) {
  // A translucent colour is combined with what the buffer holds, an opaque one replaces it.
  if (fill.transparent)
    BlendColorOver(fill.color, buffer, x1 - x0);
  else
    std::fill(buffer, buffer + (x1 - x0), fill.color);
}

uint16_t Premultiply(int channel, int alpha) {
  // The division drops the fraction: 200 at alpha 128 gives 25600 / 255 = 100.
  return static_cast<uint16_t>(channel * alpha / 255);
}

}  // namespace

RenderScene::RenderScene() { RasterizerInit(raster_); }

RenderScene::~RenderScene() { RasterizerFree(raster_); }

FillLayer *RenderScene::Solid(int red, int green, int blue, int alpha) {
  // Edges and shapes keep the returned pointer, so fills_ must not move its elements as it grows.
  FillLayer &f = fills_.emplace_back();
  FillLayerInit(raster_, f);
  f.color = {Premultiply(blue, alpha), Premultiply(green, alpha), Premultiply(red, alpha),
             static_cast<uint16_t>(alpha)};
  f.transparent = alpha < 255;
  f.direct = SolidDirect;
  f.blend = SolidBlend;
  f.sample = nullptr;
  f.special = nullptr;
  f.sampleX = f.sampleY = -32768;
  f.kindData = nullptr;
  f.prepared = 1;
  f.depth = 0;
  return &f;
}

// The colour is stored as given, without premultiplying. The style in kindData is what makes
// Render prepare this fill before the pass and release it afterwards.
FillLayer *RenderScene::Styled(FillData *style, WideColor color, bool transparent) {
  FillLayer *f = Solid(0, 0, 0);
  f->color = color;
  f->transparent = transparent;
  f->kindData = style;
  f->prepared = 0;
  return f;
}

FillLayer *RenderScene::Clip() {
  FillLayer *f = Solid(0, 0, 0);
  f->kind = kFillClip;
  return f;
}

FillLayer *RenderScene::SolidShape(int red, int green, int blue, int alpha, FillLayer *clip) {
  BeginShape(clip);
  FillLayer *f = Solid(red, green, blue, alpha);
  UseFill(f);
  return f;
}

void RenderScene::BeginShape(FillLayer *clip) {
  shapes_.push_back({nullptr, nullptr, nullptr, clip, 0});
}

void RenderScene::UseFill(FillLayer *fill) {
  Shape &s = shapes_.back();
  // Fills are numbered from 0 in the order they are added to the shape, and the list keeps that
  // order.
  fill->depth = s.fillCount++;
  fill->shapeNext = nullptr;
  if (s.lastFill != nullptr)
    s.lastFill->shapeNext = fill;
  else
    s.fills = fill;
  s.lastFill = fill;
}

// Returns the list head itself, not a copy, so that a stroke builder can add edges to it. It
// belongs to the current shape and must be fetched again after BeginShape.
RasterEdge *&RenderScene::ShapeEdges() { return shapes_.back().edges; }

RasterEdge *RenderScene::NewEdge() {
  // A budget of 3 gives three edges and then null, which lets a test act out running short of
  // memory; a negative budget sets no limit.
  if (edgeBudget_ == 0) return nullptr;
  if (edgeBudget_ > 0) --edgeBudget_;
  RasterEdge &e = edges_.emplace_back();
  e = {};
  return &e;
}

void RenderScene::Line(RasterPoint p, RasterPoint q, FillLayer *left, FillLayer *right,
                       uint8_t rule) {
  // A horizontal line crosses no scan line, so it adds no edge.
  if (p.y == q.y) return;
  QuadCurve c = CurveSetLine({p.x, p.y}, {q.x, q.y});
  Curve({p.x, p.y}, {static_cast<int>(c.control.x), static_cast<int>(c.control.y)}, q, left, right,
        rule);
}

void RenderScene::Curve(RasterPoint p, RasterPoint c, RasterPoint q, FillLayer *left,
                        FillLayer *right, uint8_t rule) {
  QuadCurve curve = CurveSet({p.x, p.y}, {c.x, c.y}, {q.x, q.y});
  int lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
  // An edge must run one way in y. A control point outside the range of the end points means the
  // curve turns back, so it is split at the turn: for y values 0, 100, 0, t is -100 / -200 = 0.5.
  if (c.y < lo || c.y > hi) {
    Fixed t = FixedDiv(p.y - c.y, p.y - 2 * c.y + q.y, 16);
    QuadCurve a, b;
    CurveSplitAt(curve, t, a, b);
    // Rounding can leave a control point slightly outside its part. Clamping makes both parts pass
    // the test above, so the recursion ends after one level.
    a.control.y = std::clamp(a.control.y, std::min(a.anchor0.y, a.anchor1.y),
                             std::max(a.anchor0.y, a.anchor1.y));
    b.control.y = std::clamp(b.control.y, std::min(b.anchor0.y, b.anchor1.y),
                             std::max(b.anchor0.y, b.anchor1.y));
    for (const QuadCurve &part : {a, b})
      Curve({part.anchor0.x, part.anchor0.y}, {part.control.x, part.control.y},
            {part.anchor1.x, part.anchor1.y}, left, right, rule);
    return;
  }
  // This comes after the split, because a curve whose ends share a y can still bulge above or
  // below them.
  if (p.y == q.y) return;
  int8_t direction = 1;
  // Edges are stored with y increasing; the direction records a reversal, so the winding rule
  // still counts the crossing with the right sign.
  if (q.y < p.y) {
    CurveReverse(curve);
    direction = -1;
  }
  RasterEdge *e = NewEdge();
  if (e == nullptr) return;
  EdgeFromCurve(curve, *e);
  e->leftFill = left;
  e->rightFill = right;
  e->rule = rule;
  e->direction = direction;
  e->next = shapes_.back().edges;
  shapes_.back().edges = e;
}

void RenderScene::Polygon(const std::vector<RasterPoint> &points, FillLayer *fill, uint8_t rule) {
  // The remainder joins the last point to the first, so callers do not repeat the start.
  for (size_t i = 0; i < points.size(); ++i)
    Line(points[i], points[(i + 1) % points.size()], fill, nullptr, rule);
}

void RenderScene::Render(Surface &surface, const FixedRect *dirty, bool antialias,
                         const WideColor *background) {
  SurfaceLock(surface);
  RasterizerBegin(&surface, dirty, antialias, raster_);
  RasterizerClearBuckets(raster_);
  RasterEdge sides[2];
  FillLayer *ground = nullptr;
  if (background != nullptr) {
    ground = Solid(background->red, background->green, background->blue);
    ground->depth = 0;
    Rasterizer &r = raster_;
    // The background is a rectangle made of two vertical edges at the left and right limits of the
    // pass. Those limits are read after RasterizerBegin, and the edges stay alive on the stack
    // until the pass is rendered.
    sides[0] = {&sides[1],
                nullptr,
                ground,
                nullptr,
                static_cast<int16_t>(r.xmin),
                static_cast<int16_t>(r.ymin),
                static_cast<int16_t>(r.xmin),
                static_cast<int16_t>((r.ymin + r.ymax) / 2),
                static_cast<int16_t>(r.xmin),
                static_cast<int16_t>(r.ymax),
                1,
                kCrossOneSided,
                1};
    sides[1] = sides[0];
    sides[1].next = nullptr;
    sides[1].x0 = sides[1].cx = sides[1].x1 = static_cast<int16_t>(r.xmax);
    RasterizerAddShape(&sides[0], ground, nullptr, raster_);
  }
  // Only fills made by Styled carry kindData; plain solids and clips need no preparation.
  for (FillLayer &f : fills_)
    if (f.kindData != nullptr) FillPrepare(f);
  for (Shape &s : shapes_) RasterizerAddShape(s.edges, s.fills, s.clip, raster_);
  RasterizerRender(raster_);
  for (FillLayer &f : fills_)
    if (f.kindData != nullptr) FillRelease(f);
  SurfaceUnlock(surface);
  // The ground was the last fill added, so removing the last element leaves the scene as it was
  // and Render can be called again.
  if (ground != nullptr) fills_.pop_back();
}

namespace {

RasterEdge *SceneEdge(void *scene) { return static_cast<RenderScene *>(scene)->NewEdge(); }
// Anti-aliased units are quarter pixels: 2.6 becomes 10, or 3 without anti-aliasing.
int Units(double v, bool aa) { return static_cast<int>(std::lround(v * (aa ? 4 : 1))); }

}  // namespace

void AddPath(RenderScene &scene, const std::vector<PathStep> &path, FillLayer *fill, uint8_t rule,
             double strokeWidth, bool antialias) {
  StrokeBuilder b;
  StrokeInit(SceneEdge, &scene, &scene.ShapeEdges(), b);
  b.antialias = antialias;
  bool stroke = strokeWidth > 0;
  if (stroke) StrokeBeginStyle(Units(strokeWidth, antialias), fill, b);
  Point start{}, at{};
  auto segment = [&](const QuadCurve &q) {
    if (stroke)
      StrokeSegment(q, b);
    else
      scene.Curve({q.anchor0.x, q.anchor0.y}, {q.control.x, q.control.y},
                  {q.anchor1.x, q.anchor1.y}, fill, nullptr, rule);
  };
  for (const PathStep &st : path) {
    Point p = {Units(st.a[0], antialias), Units(st.a[1], antialias)};
    if (st.op == 'M') {
      // A move starts a new subpath, so the stroke so far is ended before the position changes.
      if (stroke) StrokeEndPath(b);
      start = at = p;
    } else if (st.op == 'L') {
      segment(CurveSetLine(at, p));
      at = p;
    } else if (st.op == 'Q') {
      Point to = {Units(st.a[2], antialias), Units(st.a[3], antialias)};
      segment(CurveSet(at, p, to));
      at = to;
    } else if (st.op == 'Z') {
      // Only this step adds a closing line. A filled path without it must return to its start by
      // itself.
      if (!(at == start)) segment(CurveSetLine(at, start));
      at = start;
    }
  }
  if (stroke) StrokeEndPath(b);
}

bool MakeSurface(uint16_t bitsPerPixel, uint16_t width, uint16_t height, WideColor clear,
                 Surface &s, uint16_t depthCode) {
  SurfaceInit(s);
  if (!SurfaceCreate(bitsPerPixel, nullptr, width, height, true, s)) return false;
  // The value 0xFFFF means keep the surface's own code. The override is made before the row is
  // bound and written.
  if (depthCode != 0xFFFF) s.depthCode = depthCode;
  if (!SurfaceLock(s)) return false;
  PixelRow row{};
  PixelRowBind(s, kStoreNearest, row);
  std::vector<WideColor> line(width, clear);
  for (uint16_t y = 0; y < height; ++y) {
    PixelRowSelect(y, row);
    StoreSpan(row, 0, width, line.data());
  }
  SurfaceUnlock(s);
  return true;
}

WideColor SurfacePixel(Surface &s, int x, int y) {
  SurfaceLock(s);
  PixelRow row{};
  PixelRowBind(s, kStoreNearest, row);
  PixelRowSelect(static_cast<uint16_t>(y), row);
  WideColor c;
  ReadSpan(row, x, x + 1, &c);
  SurfaceUnlock(s);
  return c;
}

bool SaveSurfacePNG(Surface &s, const std::string &path) {
  // Rows of a DIB are padded to four bytes: 61 pixels take 183 bytes, rounded up to 184.
  int stride = (s.width * 3 + 3) & ~3;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * s.height);
  std::vector<WideColor> line(s.width);
  SurfaceLock(s);
  PixelRow row{};
  PixelRowBind(s, kStoreNearest, row);
  for (uint16_t y = 0; y < s.height; ++y) {
    PixelRowSelect(y, row);
    ReadSpan(row, 0, s.width, line.data());
    uint8_t *out = &bits[static_cast<size_t>(s.height - 1 - y) * stride];
    // Pixels of a 24-bit DIB are stored in the order blue, green, red.
    for (const WideColor &c : line) {
      *out++ = static_cast<uint8_t>(c.blue);
      *out++ = static_cast<uint8_t>(c.green);
      *out++ = static_cast<uint8_t>(c.red);
    }
  }
  SurfaceUnlock(s);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = s.width;
  info.bmiHeader.biHeight = s.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bitmap =
      CreateBitmap(static_cast<INT16>(s.width), static_cast<INT16>(s.height), 1, 24, nullptr);
  // The conditions stop at the first failure, and SetDIBits must report every line copied. The
  // handles are released below whatever the outcome.
  bool ok = dc != 0 && bitmap != 0 &&
            SetDIBits(dc, bitmap, 0, s.height, bits.data(), &info, DIB_RGB_COLORS) == s.height &&
            w16_SavePNG(bitmap, nullptr, path.c_str());
  if (bitmap != 0) DeleteObject(bitmap);
  if (dc != 0) DeleteDC(dc);
  return ok;
}

}  // namespace vprender
