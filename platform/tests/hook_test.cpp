// Message-filter hooks: the chain's order, handing on with CallNextHookEx,
// the system filters before the task's, unhooking while the chain runs,
// the older SetWindowsHook form, and what is refused.
#include "win16/hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string g_calls;
// Indexed by hook number. A hook passes its own handle to CallNextHookEx, so the slot must be
// filled before a message is filtered.
std::vector<HHOOK> g_handles(4);
bool g_unhookSelf = false;

// Hook n writes its number, then takes the message when the message's
// wParam has bit n set, or else hands it on.
template <int N>
LRESULT hook(INT16 code, WPARAM, LPARAM lParam) {
  const MSG *m = reinterpret_cast<const MSG *>(static_cast<uintptr_t>(lParam));
  g_calls += std::to_string(N) + ":" + std::to_string(code) + " ";
  // Done before handing on, so CallNextHookEx is called below with the handle of a hook already
  // removed.
  if (g_unhookSelf && N == 2) UnhookWindowsHookEx(g_handles[N]);
  // Hook 2 takes the message when wParam has bit 4 set, hook 1 when it has bit 2.
  if ((m->wParam & (1 << N)) != 0) return TRUE;
  return CallNextHookEx(g_handles[N], code, 0, lParam);
}

BOOL filter(WPARAM take, INT16 code = MSGF_DIALOGBOX) {
  MSG m{0, 0x0400, take, 0, 0, {0, 0}};
  // Cleared for each message, so the log holds one run of the chain.
  g_calls.clear();
  return CallMsgFilter(&m, code);
}

TEST(MessageFilterHooks, TheLastInstalledSeesTheMessageFirstAndMayTakeIt) {
  g_handles[1] = SetWindowsHookEx(WH_MSGFILTER, hook<1>, 0, 0);
  g_handles[2] = SetWindowsHookEx(WH_MSGFILTER, hook<2>, 0, 0);
  ASSERT_NE(g_handles[1], 0u);
  ASSERT_NE(g_handles[2], g_handles[1]);
  struct Case {
    WPARAM take;  // which hooks take it
    BOOL taken;
    const char *calls;
  } cases[] = {{0, FALSE, "2:0 1:0 "}, {1 << 1, TRUE, "2:0 1:0 "}, {1 << 2, TRUE, "2:0 "}};
  for (const Case &c : cases) {
    EXPECT_EQ(filter(c.take), c.taken) << c.take;
    EXPECT_EQ(g_calls, c.calls) << c.take;
  }
  EXPECT_FALSE(filter(0, MSGF_MENU));
  EXPECT_EQ(g_calls, "2:2 1:2 ") << "the loop's code reaches every hook";

  g_handles[3] = SetWindowsHookEx(WH_SYSMSGFILTER, hook<3>, 0, 0);
  EXPECT_TRUE(filter(1 << 3));
  EXPECT_EQ(g_calls, "3:0 ") << "a system filter that takes it stops the task's";
  EXPECT_FALSE(filter(0));
  EXPECT_EQ(g_calls, "3:0 2:0 1:0 ");

  // The chains outlive a test, so a hook left installed would show up in the next test's log.
  for (int n : {1, 2, 3}) EXPECT_TRUE(UnhookWindowsHookEx(g_handles[n]));
  EXPECT_FALSE(UnhookWindowsHookEx(g_handles[1])) << "already gone";
  EXPECT_FALSE(filter(0));
  EXPECT_EQ(g_calls, "");
}

TEST(MessageFilterHooks, AHookUnhookedWhileTheChainRunsStillHandsOn) {
  g_handles[1] = SetWindowsHookEx(WH_MSGFILTER, hook<1>, 0, 0);
  g_handles[2] = SetWindowsHookEx(WH_MSGFILTER, hook<2>, 0, 0);
  g_unhookSelf = true;
  EXPECT_FALSE(filter(0));
  EXPECT_EQ(g_calls, "2:0 1:0 ");
  g_unhookSelf = false;
  EXPECT_FALSE(filter(0));
  EXPECT_EQ(g_calls, "1:0 ") << "gone once it returned";
  EXPECT_TRUE(UnhookWindowsHookEx(g_handles[1]));
}

// Holds what SetWindowsHook returned; DefHookProc gets its address to find the next hook.
HHOOK g_next = 0;
int g_oldCalls = 0;

LRESULT oldStyle(INT16 code, WPARAM wParam, LPARAM lParam) {
  ++g_oldCalls;
  return DefHookProc(code, wParam, lParam, &g_next);
}

TEST(MessageFilterHooks, TheOlderFormChainsThroughDefHookProc) {
  g_handles[1] = SetWindowsHookEx(WH_MSGFILTER, hook<1>, 0, 0);
  g_next = SetWindowsHook(WH_MSGFILTER, oldStyle);
  ASSERT_NE(g_next, 0u);
  // oldStyle never takes a message itself, so the TRUE must come from hook 1 through DefHookProc.
  EXPECT_TRUE(filter(1 << 1));
  EXPECT_EQ(g_oldCalls, 1);
  EXPECT_EQ(g_calls, "1:0 ") << "DefHookProc handed it to the hook installed before";
  // The older form is removed by kind and procedure, not by handle, and a second removal finds
  // nothing.
  EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, oldStyle));
  EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, oldStyle));
  // Hook 1 still answers, and the count staying at 1 shows that oldStyle is out of the chain.
  EXPECT_TRUE(filter(1 << 1));
  EXPECT_EQ(g_oldCalls, 1);
  EXPECT_TRUE(UnhookWindowsHookEx(g_handles[1]));
}

TEST(MessageFilterHooks, OnlyTheFiltersWithAProcedureAreInstalled) {
  // The procedure is a good one, so it is the kind of hook that is refused; the next call has a
  // good kind and no procedure.
  EXPECT_EQ(SetWindowsHookEx(2 /* WH_KEYBOARD */, hook<1>, 0, 0), 0u);
  EXPECT_EQ(SetWindowsHookEx(WH_MSGFILTER, nullptr, 0, 0), 0u);
  EXPECT_FALSE(CallMsgFilter(nullptr, MSGF_DIALOGBOX));
  EXPECT_EQ(CallNextHookEx(12345, 0, 0, 0), 0);
  EXPECT_FALSE(UnhookWindowsHookEx(0));
}

}  // namespace
