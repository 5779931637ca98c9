// prarena.cpp: arena pools and the shared list of free arenas.
#include "basert16/prarena.h"

#include "basert16/prhost.h"
#include "basert16/prlog2.h"

namespace {

constexpr uint32 kMaxArenaBytes = 0xFFFF;  // what one rt_malloc can give

PRArena *g_freeArenas = nullptr;  // given back by PR_FreeArenaPool, any pool

// Room for n more bytes at a's free pointer, without wrapping.
bool hasRoom(const PRArena *a, uint32 n) {
  return a->avail + n >= a->avail && a->avail + n <= a->limit;
}

// The first aligned address after a's header.
prword firstByte(const PRArenaPool *pool, const PRArena *a) {
  return PR_ArenaAlign(pool, reinterpret_cast<prword>(a + 1));
}

// A free arena whose capacity is exactly the pool's arena size and that can
// hold n bytes with this pool's alignment; unlinked from the list.
PRArena *takeFreeArena(const PRArenaPool *pool, uint32 n) {
  for (PRArena **link = &g_freeArenas; *link != nullptr; link = &(*link)->next) {
    PRArena *a = *link;
    if (a->limit - a->base != pool->arenasize) continue;
    prword start = firstByte(pool, a);
    if (start > a->limit || a->limit - start < n) continue;
    *link = a->next;
    a->next = nullptr;
    return a;
  }
  return nullptr;
}

PRArena *newArena(const PRArenaPool *pool, uint32 n) {
  PRArena *a = takeFreeArena(pool, n);
  if (a == nullptr) {
    uint32 usable = n > pool->arenasize ? n : pool->arenasize;
    uint32 bytes = usable + pool->mask + sizeof(PRArena);
    if (bytes > kMaxArenaBytes) return nullptr;
    a = static_cast<PRArena *>(rt_malloc(bytes));
    if (a == nullptr) return nullptr;
    a->next = nullptr;
    a->limit = reinterpret_cast<prword>(a) + bytes;
  }
  a->base = a->avail = firstByte(pool, a);
  return a;
}

// The free pointer for a release to mark m of arena a: m rounded up, but
// never past the arena's end (a full arena's end need not be aligned).
prword releasePoint(const PRArenaPool *pool, const PRArena *a, prword m) {
  prword rounded = PR_ArenaAlign(pool, m);
  return rounded > a->limit ? a->limit : rounded;
}

void freeChain(PRArena *a) {
  while (a != nullptr) {
    PRArena *next = a->next;
    rt_free(a);
    a = next;
  }
}

}  // namespace

void PR_InitArenaPool(PRArenaPool *pool, const char *, uint16 arenasize, uint16 alignment) {
  if (pool == nullptr) return;
  uint32 align = alignment == 0 ? 8 : (1u << PR_CeilingLog2(alignment));
  pool->mask = align - 1;
  pool->arenasize = arenasize;
  pool->first.next = nullptr;
  prword start = PR_ArenaAlign(pool, reinterpret_cast<prword>(&pool->current));
  pool->first.base = pool->first.limit = pool->first.avail = start;
  pool->current = &pool->first;
}

void *PR_ArenaAllocate(PRArenaPool *pool, uint32 n) {
  if (pool == nullptr || n >= PR_ARENA_MAX_REQUEST) return nullptr;
  PRArena *a = pool->current;
  while (!hasRoom(a, n)) {
    if (a->next == nullptr) {
      PRArena *fresh = newArena(pool, n);
      if (fresh == nullptr) return nullptr;
      a->next = fresh;
    }
    a = a->next;
    pool->current = a;
  }
  void *p = reinterpret_cast<void *>(a->avail);
  a->avail += n;
  return p;
}

void *PR_ArenaGrow(PRArenaPool *pool, void *block, uint32 size, uint32 incr) {
  if (pool == nullptr) return nullptr;
  // Summed and rounded in 32 bits: a total of 65280 or more fails rather
  // than wrapping to a small block.
  uint64 total = (uint64{size} + incr + pool->mask) & ~uint64{pool->mask};
  if (total >= PR_ARENA_MAX_REQUEST) return nullptr;
  void *fresh = PR_ArenaAllocate(pool, static_cast<uint32>(total));
  if (fresh != nullptr && size > 0) memcpy(fresh, block, size);
  return fresh;
}

void PR_ArenaRelease(PRArenaPool *pool, char *mark) {
  if (pool == nullptr) return;
  auto m = reinterpret_cast<prword>(mark);
  for (PRArena *a = pool->first.next; a != nullptr; a = a->next) {
    auto start = reinterpret_cast<prword>(a);
    if (m - start <= a->avail - start) {
      a->avail = releasePoint(pool, a, m);
      freeChain(a->next);
      a->next = nullptr;  // the kept arena ends the chain again
      pool->current = a;
      return;
    }
  }
}

void PR_FreeArenaPool(PRArenaPool *pool) {
  if (pool == nullptr || pool->first.next == nullptr) return;
  PRArena *last = pool->first.next;
  while (last->next != nullptr) last = last->next;
  last->next = g_freeArenas;
  g_freeArenas = pool->first.next;
  pool->first.next = nullptr;
  pool->current = &pool->first;
}

void PR_FinishArenaPool(PRArenaPool *pool) {
  if (pool == nullptr) return;
  freeChain(pool->first.next);
  pool->first.next = nullptr;
  pool->current = &pool->first;
}

void PR_CompactArenaPool(PRArenaPool *) {}

void PR_ArenaFinish(void) {
  freeChain(g_freeArenas);
  g_freeArenas = nullptr;
}
