/*
 * render_fixture.h: shapes as edge lists rendered into a surface, for the
 * rasterizer's tests and benchmark.
 *
 * A RenderScene owns the edges and fill layers of its shapes (addresses
 * stay put as shapes grow) and a rasterizer; Render runs one pass over a
 * surface, bottom shape first, optionally over a background.  Fills are
 * solid test fills (a colour, premultiplied on the way in) or clipping
 * layers.  Coordinates are raster units: pixels, or quarter pixels when
 * the pass is anti-aliased.
 */
#ifndef VECPLAY_TESTS_RENDER_FIXTURE_H
#define VECPLAY_TESTS_RENDER_FIXTURE_H

#include <deque>
#include <string>
#include <vector>

#include "vpfill.h"
#include "vpraster.h"
#include "vpstroke.h"

namespace vprender {

struct RasterPoint {
  int x, y;
};

class RenderScene {
 public:
  RenderScene();
  ~RenderScene();
  RenderScene(const RenderScene &) = delete;
  RenderScene &operator=(const RenderScene &) = delete;

  vp::Rasterizer &raster() { return raster_; }

  // A solid fill of the colour (alpha below 255 makes it transparent).
  vp::FillLayer *Solid(int red, int green, int blue, int alpha = 255);
  // A fill of the style's kind (solid, gradient or bitmap), prepared by
  // Render for the surface and released after the pass; colour is the
  // premultiplied solid colour or fallback.
  vp::FillLayer *Styled(vp::FillData *style, vp::WideColor color, bool transparent);
  // A clipping layer.
  vp::FillLayer *Clip();
  // A new shape (clipped as BeginShape) with one solid fill, that fill.
  vp::FillLayer *SolidShape(int red, int green, int blue, int alpha = 255,
                            vp::FillLayer *clip = nullptr);
  // Starts a shape, clipped by the clipping layer given (null: unclipped);
  // its fills join it with UseFill, in order of their index.
  void BeginShape(vp::FillLayer *clip = nullptr);
  void UseFill(vp::FillLayer *fill);
  // A straight edge of the current shape, oriented downwards (a horizontal
  // one is left out); direction -1 when it ran upwards.
  void Line(RasterPoint p, RasterPoint q, vp::FillLayer *left, vp::FillLayer *right, uint8_t rule);
  // A curve of the current shape, split at its y extremum into monotonic
  // edges.
  void Curve(RasterPoint p, RasterPoint c, RasterPoint q, vp::FillLayer *left, vp::FillLayer *right,
             uint8_t rule);
  // A closed polygon of the current shape, every edge with the fill on its
  // left and the rule.
  void Polygon(const std::vector<RasterPoint> &points, vp::FillLayer *fill, uint8_t rule);
  // A fresh edge of the current shape, for builders that fill edges
  // themselves (null when the scene's edge budget is spent).
  vp::RasterEdge *NewEdge();
  // Edges the scene hands out at most (builders' allocator), -1 unbounded.
  void SetEdgeBudget(long count) { edgeBudget_ = count; }
  vp::RasterEdge *&ShapeEdges();

  // One pass over the surface (locked here), clipped to dirty when given;
  // with a background colour its fill is added first.
  void Render(vp::Surface &surface, const vp::FixedRect *dirty, bool antialias,
              const vp::WideColor *background = nullptr);

 private:
  struct Shape {
    vp::RasterEdge *edges;
    vp::FillLayer *fills;
    vp::FillLayer *lastFill;
    vp::FillLayer *clip;
    uint16_t fillCount;
  };
  vp::Rasterizer raster_;
  std::deque<vp::RasterEdge> edges_;
  std::deque<vp::FillLayer> fills_;
  std::deque<Shape> shapes_;  // a builder holds its shape's edge list
  long edgeBudget_ = -1;
};

// A step of a path in pixels: M x y, L x y, Q cx cy x y, or Z (close).
struct PathStep {
  char op;
  double a[4];
};

// The path as edges of the scene's current shape: filled under the rule,
// or, with a stroke width (pixels) above 0, stroked with round joins and
// caps by the stroke builder.  Coordinates are rounded to raster units.
void AddPath(RenderScene &scene, const std::vector<PathStep> &path, vp::FillLayer *fill,
             uint8_t rule, double strokeWidth, bool antialias);

// A surface of the bits per pixel, cleared to the colour given (through the
// format's own store), or null on failure.
bool MakeSurface(uint16_t bitsPerPixel, uint16_t width, uint16_t height, vp::WideColor clear,
                 vp::Surface &s, uint16_t depthCode = 0xFFFF);
// The pixel's colour as the surface's format reads it back.
vp::WideColor SurfacePixel(vp::Surface &s, int x, int y);
// The surface written as a PNG file through the stand-in's bitmaps.
bool SaveSurfacePNG(vp::Surface &s, const std::string &path);

}  // namespace vprender

#endif
