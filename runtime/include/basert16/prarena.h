/*
 * prarena.h: arena pools.
 *
 * A pool hands out memory by bumping a free pointer through a chain of
 * arenas and takes it all back at once, to a mark or entirely.  The record
 * layouts and the inline rules below are shared with callers, which run the
 * common cases themselves: allocations come from `current`, always the last
 * arena of the chain; an arena's addresses are plain 32-bit words with
 * base <= avail <= limit.  The pool's `first` arena is only the chain's head
 * and has no storage.  Arenas given back by PR_FreeArenaPool wait on one
 * free list shared by every pool until PR_ArenaFinish.
 */
#ifndef BASERT16_PRARENA_H
#define BASERT16_PRARENA_H

#include <string.h>

#include "basert16/prtypes.h"

typedef struct PRArena PRArena;
struct PRArena {
  PRArena *next;   /* the next arena of the pool (or of the free list) */
  prword base;     /* first usable byte, aligned */
  prword limit;    /* one past the last usable byte */
  prword avail;    /* the next byte to hand out */
};

typedef struct PRArenaPool {
  PRArena first;      /* chain head, no storage: base = limit = avail */
  PRArena *current;   /* where allocations come from: the chain's last arena */
  uint16 arenasize;   /* usable size of a normal arena */
  prword mask;        /* alignment - 1, the alignment a power of two */
} PRArenaPool;

/* Requests of this size or more fail. */
#define PR_ARENA_MAX_REQUEST 65280u

/* alignment 0 means 8; others are rounded up to a power of two.  The name
 * is not kept. */
PR_PUBLIC_API(void) PR_InitArenaPool(PRArenaPool *pool, const char *name, uint16 arenasize,
                                     uint16 alignment);
/* `size` bytes exactly as given (round with PR_ArenaAlign first for an
 * aligned block), or null. */
PR_PUBLIC_API(void *) PR_ArenaAllocate(PRArenaPool *pool, uint32 size);
/* A new block of the rounded size + incr holding the old block's bytes, or
 * null.  The old block stays until the pool is released. */
PR_PUBLIC_API(void *) PR_ArenaGrow(PRArenaPool *pool, void *block, uint32 size, uint32 incr);
/* Gives back everything allocated after `mark` (an avail value read from
 * the current arena); a mark in no arena of the pool changes nothing. */
PR_PUBLIC_API(void) PR_ArenaRelease(PRArenaPool *pool, char *mark);
/* The pool's arenas go to the shared free list / are freed; the pool stays
 * usable. */
PR_PUBLIC_API(void) PR_FreeArenaPool(PRArenaPool *pool);
PR_PUBLIC_API(void) PR_FinishArenaPool(PRArenaPool *pool);
PR_PUBLIC_API(void) PR_CompactArenaPool(PRArenaPool *pool);
/* Frees every arena of the shared free list. */
PR_PUBLIC_API(void) PR_ArenaFinish(void);

/* The inline rules callers may apply instead of calling. */

/* n rounded up to the pool's alignment. */
static inline prword PR_ArenaAlign(const PRArenaPool *pool, prword n) {
  return (n + pool->mask) & ~pool->mask;
}

/* An aligned block of n bytes from the current arena, else the call. */
static inline void *PR_ARENA_ALLOCATE(PRArenaPool *pool, prword n) {
  PRArena *a = pool->current;
  prword size = PR_ArenaAlign(pool, n);
  if (size < n) return NULL; /* rounding wrapped: far beyond any request */
  if (a->avail + size >= a->avail && a->avail + size <= a->limit) {
    void *p = (void *)a->avail;
    a->avail += size;
    return p;
  }
  return PR_ArenaAllocate(pool, size);
}

/* Block p of `size` grown by incr: in place when it ends at the free pointer
 * and the arena has room, else the call. */
static inline void *PR_ARENA_GROW(PRArenaPool *pool, void *p, prword size, prword incr) {
  PRArena *a = pool->current;
  prword more = PR_ArenaAlign(pool, incr);
  if ((prword)p + PR_ArenaAlign(pool, size) == a->avail && more >= incr &&
      a->avail + more >= a->avail && a->avail + more <= a->limit) {
    a->avail += more;
    return p;
  }
  return PR_ArenaGrow(pool, p, size, incr);
}

/* The current free pointer, for PR_ARENA_RELEASE. */
static inline char *PR_ARENA_MARK(const PRArenaPool *pool) {
  return (char *)pool->current->avail;
}

/* Back to mark m: within the current arena by moving its free pointer to
 * m rounded up (at most the arena's end), else the call. */
static inline void PR_ARENA_RELEASE(PRArenaPool *pool, char *m) {
  PRArena *a = pool->current;
  prword mark = (prword)m;
  if (mark - (prword)a <= a->avail - (prword)a) {
    prword rounded = PR_ArenaAlign(pool, mark);
    a->avail = rounded > a->limit ? a->limit : rounded; /* the end may be unaligned */
    return;
  }
  PR_ArenaRelease(pool, m);
}

#endif
