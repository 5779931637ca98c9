// The local heap: handles, locks, resizing, fill bytes, the budget.
#include "win16/localheap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Compares the live blocks before and after each test, so a block that a test leaves behind fails
// it.
class LocalHeap : public ::testing::Test {
 protected:
  void SetUp() override { start_ = w16h_LiveLocalBlocks(); }
  void TearDown() override {
    // Lifts the budget even when a test stopped early, or later allocations would keep failing.
    w16_FailLocalAllocation(-1);
    EXPECT_EQ(w16h_LiveLocalBlocks(), start_);
  }
  UINT start_ = 0;
};

TEST_F(LocalHeap, BlocksAreZeroedOnRequestAndFilledOtherwise) {
  HLOCAL zero = LocalAlloc(LPTR, 8), filled = LocalAlloc(LMEM_MOVEABLE, 8);
  ASSERT_NE(zero, 0);
  ASSERT_NE(filled, 0);
  EXPECT_NE(zero, filled);
  EXPECT_EQ(w16h_LiveLocalBlocks(), start_ + 2);
  auto *z = static_cast<unsigned char *>(LocalLock(zero));
  auto *f = static_cast<unsigned char *>(LocalLock(filled));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(z[i], 0);
    // Blocks not zeroed hold 0xA5 in each byte, so reading before writing gives a visible pattern.
    EXPECT_EQ(f[i], 0xA5);
  }
  EXPECT_EQ(LocalSize(zero), 8u);
  EXPECT_FALSE(LocalUnlock(zero));
  EXPECT_FALSE(LocalUnlock(zero)) << "no lock left to lower";
  EXPECT_EQ(LocalFree(zero), 0);
  // filled is still locked once; freeing it works all the same and answers 0.
  EXPECT_EQ(LocalFree(filled), 0);
}

TEST_F(LocalHeap, ResizingKeepsTheContentsAndALockedBlockGrowsOnlyWhenMovable) {
  HLOCAL h = LocalAlloc(LMEM_FIXED, 4);
  std::memcpy(LocalLock(h), "abc", 4);
  EXPECT_EQ(LocalReAlloc(h, 4096, LMEM_ZEROINIT), 0) << "locked and not movable";
  EXPECT_EQ(LocalSize(h), 4u);
  EXPECT_EQ(LocalReAlloc(h, 4096, LMEM_MOVEABLE | LMEM_ZEROINIT), h);
  // Growing may move the block, so its address is asked for again.
  auto *p = static_cast<char *>(LocalLock(h));
  EXPECT_STREQ(p, "abc");
  EXPECT_EQ(p[4095], 0);
  EXPECT_EQ(LocalReAlloc(h, 2, 0), h) << "shrinking never moves";
  EXPECT_EQ(LocalSize(h), 2u);
  EXPECT_EQ(LocalReAlloc(h, 0, LMEM_MOVEABLE), 0);
  LocalFree(h);
}

TEST_F(LocalHeap, HandlesThatNameNoBlockAreRefused) {
  HLOCAL h = LocalAlloc(LPTR, 1);
  LocalFree(h);
  // h has been freed, so it is refused like the others. LocalFree reports failure by answering the
  // handle itself.
  for (HLOCAL bad : {HLOCAL(0), HLOCAL(1), h, HLOCAL(0xFFFF)}) {
    EXPECT_EQ(LocalLock(bad), nullptr) << bad;
    EXPECT_EQ(LocalSize(bad), 0u) << bad;
    EXPECT_EQ(LocalFree(bad), bad) << bad;
    EXPECT_EQ(LocalReAlloc(bad, 4, LMEM_MOVEABLE), 0) << bad;
  }
  EXPECT_EQ(LocalAlloc(LPTR, 0), 0);
}

TEST_F(LocalHeap, TheBudgetFailsAllocationsAndGrowthUntilLifted) {
  HLOCAL h = LocalAlloc(LPTR, 4);
  // A budget of 1 lets one allocation through; after it new blocks and growth fail, while
  // shrinking still works.
  w16_FailLocalAllocation(1);
  HLOCAL one = LocalAlloc(LPTR, 4);
  EXPECT_NE(one, 0);
  EXPECT_EQ(LocalAlloc(LPTR, 4), 0);
  EXPECT_EQ(LocalReAlloc(h, 64, LMEM_MOVEABLE), 0);
  EXPECT_EQ(LocalReAlloc(h, 2, LMEM_MOVEABLE), h) << "shrinking needs no room";
  w16_FailLocalAllocation(-1);
  EXPECT_EQ(LocalReAlloc(h, 64, LMEM_MOVEABLE), h);
  EXPECT_TRUE(LocalInit(0, 0, 0x1000));
  LocalFree(one);
  LocalFree(h);
}

}  // namespace
