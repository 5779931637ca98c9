// The rasterizer: spans, crossing rules, depth, clipping layers, curves,
// dirty rectangles, anti-aliased coverage and what it leaves out when
// memory runs short.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "vpraster.h"
#include "win16/memory.h"

namespace vp {
namespace {

using vprender::MakeSurface;
using vprender::RasterPoint;
using vprender::RenderScene;
using vprender::SurfacePixel;

constexpr WideColor kWhite = {255, 255, 255, 255};
constexpr WideColor kBlack = {0, 0, 0, 255};
constexpr WideColor kRed = {0, 0, 255, 255};
constexpr WideColor kBlue = {255, 0, 0, 255};

// The surface as text, one character per pixel: the letter of the colour
// in the legend (red, green and blue compared), else '?'.
std::string Picture(Surface &s, const std::vector<std::pair<char, WideColor>> &legend) {
  std::string out;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      WideColor c = SurfacePixel(s, x, y);
      char ch = '?';
      for (const auto &[letter, color] : legend)
        if (color.red == c.red && color.green == c.green && color.blue == c.blue) ch = letter;
      out += ch;
    }
    out += '\n';
  }
  return out;
}

std::vector<RasterPoint> Box(int x0, int y0, int x1, int y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct Canvas {
  Surface s;
  Canvas(int w, int h, uint16_t bits = 32) { EXPECT_TRUE(MakeSurface(bits, w, h, kWhite, s)); }
  ~Canvas() { SurfaceFree(s); }
};

TEST(Rasterizer, BoxFillsItsHalfOpenPixelsInEveryFormat) {
  for (uint16_t bits : {8, 16, 24, 32}) {
    Canvas c(8, 6, bits);
    RenderScene scene;
    FillLayer *black = scene.SolidShape(0, 0, 0);
    scene.Polygon(Box(2, 1, 6, 4), black, kCrossOneSided);
    scene.Render(c.s, nullptr, false);
    EXPECT_EQ(Picture(c.s, {{'.', kWhite}, {'#', kBlack}}),
              "........\n"
              "..####..\n"
              "..####..\n"
              "..####..\n"
              "........\n"
              "........\n")
        << bits << " bits";
  }
}

TEST(Rasterizer, CrossingRulesOnSelfIntersectingAndNestedPaths) {
  // A five-pointed star drawn in one stroke, and two nested boxes in the
  // same and in opposite directions.
  std::vector<RasterPoint> star = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  std::vector<RasterPoint> outer = Box(0, 0, 20, 20);
  std::vector<RasterPoint> innerSame = Box(6, 6, 14, 14);
  std::vector<RasterPoint> innerReversed(innerSame.rbegin(), innerSame.rend());
  struct Case {
    const char *name;
    std::vector<std::vector<RasterPoint>> paths;
    uint8_t rule;
    bool centreFilled;
    RasterPoint inside;  // a pixel that is filled either way
  } cases[] = {
      {"star even-odd", {star}, kCrossOneSided, false, {10, 4}},
      {"star winding", {star}, kCrossWinding, true, {10, 4}},
      {"boxes even-odd", {outer, innerSame}, kCrossOneSided, false, {2, 2}},
      {"boxes winding", {outer, innerSame}, kCrossWinding, true, {2, 2}},
      {"reversed box winding", {outer, innerReversed}, kCrossWinding, false, {2, 2}},
      {"reversed box even-odd", {outer, innerReversed}, kCrossOneSided, false, {2, 2}},
  };
  for (const Case &k : cases) {
    Canvas c(20, 20);
    RenderScene scene;
    FillLayer *black = scene.SolidShape(0, 0, 0);
    for (const auto &path : k.paths) scene.Polygon(path, black, k.rule);
    scene.Render(c.s, nullptr, false);
    EXPECT_EQ(SurfacePixel(c.s, 10, 10), k.centreFilled ? kBlack : kWhite) << k.name;
    EXPECT_EQ(SurfacePixel(c.s, k.inside.x, k.inside.y), kBlack) << k.name;
    EXPECT_EQ(SurfacePixel(c.s, 19, 19), k.name[0] == 's' ? kWhite : kBlack) << k.name;
  }
}

TEST(Rasterizer, TwoSidedEdgesBoundTwoFillsAtOnce) {
  // Two boxes sharing the edge at x = 4: red on its left, blue on its right.
  Canvas c(8, 2);
  RenderScene scene;
  FillLayer *red = scene.SolidShape(255, 0, 0), *blue = scene.Solid(0, 0, 255);
  scene.UseFill(blue);
  scene.Line({1, 0}, {1, 2}, red, nullptr, kCrossTwoSided);
  scene.Line({4, 0}, {4, 2}, red, blue, kCrossTwoSided);
  scene.Line({7, 2}, {7, 0}, blue, nullptr, kCrossTwoSided);
  scene.Render(c.s, nullptr, false);
  EXPECT_EQ(Picture(c.s, {{'.', kWhite}, {'r', kRed}, {'b', kBlue}}), ".rrrbbb.\n.rrrbbb.\n");
}

TEST(Rasterizer, LaterShapesDrawOnTopAndEqualDepthsGoBelow) {
  Canvas c(10, 1);
  RenderScene scene;
  FillLayer *red = scene.SolidShape(255, 0, 0);
  scene.Polygon(Box(0, 0, 6, 1), red, kCrossOneSided);
  FillLayer *blue = scene.SolidShape(0, 0, 255);
  scene.Polygon(Box(4, 0, 10, 1), blue, kCrossOneSided);
  scene.Render(c.s, nullptr, false);
  EXPECT_EQ(Picture(c.s, {{'r', kRed}, {'b', kBlue}}), "rrrrbbbbbb\n");

  // Two fills of one shape with the same index: the one entering later
  // (further right) goes below the one already there.
  Canvas d(10, 1);
  RenderScene same;
  FillLayer *first = same.SolidShape(255, 0, 0), *second = same.Solid(0, 0, 255);
  same.UseFill(second);
  second->depth = first->depth;
  same.Polygon(Box(0, 0, 6, 1), first, kCrossOneSided);
  same.Polygon(Box(4, 0, 10, 1), second, kCrossOneSided);
  same.Render(d.s, nullptr, false);
  EXPECT_EQ(Picture(d.s, {{'r', kRed}, {'b', kBlue}}), "rrrrrrbbbb\n");
}

TEST(Rasterizer, EdgesAtTheSamePixelEncloseNothing) {
  Canvas c(6, 3);
  RenderScene scene;
  FillLayer *black = scene.SolidShape(0, 0, 0);
  // A sliver narrower than half a pixel rounds both edges to x = 3.
  scene.Line({3, 0}, {3, 3}, black, nullptr, kCrossOneSided);
  scene.Curve({3, 3}, {3, 1}, {3, 0}, black, nullptr, kCrossOneSided);
  scene.Render(c.s, nullptr, false);
  EXPECT_EQ(Picture(c.s, {{'.', kWhite}, {'#', kBlack}}), "......\n......\n......\n");
}

TEST(Rasterizer, ClippingLayersMaskTheFillsThatNameThem) {
  // A mask box [2, 6) and, nested inside it, a mask [4, 9); the content is
  // a black box over the whole row.
  struct Case {
    const char *name;
    int masks;  // 0: content unclipped; 1: the outer mask; 2: both
    const char *expect;
  } cases[] = {
      {"unclipped", 0, "##########\n"},
      {"one mask", 1, "..####....\n"},
      {"nested masks", 2, "....##....\n"},
  };
  for (const Case &k : cases) {
    Canvas c(10, 1);
    RenderScene scene;
    FillLayer *outer = scene.Clip(), *inner = scene.Clip();
    scene.BeginShape(kClipChainEnd);
    scene.UseFill(outer);
    scene.Polygon(Box(2, 0, 6, 1), outer, kCrossOneSided);
    scene.BeginShape(outer);
    scene.UseFill(inner);
    scene.Polygon(Box(4, 0, 9, 1), inner, kCrossOneSided);
    FillLayer *content = scene.Solid(0, 0, 0);
    scene.BeginShape(k.masks == 0 ? nullptr : k.masks == 1 ? outer : inner);
    scene.UseFill(content);
    scene.Polygon(Box(0, 0, 10, 1), content, kCrossOneSided);
    scene.Render(c.s, nullptr, false);
    EXPECT_EQ(Picture(c.s, {{'.', kWhite}, {'#', kBlack}}), k.expect) << k.name;
  }
}

TEST(Rasterizer, CurvesFollowTheirControlPoints) {
  // A bulge from (0, 0) to (0, 40) pulled by a control point far to the
  // right: its widest point, at y = 20, lies halfway to the control's x.
  for (int cx : {40, 120}) {
    Canvas c(70, 40);
    RenderScene scene;
    FillLayer *black = scene.SolidShape(0, 0, 0);
    scene.Curve({0, 0}, {cx, 20}, {0, 40}, black, nullptr, kCrossOneSided);
    scene.Line({0, 40}, {0, 0}, black, nullptr, kCrossOneSided);
    scene.Render(c.s, nullptr, false);
    int extreme = cx / 2;
    EXPECT_EQ(SurfacePixel(c.s, extreme - 2, 20), kBlack) << cx;
    EXPECT_EQ(SurfacePixel(c.s, extreme - 1, 20), kBlack) << cx;
    EXPECT_EQ(SurfacePixel(c.s, extreme + 1, 20), kWhite) << cx;
    // At y = 10 the curve is at t = 1/4: x = 2 * t * (1 - t) * cx.
    int x10 = cx * 3 / 8;
    EXPECT_EQ(SurfacePixel(c.s, x10 - 1, 10), kBlack) << cx;
    EXPECT_EQ(SurfacePixel(c.s, x10 + 1, 10), kWhite) << cx;
  }
  // Control points overshooting above and below the anchors: the curve is
  // split at its extremum and still closes.
  Canvas c(40, 40);
  RenderScene scene;
  FillLayer *black = scene.SolidShape(0, 0, 0);
  scene.Curve({5, 20}, {20, -20}, {35, 20}, black, nullptr, kCrossOneSided);
  scene.Curve({35, 20}, {20, 60}, {5, 20}, black, nullptr, kCrossOneSided);
  scene.Render(c.s, nullptr, false);
  EXPECT_EQ(SurfacePixel(c.s, 20, 2), kBlack);   // the top extreme is at y = 0
  EXPECT_EQ(SurfacePixel(c.s, 20, 37), kBlack);  // the bottom one at y = 40
  EXPECT_EQ(SurfacePixel(c.s, 20, 20), kBlack);
  EXPECT_EQ(SurfacePixel(c.s, 2, 20), kWhite);
  EXPECT_EQ(SurfacePixel(c.s, 6, 3), kWhite);
}

TEST(Rasterizer, DirtyRectangleClipsAndEdgesAboveItAreSteppedIn) {
  // A diagonal band that starts above the rectangle must enter it at the
  // right column; nothing outside the rectangle changes.
  Canvas whole(20, 20), part(20, 20);
  FixedRect dirty = {4, 15, 8, 12};
  for (Canvas *c : {&whole, &part}) {
    RenderScene scene;
    FillLayer *black = scene.SolidShape(0, 0, 0);
    scene.Polygon({{0, -10}, {6, -10}, {26, 30}, {20, 30}}, black, kCrossOneSided);
    scene.Curve({18, -5}, {30, 10}, {18, 25}, black, nullptr, kCrossOneSided);
    scene.Line({18, 25}, {18, -5}, black, nullptr, kCrossOneSided);
    scene.Render(c->s, c == &part ? &dirty : nullptr, false);
  }
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      bool in = x >= 4 && x < 15 && y >= 8 && y < 12;
      EXPECT_EQ(SurfacePixel(part.s, x, y), in ? SurfacePixel(whole.s, x, y) : kWhite)
          << x << "," << y;
    }
  }
  // The band does reach the rectangle.
  EXPECT_EQ(SurfacePixel(part.s, 12, 9), kBlack);
}

TEST(Rasterizer, ShapesOutsideTheRectangleAddNothing) {
  Canvas c(10, 10);
  RenderScene scene;
  FillLayer *black = scene.SolidShape(0, 0, 0);
  scene.Polygon(Box(0, 0, 10, 3), black, kCrossOneSided);   // above
  scene.Polygon(Box(0, 8, 10, 10), black, kCrossOneSided);  // below
  FixedRect dirty = {0, 10, 3, 7};
  scene.Render(c.s, &dirty, false);
  EXPECT_EQ(scene.raster().rowsUsed, 0);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(SurfacePixel(c.s, 5, y), kWhite) << y;
}

TEST(Rasterizer, TransparentFillsCompositeOverTheSurfaceOrMagenta) {
  // Half-transparent red over white: read from the surface when asked,
  // else over the uncovered magenta.
  for (bool read : {true, false}) {
    Canvas c(4, 1);
    RenderScene scene;
    scene.raster().readDestination = read ? 1 : 0;
    FillLayer *red = scene.SolidShape(255, 0, 0, 128);
    scene.Polygon(Box(1, 0, 3, 1), red, kCrossOneSided);
    scene.Render(c.s, nullptr, false);
    WideColor under = read ? kWhite : WideColor{255, 0, 255, 0};
    BlendOver(red->color, under);
    EXPECT_EQ(SurfacePixel(c.s, 1, 0), under) << read;
    EXPECT_EQ(SurfacePixel(c.s, 0, 0), kWhite);
  }
  // Stacked solid fills over a background, and a translucent one under an
  // opaque one, which hides it.
  Canvas c(6, 1);
  RenderScene scene;
  FillLayer *a = scene.SolidShape(0, 0, 255, 100);
  scene.Polygon(Box(0, 0, 4, 1), a, kCrossOneSided);
  FillLayer *b = scene.SolidShape(0, 255, 0, 60);
  scene.Polygon(Box(2, 0, 6, 1), b, kCrossOneSided);
  FillLayer *top = scene.SolidShape(0, 0, 0);
  scene.Polygon(Box(5, 0, 6, 1), top, kCrossOneSided);
  WideColor ground = {10, 20, 30, 255};
  scene.Render(c.s, nullptr, false, &ground);
  WideColor both = ground;
  BlendOver(a->color, both);
  BlendOver(b->color, both);
  WideColor onlyA = ground;
  BlendOver(a->color, onlyA);
  EXPECT_EQ(SurfacePixel(c.s, 1, 0), onlyA);
  EXPECT_EQ(SurfacePixel(c.s, 3, 0), both);
  EXPECT_EQ(SurfacePixel(c.s, 5, 0), kBlack);
}

// A grey the palette lacks, filled on an 8-bit surface of the colour cube:
// error diffusion mixes the two cube greys around it to its average over
// the box (the error rows live through the pass); the nearest colour alone
// is one cube grey throughout.
TEST(Rasterizer, PaletteSurfacesDitherWhatTheyCannotShow) {
  for (uint16_t mode : {kStoreNearest, kStoreDiffused}) {
    Canvas c(64, 24, 8);
    RenderScene scene;
    scene.raster().storeMode = mode;
    FillLayer *grey = scene.SolidShape(90, 90, 90);
    scene.Polygon(Box(0, 0, 64, 24), grey, kCrossOneSided);
    scene.Render(c.s, nullptr, false);
    double sum = 0;
    std::set<int> levels;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 64; ++x) {
        WideColor p = SurfacePixel(c.s, x, y);
        EXPECT_TRUE(p.red == p.green && p.green == p.blue) << mode << " " << x << "," << y;
        sum += p.red;
        levels.insert(p.red);
      }
    if (mode == kStoreNearest) {
      EXPECT_EQ(levels, std::set<int>{102}) << "the cube's grey nearest 90";
    } else {
      EXPECT_EQ(levels, (std::set<int>{51, 102})) << mode;
      EXPECT_NEAR(sum / (64 * 24), 90, 4) << mode;
    }
  }
}

TEST(Rasterizer, CompositingCrossesChunkBoundaries) {
  // A translucent span of 600 pixels is composited in pieces; every pixel
  // gets the same colour.
  Canvas c(600, 2, 24);
  RenderScene scene;
  scene.raster().readDestination = 1;
  FillLayer *f = scene.SolidShape(0, 200, 0, 90);
  scene.Polygon(Box(0, 0, 600, 2), f, kCrossOneSided);
  scene.Render(c.s, nullptr, false);
  WideColor expect = kWhite;
  BlendOver(f->color, expect);
  for (int x = 0; x < 600; x += 37) EXPECT_EQ(SurfacePixel(c.s, x, 1), expect) << x;
  EXPECT_EQ(SurfacePixel(c.s, 599, 0), expect);
}

// Quarter-pixel raster units: the AA scene of a box is the plain scene
// scaled by 4.
TEST(Rasterizer, AntialiasedInteriorsEqualThePlainResultAndEdgesMix) {
  Canvas plain(12, 8), smooth(12, 8);
  for (bool aa : {false, true}) {
    RenderScene scene;
    scene.raster().readDestination = 1;
    FillLayer *f = scene.SolidShape(200, 40, 90);
    int k = aa ? 4 : 1;
    scene.Polygon({{2 * k, 1 * k}, {10 * k, 1 * k}, {10 * k, 7 * k}, {2 * k, 7 * k}}, f,
                  kCrossOneSided);
    scene.Render(aa ? smooth.s : plain.s, nullptr, aa);
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(SurfacePixel(smooth.s, x, y), SurfacePixel(plain.s, x, y)) << x << "," << y;

  // A pixel half covered by opaque black over white is mid-grey; a quarter
  // covered one three-quarters white.
  Canvas c(4, 2);
  RenderScene scene;
  scene.raster().readDestination = 1;
  FillLayer *black = scene.SolidShape(0, 0, 0);
  scene.Polygon({{0, 0}, {6, 0}, {6, 4}, {0, 4}}, black, kCrossOneSided);  // 1.5 pixels of row 0
  scene.Polygon({{0, 4}, {4, 4}, {4, 5}, {0, 5}}, black,
                kCrossOneSided);  // a quarter of row 1's height
  scene.Render(c.s, nullptr, true);
  EXPECT_EQ(SurfacePixel(c.s, 0, 0), kBlack);
  WideColor half = SurfacePixel(c.s, 1, 0);
  EXPECT_EQ(half.red, 128);
  EXPECT_EQ(half.green, 128);
  EXPECT_EQ(half.blue, 128);
  EXPECT_EQ(SurfacePixel(c.s, 2, 0), kWhite);
  WideColor quarter = SurfacePixel(c.s, 0, 1);
  EXPECT_NEAR(quarter.red, 192, 1);
}

TEST(Rasterizer, SoundIsServicedEveryThirtyTwoRows) {
  Canvas c(4, 100);
  RenderScene scene;
  int calls = 0;
  scene.raster().serviceSound = [](void *count) { ++*static_cast<int *>(count); };
  scene.raster().soundContext = &calls;
  scene.Render(c.s, nullptr, false);
  EXPECT_EQ(calls, 4);  // rows 0, 32, 64 and 96
  calls = 0;
  scene.Render(c.s, nullptr, true);  // 400 sub-rows
  EXPECT_EQ(calls, 13);
}

// Renders the scene with the pool remade to perChunk items a chunk and the
// heap allowing one chunk only; a first pass elsewhere leaves the buckets
// and the other pools' chunks in place.
void RenderWithOneChunk(RenderScene &scene, BlockPool &pool, uint16_t itemSize, uint16_t perChunk,
                        uint32_t tag, Surface &s, bool aa) {
  BlockPoolDestroy(pool);
  BlockPoolInit(itemSize, perChunk, true, tag, pool);
  Canvas scratch(s.width, s.height);
  scene.Render(scratch.s, nullptr, aa);
  BlockPoolPurge(pool);
  SurfaceLock(s);
  w16_SetGlobalAllocBudget(1);
  scene.Render(s, nullptr, aa);
  w16_SetGlobalAllocBudget(-1);
  SurfaceUnlock(s);
}

TEST(Rasterizer, AnExhaustedEdgePoolLeavesThePictureIncomplete) {
  // Pools of two edges a chunk and one chunk allowed: the two side edges
  // first in the row's bucket are kept, the other box starting on the same
  // row is left out; nothing faults and the pass completes.
  Canvas c(10, 2);
  RenderScene scene;
  FillLayer *black = scene.SolidShape(0, 0, 0);
  scene.Polygon(Box(6, 0, 9, 2), black, kCrossOneSided);
  scene.Polygon(Box(1, 0, 4, 2), black, kCrossOneSided);
  RenderWithOneChunk(scene, scene.raster().edgePool, sizeof(ActiveEdge), 2, 0x33333333, c.s, false);
  std::string row = Picture(c.s, {{'.', kWhite}, {'#', kBlack}}).substr(0, 10);
  EXPECT_EQ(row, "......###.");
  // With the pool free again the same scene draws whole.
  scene.Render(c.s, nullptr, false);
  EXPECT_EQ(Picture(c.s, {{'.', kWhite}, {'#', kBlack}}).substr(0, 10), ".###..###.");
}

TEST(Rasterizer, AnExhaustedRunPoolLeavesRowsOut) {
  Canvas c(8, 4);
  RenderScene scene;
  scene.raster().readDestination = 1;
  FillLayer *black = scene.SolidShape(0, 0, 0);
  scene.Polygon(Box(4, 0, 12, 16), black, kCrossOneSided);
  scene.Polygon(Box(18, 0, 26, 16), black, kCrossOneSided);
  // One chunk of three runs: the row's first run and two splits around
  // the first box; the second box is not recorded.
  RenderWithOneChunk(scene, scene.raster().runPool, sizeof(CoverageRun), 3, 0x55555555, c.s, true);
  EXPECT_EQ(SurfacePixel(c.s, 0, 0), kWhite);
  EXPECT_EQ(SurfacePixel(c.s, 1, 0), kBlack);
  EXPECT_EQ(SurfacePixel(c.s, 5, 0), kWhite);
}

TEST(Rasterizer, WithoutBucketsThePassCompletesAndDrawsNothing) {
  Canvas c(6, 6);
  RenderScene scene;
  FillLayer *black = scene.SolidShape(0, 0, 0);
  scene.Polygon(Box(1, 1, 5, 5), black, kCrossOneSided);
  w16_SetGlobalAllocBudget(0);
  WideColor ground = kRed;
  scene.Render(c.s, nullptr, false, &ground);
  w16_SetGlobalAllocBudget(-1);
  EXPECT_EQ(scene.raster().bucketCapacity, 0u);
  EXPECT_EQ(scene.raster().rowsUsed, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(SurfacePixel(c.s, x, y), kWhite);
  // The next pass has its buckets.
  scene.Render(c.s, nullptr, false, &ground);
  EXPECT_EQ(SurfacePixel(c.s, 2, 2), kBlack);
  EXPECT_EQ(SurfacePixel(c.s, 0, 0), kRed);
}

TEST(Rasterizer, TablesAndPoolsOfTheContext) {
  RenderScene scene;
  EXPECT_EQ(SquareTable[0], 0);
  EXPECT_EQ(SquareTable[255], 65025);
  EXPECT_EQ(SquareTable[256], 0xFFFF);
  EXPECT_EQ(SquareTable[257], 0xFFFF);
  Rasterizer &r = scene.raster();
  EXPECT_EQ(r.storeMode, kStoreOrdered);
  EXPECT_EQ(r.solidDither, 1);
  EXPECT_EQ(r.edgePool.chunkTag, 0x33333333u);
  EXPECT_EQ(r.runPool.chunkTag, 0x55555555u);
  EXPECT_EQ(r.rampPool.chunkTag, 0xEEEEEEEEu);
  EXPECT_EQ(r.colorTablePool.chunkTag, 0u);
  void *ramp = TakeGradientRamp(r), *table = TakeColorTable(r);
  ASSERT_NE(ramp, nullptr);
  ASSERT_NE(table, nullptr);
  std::memset(ramp, 1, kGradientRampBytes);
  std::memset(table, 2, kColorTableBytes);
  GiveGradientRamp(r, ramp);
  GiveColorTable(r, table);
  // Purging releases the empty chunks of every pool but the colour tables'.
  RasterizerPurge(r);
  EXPECT_EQ(r.rampPool.first, nullptr);
  EXPECT_NE(r.colorTablePool.first, nullptr);
}

TEST(Rasterizer, EdgesFromCurvesKnowWhenTheyAreStraight) {
  RasterEdge e{};
  EdgeFromCurve(CurveSet({0, 0}, {5, 10}, {10, 20}), e);
  EXPECT_EQ(e.straight, 1);
  EdgeFromCurve(CurveSet({0, 0}, {9, 10}, {10, 20}), e);
  EXPECT_EQ(e.straight, 0);
  EXPECT_EQ(e.cx, 9);
  EXPECT_EQ(e.y1, 20);
  EdgeFromCurve(CurveSetLine({0x12345, 1}, {7, 0x10002}), e);
  EXPECT_EQ(e.x0, 0x2345);
  EXPECT_EQ(e.y1, 2);
}

}  // namespace
}  // namespace vp
