// prcmon.cpp: the monitor cache.
#include "basert16/prcmon.h"
#include "prkernel.h"
#include "printernal.h"

using namespace prk;

PRMonitorCache _pr_mcache;

namespace {

constexpr intn kInitialLog2 = 5;
constexpr uint32 kLowWater = 5;  // fewer free entries than this: grow
constexpr prword kNoAddress = ~prword{0};
const char kEntryMonitorName[] = "mc-                 ";  // "mc-" and 17 spaces

PRMonitorCache &mc() { return _pr_mcache; }

uint32 bucketOf(prword a) {
  return (static_cast<uint16>(a >> 2) ^ static_cast<uint16>(a >> 10)) & mc().mask;
}

// Adds 2^log2 entries and moves the table to 2^log2 buckets.
intn grow(intn log2) {
  uint32 n = uint32{1} << log2;
  auto *entries = static_cast<PRCacheEntry *>(allocZeroed(n * sizeof(PRCacheEntry)));
  if (entries == nullptr) return -1;
  uint32 made = 0;
  for (; made < n; ++made) {
    entries[made].monitor = PR_NewNamedMonitor(kEntryMonitorName);
    if (entries[made].monitor == nullptr) break;
  }
  if (made == 0) {
    release(entries);
    return -1;
  }
  // Fewer made than asked: the entries stay in their block, its tail unused.
  for (uint32 i = 0; i < made; ++i) entries[i].next = i + 1 < made ? &entries[i + 1] : mc().freeList;
  mc().freeList = entries;
  mc().freeCount += made;

  auto **buckets = static_cast<PRCacheEntry **>(allocZeroed(n * sizeof(PRCacheEntry *)));
  if (buckets == nullptr) return 0;  // the old buckets serve on
  PRCacheEntry **old = mc().buckets;
  uint32 oldSize = mc().size;
  mc().buckets = buckets;
  mc().size = n;
  mc().mask = n - 1;
  for (uint32 i = 0; i < oldSize; ++i) {
    for (PRCacheEntry *e = old[i]; e != nullptr;) {
      PRCacheEntry *next = e->next;
      PRCacheEntry **head = &buckets[bucketOf(e->address)];
      e->next = *head;
      *head = e;
      e = next;
    }
  }
  release(old);
  mc().log2 = log2;
  mc().lastAddress = kNoAddress;
  return 0;
}

void countedUse(PRCacheEntry *e) {
  ++e->useCount;
  e->monitor->pendingNotifications = 0;
}

// The entry of an address, made when there is none; null when the cache
// can't grow.  Runs under the cache lock.
PRCacheEntry *entryForEnter(prword a) {
  if (a == mc().lastAddress) {
    PRCacheEntry *e = *mc().lastLink;
    countedUse(e);
    return e;
  }
  mc().lastAddress = a;
  PRCacheEntry **link = &mc().buckets[bucketOf(a)];
  for (; *link != nullptr; link = &(*link)->next) {
    if ((*link)->address == a) {
      countedUse(*link);
      mc().lastLink = link;
      return *link;
    }
  }
  if (mc().freeCount < kLowWater && !mc().growing) {
    mc().growing = PR_TRUE;
    intn r = grow(static_cast<intn>(mc().log2 + 1));
    mc().growing = PR_FALSE;
    if (r < 0) {
      mc().lastAddress = kNoAddress;  // nothing is remembered for a failed enter
      return nullptr;
    }
  }
  PRCacheEntry *e = mc().freeList;
  if (e == nullptr) {
    mc().lastAddress = kNoAddress;
    return nullptr;
  }
  mc().freeList = e->next;
  --mc().freeCount;
  e->address = a;
  link = &mc().buckets[bucketOf(a)];
  e->next = *link;
  *link = e;
  e->useCount = 0;
  countedUse(e);
  mc().lastLink = link;
  return e;
}

// The entry of an address that has one; null otherwise.  Under the cache lock.
PRCacheEntry *entryForUse(prword a) {
  if (a == mc().lastAddress) return *mc().lastLink;
  for (PRCacheEntry **link = &mc().buckets[bucketOf(a)]; *link != nullptr; link = &(*link)->next) {
    if ((*link)->address == a && (*link)->useCount > 0) {
      mc().lastAddress = a;
      mc().lastLink = link;
      return *link;
    }
  }
  mc().lastAddress = kNoAddress;
  return nullptr;
}

prword key(void *address) { return static_cast<prword>(reinterpret_cast<uintptr_t>(address)); }

// Counts one use off; the entry of the last goes back to the free list.
// Under the cache lock.
void releaseUse(PRCacheEntry *e) {
  if (--e->useCount != 0) return;
  // Find the link again: a hand-off before this may have let other
  // threads change the bucket.
  PRCacheEntry **link = &mc().buckets[bucketOf(e->address)];
  while (*link != e) link = &(*link)->next;
  *link = e->next;
  mc().lastAddress = kNoAddress;
  e->next = mc().freeList;
  mc().freeList = e;
  ++mc().freeCount;
}

PRMonitor *monitorForUse(void *address) {
  PR_EnterMonitor(mc().lock);
  PRCacheEntry *e = entryForUse(key(address));
  PRMonitor *mon = e != nullptr ? e->monitor : nullptr;
  PR_ExitMonitor(mc().lock);
  return mon;
}

}  // namespace

intn _PR_InitMonitorCache(void) {
  mc() = PRMonitorCache{};
  mc().lastAddress = kNoAddress;
  mc().lock = PR_NewNamedMonitor("monitor-cache-lock");
  if (mc().lock == nullptr) return -1;
  return grow(kInitialLog2);
}

uint32 _PR_MonitorCacheBucket(prword address) { return bucketOf(address); }

PRMonitor *_PR_CEnterMonitorGet(void *address) {
  PR_EnterMonitor(mc().lock);
  PRCacheEntry *e = entryForEnter(key(address));
  PRMonitor *mon = e != nullptr ? e->monitor : nullptr;
  PR_ExitMonitor(mc().lock);
  if (mon != nullptr) PR_EnterMonitor(mon);  // never with the cache lock held
  return mon;
}

intn PR_CEnterMonitor(void *address) { return _PR_CEnterMonitorGet(address) != nullptr ? 0 : -1; }

// The whole call runs with switching held off and leaves it off as it
// found it without running interrupts or a pending switch (the next
// runtime call that turns switching on does): the caller's own record of
// the lock changes after the call, and no other thread may run between.
// The cache lock is not taken: with nothing else running the cache cannot
// change, and a thread that holds the lock was switched away only where
// the cache is whole (a monitor's hand-off, a new entry's monitor).
intn PR_CEnterMonitorFor(void *address, PRThread *owner, intn count) {
  if (owner == nullptr || count <= 0) return -1;
  const intn prev = _PR_IntsOff();
  PRCacheEntry *e = entryForEnter(key(address));
  intn result = -1;
  if (e != nullptr) {
    if (_PR_GiveMonitor(e->monitor, owner, static_cast<int16>(count))) {
      e->useCount += static_cast<uint32>(count) - 1;
      result = 0;
    } else {
      releaseUse(e);
    }
  }
  k().intsOff = prev;
  return result;
}

intn PR_CExitMonitor(void *address) {
  PR_EnterMonitor(mc().lock);
  PRCacheEntry *e = entryForUse(key(address));
  // A caller that does not own the monitor changes nothing: its use is not
  // counted off, so the entry stays bound for the owner.
  if (e == nullptr || !PR_InMonitor(e->monitor)) {
    PR_ExitMonitor(mc().lock);
    return -1;
  }
  intn result = PR_ExitMonitor(e->monitor);
  releaseUse(e);
  PR_ExitMonitor(mc().lock);
  return result;
}

intn PR_CWait(void *address, int64 timeout) {
  PRMonitor *mon = monitorForUse(address);
  return mon != nullptr ? PR_Wait(mon, timeout) : static_cast<intn>(-1);
}

intn PR_CNotify(void *address) {
  PRMonitor *mon = monitorForUse(address);
  return mon != nullptr ? PR_Notify(mon) : static_cast<intn>(-1);
}

intn PR_CNotifyAll(void *address) {
  PRMonitor *mon = monitorForUse(address);
  return mon != nullptr ? PR_NotifyAll(mon) : static_cast<intn>(-1);
}
