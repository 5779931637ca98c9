// zrvseeds_fixture.cpp: movies that between them use every tag.
#include "zrvseeds.h"

#include "jpegfix.h"

namespace zrvseeds {

namespace {

using vp::FixedMatrix;
using zrv::Actions;
using zrv::Fill;
using zrv::Record;

// With 0x10000 as one, kMoved keeps the size and shifts by 2000, 1500. In kTurned 0xB505 is 46341
// / 65536, about 0.7071, the sine and cosine of 45 degrees, so it turns without scaling.
const FixedMatrix kMoved = {0x10000, 0, 0, 0x10000, 2000, 1500};
const FixedMatrix kTurned = {0xB505, 0xB505, -0xB505, 0xB505, -100, 40};

// A closed outline around the origin, given as steps from point to point: (-500, -500), (500,
// -500), (500, 500), (-500, 500), then a curve bulging left back to the start. It holds both
// straight and curved edges, with one fill and one line style.
zrv::Shape Square(Fill fill) {
  zrv::Shape s;
  s.styles.fills = {fill};
  s.styles.lines = {{40, {0, 0, 0, 255}}};
  s.records = {Record::Move(-500, -500), Record::Style(1, std::nullopt, 1),
               Record::LineTo(1000, 0),  Record::LineTo(0, 1000),
               Record::LineTo(-1000, 0), Record::CurveTo(-300, -500, 300, -500)};
  return s;
}

// Has to be the last call on a movie: it appends the End tag before taking the bytes and the
// count, so the count includes End, as the walk's does.
Seed Finish(const std::string &name, zrv::Movie &m) {
  m.tags.End();
  return {name, m.bytes(), m.tags.tags()};
}

// The three shape versions with solid, linear and radial fills, then placing, moving and removing
// in both the old and the newer tag forms.
Seed Shapes() {
  zrv::Movie m;
  m.tags.SetBackgroundColor({255, 255, 255, 255});
  m.tags.DefineShape(1, Square(Fill::Solid({255, 0, 0, 255})), 1);
  m.tags.DefineShape(2, Square(Fill::Linear(kTurned, {{0, {0, 0, 255, 255}}, {255, {0, 255, 0, 255}}})), 2);
  m.tags.DefineShape(3, Square(Fill::Radial(kMoved, {{0, {9, 9, 9, 30}}, {128, {1, 2, 3, 200}}})), 3);
  m.tags.PlaceObject(1, 1, kMoved, vp::ColorTransform{0, 256, 0, 128, 20, 256, 0, 256, -20});
  zrv::Place p;
  // This placement sets id, matrix, color transform, ratio, name and clip depth together; the
  // later move sets just a matrix, so optional fields are read both present and absent.
  p.depth = 2;
  p.characterId = 2;
  p.matrix = kTurned;
  p.cxform = vp::ColorTransform{0, 128, -10, 256, 0, 256, 0, 256, 0};
  p.ratio = 0;
  p.name = "second";
  p.clipDepth = 3;
  m.tags.PlaceObject2(p);
  m.tags.ShowFrame();
  zrv::Place move;
  move.depth = 2;
  move.move = true;
  move.matrix = kMoved;
  m.tags.PlaceObject2(move);
  m.tags.RemoveObject(1, 1);
  m.tags.ShowFrame();
  m.tags.RemoveObject2(2);
  // Freed after RemoveObject has taken character 1 off the display list.
  m.tags.FreeCharacter(1);
  m.tags.ShowFrame();
  return Finish("shapes", m);
}

// One gradient and one solid fill, both used by the single style record of the start outline. Each
// outline has three edges, and the end has no style record; its first edge is a curve where the
// start has a line.
Seed Morph() {
  zrv::MorphShape morph;
  zrv::MorphFill gradient;
  gradient.type = 0x10;
  gradient.endMatrix = kTurned;
  gradient.stops = {{0, {255, 0, 0, 255}, 0, {0, 0, 255, 255}}, {255, {0, 255, 0, 255}, 200, {0, 0, 0, 128}}};
  zrv::MorphFill solid;
  solid.startColor = {10, 20, 30, 255};
  solid.endColor = {200, 100, 0, 100};
  morph.fills = {gradient, solid};
  morph.lines = {{20, 100, {0, 0, 0, 255}, {255, 255, 255, 255}}};
  morph.start = {Record::Style(1, 2, 1), Record::LineTo(1000, 0), Record::LineTo(0, 1000),
                 Record::LineTo(-1000, -1000)};
  morph.end = {Record::CurveTo(500, -500, 500, 500), Record::LineTo(0, 2000), Record::LineTo(-2000, -2000)};
  zrv::Movie m;
  m.tags.DefineMorphShape(1, morph);
  for (uint16_t ratio : {0, 32768, 65535}) {
    zrv::Place p;
    p.depth = 1;
    // The first pass places the character at ratio 0. The later passes set move and give no id, so
    // they change the ratio of the object already at depth 1.
    p.move = ratio != 0;
    if (ratio == 0) p.characterId = 1;
    p.ratio = ratio;
    m.tags.PlaceObject2(p);
    m.tags.ShowFrame();
  }
  return Finish("morph", m);
}

Seed Texts() {
  // The first glyph is a 500 by 700 box, the second two curves that return to their start. Their
  // style records set index 1 in different fill slots, so both are read.
  std::vector<std::vector<Record>> glyphs = {
      {Record::Move(0, -700), Record::Style(1, std::nullopt, std::nullopt), Record::LineTo(500, 0),
       Record::LineTo(0, 700), Record::LineTo(-500, 0), Record::LineTo(0, -700)},
      {Record::Move(100, -700), Record::Style(std::nullopt, 1, std::nullopt),
       Record::CurveTo(400, 0, 0, 700), Record::CurveTo(-400, 0, 0, -700)}};
  zrv::Movie m;
  m.tags.DefineFont(1, glyphs);
  m.tags.DefineFontInfo(1, "Boxes");
  m.tags.DefineFont2(2, "Narrow", glyphs, false);
  m.tags.DefineFont2(3, "Wide", glyphs, true);
  zrv::Text text;
  text.bounds = {0, 4000, -1000, 200};
  zrv::TextRun run;
  run.fontId = 1;
  run.height = 1024;
  run.color = zrv::Rgba{0, 0, 128, 255};
  run.x = 0;
  run.y = 0;
  run.glyphs = {{0, 600}, {1, 600}, {0, 600}};
  zrv::TextRun more;
  more.fontId = 3;
  more.height = 240;
  more.color = zrv::Rgba{200, 0, 0, 100};
  // This run sets y but leaves x alone, and its advance of -40 needs a signed read.
  more.y = 800;
  more.glyphs = {{1, 300}, {0, -40}};
  text.runs = {run, more};
  // The same runs go out in both text versions. The alpha of 100 in the second run matters to
  // version 2, whose colors are read with alpha.
  m.tags.DefineText(4, text, 1);
  m.tags.DefineText(5, text, 2);
  m.tags.PlaceObject(4, 1, kMoved);
  m.tags.PlaceObject(5, 2, kTurned);
  m.tags.ShowFrame();
  return Finish("texts", m);
}

Seed Buttons() {
  zrv::Movie m;
  m.tags.DefineShape(1, Square(Fill::Solid({0, 128, 0, 255})), 1);
  // Three parts showing the same shape at depths 1 to 3. The middle one joins two state bits and
  // has its own matrix and color transform; the others leave both at their defaults.
  std::vector<zrv::ButtonPart> parts = {
      {0x01, 1, 1}, {0x02 | 0x04, 1, 2, kMoved, {0, 256, 0, 256, 60, 256, 60, 256, 60}}, {0x08, 1, 3}};
  m.tags.DefineButton(2, parts, Actions().GetURL("http://example.invalid/", "_self").Play());
  m.tags.DefineButton2(3, parts,
                       {{0x0001, Actions().Stop()}, {0x0002 | 0x0100, Actions().GotoFrame(0).Play()},
                        {0x0008, Actions().NextFrame()}},
                       true);
  m.tags.DefineSound(4, zrv::SoundFormat(0, 5512, false, false), 8, {128, 140, 150, 140, 128, 116, 106, 116});
  // Slots with id 0 have no sound info in the tag, so infos[1] and infos[3] just keep the two
  // arrays in step.
  const uint16_t sounds[4] = {4, 0, 4, 0};
  zrv::SoundInfo over;
  over.sync = 1;
  over.loops = 2;
  const zrv::SoundInfo infos[4] = {{}, {}, over, {}};
  m.tags.DefineButtonSound(3, sounds, infos);
  // Three transforms, one for each entry in parts. The tag holds no count, and the walk reads them
  // until the body ends.
  m.tags.DefineButtonCxform(2, {{0, 256, 0, 128, 0, 128, 0, 128, 0}, vp::kIdentityCxform,
                                {0, 256, 0, 256, -30, 256, -30, 256, -30}});
  m.tags.PlaceObject(2, 1, kMoved);
  zrv::Place p;
  p.depth = 2;
  p.characterId = 3;
  p.matrix = kTurned;
  m.tags.PlaceObject2(p);
  m.tags.ShowFrame();
  return Finish("buttons", m);
}

Seed Sounds() {
  zrv::Movie m;
  zrv::ByteVector pcm;
  // A repeating ramp from 128 to 188, since 15 * 4 is 60, so no sample overflows the byte.
  for (int i = 0; i < 64; ++i) pcm.push_back(static_cast<uint8_t>(128 + (i % 16) * 4));
  m.tags.DefineSound(1, zrv::SoundFormat(0, 11025, false, false), 64, pcm);
  m.tags.DefineSound(2, zrv::SoundFormat(1, 22050, true, true), 4096, zrv::ByteVector(40, 0x5A));
  zrv::SoundInfo info;
  info.inPoint = 100;
  info.outPoint = 4000;
  info.loops = 3;
  std::vector<zrv::EnvelopePoint> points;
  // Ten points that cross-fade. The last is at 9 * 441 = 3969, inside the out point of 4000, with
  // levels of 27000 and 3000, so neither level wraps in 16 bits.
  for (uint32_t i = 0; i < 10; ++i) points.push_back({i * 441, uint16_t(i * 3000), uint16_t(30000 - i * 3000)});
  info.envelope = points;
  m.tags.StartSound(1, info);
  zrv::SoundInfo stop;
  stop.sync = 2;
  m.tags.StartSound(2, stop);
  m.tags.SoundStreamHead(0x02, zrv::SoundFormat(0, 5512, false, false), 8);
  m.tags.SoundStreamBlock({128, 130, 132, 134, 136, 138, 140, 142});
  m.tags.ShowFrame();
  m.tags.SoundStreamHead(0x02, zrv::SoundFormat(1, 11025, true, false), 16, true);
  m.tags.SoundStreamBlock(zrv::ByteVector(20, 0x33));
  m.tags.ShowFrame();
  return Finish("sounds", m);
}

Seed Bitmaps() {
  zrv::Movie m;
  zrv::ByteVector tables;
  zrv::ByteVector image;
  // One encoding split in two: the tables go into JPEGTables and the rest into DefineBits, so
  // image 1 depends on both tags. Images 2 and 3 are whole encodings.
  jpegfix::EncodeSplit(8, 8, 50, tables, image);
  m.tags.JPEGTables(tables);
  m.tags.DefineBits(1, image);
  m.tags.DefineBitsJPEG2(2, jpegfix::Encode(8, 8, 50));
  zrv::ByteVector alpha(64);
  // One alpha byte for each of the 8 * 8 pixels, rising from 0 to 63 * 4 = 252.
  for (int i = 0; i < 64; ++i) alpha[i] = static_cast<uint8_t>(i * 4);
  m.tags.DefineBitsJPEG3(3, jpegfix::Encode(8, 8, 50), alpha);
  zrv::Lossless mapped = {3, 5, 2, {{255, 0, 0, 255}, {0, 0, 255, 128}}, {{0, 1, 0, 1, 0}, {1, 1, 1, 1, 1}}};
  // Nine one-bit pixels need two bytes a row: 0xAA, 0x80 starts with 1 and alternates to the ninth
  // pixel, and the second row is its inverse.
  zrv::Lossless bits1 = {0, 9, 2, {{0, 0, 0, 255}, {255, 255, 255, 255}}, {{0xAA, 0x80}, {0x55, 0x00}}};
  zrv::Lossless high = {4, 2, 2, {}, {{0x7C, 0x00, 0x03, 0xE0}, {0x00, 0x1F, 0x7F, 0xFF}}};
  zrv::Lossless full = {5, 1, 2, {}, {{0x80, 0x40, 0x20, 0x10}, {0xFF, 0xFF, 0x00, 0x00}}};
  m.tags.DefineBitsLossless(4, mapped);
  m.tags.DefineBitsLossless(5, bits1);
  m.tags.DefineBitsLossless(6, high);
  m.tags.DefineBitsLossless(7, full, true);
  m.tags.DefineBitsLossless(8, mapped, true);
  // 0x140000 is 20 times 0x10000, so a bitmap pixel covers 20 shape units. Bitmap 4 is defined
  // above, before the fill that names it.
  m.tags.DefineShape(9, Square(Fill::Bitmap(4, {0x140000, 0, 0, 0x140000, 0, 0})), 1);
  m.tags.DefineShape(10, Square(Fill::Bitmap(1, vp::kIdentityMatrix, true)), 3);
  m.tags.PlaceObject(9, 1, kMoved);
  m.tags.ShowFrame();
  return Finish("bitmaps", m);
}

Seed ActionsAndLabels() {
  zrv::Movie m;
  m.tags.FrameLabel("Start");
  // The label asked for is "end" while the last frame is labelled "END", so the two differ in
  // case.
  m.tags.DoAction(Actions().Stop().ToggleQuality().StopSounds().SetTarget("/clip").GotoLabel("end").SetTarget(""));
  m.tags.ShowFrame();
  m.tags.FrameLabel("middle");
  // The raw records cover a payload with two surplus bytes after its two strings, a code with no
  // payload, and a code with three bytes. The walk passes each by the record's own end.
  m.tags.DoAction(Actions().WaitForFrame(2, 1).GotoFrame(0).PreviousFrame().NextFrame()
                      .GetURL("javascript:void(0)", "").Raw(0x83, {'a', 0, 'b', 0, 'c', 'd'}, 6)
                      .Raw(0x42).Raw(0xF0, {1, 2, 3}).Play());
  m.tags.ShowFrame();
  m.tags.FrameLabel("END");
  m.tags.ShowFrame();
  return Finish("actions", m);
}

// The inner stream is used twice, directly in sprite 2 and through sprite 5 inside sprite 3. With
// 7 tags in inner and 2 in nested, the count is 7 + 7 + 9 = 23, End included.
Seed Sprites() {
  zrv::TagStream inner;
  inner.PlaceObject2([] {
    zrv::Place p;
    p.depth = 1;
    p.characterId = 1;
    return p;
  }());
  inner.FrameLabel("spin");
  inner.ShowFrame();
  inner.DoAction(Actions().Play());
  inner.Tag(16, {1, 2, 3});  // a tag the player skips
  inner.ShowFrame();
  // Each sprite's stream needs its own End, because Finish closes just the movie's.
  inner.End();
  zrv::TagStream nested;
  nested.DefineSprite(5, 2, inner);
  nested.End();
  zrv::Movie m;
  m.frame = {-20, 5500, -20, 4000};
  m.frameBits = 31;  // the widest frame RECT there is
  m.rate = 0x1800;
  m.tags.DefineShape(1, Square(Fill::Solid({0, 0, 0, 255})), 1);
  m.tags.DefineSprite(2, 2, inner);
  m.tags.DefineSprite(3, 1, nested);
  // The long header is forced on an empty body, which would fit the short one, so that both forms
  // are read.
  m.tags.Tag(vp::kTagShowFrame, zrv::ByteVector{}, zrv::Header::Long);
  m.tags.Tag(600, {9, 9, 9});  // a code of 512 and above
  m.tags.Tag(vp::kTagDoAction, Actions().Stop().bytes(), zrv::Header::Long);
  return Finish("sprites", m);
}

}  // namespace

// Names become file names when the seeds are written out, so they must differ. The corpus test
// wants at least as many files, and as many movies, as there are seeds here, so a new seed needs
// its corpus file too, and must stay within 8192 bytes.
std::vector<Seed> All() {
  return {Shapes(), Morph(), Texts(), Buttons(), Sounds(), Bitmaps(), ActionsAndLabels(), Sprites()};
}

}  // namespace zrvseeds
