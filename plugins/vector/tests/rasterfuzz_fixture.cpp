// rasterfuzz_fixture.cpp: one rasterizer pass read from arbitrary bytes.
#include "rasterfuzz.h"

#include <algorithm>
#include <vector>

#include "render_fixture.h"
#include "vpstroke.h"

using namespace vp;

namespace {

// Turns arbitrary bytes into one rasterizer pass on a small surface and sums some of its pixels. A
// header picks the surface format, modes and dirty rectangle, and the records then add edges,
// shapes and strokes to a RenderScene, which holds them until Render. Strokes go through a builder
// bound to the current shape's edge list, so a running stroke is ended before a new shape begins
// and before rendering.
constexpr int kWidth = 61, kHeight = 37;
// A kind byte, a choice byte and six 16-bit values: 2 + 12 = 14.
constexpr size_t kRecord = 14;
constexpr size_t kMaxRecords = 400;

struct Reader {
  const uint8_t *p;
  const uint8_t *end;
  // Past the end it yields zeros, so a short header still gives a complete pass.
  uint8_t Byte() { return p < end ? *p++ : 0; }
  int16_t Short() {
    // The low byte is read in its own statement, because the order of two calls inside one
    // expression is not fixed.
    uint8_t lo = Byte();
    return static_cast<int16_t>(lo | Byte() << 8);
  }
};

RasterEdge *SceneEdge(void *scene) {
  return static_cast<vprender::RenderScene *>(scene)->NewEdge();
}

}  // namespace

uint32_t raster_FuzzOne(const uint8_t *data, size_t size) {
  Reader in{data, data + size};
  uint8_t flags = in.Byte();
  static const uint16_t kBits[] = {1, 4, 8, 16, 16, 24, 32, 32};
  uint16_t bits = kBits[flags & 7];
  bool aa = flags & 0x08;
  bool background = flags & 0x40;
  Surface s;
  // Entries 4 and 7 repeat the sizes 16 and 32 but select a special depth code; 0xFFFF keeps the
  // one the surface was created with.
  uint16_t code = (flags & 7) == 4 ? kDepth565 : (flags & 7) == 7 ? kDepth32NoBlit : 0xFFFF;
  if (!vprender::MakeSurface(bits, kWidth, kHeight, {40, 80, 120, 255}, s, code)) return 0;
  // The remainder keeps its sign, so the rectangle can be inverted or lie partly outside the
  // surface.
  FixedRect dirty = {in.Short() % 80, in.Short() % 80, in.Short() % 50, in.Short() % 50};
  bool useDirty = flags & 0x80;

  vprender::RenderScene scene;
  Rasterizer &r = scene.raster();
  r.storeMode = (flags >> 4) & 3;
  // The same bit that asks for a background, 0x40.
  r.readDestination = (flags >> 6) & 1;
  // The fills: opaque and translucent solids and two clipping layers.
  std::vector<FillLayer *> fills = {scene.Solid(255, 0, 0), scene.Solid(0, 200, 30, 128),
                                    scene.Solid(10, 10, 250, 40), scene.Solid(0, 0, 0)};
  FillLayer *outer = scene.Clip(), *inner = scene.Clip();
  fills.push_back(outer);
  fills.push_back(inner);
  FillLayer *chains[] = {nullptr, kClipChainEnd, outer, inner};
  scene.BeginShape();
  StrokeBuilder stroke;
  StrokeInit(SceneEdge, &scene, &scene.ShapeEdges(), stroke);
  stroke.antialias = aa;
  bool stroking = false;
  int shapes = 1;
  for (size_t n = 0; n < kMaxRecords && in.end - in.p >= static_cast<ptrdiff_t>(kRecord); ++n) {
    uint8_t kind = in.Byte(), which = in.Byte();
    int16_t v[6];
    // Anti-aliased coordinates count quarter pixels, so 319 is just under 80 pixels. Either range
    // passes the 61 by 37 surface on all sides.
    for (int16_t &x : v) x = static_cast<int16_t>(in.Short() % (aa ? 320 : 90));
    FillLayer *left = fills[which % fills.size()];
    // With six fills, a choice of 0x21 takes fills[33 % 6 = 3] on the left and fills[2] on the
    // right; upper halves of 6 and more leave the right side empty.
    FillLayer *right = (which >> 4) < fills.size() ? fills[which >> 4] : nullptr;
    switch (kind % 4) {
      case 0:
      case 1: {
        if (v[1] == v[5]) break;
        uint8_t rule = static_cast<uint8_t>((kind >> 2) % 3);
        if (kind % 4 == 0)
          scene.Line({v[0], v[1]}, {v[4], v[5]}, left, right, rule);
        else
          scene.Curve({v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, left, right, rule);
        break;
      }
      case 2: {  // a new shape, its fills and its clip chain
        if (stroking) StrokeEndPath(stroke);
        stroking = false;
        // A clipping layer is a mask shape's fill: it is clipped by the
        // chain outside it, ending at the end marker.
        FillLayer *clip = chains[kind >> 6];
        if (left == outer) clip = kClipChainEnd;
        if (left == inner) clip = outer;
        scene.BeginShape(clip);
        if (shapes++ < 60) scene.UseFill(left);
        // The builder must be bound again, as it would otherwise keep adding to the previous
        // shape's edges. Its flags are set anew after that.
        StrokeInit(SceneEdge, &scene, &scene.ShapeEdges(), stroke);
        stroke.antialias = aa;
        stroke.clipCoordinates = kind & 1;
        break;
      }
      case 3: {  // a stroke segment, a new style when the width changes
        int32_t width = (kind >> 2) % (aa ? 40 : 12);
        if (!stroking || width != stroke.width) {
          if (stroking) StrokeEndPath(stroke);
          // The remainder of 4 limits strokes to the solid fills, leaving out the clipping layers.
          StrokeBeginStyle(width, fills[which % 4], stroke);
          stroking = true;
        }
        // The large factors push the start point far beyond 16 bits, up to 319 * 401 = 127919, but
        // only when the builder clips coordinates.
        Point a{v[0] * 401, v[1] * 397}, c{v[2], v[3]}, b{v[4], v[5]};
        if (!stroke.clipCoordinates) a = {v[0], v[1]};
        StrokeSegment((which & 1) ? CurveSetLine(a, b) : CurveSet(a, c, b), stroke);
        break;
      }
    }
  }
  if (stroking) StrokeEndPath(stroke);
  WideColor ground = {200, 200, 200, 255};
  scene.Render(s, useDirty ? &dirty : nullptr, aa, background ? &ground : nullptr);
  uint32_t sum = 0;
  for (int y = 0; y < kHeight; y += 3)
    for (int x = 0; x < kWidth; x += 2) {
      WideColor c = vprender::SurfacePixel(s, x, y);
      sum = sum * 31 + c.red + c.green * 3 + c.blue * 7;
    }
  SurfaceFree(s);
  return sum;
}
