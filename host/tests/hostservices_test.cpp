/*
 * Checks the table of host functions, first through its slots and then through the runtime
 * functions that reach the host by it. The runtime has no table until HostStart is called, and
 * nothing here takes it away again. So the test that expects PR_GetEnv to give null has to come
 * before any other HostStart in the same process. Environment entries also outlast a test, which
 * is why each test uses names of its own.
 */
#include "hostservices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "basert16/prsystem.h"

namespace {
const PRHostServices &host() { return *HostServices(); }
}  // namespace

TEST(HostServices, EverySlotButTheUnusedOnesIsFilled) {
  // Reading the struct as an array of pointers works only while each member is one pointer wide.
  auto slots = reinterpret_cast<void *const *>(HostServices());
  for (int i = 0; i < PR_HOST_SERVICE_SLOTS; i++) {
    if (i == 12 || i == 13) EXPECT_EQ(slots[i], nullptr) << i;
    else EXPECT_NE(slots[i], nullptr) << "slot " << i;
  }
}

TEST(HostServices, EnvironmentStartsFromTheProcessAndKeepsItsOwnCopies) {
  setenv("CORVANE_TEST_START", "from process", 1);
  EXPECT_STREQ(host().getEnv("CORVANE_TEST_START"), "from process");
  EXPECT_EQ(host().getEnv("CORVANE_TEST_ABSENT"), nullptr);

  char text[] = "CORVANE_TEST_PUT=one";
  EXPECT_EQ(host().putEnv(text), 0);
  std::strcpy(text, "CORVANE_TEST_PUT=two");  // the host copied the first text
  EXPECT_STREQ(host().getEnv("CORVANE_TEST_PUT"), "one");
  EXPECT_EQ(std::getenv("CORVANE_TEST_PUT"), nullptr);  // the process's is untouched
  // The text is split at the first equals sign, so the value may hold more of them.
  EXPECT_EQ(host().putEnv("CORVANE_TEST_PUT=a=b"), 0);
  EXPECT_STREQ(host().getEnv("CORVANE_TEST_PUT"), "a=b");
  EXPECT_EQ(host().putEnv("CORVANE_TEST_PUT="), 0);  // an empty value removes
  EXPECT_EQ(host().getEnv("CORVANE_TEST_PUT"), nullptr);
  EXPECT_EQ(host().putEnv("no equals sign"), -1);
  EXPECT_EQ(host().putEnv("=value"), -1);
}

TEST(HostServices, RuntimeReachesTheHostOnceStarted) {
  EXPECT_EQ(PR_GetEnv("HOME"), nullptr);  // no table yet
  HostStart();
  EXPECT_EQ(PR_PutEnv("CORVANE_TEST_RT=yes"), 0);
  EXPECT_STREQ(PR_GetEnv("CORVANE_TEST_RT"), "yes");
  EXPECT_STREQ(rt_getenv("CORVANE_TEST_RT"), "yes");
  // 300 * 300 is 90000, which in 16 bits would wrap to 24464; the loop reads all 90000 bytes to
  // show that the size did not.
  auto *p = static_cast<unsigned char *>(rt_calloc(300, 300));
  ASSERT_NE(p, nullptr);
  bool zero = true;
  for (int i = 0; i < 90000; i++) zero = zero && p[i] == 0;
  EXPECT_TRUE(zero);
  rt_free(p);
  struct tm when = {};
  // tm_year counts from 1900 and tm_mon from 0, so 97 and 11 mean December 1997.
  when.tm_year = 97;
  when.tm_mon = 11;
  when.tm_mday = 24;
  char text[32];
  EXPECT_EQ(rt_strftime(text, sizeof text, "%Y-%m-%d", &when), 10u);
  EXPECT_STREQ(text, "1997-12-24");
  EXPECT_EQ(rt_strftime(text, 4, "%Y-%m-%d", &when), 0u);  // doesn't fit
}

TEST(HostServices, DebugOutputCanBeCaptured) {
  std::string seen;
  HostCaptureDebugOutput(&seen);
  // The %s must come out as it stands: the text is printed, not used as a format.
  host().debugOutput("one %s\n");
  HostStart();
  _PR_Assert("p", "f.cpp", 9);
  // Ends the capture while `seen` still exists.
  HostCaptureDebugOutput(nullptr);
  EXPECT_EQ(seen, "one %s\nAssertion failure: p, in file \"f.cpp\" line 9\n");
}

TEST(HostServices, ExitEndsTheProcessWithTheCode) {
  // EXPECT_EXIT runs the call in a child process, so the test itself survives.
  EXPECT_EXIT(host().exit(3), testing::ExitedWithCode(3), "");
  HostStart();
  EXPECT_EXIT(_MD_Exit(4), testing::ExitedWithCode(4), "");
}

TEST(HostServices, MemorySlotsUseTheHeap) {
  auto *p = static_cast<char *>(host().allocate(10));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "0123456789", 10);
  p = static_cast<char *>(host().reallocate(p, 60000));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, "0123456789", 10), 0);
  host().release(p);
  host().release(nullptr);
}
