/*
 * Checks that TerminateApp calls an installed handler and otherwise ends the process, and that the
 * TOOLHELP task calls find the running program and nothing after it.
 */
#include "win16/toolhelp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
int g_handled = 0;
// Leaves its flags where the closure points, so the test sees both that it ran and what it was
// given.
void count(HTASK, WORD flags, void *closure) {
  g_handled++;
  *static_cast<WORD *>(closure) = flags;
}
}  // namespace

TEST(TerminateApp, InstalledHandlerRunsAndEveryCallIsRecorded) {
  WORD seen = 0;
  EXPECT_EQ(w16_SetTerminateHandler(count, &seen), nullptr);
  TerminateApp(0, 3);
  TerminateApp(0x40, NO_UAE_BOX);
  EXPECT_EQ(g_handled, 2);
  EXPECT_EQ(seen, NO_UAE_BOX);
  W16TerminateRecord r = w16_TerminateRecord();
  EXPECT_EQ(r.calls, 2u);
  EXPECT_EQ(r.lastTask, 0x40);
  EXPECT_EQ(r.lastFlags, NO_UAE_BOX);
  // Setting a handler returns the previous one. Removing it matters: the closure points at a local
  // variable, and the next test needs no handler.
  EXPECT_EQ(w16_SetTerminateHandler(nullptr, nullptr), &count);
}

TEST(TerminateApp, WithoutHandlerEndsTheProcessWithTheFlags) {
  // EXPECT_EXIT runs the call in a child process, so the test program itself survives.
  EXPECT_EXIT(TerminateApp(0, 7), testing::ExitedWithCode(7), "");
}

TEST(Tasks, TheProgramIsTheOneTask) {
  TASKENTRY e;
  // Filled with a pattern so that the zeros expected below must have been written by the call.
  std::memset(&e, 0x55, sizeof e);
  e.dwSize = sizeof e;
  ASSERT_TRUE(TaskFindHandle(&e, GetCurrentTask()));
  EXPECT_EQ(e.hTask, GetCurrentTask());
  EXPECT_STREQ(e.szModule, "CORVANE");
  EXPECT_EQ(e.hModule, 0) << "module 0 is the program";
  EXPECT_EQ(e.hNext, 0);
  EXPECT_FALSE(TaskFindHandle(&e, static_cast<HTASK>(GetCurrentTask() + 1)));
  e.dwSize = 36;
  EXPECT_FALSE(TaskFindHandle(&e, GetCurrentTask())) << "the size must be TOOLHELP's";
  e.dwSize = sizeof e;
  EXPECT_TRUE(TaskFirst(&e));
  EXPECT_FALSE(TaskNext(&e));
}
