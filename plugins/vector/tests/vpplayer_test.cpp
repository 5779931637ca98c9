// Player control over writer movies: target paths through sprites and
// levels, URL requests, zooming and dragging, levels, pacing and automatic
// quality under frame costs the test charges on the driven clock, and
// buttons under mouse sequences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "jpegfix.h"
#include "render_fixture.h"
#include "vpbutton.h"
#include "vpplayer.h"
#include "vptest.h"
#include "win16/clock.h"
#include "win16/memory.h"
#include "zrvwriter.h"

namespace vp {
namespace {

using zrv::ByteVector;
using zrv::Record;

// An instance with hooks that write down what it asks of the window, the
// sound output and the host.
struct Player {
  // Allocated with calloc and released with free, so no C++ constructor or destructor runs on it:
  // InitPlayerInstance and DestroyPlayerInstance do that work.
  PlayerInstance *p;
  PlayerHooks hooks{};
  std::vector<std::string> log;
  // Owns the bytes handed to LoadData for the harness's whole life, so the data outlives the call
  // that loaded it.
  std::vector<ByteVector> files;
  int32_t frameCost = 0;  // milliseconds each drawing takes
  // The hooks capture nothing and so reach the log and the frame cost through this pointer. It
  // holds one harness, so two Players must not exist at once.
  static Player *self;

  Player() {
    self = this;
    // The clock is taken over before the instance is initialised and handed back after it is
    // destroyed, so its whole life runs on driven time.
    w16_DriveClock(0, 1000, FALSE);
    // 550 by 400 pixels against the writer's usual frame of 11000 by 8000 twips gives 20 twips a
    // pixel when unzoomed.
    hooks.viewRect = [](PlayerInstance &) { return FixedRect{0, 550, 0, 400}; };
    // Paints nothing; a drawing merely moves the clock on by frameCost, which is how a test makes
    // a frame slow or fast.
    hooks.drawNow = [](PlayerInstance &) { w16_AdvanceClock(static_cast<DWORD>(self->frameCost)); };
    hooks.captureMouse = [](PlayerInstance &) { self->log.push_back("capture"); };
    hooks.releaseMouse = [](PlayerInstance &) { self->log.push_back("release"); };
    // An empty target adds no trailing space: GetURL("u", "") logs "url u", while a "_blank"
    // target is appended after a space.
    hooks.requestURL = [](PlayerInstance &, const char *url, const char *target) {
      self->log.push_back(std::string("url ") + url + (target[0] ? std::string(" ") + target : ""));
    };
    hooks.buttonSound = [](DisplayList &, Character &sound, TagReader &) {
      self->log.push_back("sound " + std::to_string(sound.id));
    };
    SetPlayerHooks(&hooks);
    p = static_cast<PlayerInstance *>(std::calloc(1, sizeof(PlayerInstance)));
    InitPlayerInstance(*p);
  }
  ~Player() {
    // The instance goes while its hooks, the log and self are still in place, since tearing it
    // down may call them.
    DestroyPlayerInstance(*p);
    std::free(p);
    SetPlayerHooks(nullptr);
    w16_ReleaseClock();
    self = nullptr;
  }
  // Without a movie argument the file goes into level 0, the player's own movie.
  void Load(const zrv::Movie &m, MoviePlayer *movie = nullptr) {
    // The bytes are stored first, so that LoadData gets a pointer into the kept copy and not into
    // a temporary.
    files.push_back(m.bytes());
    LoadData(movie ? *movie : p->movie, files.back().data(), static_cast<int32_t>(files.back().size()));
  }
  // Empties the log as it returns it, so a later check sees just what was logged since the
  // previous one.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};
Player *Player::self = nullptr;

// Coordinates and size are in twips: a size of 2000 is 100 pixels across at 20 twips a pixel.
zrv::Shape Square(int x, int y, int size) {
  zrv::Shape s;
  s.styles.fills.push_back(zrv::Fill::Solid({255, 0, 0, 255}));
  // The four lines return to the starting corner, which closes the outline around the one fill
  // style.
  s.records = {Record::Move(x, y), Record::Style(std::nullopt, 1, std::nullopt),
               Record::LineTo(size, 0), Record::LineTo(0, size), Record::LineTo(-size, 0),
               Record::LineTo(0, -size)};
  return s;
}

zrv::TagStream ThreeFrames(const zrv::Actions &first = zrv::Actions()) {
  zrv::TagStream t;
  // The actions stand before the first ShowFrame and so belong to frame 0; the other two frames
  // exist to be jumped to.
  t.DoAction(first).ShowFrame().ShowFrame().ShowFrame().End();
  return t;
}

// Looks at direct children and returns the first match's timeline, or null if no child has the
// name. Unnamed children are skipped, as comparing a null name would fault.
Timeline *SpriteNamed(DisplayObject &parent, const char *name) {
  for (DisplayObject *c = parent.children; c != nullptr; c = c->next)
    if (c->name != nullptr && std::string(c->name) == name) return c->timeline;
  return nullptr;
}

TEST(PlayerControl, TargetPathsReachSpritesSiblingsLevelsAndTheMain) {
  Player pl;
  // Level 1 first, so its sprite exists when level 0's actions run.
  MoviePlayer *one = GetLevelMovie(*pl.p, 1);
  ASSERT_NE(one, nullptr);
  zrv::Movie level1;
  level1.tags.DefineSprite(7, 3, ThreeFrames()).PlaceObject2({.depth = 1, .characterId = 7, .name = "ball"})
      .ShowFrame().End();
  pl.Load(level1, one);
  SeekFrame(*one, 0, true);
  zrv::Movie m;
  // The path is relative to the sprite that runs the action: ".." climbs from ball to the main
  // timeline, and "x" then names its sibling.
  m.tags.DefineSprite(5, 3, ThreeFrames(zrv::Actions().SetTarget("../x").GotoFrame(1)));
  m.tags.DefineSprite(6, 3, ThreeFrames());
  m.tags.PlaceObject2({.depth = 1, .characterId = 5, .name = "ball"});
  m.tags.PlaceObject2({.depth = 2, .characterId = 6, .name = "x"});
  // The "nothing" step shows that an unresolved path moves no sprite. Were the previous target
  // kept, its GotoFrame(2) would leave level 1's ball on frame 2 instead of the expected 1. "/"
  // then stops the main timeline, and the empty target returns to the timeline running the
  // actions.
  m.tags.DoAction(zrv::Actions().SetTarget("ball").GotoFrame(2).SetTarget("_level1/ball").GotoFrame(1)
                      .SetTarget("nothing").GotoFrame(2).SetTarget("/").Stop().SetTarget("").GetURL("u", ""));
  m.tags.ShowFrame().ShowFrame().End();
  pl.Load(m);
  ASSERT_EQ(pl.p->started, 1);
  auto *root0 = static_cast<DisplayObject *>(pl.p->movie.object);
  auto *root1 = static_cast<DisplayObject *>(one->object);
  ASSERT_TRUE(root0 != nullptr && root1 != nullptr);
  EXPECT_EQ(SpriteNamed(*root0, "ball")->currentFrame, 2);
  EXPECT_EQ(SpriteNamed(*root0, "x")->currentFrame, 1);  // from inside ball: ../x
  EXPECT_EQ(SpriteNamed(*root1, "ball")->currentFrame, 1);
  EXPECT_FALSE(pl.p->movie.playing);
  EXPECT_EQ(pl.Take(), std::vector<std::string>{"url u"});
}

TEST(PlayerControl, ThirtyThreeGetURLsReachTheHostAs32RequestsInOrder) {
  Player pl;
  zrv::Actions many;
  // All 33 requests come from one action block, so they pile up before the host is asked for the
  // first.
  for (int i = 0; i < 33; i++) many.GetURL("http://h/" + std::to_string(i), "_blank");
  zrv::Movie m;
  m.tags.DoAction(many).ShowFrame().End();
  pl.Load(m);
  std::vector<std::string> want;
  // Numbers 0 to 31 are expected: the request that finds no room is the newest, number 32, and the
  // earlier ones keep their order.
  for (int i = 0; i < 32; i++) want.push_back("url http://h/" + std::to_string(i) + " _blank");
  EXPECT_EQ(pl.Take(), want);
}

// The bounds come as xmin, xmax, ymin, ymax, not as two corners.
FixedRect Frame() { return {0, 11000, 0, 8000}; }

TEST(PlayerControl, ZoomingStopsAtOneTwipAPixelAndZoomingOutShowsAll) {
  Player pl;
  zrv::Movie m;
  m.tags.ShowFrame().End();
  pl.Load(m);
  ASSERT_EQ(pl.p->movie.frame, Frame());
  std::vector<int32_t> widths;
  for (int i = 0; i < 7; i++) {
    // The factor scales the visible rectangle, so a half zooms in and two zooms out.
    ZoomBy(*pl.p, nullptr, kFixedOne / 2);
    widths.push_back(pl.p->zoom.xmax - pl.p->zoom.xmin);
  }
  // Halving 11000 gives 5500 and 2750; the odd halves 1375 and 687 come out as the even 1374 and
  // 688. The next half, 344, would be less than one twip for each of the view's 550 pixels, so the
  // width stays at 550.
  EXPECT_EQ(widths, (std::vector<int32_t>{5500, 2750, 1374, 688, 550, 550, 550}));
  FixedRect deepest = pl.p->zoom;
  int32_t cx = (deepest.xmin + deepest.xmax) / 2;
  for (int i = 0; i < 4; i++) {
    ZoomBy(*pl.p, nullptr, 2 * kFixedOne);
    ASSERT_FALSE(RectIsEmpty(pl.p->zoom)) << i;
    // The widths double from the limit: 1100, 2200, 4400 and 8800 twips, all still narrower than
    // the frame's 11000.
    EXPECT_EQ(pl.p->zoom.xmax - pl.p->zoom.xmin, 550 << (i + 1));
    EXPECT_NEAR((pl.p->zoom.xmin + pl.p->zoom.xmax) / 2, cx, 8);
  }
  ZoomBy(*pl.p, nullptr, 2 * kFixedOne);  // 17600 twips: the whole frame fits
  // An empty zoom rectangle is the state for showing the whole frame, which is why the loop above
  // asserts that it is not empty.
  EXPECT_TRUE(RectIsEmpty(pl.p->zoom));
}

TEST(PlayerControl, DraggingAZoomedMovieNeverShowsBeyondTheFrame) {
  Player pl;
  zrv::Movie m;
  m.tags.ShowFrame().End();
  pl.Load(m);
  // A press that starts no drag still logs a release of the mouse, while the zoomed press below
  // logs a capture.
  MouseDown(*pl.p, {100, 100});  // unzoomed: no drag
  EXPECT_EQ(pl.p->dragging, 0);
  EXPECT_EQ(pl.Take(), std::vector<std::string>{"release"});
  // A quarter of the frame is visible from here, 2750 twips wide, which leaves room to drag.
  ZoomBy(*pl.p, nullptr, kFixedOne / 4);
  MouseDown(*pl.p, {100, 100});
  EXPECT_EQ(pl.p->dragging, 1);
  EXPECT_EQ(pl.Take(), std::vector<std::string>{"capture"});
  struct Move {
    int32_t x, y;
  } moves[] = {{-5000, -5000}, {20000, 20000}, {300, 250}, {-1, 9999}};
  for (const Move &mv : moves) {
    // The points lie far outside the 550 by 400 view on purpose: with the mouse captured, the
    // pointer may travel anywhere, and the visible rectangle must stop at the frame's edges
    // without changing size.
    MouseMove(*pl.p, {mv.x, mv.y}, true);
    const FixedRect &z = pl.p->zoom;
    EXPECT_GE(z.xmin, 0);
    EXPECT_LE(z.xmax, 11000);
    EXPECT_GE(z.ymin, 0);
    EXPECT_LE(z.ymax, 8000);
    EXPECT_NEAR(z.xmax - z.xmin, 2750, 4);
  }
  // Pulling the content left uncovers what lies to its right, so the visible rectangle ends
  // against the frame's right edge.
  MouseMove(*pl.p, {-5000, -5000}, true);
  EXPECT_NEAR(pl.p->zoom.xmax, 11000, 4);  // dragged left as far as it goes
  MouseUp(*pl.p, {0, 0});
  EXPECT_EQ(pl.p->dragging, 0);
}

TEST(PlayerControl, Level0LoadsResetThePlayerAndOtherLevelsOnlyThemselves) {
  Player pl;
  zrv::Movie m;
  m.tags.ShowFrame().ShowFrame().End();
  pl.Load(m);
  ZoomBy(*pl.p, nullptr, kFixedOne / 2);
  // Level 3 does not exist yet, so this call makes it; the same call further down finds it and
  // resets it.
  MoviePlayer *three = GetLevelMovie(*pl.p, 3);
  pl.Load(m, three);
  EXPECT_TRUE(MovieComplete(*three));
  // Asking for a level to load into clears what it held: the pointer is the same, but the movie is
  // no longer complete.
  EXPECT_EQ(GetLevelMovie(*pl.p, 3), three);  // reset, not made anew
  EXPECT_FALSE(MovieComplete(*three));
  EXPECT_TRUE(MovieComplete(pl.p->movie));
  EXPECT_FALSE(RectIsEmpty(pl.p->zoom));
  // Level 5 was never made; unloading it must leave level 3 alone.
  UnloadLevel(*pl.p, 5);
  EXPECT_EQ(FindLevel(*pl.p, 3), three);
  // Asking for level 0 starts the whole player afresh: level 3 is gone, the zoom is cleared and
  // the timer is stopped. The pointer three is not used after this.
  EXPECT_EQ(GetLevelMovie(*pl.p, 0), &pl.p->movie);
  EXPECT_EQ(FindLevel(*pl.p, 3), nullptr);
  EXPECT_TRUE(RectIsEmpty(pl.p->zoom));
  EXPECT_EQ(pl.p->started, 0);
  EXPECT_EQ(pl.p->timerRunning, 0);
  EXPECT_FALSE(MovieComplete(pl.p->movie));
  MoviePlayer *two = GetLevelMovie(*pl.p, 2);
  UnloadLevel(*pl.p, 2);
  EXPECT_EQ(FindLevel(*pl.p, 2), nullptr);
  (void)two;
}

zrv::Movie TenFrames() {
  zrv::Movie m;  // 12 frames a second: 83 milliseconds a frame
  for (int i = 0; i < 10; i++) m.tags.ShowFrame();
  m.tags.End();
  return m;
}

TEST(PlayerControl, ATickAfterTwoOverrunsIsDropped) {
  Player pl;
  pl.Load(TenFrames());
  ASSERT_EQ(pl.p->timerRunning, 1);
  // Automatic quality is turned off so that the slow frames below affect the pacing alone.
  pl.p->autoQuality = 0;
  int32_t period = pl.p->movie.framePeriod;
  ASSERT_EQ(period, 83);
  // With a period of 83, a cost of 100 overruns. The first two ticks overrun, so the third stays
  // on frame 2 and the count starts again. Later overruns alternate with ticks of cost 10, so no
  // two come in a row and every tick advances.
  struct Tick {
    int32_t cost;
    int16_t frame;  // after the tick
  } ticks[] = {{100, 1}, {100, 2}, {100, 2}, {10, 3}, {100, 4}, {10, 5}, {100, 6}, {10, 7}};
  for (const Tick &t : ticks) {
    pl.frameCost = t.cost;
    // Passing false ticks without waiting for the due time; passing true, as below, makes the tick
    // wait for it.
    FrameTick(*pl.p, false);
    EXPECT_EQ(pl.p->movie.currentFrame, t.frame) << t.cost;
  }
  // Waiting for the due time: nothing before it.
  pl.frameCost = 0;
  FrameTick(*pl.p, false);
  // The clock has not moved since the tick before, so this one does nothing: the frame is 8, not
  // 9, until 83 milliseconds pass.
  FrameTick(*pl.p, true);
  EXPECT_EQ(pl.p->movie.currentFrame, 8);
  w16_AdvanceClock(83);
  FrameTick(*pl.p, true);
  EXPECT_EQ(pl.p->movie.currentFrame, 9);
}

TEST(PlayerControl, AutomaticQualityFollowsTheFramesCosts) {
  Player pl;
  pl.Load(TenFrames());
  // Ten frames would run out before the quality has switched twice, so the movie has to loop.
  pl.p->movie.loop = true;
  pl.p->highQuality = 1;
  std::vector<int> switches;  // frames counted when the quality changed
  uint16_t high = pl.p->highQuality;
  // The limit of 60 ticks ends the loop even if the quality never switches; the test then fails on
  // the list instead of hanging.
  for (int i = 0; i < 60 && switches.size() < 2; i++) {
    // A cost of 90 is over the 83 millisecond period and counts as slow, 10 as fast; the cost
    // drops once the quality has gone down.
    pl.frameCost = switches.empty() ? 90 : 10;
    FrameTick(*pl.p, false);
    if (pl.p->highQuality != high) {
      high = pl.p->highQuality;
      switches.push_back(pl.p->framesCounted);
    }
  }
  // Off once 5 frames are counted, all slow; on again 11 frames later, when
  // more than a third were fast.
  EXPECT_EQ(switches, (std::vector<int>{5, 16}));
  EXPECT_EQ(high, 1);
}

// A movie with two overlapping push buttons, a menu button and a button
// that has only a hit area, each with GetURL actions naming their
// transitions and sounds for its four entries.
zrv::Movie ButtonMovie() {
  zrv::Movie m;
  m.tags.DefineShape(1, Square(0, 0, 2000));  // 100 pixels
  m.tags.DefineSound(30, zrv::SoundFormat(0, 11025, false, false), 4, {1, 2, 3, 4});
  m.tags.DefineSound(31, zrv::SoundFormat(0, 11025, false, false), 4, {1, 2, 3, 4});
  m.tags.DefineSound(32, zrv::SoundFormat(0, 11025, false, false), 4, {1, 2, 3, 4});
  m.tags.DefineSound(33, zrv::SoundFormat(0, 11025, false, false), 4, {1, 2, 3, 4});
  auto conditions = [](const std::string &name) {
    std::vector<zrv::ButtonCondition> c;
    // One condition for each transition bit, with the bit's number at the end of the URL: "a2" in
    // the log means that button a ran the actions of transition 2.
    for (int t = 0; t < kButtonTransitions; t++)
      c.push_back({static_cast<uint16_t>(1u << t), zrv::Actions().GetURL(name + std::to_string(t), "")});
    return c;
  };
  std::vector<zrv::ButtonPart> shown = {
      {kButtonLayerUp | kButtonLayerOver | kButtonLayerDown | kButtonLayerHit, 1, 1}};
  m.tags.DefineButton2(2, shown, conditions("a"));
  m.tags.DefineButton2(3, shown, conditions("b"));
  m.tags.DefineButton2(4, shown, conditions("m"), true);
  // With the hit layer alone the button answers the mouse but has nothing to show.
  m.tags.DefineButton2(5, {{kButtonLayerHit, 1, 1}}, conditions("h"));
  const uint16_t sounds[4] = {30, 31, 32, 33};
  zrv::SoundInfo infos[4];
  // Sounds belong to button a alone, so the others log just URLs. By the expected logs, entry 0
  // (sound 30) plays on leaving, 1 on entering, 2 on pressing and 3 on releasing inside.
  m.tags.DefineButtonSound(2, sounds, infos);
  FixedMatrix at = kIdentityMatrix;
  m.tags.PlaceObject2({.depth = 1, .characterId = 2, .matrix = at});
  // 1000 twips are 50 pixels: a covers x 0 to 100 and b 50 to 150, so x = 70 lies in both. The
  // menu button covers 200 to 300 and the hit area 400 to 500.
  at.tx = 1000;  // b overlaps a's right half, above it
  m.tags.PlaceObject2({.depth = 2, .characterId = 3, .matrix = at});
  at.tx = 4000;
  m.tags.PlaceObject2({.depth = 3, .characterId = 4, .matrix = at});
  at.tx = 8000;
  m.tags.PlaceObject2({.depth = 4, .characterId = 5, .matrix = at});
  m.tags.ShowFrame().End();
  return m;
}

TEST(PlayerButtons, MouseSequencesQueueTheTransitionsActionsAndSounds) {
  struct Step {
    char kind;  // m move, d down, u up
    int32_t x, y;
    // Used by moves alone; the press and release steps ignore it.
    bool down;
  };
  struct Case {
    const char *name;
    std::vector<Step> steps;
    // The whole log of a case, in order. A transition's sound comes before its URL, and the button
    // left (a1) comes before the one entered (b0). The menu case presses on empty ground first and
    // then drags on and off, which gives transitions 7 and 8.
    std::vector<std::string> want;
  } cases[] = {
      {"press and release", {{'m', 20, 20, false}, {'d', 20, 20, true}, {'u', 20, 20, false}},
       {"sound 31", "url a0", "release", "sound 32", "url a2", "capture", "sound 33", "url a3",
        "release", "release"}},
      {"press, off, back, off, release",
       {{'m', 20, 20, false}, {'d', 20, 20, true}, {'m', 20, 300, true}, {'m', 20, 20, true},
        {'m', 20, 300, true}, {'u', 20, 300, false}},
       {"sound 31", "url a0", "release", "sound 32", "url a2", "capture", "url a4", "capture",
        "url a5", "capture", "url a4", "capture", "sound 30", "url a6", "release", "release"}},
      {"onto the overlapping button", {{'m', 20, 20, false}, {'m', 70, 20, false}},
       {"sound 31", "url a0", "release", "sound 30", "url a1", "url b0", "release"}},
      {"menu pressed onto and off",
       {{'d', 150, 300, true}, {'m', 220, 20, true}, {'m', 150, 300, true}},
       {"release", "url m7", "capture", "url m8", "release"}},
      {"a hit area alone", {{'m', 420, 20, false}}, {"url h0", "release"}},
  };
  for (Case &c : cases) {
    // A new player for each case, so no button state or captured mouse carries over from the one
    // before.
    Player pl;
    pl.Load(ButtonMovie());
    for (const Step &s : c.steps) {
      if (s.kind == 'm') MouseMove(*pl.p, {s.x, s.y}, s.down);
      if (s.kind == 'd') MouseDown(*pl.p, {s.x, s.y});
      if (s.kind == 'u') MouseUp(*pl.p, {s.x, s.y});
    }
    EXPECT_EQ(pl.Take(), c.want) << c.name;
  }
}

TEST(PlayerButtons, TheTopmostButtonIsFoundAndHitAreasAreNeverDrawn) {
  Player pl;
  pl.Load(ButtonMovie());
  DisplayList &dl = pl.p->displayList;
  auto *root = static_cast<DisplayObject *>(pl.p->movie.object);
  ASSERT_NE(root, nullptr);
  DisplayObject *a = FindChildAtDepth(*root, 1), *b = FindChildAtDepth(*root, 2);
  DisplayObject *hitOnly = FindChildAtDepth(*root, 4);
  ASSERT_TRUE(a && b && hitOnly);
  EXPECT_EQ(FindButtonAt({20, 20}, dl), a);
  EXPECT_EQ(FindButtonAt({70, 20}, dl), b);  // inside both: the upper one
  EXPECT_EQ(FindButtonAt({420, 20}, dl), hitOnly);
  EXPECT_EQ(FindButtonAt({20, 300}, dl), nullptr);
  EXPECT_EQ(FindButtonAt({-20000, 20}, dl), nullptr);
  // A record for the hit layer alone puts no child on the display list, which is what keeps it
  // from being drawn.
  EXPECT_EQ(hitOnly->children, nullptr);
  ASSERT_NE(a->children, nullptr);  // the shown record's shape
  // HitTestAny gives the drawn shape inside the button, where FindButtonAt gives the button
  // itself; a hit area that is not drawn is therefore invisible to it.
  EXPECT_EQ(HitTestAny({20, 20}, dl), a->children);
  EXPECT_EQ(HitTestAny({70, 20}, dl), b->children);
  EXPECT_EQ(HitTestAny({420, 20}, dl), nullptr);
}

}  // namespace
}  // namespace vp

namespace vp {
namespace {

// A square 20 pixels wide moving 10 pixels a frame, drawn by the display
// list on each tick, against the render harness's picture of each frame.
TEST(PlayerFrames, TicksDrawEachFrameAsTheHarnessDoes) {
  Player pl;
  pl.hooks.viewRect = [](PlayerInstance &) { return FixedRect{0, 110, 0, 80}; };
  // Draws for real and leaves the clock alone, in place of the harness's hook that charges a cost.
  pl.hooks.drawNow = [](PlayerInstance &p) {
    if (SurfaceIsValid(p.surface)) RedrawDirty(p.displayList);
  };
  const WideColor white{255, 255, 255, 255};
  ASSERT_TRUE(vprender::MakeSurface(32, 110, 80, white, pl.p->surface));
  // The surface has to be attached before Load, which already draws frame 0; the loop below
  // compares that frame without a tick.
  SetSurface(&pl.p->surface, pl.p->displayList);
  zrv::Movie m;
  m.frame = {0, 2200, 0, 1600};
  m.tags.SetBackgroundColor({255, 255, 255, 255}).DefineShape(1, Square(0, 0, 400));
  for (int i = 0; i < 5; i++) {
    FixedMatrix at = kIdentityMatrix;
    // 200 twips are 10 pixels: in frame 3 the square has moved 600 twips and covers pixels 30 to
    // 49 both ways.
    at.tx = at.ty = 200 * i;
    // The first frame places the character; later ones move what already stands at depth 1.
    if (i == 0)
      m.tags.PlaceObject2({.depth = 1, .characterId = 1, .matrix = at});
    else
      m.tags.PlaceObject2({.depth = 1, .move = true, .matrix = at});
    m.tags.ShowFrame();
  }
  m.tags.End();
  pl.p->autoQuality = 0;
  pl.Load(m);
  for (int frame = 0; frame < 5; frame++) {
    if (frame > 0) FrameTick(*pl.p, false);
    ASSERT_EQ(pl.p->movie.currentFrame, frame);
    Surface expected{};
    ASSERT_TRUE(vprender::MakeSurface(32, 110, 80, white, expected));
    vprender::RenderScene scene;
    int x = 10 * frame;
    scene.Polygon({{x, x}, {x + 20, x}, {x + 20, x + 20}, {x, x + 20}}, scene.SolidShape(255, 0, 0),
                  kCrossOneSided);
    scene.Render(expected, nullptr, false);
    // Both pictures are saved before the comparison, so they are there to look at when a frame
    // differs.
    std::string stem = "frame" + std::to_string(frame);
    vprender::SaveSurfacePNG(pl.p->surface, vptest::TempPath(stem + "-player") + ".png");
    vprender::SaveSurfacePNG(expected, vptest::TempPath(stem + "-harness") + ".png");
    int differing = 0;
    for (int y = 0; y < 80; y++)
      for (int xx = 0; xx < 110; xx++) {
        WideColor a = vprender::SurfacePixel(pl.p->surface, xx, y);
        WideColor b = vprender::SurfacePixel(expected, xx, y);
        if (a.red != b.red || a.green != b.green || a.blue != b.blue) differing++;
      }
    EXPECT_EQ(differing, 0) << "frame " << frame;
    SurfaceFree(expected);
  }
}

// The instance decodes its movie's bitmaps as it draws them, the DefineBits
// through the movie's JPEGTables, and gives every block back when it goes.
TEST(PlayerFrames, BitmapsAreDecodedForTheInstanceAndFreedWithIt) {
  // Counted before the player exists. The inner scope ends its life before the second count, so
  // whatever it still held would show up as a difference.
  DWORD blocks = w16_GlobalBlockCount();
  {
    Player pl;
    pl.hooks.viewRect = [](PlayerInstance &) { return FixedRect{0, 48, 0, 32}; };
    pl.hooks.drawNow = [](PlayerInstance &p) {
      if (SurfaceIsValid(p.surface)) RedrawDirty(p.displayList);
    };
    const WideColor white{255, 255, 255, 255};
    ASSERT_TRUE(vprender::MakeSurface(32, 48, 32, white, pl.p->surface));
    SetSurface(&pl.p->surface, pl.p->displayList);
    // Two rows of two pixels, four bytes each in the order alpha, red, green, blue: FF 00 00 FF is
    // opaque blue.
    zrv::Lossless blue{5, 2, 2, {}, std::vector<ByteVector>(2, ByteVector{0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF})};
    ByteVector tables, image;
    // The encoder hands back the tables and the image data apart, so the DefineBits tag below can
    // be decoded only together with the JPEGTables tag.
    jpegfix::EncodeSplit(8, 8, 90, tables, image);
    // One bitmap pixel covers 20 twips and so exactly one screen pixel: the JPEG's box of 160
    // twips shows its 8 pixels unscaled.
    const FixedMatrix scale20{20 * kFixedOne, 0, 0, 20 * kFixedOne, 0, 0};
    zrv::Movie m;
    m.frame = {0, 960, 0, 640};
    m.tags.SetBackgroundColor({255, 255, 255, 255})
        .JPEGTables(tables)
        .DefineBits(1, image)
        .DefineBitsLossless(2, blue)
        .DefineShape(3, zrv::BoxShape({0, 160, 0, 160}, zrv::Fill::Bitmap(1, scale20)))
        .DefineShape(4, zrv::BoxShape({0, 40, 0, 40}, zrv::Fill::Bitmap(2, scale20)))
        .PlaceObject2({.depth = 1, .characterId = 3})
        .PlaceObject2({.depth = 2, .characterId = 4, .matrix = FixedMatrix{kFixedOne, 0, 0, kFixedOne, 400, 0}})
        .ShowFrame()
        .End();
    pl.Load(m);
    ASSERT_EQ(pl.p->movie.currentFrame, 0);
    // The JPEG's pixel (0, 0) is red 0, green 0, blue 128, within its loss.
    WideColor jpeg = vprender::SurfacePixel(pl.p->surface, 0, 0);
    EXPECT_NEAR(jpeg.blue, 128, 12);
    EXPECT_LT(jpeg.red, 16);
    // WideColor lists blue first, so this is opaque blue. The lossless shape is placed 400 twips
    // along, at pixel 20, clear of the JPEG's 8 pixels.
    EXPECT_EQ(vprender::SurfacePixel(pl.p->surface, 20, 0), (WideColor{255, 0, 0, 255}));
    // The display list lets go of the surface before it is freed, so the player's teardown at the
    // end of the scope has no freed surface to touch.
    SetSurface(nullptr, pl.p->displayList);
    SurfaceFree(pl.p->surface);
  }
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

}  // namespace
}  // namespace vp
