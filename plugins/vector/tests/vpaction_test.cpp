// The action queue and the action interpreter: growth, limits and
// cancelling; every action over writer movies, target paths, skips and the
// URL requests of a pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vpaction.h"
#include "vpdisplay.h"
#include "vpmovie.h"
#include "vpqueue.h"
#include "win16/memory.h"
#include "zrvwriter.h"

namespace vp {
namespace {

using zrv::ByteVector;

// Exercises the queue, the target paths and the interpreter without the plug-in around them. A
// Stage owns the display list whose queue is used, a Tree answers target lookups over plain Nodes,
// and a Player joins both to a loaded movie. The movie's queueActions hook fills the queue,
// RunActions empties it, and the action hooks append what they are asked to events. Queue entries
// point at action bytes, so those bytes must outlive the pass.
const uint8_t kList[] = {0};

// A display list, for its action queue.
struct Stage {
  DisplayList dl;
  // Paired with the destructor, so a test that an ASSERT leaves early still releases the queue.
  Stage() { InitDisplayList(dl); }
  ~Stage() { DestroyDisplayList(dl); }
};

TEST(ActionQueue, GrowsInOrderAcrossTheWrapAndDropsThe4097thEntry) {
  auto stage = std::make_unique<Stage>();
  ActionQueue &q = stage->dl.actions;
  Timeline t{};
  QueuedActions e;
  // Move the counters so the live entries wrap round the ring when it grows.
  for (int i = 0; i < 20; i++) ASSERT_TRUE(QueueActions(q, &t, kList + 0, kList + 1));
  for (int i = 0; i < 20; i++) ASSERT_TRUE(QueueTake(q, e));
  // The address of each mark stands for its place in line, so the take loop can check the order.
  // The spare one is for the entry that must be refused.
  std::vector<Timeline> marks(kActionQueueMax + 1);
  for (uint32_t i = 0; i < kActionQueueMax; i++)
    ASSERT_TRUE(QueueActions(q, &marks[i], kList, kList + 1)) << i;
  EXPECT_EQ(q.capacity, kActionQueueMax);
  EXPECT_FALSE(QueueActions(q, &marks[kActionQueueMax], kList, kList + 1));
  for (uint32_t i = 0; i < kActionQueueMax; i++) {
    ASSERT_TRUE(QueueTake(q, e));
    ASSERT_EQ(e.timeline, &marks[i]) << i;
  }
  // The refused entry took no slot.
  EXPECT_FALSE(QueueTake(q, e));
}

TEST(ActionQueue, CancellingClearsOnlyTheTimelinesEntries) {
  auto stage = std::make_unique<Stage>();
  ActionQueue &q = stage->dl.actions;
  Timeline a{}, b{};
  QueueActions(q, &a, kList, kList + 1);
  QueueActions(q, &b, kList, kList + 1);
  QueueActions(q, &a, kList, kList + 1);
  // Cancelling clears an entry's actions but leaves its slot, so three entries still come out and
  // a consumer must pass over those with null actions.
  CancelTimeline(a, stage->dl);
  std::vector<Timeline *> seen;
  QueuedActions e;
  while (QueueTake(q, e)) seen.push_back(e.actions ? e.timeline : nullptr);
  EXPECT_EQ(seen, (std::vector<Timeline *>{nullptr, &b, nullptr}));
}

TEST(ActionQueue, AFailedGrowthKeepsTheEntriesAndTheCapacity) {
  auto stage = std::make_unique<Stage>();
  ActionQueue &q = stage->dl.actions;
  Timeline t{};
  for (uint32_t i = 0; i < kActionQueueStart; i++) QueueActions(q, &t, kList, kList + 1);
  // With a budget of 0 the next global allocation fails, and the full queue has to allocate to
  // take one more entry.
  w16_SetGlobalAllocBudget(0);
  bool grew = QueueActions(q, &t, kList, kList + 1);
  w16_SetGlobalAllocBudget(-1);
  EXPECT_FALSE(grew);
  EXPECT_EQ(q.capacity, kActionQueueStart);
  // Head and tail are running counters; their difference is the number of waiting entries.
  EXPECT_EQ(q.tail - q.head, kActionQueueStart);
  EXPECT_TRUE(QueueActions(q, &t, kList, kList + 1));
  EXPECT_EQ(q.capacity, 2 * kActionQueueStart);
}

// A tree of named sprites for target paths: each node shows a timeline.
struct Node {
  explicit Node(std::string n) : name(std::move(n)) { timeline.loop = true; }
  std::string name;
  Node *parent = nullptr;
  std::vector<Node *> children;
  Timeline timeline{};
};

struct Tree {
  // Both levels have a child called ball, so a path resolved on the wrong level finds the wrong
  // node and not merely none.
  Node root0{"level0"}, root1{"level1"};
  Node ball{"ball"}, x{"x"}, inner{"inner"}, ballOnOne{"ball"};
  TargetTree tree{};
  Tree() {
    Adopt(root0, ball);
    Adopt(root0, x);
    Adopt(ball, inner);
    Adopt(root1, ballOnOne);
    // The callbacks capture nothing and reach the tree through this pointer. The nodes point at
    // each other too, so a Tree must stay where it was built.
    tree.context = this;
    tree.levelObject = [](void *, void *o) -> void * {
      auto *n = static_cast<Node *>(o);
      while (n->parent) n = n->parent;
      return n;
    };
    // Null for a level other than 0 and 1 is what makes _level2 resolve to nothing.
    tree.levelRoot = [](void *c, int16_t level) -> void * {
      auto *self = static_cast<Tree *>(c);
      return level == 0 ? &self->root0 : level == 1 ? &self->root1 : nullptr;
    };
    tree.parent = [](void *, void *o) -> void * { return static_cast<Node *>(o)->parent; };
    tree.spriteChild = [](void *, void *o, const char *name) -> void * {
      for (Node *c : static_cast<Node *>(o)->children)
        if (LabelEquals(c->name.c_str(), name)) return c;
      return nullptr;
    };
    tree.timelineOf = [](void *, void *o) { return &static_cast<Node *>(o)->timeline; };
  }
  // Links both ways: a ".." step needs the parent, a name is searched among the children.
  static void Adopt(Node &parent, Node &child) {
    child.parent = &parent;
    parent.children.push_back(&child);
  }
};

TEST(TargetPath, ResolvesLevelsParentsSpritesAndNothing) {
  Tree t;
  // An empty path is the starting object itself. From inner, "../../.." climbs to ball, then to
  // level0, and finds no third parent.
  struct Case {
    const char *path;
    Node *from;
    Node *want;  // null: nothing
  } cases[] = {
      {"/", &t.inner, &t.root0},
      {"", &t.inner, &t.inner},
      {"/ball/inner", &t.x, &t.inner},
      {"_level1/ball", &t.inner, &t.ballOnOne},
      {"_LEVEL1/", &t.inner, &t.root1},
      {"_vimbrel1", &t.x, &t.root1},
      {"_level2/ball", &t.x, nullptr},
      {"../x", &t.ball, &t.x},
      {"../../..", &t.inner, nullptr},
      {"BALL", &t.root0, &t.ball},
      {"ball/missing", &t.root0, nullptr},
      {"/_level1", &t.x, nullptr},  // an absolute path names no level
  };
  for (const Case &c : cases) {
    Timeline *got = ResolveTargetPath(t.tree, c.from, c.path);
    EXPECT_EQ(got, c.want ? &c.want->timeline : nullptr) << c.path;
  }
}

TEST(TargetPath, ASegmentIsCutAt127Characters) {
  Tree t;
  std::string name(127, 'n');
  t.inner.name = name;
  // The 131 characters are cut to 127 and then equal the name. The 126-character name below must
  // fail, so a near match is not enough.
  EXPECT_EQ(ResolveTargetPath(t.tree, &t.ball, (name + "tail").c_str()), &t.inner.timeline);
  EXPECT_EQ(ResolveTargetPath(t.tree, &t.ball, name.c_str()), &t.inner.timeline);
  EXPECT_EQ(ResolveTargetPath(t.tree, &t.ball, name.substr(1).c_str()), nullptr);
}

TEST(TargetPath, LevelTargetsAndDecimals) {
  // -1 means the text names no level. A prefix without digits gives 0, reading stops at the first
  // other character, and a number too large is held at 32767.
  struct Case {
    const char *text;
    int16_t level;
  } cases[] = {{"_level0", 0},       {"_Level12", 12},  {"_vimbrel7x", 7},
               {"_level", 0},        {"_levelx", 0},    {"level1", -1},
               {"_top", -1},         {"_level99999999999", 32767}};
  for (const Case &c : cases) EXPECT_EQ(LevelOfTarget(c.text), c.level) << c.text;
  EXPECT_EQ(ParseDecimal("2000kb"), 2000);
  EXPECT_EQ(ParseDecimal("-5"), 0);
  EXPECT_EQ(ParseDecimal(std::string(10000, '9').c_str()), 0x7FFFFFFF);
}

// A loaded movie whose DoAction lists go to an interpreter's queue, with
// hooks that write down what the actions ask beyond the timelines.
struct Player {
  // Declared first because queue refers into it and members are built in order; it is also
  // destroyed last.
  std::unique_ptr<Stage> stage = std::make_unique<Stage>();
  ActionQueue &queue = stage->dl.actions;
  ActionInterpreter interp{};
  ActionHooks hooks{};
  MovieHooks movieHooks{};
  MoviePlayer movie;
  std::vector<std::string> events;
  Tree tree;

  // loaded is the number of file bytes to feed, with 0 for the whole file. The hooks are set
  // before InitMovie gets them and before any data arrives.
  explicit Player(const zrv::Movie &m, size_t loaded = 0) {
    hooks.context = this;
    hooks.tree = &tree.tree;
    hooks.toggleQuality = [](void *c) { Self(c).events.push_back("quality"); };
    hooks.stopSounds = [](void *c) { Self(c).events.push_back("stop sounds"); };
    hooks.requestURL = [](void *c, const char *url, const char *target) {
      Self(c).events.push_back(std::string("url ") + url + " " + target);
    };
    hooks.invalidate = [](void *c) { Self(c).events.push_back("invalidate"); };
    interp = ActionInterpreter{&queue, 0, &hooks};
    movieHooks.context = this;
    movieHooks.queueActions = [](void *c, Timeline &t, const uint8_t *a, const uint8_t *end) {
      QueueActions(Self(c).queue, &t, a, end);
    };
    InitMovie(movie, &movieHooks);
    movie.object = &tree.root0;
    // This node's timeline is separate from the movie's, so a "/" target reaches the node while an
    // empty target reaches the movie.
    tree.root0.timeline.rootMovie = &movie;
    file = m.bytes();
    size_t n = loaded ? loaded : file.size();
    LoadData(movie, file.data(), static_cast<int32_t>(n));
  }
  ~Player() {
    DestroyMovie(movie);
  }
  static Player &Self(void *c) { return *static_cast<Player *>(c); }
  // Queues a list for the movie's own timeline, kept alive by the player.
  void Queue(const zrv::Actions &a, Timeline *t = nullptr) {
    // When lists grows, the inner vectors are moved and keep their buffers, so pointers queued
    // earlier stay valid.
    lists.push_back(a.bytes());
    const ByteVector &b = lists.back();
    QueueActions(queue, t ? t : &movie, b.data(), b.data() + b.size());
  }
  ByteVector file;
  std::vector<ByteVector> lists{};
};

// Ten frames, labelled "five" at frame 5.
zrv::Movie TenFrames() {
  zrv::Movie m;
  for (int i = 0; i < 10; i++) {
    // The label is written before its frame's ShowFrame; after five of them it belongs to frame 5,
    // counted from 0.
    if (i == 5) m.tags.FrameLabel("five");
    m.tags.ShowFrame();
  }
  m.tags.End();
  return m;
}

TEST(ActionInterpreter, FrameActionsMoveTheListsTimeline) {
  // A seek and a single step both leave the timeline stopped. A step back from frame 0 stays
  // there, and an unknown label leaves the frame as it was.
  struct Case {
    zrv::Actions actions;
    int16_t frame;
    bool playing;
  } cases[] = {
      {zrv::Actions().GotoFrame(3), 3, false},
      {zrv::Actions().GotoFrame(3).NextFrame(), 4, false},
      {zrv::Actions().GotoFrame(3).PreviousFrame(), 2, false},
      {zrv::Actions().GotoFrame(0).PreviousFrame(), 0, false},
      {zrv::Actions().GotoLabel("FIVE"), 5, false},
      {zrv::Actions().GotoFrame(2).GotoLabel("none"), 2, false},
      {zrv::Actions().GotoFrame(7).Play(), 7, true},
      {zrv::Actions().Play().Stop(), 0, false},
  };
  for (Case &c : cases) {
    Player p(TenFrames());
    RunToFrame(p.movie, 0);
    p.Queue(c.actions);
    RunActions(p.interp);
    EXPECT_EQ(p.movie.currentFrame, c.frame);
    EXPECT_EQ(p.movie.playing, c.playing);
    // One invalidate ends the pass, however many actions moved the timeline.
    EXPECT_EQ(p.events, std::vector<std::string>{"invalidate"});
  }
}

TEST(ActionInterpreter, PlayAtTheLastFrameWithoutLoopRewinds) {
  Player p(TenFrames());
  p.movie.loop = false;
  // Frame 9 is the last of ten, so without looping Play has nothing ahead of it and starts again
  // from 0.
  p.Queue(zrv::Actions().GotoFrame(9).Play());
  RunActions(p.interp);
  EXPECT_TRUE(p.movie.playing);
  EXPECT_EQ(p.movie.currentFrame, 0);
}

TEST(ActionInterpreter, SetTargetSendsFrameActionsToTheTargetUntilCleared) {
  Player p(TenFrames());
  RunToFrame(p.movie, 0);
  Timeline &ball = p.tree.ball.timeline;
  // Play goes to ball, and the empty target brings GotoFrame 4 back to the movie. After the
  // missing target the frame actions are dropped, but ToggleQuality needs no timeline and still
  // runs.
  p.Queue(zrv::Actions().SetTarget("ball").Play().SetTarget("").GotoFrame(4).SetTarget("missing")
              .GotoFrame(8).ToggleQuality().SetTarget("/").Stop());
  ball.playing = false;
  RunActions(p.interp);
  EXPECT_TRUE(ball.playing);
  EXPECT_EQ(p.movie.currentFrame, 4);  // the missing target swallowed GotoFrame 8
  EXPECT_FALSE(p.tree.root0.timeline.playing);
  EXPECT_EQ(p.events, (std::vector<std::string>{"quality", "invalidate"}));
}

TEST(ActionInterpreter, WaitForFrameSkipsWhileTheFrameIsNotLoaded) {
  zrv::Movie m = TenFrames();
  ByteVector whole = m.bytes();
  // Cut the file after its fifth frame.
  size_t cut = 0;
  {
    MoviePlayer scan;
    InitMovie(scan, nullptr);
    // Feeding single bytes finds the smallest length at which five frames are loaded, so frame 1
    // is there and frame 9 is not.
    for (size_t n = 1; n <= whole.size(); n++) {
      LoadData(scan, whole.data() + n - 1, 1);
      if (scan.framesLoaded == 5) {
        cut = n;
        break;
      }
    }
    DestroyMovie(scan);
  }
  ASSERT_GT(cut, 0u);
  for (bool complete : {false, true}) {
    Player q(m, complete ? whole.size() : cut);
    // The 2 counts actions, not bytes: while frame 9 is missing, ToggleQuality and StopSounds are
    // passed over and GotoFrame still runs.
    q.Queue(zrv::Actions().WaitForFrame(9, 2).ToggleQuality().StopSounds().GotoFrame(1));
    RunActions(q.interp);
    std::vector<std::string> want{"quality", "stop sounds", "invalidate"};
    if (!complete) want = {"invalidate"};
    EXPECT_EQ(q.events, want) << complete;
    EXPECT_EQ(q.movie.currentFrame, 1);
  }
}

TEST(ActionInterpreter, ThirtyThreeGetURLsSendThirtyTwoRequestsAfterThePass) {
  Player p(TenFrames());
  // The requests are split 20 and 13 over two lists to show that the limit of 32 counts across the
  // pass; u32 is dropped.
  zrv::Actions first, second;
  for (int i = 0; i < 20; i++) first.GetURL("u" + std::to_string(i), "_blank");
  for (int i = 20; i < 33; i++) second.GetURL("u" + std::to_string(i), "_self");
  p.Queue(first);
  p.Queue(second.ToggleQuality());
  RunActions(p.interp);
  // One quality, 32 requests and one invalidate. Quality comes first although its action is last,
  // because the requests are held until the lists have run.
  ASSERT_EQ(p.events.size(), 34u);
  EXPECT_EQ(p.events[0], "quality");
  for (int i = 0; i < 32; i++)
    EXPECT_EQ(p.events[1 + i], "url u" + std::to_string(i) + (i < 20 ? " _blank" : " _self"));
  EXPECT_EQ(p.events.back(), "invalidate");
}

TEST(ActionInterpreter, AGetURLOf64KBIsPassedWhole) {
  Player p(TenFrames());
  // With the target and two closing zeros the body is 65003 bytes, near the 65535 that its
  // two-byte length can state.
  std::string url(65000, 'a');
  p.Queue(zrv::Actions().GetURL(url, "t"));
  RunActions(p.interp);
  ASSERT_EQ(p.events.size(), 2u);
  EXPECT_EQ(p.events[0], "url " + url + " t");
}

TEST(ActionInterpreter, ListsQueuedDuringAPassRunInItAndAPassIsNotReentered) {
  Player p(TenFrames());
  // Frame 3's DoAction is queued by the seek of the first list.
  zrv::Movie m;
  m.tags.ShowFrame().ShowFrame().ShowFrame().DoAction(zrv::Actions().ToggleQuality()).ShowFrame()
      .End();
  Player q(m);
  q.Queue(zrv::Actions().GotoFrame(3));
  // Setting the flag by hand stands for a call from inside a running pass, which must return and
  // leave the list queued for the call below.
  q.interp.running = 1;
  RunActions(q.interp);
  EXPECT_TRUE(q.events.empty());
  q.interp.running = 0;
  RunActions(q.interp);
  // The single invalidate shows that frame 3's list ran in the same pass as the seek that queued
  // it.
  EXPECT_EQ(q.events, (std::vector<std::string>{"quality", "invalidate"}));
  EXPECT_EQ(q.queue.head, q.queue.tail);
}

TEST(ActionInterpreter, FramesThatSeekToEachOtherEndThePassAfter4096Lists) {
  zrv::Movie m;
  // The two frames' lists take turns, and only this one toggles the quality.
  m.tags.DoAction(zrv::Actions().ToggleQuality().GotoFrame(1)).ShowFrame();
  m.tags.DoAction(zrv::Actions().GotoFrame(0)).ShowFrame().End();
  Player p(m);
  RunToFrame(p.movie, 0);  // queues frame 0's list
  RunActions(p.interp);
  // Half of the 4096 lists are frame 0's, giving 2048 toggles and one invalidate. The last list
  // run is frame 1's, which seeks back to frame 0 and queues the one entry left over.
  EXPECT_EQ(p.events.size(), kMaxListsPerPass / 2 + 1);
  EXPECT_EQ(p.events.back(), "invalidate");
  EXPECT_EQ(p.queue.tail - p.queue.head, 1u);  // the next list waits for the next pass
  EXPECT_EQ(p.movie.currentFrame, 0);
}

TEST(ActionInterpreter, DamagedListsStopAtTheirEnd) {
  // A body length is two bytes, low byte first, so 0xFF, 0xFF claims 65535 bytes where one
  // follows.
  struct Case {
    ByteVector bytes;
  } cases[] = {
      {{kActionGotoFrame, 0xFF, 0xFF, 3}},           // a body past the end
      {{kActionGotoFrame}},                          // a length cut off
      {{kActionGetURL, 3, 0, 'a', 'b', 'c'}},        // strings without their zero
      {{kActionSetTarget, 0, 0, kActionStop, 0x7F}},  // an empty body, then an unknown code
      {{kActionWaitForFrame, 2, 0, 9, 0, kActionPlay}},
  };
  for (Case &c : cases) {
    Player p(TenFrames());
    RunToFrame(p.movie, 2);
    // The vector holds just the damaged bytes, so an address checker can see a read past them.
    // This loop asks only that the pass reaches its closing invalidate.
    QueueActions(p.queue, &p.movie, c.bytes.data(), c.bytes.data() + c.bytes.size());
    RunActions(p.interp);
    EXPECT_EQ(p.events.back(), "invalidate");
  }
  Player p(TenFrames());
  ByteVector cut = {kActionGetURL, 3, 0, 'a', 'b', 'c'};
  QueueActions(p.queue, &p.movie, cut.data(), cut.data() + cut.size());
  RunActions(p.interp);
  // The URL is cut at its body, the missing target is empty.
  EXPECT_EQ(p.events, (std::vector<std::string>{"url abc ", "invalidate"}));
}

}  // namespace
}  // namespace vp
