// The movie loader and the timelines: loading in pieces, the dictionary,
// dispatching, seeking, labels, sprites and the streamed sound's scan.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vpmovie.h"
#include "vprecord.h"
#include "win16/memory.h"
#include "zrvwriter.h"

namespace vp {
namespace {

using zrv::ByteVector;

// Hooks that write down what the timelines ask of the rest of the player.
struct Recorder {
  // Entries stand in call order, so comparing the whole list checks the order of the hooks as well
  // as their arguments.
  std::vector<std::string> events;
  // When set, placeLevelRoot still logs its call but returns null, which the player takes as a
  // lack of memory.
  bool refuseRoot = false;
  int32_t channelFrame = -1;  // what the stream channel reports
  int objectToken = 0;        // the level root object's address
  int channelToken = 0;
  MovieHooks hooks{};

  // The lambdas capture nothing and find their Recorder through the context pointer. That pointer
  // is the object's own address, so a Recorder must stay where it was built; a copy would still
  // log into the first one.
  Recorder() {
    hooks.context = this;
    hooks.placeObject = [](void *c, Timeline &, const PlaceParameters &p) {
      std::string name = p.name != nullptr ? std::string(" name=") + p.name : "";
      // An id of 0 in the log means that the placement came without a character.
      Self(c).events.push_back("place id=" + std::to_string(p.character ? p.character->id : 0) +
                               " depth=" + std::to_string(p.depth) +
                               " tx=" + std::to_string(p.matrix.tx) + name);
      return true;
    };
    hooks.modifyObject = [](void *c, Timeline &, const PlaceParameters &p) {
      Self(c).events.push_back("modify depth=" + std::to_string(p.depth) +
                               " ratio=" + std::to_string(p.ratio));
    };
    hooks.removeObject = [](void *c, Timeline &, uint16_t depth) {
      Self(c).events.push_back("remove depth=" + std::to_string(depth));
    };
    hooks.setBackground = [](void *c, Timeline &, uint32_t rgb) {
      Self(c).events.push_back("background " + std::to_string(rgb));
    };
    hooks.placeLevelRoot = [](void *c, Timeline &, Character &root) -> void * {
      Recorder &r = Self(c);
      r.events.push_back("root kind=" + std::to_string(root.kind));
      return r.refuseRoot ? nullptr : &r.objectToken;
    };
    hooks.removeLevelRoot = [](void *c, MoviePlayer &) { Self(c).events.push_back("unroot"); };
    hooks.detachChildren = [](void *c, Timeline &) { Self(c).events.push_back("detach"); };
    hooks.reconcileChildren = [](void *c, Timeline &) { Self(c).events.push_back("reconcile"); };
    // Each test's actions are GotoFrame(marker): the marker is what is written down.
    hooks.queueActions = [](void *c, Timeline &t, const uint8_t *a, const uint8_t *end) {
      // The frame number is read from bytes 3 and 4, low byte first, so 0x64 0x00 gives "100". The
      // length test keeps a[4] inside the block, and anything but a leading GotoFrame is logged as
      // "?".
      std::string marker = end - a >= 5 && a[0] == kActionGotoFrame
                               ? std::to_string(a[3] | a[4] << 8)
                               : "?";
      Self(c).events.push_back("action " + marker + (IsSprite(t) ? " sprite" : ""));
    };
    hooks.startSound = [](void *c, Timeline &, Character &sound, TagReader &info) {
      // The sound's parameters arrive still encoded, so the hook has to read them from the tag
      // before it can log the loop count.
      SoundInfo si;
      ReadSoundInfo(info, &si);
      Self(c).events.push_back("sound " + std::to_string(sound.id) +
                               " loops=" + std::to_string(si.loopCount));
    };
    hooks.openStream = [](void *c, Timeline &t) {
      Recorder &r = Self(c);
      // The logged number is the stream's position before its first block is fed, one less than
      // that block's frame: -1 when block 0 comes next.
      r.events.push_back("stream at frame " + std::to_string(t.stream.frame));
      // Any non-null address will do as a channel handle, since the hooks here only receive it and
      // never look behind it.
      return reinterpret_cast<StreamChannel *>(&r.channelToken);
    };
    hooks.streamFrame = [](void *c, StreamChannel *) { return Self(c).channelFrame; };
    hooks.closeStream = [](void *c, StreamChannel *) { Self(c).events.push_back("stream closed"); };
    hooks.streamBlock = [](void *c, StreamChannel *, const uint8_t *data, const uint8_t *end,
                           int32_t samples, bool reset) {
      Self(c).events.push_back("block " + std::to_string(data[0]) + " bytes=" +
                               std::to_string(end - data) + " samples=" +
                               std::to_string(samples) + (reset ? " reset" : ""));
    };
  }
  static Recorder &Self(void *c) { return *static_cast<Recorder *>(c); }
  // A movie's own timeline names itself as its root movie, while a sprite's timeline names the
  // movie it runs in.
  static bool IsSprite(const Timeline &t) { return t.rootMovie != &t; }
  // Handing out the log also empties it, so each call returns just the events since the previous
  // one. Tests call it and ignore the result to discard setup events.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
};

// A movie under test, fed in pieces of the given size (0: whole).
struct Loaded {
  // The movie is given the address of rec.hooks, so a Loaded must not be copied or moved, and the
  // recorder has to live as long as the movie.
  Recorder rec;
  MoviePlayer movie;
  explicit Loaded(const ByteVector &file, size_t piece = 0, bool hooks = true) {
    InitMovie(movie, hooks ? &rec.hooks : nullptr);
    Feed(file, 0, file.size(), piece);
  }
  ~Loaded() { DestroyMovie(movie); }
  void Feed(const ByteVector &file, size_t from, size_t to, size_t piece = 0) {
    // Piece 0 becomes the length of the whole range. For an empty range it stays 0, but then the
    // loop below does not run at all.
    if (piece == 0) piece = to - from;
    for (size_t at = from; at < to; at += piece) {
      // The last piece is cut to what is left: ten bytes in pieces of 3 go in as 3, 3, 3 and 1.
      LoadData(movie, file.data() + at, static_cast<int32_t>(std::min(piece, to - at)));
    }
  }
};

zrv::Actions Marker(uint16_t n) { return zrv::Actions().GotoFrame(n); }

// Frames 0..frames-1, each with a DoAction marked with its index.
zrv::Movie MarkedMovie(int frames, bool end = true) {
  zrv::Movie m;
  // The action stands before its ShowFrame and so belongs to frame i. A log entry "action i"
  // therefore tells which frame ran.
  for (int i = 0; i < frames; ++i) m.tags.DoAction(Marker(static_cast<uint16_t>(i))).ShowFrame();
  // Without the End tag the file is still complete by its length, but the timeline finds no end to
  // loop from.
  if (end) m.tags.End();
  return m;
}

zrv::Shape Square(int size) {
  zrv::Shape s;
  s.styles.fills.push_back(zrv::Fill::Solid({255, 0, 0, 255}));
  // The edges are relative and return to the start, so the bounds are 0 to size on both axes. The
  // tests recognise a definition by those bounds.
  s.records = {zrv::Record::Style(std::nullopt, 1, std::nullopt), zrv::Record::LineTo(size, 0),
               zrv::Record::LineTo(0, size), zrv::Record::LineTo(-size, 0),
               zrv::Record::LineTo(0, -size)};
  return s;
}

// A movie that uses most of the tags, for the piece-size comparisons.
zrv::Movie RichMovie() {
  zrv::Movie m;
  // The rate is a fixed-point number with 8 fraction bits: 0x1800 is 24 frames a second, a period
  // of 1000 / 24 = 41 ms.
  m.rate = 0x1800;
  // Marker 100 is expected in no log, because placing the clip only calls a hook and nothing here
  // advances a timeline for it.
  zrv::TagStream sprite;
  sprite.DoAction(Marker(100)).ShowFrame().FrameLabel("inner").ShowFrame().End();
  // Ids 1 and 129 are 128 apart, like 5 and 133 in the dictionary test, and so share a bucket.
  // Freeing 1 in the last frame must leave 129 alone.
  m.tags.SetBackgroundColor({1, 2, 3, 255})
      .DefineShape(1, Square(200))
      .DefineShape(129, Square(300), 3)
      .DefineSprite(7, 2, sprite)
      .DefineSound(20, zrv::SoundFormat(0, 11025, true, false), 4, ByteVector(8, 0x11))
      .FrameLabel("Intro")
      .PlaceObject(1, 1, {65536, 0, 0, 65536, 40, 0})
      .DoAction(Marker(0))
      .StartSound(20, zrv::SoundInfo{0, std::nullopt, std::nullopt, 3, std::nullopt})
      .ShowFrame()
      .PlaceObject2({.depth = 2, .characterId = 7, .name = "clip"})
      .PlaceObject2({.depth = 1, .move = true, .ratio = 9})
      .DoAction(Marker(1))
      .ShowFrame()
      .FreeCharacter(1)
      .RemoveObject2(2)
      .RemoveObject(1, 1)
      .ShowFrame()
      .End();
  return m;
}

// Everything a movie shows of itself after loading and playing to its end.
std::vector<std::string> PlayedThrough(Loaded &l) {
  std::vector<std::string> seen;
  MoviePlayer &m = l.movie;
  // The header values are recorded before anything plays, so they show what loading alone has set.
  seen.push_back("frame " + std::to_string(m.frame.xmax) + "x" + std::to_string(m.frame.ymax) +
                 " period " + std::to_string(m.framePeriod) + " count " +
                 std::to_string(m.frameCount) + " loaded " + std::to_string(m.framesLoaded));
  // With looping off the movie stops at its End. Otherwise it would rewind, and the log would hold
  // repeated frames.
  m.loop = false;
  // The limit of ten ticks ends the loop even if the movie never stops playing.
  for (int tick = 0; tick < 10 && m.playing; ++tick) AdvanceFrame(m);
  for (const std::string &e : l.rec.Take()) seen.push_back(e);
  for (uint16_t id : {1, 129, 7, 20}) {
    Character *c = FindCharacter(m, id);
    seen.push_back(std::to_string(id) + (c ? " kind " + std::to_string(c->kind) : " absent"));
  }
  return seen;
}

TEST(MovieLoader, PiecesOfAnySizeLoadAsTheWholeFile) {
  ByteVector file = RichMovie().bytes();
  Loaded whole(file);
  std::vector<std::string> expected = PlayedThrough(whole);
  // The iterator arithmetic below cuts one entry from the front and four from the back, so a
  // shorter list has to stop the test here.
  ASSERT_GE(expected.size(), 8u);
  // The loaded count is 16000 although the movie has three frames: once the End is in, the count
  // becomes kAllFramesLoaded.
  EXPECT_EQ(expected[0], "frame 11000x8000 period 41 count 3 loaded 16000");
  std::vector<std::string> events(expected.begin() + 1, expected.end() - 4);
  // The background value 4278387201 is 0xFF030201, so the colour {1, 2, 3, 255} is packed with red
  // in the low byte and alpha in the high one.
  EXPECT_EQ(events, (std::vector<std::string>{
                        "root kind=98", "background 4278387201", "place id=1 depth=1 tx=40",
                        "action 0", "sound 20 loops=3", "place id=7 depth=2 tx=0 name=clip",
                        "modify depth=1 ratio=9", "action 1", "remove depth=2",
                        "remove depth=1"}));
  EXPECT_EQ(std::vector<std::string>(expected.end() - 4, expected.end()),
            (std::vector<std::string>{"1 absent", "129 kind 0", "7 kind 6", "20 kind 5"}));
  // Small odd sizes split tag headers and bodies at many different places, and one byte at a time
  // splits them everywhere. Nothing the movie shows may depend on that.
  for (size_t piece : {1u, 3u, 7u, 64u}) {
    Loaded l(file, piece);
    EXPECT_EQ(PlayedThrough(l), expected) << "pieces of " << piece;
  }
}

TEST(MovieLoader, FramePeriodFollowsTheRate) {
  // The period is 1000 divided by the rate, rounded down: 0x0C00 is 12 frames a second and gives
  // 83 ms, 0xFF00 is 255 and gives 3. Rate 0 cannot be divided by and has a constant of its own.
  struct Case {
    uint16_t rate;
    int32_t period;
  } cases[] = {{0x0C00, 83}, {0x1800, 41}, {0x0100, 1000}, {0xFF00, 3}, {0, kZeroRatePeriod}};
  for (const Case &c : cases) {
    zrv::Movie m = MarkedMovie(1);
    m.rate = c.rate;
    Loaded l(m.bytes());
    ASSERT_TRUE(l.movie.headerParsed);
    // The file's 8 fraction bits become 16 in the player, so 0x0C00 is stored as 0xC0000.
    EXPECT_EQ(l.movie.frameRate, c.rate << 8);
    EXPECT_EQ(l.movie.framePeriod, c.period) << "rate " << c.rate;
  }
}

TEST(MovieLoader, WideFrameRectangleWaitsForAllItsBytes) {
  // 31-bit fields: the rectangle takes 17 bytes, the header 29.
  zrv::Movie m = MarkedMovie(2);
  // A 5-bit width and four 31-bit fields make 129 bits, rounded up to 17 bytes. With 8 bytes
  // before the rectangle and 2 each for rate and frame count, the header ends at byte 29.
  m.frame = {-1000000000, 1000000000, 5, 7};
  m.frameBits = 31;
  ByteVector file = m.bytes();
  Loaded l(file, 0, false);
  MoviePlayer fresh;
  InitMovie(fresh, nullptr);
  // The header must stay unparsed through byte 28, since parsing early would read fields that have
  // not arrived yet.
  for (int32_t at = 0; at < 28; ++at) {
    LoadData(fresh, file.data() + at, 1);
    ASSERT_FALSE(fresh.headerParsed) << "after " << at + 1 << " bytes";
  }
  LoadData(fresh, file.data() + 28, 1);
  ASSERT_TRUE(fresh.headerParsed);
  EXPECT_EQ(fresh.frame, (FixedRect{-1000000000, 1000000000, 5, 7}));
  EXPECT_EQ(fresh.frameCount, 2);
  EXPECT_EQ(fresh.firstTagPosition, 29);
  // Zero means that the header is known but no ShowFrame has arrived, as opposed to -1 before the
  // header.
  EXPECT_EQ(fresh.framesLoaded, 0);
  DestroyMovie(fresh);
  EXPECT_EQ(l.movie.frame, fresh.frame);
}

TEST(MovieLoader, FramesLoadedCountsCompleteShowFrames) {
  ByteVector file = MarkedMovie(4).bytes();
  Loaded l(file, 0, false);
  MoviePlayer &m = l.movie;
  // The constructor has already loaded the file, so the reset brings back the state before the
  // first byte.
  ResetMovie(m);
  EXPECT_EQ(m.framesLoaded, -1);
  EXPECT_EQ(m.fileLength, -1);
  std::vector<int16_t> seen;
  for (size_t at = 0; at < file.size(); ++at) {
    LoadData(m, file.data() + at, 1);
    // Only changes are noted, which turns the byte-by-byte load into a short history: -1 until the
    // header, 0 after it, one step for each ShowFrame, then the End.
    if (seen.empty() || seen.back() != m.framesLoaded) seen.push_back(m.framesLoaded);
  }
  EXPECT_EQ(seen, (std::vector<int16_t>{-1, 0, 1, 2, 3, 4, kAllFramesLoaded}));
  EXPECT_TRUE(MovieComplete(m));
  EXPECT_TRUE(FrameLoaded(m, 3));
}

TEST(MovieLoader, BadHeadersAndNoMemoryStopLoading) {
  ByteVector good = MarkedMovie(2).bytes();
  ByteVector badSignature = good;
  badSignature[1] = 'X';
  zrv::Movie shortOne = MarkedMovie(2);
  // A length of 7 cannot even cover the 8 bytes that hold the signature and the length itself.
  shortOne.declaredLength = 7;
  struct Case {
    const char *what;
    ByteVector file;
    long budget;
    int16_t error;
  } cases[] = {{"bad signature", badSignature, -1, kMovieBadHeader},
               {"length below 8", shortOne.bytes(), -1, kMovieBadHeader},
               {"no memory", good, 0, kMovieNoMemory}};
  for (Case &c : cases) {
    for (size_t piece : {0u, 1u}) {
      // The budget must be set before Loaded is built, since its constructor does the loading, and
      // lifted right after so that the reload below can succeed.
      w16_SetGlobalAllocBudget(c.budget);
      Loaded l(c.file, piece, false);
      w16_SetGlobalAllocBudget(-1);
      EXPECT_EQ(l.movie.error, c.error) << c.what;
      EXPECT_EQ(l.movie.buffer, nullptr) << c.what;
      // The error sticks: even a good file is ignored until ResetMovie clears it, and SeekFrame
      // keeps returning the same code.
      LoadData(l.movie, good.data(), static_cast<int32_t>(good.size()));
      EXPECT_EQ(l.movie.buffer, nullptr) << c.what << ": later data is ignored";
      EXPECT_EQ(SeekFrame(l.movie, 0, false), c.error) << c.what;
      ResetMovie(l.movie);
      LoadData(l.movie, good.data(), static_cast<int32_t>(good.size()));
      EXPECT_EQ(l.movie.error, 0) << c.what << ": a reset takes a movie again";
      EXPECT_TRUE(MovieComplete(l.movie));
    }
  }
}

TEST(MovieLoader, RefusedLevelRootIsNoMemory) {
  Recorder rec;
  // The refusal is set before any data goes in, so no level root can have been placed earlier.
  rec.refuseRoot = true;
  MoviePlayer m;
  InitMovie(m, &rec.hooks);
  ByteVector file = MarkedMovie(2).bytes();
  LoadData(m, file.data(), static_cast<int32_t>(file.size()));
  EXPECT_EQ(SeekFrame(m, 0, false), kMovieNoMemory);
  EXPECT_EQ(DispatchTag(m), kMovieNoMemory);
  DestroyMovie(m);
}

TEST(MovieLoader, LargeMoviesLoadAndPlayThrough) {
  // Some 270 KB: 5000 frames, each defining and placing a shape and a text.
  zrv::Movie m;
  zrv::Text text;
  text.bounds = {0, 500, -20, 300};
  text.matrix = {65536, 0, 0, 65536, 0, 240};
  for (int frame = 0; frame < 5000; ++frame) {
    // Shapes take odd ids and texts the even ones after them, so frame 4999 defines shape 9999 and
    // text 10000.
    uint16_t id = static_cast<uint16_t>(2 * frame + 1);
    m.tags.DefineShape(id, Square(frame % 900 + 1))
        .DefineText(static_cast<uint16_t>(id + 1), text)
        .PlaceObject(id, 1, kIdentityMatrix)
        .ShowFrame();
  }
  m.tags.End();
  ByteVector file = m.bytes();
  ASSERT_GT(file.size(), 250000u);
  Loaded l(file, 4096, false);
  EXPECT_EQ(l.movie.framesLoaded, kAllFramesLoaded);
  EXPECT_EQ(l.movie.frameCount, 5000);
  EXPECT_EQ(SeekFrame(l.movie, 4999, false), kTagDone);
  EXPECT_EQ(SeekFrame(l.movie, 5000, false), kTagEndReached);
  Character *last = FindCharacter(l.movie, 9999);
  ASSERT_NE(last, nullptr);
  // Frame 4999 draws a square of 4999 % 900 + 1 = 500.
  EXPECT_EQ(last->bounds, (FixedRect{0, 500, 0, 500}));  // frame 4999's square
  Character *caption = FindCharacter(l.movie, 10000);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->kind, kCharacterText);
  EXPECT_EQ(caption->bounds, text.bounds);
  EXPECT_EQ(FindLabel(l.movie, "none"), -1);
}

TEST(Timeline, JumpsRunOnlyTheTargetFramesActions) {
  Loaded l(MarkedMovie(8).bytes());
  Timeline &t = l.movie;
  ASSERT_EQ(SeekFrame(t, 5, false), kTagDone);  // plain play runs every frame
  EXPECT_EQ(l.rec.Take(), (std::vector<std::string>{"root kind=98", "action 0", "action 1",
                                                    "action 2", "action 3", "action 4",
                                                    "action 5"}));
  // Each case starts from the frame where the previous one ended. Going forward logs only the
  // target's action, while going back is bracketed by detach and reconcile. Frames passed on the
  // way run no actions in either direction.
  struct Case {
    int16_t to;
    std::vector<std::string> events;
  } cases[] = {
      {0, {"detach", "action 0", "reconcile"}},
      {6, {"action 6"}},
      {3, {"detach", "action 3", "reconcile"}},
      {7, {"action 7"}},
      {7, {}},  // already there
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SeekFrame(t, c.to, true), kTagDone);
    EXPECT_EQ(t.currentFrame, c.to);
    EXPECT_EQ(l.rec.Take(), c.events) << "jump to " << c.to;
  }
}

TEST(Timeline, GotoBeyondTheLoadedFramesStopsAtTheLast) {
  ByteVector file = MarkedMovie(8).bytes();
  zrv::Movie head = MarkedMovie(3, false);
  // The 3-frame movie without End is a byte prefix in length, so its size tells where frame 3
  // begins in the longer file.
  size_t cut = head.bytes().size() + 3;  // inside frame 3's DoAction
  Loaded l(file, 0);
  ResetMovie(l.movie);
  l.rec.Take();
  l.Feed(file, 0, cut);
  Timeline &t = l.movie;
  TimelinePlay(t, false);
  // Only frames 0 to 2 are complete, so the jump to 6 ends on 2 and stops the clip. No action is
  // logged, because the target itself was never reached.
  TimelineGoto(t, 6);
  EXPECT_EQ(t.currentFrame, 2);
  EXPECT_TRUE(t.stopped);
  EXPECT_FALSE(t.playing);
  EXPECT_EQ(l.rec.Take(), (std::vector<std::string>{"root kind=98"}));
  l.Feed(file, cut, file.size());
  EXPECT_EQ(t.currentFrame, 2) << "later data does not resume the jump";
  EXPECT_EQ(AdvanceFrame(t), 0) << "a stopped clip does not move";
  EXPECT_EQ(l.rec.Take(), std::vector<std::string>{});
}

TEST(Timeline, AdvanceLoopsAtTheEndOrStops) {
  Loaded l(MarkedMovie(3).bytes());
  Timeline &t = l.movie;
  std::vector<int16_t> frames;
  for (int tick = 0; tick < 5; ++tick) {
    // The first call shows frame 0, so a new timeline stands before its first frame. The fourth
    // meets the End and rewinds, with the same events as a backward jump.
    AdvanceFrame(t);
    frames.push_back(t.currentFrame);
  }
  EXPECT_EQ(frames, (std::vector<int16_t>{0, 1, 2, 0, 1}));
  EXPECT_EQ(l.rec.Take(), (std::vector<std::string>{"root kind=98", "action 0", "action 1",
                                                    "action 2", "detach", "action 0",
                                                    "reconcile", "action 1"}));
  t.loop = false;
  // The timeline stands on frame 1 here, so this call shows the last frame and the next one meets
  // the End.
  AdvanceFrame(t);
  EXPECT_EQ(AdvanceFrame(t), kTagEndReached);
  EXPECT_EQ(t.currentFrame, 2);
  EXPECT_FALSE(t.playing);
  EXPECT_TRUE(t.stopped);
  TimelinePlay(t, true);  // rewinds a clip stopped at its end
  EXPECT_EQ(t.currentFrame, 0);
  EXPECT_TRUE(t.playing);
}

TEST(Timeline, MovieWithoutEndStaysAtItsLastFrame) {
  Loaded l(MarkedMovie(2, false).bytes());
  Timeline &t = l.movie;
  ASSERT_TRUE(MovieComplete(l.movie));
  for (int tick = 0; tick < 2; ++tick) EXPECT_EQ(AdvanceFrame(t), kTagDone);
  // With no End tag to read, the timeline waits as if more data could come. It keeps playing and
  // does not count as ended.
  for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(AdvanceFrame(t), kTagWaiting);
  EXPECT_EQ(t.currentFrame, 1);
  EXPECT_TRUE(t.playing);
  EXPECT_FALSE(t.endReached);
}

TEST(Dictionary, DefinitionsFreesAndDuplicates) {
  zrv::Movie m;
  m.tags.DefineShape(5, Square(100))
      .DefineShape(133, Square(200))  // the same bucket as 5
      .DefineShape(5, Square(900))    // a second 5: ignored
      .DefineSound(6, zrv::SoundFormat(1, 22050, true, true), 10, ByteVector(4, 0))
      .DefineSound(8, zrv::SoundFormat(2, 22050, true, true), 10, ByteVector(4, 0))
      .ShowFrame()
      .FreeCharacter(5)
      .ShowFrame()
      .End();
  Loaded l(m.bytes());
  MoviePlayer &movie = l.movie;
  // Definitions enter the dictionary when their frame's tags are dispatched, not when the bytes
  // are loaded, so the seek has to come before the lookups.
  ASSERT_EQ(SeekFrame(movie, 0, false), kTagDone);
  Character *five = FindCharacter(movie, 5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->bounds, (FixedRect{0, 100, 0, 100})) << "the first definition stays";
  EXPECT_EQ(five->tagCode, kTagDefineShape);
  EXPECT_EQ(five->owner, &movie);
  Character *sound = FindCharacter(movie, 6);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->sound.samples, 10);
  EXPECT_EQ(sound->sound.end - sound->sound.data, 4);
  EXPECT_EQ(FindCharacter(movie, 8), nullptr) << "an unknown compression is dropped";
  ASSERT_EQ(SeekFrame(movie, 1, false), kTagDone);
  EXPECT_EQ(FindCharacter(movie, 5), nullptr);
  EXPECT_NE(FindCharacter(movie, 133), nullptr) << "its bucket's neighbour stays";
  // An id still in the dictionary cannot be created again, but one that was freed, like 5, can.
  EXPECT_EQ(NewCharacter(movie, 133), nullptr);
  EXPECT_NE(NewCharacter(movie, 5), nullptr);
}

TEST(Dictionary, NoMemoryDropsTheDefinition) {
  zrv::Movie m;
  m.tags.DefineShape(5, Square(100)).ShowFrame().End();
  Loaded l(m.bytes(), 0, false);
  // The movie is already loaded, so the empty budget hits only the definition. The frame must
  // still complete, and the movie must not be marked as failed.
  w16_SetGlobalAllocBudget(0);
  EXPECT_EQ(SeekFrame(l.movie, 0, false), kTagDone);
  w16_SetGlobalAllocBudget(-1);
  EXPECT_EQ(FindCharacter(l.movie, 5), nullptr);
  EXPECT_EQ(l.movie.error, 0);
}

TEST(Labels, FoundWithoutCaseAndWhole) {
  zrv::Movie m;
  m.tags.ShowFrame().FrameLabel("INTRO").ShowFrame().FrameLabel("Go").ShowFrame()
      .FrameLabel("a[b").ShowFrame().End();
  Loaded l(m.bytes(), 0, false);
  // The characters [ and { differ only in the bit that separates upper from lower case, so "a{b"
  // catches folding that is not limited to letters. "g" and "gone" check that neither a prefix nor
  // a longer text counts as equal.
  struct Case {
    const char *asked;
    int16_t frame;
  } cases[] = {{"intro", 1}, {"Intro", 1}, {"go", 2}, {"gone", -1}, {"g", -1},
               {"A[B", 3},   {"a{b", -1},  {"", -1},  {"absent", -1}};
  for (const Case &c : cases) EXPECT_EQ(FindLabel(l.movie, c.asked), c.frame) << c.asked;
  EXPECT_EQ(l.movie.reader.position, l.movie.firstTagPosition) << "the search moves nothing";
}

TEST(Labels, PrefixMatchingFoldsOnlyLetters) {
  struct Case {
    const char *text;
    const char *prefix;
    // On a match the function returns the text after the prefix, so an empty string means that all
    // of the text was used, which is different from null.
    const char *rest;  // null: no match
  } cases[] = {{"javascript:go", "JAVASCRIPT:", "go"}, {"ABC", "abc", ""},
               {"ab", "abc", nullptr},                 {"\xe9t\xe9", "\xc9T\xc9", nullptr},
               {"@x", "`X", nullptr},                  {"anything", "", "anything"}};
  for (const Case &c : cases) {
    const char *rest = MatchPrefixNoCase(c.text, c.prefix);
    if (c.rest == nullptr) {
      EXPECT_EQ(rest, nullptr) << c.text;
    } else {
      ASSERT_NE(rest, nullptr) << c.text;
      EXPECT_STREQ(rest, c.rest);
    }
  }
  EXPECT_TRUE(LabelEquals("Frame", "fRAME"));
  EXPECT_FALSE(LabelEquals("Frames", "frame"));
}

TEST(Sprites, RunTheirOwnStreamIntoTheMoviesDictionary) {
  zrv::TagStream inner;
  inner.DefineShape(40, Square(10))
      .DoAction(Marker(10))
      .ShowFrame()
      .FrameLabel("Second")
      .DoAction(Marker(11))
      .ShowFrame()
      .End();
  zrv::Movie m;
  m.tags.DefineSprite(3, 2, inner).ShowFrame().End();
  Loaded l(m.bytes());
  ASSERT_EQ(SeekFrame(l.movie, 0, false), kTagDone);
  Character *sprite = FindCharacter(l.movie, 3);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->sprite.frameCount, 2);
  // The sprite's length covers its whole inner tag stream, including the End.
  EXPECT_EQ(sprite->sprite.length, static_cast<int32_t>(inner.bytes().size()));
  EXPECT_EQ(FindCharacter(l.movie, 40), nullptr) << "not before the sprite runs";

  // This timeline is driven by hand, apart from the movie's own, which shows that the two advance
  // independently while sharing one dictionary.
  Timeline t;
  InitTimeline(t);
  StartSpriteTimeline(t, l.movie, *sprite, 4, nullptr);
  // The label is found before the sprite has shown any frame, so the search reads the tags ahead
  // of playback.
  EXPECT_EQ(FindLabel(t, "second"), 1);
  l.rec.Take();
  std::vector<int16_t> frames;
  for (int tick = 0; tick < 4; ++tick) {
    AdvanceFrame(t);
    frames.push_back(t.currentFrame);
  }
  EXPECT_EQ(frames, (std::vector<int16_t>{0, 1, 0, 1}));
  EXPECT_EQ(l.rec.Take(), (std::vector<std::string>{"action 10 sprite", "action 11 sprite",
                                                    "detach", "action 10 sprite", "reconcile",
                                                    "action 11 sprite"}));
  EXPECT_NE(FindCharacter(l.movie, 40), nullptr);
  EXPECT_EQ(l.movie.currentFrame, 0) << "the movie's own timeline did not move";
  // The timeline refers to l.movie, so it is released here, while that movie still exists.
  ReleaseTimeline(t);
}

// A streamed sound: a head, then one block per frame.
zrv::Movie StreamedMovie(int frames) {
  zrv::Movie m;
  uint8_t format = zrv::SoundFormat(1, 11025, true, false);
  m.tags.SoundStreamHead(format, format, 512);
  for (int i = 0; i < frames; ++i) {
    // Each block begins with its frame's index, which the streamBlock hook logs, so "block 2"
    // names the frame the data came from. The three bytes are just a payload.
    m.tags.SoundStreamBlock(ByteVector{static_cast<uint8_t>(i), 1, 2}).ShowFrame();
  }
  m.tags.End();
  return m;
}

TEST(StreamedSound, StartsOnTheFirstBlockAndRefillsFrameByFrame) {
  Loaded l(StreamedMovie(3).bytes());
  Timeline &t = l.movie;
  TimelinePlay(t, false);
  l.rec.channelFrame = 0;
  ASSERT_EQ(SeekFrame(t, 0, false), kTagDone);
  EXPECT_EQ(l.rec.Take(), (std::vector<std::string>{"root kind=98", "stream at frame -1"}));
  ASSERT_NE(t.stream.channel, nullptr);
  std::vector<std::string> refills;
  // Four calls report more although there are only three blocks, so a true result does not promise
  // that the call passed a block on.
  for (int i = 0; i < 5; ++i) refills.push_back(StreamRefill(t) ? "more" : "none");
  EXPECT_EQ(refills, (std::vector<std::string>{"more", "more", "more", "more", "none"}));
  EXPECT_EQ(l.rec.Take(),
            (std::vector<std::string>{"block 0 bytes=3 samples=512 reset",
                                      "block 1 bytes=3 samples=512 reset",
                                      "block 2 bytes=3 samples=512 reset"}));
  EXPECT_EQ(t.reader.position, l.movie.reader.position);
  EXPECT_TRUE(t.stream.ended);
  EXPECT_EQ(t.stream.frame, 2);
}

// A block read while the timeline is stopped (frame 0 shows before
// playback starts, a goto while stopped) starts the stream when the
// timeline runs again, from the block of the frame it shows.
TEST(StreamedSound, ABlockReadWhileStoppedStartsTheStreamOnResuming) {
  struct Case {
    std::vector<int16_t> gotos;  // jumps while stopped, the last one shown
    const char *opened;
    const char *firstBlock;
  };
  const Case cases[] = {
      {{0}, "stream at frame -1", "block 0 bytes=3 samples=512 reset"},
      {{0, 2}, "stream at frame 1", "block 2 bytes=3 samples=512 reset"},
      {{0, 2, 0}, "stream at frame -1", "block 0 bytes=3 samples=512 reset"},  // a rewind
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.gotos.size() << " jumps to frame " << c.gotos.back());
    Loaded l(StreamedMovie(4).bytes());
    Timeline &t = l.movie;
    // TimelinePlay has not been called, so a freshly loaded timeline still counts as stopped.
    ASSERT_TRUE(t.stopped);
    for (int16_t frame : c.gotos) ASSERT_EQ(SeekFrame(t, frame, true), kTagDone);
    EXPECT_EQ(t.stream.channel, nullptr) << "a stopped timeline plays no sound";
    l.rec.Take();
    // Resuming opens the stream one frame before the shown one: after the jump to frame 2 it opens
    // at 1, and the first refill delivers block 2.
    TimelineResume(t);
    ASSERT_NE(t.stream.channel, nullptr);
    ASSERT_TRUE(StreamRefill(t));
    EXPECT_EQ(l.rec.Take(), (std::vector<std::string>{c.opened, c.firstBlock}));
    // Resuming a second time must not reopen the stream, since the block remembered while stopped
    // was used up by the first resume.
    TimelineStop(t);
    l.rec.Take();
    TimelineResume(t);
    EXPECT_EQ(t.stream.channel, nullptr) << "the kept block starts the stream once";
  }
}

TEST(StreamedSound, WaitsForThirtyFramesBeyondTheStream) {
  ByteVector file = StreamedMovie(40).bytes();
  size_t cut = StreamedMovie(10).bytes().size() - 2;  // ten frames and the End's header
  Loaded l(file);
  ResetMovie(l.movie);
  l.Feed(file, 0, cut);
  Timeline &t = l.movie;
  TimelinePlay(t, false);
  ASSERT_EQ(SeekFrame(t, 0, false), kTagDone);
  // The flag is set by hand, so the refill has to check how many frames are loaded beyond the
  // stream's position.
  t.stream.waiting = true;  // as at the start of a movie
  EXPECT_FALSE(StreamRefill(t)) << "10 frames loaded";
  l.rec.Take();
  // This movie serves only as a ruler. Both files have equally long headers and frames, so its
  // size less two is where the 31st ShowFrame ends in the longer file.
  zrv::Movie longer = StreamedMovie(31);
  l.Feed(file, cut, longer.bytes().size() - 2);
  EXPECT_EQ(l.movie.framesLoaded, 31);
  EXPECT_TRUE(StreamRefill(t));
  EXPECT_FALSE(t.stream.waiting);
  EXPECT_EQ(l.rec.Take(), (std::vector<std::string>{"block 0 bytes=3 samples=512 reset"}));
}

TEST(StreamedSound, ClipWaitsForItsChannel) {
  Loaded l(StreamedMovie(5).bytes());
  Timeline &t = l.movie;
  TimelinePlay(t, false);
  l.rec.channelFrame = 0;
  ASSERT_EQ(AdvanceFrame(t), kTagDone);
  ASSERT_EQ(t.currentFrame, 0);
  // The call succeeds without moving: while a channel is open, its reported frame sets the pace,
  // not the number of calls.
  EXPECT_EQ(AdvanceFrame(t), kTagDone);
  EXPECT_EQ(t.currentFrame, 0) << "the channel has not moved";
  // One call covers three frames here, from 0 to 3, so the picture skips ahead to stay with the
  // sound.
  l.rec.channelFrame = 3;
  AdvanceFrame(t);
  EXPECT_EQ(t.currentFrame, 3) << "catches up with the channel";
  l.rec.Take();
  // After -1 the old channel is closed and the timeline moves one frame by itself. Frame 4's block
  // then opens a new stream, at position 3.
  l.rec.channelFrame = -1;  // the channel has ended
  AdvanceFrame(t);
  EXPECT_EQ(t.currentFrame, 4);
  EXPECT_EQ(l.rec.Take(), (std::vector<std::string>{"stream closed", "stream at frame 3"}));
}

}  // namespace
}  // namespace vp
