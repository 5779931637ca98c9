/*
 * prcmon.h: the monitor cache, a monitor for any address on demand.
 *
 * Entries live in a hash table keyed by the address while their use count
 * (enters not yet matched by exits, blocked enterers and waiters included)
 * is above zero; then they go, monitor and all, to a free list for reuse.
 * The table doubles (32, 64, 128 ... buckets, each growth adding as many
 * entries) when a new address finds fewer than 5 free entries, and never
 * shrinks.  The "monitor-cache-lock" guards it and is never held while a
 * caller blocks.
 */
#ifndef BASERT16_PRCMON_H
#define BASERT16_PRCMON_H

#include "basert16/prmon.h"

typedef struct PRCacheEntry {
  struct PRCacheEntry *next; /* in the bucket or in the free list */
  prword address;            /* the key */
  PRMonitor *monitor;        /* made with the entry, never destroyed */
  uint32 useCount;
} PRCacheEntry;

typedef struct PRMonitorCache {
  PRCacheEntry **buckets;
  uint32 size;               /* 2^k buckets */
  uint32 mask;
  intn log2;                 /* k */
  PRCacheEntry *freeList;
  uint32 freeCount;
  PRMonitor *lock;           /* "monitor-cache-lock" */
  prword lastAddress;        /* all bits set when none */
  PRCacheEntry **lastLink;   /* the link that points at the remembered entry */
  PRBool growing;
} PRMonitorCache;

/* The monitor of an address, bound while anyone uses it.  Enter: 0, or -1
 * when no cache entry can be had (heap exhausted).  Exit: what
 * PR_ExitMonitor answers, or -1 (nothing changes) when the caller does not
 * own the address's monitor.  Wait, Notify, NotifyAll: what the PR_ call
 * answers, or -1 when the address has no bound monitor. */
PR_PUBLIC_API(intn) PR_CEnterMonitor(void *address);
PR_PUBLIC_API(intn) PR_CExitMonitor(void *address);
PR_PUBLIC_API(intn) PR_CWait(void *address, int64 timeout);
PR_PUBLIC_API(intn) PR_CNotify(void *address);
PR_PUBLIC_API(intn) PR_CNotifyAll(void *address);

/* Binds the address's monitor and gives it to `owner` as if that thread
 * had entered it `count` times (each counted as a use): for a caller that
 * kept the lock by other means until someone else wanted it.  The monitor
 * must be free: 0, or -1 (nothing changed) when it is owned, the count is
 * not positive or no entry can be had.  Never blocks and never switches
 * (a switch it finds pending comes at the caller's next runtime call), so
 * the caller's own record of the lock can change with it. */
PR_PUBLIC_API(intn) PR_CEnterMonitorFor(void *address, PRThread *owner, intn count);

#endif
