// Tasks a test adds: the walk through TOOLHELP's ordinals, messages and
// yields sent to them.
#include "win16/tasks.h"

#include "win16/message.h"
#include "win16/module.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Adds two tasks beside the program's own and checks that the walk, the post and yield record and
// the clearing all agree on them. The walk is reached through the library's ordinals and must give
// the program first, then the tasks in the order they were added. The handles it confirms are then
// the targets of the messages and yields. Clearing comes last, since it drops both the added tasks
// and the counts.
TEST(AddedTasks, TheWalkThroughToolhelpsOrdinalsFindsThemAfterTheProgram) {
  const HTASK notify = w16_AddTask("VLNOTIFY", 0x1234);
  const HTASK other = w16_AddTask("OTHER", 0x2345);
  // Eleven characters are refused with handle 0, while the eight of VLNOTIFY pass. The walk below
  // ends after OTHER, so a refused name leaves no entry behind.
  EXPECT_EQ(w16_AddTask("TOOLONGNAME", 1), 0);
  ASSERT_NE(notify, 0);
  const HINSTANCE toolhelp = LoadLibrary("toolhelp.dll");
  ASSERT_GE(toolhelp, 32);
  auto first = reinterpret_cast<BOOL (*)(TASKENTRY *)>(GetProcAddress(toolhelp, "#63"));
  auto next = reinterpret_cast<BOOL (*)(TASKENTRY *)>(GetProcAddress(toolhelp, "#64"));
  ASSERT_EQ(first, reinterpret_cast<BOOL (*)(TASKENTRY *)>(TaskFirst));
  ASSERT_EQ(next, reinterpret_cast<BOOL (*)(TASKENTRY *)>(TaskNext));
  TASKENTRY entry{};
  entry.dwSize = sizeof entry;
  ASSERT_TRUE(first(&entry));
  EXPECT_EQ(entry.hTask, W16_PROGRAM_TASK);
  ASSERT_TRUE(next(&entry));
  EXPECT_EQ(entry.hTask, notify);
  EXPECT_EQ(entry.hModule, 0x1234);
  EXPECT_STREQ(entry.szModule, "VLNOTIFY");
  ASSERT_TRUE(next(&entry));
  EXPECT_EQ(entry.hTask, other);
  EXPECT_FALSE(next(&entry));
  entry.dwSize = 12;
  EXPECT_FALSE(first(&entry)) << "a wrong size";
  FreeLibrary(toolhelp);

  EXPECT_TRUE(PostAppMessage(notify, WM_USER, 0, 0));
  // No task has the handle 0x0FF0. The refused post and yield must leave no trace, so the record
  // still shows one of each.
  EXPECT_FALSE(PostAppMessage(0x0FF0, WM_USER, 0, 0));
  EXPECT_TRUE(DirectedYield(other));
  EXPECT_FALSE(DirectedYield(0x0FF0));
  W16TaskRecord r = w16_TaskRecord();
  EXPECT_EQ(r.posts, 1u);
  EXPECT_EQ(r.lastPostTask, notify);
  EXPECT_EQ(r.lastPostMessage, WM_USER);
  EXPECT_EQ(r.yields, 1u);
  EXPECT_EQ(r.lastYieldTask, other);
  w16_ClearTasks();
  // The size must be put back first: 12 is still there from the refused call.
  entry.dwSize = sizeof entry;
  ASSERT_TRUE(TaskFirst(&entry));
  EXPECT_FALSE(TaskNext(&entry)) << "only the program again";
  EXPECT_EQ(w16_TaskRecord().posts, 0u);
}

}  // namespace
