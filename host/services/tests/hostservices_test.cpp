#include "hostsvc/hostservices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

#include "basert16/prsystem.h"

namespace {
const PRHostServices &host() { return *HostServices(); }
}  // namespace

TEST(HostServices, EverySlotButTheUnusedOnesIsFilled) {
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
  auto *p = static_cast<unsigned char *>(rt_calloc(300, 300));
  ASSERT_NE(p, nullptr);
  bool zero = true;
  for (int i = 0; i < 90000; i++) zero = zero && p[i] == 0;
  EXPECT_TRUE(zero);
  rt_free(p);
  struct tm when = {};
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
  host().debugOutput("one %s\n");
  HostStart();
  _PR_Assert("p", "f.cpp", 9);
  HostCaptureDebugOutput(nullptr);
  EXPECT_EQ(seen, "one %s\nAssertion failure: p, in file \"f.cpp\" line 9\n");
}

TEST(HostServices, ExitEndsTheProcessWithTheCode) {
  EXPECT_EXIT(host().exit(3), testing::ExitedWithCode(3), "");
  HostStart();
  EXPECT_EXIT(_MD_Exit(4), testing::ExitedWithCode(4), "");
}

// Blocks around every size the heap treats differently: the smallest, each
// side of a class step, each side of the largest pooled size, and a large
// one.  Each keeps its bytes while others are made and freed, grows and
// shrinks with its contents, and its memory is used again once released.
TEST(HostServices, MemoryBlocksKeepTheirContentsAcrossSizes) {
  const uint16 sizes[] = {0, 1, 7, 8, 9, 16, 17, 100, 255, 256, 257, 1000, 60000};
  std::vector<char *> blocks;
  for (size_t i = 0; i < std::size(sizes); i++) {
    auto *p = static_cast<char *>(host().allocate(sizes[i]));
    ASSERT_NE(p, nullptr) << sizes[i];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << sizes[i];
    std::memset(p, 'a' + static_cast<int>(i), sizes[i]);
    blocks.push_back(p);
  }
  for (size_t i = 0; i < blocks.size(); i++) {
    for (uint16 k = 0; k < sizes[i]; k++) ASSERT_EQ(blocks[i][k], 'a' + static_cast<int>(i));
    // Grown past its class (or its C heap size), then shrunk again.
    uint16 grown = static_cast<uint16>(sizes[i] < 65000 ? sizes[i] + 300 : sizes[i]);
    auto *q = static_cast<char *>(host().reallocate(blocks[i], grown));
    ASSERT_NE(q, nullptr);
    for (uint16 k = 0; k < sizes[i]; k++) ASSERT_EQ(q[k], 'a' + static_cast<int>(i)) << sizes[i];
    q = static_cast<char *>(host().reallocate(q, sizes[i] / 2 + 1));
    ASSERT_NE(q, nullptr);
    for (uint16 k = 0; k < sizes[i] / 2; k++) ASSERT_EQ(q[k], 'a' + static_cast<int>(i));
    host().release(q);
  }
  // Zeroed blocks are zero even where a released block had other bytes.
  for (uint16 n : {1, 24, 256, 4000}) {
    auto *p = static_cast<char *>(host().allocate(n));
    std::memset(p, 0x5A, n);
    host().release(p);
    auto *z = static_cast<char *>(host().allocateZeroed(n, 1));
    ASSERT_NE(z, nullptr);
    for (uint16 k = 0; k < n; k++) ASSERT_EQ(z[k], 0) << n;
    host().release(z);
  }
  // As the C library's realloc: size 0 frees and answers null.
  EXPECT_EQ(host().reallocate(host().allocate(40), 0), nullptr);
}

#if !defined(__SANITIZE_ADDRESS__)  // with the address checker every block is the C heap's
// Blocks of one class taken in a row lie side by side, each after the one
// before (a fresh chunk is handed out from its start), and a block released
// is the next one taken.
TEST(HostServices, PooledBlocksComeInAddressOrderAndReturnLastInFirstOut) {
  constexpr uint16 kSize = 248;        // a class of its own in this test: 256 with the header
  std::vector<char *> blocks;
  for (int i = 0; i < 600; i++) blocks.push_back(static_cast<char *>(host().allocate(kSize)));
  int sideBySide = 0;
  for (size_t i = 1; i < blocks.size(); i++) sideBySide += blocks[i] - blocks[i - 1] == 256;
  EXPECT_GE(sideBySide, 500);  // but where one chunk ends and the next begins
  host().release(blocks[300]);
  EXPECT_EQ(host().allocate(kSize), blocks[300]);
  for (char *p : blocks) host().release(p);
}
#endif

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
