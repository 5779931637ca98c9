/*
 * Runs the threads command in-process through corvane_main with stdout captured, and expects
 * status 0 and one exact interleaving of the two threads' lines.
 */
#include "commands.h"
#include "win16/clock.h"

#include <gtest/gtest.h>

TEST(ThreadsCommand, ThreadsSleepAndCountWhileTheHostPumpsTheClock) {
  w16_DriveClock(0, 0, TRUE);
  char prog[] = "corvane", cmd[] = "threads";
  char *argv[] = {prog, cmd, nullptr};
  ::testing::internal::CaptureStdout();
  int status = corvane_main(2, argv);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "fast: 1\nfast: 2\nslow: 1\nfast: 3\nslow: 2\nslow: 3\nthreads: done\n");
}
