/*
 * Runs the info command inside the test process and compares its whole output with the machine's
 * own host name and the fixed system lines.
 */
#include "commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

TEST(InfoCommand, PrintsTheRuntimesSystemInformation) {
  char hostname[256] = {};
  ASSERT_EQ(gethostname(hostname, sizeof hostname - 1), 0);
  std::string shortName(hostname);
  // Cuts a full domain name at its first dot; without a dot the name stays whole.
  shortName = shortName.substr(0, shortName.find('.'));

  char arg0[] = "corvane", arg1[] = "info";
  char *argv[] = {arg0, arg1, nullptr};
  ::testing::internal::CaptureStdout();
  int status = corvane_main(2, argv);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "host name: " + shortName +
                     "\nsystem name: 16-bit Windows\nsystem release: 3.1\narchitecture: x86\n");
}
