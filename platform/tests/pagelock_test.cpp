// Page locks: counted per block, gone with the block, 0 for what is no block.
#include <gtest/gtest.h>

#include "win16/memory.h"
#include "win16/pagelock.h"

namespace {

TEST(PageLock, LocksAreCountedPerBlockAndGoWithIt) {
  HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 100), b = GlobalAlloc(GMEM_FIXED, 10);
  // The result is the block's count after the call, so the second lock of the same block gives 2.
  EXPECT_EQ(GlobalPageLock(a), 1u);
  EXPECT_EQ(GlobalPageLock(a), 2u);
  EXPECT_EQ(GlobalPageLock(b), 1u);
  // The total over all blocks: two for a and one for b.
  EXPECT_EQ(w16_PageLocksHeld(), 3u);
  EXPECT_EQ(GlobalPageUnlock(a), 1u);
  EXPECT_EQ(w16_PageLockCount(a), 1u);
  EXPECT_EQ(GlobalPageUnlock(b), 0u);
  EXPECT_EQ(GlobalPageUnlock(b), 0u) << "an unlocked block stays at 0";
  // Freed on purpose with one lock still held, from two locks and one unlock; the checks below
  // show where that lock went.
  GlobalFree(a);
  HGLOBAL again = GlobalAlloc(GMEM_MOVEABLE, 100);
  EXPECT_EQ(w16_PageLockCount(again), 0u) << "a handle given out again starts unlocked";
  EXPECT_EQ(w16_PageLocksHeld(), 0u) << "a freed block's locks went with it";
  EXPECT_EQ(GlobalPageLock(0), 0u);
  EXPECT_EQ(GlobalPageLock(0x7777), 0u);
  EXPECT_EQ(GlobalPageUnlock(0x7777), 0u);
  GlobalFree(again);
  GlobalFree(b);
}

}  // namespace
