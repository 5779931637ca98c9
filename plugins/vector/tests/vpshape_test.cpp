// The shape parser: style arrays into fills, records into y-monotonic
// edges, curve splitting and snapping, fills swapped for the crossing
// rules, lines to the stroke builder, far coordinates, masks and morphs,
// on shapes made by the tests' writer and rendered.
#include "vpshape.h"

#include <gtest/gtest.h>

#include <set>

#include "render_fixture.h"
#include "zrvwriter.h"

namespace vp {
namespace {

using vprender::MakeSurface;
using vprender::SurfacePixel;
using zrv::Record;

constexpr WideColor kWhite = {255, 255, 255, 255};

// The bytes of a shape from its styles on: style arrays, index widths and
// records.
zrv::ByteVector ShapeBytes(const zrv::Shape &shape, bool withAlpha = false) {
  zrv::Bytes b;
  // WriteStyles sets the two index widths from the style arrays, and the records must be written
  // with the same widths. The styles therefore have to be written first.
  int fillBits = 0, lineBits = 0;
  zrv::WriteStyles(b, shape.styles, withAlpha, fillBits, lineBits);
  zrv::WriteShapeRecords(b, shape.records, fillBits, lineBits);
  return b.data();
}

// The body of a morph shape from its end-records offset on.
zrv::ByteVector MorphBytes(const zrv::MorphShape &morph) {
  // The writer makes a whole tag, so a reader steps over the tag header, the 16-bit id and the
  // start and end bounds. What remains up to tagEnd is returned as a copy, because the stream ends
  // with this function.
  zrv::TagStream t;
  t.DefineMorphShape(1, morph);
  const zrv::ByteVector &all = t.bytes();
  TagReader r;
  ReaderInit(r, all.data(), 0, static_cast<int32_t>(all.size()));
  NextTag(r, static_cast<int32_t>(all.size()));
  ReadU16(r);
  ReadRect(r);
  ReadRect(r);
  return zrv::ByteVector(all.begin() + r.position, all.begin() + r.tagEnd);
}

// The bitmap look-up for every target here. It finds nothing, so a bitmap fill has to fall back on
// a colour.
BitmapImage *NoBitmaps(void *, uint16_t) { return nullptr; }

// An object's target with its pools, built with a matrix and rendered.
struct Built {
  BlockPool edgePool{}, fillPool{};
  ShapeTarget target{};
  Rasterizer raster{};
  Surface surface{};
  bool haveSurface = false;
  // The target keeps the addresses of the two pools inside this same object, so a Built must not
  // be copied or moved once constructed.
  Built() {
    BlockPoolInit(sizeof(RasterEdge), 64, true, 0x33333333, edgePool);
    BlockPoolInit(sizeof(StyledFill), 16, true, 0, fillPool);
    target.edgePool = &edgePool;
    target.fillPool = &fillPool;
    target.findBitmap = NoBitmaps;
    RasterizerInit(raster);
  }
  ~Built() {
    // The target's edges and fills live in the pools, so they are given up before the pools are
    // destroyed. The surface goes last, since the rasterizer was begun on it, and only if Begin
    // made one.
    ShapeTargetClear(target);
    BlockPoolDestroy(edgePool);
    BlockPoolDestroy(fillPool);
    RasterizerFree(raster);
    if (haveSurface) SurfaceFree(surface);
  }
  // Begins a pass over a fresh surface so the fills are prepared for it.
  void Begin(int w, int h, uint16_t bits = 32, bool antialias = false) {
    ASSERT_TRUE(MakeSurface(bits, static_cast<uint16_t>(w), static_cast<uint16_t>(h), kWhite, surface));
    // Set only after the surface exists. It tells Build to pass the rasterizer to the parser and
    // tells the destructor that there is a surface to free.
    haveSurface = true;
    SurfaceLock(surface);
    RasterizerBegin(&surface, nullptr, antialias, raster);
  }
  // Parses bytes into this target. Call Begin first if the result is to be rendered; without it
  // the parser gets a null rasterizer and only the edges and fills can be examined. A morph reads
  // its colours with alpha and always returns true, as BuildMorph's outcome is not passed on. The
  // ratio runs from 0, the start shape, to 65535, the end shape.
  bool Build(const zrv::ByteVector &bytes, const FixedMatrix &m, const FixedRect *bounds = nullptr,
             bool morph = false, int32_t ratio = 0) {
    ShapeParser p;
    ShapeParserInit(bytes.data(), 0, static_cast<int32_t>(bytes.size()), m, target,
                    haveSurface ? &raster : nullptr, raster.antialias, p);
    p.ratio = ratio;
    p.withAlpha = morph;
    bool ok = true;
    if (morph)
      BuildMorph(bounds, p);
    else
      ok = BuildShape(true, bounds, p);
    ShapeParserFree(p);
    return ok;
  }
  void Render() {
    // The buckets are emptied before the edges are added, so that they hold just this target's
    // shape.
    RasterizerClearBuckets(raster);
    RasterizerAddShape(target.edges, target.fills, nullptr, raster);
    RasterizerRender(raster);
  }
  int Edges() const {
    int n = 0;
    for (RasterEdge *e = target.edges; e != nullptr; e = e->next) ++n;
    return n;
  }
  int Fills() const {
    int n = 0;
    for (FillLayer *f = target.fills; f != nullptr; f = f->shapeNext) ++n;
    return n;
  }
};

// Twips to pixels.
FixedMatrix Twips() {
  FixedMatrix m;
  // Twenty shape units make one pixel, so a coordinate of 300 lands at pixel 15.
  MatrixSetScale(m, kFixedOne / 20, kFixedOne / 20);
  return m;
}

// Makes a closed rectangle with one pair of fill styles. Style indexes count from 1, and an empty
// optional leaves that side unset.
zrv::Shape Box(int x0, int y0, int x1, int y1, std::optional<uint16_t> fill0,
               std::optional<uint16_t> fill1, std::vector<zrv::Fill> fills) {
  zrv::Shape s;
  s.styles.fills = std::move(fills);
  s.records = {Record::Move(x0, y0), Record::Style(fill0, fill1, std::nullopt),
               Record::LineTo(x1 - x0, 0), Record::LineTo(0, y1 - y0), Record::LineTo(x0 - x1, 0),
               Record::LineTo(0, y0 - y1)};
  // The styles are moved into the opening move record and the separate style record is dropped, so
  // position and fills change in a single record. Five records remain: the move and four lines.
  s.records[0].fill0 = s.records[1].fill0;
  s.records[0].fill1 = s.records[1].fill1;
  s.records.erase(s.records.begin() + 1);
  return s;
}

TEST(ShapeParser, ABoxDrawsItsFillWhereverOneSideOfItIsSet) {
  zrv::Rgba red{255, 0, 0, 255};
  struct {
    std::optional<uint16_t> fill0, fill1;
  } sides[] = {{1, std::nullopt}, {std::nullopt, 1}};
  for (const auto &side : sides) {
    Built b;
    b.Begin(20, 20);
    ASSERT_TRUE(b.Build(ShapeBytes(Box(100, 100, 300, 300, side.fill0, side.fill1,
                                       {zrv::Fill::Solid(red)})),
                        Twips()));
    // Both cases must end with the same edges: the fill on the left and nothing on the right,
    // whichever side the shape named. The strict y0 < y1 also shows that the two horizontal sides
    // leave no edges.
    for (RasterEdge *e = b.target.edges; e != nullptr; e = e->next) {
      EXPECT_NE(e->leftFill, nullptr) << "a lone right fill moves left";
      EXPECT_EQ(e->rightFill, nullptr);
      EXPECT_EQ(e->rule, kCrossOneSided);
      EXPECT_LT(e->y0, e->y1);
    }
    b.Render();
    // The box spans 100 to 300 units, which is pixels 5 up to but not including 15, so 4 and 15
    // stay white. WideColor lists blue first, so the writer's red {255, 0, 0} reads back as {0, 0,
    // 255}.
    EXPECT_EQ(SurfacePixel(b.surface, 10, 10), (WideColor{0, 0, 255, 255}));
    EXPECT_EQ(SurfacePixel(b.surface, 4, 10), kWhite);
    EXPECT_EQ(SurfacePixel(b.surface, 15, 15), kWhite);
  }
}

// Four quarter circles whose control points overshoot the ends' y by one
// unit are snapped, not split; taller curves are halved until within 256.
TEST(ShapeParser, CurvesSnapSmallOvershootsAndSplitTallOnes) {
  for (int r : {100, 200, 1000}) {
    zrv::Shape s;
    s.styles.fills = {zrv::Fill::Solid({0, 0, 255, 255})};
    s.records = {Record::Move(r, 0)};
    s.records[0].fill0 = 1;
    // The arguments are steps, first to the control point and then on to the end. For r = 100 the
    // curve runs from (100, 0) by way of (100, 101) to (0, 100), so the control point lies one
    // unit below the end.
    s.records.push_back(Record::CurveTo(0, r + 1, -r, -1));
    s.records.push_back(Record::CurveTo(-r, 1, 0, -r - 1));
    s.records.push_back(Record::CurveTo(0, -r - 1, r, 1));
    s.records.push_back(Record::CurveTo(r, -1, 0, r + 1));
    Built b;
    ASSERT_TRUE(b.Build(ShapeBytes(s), kIdentityMatrix));
    if (r <= 256)
      EXPECT_EQ(b.Edges(), 4) << r;
    else
      EXPECT_GE(b.Edges(), 16) << r;
    for (RasterEdge *e = b.target.edges; e != nullptr; e = e->next) {
      EXPECT_LE(e->y1 - e->y0, 256);
      // The control point must lie between the ends in y, which is what keeps an edge monotonic.
      EXPECT_GE(e->cy, e->y0);
      EXPECT_LE(e->cy, e->y1);
    }
  }
}

TEST(ShapeParser, CurvesBulgingFarPastTheirEndsSplitAtTheExtremum) {
  zrv::Shape s;
  s.styles.fills = {zrv::Fill::Solid({0, 0, 255, 255})};
  s.records = {Record::Move(0, 0)};
  s.records[0].fill0 = 1;
  // The curve goes from (0, 0) by way of (50, 100) to (100, 0). Halfway along, y is 2 * 0.5 * 0.5
  // * 100 = 50, its largest, so the split there gives two edges, both stored from y 0 to 50.
  s.records.push_back(Record::CurveTo(50, 100, 50, -100));  // up and back, y extremum 50
  s.records.push_back(Record::LineTo(-100, 0));
  Built b;
  ASSERT_TRUE(b.Build(ShapeBytes(s), kIdentityMatrix));
  ASSERT_EQ(b.Edges(), 2) << "the closing line is horizontal";
  for (RasterEdge *e = b.target.edges; e != nullptr; e = e->next) {
    EXPECT_EQ(e->y0, 0);
    EXPECT_EQ(e->y1, 50);
  }
}

TEST(ShapeParser, EscapedStyleCountsAndNewStylesMidShape) {
  zrv::Shape s;
  s.styles.fills = {zrv::Fill::Solid({255, 0, 0, 255}), zrv::Fill::Solid({0, 255, 0, 255})};
  s.styles.escapeCounts = true;
  s.records = {Record::Move(0, 0)};
  s.records[0].fill0 = 2;
  for (auto r : {Record::LineTo(200, 0), Record::LineTo(0, 200), Record::LineTo(-200, 0),
                 Record::LineTo(0, -200)})
    s.records.push_back(r);
  Record again = Record::Move(200, 0);
  // The new array replaces the old one for the records that follow, so index 1 now means blue, not
  // the red of the first array.
  again.newStyles = zrv::Styles{{zrv::Fill::Solid({0, 0, 255, 255})}, {}, false};
  again.fill0 = 1;
  s.records.push_back(again);
  for (auto r : {Record::LineTo(200, 0), Record::LineTo(0, 200), Record::LineTo(-200, 0),
                 Record::LineTo(0, -200)})
    s.records.push_back(r);
  Built b;
  b.Begin(20, 10);
  ASSERT_TRUE(b.Build(ShapeBytes(s), Twips()));
  EXPECT_EQ(b.Fills(), 3);
  std::set<uint32_t> depths;
  // The low 16 bits of the depth hold the fill's index. Two old fills and one new one must give 1,
  // 2 and 3; a repeated index would shrink the set.
  for (FillLayer *f = b.target.fills; f != nullptr; f = f->shapeNext) depths.insert(f->depth & 0xFFFF);
  EXPECT_EQ(depths, (std::set<uint32_t>{1, 2, 3})) << "the new array's fills get fresh indexes";
  b.Render();
  EXPECT_EQ(SurfacePixel(b.surface, 5, 5), (WideColor{0, 255, 0, 255}));
  EXPECT_EQ(SurfacePixel(b.surface, 15, 5), (WideColor{255, 0, 0, 255}));

  // A count of zero in escaped form, with no records after it, is still a valid shape and builds
  // with no fills.
  zrv::Shape empty;
  empty.styles.escapeCounts = true;
  Built e;
  ASSERT_TRUE(e.Build(ShapeBytes(empty), Twips()));
  EXPECT_EQ(e.Fills(), 0);
}

TEST(ShapeParser, BitmapFillsNamingNoCharacterDrawRed) {
  Built b;
  b.Begin(10, 10, 24);
  ASSERT_TRUE(b.Build(ShapeBytes(Box(0, 0, 200, 200, 1, std::nullopt,
                                     {zrv::Fill::Bitmap(77, kIdentityMatrix, true)})),
                      Twips()));
  b.Render();
  EXPECT_EQ(SurfacePixel(b.surface, 5, 5), (WideColor{0, 0, 255, 255}));
}

TEST(ShapeParser, LinesGoToTheStrokeBuilderWithTheirWidth) {
  zrv::Shape s;
  // The line runs along y = 200 from x = 100 to 400, which is pixel row 10 from 5 to 20. At 3
  // pixels wide it covers about 8.5 to 11.5, so row 15 is clear of it. The shape has no fills, so
  // any edges come from the stroke.
  s.styles.lines = {{60, {0, 0, 0, 255}}};  // 3 pixels
  s.records = {Record::Move(100, 200)};
  s.records[0].line = 1;
  s.records.push_back(Record::LineTo(300, 0));
  Built b;
  b.Begin(30, 20);
  ASSERT_TRUE(b.Build(ShapeBytes(s), Twips()));
  EXPECT_GT(b.Edges(), 0);
  b.Render();
  EXPECT_EQ(SurfacePixel(b.surface, 12, 10).red, 0) << "on the line";
  EXPECT_EQ(SurfacePixel(b.surface, 12, 15).red, 255) << "beside it";
}

TEST(ShapeParser, MasksTurnEveryFillIntoOneClippingLayer) {
  Built b;
  // Set before the build, because fills are turned into clipping as they are parsed. Both fills of
  // the box, on opposite sides of its edges, must end as the same layer.
  b.target.isMask = 1;
  b.Begin(10, 10);
  ASSERT_TRUE(b.Build(ShapeBytes(Box(0, 0, 100, 100, 1, 2,
                                     {zrv::Fill::Solid({1, 2, 3, 255}), zrv::Fill::Solid({4, 5, 6, 255})})),
                      Twips()));
  int clips = 0;
  for (FillLayer *f = b.target.fills; f != nullptr; f = f->shapeNext) clips += f->kind == kFillClip;
  EXPECT_EQ(clips, 1);
  for (RasterEdge *e = b.target.edges; e != nullptr; e = e->next) {
    EXPECT_EQ(e->leftFill->kind, kFillClip);
    EXPECT_EQ(e->rightFill, e->leftFill);
  }
}

// Coordinates reaching beyond 32000 units: what lies wholly left of
// -16000 is flattened to -32000, the rest split until it is in range.
TEST(ShapeParser, FarCoordinatesStayWithinTheEdgeFields) {
  // Both outlines lie wholly left of -16000: this box reaches no further right than -20000 and the
  // curved one no further than -50000. The loop below checks x only, including the control points.
  zrv::Shape s = Box(-50000, -100, -20000, 100, 1, std::nullopt, {zrv::Fill::Solid({9, 9, 9, 255})});
  s.records.push_back(Record::Move(-50000, -60000));
  s.records.back().fill0 = 1;
  s.records.push_back(Record::CurveTo(-2000, 60000, -3000, 60000));
  s.records.push_back(Record::LineTo(2500, -60000));
  s.records.push_back(Record::LineTo(2500, -60000));
  FixedRect bounds = {-60000, 60000, -60000, 60000};
  Built b;
  ASSERT_TRUE(b.Build(ShapeBytes(s), kIdentityMatrix, &bounds));
  ASSERT_GT(b.Edges(), 0);
  bool flattened = false;
  for (RasterEdge *e = b.target.edges; e != nullptr; e = e->next) {
    for (int v : {e->x0, e->cx, e->x1}) EXPECT_TRUE(v >= -32000 && v <= 32000) << v;
    // A flattened piece has both ends on -32000, so it has become a vertical edge there.
    flattened |= e->x0 == -32000 && e->x1 == -32000;
  }
  EXPECT_TRUE(flattened);
}

// A red square of 100 units that grows into a blue one of 300. Only the start's records name a
// fill; the end's supply points alone.
zrv::MorphShape SquareMorph() {
  zrv::MorphShape m;
  zrv::MorphFill f;
  f.startColor = {255, 0, 0, 255};
  f.endColor = {0, 0, 255, 255};
  m.fills = {f};
  m.start = {Record::Move(0, 0)};
  m.start[0].fill0 = 1;
  for (auto r : {Record::LineTo(100, 0), Record::LineTo(0, 100), Record::LineTo(-100, 0),
                 Record::LineTo(0, -100)})
    m.start.push_back(r);
  m.end = {Record::Move(0, 0)};
  for (auto r : {Record::LineTo(300, 0), Record::LineTo(0, 300), Record::LineTo(-300, 0),
                 Record::LineTo(0, -300)})
    m.end.push_back(r);
  return m;
}

TEST(MorphShape, RatiosBlendPointsAndColours) {
  struct {
    int32_t ratio;
    int right;
    WideColor color;
  } cases[] = {{0, 100, {0, 0, 255, 255}}, {65535, 300, {255, 0, 0, 255}}, {32768, 200, {127, 0, 127, 255}}};
  for (const auto &c : cases) {
    Built b;
    b.Begin(40, 40);
    b.Build(MorphBytes(SquareMorph()), kIdentityMatrix, nullptr, true, c.ratio);
    int xmax = 0;
    // Looking at x0 alone is enough, because a square leaves only vertical edges, whose two ends
    // share one x.
    for (RasterEdge *e = b.target.edges; e != nullptr; e = e->next) xmax = std::max<int>(xmax, e->x0);
    EXPECT_NEAR(xmax, c.right, 1) << c.ratio;
    ASSERT_EQ(b.Fills(), 1);
    EXPECT_NEAR(b.target.fills->color.red, c.color.red, 1) << c.ratio;
    EXPECT_NEAR(b.target.fills->color.blue, c.color.blue, 1) << c.ratio;
  }
}

TEST(MorphShape, AnEndShapeWithFewerEdgesLeavesTheStartsEdges) {
  zrv::MorphShape m = SquareMorph();
  // This keeps the move, the line to (300, 0) and the one to (300, 300). The last two lines must
  // stay at the start's own positions, giving a vertical at x = 0. Continuing from (300, 300) with
  // the start's steps would put it at 200, which the check below refuses.
  m.end.resize(3);
  Built b;
  b.Build(MorphBytes(m), kIdentityMatrix, nullptr, true, 65535);
  EXPECT_EQ(b.Edges(), 2);  // the verticals; the missing ones stay the start's
  for (RasterEdge *e = b.target.edges; e != nullptr; e = e->next)
    EXPECT_TRUE(e->x0 == 0 || e->x0 == 100 || e->x0 == 300) << e->x0;
}

TEST(MorphShape, ARightFillAloneMovesLeftAsInShapes) {
  zrv::MorphShape m = SquareMorph();
  // The fill moves from one side to the other and nothing else changes, so the two verticals must
  // come out as if it had been on the left all along.
  m.start[0].fill0.reset();
  m.start[0].fill1 = 1;
  Built b;
  b.Build(MorphBytes(m), kIdentityMatrix, nullptr, true, 0);
  ASSERT_EQ(b.Edges(), 2);
  for (RasterEdge *e = b.target.edges; e != nullptr; e = e->next) {
    EXPECT_NE(e->leftFill, nullptr);
    EXPECT_EQ(e->rule, kCrossOneSided);
  }
}

// Counts claiming more styles than the bytes hold read the rest as zeros:
// black fills, the last of which the pool may refuse.
TEST(ShapeParser, StyleCountsBeyondTheBytesReadAsZeros) {
  // The first byte announces a long count and the next two give 65535. Everything after that reads
  // as zero, and a zeroed fill is a solid one of colour 0, 0, 0, with full opacity because these
  // colours carry no alpha.
  zrv::ByteVector bytes = {0xFF, 0xFF, 0xFF};
  Built b;
  b.Build(bytes, kIdentityMatrix);
  EXPECT_EQ(b.Edges(), 0);
  EXPECT_LE(b.Fills(), 65535);
  EXPECT_GT(b.Fills(), 0);
  EXPECT_EQ(b.target.fills->color, (WideColor{0, 0, 0, 255}));
}

TEST(ShapeParser, RecordsRunningPastTheirBytesEndTheShape) {
  zrv::ByteVector bytes = ShapeBytes(Box(0, 0, 400, 400, 1, std::nullopt, {zrv::Fill::Solid({1, 1, 1, 255})}));
  // Every possible cut is tried, inside the styles as well as between and within records. A whole
  // box has two vertical edges, so a shortened one may never have more.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    zrv::ByteVector part(bytes.begin(), bytes.begin() + cut);
    part.push_back(0);  // a reader needs one byte
    Built b;
    b.Build(part, Twips());
    EXPECT_LE(b.Edges(), 2) << cut;
  }
}

}  // namespace
}  // namespace vp

namespace vp {
namespace {

const Character *FindFontIn(void *movie, uint16_t id) {
  return FindCharacter(*static_cast<MoviePlayer *>(movie), id);
}

// A square glyph of the 1024-unit em: [0, 512) both ways.
std::vector<Record> SquareGlyph() {
  // The glyph stands on the baseline at y = 0 and reaches up to -512, half of the em. At a text
  // height of 20 pixels that makes a square of 10.
  std::vector<Record> g = {Record::Move(0, -512)};
  g[0].fill0 = 1;
  for (auto r : {Record::LineTo(512, 0), Record::LineTo(0, 512), Record::LineTo(-512, 0),
                 Record::LineTo(0, -512)})
    g.push_back(r);
  return g;
}

// Two glyphs (an empty one and a square), a text of three squares and an
// index the font lacks, 20 pixels high, in narrow and wide fonts.
TEST(TextLayout, GlyphsComeFromTheFontAtTheTextsHeight) {
  for (bool wide : {false, true}) {
    zrv::Movie m;
    m.tags.DefineFont2(1, "square", {{}, SquareGlyph()}, wide);
    zrv::Text text;
    zrv::TextRun run;
    run.fontId = 1;
    run.height = 400;  // 20 pixels
    run.color = zrv::Rgba{0, 0, 255, 255};
    run.x = 0;
    run.y = 400;
    // Each pair is a glyph index and an advance of 400 units, or 20 pixels. The empty glyph and
    // the unknown index 7 draw nothing but still advance, so the last square starts at 4 * 20 =
    // 80.
    run.glyphs = {{1, 400}, {1, 400}, {0, 400}, {7, 400}, {1, 400}};
    text.runs = {run};
    m.tags.DefineText(2, text).ShowFrame().End();
    zrv::ByteVector file = m.bytes();
    MoviePlayer movie;
    InitMovie(movie, nullptr);
    LoadData(movie, file.data(), static_cast<int32_t>(file.size()));
    SeekFrame(movie, 0, false);
    Character *t = FindCharacter(movie, 2);
    ASSERT_NE(t, nullptr);
    Built b;
    b.Begin(120, 30);
    FixedMatrix twips;
    MatrixSetScale(twips, kFixedOne / 20, kFixedOne / 20);
    BuildText(*t, twips, kIdentityCxform, FindFontIn, &movie, b.target, &b.raster, false);
    b.Render();
    // One character for every fifth pixel of row 15. The baseline is at 400 units, row 20, so the
    // squares cover rows 10 to 19. The text is pure blue, so its red is 0 where the white ground
    // has 255.
    std::string row;
    for (int x = 0; x < 120; x += 5) row += SurfacePixel(b.surface, x, 15).red == 0 ? '#' : '.';
    // Squares of 10 pixels at 0, 20 and 80: glyph 0 is empty, 7 is none.
    EXPECT_EQ(row, "##..##..........##......") << (wide ? "wide" : "narrow");
    DestroyMovie(movie);
  }
}

}  // namespace
}  // namespace vp
