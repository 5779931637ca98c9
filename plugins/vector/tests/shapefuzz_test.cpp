// The shape fuzz target's runs: the committed corpus, the writer's shapes
// behind every flag byte, and damaged copies of them build and render
// cleanly, the same twice, giving every block back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "shapefuzz.h"
#include "vptest.h"
#include "win16/memory.h"
#include "zrvwriter.h"

namespace {

using zrv::Record;

// Writes shapes, a morph and a glyph to bytes, puts the fuzz target's three header bytes before
// them, and runs the results through shape_FuzzOne. The seed list feeds both tests: one replays it
// with the committed corpus and compares the pixel sums, the other damages random copies of it.
// Both take the global block count before the runs and expect the same count afterwards, so a leak
// on any path taken shows up. WriteStyles comes before WriteShapeRecords because it sets the bit
// widths the records are written with.
std::vector<uint8_t> Styled(const zrv::Shape &shape, bool withAlpha) {
  zrv::Bytes b;
  int fillBits = 0, lineBits = 0;
  zrv::WriteStyles(b, shape.styles, withAlpha, fillBits, lineBits);
  zrv::WriteShapeRecords(b, shape.records, fillBits, lineBits);
  return b.data();
}

// Shapes with every fill kind, a line, a curve and new styles.
std::vector<uint8_t> GalleryShape(bool withAlpha) {
  zrv::Shape s;
  vp::FixedMatrix g = vp::kIdentityMatrix;
  g.a = g.d = vp::kFixedOne / 16;
  vp::FixedMatrix bm = vp::kIdentityMatrix;
  bm.a = bm.d = 20 * vp::kFixedOne;
  // The callback of the fuzz target knows ids 1 and 2 only, so the last fill, naming bitmap 9,
  // takes the path of a bitmap that is not found.
  s.styles.fills = {zrv::Fill::Solid({200, 30, 30, 180}),
                    zrv::Fill::Linear(g, {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}}),
                    zrv::Fill::Radial(g, {{0, {255, 255, 255, 255}}, {128, {0, 90, 0, 100}}}),
                    zrv::Fill::Bitmap(1, bm, false), zrv::Fill::Bitmap(2, bm, true),
                    zrv::Fill::Bitmap(9, bm, true)};
  s.styles.lines = {{40, {0, 0, 0, 255}}};
  s.records = {Record::Move(0, 0)};
  s.records[0].fill0 = 1;
  s.records[0].line = 1;
  for (int fill = 1; fill <= 6; ++fill) {
    // Each outline is closed: the curve's two steps add up to (0, 400), which the last line takes
    // back. The outlines start 90 units apart but are at least 160 wide, so neighbouring fills
    // overlap.
    Record r = Record::Move(fill * 90, 10);
    r.fill0 = static_cast<uint16_t>(fill);
    s.records.push_back(r);
    s.records.push_back(Record::LineTo(160, 0));
    s.records.push_back(Record::CurveTo(60, 200, -60, 200));
    s.records.push_back(Record::LineTo(-160, 0));
    s.records.push_back(Record::LineTo(0, -400));
  }
  return Styled(s, withAlpha);
}

std::vector<uint8_t> MorphShape() {
  zrv::MorphShape m;
  zrv::MorphFill f;
  f.startColor = {255, 0, 0, 255};
  f.endColor = {0, 0, 255, 128};
  m.fills = {f};
  m.lines = {{20, 80, {0, 0, 0, 255}, {0, 255, 0, 255}}};
  m.start = {Record::Move(0, 0)};
  m.start[0].fill0 = 1;
  m.start[0].line = 1;
  // The end shape starts 100 units further right and then has the same edges, so the morph shifts
  // the outline while colour and line width change too.
  m.end = {Record::Move(100, 0)};
  for (auto r : {Record::LineTo(300, 0), Record::CurveTo(40, 200, -40, 200), Record::LineTo(-300, 0),
                 Record::LineTo(0, -400)}) {
    m.start.push_back(r);
    m.end.push_back(r);
  }
  zrv::TagStream t;
  t.DefineMorphShape(1, m);
  const zrv::ByteVector &all = t.bytes();
  vp::TagReader r;
  vp::ReaderInit(r, all.data(), 0, static_cast<int32_t>(all.size()));
  // The fuzz target wants the bytes from the styles on, so the tag's header, the character id and
  // the two bounds are read past. What is left up to the tag's end is the body.
  vp::NextTag(r, static_cast<int32_t>(all.size()));
  vp::ReadU16(r);
  vp::ReadRect(r);
  vp::ReadRect(r);
  return {all.begin() + r.position, all.begin() + r.tagEnd};
}

std::vector<uint8_t> Glyph() {
  std::vector<Record> g = {Record::Move(0, 0)};
  // Index 1 is where the fuzz target puts the glyph's only fill.
  g[0].fill0 = 1;
  for (auto r : {Record::LineTo(400, 0), Record::CurveTo(100, 300, -100, 300), Record::LineTo(-400, 0),
                 Record::LineTo(0, -600)})
    g.push_back(r);
  zrv::Bytes b;
  zrv::WriteGlyphShape(b, g);
  return b.data();
}

std::vector<std::vector<uint8_t>> Seeds() {
  std::vector<std::vector<uint8_t>> seeds;
  auto add = [&](uint8_t flags, uint8_t scale, uint8_t ratio, const std::vector<uint8_t> &body) {
    std::vector<uint8_t> s = {flags, scale, ratio};
    s.insert(s.end(), body.begin(), body.end());
    seeds.push_back(s);
  };
  // Four seeds for each of the eight format values: a plain RGB shape, an anti-aliased RGBA shape,
  // a morph, and an anti-aliased glyph stored with diffusion. The odd ratios 7 and 255 also pass
  // the far bounds to the builder, the even ones do not.
  for (uint8_t depth = 0; depth < 8; ++depth) {
    add(depth, 0x21, 0, GalleryShape(false));
    add(static_cast<uint8_t>(depth | 0x18), 0x13, 7, GalleryShape(true));
    add(static_cast<uint8_t>(depth | 0x20), 0x32, 128, MorphShape());
    add(static_cast<uint8_t>(depth | 0x38 | 0x80), 0xA4, 255, Glyph());
  }
  // This must stay the last seed, since the comparison with a blank picture leaves out the last
  // one.
  add(0x40, 0x11, 0, GalleryShape(false));  // a mask
  return seeds;
}

TEST(ShapeFuzzCorpus, EveryInputBuildsAndRendersCleanly) {
  std::vector<std::vector<uint8_t>> inputs = Seeds();
  // With the variable set, the seeds are also written out as files; the folder must exist, as
  // ofstream does not create it.
  if (const char *out = std::getenv("SHAPE_CORPUS_SEEDS")) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      std::ofstream f(std::string(out) + "/seed-" + std::to_string(i), std::ios::binary);
      f.write(reinterpret_cast<const char *>(inputs[i].data()), static_cast<std::streamsize>(inputs[i].size()));
    }
  }
  std::vector<std::string> files = cvtest_FilesIn(vptest::SourcePath("fuzz/shape-corpus"));
  ASSERT_GE(files.size(), 6u);
  for (const std::string &path : files) {
    std::string data = cvtest_ReadFile(path);
    inputs.emplace_back(data.begin(), data.end());
  }
  std::vector<uint32_t> sums;
  DWORD blocks = w16_GlobalBlockCount();
  // The seeds come first in inputs, so an index below this count names a seed and not a corpus
  // file.
  size_t seeds = Seeds().size();
  for (const std::vector<uint8_t> &input : inputs) {
    uint32_t sum = shape_FuzzOne(input.data(), input.size());
    EXPECT_EQ(shape_FuzzOne(input.data(), input.size()), sum) << "a build depends only on its input";
    sums.push_back(sum);
  }
  EXPECT_EQ(w16_GlobalBlockCount(), blocks) << "images, pools, tables and surfaces are freed";
  // Every seed but the mask draws something; the depths draw apart.
  for (const uint8_t flags : {uint8_t{0}, uint8_t{3}, uint8_t{5}}) {
    // The shape's single zero byte gives a picture with nothing drawn, whose sum stands for an
    // empty surface of that format.
    std::vector<uint8_t> blank = {flags, 0, 0, 0};
    uint32_t white = shape_FuzzOne(blank.data(), blank.size());
    for (size_t i = 0; i + 1 < seeds; ++i) {
      if ((inputs[i][0] & 7) != flags) continue;
      EXPECT_NE(sums[i], white) << "seed " << i;
    }
  }
  sums.resize(seeds);
  std::sort(sums.begin(), sums.end());
  // The seeds are not all distinct: format values 6 and 7 repeat the depths of 0 and 2, so their
  // seeds give equal sums. At least 13 different ones are asked for out of 33.
  EXPECT_GT(std::unique(sums.begin(), sums.end()) - sums.begin(), 12) << "the seeds draw different pictures";
}

TEST(ShapeFuzz, DamagedShapesBuildCleanly) {
  std::mt19937 random(56);
  std::vector<std::vector<uint8_t>> seeds = Seeds();
  DWORD blocks = w16_GlobalBlockCount();
  for (int n = 0; n < 400; ++n) {
    std::vector<uint8_t> input = seeds[random() % seeds.size()];
    int changes = 1 + static_cast<int>(random() % 6);
    // The header bytes can be hit too, so a change may turn a shape's bytes into a morph's or a
    // glyph's.
    for (int k = 0; k < changes; ++k) input[random() % input.size()] = static_cast<uint8_t>(random());
    // The new length lies between 3 and the present one; at 3 the target returns at once.
    if (random() % 3 == 0) input.resize(3 + random() % (input.size() - 2));
    shape_FuzzOne(input.data(), input.size());
  }
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

}  // namespace
