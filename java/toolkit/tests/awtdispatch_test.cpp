/*
 * Checks how native events reach the handlers of their Java peers. PostPeerEvent and
 * PostPaintEvent queue a record for the toolkit's dispatcher or, for an applet's peer, hand the
 * event to the applet's own queue, which a test runs with appletRun. The test peers log a line per
 * handler call; Settle lets the dispatcher catch up before TakeLog reads and clears the lines.
 * Finished records go to a free list for reuse and still count as live, so equal live and free
 * counts mean that none is in use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "awt_fixture.h"
#include "beanui16/awtevent.h"
#include "beanui16/awtlib.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvcallin.h"

using namespace tk;

namespace {

HObject *g_peer, *g_thrower, *g_applet, *g_appletPeer;

// The tag is the letter that a peer's log lines carry after the handler's name: 0 gives "a" and 15
// gives "p".
HObject *tag(int i) { return CallStatic("tk/Tags", "of", "(I)Ljava/lang/String;", i); }

HObject *recordingPeer() {
  if (g_peer == nullptr) g_peer = New("tk/RecordingPeer", "(Ljava/lang/String;)", tag(0));
  return g_peer;
}

// Clears the log so that earlier lines don't mix with the test's own. A failed assertion in here
// leaves this helper, not the test that called it.
void startDispatching() {
  StartDispatcher();
  ASSERT_TRUE(DispatcherRunning());
  TakeLog();
}

// The applet's side and a peer of it ("p").
void makeApplet() {
  g_applet = CallStatic("tk/Applet", "make", "()Lcorvane/applet/AppletPeer;");
  g_appletPeer = CallStatic("tk/Applet", "peerOf",
                            "(Lcorvane/applet/AppletPeer;Ljava/lang/String;)Ltk/RecordingPeer;", g_applet, tag(15));
}

int32 appletPending() { return execute_java_dynamic_method(Env(), g_applet, "pendingCount", "()I"); }
// Plays the part of the applet's own dispatcher: it runs the waiting events and returns how many
// there were, so the test decides when they run.
int32 appletRun() { return execute_java_dynamic_method(Env(), g_applet, "dispatchEvents", "()I"); }

}  // namespace

TEST(Dispatch, EachKindCallsItsHandlerWithTheArgumentsItsSignatureDraws) {
  startDispatching();
  // Arguments that a handler doesn't take carry values, often 9, that must not show up in its
  // line. Kind 4 passes on two of its five, 7 and 8. Kind 17 turns a1 = 1 into true, and kind 19
  // turns a2 = 0 into false.
  const struct {
    int16 kind;
    int64 time;
    int32 a1, a2, a3, a4, a5;
    const char *line;
  } cases[] = {
      {0, 0, 1, 2, 3, 4, 9, "repaint a t=0 rec 1 2 3 4"},
      {4, 50, 7, 8, 9, 9, 9, "enter a t=50 rec 7 8"},
      {6, 0, 30, 40, 0, 0, 9, "resize a t=0 rec 30 40 0 0"},
      {8, 0, 1, 2, 3, 4, 5, "quit a t=0 norec"},
      {9, 60, 5, 6, 2, 8, 9, "down a t=60 rec 5 6 2 8"},
      {11, 61, 0, 0, 'k', 2, 9, "key a t=61 rec 0 0 107 2"},
      {15, 62, 1, 2, 3, 4, 5, "action a t=62 rec"},
      {16, 63, 3, 2, 3, 4, 5, "action a t=63 rec 3"},
      {17, 64, 1, 2, 3, 4, 5, "action a t=64 rec true"},
      {19, 65, 4, 0, 3, 4, 5, "list a t=65 rec 4 false"},
      {20, 66, 12, 0, 0, 0, 0, "linedown a t=66 rec 12"},
      {25, 0, 0, 0, 0, 0, 0, "gotfocus a t=0 rec 0 0 0 0"},
      {30, 67, 1, 2, 3, 4, 5, "dragleave a t=67 rec"},
  };
  for (const auto &c : cases) {
    PostPeerEvent(recordingPeer(), c.kind, c.time, nullptr, c.a1, c.a2, c.a3, c.a4, c.a5);
    Settle();
    EXPECT_EQ(TakeLog(), std::string(c.line) + "\n") << "kind " << c.kind;
  }
  EXPECT_EQ(QueuedEventCount(), 0);
  EXPECT_EQ(LiveEventRecords(), FreeEventRecords()) << "a dispatched record did not go back";
}

TEST(Dispatch, AThrowingHandlerReachesItsThreadGroupAndTheNextRecordStillRuns) {
  startDispatching();
  g_thrower = New("tk/ThrowingPeer", "(Ljava/lang/String;)", tag(1));
  // The throwing event is posted first, so the drag line after it proves that the dispatcher
  // carried on.
  PostPeerEvent(g_thrower, 9, 5, nullptr, 1, 1, 1, 0, 0);
  PostPeerEvent(recordingPeer(), 3, 6, nullptr, 2, 3, 0, 0, 0);
  Settle();
  EXPECT_EQ(TakeLog(),
            "uncaught thread java.lang.IllegalArgumentException: thrown by the handler\n"
            "drag a t=6 rec 2 3 0\n");
  EXPECT_TRUE(DispatcherRunning());
}

TEST(Dispatch, PaintEventsOfTheQueueCarryNoTime) {
  startDispatching();
  // The second argument picks expose (1) or repaint (0). The negative corner of the next call must
  // arrive unchanged.
  PostPaintEvent(recordingPeer(), 1, 3, 4, 50, 60);
  PostPaintEvent(recordingPeer(), 0, -1, -2, 5, 6);
  Settle();
  EXPECT_EQ(TakeLog(), "expose a t=0 rec 3 4 50 60\nrepaint a t=0 rec -1 -2 5 6\n");
}

TEST(Dispatch, AnAppletsEventsGoToItsSideAndComeBackThroughStandardGUIEvent) {
  startDispatching();
  makeApplet();
  const int32 freeBefore = FreeEventRecords();
  PostPeerEvent(g_appletPeer, 9, 70, nullptr, 1, 2, 1, 0, 0);
  PostPaintEvent(g_appletPeer, 1, 0, 0, 8, 9);
  EXPECT_EQ(QueuedEventCount(), 0) << "an applet's event was queued natively";
  EXPECT_EQ(appletPending(), 2);
  Settle();
  EXPECT_EQ(TakeLog(), "") << "the toolkit's dispatcher ran an applet's event";
  EXPECT_EQ(appletRun(), 2);
  EXPECT_EQ(TakeLog(), "down p t=70 rec 1 2 1 0\nexpose p t=0 norec 0 0 8 9\n");
  // The down event needs one record; the expose event has none, as its "norec" shows. If the free
  // list had a record, it was taken and put back, and the count is freeBefore again. If the list
  // was empty, a new record was made and one is now free.
  EXPECT_EQ(FreeEventRecords(), std::max(freeBefore, int32{1})) << "the disposed record did not go back";
  EXPECT_EQ(LiveEventRecords(), FreeEventRecords());
}

TEST(Dispatch, RemovingAnAppletPeersEventsLetsTheirRecordsGo) {
  JavaToolkit();
  makeApplet();
  PostPeerEvent(g_appletPeer, 9, 70, nullptr, 1, 2, 1, 0, 0);
  PostPeerEvent(g_appletPeer, 10, 71, nullptr, 1, 2, 1, 0, 0);
  EXPECT_EQ(LiveEventRecords(), 2);
  // Removing the waiting events disposes them, which puts both records on the free list although
  // no handler ran.
  RemovePeerEvents(g_appletPeer, AwtToolkit());
  EXPECT_EQ(appletPending(), 0);
  EXPECT_EQ(FreeEventRecords(), 2);
}

TEST(Dispatch, StandardGUIEventNativesUseOnlyLiveRecordsHeldByJava) {
  JavaToolkit();
  makeApplet();
  const struct {
    const char *what;
    int32 address;  // 1: the record just posted
    const char *log;
    int32 freed;
  } cases[] = {
      {"a live record held by Java runs and goes back", 1, "down p t=1 rec 4 4 1 0\n", 1},
      {"-1 marks a record the natives must not touch", -1, "", 0},
      {"no record", 0, "", 0},
      {"an address that is no record", 0x1234, "", 0},
  };
  for (const auto &c : cases) {
    // Allocating and freeing a record makes it the next one to be reused, so the post below takes
    // it and the test knows its address.
    QueuedEvent *record = AllocEvent();
    ASSERT_NE(record, nullptr);
    FreeEvent(record);
    PostPeerEvent(g_appletPeer, 9, 1, nullptr, 4, 4, 1, 0, 0);  // reuses `record`
    const int32 realAddress = static_cast<int32>(reinterpret_cast<uintptr_t>(record));
    // Builds a second Java event around the address under test, beside the one that the applet's
    // queue already holds.
    HObject *event = New("basis/awt/windows/StandardGUIEvent", "(ILbasis/awt/ObjectPeer;)",
                         c.address == 1 ? realAddress : c.address, g_appletPeer);
    // Counted after the post took its record, so the difference is what the event's own natives
    // gave back.
    const int32 freeBefore = FreeEventRecords();
    execute_java_dynamic_method(Env(), event, "processEvent", "()V");
    execute_java_dynamic_method(Env(), event, "dispose", "()V");
    // The first dispose clears the event's fields, so this one and the processEvent after it must
    // do nothing: one log line and one freed record at the most.
    execute_java_dynamic_method(Env(), event, "dispose", "()V");
    execute_java_dynamic_method(Env(), event, "processEvent", "()V");
    EXPECT_EQ(TakeLog(), c.log) << c.what;
    EXPECT_EQ(FreeEventRecords() - freeBefore, c.freed) << c.what;
    const int32 *fields = static_cast<const int32 *>(event->body);
    EXPECT_EQ(fields[0], 0) << c.what;
    EXPECT_EQ(fields[1], 0) << c.what;
    RemovePeerEvents(g_appletPeer, AwtToolkit());  // lets the applet's own copy go
    FreeEvent(EventFromJava(realAddress));
  }
  // Null receivers do nothing.
  basis_awt_windows_StandardGUIEvent_processEvent(nullptr);
  basis_awt_windows_StandardGUIEvent_dispose(nullptr);
}

TEST(Dispatch, AfterShutDownNothingIsQueuedAndTheDispatcherHasStopped) {
  startDispatching();
  PostPeerEvent(recordingPeer(), 9, 1, nullptr, 1, 1, 1, 0, 0);
  shutdownDLL();
  EXPECT_FALSE(DispatcherRunning());
  PostPeerEvent(recordingPeer(), 9, 2, nullptr, 1, 1, 1, 0, 0);
  PostPaintEvent(recordingPeer(), 0, 0, 0, 1, 1);
  Settle();
  EXPECT_EQ(LiveEventRecords(), 0);
  const std::string log = TakeLog();
  // The first event races with the shut-down and may or may not run. The one posted afterwards,
  // with t=2, must not appear.
  EXPECT_TRUE(log == "" || log == "down a t=1 rec 1 1 1 0\n") << log;
}

// Each record is a block of the stand-in's global heap here (no shell
// allocator is installed), whose 16-bit handles bound the count.
TEST(Dispatch, ThirtyThousandEventsQueuedBeforeTheDispatcherRunsAllArriveInOrder) {
  JavaToolkit();
  static HObject *counting;
  counting = New("tk/CountingPeer", "()");
  constexpr int32 kEvents = 30000;
  // The dispatcher isn't running yet, so the queue grows to its full length. The index goes in as
  // both the time and the first argument, which gives the events an order to check.
  for (int32 i = 0; i < kEvents; ++i) PostPeerEvent(counting, 9, i, nullptr, i, 0, 1, 0, 0);
  EXPECT_EQ(QueuedEventCount(), kEvents);
  EXPECT_EQ(LiveEventRecords(), kEvents);
  StartDispatcher();
  Settle();
  EXPECT_EQ(StringText(CallStatic("tk/CountingPeer", "report", "()Ljava/lang/String;")),
            "30000 seen, 0 out of order");
  EXPECT_EQ(LiveEventRecords(), FreeEventRecords());
  shutdownDLL();
  // After the run the records were free but still allocated; the shut-down must release those on
  // the free list too.
  EXPECT_EQ(LiveEventRecords(), 0);
}
