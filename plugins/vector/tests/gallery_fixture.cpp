// gallery_fixture.cpp: the gallery movie and its scene for cairo.
#include "gallery_fixture.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "render_fixture.h"

namespace vpgallery {

namespace {

using vprender::PathStep;
using zrv::Record;
using zrv::Rgba;

// Builds one picture twice from one list of pieces: as a movie of tags and as a text scene in
// pixels. PlainPieces makes the list, already scaled to the frame. GalleryMovie turns each path
// into relative shape records in twips, while GalleryScene writes absolute points, rounded through
// twips so that both agree. Pieces inside the sprite take their place from it, so their own x and
// y go unused. Depths and ids are shared out by hand: the pieces count from 1, the sprite has
// depth 20 and id 30, and the extras start at 40.
struct Piece {
  bool stroke;
  Rgba color;
  double width;  // strokes, pixels
  std::vector<PathStep> path;  // pixels, at the piece's origin
  double x, y;   // where it is placed, pixels
  bool inSprite;  // inside the sprite, scaled by 1.5 there
};

// The scale of the sprite's content and the sprite's place on a 160 by 120 frame. GalleryMovie
// puts them into matrices, GalleryScene multiplies and adds them itself, so a change reaches both
// pictures.
constexpr double kSpriteScale = 1.5;
constexpr double kSpriteX = 100, kSpriteY = 70;

// The numbers below are laid out for a 160 by 120 frame. At 320 by 240 both scales are 2, so the
// first piece lands at (16, 12) and its point (60, 6) becomes (120, 12). The order of the list is
// the drawing order in both outputs, with the sprite's pieces last because the sprite lies above
// the others.
std::vector<Piece> PlainPieces(const Options &o) {
  double sx = o.width / 160.0, sy = o.height / 120.0;
  auto at = [&](double x, double y) { return std::pair<double, double>{x * sx, y * sy}; };
  std::vector<Piece> pieces;
  pieces.push_back({false, {40, 60, 170, 255}, 0,
                    {{'M', {0, 0}}, {'L', {60, 6}}, {'L', {22, 48}}, {'Z', {}}},
                    at(8, 6).first, at(8, 6).second, false});
  pieces.push_back({false, {200, 30, 30, 150}, 0,
                    {{'M', {0, 20}}, {'Q', {0, 0, 25, 2}}, {'Q', {50, 4, 45, 25}},
                     {'Q', {40, 45, 20, 40}}, {'Q', {0, 36, 0, 20}}, {'Z', {}}},
                    at(40, 20).first, at(40, 20).second, false});
  pieces.push_back({false, {20, 150, 60, 255}, 0,
                    {{'M', {15, 0}}, {'L', {27, 36}}, {'L', {-3, 14}}, {'L', {33, 14}},
                     {'L', {3, 36}}, {'Z', {}}},
                    at(105, 8).first, at(105, 8).second, false});
  pieces.push_back({true, {120, 20, 120, 255}, 4,
                    {{'M', {0, 30}}, {'L', {20, 0}}, {'L', {40, 28}}, {'Q', {55, 45, 70, 10}}},
                    at(10, 75).first, at(10, 75).second, false});
  pieces.push_back({false, {230, 150, 0, 220}, 0,
                    {{'M', {0, 0}}, {'L', {24, 0}}, {'L', {24, 16}}, {'L', {0, 16}}, {'Z', {}}},
                    0, 0, true});
  // Not 1, 2 or 3 pixels wide, which the anti-aliased stroke snaps to
  // whole pixels.
  pieces.push_back({true, {0, 0, 0, 255}, 2.5,
                    {{'M', {0, 0}}, {'L', {24, 0}}, {'L', {24, 16}}, {'L', {0, 16}}, {'Z', {}}},
                    0, 0, true});
  // The pieces grow with the frame, as their places do.
  for (Piece &p : pieces) {
    // Even entries of a are x and odd ones y, so one loop scales both the control point and the
    // end point of a Q.
    for (PathStep &st : p.path)
      for (int i = 0; i < 4; ++i) st.a[i] *= i % 2 == 0 ? sx : sy;
    // A width cannot follow two scales, so it takes the smaller: at 320 by 120 the 4 pixel stroke
    // stays 4.
    p.width *= std::min(sx, sy);
  }
  return pieces;
}

// A pixel is 20 twips, rounded to the nearest: 2.5 pixels give 50 and -3 give -60.
int Twips(double pixels) { return static_cast<int>(std::lround(pixels * 20)); }

// A piece's path as shape records in twips, filled with fill style 1 or
// stroked with line style 1.
zrv::Shape PieceShape(const Piece &p) {
  zrv::Shape s;
  if (p.stroke)
    s.styles.lines = {{static_cast<uint16_t>(Twips(p.width)), p.color}};
  else
    s.styles.fills = {zrv::Fill::Solid(p.color)};
  // cx, cy is the pen, from which lines and curves are measured; sx, sy is the start of the
  // contour, needed by Z. Points are rounded before they are subtracted, so rounding errors do not
  // add up along a path.
  int cx = 0, cy = 0, sx = 0, sy = 0;
  for (const PathStep &step : p.path) {
    int x = Twips(step.a[0]), y = Twips(step.a[1]);
    switch (step.op) {
      case 'M': {
        Record r = Record::Move(x, y);
        if (p.stroke)
          r.line = 1;
        else
          r.fill1 = 1;
        s.records.push_back(r);
        cx = sx = x;
        cy = sy = y;
        break;
      }
      case 'L':
        s.records.push_back(Record::LineTo(x - cx, y - cy));
        cx = x;
        cy = y;
        break;
      case 'Q': {
        int ax = Twips(step.a[2]), ay = Twips(step.a[3]);
        // The control point is relative to the pen and the end point relative to the control
        // point. In the second piece at 160 by 120 the pen is (0, 400), the control (0, 0) and the
        // end (500, 40), which gives CurveTo(0, -400, 500, 40).
        s.records.push_back(Record::CurveTo(x - cx, y - cy, ax - x, ay - y));
        cx = ax;
        cy = ay;
        break;
      }
      case 'Z':
        // A contour already back at its start, as the curved second piece is, gets no closing line
        // of zero length.
        if (cx != sx || cy != sy) s.records.push_back(Record::LineTo(sx - cx, sy - cy));
        cx = sx;
        cy = sy;
        break;
    }
  }
  return s;
}

vp::FixedMatrix Translate(double x, double y) {
  return {vp::kFixedOne, 0, 0, vp::kFixedOne, Twips(x), Twips(y)};
}

// The pieces cairo is not asked to draw, at depths from 40 on.
void AddExtras(const Options &o, zrv::TagStream &t) {
  double sx = o.width / 160.0, sy = o.height / 120.0;
  int w = Twips(30 * sx), h = Twips(20 * sy);
  auto box = [&](const zrv::Fill &fill) { return zrv::BoxShape({0, w, 0, h}, fill); };
  // Maps a square 32768 units wide, centred on the origin, onto the box. At 160 by 120 w is 600,
  // so the scale is 1200 in 65536ths, and 32768 * 1200 / 65536 is 600 again; the offset moves the
  // centre to the middle of the box.
  vp::FixedMatrix ramp = {w * 65536 / 32768, 0, 0, h * 65536 / 32768, w / 2, h / 2};
  t.DefineShape(40, box(zrv::Fill::Linear(ramp, {{0, {255, 0, 0, 255}}, {128, {255, 255, 0, 255}},
                                                 {255, {0, 0, 255, 255}}})),
                3);
  t.DefineShape(41, box(zrv::Fill::Radial(ramp, {{0, {255, 255, 255, 255}}, {255, {0, 90, 0, 160}}})),
                3);
  // No character 999 is defined in this movie, so this fill finds no bits.
  t.DefineShape(42, box(zrv::Fill::Bitmap(999, vp::kIdentityMatrix)), 3);
  zrv::MorphShape morph;
  morph.fills = {{.startColor = {0, 200, 200, 255}, .endColor = {200, 0, 200, 255}}};
  Record m0 = Record::Move(0, 0);
  m0.fill1 = 1;
  morph.start = {m0, Record::LineTo(w, 0), Record::LineTo(0, h), Record::LineTo(-w, 0),
                 Record::LineTo(0, -h)};
  // Both outlines are a move and four lines, so each start record has its partner here. The last
  // line undoes the two before it that go down: with h at 400 these are 133 and 400, and it goes
  // back 533.
  morph.end = {Record::Move(0, 0), Record::LineTo(w / 2, h / 3), Record::LineTo(w / 2, h),
               Record::LineTo(-w, 0), Record::LineTo(0, -h - h / 3)};
  t.DefineMorphShape(43, morph);
  std::vector<Record> square = {Record::Move(0, -512)};
  square[0].fill0 = 1;
  for (Record r : {Record::LineTo(400, 0), Record::LineTo(0, 512), Record::LineTo(-400, 0),
                   Record::LineTo(0, -512)})
    square.push_back(r);
  // Glyph 0 is empty and glyph 1 is the block, so the run 1, 0, 1, 1 below shows a block, a gap
  // and two blocks.
  t.DefineFont2(44, "blocks", {{}, square}, false);
  zrv::Text text;
  zrv::TextRun run;
  run.fontId = 44;
  run.height = static_cast<uint16_t>(Twips(10 * sy));
  run.color = Rgba{20, 20, 20, 255};
  run.x = 0;
  run.y = static_cast<int16_t>(Twips(10 * sy));
  run.glyphs = {{1, Twips(6 * sx)}, {0, Twips(6 * sx)}, {1, Twips(6 * sx)}, {1, Twips(6 * sx)}};
  text.runs = {run};
  text.bounds = {0, Twips(24 * sx), 0, Twips(12 * sy)};
  t.DefineText(45, text);
  // A circle of a mask over a striped box.
  zrv::Shape circle;
  circle.styles.fills = {zrv::Fill::Solid({0, 0, 0, 255})};
  // The radius follows the height alone, so the mask stays round when the two scales differ. Each
  // quarter is one curve with its control point on the corner of the enclosing square, which
  // passes through (0.75r, 0.75r), about 1.06r from the centre.
  int r = Twips(10 * sy);
  Record c0 = Record::Move(r, 0);
  c0.fill1 = 1;
  circle.records = {c0, Record::CurveTo(0, r, -r, 0), Record::CurveTo(-r, 0, 0, -r),
                    Record::CurveTo(0, -r, r, 0), Record::CurveTo(r, 0, 0, r)};
  t.DefineShape(46, circle);
  t.PlaceObject2({.depth = 40, .characterId = 40, .matrix = Translate(4 * sx, 56 * sy)});
  t.PlaceObject2({.depth = 41, .characterId = 41, .matrix = Translate(38 * sx, 60 * sy)});
  t.PlaceObject2({.depth = 42, .characterId = 42, .matrix = Translate(120 * sx, 52 * sy)});
  t.PlaceObject2({.depth = 43, .characterId = 43, .matrix = Translate(72 * sx, 64 * sy),
                  .ratio = 20000});
  t.PlaceObject2({.depth = 44, .characterId = 45, .matrix = Translate(126 * sx, 100 * sy)});
  // With clip depth 52 this circle masks the depths above 50 up to there, which here hold only the
  // second copy of box 40 at depth 51.
  t.PlaceObject2({.depth = 50, .characterId = 46, .matrix = Translate(140 * sx, 30 * sy),
                  .clipDepth = 52});
  t.PlaceObject2({.depth = 51, .characterId = 40, .matrix = Translate(128 * sx, 22 * sy)});
}

}  // namespace

zrv::Movie GalleryMovie(const Options &o) {
  zrv::Movie m;
  m.frame = {0, o.width * 20, 0, o.height * 20};
  zrv::TagStream &t = m.tags;
  t.SetBackgroundColor({255, 255, 255, 255});
  std::vector<Piece> pieces = PlainPieces(o);
  zrv::TagStream sprite;
  uint16_t id = 1;
  std::vector<uint16_t> ids;
  for (const Piece &p : pieces) {
    // Every piece is defined in the main stream, including those the sprite places, and before the
    // sprite that refers to them.
    t.DefineShape(id, PieceShape(p), 3);
    ids.push_back(id++);
  }
  vp::FixedMatrix scale = {static_cast<vp::Fixed>(kSpriteScale * 65536), 0, 0,
                           static_cast<vp::Fixed>(kSpriteScale * 65536), 0, 0};
  // The depth is the place in the list plus one. The moves of later frames find a piece by the
  // same sum, so the two must change together.
  for (size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].inSprite)
      sprite.PlaceObject2({.depth = static_cast<uint16_t>(i + 1), .characterId = ids[i], .matrix = scale});
  sprite.ShowFrame().End();
  const uint16_t spriteId = 30;
  t.DefineSprite(spriteId, 1, sprite);
  for (size_t i = 0; i < pieces.size(); ++i)
    if (!pieces[i].inSprite)
      t.PlaceObject2({.depth = static_cast<uint16_t>(i + 1), .characterId = ids[i],
                      .matrix = Translate(pieces[i].x, pieces[i].y)});
  double sx = o.width / 160.0, sy = o.height / 120.0;
  t.PlaceObject2({.depth = 20, .characterId = spriteId,
                  .matrix = Translate(kSpriteX * sx, kSpriteY * sy)});
  if (o.full) AddExtras(o, t);
  t.ShowFrame();
  // Each place is worked out from the piece's home, not from the last frame, so the wobble never
  // drifts. At f = 1 dx is about 1.29 and dy 1.76: the first piece moves 1.29 to the right, the
  // fourth 5.15, and the sprite 3.87 to the left.
  for (int f = 1; f < o.frames; ++f) {
    double dx = 2.0 * std::sin(f * 0.7), dy = 2.0 * std::cos(f * 0.5);
    for (size_t i = 0; i < pieces.size(); ++i)
      if (!pieces[i].inSprite)
        t.PlaceObject2({.depth = static_cast<uint16_t>(i + 1), .move = true,
                        .matrix = Translate(pieces[i].x + dx * (i + 1), pieces[i].y + dy)});
    t.PlaceObject2({.depth = 20, .move = true,
                    .matrix = Translate(kSpriteX * sx - dx * 3, kSpriteY * sy + dy)});
    // Only the ratio is given, so the morph stays in place. It steps by 9000 and wraps at 65536:
    // frame 7 has 63000, frame 8 has 6464.
    if (o.full)
      t.PlaceObject2({.depth = 43, .move = true,
                      .ratio = static_cast<uint16_t>((f * 9000) % 65536)});
    t.ShowFrame();
  }
  t.End();
  return m;
}

std::string GalleryScene(const Options &o, bool aliased) {
  std::ostringstream out;
  out << "size " << o.width << " " << o.height << "\nbackground 255 255 255\n";
  if (aliased) out << "aliased\n";
  double sx = o.width / 160.0, sy = o.height / 120.0;
  for (const Piece &p : PlainPieces(o)) {
    double scale = p.inSprite ? kSpriteScale : 1;
    double ox = p.inSprite ? kSpriteX * sx : p.x, oy = p.inSprite ? kSpriteY * sy : p.y;
    out << (p.stroke ? "stroke " : "fill ") << int{p.color.red} << " " << int{p.color.green}
        << " " << int{p.color.blue} << " " << int{p.color.alpha} << " ";
    // A stroke in the sprite widens with its scale: 2.5 becomes 3.75.
    if (p.stroke)
      out << p.width * scale << "\n";
    else
      out << "evenodd\n";
    for (const PathStep &st : p.path) {
      out << st.op;
      int n = st.op == 'Q' ? 4 : st.op == 'Z' ? 0 : 2;
      // The point is rounded to twips before the scale is applied, in the order the movie does it.
      // At 160 by 120 the sprite's corner (24, 16) comes out as 24 * 1.5 + 100 = 136 and 16 * 1.5
      // + 70 = 94.
      for (int i = 0; i < n; ++i)
        out << " " << Twips(st.a[i]) / 20.0 * scale + (i % 2 == 0 ? ox : oy);
      out << "\n";
    }
    out << "end\n";
  }
  return out.str();
}

}  // namespace vpgallery
