// Buttons: the transitions mouse sequences make, the children each state
// shows, the actions and sounds of a transition, and hit tests of curved,
// stroked and overlapping shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vpbutton.h"
#include "vpdisplay.h"
#include "vpmovie.h"
#include "vpqueue.h"
#include "vpraster.h"
#include "vpshape.h"
#include "zrvwriter.h"

namespace vp {
namespace {

using zrv::ByteVector;
using zrv::Record;

// Two push buttons and a menu button, as tokens, and what the tracker does
// to them.
struct Mouse {
  // These objects are only told apart by address: Name turns a pointer into the letter for the
  // log, and Button turns a step's letter back into a pointer.
  DisplayObject a{}, b{}, menu{}, menu2{};
  // Carries the hovered and pressed state from one TrackButtons call to the next, which is why
  // each case starts with a fresh Mouse.
  ButtonTracking tracker{};
  ButtonTrackOps ops{};
  std::vector<std::string> log;
  Mouse() {
    // The callbacks capture nothing and reach the log through this pointer, so a Mouse must stay
    // where it was constructed.
    ops.context = this;
    ops.tracksAsMenu = [](void *c, DisplayObject *button) {
      Mouse &m = *static_cast<Mouse *>(c);
      return button == &m.menu || button == &m.menu2;
    };
    ops.transition = [](void *c, DisplayObject *button, int transition, uint16_t state) {
      Mouse &m = *static_cast<Mouse *>(c);
      // An entry is button, transition number and new state: "a2>3" is button a making transition
      // 2 into state 3.
      m.log.push_back(m.Name(button) + std::to_string(transition) + ">" + std::to_string(state));
    };
  }
  std::string Name(DisplayObject *button) {
    return button == &a ? "a" : button == &b ? "b" : button == &menu ? "m" : "n";
  }
  DisplayObject *Button(char name) {
    switch (name) {
      case 'a': return &a;
      case 'b': return &b;
      case 'm': return &menu;
      case 'n': return &menu2;
      // The '-' of a step ends here: null tells the tracker that no button is under the pointer.
      default: return nullptr;
    }
  }
};

TEST(ButtonTracking, MouseSequencesMakeTheirTransitions) {
  struct Step {
    char over;  // a button, or '-' for none
    bool down;
  };
  // A push button ignores a press that began elsewhere, so {'-', true}, {'a', true} logs nothing,
  // while a menu button opens under it with transition 7. Sliding from menu to menu makes two
  // transitions in one step, the old one closing (m8>1) before the new one opens (n7>3).
  struct Case {
    const char *name;
    std::vector<Step> steps;
    std::vector<std::string> want;
  } cases[] = {
      {"press and release", {{'a', false}, {'a', true}, {'a', false}}, {"a0>2", "a2>3", "a3>2"}},
      {"press, off, release",
       {{'a', false}, {'a', true}, {'-', true}, {'-', false}},
       {"a0>2", "a2>3", "a4>4", "a6>1"}},
      {"back on while pressed",
       {{'a', false}, {'a', true}, {'-', true}, {'a', true}, {'a', false}},
       {"a0>2", "a2>3", "a4>4", "a5>3", "a3>2"}},
      {"pressed elsewhere onto a push button", {{'-', true}, {'a', true}}, {}},
      {"pressed elsewhere onto a menu", {{'-', true}, {'m', true}, {'-', true}},
       {"m7>3", "m8>1"}},
      {"menu to menu while pressed", {{'m', true}, {'n', true}}, {"m7>3", "m8>1", "n7>3"}},
      {"one button onto the next", {{'a', false}, {'b', false}, {'-', false}},
       {"a0>2", "a1>1", "b0>2", "b1>1"}},
      {"released outside a pushed button elsewhere",
       {{'a', true}, {'b', false}}, {"b0>2"}},
  };
  for (Case &c : cases) {
    Mouse m;
    for (const Step &s : c.steps) {
      size_t before = m.log.size();
      bool moved = TrackButtons(m.tracker, m.Button(s.over), s.down, m.ops);
      // The result of TrackButtons must say whether this step made a transition, so it is held
      // against the growth of the log.
      EXPECT_EQ(moved, m.log.size() > before) << c.name;
    }
    EXPECT_EQ(m.log, c.want) << c.name;
  }
}

TEST(ButtonTracking, TheTransitionTableLeadsWhereItsNamesSay) {
  // Indexed by transition number, giving the state it ends in; the logs above show the same pairs,
  // such as 2 to 3 and 6 to 1.
  const uint16_t targets[] = {2, 1, 3, 2, 4, 3, 1, 3, 1};
  // Indexed the same way. Transitions back to state 1 from any other use entry 0, those out of
  // state 1 use entry 1, the press 2 and the release 3; -1 marks dragging off and back on, which
  // have no sound.
  const int sounds[] = {1, 0, 2, 3, -1, -1, 0, 1, 0};
  for (int t = 0; t < kButtonTransitions; t++) {
    EXPECT_EQ(TransitionTarget(t), targets[t]) << t;
    EXPECT_EQ(TransitionSoundEntry(t), sounds[t]) << t;
  }
  // State 0 shows no layer at all, and state 4, pressed with the pointer outside, shows the over
  // layer just as state 2 does.
  const uint8_t layers[] = {0, kButtonLayerUp, kButtonLayerOver, kButtonLayerDown, kButtonLayerOver};
  for (uint16_t s = 0; s < 5; s++) EXPECT_EQ(ButtonLayer(s), layers[s]) << s;
}

zrv::Shape Square(int size) {
  zrv::Shape s;
  s.styles.fills.push_back(zrv::Fill::Solid({255, 0, 0, 255}));
  // All moves are relative and lead back to the start, so a Move record put in front shifts the
  // whole square; the hit test relies on this.
  s.records = {Record::Style(std::nullopt, 1, std::nullopt), Record::LineTo(size, 0),
               Record::LineTo(0, size), Record::LineTo(-size, 0), Record::LineTo(0, -size)};
  return s;
}

// A movie defining shapes 1 and 2, sounds 10 and 11, and the buttons the
// test adds, loaded whole.
struct ButtonMovie {
  zrv::Movie m;
  // Kept as a member declared before movie, so the bytes the movie was loaded from are still there
  // when the destructor calls DestroyMovie.
  ByteVector file;
  MoviePlayer movie;
  ButtonMovie() {
    m.tags.DefineShape(1, Square(100)).DefineShape(2, Square(200));
    m.tags.DefineSound(10, zrv::SoundFormat(0, 11025, false, false), 4, {1, 2, 3, 4});
    m.tags.DefineSound(11, zrv::SoundFormat(0, 11025, false, false), 4, {1, 2, 3, 4});
  }
  // To be called once, after the test has added its buttons, because it ends the tag stream. Get
  // searches the loaded movie, so it has to come later.
  void Load() {
    m.tags.ShowFrame().End();
    file = m.bytes();
    InitMovie(movie, nullptr);
    LoadData(movie, file.data(), static_cast<int32_t>(file.size()));
    EXPECT_EQ(movie.error, 0);
    EXPECT_TRUE(MovieComplete(movie));
    RunToFrame(movie, 0);  // the definitions
  }
  ~ButtonMovie() { DestroyMovie(movie); }
  Character &Get(uint16_t id) {
    Character *c = FindCharacter(movie, id);
    if (c == nullptr) ADD_FAILURE() << "no character " << id;
    // A reference has to be returned, so a missing id is reported as a failure and shape 1 stands
    // in, letting the test run on.
    return c ? *c : *FindCharacter(movie, 1);
  }
};

std::vector<std::string> Rebuild(const Character &button, uint16_t from, uint16_t to) {
  // Holds the removals and placements in the order they are made, so the comparisons below also
  // fix that removals come first.
  std::vector<std::string> log;
  ButtonChildOps ops{&log,
                     [](void *c, uint16_t depth) {
                       static_cast<std::vector<std::string> *>(c)->push_back(
                           "remove " + std::to_string(depth));
                     },
                     [](void *c, Character &ch, uint16_t depth, const FixedMatrix &m,
                        const ColorTransform &cx) {
                       static_cast<std::vector<std::string> *>(c)->push_back(
                           "place " + std::to_string(ch.id) + "@" + std::to_string(depth) +
                           " tx=" + std::to_string(m.tx) + " ra=" + std::to_string(cx.addR));
                     }};
  // 100 is the base depth: a record of depth 4 is logged as 104.
  RebuildButtonChildren(button, 100, from, to, ops);
  return log;
}

ColorTransform Adding(int16_t red) {
  ColorTransform cx = kIdentityCxform;
  cx.addR = red;
  return cx;
}

TEST(ButtonChildren, AStateChangeRemovesWhatLeavesAndPlacesWhatEnters) {
  ButtonMovie bm;
  FixedMatrix moved = kIdentityMatrix;
  moved.tx = 40;
  // Record 3 belongs to the hit layer alone and so must not turn up in a log. Record 4 is in all
  // three visible layers, so it is placed on the way out of state 0 and then left untouched by the
  // later changes.
  std::vector<zrv::ButtonPart> parts = {
      {kButtonLayerUp, 1, 1, kIdentityMatrix, Adding(5)},
      {kButtonLayerOver | kButtonLayerDown, 2, 2, moved, Adding(6)},
      {kButtonLayerHit, 1, 3},
      {kButtonLayerUp | kButtonLayerOver | kButtonLayerDown, 1, 4},
      {kButtonLayerOver, 99, 5},  // not defined
  };
  bm.m.tags.DefineButton2(20, parts, {});
  bm.m.tags.DefineButton(21, parts, zrv::Actions());
  // Two transforms for five records: depth 1 gets 7, depth 2 gets 8, whatever the parts themselves
  // asked for.
  bm.m.tags.DefineButtonCxform(21, {Adding(7), Adding(8)});
  bm.Load();
  Character &two = bm.Get(20);
  // Nothing is shown in state 0, so both records of the up layer enter and nothing leaves.
  EXPECT_EQ(Rebuild(two, 0, 1), (std::vector<std::string>{"place 1@101 tx=0 ra=5",
                                                            "place 1@104 tx=0 ra=0"}));
  // Depth 1 leaves and depth 2 enters. Depth 5 enters as well but names no defined character, so
  // no placement is made for it.
  EXPECT_EQ(Rebuild(two, 1, 2), (std::vector<std::string>{"remove 101", "place 2@102 tx=40 ra=6"}));
  // The record of the undefined character is removed, as any leaving record.
  EXPECT_EQ(Rebuild(two, 2, 3), std::vector<std::string>{"remove 105"});
  // From the down to the over layer only depth 5 would enter, and its character is undefined, so
  // the log stays empty.
  EXPECT_EQ(Rebuild(two, 3, 4), std::vector<std::string>{});
  EXPECT_EQ(Rebuild(two, 4, 1), (std::vector<std::string>{"remove 102", "remove 105",
                                                            "place 1@101 tx=0 ra=5"}));
  // The plain button takes its colour transforms from DefineButtonCxform,
  // one per record in order, the identity past the last.
  Character &one = bm.Get(21);
  EXPECT_EQ(Rebuild(one, 2, 1), (std::vector<std::string>{"remove 102", "remove 105",
                                                            "place 1@101 tx=0 ra=7"}));
  EXPECT_EQ(Rebuild(one, 1, 3), (std::vector<std::string>{"remove 101", "place 2@102 tx=40 ra=8"}));
  // Character 1 is a shape, for which a rebuild must do nothing.
  EXPECT_TRUE(Rebuild(bm.Get(1), 1, 2).empty());
}

// The GotoFrame markers of the queued lists.
std::vector<int> Markers(ActionQueue &q) {
  std::vector<int> out;
  QueuedActions e;
  // Takes until the queue is empty, so each case starts without entries left by the one before.
  while (QueueTake(q, e)) {
    EXPECT_TRUE(e.end - e.actions >= 5 && e.actions[0] == kActionGotoFrame);
    // The action's code and its two length bytes come first, then the frame number, low byte
    // first. Only the opening action of a list is read, which is enough because each list here is
    // a single GotoFrame.
    out.push_back(e.actions[3] | e.actions[4] << 8);
  }
  return out;
}

TEST(ButtonEffects, ATransitionQueuesTheListsOfItsConditions) {
  ButtonMovie bm;
  std::vector<zrv::ButtonPart> parts = {{kButtonLayerUp, 1, 1}};
  // The conditions are a mask with one bit per transition. kOverDownToOverUp is in the first two
  // masks, so both lists are queued in the order they were defined, giving 1 then 2; kIdleToOverUp
  // matches the second alone.
  bm.m.tags.DefineButton2(20, parts,
                          {{1u << kOverDownToOverUp, zrv::Actions().GotoFrame(1)},
                           {1u << kIdleToOverUp | 1u << kOverDownToOverUp, zrv::Actions().GotoFrame(2)},
                           {1u << kOverDownToIdle, zrv::Actions().GotoFrame(3)}});
  bm.m.tags.DefineButton2(22, parts, {});
  // A plain button has one list without conditions, and the cases expect it on kOverDownToOverUp
  // and not on kIdleToOverUp.
  bm.m.tags.DefineButton(21, parts, zrv::Actions().GotoFrame(9));
  bm.Load();
  DisplayList *dl = new DisplayList;
  InitDisplayList(*dl);
  ActionQueue &q = dl->actions;
  Timeline placer{};
  struct Case {
    uint16_t id;
    int transition;
    std::vector<int> want;
  } cases[] = {
      {20, kOverDownToOverUp, {1, 2}}, {20, kIdleToOverUp, {2}}, {20, kOverDownToIdle, {3}},
      {20, kOutDownToIdle, {}},        {22, kOverDownToOverUp, {}},
      {21, kOverDownToOverUp, {9}},    {21, kIdleToOverUp, {}},
  };
  for (Case &c : cases) {
    QueueButtonActions(q, &placer, bm.Get(c.id), c.transition);
    EXPECT_EQ(Markers(q), c.want) << c.id << " " << c.transition;
  }
  // The list's own contents are released before the memory that holds it.
  DestroyDisplayList(*dl);
  delete dl;
}

TEST(ButtonEffects, ATransitionPlaysItsSoundEntry) {
  ButtonMovie bm;
  bm.m.tags.DefineButton2(20, {{kButtonLayerUp, 1, 1}}, {});
  zrv::SoundInfo infos[4];
  infos[0].loops = 3;
  infos[3].loops = 7;
  infos[3].envelope = std::vector<zrv::EnvelopePoint>{{0, 1, 2}};
  // Entry 0 is sound 10, entry 1 has no sound, entry 2 names a character that is not a sound,
  // entry 3 is sound 11. The loop counts 3 and 7 show that the info returned belongs to the same
  // entry as the sound.
  const uint16_t ids[4] = {10, 0, 1, 11};  // entry 2 names a shape
  bm.m.tags.DefineButtonSound(20, ids, infos);
  bm.m.tags.DefineButton2(21, {{kButtonLayerUp, 1, 1}}, {});
  bm.Load();
  // The release uses entry 3 and both ways back to idle use entry 0. Rolling over uses the empty
  // entry 1 and pressing the shape in entry 2, so neither gives a sound; the last two transitions
  // have no entry.
  struct Case {
    int transition;
    int sound;  // 0: none
    uint16_t loops;
  } cases[] = {{kOverDownToOverUp, 11, 7}, {kOverUpToIdle, 10, 3}, {kOverDownToIdle, 10, 3},
               {kIdleToOverUp, 0, 0},      {kOverUpToOverDown, 0, 0},
               {kOverDownToOutDown, 0, 0}, {kOutDownToOverDown, 0, 0}};
  for (Case &c : cases) {
    TagReader info;
    Character *sound = ButtonSound(bm.Get(20), c.transition, info);
    EXPECT_EQ(sound ? sound->id : 0, c.sound) << c.transition;
    if (sound) {
      SoundInfo si;
      // ButtonSound leaves the reader at the entry's sound info, so it can be read straight on
      // from there.
      ReadSoundInfo(info, &si);
      EXPECT_EQ(si.loopCount, c.loops);
    }
  }
  TagReader info;
  // Button 21 has no DefineButtonSound, which must answer null and not fail.
  EXPECT_EQ(ButtonSound(bm.Get(21), kOverDownToOverUp, info), nullptr);
}

// The shapes of the hit test use solid fills, so the builder's bitmap lookup has nothing to find.
BitmapImage *NoBitmaps(void *, uint16_t) { return nullptr; }

// Shapes built into edges (raster units = twips / 20 * 1) for hit tests.
struct Shapes {
  BlockPool edgePool{}, fillPool{};
  ShapeTarget target{};
  Shapes() {
    BlockPoolInit(sizeof(RasterEdge), 64, true, 0, edgePool);
    BlockPoolInit(sizeof(StyledFill), 16, true, 0, fillPool);
    target.edgePool = &edgePool;
    target.fillPool = &fillPool;
    target.findBitmap = NoBitmaps;
  }
  ~Shapes() {
    // Edges and fills are blocks of the two pools, so the target lets go of them before the pools
    // are destroyed.
    ShapeTargetClear(target);
    BlockPoolDestroy(edgePool);
    BlockPoolDestroy(fillPool);
  }
  // Writes the shape as it would stand in a file and parses it back. The styles go first, because
  // WriteStyles works out the index widths that the records are then written with. Repeated calls
  // add to the same target, which is how the test stacks three shapes.
  void Build(const zrv::Shape &shape) {
    zrv::Bytes b;
    int fillBits = 0, lineBits = 0;
    zrv::WriteStyles(b, shape.styles, false, fillBits, lineBits);
    zrv::WriteShapeRecords(b, shape.records, fillBits, lineBits);
    ByteVector bytes = b.data();
    ShapeParser p;
    FixedMatrix m;
    // Twips to pixels: a length of 1000 becomes 50.
    MatrixSetScale(m, kFixedOne / 20, kFixedOne / 20);
    ShapeParserInit(bytes.data(), 0, static_cast<int32_t>(bytes.size()), m, target, nullptr,
                    false, p);
    ASSERT_TRUE(BuildShape(true, nullptr, p));
    ShapeParserFree(p);
  }
  bool Hit(int x, int y) { return HitTestEdges(target.edges, target.fills, {x, y}); }
};

TEST(HitTest, CurvedStrokedAndOverlappingShapes) {
  // A disc of radius 50 pixels about (60, 60), four curves.
  zrv::Shape disc;
  disc.styles.fills.push_back(zrv::Fill::Solid({0, 0, 255, 255}));
  // Starts at the leftmost point, pixel (10, 60). Each curve has its control point in a corner of
  // the box from 10 to 110; the first passes through (22.5, 22.5) halfway, so (20, 20) lies
  // outside and (24, 24) inside.
  disc.records = {Record::Move(200, 1200), Record::Style(std::nullopt, 1, std::nullopt),
                  Record::CurveTo(0, -1000, 1000, 0), Record::CurveTo(1000, 0, 0, 1000),
                  Record::CurveTo(0, 1000, -1000, 0), Record::CurveTo(-1000, 0, 0, -1000)};
  // A stroke 10 pixels wide along y = 150 from x = 20 to x = 120.
  zrv::Shape line;
  // 200 twips are 10 pixels, five to each side, so the stroke covers y from 145 to 155: 146 is a
  // hit and 140 is not.
  line.styles.lines.push_back({200, {0, 0, 0, 255}});
  line.records = {Record::Move(400, 3000), Record::Style(std::nullopt, std::nullopt, 1),
                  Record::LineTo(2000, 0)};
  Shapes s;
  s.Build(disc);
  s.Build(line);
  // Another square overlapping the disc: inside either is a hit.
  zrv::Shape square = Square(1000);
  // Moves the square to the pixels from 90 to 140 both ways. The disc's edge passes (97.5, 97.5)
  // on the diagonal, so the two overlap near the square's corner, while (100, 100) and (130, 130)
  // are hits through the square alone.
  square.records.insert(square.records.begin(), Record::Move(1800, 1800));
  s.Build(square);
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {
      {60, 60, true},   {60, 12, true},   {60, 8, false},   // inside, near the top, above
      {20, 20, false},  {24, 24, true},                     // the corner the curve cuts off
      {70, 150, true},  {70, 146, true},  {70, 140, false}, {10, 150, false},  // the stroke
      {130, 130, true}, {100, 100, true}, {150, 80, false},  // the overlapping square
  };
  for (const Case &c : cases) EXPECT_EQ(s.Hit(c.x, c.y), c.hit) << c.x << "," << c.y;
  // The same fills serve each Hit call, so a test must leave none of them with its state set.
  for (FillLayer *f = s.target.fills; f != nullptr; f = f->shapeNext) EXPECT_EQ(f->state, 0);
}

}  // namespace
}  // namespace vp
