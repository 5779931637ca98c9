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
