/*
 * Checks window classes, the message queue, timers and the clock by what comes out of PeekMessage,
 * GetMessage and DispatchMessage. The window procedure and timer callback append to one shared
 * log, which is compared line by line, so a test that creates windows first clears it before the
 * part it checks. Timer tests drive the clock by hand, which makes due times and time stamps exact
 * numbers. Windows, timers and queued messages outlive a test unless it removes them, so tests
 * destroy or drain what they made.
 */
#include "win16/clock.h"
#include "win16/message.h"
#include "win16/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

// Logs creation, destruction, timers and the task's own messages (the
// window manager's others are traced in the window tests).
LRESULT logging_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE || message == WM_DESTROY) {
    g_log.push_back(message == WM_CREATE ? "create" : "destroy");
    return 0;
  }
  if (message != WM_TIMER && message < WM_USER) return DefWindowProc(hwnd, message, wParam, lParam);
  // The line reads window:message:wParam:lParam, so WM_USER with 1 and 10 ends in ":1024:1:10".
  g_log.push_back(std::to_string(hwnd) + ":" + std::to_string(message) + ":" +
                  std::to_string(wParam) + ":" + std::to_string(lParam));
  return 99;
}

// Answering -1 to WM_CREATE refuses the window, and CreateWindow then returns 0.
LRESULT refusing_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_CREATE ? -1 : 0; }

void timer_proc(HWND, UINT message, UINT id, DWORD time) {
  g_log.push_back("timer " + std::to_string(id) + " @" + std::to_string(time) + " " +
                  std::to_string(message));
}

// The class is registered only on the first call with a given name and is left registered. A later
// call with the same name gets the first call's procedure whatever it passes as proc, so a
// different procedure needs a new class name.
HWND make_window(const char *cls, WNDPROC proc = logging_proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = 7;
  wc.lpszClassName = cls;
  // With a null result pointer GetClassInfo only tells whether the class exists.
  if (!GetClassInfo(7, cls, nullptr)) RegisterClass(&wc);
  return CreateWindow(cls, "title", 0, 0, 0, 10, 10, 0, 0, 7, nullptr);
}

// Drains the queue through DispatchMessage, as a message loop does.
void pump() {
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

}  // namespace

TEST(WindowClasses, RegisterOncePerInstanceAndNameWithoutCase) {
  WNDCLASS wc{};
  wc.lpfnWndProc = logging_proc;
  wc.hInstance = 3;
  wc.lpszClassName = "CVPR:Test";
  ATOM atom = RegisterClass(&wc);
  EXPECT_NE(atom, 0);
  wc.lpszClassName = "cvpr:test";
  EXPECT_EQ(RegisterClass(&wc), 0);
  // Names are unique per instance, so the spelling just refused for instance 3 is accepted for
  // instance 4.
  wc.hInstance = 4;
  EXPECT_NE(RegisterClass(&wc), 0);
  WNDCLASS got{};
  ASSERT_TRUE(GetClassInfo(3, "CVPR:TEST", &got));
  // Lookup ignores case, but the name comes back as it was first registered.
  EXPECT_STREQ(got.lpszClassName, "CVPR:Test");
  EXPECT_EQ(got.lpfnWndProc, &logging_proc);
  EXPECT_FALSE(GetClassInfo(5, "CVPR:Test", &got));

  HWND w = CreateWindow("CVPR:Test", "CVPR:EventReceiver", 0, 0, 0, 10, 10, 0, 0, 3, nullptr);
  ASSERT_NE(w, 0);
  EXPECT_FALSE(UnregisterClass("CVPR:Test", 3)) << "a window of the class exists";
  char title[8];
  // Eight bytes hold seven characters and the terminator, so the title is cut to "CVPR:Ev" and the
  // count leaves out the terminator.
  EXPECT_EQ(GetWindowText(w, title, sizeof title), 7);
  EXPECT_STREQ(title, "CVPR:Ev");
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_TRUE(UnregisterClass("CVPR:Test", 3));
  EXPECT_FALSE(GetClassInfo(3, "CVPR:Test", nullptr));
  // The log is not cleared in this test, so the comparison needs it to be empty at the start.
  EXPECT_EQ(g_log, (std::vector<std::string>{"create", "destroy"}));
}

TEST(WindowClasses, CreationFailsForUnknownClassOrRefusingProcedure) {
  EXPECT_EQ(CreateWindow("nope", "", 0, 0, 0, 1, 1, 0, 0, 7, nullptr), 0);
  HWND w = make_window("refuses", refusing_proc);
  EXPECT_EQ(w, 0);
}

TEST(RegisteredMessages, OneNumberPerNameFromC000) {
  UINT a = RegisterWindowMessage("CVPR_PostEvent");
  UINT b = RegisterWindowMessage("CVPR_SocketIOEvent");
  EXPECT_GE(a, 0xC000);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterWindowMessage("cvpr_postevent"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0);
  EXPECT_EQ(RegisterWindowMessage(nullptr), 0);
}

TEST(MessageQueue, PostedMessagesComeOutInOrderThroughFilters) {
  // The arguments are wall time in microseconds, the tick count in milliseconds, and whether idle
  // peeks move time on. The tick count of 1000 is what the posted messages carry as their time.
  w16_DriveClock(0, 1000, FALSE);
  HWND a = make_window("A");
  HWND b = make_window("A");
  // Drops the two "create" lines, so that only dispatched messages are compared below.
  g_log.clear();
  EXPECT_TRUE(PostMessage(a, WM_USER, 1, 10));
  EXPECT_TRUE(PostMessage(b, WM_USER + 1, 2, 20));
  EXPECT_TRUE(PostMessage(a, WM_USER + 2, 0xFFFF, -1));
  // A post to a window that does not exist fails and queues nothing, so the count below stays at
  // 3.
  EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0));
  EXPECT_EQ(w16_QueuedMessageCount(), 3);

  MSG m;
  // The window filter skips a's earlier message, and PM_NOREMOVE leaves b's in the queue for
  // pump() to deliver later.
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  // Equal bounds select a single message number, which takes the third message out ahead of the
  // two before it.
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(m.wParam, 0xFFFF);
  EXPECT_EQ(m.lParam, -1);
  EXPECT_EQ(m.time, 1000u);
  EXPECT_FALSE(PeekMessage(&m, 0, WM_USER + 2, WM_USER + 3, PM_REMOVE));
  pump();
  std::string sa = std::to_string(a), sb = std::to_string(b);
  EXPECT_EQ(g_log, (std::vector<std::string>{sa + ":1024:1:10", sb + ":1025:2:20"}));
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST(MessageQueue, DestroyedWindowTakesItsMessagesAndTimers) {
  w16_DriveClock(0, 0, FALSE);
  HWND a = make_window("A");
  HWND b = make_window("A");
  PostMessage(a, WM_USER, 0, 0);
  PostMessage(b, WM_USER, 0, 0);
  SetTimer(a, 1, 10, nullptr);
  DestroyWindow(a);
  // By now the timer of 10 ms would be long due, so its absence below shows that it went with its
  // window.
  w16_AdvanceClock(50);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  DestroyWindow(b);
}

TEST(MessageQueue, QuitComesLastAndEndsGetMessage) {
  // Quit is asked for before the post, yet GetMessage hands out WM_USER first. WM_QUIT waits until
  // no posted message is left, then makes GetMessage return FALSE while still filling in the exit
  // code.
  PostQuitMessage(3);
  PostMessage(0, WM_USER, 0, 0);
  MSG m;
  EXPECT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3);
}

TEST(Timers, DueEveryPeriodFoldedAndAfterPostedMessages) {
  w16_DriveClock(0, 5000, FALSE);
  g_log.clear();
  UINT id = SetTimer(0, 0, 100, timer_proc);
  ASSERT_NE(id, 0u);
  MSG m;
  // Set at 5000 with a period of 100, the timer is due at 5100; at 5099 nothing may come.
  w16_AdvanceClock(99);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  w16_AdvanceClock(1);
  PostMessage(0, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER) << "posted messages before timers";
  // Looking with PM_NOREMOVE must not use up the due period, since the next call still has to find
  // it.
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, id);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  DispatchMessage(&m);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  // Three periods pass unserved: one message, next due on the period grid.
  w16_AdvanceClock(350);
  // At 5450 the periods ending at 5200, 5300 and 5400 have passed and give one message. The next
  // is due at 5500, not 5550, because the grid counts from when the timer was set and not from
  // when it was served.
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  DispatchMessage(&m);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  w16_AdvanceClock(49);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  w16_AdvanceClock(1);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  DispatchMessage(&m);
  std::string sid = std::to_string(id);
  // The number after @ is the tick count given to the callback, and 275 is WM_TIMER.
  EXPECT_EQ(g_log, (std::vector<std::string>{"timer " + sid + " @5100 275",
                                             "timer " + sid + " @5450 275",
                                             "timer " + sid + " @5500 275"}));
  EXPECT_TRUE(KillTimer(0, id));
  EXPECT_FALSE(KillTimer(0, id));
  w16_AdvanceClock(1000);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST(Timers, WaitingSkipsToTheNextDueTimer) {
  // TRUE lets an idle PeekMessage jump to the next due timer instead of finding nothing.
  w16_DriveClock(1000000, 0, TRUE);
  UINT early = SetTimer(0, 0, 100, timer_proc);
  UINT late = SetTimer(0, 0, 250, timer_proc);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE)) << "an idle peek lets time pass";
  EXPECT_EQ(GetTickCount(), 100u);
  // Wall time moves with the ticks: 100 ms add 100000 microseconds to the starting 1000000.
  EXPECT_EQ(w16_ClockMicros(), 1100000);
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(GetTickCount(), 200u);
  // The first timer was served at 100 and 200 and is next due at 300, so the second one comes up
  // at 250.
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.wParam, late);
  EXPECT_EQ(GetTickCount(), 250u);
  KillTimer(0, early);
  KillTimer(0, late);
}

TEST(Timers, ManualClockPeekDoesNotMoveTimeButGetMessageDoes) {
  w16_DriveClock(0, 0, FALSE);
  UINT id = SetTimer(0, 0, 100, timer_proc);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetTickCount(), 0u);
  // GetMessage may not return without a message, so it moves the driven clock to the due time
  // itself, even with idle skipping off.
  EXPECT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(GetTickCount(), 100u);
  KillTimer(0, id);
}

// A task that runs its timer's work itself takes the due period the
// message would have carried: no WM_TIMER follows for it, the next is due
// on the period grid, and other timers are left alone.
TEST(Timers, TakingADueTimerConsumesItsMessage) {
  w16_DriveClock(0, 0, FALSE);
  UINT mine = SetTimer(0, 0, 100, timer_proc);
  UINT other = SetTimer(0, 0, 100, timer_proc);
  EXPECT_FALSE(w16_TakeDueTimer(0, mine)) << "not due yet";
  w16_AdvanceClock(250);
  // Two periods, at 100 and 200, have passed by 250. Taking the timer once uses up both, so the
  // second call fails.
  EXPECT_TRUE(w16_TakeDueTimer(0, mine));
  EXPECT_FALSE(w16_TakeDueTimer(0, mine)) << "the periods folded into one";
  MSG m;
  std::vector<WPARAM> delivered;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) delivered.push_back(m.wParam);
  EXPECT_EQ(std::count(delivered.begin(), delivered.end(), other), 1);
  EXPECT_EQ(std::count(delivered.begin(), delivered.end(), mine), 0);
  // Brings the clock to 300, the next point on the grid, although the timer was taken at 250.
  w16_AdvanceClock(50);
  EXPECT_TRUE(w16_TakeDueTimer(0, mine)) << "due again at 300";
  EXPECT_FALSE(w16_TakeDueTimer(0, 0x7777)) << "no such timer";
  KillTimer(0, mine);
  KillTimer(0, other);
}

TEST(Timers, WindowTimerKeepsItsIdAndReplacesTheSameId) {
  w16_DriveClock(0, 0, FALSE);
  HWND w = make_window("T");
  EXPECT_EQ(SetTimer(w, 9, 100, nullptr), 9u);
  // The same window and id replace the timer, so the period is now 30 and not 100, which the
  // message at 30 below confirms.
  EXPECT_EQ(SetTimer(w, 9, 30, nullptr), 9u);
  // A window that does not exist gets no timer, and 0 reports the failure.
  EXPECT_EQ(SetTimer(0x5555, 9, 30, nullptr), 0u);
  g_log.clear();
  w16_AdvanceClock(30);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, w, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 9);
  DispatchMessage(&m);  // no callback: goes to the window procedure
  EXPECT_EQ(g_log.size(), 1u);
  DestroyWindow(w);
}

TEST(Timers, DispatchCallsOnlyLiveTimerCallbacks) {
  g_log.clear();
  // A forged WM_TIMER naming an address must not be called.
  MSG forged = {0, WM_TIMER, 1, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&timer_proc)), 0, {0, 0}};
  // No timer is set with this id and callback, so the address in lParam is not enough to have it
  // called.
  EXPECT_EQ(DispatchMessage(&forged), 0);
  EXPECT_TRUE(g_log.empty());
}

TEST(Clock, SteppingWallTimeLeavesTheTickCount) {
  w16_DriveClock(5000000, 77, FALSE);
  // A step changes wall time only. Advancing by 3 ms afterwards moves both: 4000000 to 4003000
  // microseconds and 77 to 80 ticks.
  w16_StepWallClock(-1000000);
  EXPECT_EQ(w16_ClockMicros(), 4000000);
  EXPECT_EQ(GetTickCount(), 77u);
  w16_AdvanceClock(3);
  EXPECT_EQ(w16_ClockMicros(), 4003000);
  EXPECT_EQ(GetTickCount(), 80u);
}

TEST(Clock, AReleasedClockIsTheRealOneAgain) {
  w16_DriveClock(5000000, 77, TRUE);
  w16_ReleaseClock();
  EXPECT_FALSE(w16_ClockIsDriven());
  EXPECT_FALSE(w16_ClockSkipsIdle());
  // The bound is 1500000000 seconds in microseconds, far above the 5 seconds the clock was driven
  // to. The int64_t keeps the product from overflowing an int.
  EXPECT_GT(w16_ClockMicros(), int64_t{1500000000} * 1000000);
}
