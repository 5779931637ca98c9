/*
 * Exercises monitors that are reached through an object's address instead of a PRMonitor pointer.
 * Entering an address binds a cache entry to it, each further enter adds a use, and the exit that
 * takes off the last use puts the entry back on the free list. The test bodies run inside
 * RunRuntime and look straight into _pr_mcache, so they depend on starting with a cache of 32 free
 * entries. Where a second thread is needed it is spawned at priority 12, and the checks after
 * Spawn count on it having already run until it blocked or ended.
 */
#include "basert16/prcmon.h"
#include "kernel_fixture.h"

#include <gtest/gtest.h>
#include "printernal.h"

using kt::Note;
using kt::RunRuntime;
using kt::Spawn;
using kt::Trace;
using Lines = std::vector<std::string>;

namespace {
// Aligned so object(0) and object(32) share the address bits above 10,
// whatever else the test program links.
alignas(1024) char g_objects[4096];
// Neighbouring indexes lie four bytes apart, and an index has to stay below 1024 to remain inside
// the array.
void *object(int i) { return &g_objects[i * 4]; }
}  // namespace

TEST(MonitorCache, EntriesAreBoundFromFirstEnterToLastExitThenRecycled) {
  RunRuntime([] {
    EXPECT_EQ(_pr_mcache.size, 32u);
    EXPECT_EQ(_pr_mcache.freeCount, 32u);
    EXPECT_EQ(PR_CEnterMonitor(object(1)), 0);
    EXPECT_EQ(PR_CEnterMonitor(object(1)), 0);
    // The second enter found the entry already bound, so two enters cost one entry: 32 - 1 = 31.
    EXPECT_EQ(_pr_mcache.freeCount, 31u);
    PRCacheEntry *e = _pr_mcache.buckets[_PR_MonitorCacheBucket(reinterpret_cast<prword>(object(1)))];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->useCount, 2u);
    EXPECT_STREQ(e->monitor->name, "mc-                 ");
    EXPECT_EQ(PR_CExitMonitor(object(1)), 0);
    EXPECT_EQ(PR_CExitMonitor(object(1)), 0);
    EXPECT_EQ(_pr_mcache.freeCount, 32u);
    EXPECT_EQ(_pr_mcache.freeList, e) << "the entry is reused first";
    // The binding ended when the use count reached 0, so a third exit finds no entry for the
    // address.
    EXPECT_EQ(PR_CExitMonitor(object(1)), -1);
    EXPECT_EQ(PR_CNotify(object(2)), -1) << "never entered";
    EXPECT_EQ(PR_CNotifyAll(object(2)), -1);
    EXPECT_EQ(PR_CWait(object(2), 0), -1);
  });
}

TEST(MonitorCache, GrowsWhenFewerThanFiveEntriesAreFree) {
  RunRuntime([] {
    for (int i = 0; i < 28; ++i) PR_CEnterMonitor(object(i));
    EXPECT_EQ(_pr_mcache.size, 32u);
    EXPECT_EQ(_pr_mcache.freeCount, 4u);
    // Having 4 entries free does not grow the cache by itself; the next enter does. It adds 64
    // entries and uses one: 4 + 64 - 1 = 67, which is 96 - 29.
    PR_CEnterMonitor(object(28));
    EXPECT_EQ(_pr_mcache.size, 64u);
    EXPECT_EQ(_pr_mcache.log2, 6);
    EXPECT_EQ(_pr_mcache.freeCount, 96u - 29u);
    // Entries bound while there were 32 buckets must still be found now that there are 64.
    for (int i = 0; i <= 28; ++i) EXPECT_EQ(PR_CExitMonitor(object(i)), 0) << i;
    EXPECT_EQ(_pr_mcache.freeCount, 96u);
  });
}

TEST(MonitorCache, AddressesOfOneBucketShareAChainNewestFirst) {
  RunRuntime([] {
    // With 32 buckets only five bits of each shifted address count.
    prword a = reinterpret_cast<prword>(object(0));
    prword b = a + 32 * 4;  // (b >> 2) differs by 32, which the mask drops
    ASSERT_EQ(_PR_MonitorCacheBucket(a), _PR_MonitorCacheBucket(b));
    PR_CEnterMonitor(reinterpret_cast<void *>(a));
    PR_CEnterMonitor(reinterpret_cast<void *>(b));
    PRCacheEntry *head = _pr_mcache.buckets[_PR_MonitorCacheBucket(a)];
    EXPECT_EQ(head->address, b);
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(head->next->address, a);
    // This takes out the tail of the chain, so the head must stay bound and merely lose its
    // successor.
    EXPECT_EQ(PR_CExitMonitor(reinterpret_cast<void *>(a)), 0);
    EXPECT_EQ(head->next, nullptr);
    EXPECT_EQ(PR_CExitMonitor(reinterpret_cast<void *>(b)), 0);
    EXPECT_EQ(_pr_mcache.buckets[_PR_MonitorCacheBucket(a)], nullptr);
  });
}

TEST(MonitorCache, ExitByANonOwnerLeavesTheEntryBoundToItsOwner) {
  RunRuntime([] {
    PR_CEnterMonitor(object(3));
    Spawn("stranger", 12, [] { EXPECT_EQ(PR_CExitMonitor(object(3)), -1); });
    PRCacheEntry *e = _pr_mcache.buckets[_PR_MonitorCacheBucket(reinterpret_cast<prword>(object(3)))];
    EXPECT_EQ(e->useCount, 1u);
    EXPECT_EQ(PR_CExitMonitor(object(3)), 0);
    // The entry can still be read after its last exit because it goes to the free list.
    EXPECT_EQ(e->useCount, 0u);
  });
}

TEST(MonitorCache, WaitAndNotifyMeetOnTheAddress) {
  RunRuntime([] {
    Spawn("waiter", 12, [] {
      PR_CEnterMonitor(object(5));
      // Waiting gives up the monitor, which lets the main thread enter it, but the use stays
      // counted so that the notifier finds the same entry.
      PR_CWait(object(5), kt::kForever);
      Note("waiter notified");
      PR_CExitMonitor(object(5));
    });
    PRCacheEntry *e = _pr_mcache.buckets[_PR_MonitorCacheBucket(reinterpret_cast<prword>(object(5)))];
    EXPECT_EQ(e->useCount, 1u) << "a waiter keeps its enter counted";
    PR_CEnterMonitor(object(5));
    EXPECT_EQ(PR_CNotify(object(5)), 0);
    PR_CExitMonitor(object(5));
    kt::Settle(10);
    EXPECT_EQ(_pr_mcache.freeCount, 32u);
  });
  EXPECT_EQ(Trace(), (Lines{"waiter notified"}));
}

// A lock kept outside the cache is handed to it for its holder: the holder
// owns the cached monitor with its count (every entry a use), a waiting
// enterer gets it after the holder's last exit, and an owned monitor or a
// count below one is refused.
TEST(MonitorCache, AMonitorIsGivenToItsHolderWithTheHoldersCount) {
  RunRuntime([] {
    PRThread *me = PR_CurrentThread();
    EXPECT_EQ(PR_CEnterMonitorFor(object(3), me, 0), -1);
    EXPECT_EQ(PR_CEnterMonitorFor(object(3), nullptr, 1), -1);
    EXPECT_EQ(_pr_mcache.freeCount, 32u) << "nothing bound by a refusal";
    ASSERT_EQ(PR_CEnterMonitorFor(object(3), me, 2), 0);
    PRCacheEntry *e = _pr_mcache.buckets[_PR_MonitorCacheBucket(reinterpret_cast<prword>(object(3)))];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->useCount, 2u);
    EXPECT_EQ(e->monitor->owner, me);
    EXPECT_EQ(e->monitor->entryCount, 2);
    Spawn("other", 12, [] {
      PRThread *self = PR_CurrentThread();
      EXPECT_EQ(PR_CEnterMonitorFor(object(3), self, 1), -1) << "owned: refused";
      PR_CEnterMonitor(object(3));
      Note("other owns it");
      PR_CExitMonitor(object(3));
    });
    EXPECT_EQ(e->useCount, 3u) << "the waiting enterer's use";
    // The count handed over was 2, so this exit leaves one entry held and the other thread stays
    // blocked.
    EXPECT_EQ(PR_CExitMonitor(object(3)), 0);
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(PR_CExitMonitor(object(3)), 0);
    EXPECT_EQ(Trace(), Lines{"other owns it"});
    EXPECT_EQ(_pr_mcache.freeCount, 32u) << "every use counted off";
  });
}
