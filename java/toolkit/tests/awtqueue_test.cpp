/*
 * Posts peer events straight into the toolkit's queue while no dispatcher runs, then copies the
 * queue out as text so that whole records can be compared in order. Merging, removal and refusal
 * are watched from two sides: the queued text, and the counts of live and free records. The cases
 * share one queue and one free list, so each starts with queuedAfter, which makes the toolkit and
 * empties the queue before it posts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "awt_fixture.h"
#include "beanui16/awtevent.h"
#include "beanui16/awtlib.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvcallin.h"

using namespace tk;

namespace {

HObject *g_peers[3];

// Peers "a", "b", "c" of no applet; their tag is what the log shows.
HObject *peer(int i) {
  // Made on first use and then kept, because recordText finds a record's peer by comparing
  // pointers with g_peers.
  if (g_peers[i] == nullptr) {
    HObject *tag = CallStatic("tk/Tags", "of", "(I)Ljava/lang/String;", i);
    g_peers[i] = New("tk/RecordingPeer", "(Ljava/lang/String;)", tag);
  }
  return g_peers[i];
}

// Gives kind, peer letter, time and then the values of a, as in "2 a t=30 3 4 2 0 0". A record of
// some other peer leaves who at -1 and shows the character before 'a'.
std::string recordText(const QueuedEvent *r) {
  int who = -1;
  for (int i = 0; i < 3; ++i)
    if (g_peers[i] == r->peer) who = i;
  std::string text = std::to_string(r->kind) + " " + static_cast<char>('a' + who) + " t=" + std::to_string(r->time);
  for (int32 a : r->a) text += " " + std::to_string(a);
  return text;
}

std::vector<std::string> queued() {
  // Sized by the count first, then cut to the number of records really copied.
  std::vector<QueuedEvent> records(static_cast<size_t>(QueuedEventCount()));
  records.resize(static_cast<size_t>(CopyQueuedEvents(records.data(), static_cast<int32>(records.size()))));
  std::vector<std::string> out;
  for (const QueuedEvent &r : records) out.push_back(recordText(&r));
  return out;
}

// Empties the queue (the dispatcher not running).
void dropQueued() {
  // Clears peers a and b only, so a case that posts for peer c would leave its record to the next
  // one.
  RemovePeerEvents(peer(0), AwtToolkit());
  RemovePeerEvents(peer(1), AwtToolkit());
}

struct Post {
  int peer;
  int16 kind;
  int64 time;
  int32 a1, a2, a3, a4;
};

// The closing 0 is the fifth value, the last number in each record's text.
void post(const Post &p) { PostPeerEvent(peer(p.peer), p.kind, p.time, nullptr, p.a1, p.a2, p.a3, p.a4, 0); }

// No record is lost or leaked: every live one is free or queued.
void expectEveryRecordAccountedFor() {
  EXPECT_EQ(LiveEventRecords(), FreeEventRecords() + static_cast<int32>(queued().size()));
}

// The queue's records after posting, the dispatcher not running.
std::vector<std::string> queuedAfter(const std::vector<Post> &posts) {
  // Comes first because dropQueued hands AwtToolkit() on.
  JavaToolkit();
  dropQueued();
  for (const Post &p : posts) post(p);
  return queued();
}

}  // namespace

TEST(EventQueue, CoalescesOnlyTheKindsThatHaveACoalescerAndOnlyForOnePeer) {
  // The union case: 0,0 10x10 and 20,5 10x10 reach to 30 across and 15 down, so one 30x15 record
  // is left. In the wide case the width 40000 is kept in 16 bits and reads back as 40000 - 65536 =
  // -25536.
  const struct {
    const char *what;
    std::vector<Post> posts;
    std::vector<std::string> records;
  } cases[] = {
      {"three moves of one peer arrive as one with the last position and time",
       {{0, 2, 10, 1, 1, 0, 0}, {0, 2, 20, 2, 2, 1, 0}, {0, 2, 30, 3, 4, 2, 0}},
       {"2 a t=30 3 4 2 0 0"}},
      {"moves of two peers stay two records",
       {{0, 2, 10, 1, 1, 0, 0}, {1, 2, 20, 2, 2, 0, 0}},
       {"2 a t=10 1 1 0 0 0", "2 b t=20 2 2 0 0 0"}},
      {"a move after a mouse down merges into the older move before it",
       {{0, 2, 10, 1, 1, 0, 0}, {0, 9, 15, 1, 1, 1, 0}, {0, 2, 20, 5, 6, 0, 0}},
       {"2 a t=20 5 6 0 0 0", "9 a t=15 1 1 1 0 0"}},
      {"two exposes merge into the union of their rectangles",
       {{0, 1, 0, 0, 0, 10, 10}, {0, 1, 7, 20, 5, 10, 10}},
       {"1 a t=7 0 0 30 15 0"}},
      {"a union wider than 16 bits is cut and widened with its sign",
       {{0, 1, 0, 0, 0, 30000, 10}, {0, 1, 0, 30000, 0, 10000, 10}},
       {"1 a t=0 0 0 -25536 10 0"}},
      {"a resize takes only the newest width, height and time",
       {{0, 6, 1, 10, 20, 7, 8}, {0, 6, 2, 30, 40, 9, 9}},
       {"6 a t=2 30 40 7 8 0"}},
      {"repaints never merge",
       {{0, 0, 0, 0, 0, 10, 10}, {0, 0, 0, 0, 0, 10, 10}},
       {"0 a t=0 0 0 10 10 0", "0 a t=0 0 0 10 10 0"}},
      {"exposes of two peers stay apart",
       {{0, 1, 0, 0, 0, 10, 10}, {1, 1, 0, 20, 5, 10, 10}},
       {"1 a t=0 0 0 10 10 0", "1 b t=0 20 5 10 10 0"}},
  };
  for (const auto &c : cases) EXPECT_EQ(queuedAfter(c.posts), c.records) << c.what;
}

TEST(EventQueue, MergedAndRemovedRecordsGoBackToTheFreeList) {
  queuedAfter({});
  post({0, 2, 10, 1, 1, 0, 0});
  post({0, 2, 20, 2, 2, 0, 0});
  post({1, 2, 20, 2, 2, 0, 0});
  post({0, 9, 20, 2, 2, 1, 0});
  // Four posts leave three records: the second move merges into the first, and the record this
  // sets free serves a later post.
  EXPECT_EQ(LiveEventRecords(), 3) << "the merged record was not reused";
  expectEveryRecordAccountedFor();
  RemovePeerEvents(peer(0), AwtToolkit());
  EXPECT_EQ(queued(), std::vector<std::string>{"2 b t=20 2 2 0 0 0"});
  // Peer a held the merged move and the mouse down. Three live records are now two free ones and
  // b's queued one.
  EXPECT_EQ(FreeEventRecords(), 2);
  expectEveryRecordAccountedFor();
}

TEST(EventQueue, ARecordRefusedAfterShutDownBeganGoesBackToTheFreeList) {
  queuedAfter({});
  StopToolkitDispatcher();
  post({0, 9, 1, 1, 1, 1, 0});
  PostPaintEvent(peer(0), 1, 0, 0, 5, 5);
  EXPECT_TRUE(queued().empty());
  // One record serves both posts: the first refusal frees it and the second post takes it again.
  EXPECT_EQ(LiveEventRecords(), 1);
  EXPECT_EQ(FreeEventRecords(), 1) << "the refused records leaked";
  shutdownDLL();
  EXPECT_EQ(LiveEventRecords(), 0);
}

TEST(EventQueue, FreeingAFreeRecordOrAnUnknownAddressChangesNothing) {
  queuedAfter({});
  QueuedEvent *a = AllocEvent();
  QueuedEvent *b = AllocEvent();
  ASSERT_NE(a, nullptr);
  FreeEvent(a);
  FreeEvent(b);
  const int32 freeNow = FreeEventRecords();
  // If a second free put the record on the list again, two later allocations could get the same
  // record.
  FreeEvent(a);
  FreeEvent(a);
  EXPECT_EQ(FreeEventRecords(), freeNow);
  // Java hands records back as 32-bit addresses, so an address counts only while its record is in
  // use.
  EXPECT_EQ(EventFromJava(static_cast<int32>(reinterpret_cast<uintptr_t>(a))), nullptr) << "a free record";
  EXPECT_EQ(EventFromJava(12345), nullptr);
  EXPECT_EQ(EventFromJava(0), nullptr);
}
