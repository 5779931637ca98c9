// The stroke builder: wide outlines with round joins and caps, thin bands,
// zero-length segments, curve splitting and the coordinate range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_fixture.h"
#include "vpstroke.h"

namespace vp {
namespace {

constexpr WideColor kWhite = {255, 255, 255, 255};

RasterEdge *SceneEdge(void *scene) {
  return static_cast<vprender::RenderScene *>(scene)->NewEdge();
}

// A builder over a scene's shape, its edges going to that shape.
struct Strokes {
  vprender::RenderScene scene;
  StrokeBuilder b;
  FillLayer *ink;
  explicit Strokes(bool aa = false, int32_t width = 1) {
    ink = scene.SolidShape(0, 0, 0);
    StrokeInit(SceneEdge, &scene, &scene.ShapeEdges(), b);
    b.antialias = aa;
    StrokeBeginStyle(width, ink, b);
  }
  void Path(const std::vector<Point> &points) {
    for (size_t i = 1; i < points.size(); ++i)
      StrokeSegment(CurveSetLine(points[i - 1], points[i]), b);
    StrokeEndPath(b);
  }
  std::vector<RasterEdge> Edges() {
    std::vector<RasterEdge> out;
    for (RasterEdge *e = scene.ShapeEdges(); e != nullptr; e = e->next) out.push_back(*e);
    return out;
  }
  bool Ink(Surface &s, int x, int y) { return !(vprender::SurfacePixel(s, x, y) == kWhite); }
};

struct Canvas {
  Surface s;
  Canvas(int w, int h) { EXPECT_TRUE(vprender::MakeSurface(32, w, h, kWhite, s)); }
  ~Canvas() { SurfaceFree(s); }
};

TEST(Stroke, EveryEdgeRunsDownwardsUnderTheWindingRule) {
  Strokes st(false, 9);
  st.Path({{20, 20}, {60, 20}, {60, 60}, {20, 60}, {20, 20}});
  std::vector<RasterEdge> edges = st.Edges();
  ASSERT_GT(edges.size(), 8u);
  for (const RasterEdge &e : edges) {
    EXPECT_LT(e.y0, e.y1);
    EXPECT_EQ(e.rule, kCrossWinding);
    EXPECT_TRUE(e.direction == 1 || e.direction == -1);
    EXPECT_EQ(e.leftFill, st.ink);
    EXPECT_EQ(e.rightFill, nullptr);
  }
}

TEST(Stroke, ClosedPathsJoinRoundlyAndOpenOnesHaveRoundCaps) {
  // Width 9 about a square's sides from 20 to 60: a join's corner stays
  // round (the corner pixel of the offset square is not inked), an open
  // path's missing side stays empty and its ends are round caps.
  Canvas closed(80, 80), open(80, 80);
  {
    Strokes st(false, 9);
    st.Path({{20, 20}, {60, 20}, {60, 60}, {20, 60}, {20, 20}});
    st.scene.Render(closed.s, nullptr, false);
  }
  {
    Strokes st(false, 9);
    st.Path({{20, 20}, {60, 20}, {60, 60}, {20, 60}});
    st.scene.Render(open.s, nullptr, false);
  }
  Strokes probe;
  for (Surface *s : {&closed.s, &open.s}) {
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {40, 17}, {40, 23}, {63, 40}, {40, 63}, {17, 20}, {20, 17}})
      EXPECT_TRUE(probe.Ink(*s, x, y)) << x << "," << y;
    for (auto [x, y] :
         std::vector<std::pair<int, int>>{{16, 16}, {64, 16}, {64, 64}, {40, 40}, {40, 26}})
      EXPECT_FALSE(probe.Ink(*s, x, y)) << x << "," << y;
  }
  EXPECT_TRUE(probe.Ink(closed.s, 18, 40));
  EXPECT_FALSE(probe.Ink(open.s, 18, 40));
  // The open end at (20, 60): reached 4 units out on the axis, cut round
  // at the diagonal.
  EXPECT_TRUE(probe.Ink(open.s, 16, 60));
  EXPECT_TRUE(probe.Ink(open.s, 17, 62));
  EXPECT_FALSE(probe.Ink(open.s, 15, 65));
  EXPECT_FALSE(probe.Ink(closed.s, 15, 65));
}

TEST(Stroke, AnAntialiasedHairlineFillsItsPixelColumn) {
  // One pixel wide (4 units) at x = 10.3 pixels: snapped onto column 10.
  Canvas c(20, 24);
  Strokes st(true, 1);
  EXPECT_EQ(st.b.width, 4);
  st.Path({{41, 8}, {41, 80}});
  st.scene.raster().readDestination = 1;
  st.scene.Render(c.s, nullptr, true);
  for (int y = 4; y < 18; ++y) {
    EXPECT_EQ(vprender::SurfacePixel(c.s, 10, y), (WideColor{0, 0, 0, 255})) << y;
    EXPECT_EQ(vprender::SurfacePixel(c.s, 9, y), kWhite) << y;
    EXPECT_EQ(vprender::SurfacePixel(c.s, 11, y), kWhite) << y;
  }
}

TEST(Stroke, ZeroLengthSegmentsContributeNothing) {
  for (int32_t width : {2, 9}) {
    Strokes plain(false, width), doubled(false, width);
    plain.Path({{10, 10}, {40, 30}, {20, 50}});
    doubled.Path({{10, 10}, {40, 30}, {40, 30}, {20, 50}});
    std::vector<RasterEdge> a = plain.Edges(), b = doubled.Edges();
    ASSERT_EQ(a.size(), b.size()) << width;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].x0, b[i].x0);
      EXPECT_EQ(a[i].y0, b[i].y0);
      EXPECT_EQ(a[i].x1, b[i].x1);
      EXPECT_EQ(a[i].y1, b[i].y1);
    }
  }
}

TEST(Stroke, ThinLinesAreBandsOfTheirWidth) {
  struct Case {
    int32_t width;
    Point from, to;
    std::string expect;  // row 3 (horizontal) or column 3 (vertical) region, '#' inked
  } cases[] = {
      {1, {3, 1}, {3, 7}, "...#...."},
      {2, {3, 1}, {3, 7}, "..##...."},
      {3, {3, 1}, {3, 7}, ".###...."},
      {1, {3, 7}, {3, 1}, "...#...."},  // upwards: shifted the other way
      {2, {3, 7}, {3, 1}, "..##...."},
      {1, {1, 3}, {7, 3}, "...#...."},
      {2, {1, 3}, {7, 3}, "..##...."},
      {3, {1, 3}, {7, 3}, "..###..."},
      {2, {7, 3}, {1, 3}, "..##...."},
      {1, {7, 3}, {1, 3}, "...#...."},
  };
  for (const Case &k : cases) {
    Canvas c(8, 8);
    Strokes st(false, k.width);
    EXPECT_EQ(st.b.wide, 0);
    StrokeSegment(CurveSetLine(k.from, k.to), st.b);
    StrokeEndPath(st.b);  // the caps close the band
    st.scene.Render(c.s, nullptr, false);
    bool vertical = k.from.x == k.to.x;
    std::string across;
    for (int i = 0; i < 8; ++i)
      across += st.Ink(c.s, vertical ? i : 4, vertical ? 4 : i) ? '#' : '.';
    EXPECT_EQ(across, k.expect) << "width " << k.width << " from " << k.from.x << "," << k.from.y;
  }
  // A thin closed square inks all four sides, an open one leaves its gap.
  for (bool closed : {true, false}) {
    Canvas c(12, 12);
    Strokes st(false, 1);
    std::vector<Point> path = {{2, 2}, {9, 2}, {9, 9}, {2, 9}};
    if (closed) path.push_back({2, 2});
    st.Path(path);
    st.scene.Render(c.s, nullptr, false);
    EXPECT_TRUE(st.Ink(c.s, 5, 2));
    EXPECT_TRUE(st.Ink(c.s, 9, 5));
    EXPECT_TRUE(st.Ink(c.s, 5, 9));
    EXPECT_EQ(st.Ink(c.s, 2, 5), closed);
    EXPECT_FALSE(st.Ink(c.s, 5, 5));
  }
  // A thin curve splits where it turns and stays one unit wide.
  Canvas c(40, 40);
  Strokes st(false, 1);
  StrokeSegment(CurveSet({2, 30}, {20, -10}, {38, 30}), st.b);
  StrokeEndPath(st.b);
  st.scene.Render(c.s, nullptr, false);
  EXPECT_GT(st.Edges().size(), 4u);
  int inked = 0;
  for (int y = 0; y < 40; ++y) {
    if (!st.Ink(c.s, 20, y)) continue;
    ++inked;
    EXPECT_TRUE(y >= 9 && y <= 11) << y;  // about the apex at y = 10
  }
  EXPECT_GE(inked, 1);
  EXPECT_LE(inked, 2);
}

TEST(Stroke, CurvesSplitAtTheirYExtremumBeyondTwoUnits) {
  // From (0, 10) to (30, 40): a control point 1 or 2 units above the
  // upper anchor is pulled onto it; at 3 the curve is split at its top,
  // whose part above the anchor is less than a unit tall and adds no edge,
  // so the one edge left starts at the top, not at the anchor.
  struct Case {
    int32_t controlY;
    size_t edges;
    bool split;
  } cases[] = {{9, 1, false}, {8, 1, false}, {7, 1, true}, {-20, 2, true}};
  for (const Case &k : cases) {
    Strokes st(false, 9);
    AddCurveEdge(CurveSet({0, 10}, {20, k.controlY}, {30, 40}), st.b);
    std::vector<RasterEdge> edges = st.Edges();
    ASSERT_EQ(edges.size(), k.edges) << k.controlY;
    EXPECT_EQ(edges[0].x0 != 0 || edges.size() > 1, k.split) << k.controlY;
    for (const RasterEdge &e : edges) {
      EXPECT_GE(e.cy, e.y0) << k.controlY;
      EXPECT_LE(e.cy, e.y1) << k.controlY;
    }
    if (k.edges == 1) {
      EXPECT_EQ(edges[0].cy, 10);  // pulled onto the anchor
    }
  }
  // Upside down: reversed to run downwards, direction -1.
  Strokes st(false, 9);
  AddCurveEdge(CurveSet({30, 40}, {20, 35}, {0, 10}), st.b);
  ASSERT_EQ(st.Edges().size(), 1u);
  EXPECT_EQ(st.Edges()[0].direction, -1);
  EXPECT_EQ(st.Edges()[0].y0, 10);
  // Taller than 256 units: halved until every piece fits.
  Strokes tall(false, 9);
  AddCurveEdge(CurveSet({0, 0}, {300, 500}, {0, 1000}), tall.b);
  EXPECT_EQ(tall.Edges().size(), 4u);
  for (const RasterEdge &e : tall.Edges()) EXPECT_LE(e.y1 - e.y0, 256);
  EXPECT_EQ(tall.b.splitDepth, 0);
}

TEST(Stroke, FarCoordinatesNeverReachTheRasterizer) {
  struct Case {
    Point p, q;
    int edges;  // -1: any number, each within the range
    int32_t x;  // the collapsed line's x when one edge
  } cases[] = {
      {{-40000, 0}, {-20000, 100}, 1, -32000},  // left of -16000: the line x = -32000
      {{20000, -5}, {50000, 300}, 1, 32000},    // right of 16000: x = 32000
      {{0, -50000}, {10, -20000}, 0, 0},        // above -16000: dropped
      {{0, 20000}, {10, 40000}, 0, 0},          // below 16000: dropped
      {{-100, 0}, {100000, 900}, -1, 0},        // across: split until it fits
  };
  for (const Case &k : cases) {
    Strokes st(false, 9);
    st.b.clipCoordinates = 1;
    AddLineEdge(k.p, k.q, st.b);
    std::vector<RasterEdge> edges = st.Edges();
    if (k.edges >= 0)
      ASSERT_EQ(static_cast<int>(edges.size()), k.edges) << k.p.x;
    else
      ASSERT_GT(edges.size(), 1u);
    for (const RasterEdge &e : edges) {
      if (k.edges == 1) {
        EXPECT_EQ(e.x0, k.x);
        EXPECT_EQ(e.x1, k.x);
      }
      for (int16_t v : {e.x0, e.cx, e.x1}) EXPECT_LE(std::abs(v), 32000);
    }
    EXPECT_EQ(st.b.splitDepth, 0);
  }
  // A collapsed line keeps to the range in y too.
  Strokes st(false, 9);
  st.b.clipCoordinates = 1;
  AddLineEdge({-40000, -40000}, {-30000, 15000}, st.b);
  ASSERT_EQ(st.Edges().size(), 1u);
  EXPECT_EQ(st.Edges()[0].y0, -32000);
  EXPECT_EQ(st.Edges()[0].y1, 15000);
}

TEST(Stroke, WithoutEdgesTheStrokeShowsGaps) {
  Canvas c(40, 40);
  Strokes st(false, 6);
  st.scene.SetEdgeBudget(3);
  st.Path({{5, 5}, {35, 5}, {35, 35}, {5, 35}, {5, 5}});
  EXPECT_EQ(st.Edges().size(), 3u);
  st.scene.Render(c.s, nullptr, false);  // an incomplete outline draws what it can
  SUCCEED();
}

}  // namespace
}  // namespace vp
