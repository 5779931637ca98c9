/*
 * Checks how arena pools align, grow, release and recycle memory. The tests build pools on the
 * stack, then compare the pool's own fields with the number and size of global heap blocks, which
 * shows whether an arena was really allocated or given back. Arenas freed by PR_FreeArenaPool go
 * to a list that pools share, so block counts are compared with one taken earlier in the same
 * test, and tests that fill the list end by emptying it with PR_ArenaFinish.
 */
#include "basert16/prarena.h"

#include <gtest/gtest.h>

#include <cstring>

#include "win16/memory.h"

namespace {

prword addr(const void *p) { return reinterpret_cast<prword>(p); }

// Bytes of the block behind an arena (its single rt_malloc, from the global
// heap since no host table is installed).
DWORD arenaBytes(const PRArena *a) { return GlobalSize(GlobalHandle(a)); }

// Counting starts at first.next because `first` is embedded in the pool and has no heap block of
// its own.
int chainLength(const PRArenaPool *pool) {
  int n = 0;
  for (const PRArena *a = pool->first.next; a != nullptr; a = a->next) n++;
  return n;
}

}  // namespace

// The mask is the alignment rounded up to a power of two, less one: 9 becomes 16 and gives 15.
// Zero is treated like 8. The embedded arena has no room, so the first request has to fetch a real
// one.
TEST(ArenaPool, AlignmentGivesTheMask) {
  const struct { uint16 alignment; prword mask; } cases[] = {
      {0, 7}, {1, 0}, {2, 1}, {3, 3}, {4, 3}, {5, 7}, {8, 7}, {9, 15}, {4096, 4095}};
  for (const auto &c : cases) {
    PRArenaPool pool;
    PR_InitArenaPool(&pool, "test", 1024, c.alignment);
    EXPECT_EQ(pool.mask, c.mask) << c.alignment;
    EXPECT_EQ(pool.current, &pool.first);
    EXPECT_EQ(pool.first.next, nullptr);
    EXPECT_EQ(pool.first.base, pool.first.limit);
    EXPECT_EQ(pool.first.avail, pool.first.limit);
    EXPECT_EQ(pool.first.base & c.mask, 0u);
    EXPECT_GE(pool.first.base, addr(&pool.current));
  }
}

TEST(ArenaPool, AllocationsBumpThroughArenas) {
  PRArenaPool pool;
  PR_InitArenaPool(&pool, "test", 1024, 8);
  auto *a = static_cast<char *>(PR_ArenaAllocate(&pool, 8));
  auto *b = static_cast<char *>(PR_ArenaAllocate(&pool, 8));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(b - a, 8);
  EXPECT_EQ(addr(a) & 7, 0u);
  PRArena *normal = pool.current;
  // Arena size, 7 bytes of slack so that the base can be moved up to an aligned address, and a
  // 16-byte header: 1047 in all.
  EXPECT_EQ(arenaBytes(normal), 1024u + 7 + 16);
  EXPECT_EQ(normal->base, addr(a));

  void *big = PR_ArenaAllocate(&pool, 2000);  // more than an arena holds
  ASSERT_NE(big, nullptr);
  EXPECT_NE(pool.current, normal);
  EXPECT_EQ(normal->next, pool.current);
  // An oversized request gets an arena cut to its own size instead of the pool's 1024.
  EXPECT_EQ(arenaBytes(pool.current), 2000u + 7 + 16);
  EXPECT_EQ(pool.current->avail, addr(big) + 2000);
  EXPECT_LE(pool.current->avail, pool.current->limit);
  PR_FinishArenaPool(&pool);
}

TEST(ArenaPool, RequestLimits) {
  PRArenaPool pool;
  PR_InitArenaPool(&pool, "test", 256, 8);
  // 65279 is the largest request accepted. The call sizes the arena from the number as given, not
  // rounded up to 65280.
  void *largest = PR_ArenaAllocate(&pool, 65279);
  ASSERT_NE(largest, nullptr);
  EXPECT_EQ(arenaBytes(pool.current), 65279u + 7 + 16);
  DWORD blocks = w16_GlobalBlockCount();
  EXPECT_EQ(PR_ArenaAllocate(&pool, 65280), nullptr);
  EXPECT_EQ(PR_ArenaAllocate(&pool, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(PR_ARENA_ALLOCATE(&pool, 0xFFFFFFFFu), nullptr);  // rounding wraps
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  PR_FinishArenaPool(&pool);

  // An arena whose size, alignment slack and header pass 16 bits can't be
  // had: null, rather than a short arena.
  PR_InitArenaPool(&pool, "wide", 65500, 256);
  // 65500 + 255 + 16 is 65771, past 65535. The failed request must leave the pool on its embedded
  // arena.
  EXPECT_EQ(PR_ArenaAllocate(&pool, 100), nullptr);
  EXPECT_EQ(pool.current, &pool.first);
  // `blocks` was counted while the first pool still held its large arena, which PR_FinishArenaPool
  // has since given back.
  EXPECT_EQ(w16_GlobalBlockCount(), blocks - 1);
}

TEST(ArenaPool, ReleaseToAMarkFreesLaterArenasAndEndsTheChain) {
  PRArenaPool pool;
  PR_InitArenaPool(&pool, "test", 64, 8);
  ASSERT_NE(PR_ArenaAllocate(&pool, 64), nullptr);
  PRArena *marked = pool.current;
  // Uses up what the alignment slack left over, so that the next request must open a new arena and
  // the mark falls exactly on the limit. A mark there still belongs to this arena.
  ASSERT_NE(PR_ArenaAllocate(&pool, marked->limit - marked->avail), nullptr);  // now full
  ASSERT_EQ(pool.current, marked);
  char *mark = PR_ARENA_MARK(&pool);
  ASSERT_EQ(addr(mark), marked->limit);
  DWORD blocks = w16_GlobalBlockCount();
  for (int i = 0; i < 3; i++) ASSERT_NE(PR_ArenaAllocate(&pool, 64), nullptr);
  // A 64-byte arena can't hold two of these requests, so each one adds a block.
  EXPECT_EQ(w16_GlobalBlockCount(), blocks + 3);
  EXPECT_EQ(chainLength(&pool), 4);

  PR_ArenaRelease(&pool, mark);
  // Release returns the blocks to the heap at once, unlike PR_FreeArenaPool, which keeps them on
  // the shared list.
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  EXPECT_EQ(pool.current, marked);
  EXPECT_EQ(marked->avail, addr(mark));
  EXPECT_EQ(marked->next, nullptr);  // no link to a freed arena stays
  EXPECT_EQ(chainLength(&pool), 1);
  // The pool goes on working from the kept arena.
  ASSERT_NE(PR_ArenaAllocate(&pool, 8), nullptr);
  EXPECT_EQ(marked->next, pool.current);
  PR_FinishArenaPool(&pool);
}

TEST(ArenaPool, ReleaseRoundsTheMarkAndIgnoresForeignMarks) {
  PRArenaPool pool;
  PR_InitArenaPool(&pool, "test", 256, 8);
  auto *a = static_cast<char *>(PR_ArenaAllocate(&pool, 16));
  ASSERT_NE(PR_ArenaAllocate(&pool, 300), nullptr);
  // The 300 bytes opened a second arena. Releasing to a + 3 drops it and rounds the mark up,
  // leaving 8 bytes in use.
  PR_ArenaRelease(&pool, a + 3);
  EXPECT_EQ(pool.current->avail, addr(a) + 8);
  EXPECT_EQ(pool.current->next, nullptr);

  prword before = pool.current->avail;
  char elsewhere[16];
  // This address lies in none of the pool's arenas, so nothing may move.
  PR_ArenaRelease(&pool, elsewhere);
  EXPECT_EQ(pool.current->avail, before);
  PR_FinishArenaPool(&pool);
}

TEST(ArenaPool, GrowCopiesIntoANewRoundedBlock) {
  PRArenaPool pool;
  PR_InitArenaPool(&pool, "test", 1024, 8);
  auto *old = static_cast<char *>(PR_ArenaAllocate(&pool, 10));
  std::memcpy(old, "0123456789", 10);
  // The call moves the block even though it is the last one; only PR_ARENA_GROW extends in place.
  auto *grown = static_cast<char *>(PR_ArenaGrow(&pool, old, 10, 6));
  ASSERT_NE(grown, nullptr);
  EXPECT_NE(grown, old);
  EXPECT_EQ(std::memcmp(grown, "0123456789", 10), 0);
  EXPECT_EQ(pool.current->avail, addr(grown) + 16);
  EXPECT_EQ(std::memcmp(old, "0123456789", 10), 0);  // the old block stays

  // Sums that reach 65280 once rounded fail instead of wrapping.
  DWORD blocks = w16_GlobalBlockCount();
  EXPECT_EQ(PR_ArenaGrow(&pool, old, 65000, 280), nullptr);
  EXPECT_EQ(PR_ArenaGrow(&pool, old, 65000, 275), nullptr);  // 65275 rounds to 65280
  // In 32 bits this sum would wrap to 2 and look like a tiny request.
  EXPECT_EQ(PR_ArenaGrow(&pool, old, 10, 0xFFFFFFF8u), nullptr);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  PR_FinishArenaPool(&pool);
}

TEST(ArenaPool, InlineRules) {
  PRArenaPool pool;
  PR_InitArenaPool(&pool, "test", 128, 8);
  EXPECT_EQ(PR_ArenaAlign(&pool, 13), 16u);
  auto *a = static_cast<char *>(PR_ARENA_ALLOCATE(&pool, 5));  // takes the call
  ASSERT_NE(a, nullptr);
  PRArena *arena = pool.current;
  EXPECT_EQ(arena->avail, addr(a) + 8);
  auto *b = static_cast<char *>(PR_ARENA_ALLOCATE(&pool, 3));  // inline bump
  EXPECT_EQ(b, a + 8);

  // Growing the last block stays in place; an earlier one moves.
  EXPECT_EQ(PR_ARENA_GROW(&pool, b, 3, 10), b);
  // The old size and the increment are rounded separately: 3 becomes 8 and 10 becomes 16, so the
  // block ends at 24, not at 13 rounded to 16.
  EXPECT_EQ(arena->avail, addr(b) + 24);
  std::memcpy(a, "abcde", 5);
  auto *moved = static_cast<char *>(PR_ARENA_GROW(&pool, a, 5, 4));
  EXPECT_NE(moved, a);
  EXPECT_EQ(std::memcmp(moved, "abcde", 5), 0);

  char *mark = PR_ARENA_MARK(&pool);
  ASSERT_NE(PR_ARENA_ALLOCATE(&pool, 32), nullptr);
  PR_ARENA_RELEASE(&pool, mark);  // inside the current arena
  EXPECT_EQ(arena->avail, addr(mark));
  ASSERT_NE(PR_ARENA_ALLOCATE(&pool, 200), nullptr);  // a new arena
  EXPECT_NE(pool.current, arena);
  PR_ARENA_RELEASE(&pool, mark);  // in an earlier arena: the call
  EXPECT_EQ(pool.current, arena);
  EXPECT_EQ(arena->next, nullptr);
  PR_FinishArenaPool(&pool);
}

TEST(ArenaPool, FreedArenasWaitOnTheSharedListUntilFinish) {
  PRArenaPool pool;
  PR_InitArenaPool(&pool, "test", 512, 8);
  ASSERT_NE(PR_ArenaAllocate(&pool, 400), nullptr);
  // Two requests of 400 don't fit one 512-byte arena, so the pool now owns two blocks.
  ASSERT_NE(PR_ArenaAllocate(&pool, 400), nullptr);
  DWORD blocks = w16_GlobalBlockCount();
  PR_FreeArenaPool(&pool);
  EXPECT_EQ(pool.current, &pool.first);
  EXPECT_EQ(pool.first.next, nullptr);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);  // kept on the free list
  ASSERT_NE(PR_ArenaAllocate(&pool, 8), nullptr);  // the pool is usable again
  PR_FinishArenaPool(&pool);
  PR_ArenaFinish();
  // The two arenas counted in `blocks` leave the heap only here, when the shared list is emptied.
  EXPECT_EQ(w16_GlobalBlockCount(), blocks - 2);
  PR_ArenaFinish();  // an empty list: nothing
}

TEST(ArenaPool, FreeArenasOfExactlyTheArenaSizeAreReused) {
  // With alignment 1 an arena's capacity is exactly the arena size.
  PRArenaPool first, second;
  PR_InitArenaPool(&first, "first", 100, 1);
  PR_InitArenaPool(&second, "second", 100, 1);
  ASSERT_NE(PR_ArenaAllocate(&first, 60), nullptr);
  PRArena *given = first.current;
  EXPECT_EQ(given->limit - given->base, 100u);
  PR_FreeArenaPool(&first);
  DWORD blocks = w16_GlobalBlockCount();
  // The 100-byte arena on the list can't hold 150, so a new block is made and the listed one stays
  // for later.
  ASSERT_NE(PR_ArenaAllocate(&second, 150), nullptr);  // too big for it
  EXPECT_NE(second.current, given);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks + 1);
  // The 150-byte arena is full, so this needs an arena of the standard size. The one `first` gave
  // up is taken from the list and the block count stays put.
  auto *p = static_cast<char *>(PR_ArenaAllocate(&second, 80));
  EXPECT_EQ(second.current, given);
  EXPECT_EQ(addr(p), given->base);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks + 1);
  PR_FinishArenaPool(&second);
  PR_FinishArenaPool(&first);
  PR_ArenaFinish();
}

TEST(ArenaPool, NullPoolIsRefusedQuietly) {
  EXPECT_EQ(PR_ArenaAllocate(nullptr, 8), nullptr);
  EXPECT_EQ(PR_ArenaGrow(nullptr, nullptr, 0, 8), nullptr);
  // For the calls without a result, the check is simply that they return.
  PR_ArenaRelease(nullptr, nullptr);
  PR_FreeArenaPool(nullptr);
  PR_FinishArenaPool(nullptr);
  PR_InitArenaPool(nullptr, "x", 8, 8);
  PR_CompactArenaPool(nullptr);
}
