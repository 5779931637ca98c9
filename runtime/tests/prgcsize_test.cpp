// The collected heap at real sizes: blocks past the header's size field,
// more segments than the old table held, the heap limit and the growth
// that keeps pace with a large heap.
#include "basert16/prgc.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "gc_fixture.h"

using gct::Node;
using gct::T;

namespace {

PRGCInfo *info() { return PR_GetGCInfo(); }

void *refAt(uint32 i) { return static_cast<Node *>(gct::Roots()[0])->refs[i]; }

std::string heapDump() {
  char *text = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&text, &size);
  PR_DumpGCHeap(stream, PR_FALSE);
  fclose(stream);
  std::string out(text, size);
  free(text);
  return out;
}

// 5 MB: past the 22-bit size field of a header.
constexpr uint32 kHugeBytes = 5u << 20;

TEST(GCHugeBlock, ABlockPastTheSizeFieldLivesWholeAndDiesWhole) {
  gct::RunGC([] {
    static uint32 heap;
    heap = info()->heapBytes;
    gct::InCallee([] {
      auto *p = static_cast<unsigned char *>(PR_AllocMemory(kHugeBytes, T().leaf, 1));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(gct::BlockSize(p), 0u);  // past the size field: to the segment's end
      gct::Roots()[0] = p;
      EXPECT_EQ(info()->heapBytes - heap, kHugeBytes + 4);
      EXPECT_EQ(p[0], 0);
      EXPECT_EQ(p[kHugeBytes - 1], 0);
      p[kHugeBytes - 1] = 7;
      EXPECT_TRUE(PR_GC_In_Heap(p + kHugeBytes - 1));
      // An interior pointer far from the header still names the object.
      EXPECT_EQ(PR_SetObjectHeader(p + kHugeBytes - 1, 2), 0);
      EXPECT_EQ(PR_GetObjectHeader(p), 2);
    });
    gct::Collect();
    EXPECT_TRUE(gct::Freed().empty());
    gct::InCallee([] {
      EXPECT_EQ(static_cast<unsigned char *>(gct::Roots()[0])[kHugeBytes - 1], 7);
      EXPECT_TRUE(gct::Balanced());
      std::string dump = heapDump();
      EXPECT_NE(dump.find(": 0x500004 "), std::string::npos) << dump;
      EXPECT_EQ(dump.find("OVERRUN"), std::string::npos) << dump;
    });
    gct::Roots()[0] = nullptr;
    gct::Collect();
    // A stray stack word may keep it (see the segment table's test); dead,
    // its whole segment leaves the heap.
    EXPECT_LE(gct::Freed().size(), 1u);
    EXPECT_EQ(info()->heapBytes, heap + (gct::Freed().empty() ? kHugeBytes + 4 : 0));
    EXPECT_TRUE(gct::Balanced());
  });
}

TEST(GCHugeBlock, DoubleAlignedHugeBlocksKeepTheirAlignment) {
  gct::RunGC([] {
    gct::InCallee([] {
      for (int i = 0; i < 3; ++i) {
        void *p = PR_AllocSimpleMemory(kHugeBytes + 4 * static_cast<uint32>(i), T().leaf);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((reinterpret_cast<uintptr_t>(p) - 4) % 8, 0u);
        gct::Roots()[i] = p;
      }
    });
    gct::Collect();
    EXPECT_TRUE(gct::Freed().empty());
    EXPECT_TRUE(gct::Balanced());
  });
}

// 1,000 own blocks of 20,000 bytes, more than the 400 segments the table
// once held: each stays findable from any of its addresses, also after
// every other one died and the table closed up.
constexpr uint32 kCount = 1000, kBytes = 20000;
constexpr uint32 kStrayAllowance = 8;

TEST(GCSegments, ATableOfAThousandSegmentsFindsEveryBlock) {
  gct::RunGC([] {
    gct::InCallee([] {
      Node *table = gct::NewNode(kCount);
      ASSERT_NE(table, nullptr);
      gct::Roots()[0] = table;
      for (uint32 i = 0; i < kCount; ++i) {
        table->refs[i] = PR_AllocMemory(kBytes, T().leaf, 1);
        ASSERT_NE(table->refs[i], nullptr) << i;
        PR_SetObjectHeader(table->refs[i], static_cast<intn>(i % 4));
      }
    });
    gct::Collect();
    EXPECT_TRUE(gct::Freed().empty());
    EXPECT_GE(info()->heapBytes, kCount * (kBytes + 4));
    // Every look-up runs in a callee frame: what it leaves on the stack
    // must not keep the blocks dropped next.
    gct::InCallee([] {
      for (uint32 i = 0; i < kCount; ++i) {
        auto *last = static_cast<char *>(refAt(i)) + kBytes - 1;
        ASSERT_EQ(PR_GetObjectHeader(last), static_cast<intn>(i % 4)) << i;
      }
      for (uint32 i = 1; i < kCount; i += 2) static_cast<Node *>(gct::Roots()[0])->refs[i] = nullptr;
    });
    uint32 heap = info()->heapBytes;
    gct::Collect();
    // The stack scan reads every word of the live stack: a stale value may
    // keep a block or two of the 20 MB the dropped blocks cover.
    const uint32 freed = static_cast<uint32>(gct::Freed().size());
    EXPECT_LE(freed, kCount / 2);
    EXPECT_GE(freed, kCount / 2 - kStrayAllowance);
    EXPECT_EQ(heap - info()->heapBytes, freed * (kBytes + 4));
    for (uint32 i = 0; i < kCount; i += 2) {
      auto *last = static_cast<char *>(refAt(i)) + kBytes - 1;
      ASSERT_TRUE(PR_GC_In_Heap(last)) << i;
      ASSERT_EQ(PR_GetObjectHeader(last), static_cast<intn>(i % 4)) << i;
    }
    EXPECT_TRUE(gct::Balanced());
  });
}

// Live objects of one size fill the heap up to its limit: the last
// allocation fails, the heap never passed the limit, and once the objects
// are dropped allocation works again.
constexpr uint32 kLimit = 3u << 20;

struct LimitCase {
  uint32 bytes;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.bytes << " bytes"; }

class GCLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(GCLimit, TheHeapGrowsToItsLimitAndNoFurther) {
  static uint32 bytes;
  bytes = GetParam().bytes;
  gct::RunGC([] {
    PR_SetGCHeapLimit(kLimit);
    EXPECT_EQ(info()->heapLimit, kLimit);
    gct::InCallee([] {
      Node *tail = gct::NewNode(2);
      gct::Roots()[0] = tail;
      for (;;) {
        void *leaf = PR_AllocMemory(bytes, T().leaf, 1);
        if (leaf == nullptr) break;
        Node *next = gct::NewNode(2);
        if (next == nullptr) break;
        tail->refs[0] = next;
        tail->refs[1] = leaf;
        tail = next;
        ASSERT_LE(info()->heapBytes, kLimit);
      }
    });
    EXPECT_LE(info()->heapBytes, kLimit);
    EXPECT_GE(info()->busyBytes, kLimit - (kLimit / 8));  // the live data came near the limit
    gct::Roots()[0] = nullptr;
    gct::Collect();
    EXPECT_NE(PR_AllocMemory(bytes, T().leaf, 1), nullptr);
    EXPECT_TRUE(gct::Balanced());
  });
}

INSTANTIATE_TEST_SUITE_P(Sizes, GCLimit, testing::Values(LimitCase{400}, LimitCase{30000}, LimitCase{300000}));

TEST(GCLimit, ALimitBelowTheHeapStopsItsGrowth) {
  gct::RunGC([] {
    uint32 heap = info()->heapBytes;
    PR_SetGCHeapLimit(heap);
    EXPECT_EQ(PR_AllocMemory(70000, T().leaf, 1), nullptr);
    EXPECT_EQ(info()->heapBytes, heap);
    EXPECT_NE(PR_AllocMemory(20000, T().leaf, 1), nullptr);  // the segment there still serves
    PR_SetGCHeapLimit(heap + 70004);
    EXPECT_NE(PR_AllocMemory(70000, T().leaf, 1), nullptr);
    EXPECT_EQ(info()->heapBytes, heap + 70004);
  });
}

// PR_GrowGCHeap makes an initial heap larger than one segment, in
// segments of at most 8 MB, and stops at the limit.
TEST(GCGrowHeap, GrowsToTheSizeAskedUnderTheLimit) {
  gct::RunGC([] {
    EXPECT_EQ(PR_GrowGCHeap(1000), 61440u);  // already that large
    EXPECT_EQ(PR_GrowGCHeap(20u << 20), 20u << 20);
    EXPECT_EQ(info()->freeBytes, (20u << 20) - info()->busyBytes);
    PR_SetGCHeapLimit(22u << 20);
    EXPECT_EQ(PR_GrowGCHeap(30u << 20), 22u << 20);
    EXPECT_TRUE(gct::Balanced());
    // One object of nearly all of a grown segment comes from the bins.
    EXPECT_NE(PR_AllocMemory(15000, T().leaf, 1), nullptr);
    EXPECT_EQ(info()->heapBytes, 22u << 20);
  });
}

TEST(GCGrowHeap, DoesNothingBeforeTheCollectorStarts) { EXPECT_EQ(PR_GrowGCHeap(1u << 20), 0u); }

// Every growth of a heap full of live objects is at least a quarter of the
// heap, so a large heap is reached in a few dozen collections, not one per
// segment.
TEST(GCGrowth, EveryGrowthIsAtLeastAQuarterOfTheHeap) {
  gct::RunGC([] {
    gct::InCallee([] {
      Node *tail = gct::NewNode(1);
      gct::Roots()[0] = tail;
      uint32 heap = info()->heapBytes;
      while (info()->heapBytes < (8u << 20)) {
        Node *n = gct::NewNode(250);
        ASSERT_NE(n, nullptr);
        tail->refs[0] = n;
        tail = n;
        if (info()->heapBytes != heap) {
          ASSERT_GE(info()->heapBytes - heap, heap / 4) << heap;
          heap = info()->heapBytes;
        }
      }
    });
    EXPECT_TRUE(gct::Balanced());
  });
}

namespace {
uint32 g_liveAfterCollection = 0;
void noteLive(void *) { g_liveAfterCollection = info()->busyBytes; }
}  // namespace

// A growth after a collection makes the heap at least twice what survived
// it, so the collections of a growing live heap come ever further apart
// (total marking stays linear in what was allocated).
TEST(GCGrowth, AfterACollectionTheHeapIsAtLeastTwiceTheLiveBytes) {
  gct::RunGC([] {
    PR_SetEndGCHook(noteLive, nullptr);
    int growths = 0;
    gct::InCallee([&] {
      Node *tail = gct::NewNode(1);
      gct::Roots()[0] = tail;
      uint32 heap = info()->heapBytes;
      while (info()->heapBytes < info()->heapLimit) {
        Node *n = gct::NewNode(250);
        ASSERT_NE(n, nullptr);
        tail->refs[0] = n;
        tail = n;
        if (info()->heapBytes != heap) {
          ASSERT_GE(info()->heapBytes, std::min(info()->heapLimit, 2 * g_liveAfterCollection)) << heap;
          heap = info()->heapBytes;
          ++growths;
        }
      }
    });
    PR_SetEndGCHook(nullptr, nullptr);
    EXPECT_LE(growths, 12) << "from one segment to the 24 MB limit by doubling";
    EXPECT_TRUE(gct::Balanced());
  });
}

}  // namespace

namespace {
int g_collections = 0;
void countCollection(void *) { ++g_collections; }
}  // namespace

// A heap grown to its limit in ordinary segments has no room for a large
// object's own segment: the object takes free space in the bins, and no
// collection runs while megabytes lie free.  Once the bins cannot hold it
// either, a collection frees the dead and the allocation succeeds.
TEST(GCLimit, LargeObjectsAtTheLimitUseTheFreeBinsBeforeCollecting) {
  gct::RunGC([] {
    constexpr uint32 kHeap = 8u << 20;
    constexpr uint32 kLarge = 100 * 1024;
    PR_SetGCHeapLimit(kHeap);
    ASSERT_EQ(PR_GrowGCHeap(kHeap), kHeap);
    g_collections = 0;
    PR_SetEndGCHook(countCollection, nullptr);
    gct::InCallee([] {
      Node *holder = gct::NewNode(40);
      gct::Roots()[0] = holder;
      for (uint32 i = 0; i < 40; ++i) {
        holder->refs[i] = PR_AllocMemory(kLarge, T().leaf, 1);
        ASSERT_NE(holder->refs[i], nullptr) << i;
      }
    });
    EXPECT_EQ(g_collections, 0);
    EXPECT_EQ(info()->heapBytes, kHeap);
    EXPECT_GE(info()->busyBytes, 40 * kLarge);
    gct::Roots()[0] = nullptr;
    gct::InCallee([] {
      for (uint32 i = 0; i < 200; ++i) ASSERT_NE(PR_AllocMemory(kLarge, T().leaf, 1), nullptr) << i;
    });
    PR_SetEndGCHook(nullptr, nullptr);
    EXPECT_GE(g_collections, 1);  // 20 MB through an 8 MB heap
    EXPECT_LE(g_collections, 10);
    EXPECT_EQ(info()->heapBytes, kHeap);
    EXPECT_TRUE(gct::Balanced());
  });
}
