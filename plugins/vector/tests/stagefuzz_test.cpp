// Hostile movies on the stage, and the stage fuzz target's runs: the
// committed corpus and the writer's movies behind every flag byte play,
// rewind and draw cleanly, the same twice, giving every block back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "gallery_fixture.h"
#include "jpegfix.h"
#include "movie_fixture.h"
#include "render_fixture.h"
#include "stagefuzz.h"
#include "vptest.h"
#include "win16/memory.h"
#include "zrvwriter.h"

namespace vp {
namespace {

using zrv::Record;
using zrv::Rgba;

// Builds hostile and ordinary movies in memory, then checks what the stage draws and that it gives
// its memory back. Single cases are probed by object tree, error code or one pixel; the same
// movies, with gallery and bitmap ones, become seeds for stage_FuzzOne, which are replayed with
// the corpus and also damaged at random. Movie coordinates are 20 to the pixel, so 960 x 640 fills
// the 48 x 32 stage. Block counts are compared only after every stage of the run has been
// destroyed.
constexpr Rgba kWhite{255, 255, 255, 255};

// Width and height are in movie units, so 400 x 400 covers 20 x 20 pixels from the origin.
zrv::Shape Box(int w, int h, const zrv::Fill &fill) { return zrv::BoxShape({0, w, 0, h}, fill); }

// A pure translation: At(600, 200) moves an object 30 pixels right and 10 down.
FixedMatrix At(int x, int y) { return {kFixedOne, 0, 0, kFixedOne, x, y}; }

zrv::Movie Small() {
  zrv::Movie m;
  m.frame = {0, 960, 0, 640};  // 48 x 32 pixels
  m.tags.SetBackgroundColor(kWhite);
  return m;
}

// A sprite that places itself, and two that place each other.
zrv::Movie SelfPlacingSprites() {
  zrv::Movie m = Small();
  m.tags.DefineShape(1, Box(100, 100, zrv::Fill::Solid({0, 0, 255, 255})));
  zrv::TagStream a, b, c;
  // Sprite 2 holds the box and, 6 pixels to its right, itself.
  a.PlaceObject2({.depth = 1, .characterId = 1})
      .PlaceObject2({.depth = 2, .characterId = 2, .matrix = At(120, 0)})
      .ShowFrame()
      .End();
  // Sprite 3 places sprite 4, and sprite 4 places the box and sprite 3 again, so the repeat shows
  // only two levels down.
  b.PlaceObject2({.depth = 1, .characterId = 4, .matrix = At(0, 120)}).ShowFrame().End();
  c.PlaceObject2({.depth = 1, .characterId = 1})
      .PlaceObject2({.depth = 2, .characterId = 3, .matrix = At(0, 120)})
      .ShowFrame()
      .End();
  m.tags.DefineSprite(2, 1, a).DefineSprite(3, 1, b).DefineSprite(4, 1, c);
  m.tags.PlaceObject2({.depth = 1, .characterId = 2})
      .PlaceObject2({.depth = 2, .characterId = 3, .matrix = At(400, 0)})
      .ShowFrame()
      .End();
  return m;
}

TEST(HostileMovies, SpritesThatPlaceThemselvesShowTheirFirstLevelOnly) {
  vprender::MovieStage stage;
  ASSERT_EQ(stage.Load(SelfPlacingSprites().bytes()), 0);
  ASSERT_TRUE(stage.Show(32, 48, 32, false));
  ASSERT_EQ(stage.GotoFrame(0), kTagDone);
  stage.Render();
  DisplayObject *a = FindChildAtDepth(*stage.level(), 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->timeline, nullptr);
  // Depth 2 inside sprite 2 is its placement of itself. The object must exist, but without a
  // timeline, as otherwise each level would create the next without end.
  DisplayObject *inner = FindChildAtDepth(*a, 2);
  ASSERT_NE(inner, nullptr) << "the sprite inside itself is placed";
  EXPECT_EQ(inner->timeline, nullptr) << "but plays nothing of its own";
  EXPECT_EQ(inner->children, nullptr);
  DisplayObject *b = FindChildAtDepth(*stage.level(), 2);
  ASSERT_NE(b, nullptr);
  DisplayObject *c = FindChildAtDepth(*b, 1);
  ASSERT_NE(c, nullptr);
  // The path is sprite 3, then sprite 4, then sprite 3 again, and this last object is the one that
  // must not play.
  DisplayObject *b2 = FindChildAtDepth(*c, 2);
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->timeline, nullptr) << "the sprites that place each other stop at the repeat";
  // The first sprite's box covers pixels 0 to 5 both ways, and WideColor lists blue first, so this
  // is opaque blue.
  EXPECT_EQ(vprender::SurfacePixel(stage.surface(), 2, 2), (WideColor{255, 0, 0, 255}));
}

// The body of a DefineShape of the id whose bounds are given and whose
// style and record bytes follow.
zrv::ByteVector ShapeBody(uint16_t id, const zrv::ByteVector &rest) {
  zrv::Bytes b;
  b.u16(id);
  // The bounds are always 20 x 20 pixels, whatever the bytes after them describe.
  zrv::WriteRect(b, {0, 400, 0, 400});
  b.raw(rest);
  return b.data();
}

zrv::ByteVector StyledBytes(const zrv::Shape &s) {
  zrv::Bytes b;
  int fillBits = 0, lineBits = 0;
  // Written without alpha, the colour form a DefineShape tag takes; the two widths set here are
  // needed by the records that follow.
  zrv::WriteStyles(b, s.styles, false, fillBits, lineBits);
  zrv::WriteShapeRecords(b, s.records, fillBits, lineBits);
  return b.data();
}

// A movie with one pixel that tells whether it was handled as wanted. The pixel should lie well
// inside a shape or on plain background, because the same colour is expected with and without
// anti-aliasing.
struct Hostile {
  const char *name;
  zrv::Movie movie;
  int x, y;        // a pixel to look at
  WideColor want;  // blue, green, red, alpha
};

// Each case damages or stretches one thing inside a movie that still loads. Blank means the bad
// object left the background alone, red is what a bitmap fill without usable bits draws, and blue
// is the colour of shapes that must survive.
std::vector<Hostile> HostileCases() {
  std::vector<Hostile> cases;
  constexpr WideColor kBlank = {255, 255, 255, 255};
  constexpr WideColor kRed = {0, 0, 255, 255};
  constexpr WideColor kBlue = {255, 0, 0, 255};
  {
    // 255 escapes to 65535 fill styles, and the tag ends there.
    zrv::Movie m = Small();
    m.tags.Tag(kTagDefineShape, ShapeBody(1, {0xFF, 0xFF, 0xFF}))
        .PlaceObject2({.depth = 1, .characterId = 1})
        .ShowFrame()
        .End();
    cases.push_back({"65535 styles claimed", m, 10, 10, kBlank});
  }
  {
    // The records of a box cut off half way by the tag's length; a second
    // shape after it is read as it should be.
    zrv::Movie m = Small();
    zrv::ByteVector whole = StyledBytes(Box(400, 400, zrv::Fill::Solid({0, 0, 255, 255})));
    // Cutting the body keeps its start, while the tag's length is written for the shortened bytes,
    // so the reader must stop at the tag's end.
    whole.resize(whole.size() / 2 + 1);
    m.tags.Tag(kTagDefineShape, ShapeBody(1, whole))
        .DefineShape(2, Box(200, 200, zrv::Fill::Solid({0, 0, 255, 255})))
        .PlaceObject2({.depth = 1, .characterId = 1})
        .PlaceObject2({.depth = 2, .characterId = 2, .matrix = At(600, 200)})
        .ShowFrame()
        .End();
    // The second box covers pixels 30 to 40 across and 10 to 20 down. The cut shape's bounds end
    // at 20, so blue here comes from the second one.
    cases.push_back({"records longer than their tag", m, 35, 15, kBlue});
  }
  {
    zrv::Movie m = Small();
    // No character 77 is defined, so the fill has nothing to look up when the shape is drawn.
    m.tags.DefineShape(1, Box(400, 400, zrv::Fill::Bitmap(77, kIdentityMatrix)))
        .PlaceObject2({.depth = 1, .characterId = 1})
        .ShowFrame()
        .End();
    cases.push_back({"a bitmap fill naming no character", m, 10, 10, kRed});
  }
  {
    // Bitmaps without bits draw red: a JPEG that is not one, a lossless
    // image too big for any block, a colour table whose stream ends early.
    const FixedMatrix scale20{20 * kFixedOne, 0, 0, 20 * kFixedOne, 0, 0};
    zrv::Bytes huge, cut;
    // At four bytes a pixel this size would need 3.6 billion bytes, while the stream holds only
    // 4096.
    huge.u16(2).u8(5).u16(30000).u16(30000).raw(zrv::Deflate(zrv::ByteVector(4096, 1)));
    zrv::ByteVector table = zrv::Deflate(zrv::ByteVector(3 * 200, 9));
    // The count byte 199 stands for 200 colours, three bytes each, but only half of the compressed
    // stream is kept.
    table.resize(table.size() / 2);
    cut.u16(3).u8(3).u16(4).u16(4).u8(199).raw(table);
    for (int k = 0; k < 3; ++k) {
      zrv::Movie m = Small();
      if (k == 0) m.tags.DefineBitsJPEG2(1, zrv::ByteVector(200, 0x5A));
      if (k == 1) m.tags.Tag(kTagDefineBitsLossless, huge);
      if (k == 2) m.tags.Tag(kTagDefineBitsLossless, cut);
      // The three bitmaps carry the ids 1 to 3 in the order of k, so the fill names the one just
      // defined.
      uint16_t id = static_cast<uint16_t>(k + 1);
      m.tags.DefineShape(9, Box(400, 400, zrv::Fill::Bitmap(id, scale20)))
          .PlaceObject2({.depth = 1, .characterId = 9})
          .ShowFrame()
          .End();
      const char *names[] = {"a corrupt JPEG", "a 30000 x 30000 lossless bitmap",
                             "a colour table cut short"};
      cases.push_back({names[k], m, 10, 10, kRed});
    }
  }
  {
    // A FreeCharacter naming the level root's own id.
    zrv::Movie m = Small();
    m.tags.FreeCharacter(kLevelRootId).ShowFrame().End();
    cases.push_back({"the level root's id freed", m, 10, 10, kBlank});
  }
  {
    // A placed shape freed before it is first drawn, the next definition
    // taking its record's slot: the object still draws the freed shape.
    zrv::Movie m = Small();
    m.tags.DefineShape(1, Box(300, 200, zrv::Fill::Solid({0, 0, 255, 255})))
        .PlaceObject2({.depth = 1, .characterId = 1, .matrix = At(500, 300)})
        .FreeCharacter(1)
        .DefineShape(2, Box(960, 640, zrv::Fill::Solid({255, 0, 0, 255})))
        .ShowFrame()
        .End();
    // The box covers pixels 25 to 40 across and 15 to 25 down. Shape 2 is red and larger, so an
    // object that picked up the new record in the old slot would show red at this pixel.
    cases.push_back({"a placed shape freed", m, 30, 20, kBlue});
  }
  {
    // The end shape has two edges fewer: those keep the start's.
    zrv::Movie m = Small();
    zrv::MorphShape morph;
    morph.fills = {{.startColor = {0, 0, 255, 255}, .endColor = {0, 0, 255, 255}}};
    Record s0 = Record::Move(0, 0);
    s0.fill1 = 1;
    morph.start = {s0, Record::LineTo(400, 0), Record::LineTo(0, 400), Record::LineTo(-400, 0),
                   Record::LineTo(0, -400)};
    morph.end = {Record::Move(0, 0), Record::LineTo(400, 0), Record::LineTo(0, 400)};
    // Ratio 65535 is the end of the morph. The end shape's two edges leave the outline open, so
    // the square closes, and the pixel is filled, only with the last two edges of the start shape.
    m.tags.DefineMorphShape(1, morph)
        .PlaceObject2({.depth = 1, .characterId = 1, .ratio = 65535})
        .ShowFrame()
        .End();
    cases.push_back({"a morph with fewer end edges", m, 10, 10, kBlue});
  }
  return cases;
}

TEST(HostileMovies, DrawWhatTheyCanWithoutFault) {
  DWORD blocks = w16_GlobalBlockCount();
  for (const Hostile &c : HostileCases()) {
    for (bool antialias : {false, true}) {
      // A new stage for each run, destroyed at the end of the loop body, so that no case sees
      // another's state and the count below is fair.
      vprender::MovieStage stage;
      ASSERT_EQ(stage.Load(c.movie.bytes()), 0) << c.name;
      ASSERT_TRUE(stage.Show(32, 48, 32, antialias));
      // The answer is not checked, since some of these movies may report an error; only the
      // picture counts.
      stage.GotoFrame(0);
      stage.Render();
      EXPECT_EQ(vprender::SurfacePixel(stage.surface(), c.x, c.y), c.want)
          << c.name << (antialias ? ", anti-aliased" : "");
    }
  }
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

TEST(HostileMovies, TheLoadersErrorsReachTheStage) {
  zrv::Movie m = Small();
  m.tags.ShowFrame().End();
  zrv::ByteVector bad = m.bytes();
  // Spoils the first byte of the header, so the loader refuses the movie before reading any tag.
  bad[0] = 'X';
  vprender::MovieStage stage;
  EXPECT_EQ(stage.Load(bad), kMovieBadHeader);
  ASSERT_TRUE(stage.Show(8, 48, 32, false));
  // Showing the stage still works after a failed load. The load error is kept and answered again
  // by GotoFrame, and drawing must cope with having no level.
  EXPECT_EQ(stage.GotoFrame(0), kMovieBadHeader);
  stage.Render();
  EXPECT_EQ(stage.level(), nullptr) << "nothing is placed";
  EXPECT_EQ(vprender::RenderMovieFrame(bad, 0, 32, 48, 32, false, vptest::TempPath("bad") + ".png"),
            kMovieBadHeader);
}

// Every kind of bitmap, each filling a box, so that the stage decodes them.
zrv::Movie BitmapMovie() {
  zrv::Movie m = Small();
  zrv::ByteVector tables, image;
  // The tables and the image are encoded apart, so bitmap 1 can be decoded only with the
  // JPEGTables tag; bitmaps 2 and 3 carry their own.
  jpegfix::EncodeSplit(8, 8, 50, tables, image);
  zrv::ByteVector alpha(64);
  // One alpha byte for each pixel of the 8 x 8 image, rising from 0 to 252.
  for (int i = 0; i < 64; ++i) alpha[i] = static_cast<uint8_t>(i * 4);
  m.tags.JPEGTables(tables)
      .DefineBits(1, image)
      .DefineBitsJPEG2(2, jpegfix::Encode(8, 8, 50))
      .DefineBitsJPEG3(3, jpegfix::Encode(8, 8, 50), alpha)
      .DefineBitsLossless(4, {3, 5, 2, {{255, 0, 0, 255}, {0, 0, 255, 128}}, {{0, 1, 0, 1, 0}, {1, 1, 1, 1, 1}}})
      .DefineBitsLossless(5, {4, 2, 2, {}, {{0x7C, 0x00, 0x03, 0xE0}, {0x00, 0x1F, 0x7F, 0xFF}}})
      .DefineBitsLossless(6, {5, 1, 2, {}, {{0x80, 0x40, 0x20, 0x10}, {0xFF, 0xFF, 0x00, 0x00}}}, true);
  for (uint16_t id = 1; id <= 6; ++id) {
    // Shapes take the ids 11 to 16, clear of the bitmaps' 1 to 6. Six boxes of 8 pixels fill the
    // stage's width, odd ids one box lower than even ones, so none hides another.
    m.tags.DefineShape(static_cast<uint16_t>(10 + id),
                       Box(160, 160, zrv::Fill::Bitmap(id, {20 * kFixedOne, 0, 0, 20 * kFixedOne, 0, 0})))
        .PlaceObject2({.depth = id, .characterId = static_cast<uint16_t>(10 + id),
                       .matrix = At(160 * (id - 1), 160 * (id % 2))});
  }
  m.tags.ShowFrame().End();
  return m;
}

// The order matters to Seeds: the two gallery movies must come first, as it pairs them with the
// surface formats and takes the rest from index 2 on.
std::vector<zrv::ByteVector> Movies() {
  std::vector<zrv::ByteVector> movies;
  vpgallery::Options o;
  o.width = 48;
  o.height = 32;
  o.frames = 6;
  movies.push_back(vpgallery::GalleryMovie(o).bytes());
  o.full = false;
  o.frames = 3;
  movies.push_back(vpgallery::GalleryMovie(o).bytes());
  movies.push_back(SelfPlacingSprites().bytes());
  movies.push_back(BitmapMovie().bytes());
  for (const Hostile &c : HostileCases()) movies.push_back(c.movie.bytes());
  return movies;
}

std::vector<std::vector<uint8_t>> Seeds() {
  std::vector<std::vector<uint8_t>> seeds;
  std::vector<zrv::ByteVector> movies = Movies();
  for (uint8_t format = 0; format < 7; ++format) {
    // Odd formats are anti-aliased, and format 2 alone loads in pieces of 7 bytes. Format 3, for
    // example, gets the flag byte 0x0B. Format 7 is left out because it repeats 6 in the fuzz
    // target's table.
    uint8_t flags = static_cast<uint8_t>(format | (format & 1 ? 0x08 : 0) | (format == 2 ? 0x10 : 0));
    std::vector<uint8_t> s = {flags};
    const zrv::ByteVector &movie = movies[format % 2];
    s.insert(s.end(), movie.begin(), movie.end());
    seeds.push_back(s);
  }
  for (size_t i = 2; i < movies.size(); ++i) {
    // The remaining movies are all anti-aliased and go round the seven formats by index: movie 7
    // gets 0x08, the 1-bit surface.
    std::vector<uint8_t> s = {static_cast<uint8_t>(0x08 | (i % 7))};
    s.insert(s.end(), movies[i].begin(), movies[i].end());
    seeds.push_back(s);
  }
  return seeds;
}

TEST(StageFuzzCorpus, EveryInputPlaysAndDrawsCleanly) {
  std::vector<std::vector<uint8_t>> inputs = Seeds();
  if (const char *out = std::getenv("STAGE_CORPUS_SEEDS")) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      std::ofstream f(std::string(out) + "/seed-" + std::to_string(i), std::ios::binary);
      f.write(reinterpret_cast<const char *>(inputs[i].data()),
              static_cast<std::streamsize>(inputs[i].size()));
    }
  }
  size_t seeds = inputs.size();
  std::vector<std::string> files = cvtest_FilesIn(vptest::SourcePath("fuzz/stage-corpus"));
  // The folder must hold at least as many files as there are seeds, so adding a seed calls for a
  // corpus file too.
  ASSERT_GE(files.size(), seeds);
  for (const std::string &path : files) {
    std::string data = cvtest_ReadFile(path);
    inputs.emplace_back(data.begin(), data.end());
  }
  DWORD blocks = w16_GlobalBlockCount();
  std::vector<uint32_t> hashes;
  for (const std::vector<uint8_t> &input : inputs) {
    uint32_t h = stage_FuzzOne(input.data(), input.size());
    // A second run in the same process catches state left behind by the first, as well as pictures
    // that depend on uninitialised memory.
    EXPECT_EQ(stage_FuzzOne(input.data(), input.size()), h) << "a run depends only on its input";
    hashes.push_back(h);
  }
  EXPECT_EQ(w16_GlobalBlockCount(), blocks) << "objects, timelines, pools and surfaces are freed";
  // Seeds were put in front of the corpus files, so cutting the list keeps just their hashes.
  // Every one must differ, so a new movie that draws exactly like another on the same format fails
  // here.
  hashes.resize(seeds);
  std::sort(hashes.begin(), hashes.end());
  EXPECT_EQ(std::unique(hashes.begin(), hashes.end()) - hashes.begin(),
            static_cast<long>(seeds))
      << "the seeds draw different pictures";
}

TEST(StageFuzz, DamagedMoviesPlayAndDrawCleanly) {
  // A fixed seed gives the same damage on every run, so a failure can be repeated.
  std::mt19937 random(57);
  std::vector<std::vector<uint8_t>> seeds = Seeds();
  DWORD blocks = w16_GlobalBlockCount();
  for (int n = 0; n < 150; ++n) {
    std::vector<uint8_t> input = seeds[random() % seeds.size()];
    int changes = 1 + static_cast<int>(random() % 8);
    // Index 0 is left alone, so the flag byte stays valid for its seed and the damage falls on the
    // movie, its header included.
    for (int k = 0; k < changes; ++k)
      input[1 + random() % (input.size() - 1)] = static_cast<uint8_t>(random());
    // The new length lies between 2 and the present one, so at least one byte of the movie
    // remains.
    if (random() % 3 == 0) input.resize(2 + random() % (input.size() - 1));
    stage_FuzzOne(input.data(), input.size());
  }
  // The pictures are not judged; a run passes if it finishes and every block is returned.
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

}  // namespace
}  // namespace vp
