#include "basert16/prclock.h"
#include "basert16/prmon.h"
#include "kernel_fixture.h"
#include "win16/clock.h"
#include "win16/message.h"

#include <gtest/gtest.h>
#include "printernal.h"

using kt::Note;
using kt::RunRuntime;
using kt::Spawn;
using kt::Trace;
using Lines = std::vector<std::string>;

namespace {

// Delivers every message that is due now, as a shell's loop would.
void pump() {
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

int g_hookCalls = 0;
void count_hook(void *arg) {
  ++g_hookCalls;
  EXPECT_EQ(arg, &g_hookCalls);
  EXPECT_TRUE(_pr_kernel.intsOff) << "the hook runs with switching held off";
}

}  // namespace

TEST(Clock, EqualSleepersWakeInOrderOfArrival) {
  RunRuntime([] {
    PRThread *a = Spawn("a", 12, [] { PR_Sleep(300 * kt::kMs); Note("a " + std::to_string(kt::Now())); });
    PRThread *b = Spawn("b", 12, [] { PR_Sleep(300 * kt::kMs); Note("b " + std::to_string(kt::Now())); });
    EXPECT_EQ(a->sleepDelta, 300 * kt::kMs);
    EXPECT_EQ(b->sleepDelta, 0);
    kt::Settle(1000);
  });
  EXPECT_EQ(Trace(), (Lines{"a 300", "b 300"}));
}

// A sleep starts counting at the last tick before it began: (time after
// that tick, sleep, tick count at wake-up) with ticks at 100, 200, 300 ...
class SleepTable : public ::testing::TestWithParam<std::tuple<uint32, int64, uint32>> {};

TEST_P(SleepTable, EndsOnTheExpectedTick) {
  auto [startsAfterTick, sleepMs, endsAt] = GetParam();
  RunRuntime([&] {
    w16_DriveClock(0, 0, TRUE);
    _PR_ClockInterrupt();
    w16_AdvanceClock(startsAfterTick);
    PR_Sleep(sleepMs * kt::kMs);
    EXPECT_EQ(kt::Now(), endsAt);
  });
}

INSTANTIATE_TEST_SUITE_P(Clock, SleepTable,
                         ::testing::Values(std::make_tuple(90u, 250, 300u), std::make_tuple(50u, 0, 100u),
                                           std::make_tuple(50u, 100, 100u), std::make_tuple(50u, 101, 200u)));

TEST(Clock, ClockGoingBackCountsFiftyMillisecondsOrTheFirstDelta) {
  RunRuntime([] {
    w16_DriveClock(int64{1000} * 1000000, 0, FALSE);
    _PR_ClockInterrupt();
    Spawn("s30", 12, [] { PR_Sleep(30 * kt::kMs); Note("s30"); });
    Spawn("s100", 12, [] { PR_Sleep(100 * kt::kMs); Note("s100"); });
    Spawn("s200", 12, [] { PR_Sleep(200 * kt::kMs); Note("s200"); });
    w16_StepWallClock(-1000000);
    _PR_ClockInterrupt();  // the first delta is below 50 ms: it counts 30 ms
    PR_Yield();
    EXPECT_EQ(Trace(), (Lines{"s30"}));
    PRThread *next = reinterpret_cast<PRThread *>(_pr_kernel.sleepQueue.next);
    EXPECT_EQ(next->sleepDelta, 70 * kt::kMs);
    w16_StepWallClock(-1000000);
    _PR_ClockInterrupt();  // counts 50 ms: nobody wakes
    PR_Yield();
    EXPECT_EQ(Trace(), (Lines{"s30"}));
    EXPECT_EQ(next->sleepDelta, 20 * kt::kMs);
  });
}

TEST(Clock, TickMarksASwitchAndCallsTheHookButNeverSwitches) {
  RunRuntime([] {
    w16_DriveClock(0, 0, FALSE);
    PR_SetInterruptSwitchHook(count_hook, &g_hookCalls);
    Spawn("peer", 10, [] { Note("peer"); });
    w16_AdvanceClock(100);
    pump();  // the tick: the peer is of the same priority
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_TRUE(_pr_kernel.switchPending);
    EXPECT_TRUE(Trace().empty()) << "the tick itself switches nothing";
    intn prev = _PR_IntsOff();
    _PR_IntsOn(prev, PR_FALSE);  // the next runtime call switches
    EXPECT_EQ(Trace(), (Lines{"peer"}));
    EXPECT_FALSE(_pr_kernel.switchPending);

    // Nothing runnable at or above main's priority: no request.
    w16_AdvanceClock(100);
    pump();
    EXPECT_EQ(g_hookCalls, 1);
    PR_SetInterruptSwitchHook(nullptr, &g_hookCalls);
  });
}

TEST(Clock, SingleLockSilencesTicks) {
  RunRuntime([] {
    w16_DriveClock(0, 0, FALSE);
    PR_SetInterruptSwitchHook(count_hook, &g_hookCalls);
    Spawn("peer", 10, [] { Note("peer"); });
    PR_SingleThread();
    w16_AdvanceClock(100);
    pump();
    EXPECT_EQ(g_hookCalls, 0);
    EXPECT_FALSE(_pr_kernel.switchPending);
    PR_MultiThread();
    EXPECT_TRUE(Trace().empty());
  });
}

TEST(Clock, TickInsideAHeldOffSectionRunsWhenItEnds) {
  RunRuntime([] {
    w16_DriveClock(0, 0, FALSE);
    _PR_ClockInterrupt();
    Spawn("sleeper", 12, [] { PR_Sleep(0); Note("woke"); });
    intn prev = _PR_IntsOff();
    w16_AdvanceClock(100);
    pump();
    pump();
    EXPECT_EQ(_PR_PendingInterrupts(_PR_INT_CLOCK), 1) << "one tick, folded by the timer";
    EXPECT_TRUE(Trace().empty());
    _PR_IntsOn(prev, PR_FALSE);
    EXPECT_EQ(_PR_PendingInterrupts(_PR_INT_CLOCK), 0);
    EXPECT_EQ(Trace(), (Lines{"woke"}));
  });
}

TEST(Clock, ChildDeathAndAsyncIoNotifyTheirMonitors) {
  RunRuntime([] {
    for (PRMonitor *mon : {_pr_child_intr, _pr_async_io_intr}) {
      std::string name = mon->name;
      Spawn(name.c_str(), 12, [mon, name] {
        PR_EnterMonitor(mon);
        PR_Wait(mon, kt::kForever);
        Note(name);
        PR_ExitMonitor(mon);
      });
    }
    intn prev = _PR_IntsOff();
    _PR_AsyncIO();
    _PR_ChildDeath();
    EXPECT_EQ(_PR_PendingInterrupts(_PR_INT_ASYNC_IO), 1);
    _PR_IntsOn(prev, PR_FALSE);  // child death runs before asynchronous I/O
  });
  EXPECT_EQ(Trace(), (Lines{"child-intr", "async-io-intr"}));
}

namespace {

bool g_spinning = false;

// A thread that computes without pause as the Java interpreter does: each
// turn costs a millisecond of the driven clock and yields, as the
// interpreter's forced yields do; nothing delivers the task's messages.
// Bounded, so that a clock that never ticks ends the test.
void spin() {
  for (int turn = 0; turn < 2000 && g_spinning; ++turn) {
    w16_AdvanceClock(1);
    PR_Yield();
  }
}

}  // namespace

// Time slicing reaches the clock: the spinner's yields take the tick when
// it is due, and the sleeper wakes on it (at the first tick after its time,
// never before), with or without a monitor to wait on.
TEST(Clock, SleepsAndTimedWaitsEndWhileAnotherThreadSpins) {
  const struct {
    const char *what;
    int64 millis;
    uint32 ticks;  // after the tick the wait began on
  } cases[] = {{"sleep", 50, 1}, {"sleep", 250, 3}, {"wait", 50, 1}, {"wait", 100, 1}, {"wait", 150, 2}};
  RunRuntime([&] {
    w16_DriveClock(0, 0, FALSE);
    PRMonitor *mon = PR_NewMonitor();
    for (const auto &c : cases) {
      PR_Sleep(0);  // the next tick, the idle thread waiting for it
      const uint32 start = kt::Now();
      g_spinning = true;
      Spawn("spinner", 10, spin);
      if (std::string(c.what) == "sleep") {
        PR_Sleep(c.millis * kt::kMs);
      } else {
        PR_EnterMonitor(mon);
        PR_Wait(mon, c.millis * kt::kMs);
        PR_ExitMonitor(mon);
      }
      EXPECT_EQ(kt::Now() - start, 100 * c.ticks) << c.what << " " << c.millis;
      g_spinning = false;
      PR_Sleep(0);  // the spinner ends
    }
  });
}

// While every thread sleeps the idle thread waits on the host for the next
// timer: one turn of its loop per tick, not a busy loop (on a clock that
// moves only when something waits for it).
TEST(Clock, AnIdleRuntimeWaitsForTheNextTickInsteadOfTurning) {
  RunRuntime([] {
    w16_DriveClock(0, 0, FALSE);
    _PR_ClockInterrupt();
    Spawn("sleeper", 12, [] { PR_Sleep(700 * kt::kMs); });
    const uint32 before = _PR_IdleTurns();
    PR_Sleep(1000 * kt::kMs);
    EXPECT_EQ(kt::Now(), 1000u);
    const uint32 turns = _PR_IdleTurns() - before;
    EXPECT_GE(turns, 10u);
    EXPECT_LE(turns, 12u) << "about one turn per tick";
  });
}
