// The display list: objects by depth, modifies, rewinds, sprites, masks,
// the view by scale mode, backgrounds, dirty rectangles and redraws, on
// movies from the tests' writer drawn on a stage.
#include "vpdisplay.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "movie_fixture.h"
#include "render_fixture.h"
#include "vpbutton.h"
#include "win16/memory.h"
#include "zrvwriter.h"

namespace vp {
namespace {

using vprender::MovieStage;
using zrv::Record;
using zrv::Rgba;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kYellow{255, 255, 0, 255};

// A stage of 200 x 150 pixels: the movie's frame is 4000 x 3000 twips.
constexpr FixedRect kFrame{0, 4000, 0, 3000};
constexpr uint16_t kWidth = 200, kHeight = 150;

// A box in pixels of the stage, filled with fill style 1.
zrv::Shape Box(int x0, int y0, int x1, int y1, Rgba color) {
  // Rectangles list both x values before the y values, so the corners are reordered here. A pixel
  // is 20 twips: Box(20, 20, 120, 120, ...) spans 400 to 2400 on both axes.
  return zrv::BoxShape({x0 * 20, x1 * 20, y0 * 20, y1 * 20}, zrv::Fill::Solid(color));
}

zrv::Movie NewMovie() {
  zrv::Movie m;
  m.frame = kFrame;
  return m;
}

// The last two matrix fields are twips, so Translate(30, 0) gives tx = 600, the number the tests
// compare with.
FixedMatrix Translate(int px, int py) { return {kFixedOne, 0, 0, kFixedOne, px * 20, py * 20}; }

bool Is(const WideColor &c, Rgba want, int tolerance = 0) {
  // Alpha is left out of the comparison. The tolerance applies to each channel by itself and is
  // raised for surfaces or drawing modes that cannot give back the exact colour.
  return std::abs(c.red - want.red) <= tolerance && std::abs(c.green - want.green) <= tolerance &&
         std::abs(c.blue - want.blue) <= tolerance;
}

std::string Describe(const WideColor &c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// The constructor loads and shows the movie but goes to no frame, so a test can still install
// hooks before the first Frame call. Frame goes to a frame and then renders; tests that look at
// pending dirty rectangles call GotoFrame or Tick themselves, because rendering uses them up.
struct Stage {
  MovieStage stage;
  explicit Stage(const zrv::Movie &m, uint16_t bits = 32, bool antialias = false) {
    EXPECT_EQ(stage.Load(m.bytes()), 0);
    EXPECT_TRUE(stage.Show(bits, kWidth, kHeight, antialias));
  }
  void Frame(int16_t n) {
    stage.GotoFrame(n);
    stage.Render();
  }
  WideColor At(int x, int y) { return vprender::SurfacePixel(stage.surface(), x, y); }
  DisplayObject &Level() { return *stage.level(); }
  std::vector<uint16_t> ChildIds(DisplayObject &parent) {
    std::vector<uint16_t> ids;
    // The children are read in list order, which is also drawing order: the first id is the lowest
    // object on the stage. An object without a character is listed as 0.
    for (DisplayObject *o = parent.children; o != nullptr; o = o->next)
      ids.push_back(o->character != nullptr ? o->character->id : 0);
    return ids;
  }
};

TEST(DisplayList, TwoObjectsAtOneDepthAreBothKeptTheLaterOneBelow) {
  zrv::Movie m = NewMovie();
  m.tags.SetBackgroundColor(kWhite)
      .DefineShape(1, Box(20, 20, 120, 120, kRed))
      .DefineShape(2, Box(60, 60, 180, 140, kBlue))
      .PlaceObject2({.depth = 1, .characterId = 1})
      .PlaceObject2({.depth = 1, .characterId = 2})
      .ShowFrame()
      .End();
  Stage s(m);
  s.Frame(0);
  // The second object was linked in front of the first at the same depth. As the list is drawn
  // from its head, id 2 comes first and id 1 then covers it at (90, 90), where the boxes overlap.
  EXPECT_EQ(s.ChildIds(s.Level()), (std::vector<uint16_t>{2, 1}));
  EXPECT_TRUE(Is(s.At(90, 90), kRed)) << "the earlier object is drawn on top";
  EXPECT_TRUE(Is(s.At(150, 130), kBlue));
  EXPECT_TRUE(Is(s.At(40, 40), kRed));
  EXPECT_TRUE(Is(s.At(190, 10), kWhite));
}

TEST(DisplayList, ModifiesChangeOnlyWhatTheyMayAndOnlyWhereAnObjectIs) {
  zrv::TagStream sprite;
  sprite.ShowFrame().End();
  zrv::Movie m = NewMovie();
  m.tags.DefineShape(1, Box(0, 0, 10, 10, kRed))
      .DefineShape(2, Box(0, 0, 20, 20, kBlue))
      .DefineSprite(3, 1, sprite)
      .PlaceObject2({.depth = 1, .characterId = 1})
      .ShowFrame()
      // An empty depth: nothing happens.
      .PlaceObject2({.depth = 7, .move = true, .characterId = 2, .matrix = Translate(5, 5)})
      // A shape does not become a sprite, but its matrix moves.
      .PlaceObject2({.depth = 1, .move = true, .characterId = 3, .matrix = Translate(30, 0)})
      .ShowFrame()
      // A shape may become another shape; the ratio follows.
      .PlaceObject2({.depth = 1, .move = true, .characterId = 2, .ratio = 9})
      .ShowFrame()
      .End();
  Stage s(m);
  s.Frame(0);
  s.Frame(1);
  ASSERT_EQ(s.ChildIds(s.Level()), (std::vector<uint16_t>{1}));
  // This reference is used again after the next frame, so it also relies on a modify changing the
  // object in place. Were the object replaced, the later checks would read a freed one.
  DisplayObject &o = *s.Level().children;
  // The refused change of character does not cancel the rest of the tag: the matrix still applies,
  // and 30 pixels are 600 twips.
  EXPECT_EQ(o.placement.matrix.tx, 600);
  EXPECT_TRUE(Is(s.At(35, 5), kRed));
  EXPECT_TRUE(Is(s.At(5, 5), kWhite)) << "the old place is redrawn";
  s.Frame(2);
  EXPECT_EQ(s.ChildIds(s.Level()), (std::vector<uint16_t>{2}));
  EXPECT_EQ(o.ratio, 9);
  EXPECT_EQ(o.placement.matrix.tx, 600) << "a modify without a matrix keeps it";
  EXPECT_TRUE(Is(s.At(45, 15), kBlue));
}

TEST(DisplayList, RemovingTakesTheFirstObjectAtTheDepthAndRedrawsItsArea) {
  zrv::Movie m = NewMovie();
  m.tags.SetBackgroundColor(kWhite)
      .DefineShape(1, Box(10, 10, 50, 50, kRed))
      .DefineShape(2, Box(30, 30, 90, 90, kBlue))
      .PlaceObject2({.depth = 3, .characterId = 1})
      .PlaceObject2({.depth = 3, .characterId = 2})
      .ShowFrame()
      .RemoveObject2(3)
      .ShowFrame()
      .RemoveObject2(4)  // nothing there
      .ShowFrame()
      .End();
  Stage s(m);
  s.Frame(0);
  EXPECT_TRUE(Is(s.At(40, 40), kRed));
  s.Frame(1);
  // The list was {2, 1}, so the first object at depth 3 is the one placed last. Its blue area at
  // (80, 80) goes back to the background, while the red box stays.
  EXPECT_EQ(s.ChildIds(s.Level()), (std::vector<uint16_t>{1}));
  EXPECT_TRUE(Is(s.At(40, 40), kRed));
  EXPECT_TRUE(Is(s.At(80, 80), kWhite));
  s.Frame(2);
  EXPECT_EQ(s.ChildIds(s.Level()), (std::vector<uint16_t>{1}));
}

// Dirty rectangles, without a surface: the visible area is 2000 x 2000.
struct Dirty {
  // The list is used without a stage, so InitDisplayList and DestroyDisplayList must be paired by
  // hand; the destructor does this even when an ASSERT leaves the test early.
  DisplayList dl;
  Dirty() { InitDisplayList(dl); }
  ~Dirty() { DestroyDisplayList(dl); }
  std::vector<FixedRect> Rects() const { return {dl.dirty, dl.dirty + dl.dirtyCount}; }
};

TEST(DisplayList, DirtyRectanglesMergeWhenCheaperAndNeverPassThree) {
  Dirty d;
  // Four small rectangles far apart: the fourth forces the cheapest merge.
  d.dl.dirtyCount = 0;
  AddDirtyRect({100, 110, 100, 110}, d.dl);
  AddDirtyRect({1000, 1010, 100, 110}, d.dl);
  AddDirtyRect({100, 110, 1500, 1510}, d.dl);
  ASSERT_EQ(d.dl.dirtyCount, 3) << "far apart, they stay apart";
  // Grown, this is {1028, 1042, 98, 112}. Joined with the second rectangle it covers 44 * 14 = 616
  // against 2 * 196 = 392 apart, a waste of 224. Joining the first two instead would cover 914 *
  // 14 = 12796, so the near pair is the one to merge.
  AddDirtyRect({1030, 1040, 100, 110}, d.dl);
  ASSERT_EQ(d.dl.dirtyCount, 3);
  // Grown by 2 units on every side.
  EXPECT_EQ(d.dl.dirty[0], (FixedRect{98, 112, 98, 112}));
  EXPECT_EQ(d.dl.dirty[1], (FixedRect{998, 1042, 98, 112})) << "the cheapest pair merged";
  EXPECT_EQ(d.dl.dirty[2], (FixedRect{98, 112, 1498, 1512}));
  EXPECT_EQ(d.dl.dirtyArea[1], 44 * 14);
  // The union follows the rectangles as they are added, and spans the far corners although no
  // single rectangle does.
  EXPECT_EQ(d.dl.dirtyUnion, (FixedRect{98, 1042, 98, 1512}));
  // Overlapping ones merge at once; outside the visible area nothing is
  // added, and what reaches past it is cut to it.
  AddDirtyRect({100, 120, 100, 120}, d.dl);
  EXPECT_EQ(d.dl.dirtyCount, 3);
  // The new rectangle grows to {98, 122, 98, 122}, which already contains the first one. Merging
  // wastes nothing, so it takes over that entry instead of needing a fourth.
  EXPECT_EQ(d.dl.dirty[0], (FixedRect{98, 122, 98, 122}));
  AddDirtyRect({3000, 3100, 10, 20}, d.dl);
  EXPECT_EQ(d.dl.dirtyCount, 3);
  Dirty e;
  AddDirtyRect({1990, 2500, -50, 10}, e.dl);
  ASSERT_EQ(e.dl.dirtyCount, 1);
  // Growing comes before cutting: 1990 becomes 1988, while 2502 is cut to 2000 and -52 to 0. Cut
  // first and grown after, the rectangle would reach past the visible area to 2002.
  EXPECT_EQ(e.dl.dirty[0], (FixedRect{1988, 2000, 0, 12}));
}

// The pixels of a set of rectangles, each pixel once per rectangle.
std::vector<std::pair<int, int>> Pixels(const std::vector<FixedRect> &rects) {
  std::vector<std::pair<int, int>> out;
  for (const FixedRect &r : rects)
    for (int y = r.ymin; y < r.ymax; ++y)
      for (int x = r.xmin; x < r.xmax; ++x) out.emplace_back(x, y);
  return out;
}

TEST(DisplayList, OverlappingDirtyRectanglesAreCutIntoDisjointOnesCoveringTheSamePixels) {
  struct Case {
    const char *name;
    std::vector<FixedRect> rects;  // as stored, not grown
    bool exact;                    // the cut covers no pixel beyond them
  } cases[] = {
      {"an L", {{0, 100, 0, 20}, {0, 20, 0, 100}}, true},
      {"a cross", {{0, 100, 40, 60}, {40, 60, 0, 100}}, false},
      {"one inside another", {{0, 100, 0, 100}, {20, 40, 20, 40}}, true},
      {"side by side, overlapping", {{0, 60, 0, 50}, {40, 100, 0, 50}}, true},
      {"steps", {{0, 50, 0, 50}, {25, 75, 25, 75}, {50, 100, 50, 100}}, false},
      {"a staircase of four",
       {{0, 40, 0, 40}, {30, 70, 10, 50}, {60, 99, 20, 60}, {5, 90, 35, 45}},
       false},
  };
  for (const Case &c : cases) {
    Dirty d;
    for (const FixedRect &r : c.rects) {
      // The entries are written directly because AddDirtyRect would grow and merge them, and the
      // shapes named in the table would be lost. The area has to be stored with each rectangle, as
      // AddDirtyRect would have done.
      d.dl.dirty[d.dl.dirtyCount] = r;
      d.dl.dirtyArea[d.dl.dirtyCount++] = (r.xmax - r.xmin) * (r.ymax - r.ymin);
    }
    std::vector<std::pair<int, int>> before = Pixels(c.rects);
    std::set<std::pair<int, int>> wanted(before.begin(), before.end());
    SeparateDirtyRects(d.dl);
    std::vector<std::pair<int, int>> after = Pixels(d.Rects());
    std::set<std::pair<int, int>> got(after.begin(), after.end());
    // The vector holds a pixel once for each rectangle that covers it and the set holds it once,
    // so equal sizes mean that no two rectangles overlap.
    EXPECT_EQ(after.size(), got.size()) << c.name << ": a pixel is in two rectangles";
    EXPECT_TRUE(std::includes(got.begin(), got.end(), wanted.begin(), wanted.end()))
        << c.name << ": a pixel is left out";
    // An exact cut is not possible in some cases. A cross needs three disjoint rectangles but came
    // in as two, and the count may not grow, so there extra pixels are accepted as long as none is
    // left out.
    if (c.exact) {
      EXPECT_EQ(got, wanted) << c.name << ": the cut is exact";
    }
    EXPECT_LE(d.dl.dirtyCount, static_cast<int>(c.rects.size())) << c.name;
  }
}

// A mask at depth 2 with clip depth 5 over the left half of the stage.
zrv::Movie MaskedMovie() {
  // The mask is yellow, a colour that no check expects, so a mask that was drawn itself would show
  // up. Its range takes in depths 3 and 5, the latter being the clip depth itself, and leaves out
  // depth 6.
  zrv::Movie m = NewMovie();
  m.tags.SetBackgroundColor(kWhite)
      .DefineShape(1, Box(0, 0, 100, 150, kYellow))
      .DefineShape(3, Box(0, 0, 200, 50, kGreen))
      .DefineShape(5, Box(0, 50, 200, 100, kBlue))
      .DefineShape(6, Box(0, 100, 200, 150, kRed))
      .PlaceObject2({.depth = 2, .characterId = 1, .clipDepth = 5})
      .PlaceObject2({.depth = 3, .characterId = 3})
      .PlaceObject2({.depth = 5, .characterId = 5})
      .PlaceObject2({.depth = 6, .characterId = 6})
      .ShowFrame()
      .End();
  return m;
}

TEST(DisplayList, AMaskClipsTheSiblingsUpToItsClipDepthAndShowsNothingItself) {
  // The mask has to work in each mix of surface depth and smoothing. An 8-bit surface cannot hold
  // every colour exactly, hence the tolerance of 8 per channel.
  for (uint16_t bits : {32, 8}) {
    for (bool antialias : {false, true}) {
      Stage s(MaskedMovie(), bits, antialias);
      s.Frame(0);
      std::string where = std::to_string(bits) + (antialias ? " bits anti-aliased" : " bits");
      EXPECT_TRUE(Is(s.At(50, 25), kGreen, 8)) << where << " " << Describe(s.At(50, 25));
      EXPECT_TRUE(Is(s.At(150, 25), kWhite, 8)) << where << " " << Describe(s.At(150, 25));
      EXPECT_TRUE(Is(s.At(50, 75), kBlue, 8)) << where;
      EXPECT_TRUE(Is(s.At(150, 75), kWhite, 8)) << where;
      EXPECT_TRUE(Is(s.At(50, 125), kRed, 8)) << where << ": depth 6 is not masked";
      EXPECT_TRUE(Is(s.At(150, 125), kRed, 8)) << where;
    }
  }
}

TEST(DisplayList, MasksNestAndAMaskWithoutGeometryHidesNothing) {
  zrv::Movie m = NewMovie();
  zrv::Shape empty;
  zrv::TagStream nothing;
  nothing.ShowFrame().End();
  m.tags.SetBackgroundColor(kWhite)
      .DefineShape(1, Box(0, 0, 100, 150, kYellow))  // the left half
      .DefineShape(2, Box(0, 0, 200, 75, kYellow))   // the top half
      .DefineShape(3, Box(0, 0, 200, 150, kGreen))
      .DefineShape(4, empty)
      .DefineShape(5, Box(0, 0, 200, 150, kBlue))
      .DefineSprite(6, 1, nothing)
      .PlaceObject2({.depth = 1, .characterId = 1, .clipDepth = 10})
      .PlaceObject2({.depth = 2, .characterId = 2, .clipDepth = 3})
      .PlaceObject2({.depth = 3, .characterId = 3})
      .PlaceObject2({.depth = 20, .characterId = 6, .clipDepth = 30})
      .PlaceObject2({.depth = 25, .characterId = 5, .matrix = Translate(0, 140)})
      .PlaceObject2({.depth = 40, .characterId = 4, .clipDepth = 50})
      .PlaceObject2({.depth = 45, .characterId = 5, .matrix = Translate(190, 0)})
      .ShowFrame()
      .End();
  // There are three groups. At depths 1 to 3 two masks overlap, leaving green only in the top left
  // quarter. At depth 20 the mask is a sprite that places nothing, and its range is drawn as if
  // there were no mask. At depth 40 the mask is a shape without edges: it does count as a mask,
  // and hides what lies in its range.
  Stage s(m);
  s.Frame(0);
  EXPECT_TRUE(Is(s.At(50, 30), kGreen)) << "inside both masks";
  EXPECT_TRUE(Is(s.At(150, 30), kWhite)) << "outside the outer mask";
  EXPECT_TRUE(Is(s.At(50, 100), kWhite)) << "outside the inner mask";
  EXPECT_TRUE(Is(s.At(150, 145), kBlue)) << "a mask without geometry leaves its range unmasked";
  EXPECT_TRUE(Is(s.At(195, 30), kWhite)) << "an empty shape as a mask shows nothing through it";
}

TEST(DisplayList, ARewindKeepsTheObjectsThatDidNotChangeAndRedrawsNothingOfThem) {
  zrv::Movie m = NewMovie();
  m.tags.SetBackgroundColor(kWhite)
      .DefineShape(1, Box(0, 0, 30, 30, kRed))
      .DefineShape(2, Box(0, 0, 40, 40, kBlue))
      .PlaceObject2({.depth = 1, .characterId = 1, .matrix = Translate(10, 10)})
      .PlaceObject2({.depth = 4, .characterId = 1, .matrix = Translate(70, 10)})
      .ShowFrame()
      .PlaceObject2({.depth = 2, .characterId = 2, .matrix = Translate(150, 100)})
      .PlaceObject2({.depth = 4, .move = true, .matrix = Translate(70, 60)})
      .ShowFrame()
      .ShowFrame()
      .End();
  Stage s(m);
  // Going straight to frame 2 still runs the tags of the frames before it, so depth 2 is filled
  // and depth 4 has moved by the time the rewind starts.
  s.Frame(2);
  DisplayObject *kept = FindChildAtDepth(s.Level(), 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(Is(s.At(170, 120), kBlue));
  // The stage is not rendered here, since that would clear the dirty rectangles examined below.
  s.stage.GotoFrame(0);
  EXPECT_EQ(FindChildAtDepth(s.Level(), 1), kept) << "the same object survives";
  EXPECT_EQ(FindChildAtDepth(s.Level(), 2), nullptr);
  DisplayList &dl = s.stage.list();
  // The rewind only changes the objects. Their new bounds and the areas to redraw are worked out
  // by this call, so both the bounds and the rectangles must be read after it.
  UpdateGeometry(dl);
  // The kept object lies at 10 to 40 pixels, while the removed and moved ones start at x = 150 and
  // x = 70. Even grown by 2 or merged with each other, their rectangles do not reach it, so an
  // overlap can only mean that the kept object was redrawn.
  FixedRect keptArea = kept->bounds;
  for (int i = 0; i < dl.dirtyCount; ++i)
    EXPECT_FALSE(RectsOverlap(dl.dirty[i], keptArea))
        << "rectangle " << i << ": " << dl.dirty[i].xmin << " " << dl.dirty[i].xmax << " "
        << dl.dirty[i].ymin << " " << dl.dirty[i].ymax;
  EXPECT_GT(dl.dirtyCount, 0) << "the removed and the moved objects are redrawn";
  s.stage.Render();
  EXPECT_TRUE(Is(s.At(170, 120), kWhite));
  EXPECT_TRUE(Is(s.At(80, 20), kRed)) << "depth 4 is back at its first place";
  EXPECT_TRUE(Is(s.At(80, 70), kWhite));
  EXPECT_TRUE(Is(s.At(20, 20), kRed));
}

TEST(DisplayList, SpritesPlayTheirOwnFramesAndLeaveWithTheirTimelines) {
  zrv::TagStream inner;
  inner.PlaceObject2({.depth = 1, .characterId = 1})
      .ShowFrame()
      .PlaceObject2({.depth = 1, .move = true, .matrix = Translate(50, 0)})
      .ShowFrame()
      .PlaceObject2({.depth = 1, .move = true, .matrix = Translate(100, 0)})
      .ShowFrame()
      .End();
  zrv::Movie m = NewMovie();
  m.tags.SetBackgroundColor(kWhite)
      .DefineShape(1, Box(0, 0, 20, 20, kRed))
      .DefineSprite(2, 3, inner)
      .PlaceObject2({.depth = 1, .characterId = 2, .matrix = Translate(10, 100)})
      .ShowFrame()
      .ShowFrame()
      .ShowFrame()
      .RemoveObject2(1)
      .ShowFrame()
      .End();
  Stage s(m);
  s.Frame(0);
  DisplayObject *sprite = FindChildAtDepth(s.Level(), 1);
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->timeline, nullptr);
  EXPECT_EQ(sprite->timeline->object, sprite);
  EXPECT_EQ(sprite->timeline->currentFrame, 0);
  EXPECT_TRUE(Is(s.At(20, 110), kRed)) << "the sprite's first frame, inside its placement";
  int listed = 0;
  // The list holds the movie's own timeline as well as the sprite's, which makes two.
  for (Timeline *t = s.stage.list().timelines; t != nullptr; t = t->nextTimeline) ++listed;
  EXPECT_EQ(listed, 2);
  // A tick advances the sprite as well as the movie. The sprite's second frame moves the box by 50
  // pixels inside a placement at x = 10, so it now covers 60 to 80 and (70, 110) turns red.
  s.stage.Tick();
  s.stage.Render();
  EXPECT_EQ(sprite->timeline->currentFrame, 1);
  EXPECT_TRUE(Is(s.At(70, 110), kRed));
  EXPECT_TRUE(Is(s.At(20, 110), kWhite));
  // A rewind of the movie keeps the sprite with its frame.
  s.stage.GotoFrame(1);
  s.stage.GotoFrame(0);
  EXPECT_EQ(FindChildAtDepth(s.Level(), 1), sprite);
  EXPECT_EQ(sprite->timeline->currentFrame, 1);
  s.stage.GotoFrame(3);
  s.stage.Render();
  EXPECT_EQ(FindChildAtDepth(s.Level(), 1), nullptr);
  EXPECT_EQ(s.stage.list().timelines, &s.stage.movie()) << "the sprite's timeline left the list";
  EXPECT_TRUE(Is(s.At(70, 110), kWhite));
}

TEST(DisplayList, TheViewFollowsTheScaleModeAndAnchors) {
  // The two fits are 100 / 4000 and 100 / 2000, in 16.16 form 1638.4 and 3276.8, rounded to 1638
  // and 3277. Showing all takes the smaller: the movie is 50 high, and half of the spare 50 gives
  // ty = 25. No border takes the larger: the movie is 200 wide, and half of the excess gives tx =
  // -50. Alignment gives the whole difference to one side, as in ty = 50 or tx = -100. Unscaled,
  // the factor is 0x0CCC, or 3276, a twentieth cut down.
  const FixedRect movie{0, 4000, 0, 2000};
  const FixedRect window{0, 100, 0, 100};
  struct Case {
    uint16_t mode;
    Fixed sx, sy;
    int32_t tx, ty;
  } cases[] = {
      {kScaleShowAll, 1638, 1638, 0, 25},
      {kScaleNoBorder, 3277, 3277, -50, 0},
      {kScaleExactFit, 1638, 3277, 0, 0},
      {9, 1638, 3277, 0, 0},  // unknown modes fit exactly
      {kScaleNone, 0x0CCC, 0x0CCC, -50, 0},
      {kScaleShowAll | kAlignLeft | kAlignTop, 1638, 1638, 0, 0},
      {kScaleShowAll | kAlignBottom, 1638, 1638, 0, 50},
      {kScaleNoBorder | kAlignRight, 3277, 3277, -100, 0},
  };
  for (const Case &c : cases) {
    Dirty d;
    SetViewTransform(movie, window, false, c.mode, d.dl);
    EXPECT_EQ(d.dl.view.matrix, (FixedMatrix{c.sx, 0, 0, c.sy, c.tx, c.ty})) << "mode " << c.mode;
  }
}

TEST(DisplayList, WithoutScalingAMovieKeepsItsSizeWhateverTheWindow) {
  const FixedRect movie{0, 4000, 0, 3000};
  for (FixedRect window : {FixedRect{0, 100, 0, 100}, FixedRect{0, 550, 0, 400},
                           FixedRect{0, 2000, 0, 50}}) {
    for (bool antialias : {false, true}) {
      Dirty d;
      SetViewTransform(movie, window, antialias, kScaleNone, d.dl);
      Point a = MatrixTransformPoint(d.dl.view.matrix, {0, 0});
      Point b = MatrixTransformPoint(d.dl.view.matrix, {4000, 0});
      // Smoothing draws on a grid four times as fine each way, so the movie's 200 pixels become
      // 800 units. The windows differ in size and shape to show that neither enters into the
      // scale.
      EXPECT_NEAR(b.x - a.x, antialias ? 800 : 200, 1) << window.xmax;
    }
  }
}

TEST(DisplayList, TheSameViewTwiceInvalidatesNothingTheSecondTime) {
  Dirty d;
  SetViewTransform({0, 4000, 0, 3000}, {0, 200, 0, 150}, false, kScaleShowAll, d.dl);
  EXPECT_EQ(d.dl.dirtyCount, 1);
  EXPECT_TRUE(d.dl.root.changed);
  // Without a surface there is nothing to draw on, but the call still empties the dirty list and
  // clears the changed mark. The second SetViewTransform can then be seen to add nothing.
  RedrawDirty(d.dl);
  EXPECT_EQ(d.dl.dirtyCount, 0);
  SetViewTransform({0, 4000, 0, 3000}, {0, 200, 0, 150}, false, kScaleShowAll, d.dl);
  EXPECT_EQ(d.dl.dirtyCount, 0);
  EXPECT_FALSE(d.dl.root.changed);
  EXPECT_EQ(d.dl.raster.storeMode, kStoreOrdered);
  SetViewTransform({0, 4000, 0, 3000}, {0, 200, 0, 150}, true, kScaleShowAll, d.dl);
  EXPECT_EQ(d.dl.dirtyCount, 1) << "anti-aliasing changes the view";
  EXPECT_EQ(d.dl.raster.storeMode, kStoreDiffused);
  // The visible area is counted in the view's units, so the same 2000 pixels become 8000 when each
  // is split in four.
  EXPECT_EQ(d.dl.visible, (FixedRect{0, 8000, 0, 8000})) << "no surface: 2000 pixels each way";
}

TEST(DisplayList, TheFirstBackgroundOfAPriorityStaysAndThePagesWinsOverTheMovies) {
  zrv::Movie m = NewMovie();
  m.tags.SetBackgroundColor(kRed).SetBackgroundColor(kBlue).ShowFrame().End();
  {
    Stage s(m);
    s.Frame(0);
    // The movie sets red and then blue. Both have the same priority, so the second is ignored.
    EXPECT_EQ(s.stage.list().background, PackColor(255, 0, 0, 255));
    EXPECT_TRUE(Is(s.At(100, 75), kRed));
  }
  {
    MovieStage stage;
    // The page's colour is set before the movie is loaded, so it also has to survive Load. The red
    // that arrives with frame 0 has a lower priority and does not replace it.
    SetBackground(PackColor(0, 255, 0, 255), kBackgroundFromPage, stage.list());
    ASSERT_EQ(stage.Load(m.bytes()), 0);
    ASSERT_TRUE(stage.Show(32, kWidth, kHeight, false));
    stage.GotoFrame(0);
    stage.Render();
    EXPECT_TRUE(Is(vprender::SurfacePixel(stage.surface(), 100, 75), kGreen));
  }
  {
    // No background: the surface shows through.
    MovieStage stage;
    // A colour of 0 still claims the page's priority: it means that no background is drawn, and it
    // keeps the movie's red out too. The pixel read back is the surface's own black.
    SetBackground(0, kBackgroundFromPage, stage.list());
    ASSERT_EQ(stage.Load(m.bytes()), 0);
    ASSERT_TRUE(stage.Show(32, kWidth, kHeight, false));
    stage.GotoFrame(0);
    stage.Render();
    EXPECT_TRUE(Is(vprender::SurfacePixel(stage.surface(), 100, 75), {0, 0, 0, 255}));
  }
}

// A movie whose objects move, appear, change colour and go, frame by frame.
zrv::Movie BusyMovie() {
  zrv::Movie m = NewMovie();
  zrv::Shape blob;
  // The fill is partly transparent on purpose. Drawing it twice over one pixel would blend it
  // twice and change the colour, so overlapping dirty rectangles would show in the picture.
  blob.styles.fills = {zrv::Fill::Solid({30, 140, 60, 200})};
  Record start = Record::Move(0, 0);
  start.fill1 = 1;
  // The moves add up to zero, which closes the outline: the first curve ends at (1200, 0), the
  // second at (0, 600), and the line returns to the start.
  blob.records = {start, Record::CurveTo(600, -400, 600, 400), Record::CurveTo(-200, 500, -1000, 100),
                  Record::LineTo(0, -600)};
  ColorTransform dim = kIdentityCxform;
  dim.mulR = 128;
  dim.addB = 100;
  // The flags say which halves of the transform are in use. They have to be brought up to date
  // after the fields are set by hand, or the copy would still pass for the identity.
  ColorTransformUpdateFlags(dim);
  m.tags.SetBackgroundColor(kWhite)
      .DefineShape(1, Box(0, 0, 30, 20, kRed), 3)
      .DefineShape(2, blob, 3)
      .PlaceObject2({.depth = 1, .characterId = 1, .matrix = Translate(10, 10)})
      .PlaceObject2({.depth = 2, .characterId = 2, .matrix = Translate(100, 60)})
      .ShowFrame()
      .PlaceObject2({.depth = 1, .move = true, .matrix = Translate(17, 13)})
      .PlaceObject2({.depth = 3, .characterId = 1, .matrix = Translate(150, 120)})
      .ShowFrame()
      .PlaceObject2({.depth = 2, .move = true, .cxform = dim})
      .PlaceObject2({.depth = 1, .move = true, .matrix = FixedMatrix{0x18000, 0x4000, -0x4000, 0x18000, 600, 500}})
      .ShowFrame()
      .RemoveObject2(3)
      .PlaceObject2({.depth = 2, .move = true, .matrix = Translate(40, 90)})
      .ShowFrame()
      .ShowFrame()
      .PlaceObject2({.depth = 1, .move = true, .matrix = Translate(185, 140)})
      .ShowFrame()
      .End();
  return m;
}

// Every pixel of the surface, as read back.
std::vector<WideColor> Picture(vprender::MovieStage &stage) {
  std::vector<WideColor> out;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) out.push_back(vprender::SurfacePixel(stage.surface(), x, y));
  return out;
}

TEST(DisplayList, EachFrameRedrawsOnlyDisjointDirtyRectanglesAndGetsTheWholePictureRight) {
  zrv::Movie m = BusyMovie();
  for (bool antialias : {false, true}) {
    MovieStage stage;
    ASSERT_EQ(stage.Load(m.bytes()), 0);
    ASSERT_TRUE(stage.Show(32, kWidth, kHeight, antialias));
    stage.GotoFrame(0);
    stage.Render();
    std::vector<WideColor> previous = Picture(stage);
    // The movie has six frames, so this goes through the rest of them. Frame 4 changes nothing,
    // and in frame 5 a box placed at (185, 140) reaches past the right and lower edges of the
    // stage.
    for (int16_t frame = 1; frame < 6; ++frame) {
      std::string where = "frame " + std::to_string(frame) + (antialias ? " anti-aliased" : "");
      stage.Tick();
      DisplayList &dl = stage.list();
      // The pending rectangles are brought to their final form before Render, because they are
      // gone afterwards. Geometry comes first since it adds them, merging is repeated until a pass
      // finds nothing to join, and the cut into disjoint pieces comes last, as a later merge could
      // make them overlap again.
      UpdateGeometry(dl);
      while (MergeDirtyRects(false, dl)) {
      }
      SeparateDirtyRects(dl);
      std::vector<FixedRect> rects;
      for (int i = 0; i < dl.dirtyCount; ++i) {
        FixedRect r = dl.dirty[i];
        // With smoothing, the rectangles are in quarter pixels. The division takes them back to
        // pixels and drops a remainder, so an edge inside a pixel would leave that pixel out and
        // let the check below report it.
        if (antialias) r = {r.xmin / 4, r.xmax / 4, r.ymin / 4, r.ymax / 4};
        rects.push_back(r);
      }
      std::vector<std::pair<int, int>> pixels = Pixels(rects);
      std::set<std::pair<int, int>> inside(pixels.begin(), pixels.end());
      EXPECT_EQ(inside.size(), pixels.size()) << where << ": a pixel is drawn twice";
      stage.Render();
      std::vector<WideColor> now = Picture(stage);
      int outside = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (now[y * kWidth + x] != previous[y * kWidth + x] && !inside.count({x, y})) ++outside;
      // This catches drawing that spills over the rectangles. The comparison with a fresh stage
      // further down catches the opposite, a change that no rectangle covered and that left old
      // pixels standing.
      EXPECT_EQ(outside, 0) << where << ": pixels changed outside the dirty rectangles";
      // The same frame drawn whole on a fresh stage.
      MovieStage whole;
      ASSERT_EQ(whole.Load(m.bytes()), 0);
      ASSERT_TRUE(whole.Show(32, kWidth, kHeight, antialias));
      // The fresh stage jumps to the frame and draws it once, so its picture does not depend on
      // any earlier redraw. The comparison is exact, with no tolerance, smoothed edges included.
      whole.GotoFrame(frame);
      whole.Render();
      std::vector<WideColor> reference = Picture(whole);
      int wrong = 0;
      for (size_t i = 0; i < now.size(); ++i) wrong += now[i] != reference[i];
      EXPECT_EQ(wrong, 0) << where << ": the redrawn picture differs from a whole drawing";
      previous = now;
    }
  }
}

TEST(DisplayList, AnotherSurfaceRebuildsTheFillsForItsFormat) {
  zrv::Movie m = NewMovie();
  m.tags.SetBackgroundColor(kWhite)
      .DefineShape(1, Box(20, 20, 120, 120, kBlue))
      .PlaceObject2({.depth = 1, .characterId = 1})
      .ShowFrame()
      .End();
  MovieStage stage;
  ASSERT_EQ(stage.Load(m.bytes()), 0);
  ASSERT_TRUE(stage.Show(32, kWidth, kHeight, false));
  stage.GotoFrame(0);
  stage.Render();
  EXPECT_TRUE(Is(vprender::SurfacePixel(stage.surface(), 50, 50), kBlue));
  // The same stage is shown again in another format without going to a frame, so the placed
  // objects are kept. Fills prepared for the 32-bit surface would give wrong colours here, and
  // without a full redraw the new surface would stay unpainted.
  for (uint16_t bits : {8, 16, 24}) {
    ASSERT_TRUE(stage.Show(bits, kWidth, kHeight, false));
    stage.Render();
    WideColor inside = vprender::SurfacePixel(stage.surface(), 50, 50);
    WideColor outside = vprender::SurfacePixel(stage.surface(), 150, 130);
    EXPECT_TRUE(Is(inside, kBlue, 8)) << bits << ": " << Describe(inside);
    EXPECT_TRUE(Is(outside, kWhite, 8)) << bits << ": " << Describe(outside);
  }
}

TEST(DisplayList, TheBackgroundCoversSurfacesWiderThanAnEdgeReaches) {
  zrv::Movie m = NewMovie();
  // The frame matches the surface of 9000 by 4 pixels, given in twips. With smoothing the width
  // becomes 36000 units.
  m.frame = {0, 9000 * 20, 0, 4 * 20};
  m.tags.SetBackgroundColor(kRed).ShowFrame().End();
  for (bool antialias : {false, true}) {
    MovieStage stage;
    ASSERT_EQ(stage.Load(m.bytes()), 0);
    ASSERT_TRUE(stage.Show(8, 9000, 4, antialias));
    stage.GotoFrame(0);
    stage.Render();
    // The columns lie on both sides of 8192 and at the last one, 8999, so a background drawn as a
    // single piece that stops short would be noticed. The wide tolerance is for the 8-bit surface.
    for (int x : {0, 4000, 8191, 8192, 8999})
      EXPECT_TRUE(Is(vprender::SurfacePixel(stage.surface(), x, 3), kRed, 40))
          << x << (antialias ? " anti-aliased" : "");
  }
}

// The button hook writes down the states it is asked for.
std::vector<int> gStates;
// The hook has to store the state as well as note it, because the checks read buttonState from the
// object.
void RecordState(void *, DisplayObject &button, uint8_t state, DisplayList &) {
  gStates.push_back(state);
  button.buttonState = state;
}

TEST(DisplayList, AButtonStartsUpUnlessItTakesThePlaceOfTheHotButton) {
  zrv::Movie m = NewMovie();
  m.tags.DefineShape(1, Box(0, 0, 20, 20, kRed))
      .DefineButton2(2, {{0x0F, 1, 1}}, {})
      .PlaceObject2({.depth = 1, .characterId = 2})
      .PlaceObject2({.depth = 2, .characterId = 2})
      .ShowFrame()
      .RemoveObject2(1)
      .ShowFrame()
      .PlaceObject2({.depth = 1, .characterId = 2})
      .ShowFrame()
      .PlaceObject2({.depth = 1, .move = true, .matrix = Translate(50, 0)})
      .ShowFrame()
      .End();
  Stage s(m);
  DisplayList &dl = s.stage.list();
  gStates.clear();
  // This must come before the first frame is run, since placing a button already asks for its
  // state. The recorded list then holds one entry for each of the two buttons.
  dl.hooks.setButtonState = RecordState;
  s.Frame(0);
  DisplayObject *first = FindChildAtDepth(s.Level(), 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->buttonState, kButtonUp);
  EXPECT_EQ(gStates, (std::vector<int>{kButtonUp, kButtonUp}));
  // The mouse is down over it.
  dl.buttons = {first, kButtonDown, first->parent, first->character, 1, 0};
  s.Frame(1);
  // Only the pointer to the object is dropped. The parent, character and depth noted with it
  // remain, and it is by these that the next button placed there is recognised.
  EXPECT_EQ(dl.buttons.hot, nullptr) << "a removed button is no longer hot";
  s.Frame(2);
  DisplayObject *again = FindChildAtDepth(s.Level(), 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(dl.buttons.hot, again) << "the same button at the same place takes over";
  EXPECT_EQ(again->buttonState, kButtonDown);
  // This button has the same character and parent but another depth, so it does not take over the
  // pressed state.
  EXPECT_EQ(FindChildAtDepth(s.Level(), 2)->buttonState, kButtonUp);
  // Pressed after it moved, then rewound: the rebuilt button, in its first
  // place, stays pressed.
  s.Frame(3);
  // The pointer is fetched again rather than reused, and the hot record is filled in by hand as if
  // the button had been pressed at its moved place, tx = 1000. After the rewind the match must
  // hold although the matrix is back at 0, so position plays no part in it.
  DisplayObject *moved = FindChildAtDepth(s.Level(), 1);
  dl.buttons = {moved, kButtonDown, moved->parent, moved->character, 1, 0};
  s.Frame(2);
  DisplayObject *rebuilt = FindChildAtDepth(s.Level(), 1);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->placement.matrix.tx, 0);
  EXPECT_EQ(dl.buttons.hot, rebuilt);
  EXPECT_EQ(rebuilt->buttonState, kButtonDown);
  // Without the hook the state is only stored.
  Stage plain(m);
  plain.Frame(0);
  EXPECT_EQ(FindChildAtDepth(plain.Level(), 1)->buttonState, kButtonUp);
}

// A FreeCharacter of something still placed: the object keeps showing it
// (its record is kept, out of the dictionary) while a new definition takes
// the freed record's place in the pool, and the record goes once nothing
// shows it.
TEST(FreedCharacters, StayWhilePlacedAndGoWhenNothingShowsThem) {
  struct Case {
    const char *name;
    uint16_t id;  // what is placed at depth 1 and freed
  };
  for (const Case &c : {Case{"a shape", 1}, Case{"a sprite", 7}, Case{"a button", 8}}) {
    SCOPED_TRACE(c.name);
    zrv::TagStream inner;
    inner.PlaceObject2({.depth = 1, .characterId = 1}).ShowFrame().End();
    zrv::Movie m = NewMovie();
    m.tags.SetBackgroundColor(kWhite)
        .DefineShape(1, Box(10, 10, 50, 50, kRed))
        .DefineSprite(7, 1, inner)
        .DefineButton2(8, {{0x0F, 1, 1}}, {})
        .PlaceObject2({.depth = 1, .characterId = c.id})
        .ShowFrame()
        .FreeCharacter(c.id)
        .DefineShape(4, Box(120, 60, 180, 140, kBlue))  // takes the freed record's slot
        .ShowFrame()
        .PlaceObject2({.depth = 1, .move = true, .matrix = Translate(0, 0)})  // rebuilt
        .ShowFrame()
        .RemoveObject2(1)
        .FreeCharacter(4)
        .ShowFrame()
        .End();
    // The count of global blocks is taken before the stage exists and compared after the inner
    // scope has destroyed it, so a kept record that is never freed would make the two differ.
    DWORD blocks = w16_GlobalBlockCount();
    {
      Stage s(m);
      // The button case needs the real state function, which builds the shapes the button shows.
      // With no hook the state would merely be stored and the red box would not appear. The lambda
      // captures nothing, so it can serve as a plain function pointer.
      s.stage.list().hooks.setButtonState = [](void *, DisplayObject &b, uint8_t state,
                                               DisplayList &dl) { SetButtonState(b, state, dl); };
      MoviePlayer &movie = s.stage.movie();
      s.Frame(0);
      ASSERT_TRUE(Is(s.At(30, 30), kRed)) << Describe(s.At(30, 30));
      s.Frame(1);
      EXPECT_EQ(FindCharacter(movie, c.id), nullptr) << "out of the dictionary";
      for (int16_t frame : {1, 2}) {
        s.Frame(frame);
        // Without this, the red pixels drawn in frame 0 could simply be left on the surface and
        // pass the check. Invalidating the stage makes the object draw again from the freed
        // character's record.
        InvalidateAll(s.stage.list());
        s.stage.Render();
        EXPECT_TRUE(Is(s.At(30, 30), kRed)) << frame << ": " << Describe(s.At(30, 30));
        // Shape 4 is defined in the freed record's slot but never placed. If the object still
        // pointed into that slot, it would now draw the blue box, which covers this pixel.
        EXPECT_TRUE(Is(s.At(150, 100), kWhite)) << frame << ": " << Describe(s.At(150, 100));
        EXPECT_EQ(s.Level().children->character->id, c.id);
      }
      EXPECT_NE(movie.freedCharacters, nullptr);
      s.Frame(3);
      EXPECT_EQ(movie.freedCharacters, nullptr) << "destroyed once nothing shows it";
      EXPECT_TRUE(Is(s.At(30, 30), kWhite));
    }
    EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  }
}

// A bitmap freed while a placed shape fills with it: the fill keeps its
// image until the shape is built again, which then finds no bitmap of that
// id and draws red.
TEST(FreedCharacters, ABitmapStaysWhileAFillDrawsIt) {
  auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
    // A row is 16 bytes, four bytes for each of four pixels: 0xFF first, then red, green and blue,
    // as the loop below fills them.
    zrv::Lossless image{5, 4, 4, {}, std::vector<zrv::ByteVector>(4, zrv::ByteVector(16, 0))};
    for (zrv::ByteVector &row : image.rows)
      for (size_t x = 0; x < row.size(); x += 4) row[x] = 0xFF, row[x + 1] = r, row[x + 2] = g, row[x + 3] = b;
    return image;
  };
  // One bitmap pixel is scaled to 20 twips, so it covers one stage pixel, and the image's corner
  // is moved to (60, 10). The box spans 60 to 64 and 10 to 14, exactly the image, and the checks
  // sample one pixel inside it at (61, 11).
  const FixedMatrix scale{20 * kFixedOne, 0, 0, 20 * kFixedOne, 60 * 20, 10 * 20};
  const FixedMatrix elsewhere{20 * kFixedOne, 0, 0, 20 * kFixedOne, 120 * 20, 60 * 20};
  zrv::Movie m = NewMovie();
  m.tags.SetBackgroundColor(kWhite)
      .DefineBitsLossless(3, solid(0, 255, 0))
      .DefineShape(2, zrv::BoxShape({60 * 20, 64 * 20, 10 * 20, 14 * 20}, zrv::Fill::Bitmap(3, scale)))
      .PlaceObject2({.depth = 2, .characterId = 2})
      .ShowFrame()
      .FreeCharacter(3)
      .DefineBitsLossless(5, solid(255, 255, 0))
      .DefineShape(6, zrv::BoxShape({120 * 20, 124 * 20, 60 * 20, 64 * 20}, zrv::Fill::Bitmap(5, elsewhere)))
      .PlaceObject2({.depth = 3, .characterId = 6})
      .ShowFrame()
      .PlaceObject2({.depth = 2, .move = true, .matrix = Translate(0, 0)})  // rebuilt
      .ShowFrame()
      .FreeCharacter(99)  // nothing of that id: only the kept records are looked at
      .ShowFrame()
      .End();
  DWORD blocks = w16_GlobalBlockCount();
  {
    Stage s(m);
    MoviePlayer &movie = s.stage.movie();
    s.Frame(0);
    ASSERT_TRUE(Is(s.At(61, 11), kGreen)) << Describe(s.At(61, 11));
    s.Frame(1);
    // The fill must draw again from the image of the freed bitmap 3. Bitmap 5, which is defined
    // after the free, is yellow, so a fill that picked up the new record instead would turn yellow
    // here.
    InvalidateAll(s.stage.list());
    s.stage.Render();
    EXPECT_TRUE(Is(s.At(61, 11), kGreen)) << "the fill's image is kept: " << Describe(s.At(61, 11));
    EXPECT_TRUE(Is(s.At(121, 61), kYellow)) << Describe(s.At(121, 61));
    EXPECT_NE(movie.freedCharacters, nullptr);
    // The modify repeats the matrix the shape already has, but still causes it to be built again.
    // The fill then looks bitmap 3 up by id, finds none and falls back to red.
    s.Frame(2);
    EXPECT_TRUE(Is(s.At(61, 11), kRed)) << "no bitmap 3 any more: " << Describe(s.At(61, 11));
    // The rebuilt shape no longer holds the old image, but the kept record goes only when a
    // FreeCharacter looks through the list. The one for id 99 does that although it names nothing.
    s.Frame(3);
    EXPECT_EQ(movie.freedCharacters, nullptr);
    EXPECT_TRUE(Is(s.At(121, 61), kYellow));
  }
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

TEST(DisplayList, DestroyingTheListLeavesTheTimelinesWithoutIt) {
  DisplayList dl;
  InitDisplayList(dl);
  Timeline a, b;
  InitTimeline(a);
  InitTimeline(b);
  AddTimeline(a, dl);
  AddTimeline(b, dl);
  // New timelines go to the head of the list, so b stands before a.
  EXPECT_EQ(dl.timelines, &b);
  ASSERT_EQ(dl.actions.capacity, kActionQueueStart);
  // The queue is filled by hand with one action for each timeline. The action pointers merely have
  // to be non-null, so that a cancelled entry can be told from a waiting one; nothing is run here.
  dl.actions.timelines[0] = &a;
  dl.actions.timelines[1] = &b;
  dl.actions.actions[0] = dl.actions.actions[1] = reinterpret_cast<const uint8_t *>("");
  dl.actions.tail = 2;
  CancelTimeline(a, dl);
  // Cancelling clears the entry where it stands and does not close the gap, so b's action keeps
  // index 1 and the tail needs no change. Code that runs the queue has to skip entries without a
  // timeline.
  EXPECT_EQ(dl.actions.timelines[0], nullptr) << "its queued actions are cancelled";
  EXPECT_EQ(dl.actions.actions[0], nullptr);
  EXPECT_EQ(dl.actions.timelines[1], &b);
  EXPECT_EQ(dl.timelines, &b);
  // Since a stood behind b, taking it out leaves b as both the head and the end of the list.
  EXPECT_EQ(b.nextTimeline, nullptr);
  DestroyDisplayList(dl);
  // The timelines belong to the caller, here as locals, and outlive the call. The list clears
  // their pointer to it, so that they do not go on using a list that has been taken down.
  EXPECT_EQ(b.displayList, nullptr);
}

}  // namespace
}  // namespace vp
