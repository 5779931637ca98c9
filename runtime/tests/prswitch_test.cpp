// The stack copy: images survive switches byte for byte, are real stack
// bytes the collector can scan, and never overrun a save buffer.
#include "basert16/prclock.h"
#include "kernel_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "printernal.h"

namespace {

constexpr int kThreads = 6;
constexpr int kSwitchesEach = 2000;

uint32 g_switches = 0;
int g_corrupt = 0;

uint32 checksum(const unsigned char *p, size_t n) {
  uint32 h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

// Each level keeps a block of data that only this thread writes, checks it
// after every switch and recurses deeper before yielding again.
__attribute__((noinline)) void deep(int seed, int depth) {
  unsigned char block[700];
  for (size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<unsigned char>(seed * 31 + depth * 7 + i);
  const uint32 expected = checksum(block, sizeof block);
  const int localSeed = seed;
  for (int turn = 0; turn < kSwitchesEach / 8; ++turn) {
    if (depth < 8 && turn == 0) deep(seed, depth + 1);
    PR_Yield();
    ++g_switches;
    if (checksum(block, sizeof block) != expected || localSeed != seed) ++g_corrupt;
  }
}

}  // namespace

TEST(StackCopy, TenThousandSwitchesKeepEveryThreadsDeepStackIntact) {
  kt::RunRuntime([] {
    for (int i = 0; i < kThreads; ++i) kt::Spawn("worker", 10, [i] { deep(i + 1, 0); }, 16384);
    while (PR_ActiveCount() > 2) PR_Yield();
  });
  EXPECT_GE(g_switches, 10000u);
  EXPECT_EQ(g_corrupt, 0);
}

namespace {
std::vector<prword> g_words;
void collect_word(prword w) { g_words.push_back(w); }
}  // namespace

TEST(StackCopy, SavedImageHoldsTheThreadsLocalsForTheCollector) {
  static PRThread *sleeper;
  kt::RunRuntime([] {
    sleeper = kt::Spawn("sleeper", 12, [] {
      volatile prword marker = 0x5EC0DE42;
      // Bytes 1 to 4 of this pair read 0x0BADF00D: no word of its own.
      volatile uint32 straddling[2] = {0xADF00D11, 0x0000000B};
      PR_Sleep(kt::kForever);
      (void)marker;
      (void)straddling[0];
    });
    PRThreadStack *st = sleeper->stack;
    EXPECT_LT(st->lowestSaved, st->bufferTop);
    EXPECT_GE(st->lowestSaved, st->bufferFloor);
    _PR_SetScanWordProc(collect_word);
    _PR_ScanRange(st->lowestSaved, st->bufferTop);
    _PR_SetScanWordProc(nullptr);
    // A word at every 4-byte boundary of the image.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(st->lowestSaved) + 3) & ~uintptr_t{3};
    EXPECT_EQ(g_words.size(), (reinterpret_cast<uintptr_t>(st->bufferTop) - first + 3) / 4);
    EXPECT_NE(std::find(g_words.begin(), g_words.end(), prword{0x5EC0DE42}), g_words.end());
    EXPECT_EQ(std::find(g_words.begin(), g_words.end(), prword{0x0BADF00D}), g_words.end())
        << "a value across two words is no root";
    int32 count = -1;
    EXPECT_EQ(_PR_ThreadContext(sleeper, PR_FALSE, &count), sleeper->context);
    EXPECT_EQ(count, 0);
  });
}

namespace {
__attribute__((noinline)) void dig(int levels) {
  volatile char pad[1024];
  pad[0] = static_cast<char>(levels);
  if (levels > 0)
    dig(levels - 1);
  else
    PR_Yield();
  (void)pad[0];
}
}  // namespace

TEST(StackCopyDeathTest, StackDeeperThanItsBufferIsReportedNotOverrun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(kt::RunRuntime([] {
                 kt::Spawn("digger", 10, [] { dig(8); }, 4096);
                 PR_Yield();
               }),
               "thread stack deeper than its save buffer");
}
