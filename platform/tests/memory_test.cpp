/*
 * Exercises the global heap through its handles: allocating, locking, resizing, discarding and
 * freeing blocks, and the ways each of these fails. Memory is reached by locking a handle, and the
 * lock count decides whether a block may be moved or discarded. The size cap and the allocation
 * budget belong to the heap as a whole, so a test that sets one must lift it before it ends. Block
 * counts are compared with a count taken in the same test, not with fixed numbers.
 */
#include "win16/memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool allBytes(const void *p, size_t n, unsigned char value) {
  auto *b = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < n; i++)
    if (b[i] != value) return false;
  return true;
}

}  // namespace

TEST(GlobalHeap, AllocLockUnlockFreeRoundTrip) {
  DWORD before = w16_GlobalBlockCount();
  HGLOBAL h = GlobalAlloc(GHND, 100);
  ASSERT_GE(h, 0x20);
  EXPECT_EQ(GlobalSize(h), 100u);
  // Compared with the count at the start, so blocks that were live before do not matter.
  EXPECT_EQ(w16_GlobalBlockCount(), before + 1);

  auto *p = static_cast<char *>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(allBytes(p, 100, 0));
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalHandle(p + 99), h);   // any address inside the block
  EXPECT_EQ(GlobalHandle(p + 100), 0);  // one past is not
  // The result tells whether the block is still locked: two locks drop to one, which is true, then
  // to zero, which is false.
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));        // an unlocked block stays at 0
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);

  // GlobalFree returns 0 on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(w16_GlobalBlockCount(), before);
  EXPECT_EQ(GlobalFree(h), h);          // no longer a block
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalHandle(p), 0);
}

TEST(GlobalHeap, ZeroInitOnlyWhenAsked) {
  HGLOBAL plain = GlobalAlloc(GMEM_MOVEABLE, 64);
  void *p = GlobalLock(plain);
  // Holds only if new memory is filled with something other than zeros; 64 bytes that merely
  // happened to be zero would fail here.
  EXPECT_FALSE(allBytes(p, 64, 0));
  GlobalUnlock(plain);
  // Only the growth is cleared: bytes 64 to 127 are zero, while the first 64 keep their old
  // contents.
  ASSERT_EQ(GlobalReAlloc(plain, 128, GMEM_MOVEABLE | GMEM_ZEROINIT), plain);
  auto *q = static_cast<unsigned char *>(GlobalLock(plain));
  EXPECT_TRUE(allBytes(q + 64, 64, 0));
  EXPECT_FALSE(allBytes(q, 64, 0));
  GlobalFree(plain);
}

TEST(GlobalHeap, ReAllocKeepsContentsAndRespectsLocks) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  auto *p = static_cast<char *>(GlobalLock(h));
  std::strcpy(p, "keep me");
  // Locked and not moveable: growing fails, shrinking works in place.
  EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_ZEROINIT), 0);
  EXPECT_EQ(GlobalSize(h), 16u);
  EXPECT_EQ(GlobalReAlloc(h, 12, 0), h);
  EXPECT_EQ(GlobalSize(h), 12u);
  // With GMEM_MOVEABLE even a locked block may grow. Its address can change, so the block is
  // locked again and the old pointer is not used.
  ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE), h);
  auto *moved = static_cast<char *>(GlobalLock(h));
  EXPECT_STREQ(moved, "keep me");
  EXPECT_EQ(GlobalHandle(moved + 4000), h);
  GlobalFree(h);
}

TEST(GlobalHeap, SizeLimitsAndHeapCap) {
  const struct { DWORD size; bool ok; } cases[] = {
      {0, false}, {1, true}, {W16_GLOBAL_MAX_BLOCK + 1, false}, {0xFFFFFFFFu, false}};
  for (const auto &c : cases) {
    HGLOBAL h = GlobalAlloc(GHND, c.size);
    EXPECT_EQ(h != 0, c.ok) << c.size;
    if (h != 0) GlobalFree(h);
  }
  // The cap covers all blocks together: 600 + 600 exceeds 1000. A resize counts the new size in
  // place of the old, so 1001 fails and exactly 1000 fits.
  w16_SetGlobalHeapLimit(1000);
  HGLOBAL a = GlobalAlloc(GHND, 600);
  ASSERT_NE(a, 0);
  EXPECT_EQ(GlobalAlloc(GHND, 600), 0);
  EXPECT_EQ(GlobalReAlloc(a, 1001, GMEM_MOVEABLE), 0);
  EXPECT_EQ(GlobalSize(a), 600u);
  EXPECT_EQ(GlobalReAlloc(a, 1000, GMEM_MOVEABLE), a);
  GlobalFree(a);
  w16_SetGlobalHeapLimit(0);
}

// The allocation budget counts new blocks and growth; shrinking and freeing
// stay possible once it is spent, and a negative count lifts it.
TEST(GlobalHeap, AnAllocationBudgetFailsEveryAllocationAfterIt) {
  // The allocation and the growth to 32 bytes spend the two, so the next of either kind fails and
  // leaves the block at 32.
  w16_SetGlobalAllocBudget(2);
  HGLOBAL a = GlobalAlloc(GHND, 16);
  ASSERT_NE(a, 0);
  EXPECT_EQ(GlobalReAlloc(a, 32, GMEM_MOVEABLE), a);
  EXPECT_EQ(GlobalAlloc(GHND, 16), 0);
  EXPECT_EQ(GlobalReAlloc(a, 64, GMEM_MOVEABLE), 0);
  EXPECT_EQ(GlobalSize(a), 32u);
  EXPECT_EQ(GlobalReAlloc(a, 8, GMEM_MOVEABLE), a);
  EXPECT_EQ(GlobalFree(a), 0);
  // Zero means no allocation at all here, unlike the heap limit, where zero ends the cap.
  w16_SetGlobalAllocBudget(0);
  EXPECT_EQ(GlobalAlloc(GHND, 1), 0);
  w16_SetGlobalAllocBudget(-1);
  HGLOBAL b = GlobalAlloc(GHND, 1);
  EXPECT_NE(b, 0);
  GlobalFree(b);
}

TEST(GlobalHeap, BadHandlesFailQuietly) {
  // Handles start at 0x20, so the first three are below the range; the last lies in it but names
  // no block.
  for (HGLOBAL h : {HGLOBAL{0}, HGLOBAL{5}, HGLOBAL{0x1F}, HGLOBAL{0xFFFF}}) {
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalFlags(h), 0u);
  }
  EXPECT_EQ(GlobalHandle(nullptr), 0);
  int local = 0;
  EXPECT_EQ(GlobalHandle(&local), 0);
}

TEST(GlobalHeap, FreedHandlesAreReused) {
  HGLOBAL a = GlobalAlloc(GHND, 8);
  HGLOBAL b = GlobalAlloc(GHND, 8);
  EXPECT_NE(a, b);
  GlobalFree(a);
  HGLOBAL c = GlobalAlloc(GHND, 8);
  // A freed number is given out again, so a stale handle may come to name a different block.
  EXPECT_EQ(c, a);
  GlobalFree(b);
  GlobalFree(c);
}

TEST(GlobalHeap, DiscardedBlocksKeepTheirHandlesUntilReallocated) {
  HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 256);
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 16);
  DWORD live = w16_GlobalBlockCount();
  // A locked block stays; the fixed one cannot be discarded at all.
  void *p = GlobalLock(movable);
  EXPECT_EQ(GlobalDiscard(movable), 0);
  // The result is the number of blocks discarded, here none because the only candidate is locked.
  EXPECT_EQ(w16_DiscardGlobalBlocks(), 0u);
  GlobalUnlock(movable);
  EXPECT_EQ(GlobalDiscard(fixed), 0);
  EXPECT_EQ(GlobalSize(fixed), 16u);

  EXPECT_EQ(GlobalDiscard(movable), movable);
  EXPECT_EQ(GlobalFlags(movable), static_cast<UINT>(GMEM_DISCARDED | GMEM_DISCARDABLE));
  EXPECT_EQ(GlobalSize(movable), 0u);
  EXPECT_EQ(GlobalLock(movable), nullptr);
  EXPECT_EQ(GlobalFlags(movable) & GMEM_LOCKCOUNT, 0u);  // the failed lock counts nothing
  EXPECT_EQ(GlobalHandle(p), 0);
  EXPECT_EQ(w16_GlobalBlockCount(), live);  // the handle lives on

  // Reallocating gives the same handle new memory and clears GMEM_DISCARDED. The block stays
  // discardable although the call does not pass that flag.
  ASSERT_EQ(GlobalReAlloc(movable, 64, GMEM_MOVEABLE | GMEM_ZEROINIT), movable);
  EXPECT_EQ(GlobalFlags(movable), static_cast<UINT>(GMEM_DISCARDABLE));
  auto *q = static_cast<unsigned char *>(GlobalLock(movable));
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(allBytes(q, 64, 0));
  GlobalUnlock(movable);
  // Discarded again, it is freed as any block.
  EXPECT_EQ(w16_DiscardGlobalBlocks(), 1u);
  EXPECT_EQ(GlobalFree(movable), 0);
  EXPECT_EQ(GlobalFlags(movable), 0u);
  EXPECT_EQ(GlobalFree(fixed), 0);
  EXPECT_EQ(w16_GlobalBlockCount(), live - 2);
}

TEST(GlobalHeap, AFullHeapDiscardsUnlockedDiscardableBlocksOldestFirst) {
  w16_SetGlobalHeapLimit(1000);
  HGLOBAL older = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 300);
  HGLOBAL newer = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 300);
  HGLOBAL kept = GlobalAlloc(GMEM_MOVEABLE, 300);
  ASSERT_NE(older, 0);
  ASSERT_NE(newer, 0);
  ASSERT_NE(kept, 0);
  // 900 bytes are in use and 200 more would make 1100. Discarding the older block brings this to
  // 800, so the newer one can stay.
  HGLOBAL more = GlobalAlloc(GMEM_MOVEABLE, 200);
  ASSERT_NE(more, 0);
  EXPECT_NE(GlobalFlags(older) & GMEM_DISCARDED, 0u);
  EXPECT_EQ(GlobalSize(newer), 300u);
  // A locked discardable block is kept, so a block that needs its room fails.
  GlobalLock(newer);
  // 800 + 400 is too much; giving up the 300 of the newer block would have made it fit, but its
  // lock forbids that.
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 400), 0);
  EXPECT_EQ(GlobalSize(newer), 300u);
  GlobalUnlock(newer);
  // A block growing is never the one discarded to make room for itself.
  EXPECT_EQ(GlobalReAlloc(newer, 600, GMEM_MOVEABLE), 0);
  EXPECT_EQ(GlobalSize(newer), 300u);
  // Restoring the discarded one makes room by discarding the other.
  EXPECT_EQ(GlobalReAlloc(older, 300, GMEM_MOVEABLE), older);
  EXPECT_EQ(GlobalSize(older), 300u);
  EXPECT_NE(GlobalFlags(newer) & GMEM_DISCARDED, 0u);
  // Freeing works alike for the discarded block and the live ones.
  for (HGLOBAL h : {older, newer, kept, more}) EXPECT_EQ(GlobalFree(h), 0);
  w16_SetGlobalHeapLimit(0);
}
