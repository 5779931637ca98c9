#include "basert16/prclock.h"
#include "basert16/prmon.h"
#include "kernel_fixture.h"

#include <gtest/gtest.h>

using kt::Note;
using kt::RunRuntime;
using kt::Spawn;
using kt::Trace;
using Lines = std::vector<std::string>;

TEST(Threads, StartOrderFollowsPriorities) {
  RunRuntime([] {
    Spawn("higher", 11, [] { Note("higher"); });
    Note("after higher");
    Spawn("equal", 10, [] { Note("equal"); });
    Spawn("lower", 9, [] { Note("lower"); });
    Note("after all");
    PR_Yield();
    Note("yielded");
    kt::Settle(100);
    Note("settled");
  });
  EXPECT_EQ(Trace(), (Lines{"higher", "after higher", "after all", "equal", "yielded", "lower", "settled"}));
}
