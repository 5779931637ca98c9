/*
 * Drives the multimedia timer calls on a clock the tests move by hand, so that each expected tick
 * is exact. Events run inside a message retrieval: a test sets an event, advances the clock and
 * pumps, and noteCall then logs the event's id and the tick in g_calls. A callback that should do
 * more finds its work in g_actions under the user word given to timeSetEvent. These two globals,
 * the record of calls made at interrupt time and the shortest period outlast a test, so SetUp
 * resets them.
 */
#include "win16/mmtime.h"

#include "win16/clock.h"
#include "win16/debug.h"
#include "win16/harness.h"
#include "win16/intrtime.h"
#include "win16/memory.h"
#include "win16/message.h"
#include "win16/timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Each event's calls, as "id@tick"; what a callback should do besides is
// looked up by its user word.
std::vector<std::string> g_calls;
// A word without an entry only gets its call logged. Some actions hold references to a test's
// locals, so no event may outlive its test, which TearDown checks.
std::map<DWORD, std::function<void(UINT id)>> g_actions;

// Logs before it runs the action, so an action already finds its own call in g_calls. The tick is
// the one at which the callback runs, which is later than the due tick if the retrieval came late.
void noteCall(UINT id, UINT msg, DWORD user, DWORD reserved1, DWORD reserved2) {
  EXPECT_EQ(msg, 0u);
  EXPECT_EQ(reserved1, 0u);
  EXPECT_EQ(reserved2, 0u);
  g_calls.push_back(std::to_string(id) + "@" + std::to_string(timeGetTime()));
  auto action = g_actions.find(user);
  if (action != g_actions.end()) action->second(id);
}

class MmTime : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected ticks are absolute, such as 1234 after w16h_Advance(1234), so the clock has to
    // read 0 once SetUp is done.
    ASSERT_TRUE(w16h_Begin(24));
    g_calls.clear();
    g_actions.clear();
    w16_ClearInterruptCalls();
    w16_SetTimerMinPeriod(1);  // the machine's shortest, whatever a test before set
  }
  // A one-shot ends by running, but a periodic event stays until timeKillEvent, so a test that
  // sets one must kill it.
  void TearDown() override { EXPECT_EQ(w16h_LiveMmTimers(), 0u); }

  // Moves the clock on in steps, retrieving after each as a message loop
  // would.
  void run(DWORD millis, DWORD step) {
    // Whole steps only: 100 in steps of 30 would move the clock by 120. A step of 0 would never
    // end.
    for (DWORD t = 0; t < millis; t += step) {
      w16h_Advance(step);
      w16h_Pump();
    }
  }
  static std::string at(UINT id, DWORD tick) { return std::to_string(id) + "@" + std::to_string(tick); }
};

TEST_F(MmTime, TimeIsTheTickCountAndCapsFollowTheSetting) {
  w16h_Advance(1234);
  EXPECT_EQ(timeGetTime(), GetTickCount());
  EXPECT_EQ(timeGetTime(), 1234u);
  MMTIME mt{};
  EXPECT_EQ(timeGetSystemTime(&mt, sizeof mt), TIMERR_NOERROR);
  EXPECT_EQ(mt.wType, TIME_MS);
  EXPECT_EQ(mt.u.ms, 1234u);
  // One byte short of the structure is enough to be refused.
  EXPECT_EQ(timeGetSystemTime(&mt, sizeof mt - 1), TIMERR_STRUCT);

  TIMECAPS caps{};
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(caps.wPeriodMax, 65535u);
  EXPECT_EQ(timeGetDevCaps(&caps, 2), TIMERR_STRUCT);
  EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), TIMERR_STRUCT);

  // With a shortest period of 10, both a period and an event of 9 ms are refused, and 10 is the
  // lowest value that passes.
  w16_SetTimerMinPeriod(10);
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 10u);
  EXPECT_EQ(timeBeginPeriod(9), TIMERR_NOCANDO);
  EXPECT_EQ(timeSetEvent(9, 0, noteCall, 0, TIME_ONESHOT), 0u);
  UINT id = timeSetEvent(10, 0, noteCall, 0, TIME_ONESHOT);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
}

TEST_F(MmTime, PeriodsBalanceAndAnUnbegunEndIsRefused) {
  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(10), TIMERR_NOERROR);
  EXPECT_EQ(w16_TimerPeriodsHeld(1), 2u);
  // Asking for period 0 gives the total over the periods: two begins of 1 and one of 10 make 3.
  EXPECT_EQ(w16_TimerPeriodsHeld(0), 3u);
  EXPECT_EQ(timeEndPeriod(5), TIMERR_NOCANDO);  // never begun
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(10), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(10), TIMERR_NOCANDO);  // ended once too often
  // Two begins less one end; the two refused ends took nothing away.
  EXPECT_EQ(w16_TimerPeriodsHeld(1), 1u);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(w16_TimerPeriodsHeld(0), 0u);
}

TEST_F(MmTime, BadEventsAreRefused) {
  EXPECT_EQ(timeSetEvent(10, 0, nullptr, 0, TIME_ONESHOT), 0u);
  EXPECT_EQ(timeSetEvent(0, 0, noteCall, 0, TIME_ONESHOT), 0u);
  // The flag word 2 is neither TIME_ONESHOT nor TIME_PERIODIC.
  EXPECT_EQ(timeSetEvent(10, 0, noteCall, 0, 2), 0u);
  EXPECT_EQ(timeKillEvent(0), TIMERR_NOCANDO);
  EXPECT_EQ(timeKillEvent(77), TIMERR_NOCANDO);
  EXPECT_EQ(w16h_LiveMmTimers(), 0u);
}

TEST_F(MmTime, AOneShotEventRunsOnceAtItsTickAndEnds) {
  // The resolution of 10 lets the event run no earlier: nothing is logged at 99, and the call
  // comes at 100.
  UINT id = timeSetEvent(100, 10, noteCall, 0, TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(w16h_LiveMmTimers(), 1u);
  w16h_Advance(99);
  w16h_Pump();
  EXPECT_TRUE(g_calls.empty());
  w16h_Advance(1);
  w16h_Pump();
  // A second retrieval on the same tick must not run the event again.
  w16h_Pump();
  EXPECT_EQ(g_calls, (std::vector<std::string>{at(id, 100)}));
  EXPECT_EQ(w16h_LiveMmTimers(), 0u);
  // The id died when the event ran, so there is nothing left to kill.
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);
  run(500, 50);
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(MmTime, PeriodicEventsRunEveryPeriodAndFoldWhatARetrievalMissed) {
  UINT id = timeSetEvent(30, 0, noteCall, 0, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  run(100, 10);  // retrievals every 10 ms: each period on its tick
  EXPECT_EQ(g_calls, (std::vector<std::string>{at(id, 30), at(id, 60), at(id, 90)}));
  g_calls.clear();
  w16h_Advance(100);  // to 200: periods 120, 150, 180 pass unretrieved
  // One call answers for the three missed periods. The schedule keeps to multiples of 30 from the
  // start, so the next call is due at 210 and not at 230.
  w16h_Pump();
  EXPECT_EQ(g_calls, (std::vector<std::string>{at(id, 200)}));
  w16h_Advance(9);
  w16h_Pump();
  EXPECT_EQ(g_calls.size(), 1u);  // the next boundary is 210
  w16h_Advance(1);
  w16h_Pump();
  EXPECT_EQ(g_calls, (std::vector<std::string>{at(id, 200), at(id, 210)}));
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  run(100, 10);
  EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(MmTime, OverdueEventsRunInTheOrderTheyFellDue) {
  UINT late = timeSetEvent(50, 0, noteCall, 0, TIME_ONESHOT);
  UINT early = timeSetEvent(20, 0, noteCall, 0, TIME_ONESHOT);
  UINT periodic = timeSetEvent(35, 0, noteCall, 0, TIME_PERIODIC);
  w16h_Advance(60);
  w16h_Pump();
  // The due ticks are 20, 35 and 50, which is not the order of creation. All three log 60 because
  // the callback reads the clock when it runs. The periodic event was due only once, since its
  // next tick is 70.
  EXPECT_EQ(g_calls, (std::vector<std::string>{at(early, 60), at(periodic, 60), at(late, 60)}));
  timeKillEvent(periodic);
}

TEST_F(MmTime, AKilledEventNeverRunsEvenWhenDueInTheSameRetrieval) {
  UINT victim = 0;
  // Captured by reference, because the victim's id is known only after the killer has been set.
  g_actions[1] = [&](UINT) { EXPECT_EQ(timeKillEvent(victim), TIMERR_NOERROR); };
  UINT killer = timeSetEvent(10, 0, noteCall, 1, TIME_ONESHOT);
  victim = timeSetEvent(20, 0, noteCall, 0, TIME_PERIODIC);
  UINT before = timeSetEvent(40, 0, noteCall, 0, TIME_PERIODIC);
  EXPECT_EQ(timeKillEvent(before), TIMERR_NOERROR);
  // The killer fell due at 10 and the victim at 20, so the killer runs first and the victim must
  // be dropped from the same retrieval.
  w16h_Advance(30);  // both the killer and the victim are due
  w16h_Pump();
  run(200, 10);
  EXPECT_EQ(g_calls, (std::vector<std::string>{at(killer, 30)}));

  // A periodic event that kills itself ends with that call.
  g_actions[2] = [](UINT id) { EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR); };
  UINT self = timeSetEvent(5, 0, noteCall, 2, TIME_PERIODIC);
  // The clock stands at 30 + 200 = 230, so the first call comes at 235. The nine further steps
  // must add none.
  run(50, 5);
  EXPECT_EQ(g_calls.back(), at(self, 235));
  EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(MmTime, EventsRunWhateverTheRetrievalFiltersAndWaitsEndForThem) {
  UINT id = timeSetEvent(25, 0, noteCall, 3, TIME_ONESHOT);
  // The message lies inside the filter of the GetMessage below, so posting it from the callback is
  // what lets that wait return.
  g_actions[3] = [](UINT) { EXPECT_TRUE(PostMessage(0, WM_USER + 1, 7, 8)); };
  MSG m;
  // GetMessage on the driven clock waits for the event, whose message
  // then ends the wait.
  ASSERT_TRUE(GetMessage(&m, 0, WM_USER + 1, WM_USER + 1));
  EXPECT_EQ(m.message, WM_USER + 1);
  EXPECT_EQ(m.wParam, 7u);
  // The test never advanced the clock; the wait itself took it from 0 to the event's tick.
  EXPECT_EQ(GetTickCount(), 25u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{at(id, 25)}));

  // A filter that lets no timer message through still runs the events.
  UINT second = timeSetEvent(5, 0, noteCall, 0, TIME_ONESHOT);
  w16h_Advance(5);
  // FALSE because no message matches the filter, although the event ran during the call.
  EXPECT_FALSE(PeekMessage(&m, 0, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
  EXPECT_EQ(g_calls.back(), at(second, 30));
}

TEST_F(MmTime, AClockThatSkipsIdleTimeJumpsToTheNextEvent) {
  w16_DriveClock(0, 1000, TRUE);
  UINT id = timeSetEvent(40, 0, noteCall, 0, TIME_PERIODIC);
  MSG m;
  // With nothing to retrieve, the clock jumps from 1000 to the event's tick at 1040 and the event
  // runs. The result is still FALSE, since the event posts no message. The second call goes on to
  // 1080 in the same way.
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetTickCount(), 1040u);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(g_calls, (std::vector<std::string>{at(id, 1040), at(id, 1080)}));
  timeKillEvent(id);
}

// What the callbacks of the interrupt-time tests do.
enum Work : DWORD { kAllowedCalls = 10, kForbiddenCalls, kNestedPump, kCheckFlag };

// Swallows the text of OutputDebugString while the test runs.
void quietDebug(const char *, void *) {}

TEST_F(MmTime, CallsMadeAtInterruptTimeAreRecordedExceptTheAllowedOnes) {
  bool flagInside = false;
  g_actions[kCheckFlag] = [&](UINT) { flagInside = w16_AtInterruptTime() != FALSE; };
  g_actions[kAllowedCalls] = [](UINT) {
    PostMessage(0, WM_USER, 0, 0);
    MMTIME mt;
    timeGetSystemTime(&mt, sizeof mt);
    timeGetTime();
    // Set and killed at once, so that this event neither runs nor remains at the end.
    timeKillEvent(timeSetEvent(10, 0, noteCall, 0, TIME_ONESHOT));
    OutputDebugString("at interrupt time\n");
  };
  // Static, so that the lambda without captures below can write to it.
  static UINT timer;  // what the event's SetTimer made, killed at the end
  g_actions[kForbiddenCalls] = [](UINT) {
    GetTickCount();
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 16);
    GlobalFree(block);
    timer = SetTimer(0, 0, 100, nullptr);
    // One of the allowed calls, so it must be absent from the four recorded names.
    timeGetTime();
  };
  w16_SetDebugSink(quietDebug, nullptr);
  timeSetEvent(10, 0, noteCall, kCheckFlag, TIME_ONESHOT);
  timeSetEvent(20, 0, noteCall, kAllowedCalls, TIME_ONESHOT);
  run(20, 10);
  EXPECT_TRUE(flagInside);
  EXPECT_FALSE(w16_AtInterruptTime());
  // Covers noteCall too, which calls timeGetTime at interrupt time on every event.
  EXPECT_EQ(w16_InterruptCallCount(), 0u);

  // The same calls made outside interrupt time are not recorded either.
  GetTickCount();
  EXPECT_EQ(w16_InterruptCallCount(), 0u);

  timeSetEvent(10, 0, noteCall, kForbiddenCalls, TIME_ONESHOT);
  run(10, 10);
  std::vector<std::string> recorded;
  for (DWORD i = 0; i < w16_InterruptCallCount(); ++i) recorded.push_back(w16_InterruptCall(i));
  // SetTimer's own call of GetTickCount is the stand-in's, not an entry.
  EXPECT_EQ(recorded, (std::vector<std::string>{"GetTickCount", "GlobalAlloc", "GlobalFree", "SetTimer"}));
  // Four entries have the indexes 0 to 3, and an index past the end gives null.
  EXPECT_EQ(w16_InterruptCall(4), nullptr);
  w16_ClearInterruptCalls();
  EXPECT_EQ(w16_InterruptCallCount(), 0u);
  w16_SetDebugSink(nullptr, nullptr);
  w16h_Pump();
  // Recording a call does not stop it: SetTimer did make the timer, so it can be killed here.
  EXPECT_TRUE(KillTimer(0, timer));
}

TEST_F(MmTime, ARetrievalInsideACallbackRunsNoOtherEvent) {
  UINT other = 0;
  g_actions[kNestedPump] = [&](UINT) {
    w16h_Pump();  // another event is due meanwhile
    // Only the outer event has been logged so far; the other one, due on the same tick, has to
    // wait until this callback returns.
    EXPECT_EQ(g_calls.size(), 1u);
  };
  UINT first = timeSetEvent(10, 0, noteCall, kNestedPump, TIME_ONESHOT);
  other = timeSetEvent(10, 0, noteCall, 0, TIME_ONESHOT);
  w16h_Advance(10);
  w16h_Pump();
  // The other event was put off and not lost: it runs in the outer retrieval, still at tick 10.
  EXPECT_EQ(g_calls, (std::vector<std::string>{at(first, 10), at(other, 10)}));
  ASSERT_EQ(w16_InterruptCallCount(), 1u);
  EXPECT_STREQ(w16_InterruptCall(0), "w16h_Pump");  // and none of what the pump called
}

TEST_F(MmTime, ManyPeriodicEventsKeepTheirOwnPeriods) {
  std::vector<UINT> ids;
  for (UINT period = 1; period <= 200; ++period) ids.push_back(timeSetEvent(period, 0, noteCall, 0, TIME_PERIODIC));
  EXPECT_EQ(w16h_LiveMmTimers(), 200u);
  // Steps of 1 ms leave no period to be folded, so the counts below are exact.
  run(1000, 1);
  // Every period p ran 1000 / p times.
  std::map<std::string, size_t> perId;
  // Cuts "id@tick" at the '@', so calls are counted by id whatever their tick.
  for (const std::string &c : g_calls) ++perId[c.substr(0, c.find('@'))];
  // Period 1 sits at index 0, hence the period - 1. The division drops the remainder: period 7
  // gives 142 calls, the last at 994.
  for (UINT period = 1; period <= 200; ++period)
    EXPECT_EQ(perId[std::to_string(ids[period - 1])], 1000u / period) << period;
  for (UINT id : ids) EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
}

}  // namespace
