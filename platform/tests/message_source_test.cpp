#include "win16/clock.h"
#include "win16/message.h"
#include "win16/timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A source that records the waits it is given and posts message 0x500
// with its call count once it has been called `postAt` times.
struct Source {
  std::vector<DWORD> waits;
  size_t postAt = 0;
  BOOL watches = TRUE;
};

BOOL source(DWORD waitMillis, void *closure) {
  auto *s = static_cast<Source *>(closure);
  s->waits.push_back(waitMillis);
  if (s->waits.size() == s->postAt) PostMessage(0, 0x500, static_cast<WPARAM>(s->postAt), 0);
  return s->watches;
}

void timer_proc(HWND, UINT, UINT, DWORD) {}

TEST(MessageSource, EveryRetrievalLetsTheSourcePostFirst) {
  Source s;
  s.postAt = 1;
  EXPECT_EQ(w16_SetMessageSource(source, &s), nullptr);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, 0x500u);
  EXPECT_EQ(s.waits, std::vector<DWORD>{0});
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(w16_SetMessageSource(nullptr, nullptr), source);
}

TEST(MessageSource, AWaitWithoutTimersSleepsInTheSource) {
  Source s;
  s.postAt = 3;
  w16_SetMessageSource(source, &s);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.wParam, 3);
  // A look, then a wait with no limit; the look after it finds the message.
  EXPECT_EQ(s.waits, (std::vector<DWORD>{0, W16_WAIT_FOREVER, 0}));
  w16_SetMessageSource(nullptr, nullptr);
}

TEST(MessageSource, WithADrivenClockTheSourceGetsABriefRealWaitBeforeTheTimer) {
  w16_DriveClock(0, 1000, FALSE);
  const UINT timer = SetTimer(0, 0, 100, timer_proc);
  Source s;
  w16_SetMessageSource(source, &s);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(GetTickCount(), 1100u);
  EXPECT_EQ(s.waits, (std::vector<DWORD>{0, 10, 0}));

  // A source that watches nothing is not waited on.
  s.waits.clear();
  s.watches = FALSE;
  PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(GetTickCount(), 1200u);
  EXPECT_EQ(s.waits, (std::vector<DWORD>{0, 0, 0}));
  w16_SetMessageSource(nullptr, nullptr);
  KillTimer(0, timer);
}

TEST(MessageSource, WithTheRealClockTheSourceWaitsUntilTheTimerIsDue) {
  w16_ReleaseClock();
  const UINT timer = SetTimer(0, 0, 50, timer_proc);
  Source s;
  w16_SetMessageSource(source, &s);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
  ASSERT_GE(s.waits.size(), 2u);
  EXPECT_GT(s.waits[1], 0u);
  EXPECT_LE(s.waits[1], 50u);
  w16_SetMessageSource(nullptr, nullptr);
  KillTimer(0, timer);
}

}  // namespace
