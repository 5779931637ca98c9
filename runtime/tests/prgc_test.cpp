// The collected heap: set-up, types, allocation sizes, header bits, growth.
#include "basert16/prgc.h"

#include <gtest/gtest.h>
#include <stddef.h>
#include <string.h>

#include <ostream>

#include "basert16/prclock.h"
#include "basert16/prhost.h"
#include "gc_fixture.h"
#include "kernel_fixture.h"
#include "win16/memory.h"

using gct::BlockSize;
using gct::Node;
using gct::T;

namespace {

// With 20-byte bodies a block takes 24 bytes, so a run uses 64 times 24, or 1536 bytes.
constexpr uint32 kRun = 64;  // blocks allocated in a row

PRGCInfo *info() { return PR_GetGCInfo(); }

// Nothing here sets this back to zero. The tests that expect exact counts depend on starting with
// fresh statics, just as they depend on a heap that has not been set up yet.
int g_collections;
void count_collection(void *) { ++g_collections; }

// Reads the 4-byte header word that lies directly below the body.
uint32 header_of(const void *body) { return static_cast<const uint32 *>(body)[-1]; }
uintptr_t header_address(const void *body) { return reinterpret_cast<uintptr_t>(body) - 4; }

// The positions assume 4-byte pointers. The four hooks, for instance, are pairs of function and
// argument from offset 60, so the arguments are at 64, 72, 80 and 88.
TEST(GCLayout, InfoRecordAndTypeRowsKeepTheirPositions) {
  struct Field {
    size_t offset, expected;
  } fields[] = {
      {offsetof(PRGCInfo, logLevel), 0},           {offsetof(PRGCInfo, busyBytes), 4},
      {offsetof(PRGCInfo, freeBytes), 8},          {offsetof(PRGCInfo, heapBytes), 12},
      {offsetof(PRGCInfo, heapLimit), 16},         {offsetof(PRGCInfo, lowAddress), 20},
      {offsetof(PRGCInfo, highAddress), 24},       {offsetof(PRGCInfo, lock), 28},
      {offsetof(PRGCInfo, finalizerThread), 32},   {offsetof(PRGCInfo, markBlock), 36},
      {offsetof(PRGCInfo, markPointer), 40},       {offsetof(PRGCInfo, rootBlock), 44},
      {offsetof(PRGCInfo, rootPointer), 48},       {offsetof(PRGCInfo, dumpStream), 52},
      {offsetof(PRGCInfo, types), 56},             {offsetof(PRGCInfo, beginGCHook), 60},
      {offsetof(PRGCInfo, endGCHookArgument), 72}, {offsetof(PRGCInfo, endFinalizeHookArgument), 88},
      {offsetof(PRGCInfo, rootFinders), 92},       {sizeof(PRGCInfo), 96},
      {offsetof(PRGCType, freeHook), 16},          {offsetof(PRGCType, kind), 24},
      {offsetof(PRGCTypeRow, flags), 28},          {sizeof(PRGCTypeRow), 32},
      {offsetof(RootFinderEntry, argument), 12},
  };
  for (const Field &f : fields) EXPECT_EQ(f.offset, f.expected);
}

// Sizes handed to PR_InitGC and the state expected from them. A heapBytes of 0 means that no heap
// is made in advance.
struct InitCase {
  uint32 initialHeap, segmentSize;
  uint32 heapBytes, heapLimit;
};

// Google Test finds this function by its name and signature, and uses it to describe the parameter
// in its messages.
void PrintTo(const InitCase &c, std::ostream *os) {
  *os << "heap " << c.initialHeap << " segment " << c.segmentSize;
}

class GCInit : public testing::TestWithParam<InitCase> {};

TEST_P(GCInit, SetsTheHeapOnceFromItsSizes) {
  const InitCase c = GetParam();
  kt::RunRuntime([&] {
    PR_InitGC(0, c.initialHeap, c.segmentSize);
    EXPECT_EQ(info()->heapBytes, c.heapBytes);
    EXPECT_EQ(info()->freeBytes, c.heapBytes);
    EXPECT_EQ(info()->busyBytes, 0u);
    EXPECT_EQ(info()->heapLimit, c.heapLimit);
    EXPECT_NE(info()->lock, nullptr);
    ASSERT_NE(info()->finalizerThread, nullptr);
    EXPECT_STREQ(PR_GetThreadName(info()->finalizerThread), "finalizer");
    EXPECT_EQ(PR_GetThreadPriority(info()->finalizerThread), 1);
    // Marking a pointer and reporting a root pointer go through the same function, and likewise
    // for blocks.
    EXPECT_EQ(info()->markPointer, info()->rootPointer);
    EXPECT_EQ(info()->markBlock, info()->rootBlock);
    if (c.heapBytes != 0) {
      // The first heap is a single segment, so the address range is exactly as long as the heap.
      EXPECT_EQ(info()->highAddress - info()->lowAddress, static_cast<ptrdiff_t>(c.heapBytes));
    }
    // The heap that could not be made in advance is made by the first allocation.
    PRGCType plain{};
    ASSERT_NE(PR_AllocMemory(16, PR_RegisterType(&plain), 0), nullptr);
    EXPECT_GT(info()->heapBytes, 0u);
    uint32 heap = info()->heapBytes;
    PR_InitGC(0, 61440, 4096);  // later calls do nothing
    EXPECT_EQ(info()->heapBytes, heap);
    EXPECT_EQ(info()->heapLimit, c.heapLimit);
  });
}

// A segment size of 0 means 61440, and an initial heap larger than the segment gives no heap in
// advance. A segment of 10000 is rounded up to 12288, three times 4096, but the limit is still 400
// times the unrounded size. With 12 MB segments, 400 of them would be 4800 MB, more than 32 bits
// can count, so the limit stays at the largest value.
INSTANTIATE_TEST_SUITE_P(Sizes, GCInit,
                         testing::Values(InitCase{0, 0, 61440, 61440 * 400},
                                         InitCase{5000, 0, 61440, 61440 * 400},
                                         InitCase{100000, 0, 0, 61440 * 400},
                                         InitCase{0, 8192, 8192, 8192 * 400},
                                         InitCase{20000, 8192, 0, 8192 * 400},
                                         InitCase{0, 10000, 12288, 10000 * 400},
                                         InitCase{0, 1u << 20, 1u << 20, 400u << 20},
                                         InitCase{3u << 20, 3u << 20, 3u << 20, 1200u << 20},
                                         InitCase{0, 12u << 20, 12u << 20, 0xFFFFFFFFu}));

TEST(GCInit, RootFindersRunInReverseOrderOfRegistration) {
  kt::RunRuntime([] {
    PR_InitGC(0, 0, 0);
    const char *names[] = {"scan weak free list", "scan final queue", "scan threads"};
    // New finders go in at the head of the list, so "scan threads", the last of these names, was
    // registered first.
    RootFinderEntry *e = info()->rootFinders;
    for (const char *name : names) {
      ASSERT_NE(e, nullptr);
      EXPECT_STREQ(e->name, name);
      e = e->next;
    }
    EXPECT_EQ(e, nullptr);
    static int arg;
    EXPECT_EQ(PR_RegisterRootFinder([](void *) {}, "mine", &arg), 0);
    EXPECT_STREQ(info()->rootFinders->name, "mine");
    EXPECT_EQ(info()->rootFinders->argument, &arg);
  });
}

// The log level: the argument, else GCLOG from the shell's environment.
struct LogCase {
  int32 argument;
  const char *env;
  int32 level;
};

// The environment callback receives nothing but a name, so the test passes it the value through
// this global.
const char *g_gclog;
char *gclog_env(const char *name) {
  return strcmp(name, "GCLOG") == 0 ? const_cast<char *>(g_gclog) : nullptr;
}

void PrintTo(const LogCase &c, std::ostream *os) {
  *os << "level " << c.argument << " GCLOG " << (c.env != nullptr ? c.env : "unset");
}

class GCLog : public testing::TestWithParam<LogCase> {};

TEST_P(GCLog, LevelComesFromTheArgumentOrTheEnvironment) {
  // Static storage leaves the other services null and keeps the table valid for as long as the
  // runtime may use it.
  static PRHostServices table;
  table.getEnv = gclog_env;
  g_gclog = GetParam().env;
  // Must come before the runtime starts, because PR_InitGC reads GCLOG through this table.
  PR_MDInit(&table);
  kt::RunRuntime([] {
    PR_InitGC(GetParam().argument, 0, 0);
    EXPECT_EQ(info()->logLevel, GetParam().level);
  });
  PR_MDInit(nullptr);
}

// An argument other than 0 wins over the environment. With 0 the variable decides, and an empty or
// unset one gives level 0.
INSTANTIATE_TEST_SUITE_P(Levels, GCLog,
                         testing::Values(LogCase{0, "7", 7}, LogCase{3, "7", 3},
                                         LogCase{0, "", 0}, LogCase{0, nullptr, 0},
                                         LogCase{0, "12", 12}));

TEST(GCTypes, TheTableHolds255TypesWithTheirFlags) {
  kt::RunRuntime([] {
    PR_InitGC(0, 0, 0);
    PRGCType t{};
    t.kind = 'A';
    // The two remainders produce the four combinations of flags: type 0 is weak, 1 has a
    // finalizer, 2 has neither and 3 has both.
    for (intn i = 0; i < 255; ++i) {
      // The plus sign turns the lambda into a plain function pointer, so that both branches of the
      // conditional have a common type.
      t.finalize = (i % 2) != 0 ? +[](void *) {} : nullptr;
      t.getWeakLinkOffset = (i % 3) == 0 ? +[](void *) -> uint16 { return 0; } : nullptr;
      ASSERT_EQ(PR_RegisterType(&t), i);
      uint32 flags = PR_GC_TYPE_BUSY | ((i % 2) != 0 ? PR_GC_TYPE_FINAL : 0) |
                     ((i % 3) == 0 ? PR_GC_TYPE_WEAK : 0);
      EXPECT_EQ(info()->types[i].flags, flags);
    }
    t.kind = 'Z';  // the table keeps its own copy
    EXPECT_EQ(info()->types[0].type.kind, 'A');
    // The table is full after 255 types. The refused type must not leave a mark in row 255 either.
    EXPECT_EQ(PR_RegisterType(&t), -1);
    EXPECT_EQ(info()->types[255].flags, 0u);
  });
}

TEST(GCTypes, AllocationRefusesIndicesOfNoRegisteredType) {
  gct::RunGC([] {
    // 40 and 254 are rows that were not registered, 255 is the row kept unused, and the remaining
    // values are outside the table.
    for (intn type : {intn{-1}, intn{40}, intn{254}, intn{255}, intn{256}, intn{300}}) {
      EXPECT_EQ(PR_AllocMemory(16, type, 1), nullptr) << type;
      EXPECT_EQ(PR_AllocSimpleMemory(16, type), nullptr) << type;
    }
    EXPECT_NE(PR_AllocMemory(16, T().leaf, 1), nullptr);
    EXPECT_NE(PR_AllocSimpleMemory(16, T().leaf), nullptr);
  });
}

// One request and the block it should get. `ownBlock` says whether the block is added to the heap
// by itself instead of being carved from a segment.
struct SizeCase {
  uint32 bytes;
  uintn flags;
  uint32 blockSize;  // 0: null
  bool ownBlock;
};

TEST(GCAlloc, BlockSizesFollowTheRoundingRules) {
  // The size is rounded up to a multiple of 4 and 4 is added for the header, so 5 bytes need 8 + 4
  // = 12. Double alignment adds another 4 for padding. From 16384 bytes on, a block stands alone,
  // which is why 16376 bytes change sides between flags 1 and 3. The last three sizes would wrap
  // past 32 bits when the header is added or the size is rounded, and must give null instead of a
  // tiny block.
  const SizeCase cases[] = {
      {0, 1, 4, false},          {1, 1, 8, false},         {5, 0, 12, false},
      {8, 1, 12, false},         {16376, 1, 16380, false}, {16380, 1, 16384, true},
      {16376, 3, 16384, true},   {61432, 1, 61436, true},  {61432, 3, 61440, true},
      {61436, 1, 61440, true},   {61440, 0, 61444, true},  {200001, 1, 200008, true},
      {0xFFFFFFFC, 1, 0, false}, {0xFFFFFFFF, 1, 0, false}, {0xFFFFFFF9, 3, 0, false},
  };
  gct::RunGC([&] {
    int kept = 0;
    for (const SizeCase &c : cases) {
      // The small cases fit together into the first segment, so growth measured from here comes
      // from blocks of their own.
      uint32 heap = info()->heapBytes;
      void *body = PR_AllocMemory(c.bytes, T().leaf, c.flags);
      gct::Roots()[kept++] = body;  // a collection for the own-block budget keeps it
      if (c.blockSize == 0) {
        EXPECT_EQ(body, nullptr) << c.bytes;
        continue;
      }
      ASSERT_NE(body, nullptr) << c.bytes;
      uint32 size = BlockSize(body);
      // When the padding falls in front of the block it is not part of the block's own size. The 4
      // bytes are added back so that either placement matches the table.
      if ((c.flags & PR_ALLOC_DOUBLE_ALIGN) != 0 && size == c.blockSize - 4) size += 4;  // pad in front
      EXPECT_EQ(size, c.blockSize) << c.bytes;
      EXPECT_EQ(gct::TypeOf(body), static_cast<uint32>(T().leaf));
      EXPECT_EQ(info()->heapBytes - heap, c.ownBlock ? c.blockSize : 0u) << c.bytes;
      EXPECT_TRUE(gct::Balanced());
    }
  });
}

// It is the header that lands on a multiple of 8, so the body begins 4 bytes past one.
TEST(GCAlloc, DoubleAlignedBlocksStartOnMultiplesOfEight) {
  gct::RunGC([] {
    for (uint32 bytes : {0u, 1u, 4u, 6u, 12u, 20u, 100u, 16380u}) {
      // The second pass starts from a position shifted by 4, so both possible alignments of the
      // free space are tried.
      for (int twice = 0; twice < 2; ++twice) {
        void *a = PR_AllocMemory(bytes, T().leaf, 3);
        void *s = PR_AllocSimpleMemory(bytes, T().leaf);
        void *odd = PR_AllocMemory(0, T().leaf, 1);  // shifts the next start by 4
        ASSERT_TRUE(a != nullptr && s != nullptr && odd != nullptr);
        EXPECT_EQ(header_address(a) % 8, 0u) << bytes;
        EXPECT_EQ(header_address(s) % 8, 0u) << bytes;
        // For example, 6 bytes round up to 8, so the block must be at least 12 bytes long with its
        // header.
        uint32 rounded = (bytes + 3) & ~3u;
        EXPECT_GE(BlockSize(a), rounded + 4);
        EXPECT_TRUE(gct::Balanced());
      }
    }
  });
}

// Leftovers below 12 bytes are not split off but handed out with the block, which therefore
// reports more than was asked for.
TEST(GCAlloc, AChunkWithLessThanTwelveBytesToSpareIsTakenWhole) {
  gct::RunGC([] {
    Node **roots = reinterpret_cast<Node **>(gct::Roots());
    roots[0] = gct::NewNode(2);
    // Allocated in a called function so that no copy of the pointer remains in this frame, where
    // the scan of thread stacks could find it and keep the object alive. The live nodes before and
    // after it limit the hole to 24 bytes.
    gct::InCallee([] { ASSERT_EQ(BlockSize(PR_AllocMemory(20, T().leaf, 1)), 24u); });
    roots[1] = gct::NewNode(2);
    gct::Collect();
    ASSERT_EQ(gct::Freed().size(), 1u);
    void *again = PR_AllocMemory(12, T().leaf, 1);  // 16 asked, 8 would remain
    EXPECT_EQ(again, *gct::Freed().begin());
    EXPECT_EQ(BlockSize(again), 24u);
    EXPECT_TRUE(gct::Balanced());
  });
}

TEST(GCAlloc, BodiesComeBackZeroFilledAfterReuse) {
  gct::RunGC([] {
    Node **roots = reinterpret_cast<Node **>(gct::Roots());
    // A dead object between two live ones, and one ahead of the free rest.
    roots[0] = gct::NewNode(1);
    gct::InCallee([] {
      for (uint32 bytes : {40u, 200u}) {
        void *p = PR_AllocMemory(bytes, T().leaf, 1);
        // Leaves bytes behind that would show up if reused memory were handed out without being
        // cleared.
        memset(p, 0xEE, bytes);
      }
    });
    roots[1] = gct::NewNode(1);
    gct::Collect();
    ASSERT_EQ(gct::Freed().size(), 2u);
    // The first two sizes match the freed blocks and are meant to land in them, while 1000 needs
    // other space.
    for (uint32 bytes : {40u, 200u, 1000u}) {
      auto *p = static_cast<unsigned char *>(PR_AllocMemory(bytes, T().leaf, 1));
      ASSERT_NE(p, nullptr);
      for (uint32 i = 0; i < bytes; ++i) ASSERT_EQ(p[i], 0) << bytes << " at " << i;
    }
  });
}

// Allocations in a row carve the chunk the last one carved (the fast
// path, without the lock): adjacent blocks, zero-filled, counted busy, and
// found by the collector like any other.
TEST(GCAlloc, AllocationsInARowTakeTheCurrentChunkInTurn) {
  gct::RunGC([] {
    Node **roots = reinterpret_cast<Node **>(gct::Roots());
    roots[0] = gct::NewNode(kRun);
    // Taken after the node itself was allocated, so the difference counts the run alone.
    const uint32 busy = PR_GetGCInfo()->busyBytes;
    gct::InCallee([roots] {
      char *last = nullptr;
      for (uint32 i = 0; i < kRun; ++i) {
        auto *p = static_cast<char *>(PR_AllocMemory(20, T().leaf, 1));
        ASSERT_NE(p, nullptr);
        for (int k = 0; k < 20; ++k) ASSERT_EQ(p[k], 0) << i;
        if (last != nullptr) {
          // A 20-byte body and the next block's 4-byte header put neighbouring bodies 24 bytes
          // apart.
          EXPECT_EQ(p, last + 24) << i;
        }
        last = p;
        // Objects with an even index are linked to the rooted node and survive. The odd ones have
        // no reference once this function returns, so 32 of the 64 are freed.
        roots[0]->refs[i] = i % 2 == 0 ? p : nullptr;
      }
    });
    EXPECT_EQ(PR_GetGCInfo()->busyBytes - busy, kRun * 24);
    EXPECT_TRUE(gct::Balanced());
    gct::Collect();
    EXPECT_EQ(gct::Freed().size(), kRun / 2) << "the odd ones";
    EXPECT_TRUE(gct::Balanced());
  });
}

// While another thread is inside a heap operation (it holds "gc-lock" and
// waits), an allocation waits for the lock rather than carve the heap
// under it.
TEST(GCAlloc, AnAllocationWaitsWhileAnotherThreadHoldsTheHeapLock) {
  gct::RunGC([] {
    PR_AllocMemory(20, T().leaf, 1);  // a current chunk to carve
    // At priority 12 the holder gets the lock first and then sleeps with it, which lets main run
    // on into its allocation.
    kt::Spawn("holder", 12, [] {
      PR_EnterMonitor(PR_GetGCInfo()->lock);
      PR_Sleep(100 * kt::kMs);
      kt::Note("holder leaves");
      PR_ExitMonitor(PR_GetGCInfo()->lock);
    });
    ASSERT_NE(PR_AllocMemory(20, T().leaf, 1), nullptr);
    kt::Note("allocated");
    // If the quick path ignored the lock, "allocated" would be noted first.
    EXPECT_EQ(kt::Trace(), (std::vector<std::string>{"holder leaves", "allocated"}));
  });
}

TEST(GCAlloc, ClientFlagBitsAreTwoBitsOfTheHeader) {
  gct::RunGC([] {
    void *body = PR_AllocMemory(24, T().leaf, 1);
    uint32 before = header_of(body);
    EXPECT_EQ(PR_SetObjectHeader(body, 3), 0);
    EXPECT_EQ(PR_GetObjectHeader(body), 3);
    EXPECT_EQ(PR_GetObjectHeader(static_cast<char *>(body) + 13), 3);  // interior pointer
    // Returns the previous value, 3, and stores just the low two bits of the new one: 4 is binary
    // 100, so 0 is stored.
    EXPECT_EQ(PR_SetObjectHeader(body, 4), 3);
    EXPECT_EQ(PR_GetObjectHeader(body), 0);
    EXPECT_EQ(PR_SetObjectHeader(body, 2), 0);
    // The flags were 0 when `before` was read, so adding 2 at bit 22 gives the whole expected
    // header.
    EXPECT_EQ(header_of(body), before | 2u << 22);  // size, type and the rest untouched
    int local = 0;
    // Null and addresses outside the heap read as 0, and setting flags there must leave the memory
    // untouched.
    EXPECT_EQ(PR_GetObjectHeader(nullptr), 0);
    EXPECT_EQ(PR_SetObjectHeader(nullptr, 3), 0);
    EXPECT_EQ(PR_GetObjectHeader(&local), 0);
    EXPECT_EQ(PR_SetObjectHeader(&local, 3), 0);
    EXPECT_EQ(local, 0);
  });
}

TEST(GCAllocDeathTest, HeaderOperationsStopWhenNoHeaderLiesBelowThePointer) {
  // This style runs the test program again for the statement that should die, so the child does
  // not inherit a half-used runtime.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Free space at the start of a fresh segment has no object below it.
  EXPECT_DEATH(gct::RunGC([] { PR_GetObjectHeader(info()->lowAddress + 64); }), "");
  EXPECT_DEATH(gct::RunGC([] { PR_SetObjectHeader(info()->lowAddress + 64, 1); }), "");
}

// A block with no body is just its 4-byte header, so its body address is also the address of the
// next header. The lookup must choose the header below the pointer, or the flags would end up on
// the neighbour.
TEST(GCAlloc, AnEmptyBodyNamesItsOwnHeaderNotItsNeighbours) {
  gct::RunGC([] {
    void *empty = PR_AllocMemory(0, T().leaf, 1);
    void *next = PR_AllocMemory(8, T().leaf, 1);
    ASSERT_EQ(static_cast<char *>(next) - 4, empty);  // the empty body is the next header
    EXPECT_EQ(PR_SetObjectHeader(empty, 1), 0);
    EXPECT_EQ(PR_GetObjectHeader(empty), 1);
    EXPECT_EQ(PR_GetObjectHeader(next), 0);
  });
}

TEST(GCAlloc, InHeapCoversTheSegmentsOnly) {
  gct::RunGC([] {
    void *small = PR_AllocMemory(8, T().leaf, 1);
    void *large = PR_AllocMemory(30000, T().leaf, 1);
    int local = 0;
    EXPECT_TRUE(PR_GC_In_Heap(small));
    EXPECT_TRUE(PR_GC_In_Heap(large));
    // The last byte of the body, far from its header, still counts as inside.
    EXPECT_TRUE(PR_GC_In_Heap(static_cast<char *>(large) + 29999));
    EXPECT_TRUE(PR_GC_In_Heap(info()->lowAddress));
    EXPECT_FALSE(PR_GC_In_Heap(&local));
    EXPECT_FALSE(PR_GC_In_Heap(nullptr));
    // The low address belongs to the heap but the high address is one past its end.
    EXPECT_FALSE(PR_GC_In_Heap(info()->highAddress));
    EXPECT_LE(info()->lowAddress, static_cast<char *>(large));
    EXPECT_GT(info()->highAddress, static_cast<char *>(large));
  });
}

TEST(GCAlloc, SwitchedOffAllocationReturnsNullWithoutCollecting) {
  gct::RunGC([] {
    PR_SetBeginGCHook(count_collection, nullptr);
    PR_EnableAllocation(0);
    EXPECT_EQ(PR_AllocMemory(16, T().leaf, 1), nullptr);
    EXPECT_EQ(PR_AllocSimpleMemory(16, T().leaf), nullptr);
    // Large enough for a block of its own, so the switch is tested on that path too.
    EXPECT_EQ(PR_AllocMemory(30000, T().leaf, 1), nullptr);
    EXPECT_EQ(g_collections, 0);
    PR_EnableAllocation(1);
    EXPECT_NE(PR_AllocMemory(16, T().leaf, 1), nullptr);
  });
}

TEST(GCHooks, HooksAreStoredAndTheGCHooksFramePRGC) {
  static std::vector<std::string> calls;
  // Their addresses serve as tags, which lets a hook tell whether it was given its own argument.
  static int a, b, c, d;
  gct::RunGC([] {
    PRGCHook begin = [](void *arg) { calls.push_back(arg == &a ? "begin a" : "begin ?"); };
    PRGCHook end = [](void *arg) { calls.push_back(arg == &b ? "end b" : "end ?"); };
    PRGCHook fin = [](void *) { calls.push_back("finalize hook"); };
    PR_SetBeginGCHook(begin, &a);
    PR_SetEndGCHook(end, &b);
    PR_SetBeginFinalizeHook(fin, &c);
    PR_SetEndFinalizeHook(fin, &d);
    struct Pair {
      void (*get)(PRGCHook *, void **);
      PRGCHook hook;
      void *arg;
    } pairs[] = {{PR_GetBeginGCHook, begin, &a},
                 {PR_GetEndGCHook, end, &b},
                 {PR_GetBeginFinalizeHook, fin, &c},
                 {PR_GetEndFinalizeHook, fin, &d}};
    // Getters return both values through pointers, so the locals start as null and a getter that
    // stores nothing would be noticed.
    for (const Pair &p : pairs) {
      PRGCHook hook = nullptr;
      void *arg = nullptr;
      p.get(&hook, &arg);
      EXPECT_EQ(hook, p.hook);
      EXPECT_EQ(arg, p.arg);
    }
    // Finalizable garbage: the finalize hooks are still never called.
    gct::InCallee([] { gct::NewNode(0, 0, T().finalNode); });
    gct::Collect();
    PR_ForceFinalize();
    EXPECT_EQ(gct::Finalized().size(), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin a", "end b"}));
  });
}

// Allocation from a collection's callbacks gets null instead of nesting a
// collection into the one running; so does PR_GC.
TEST(GCHooks, CallbacksOfACollectionCannotAllocateOrCollect) {
  static std::vector<void *> got;
  static int begins;
  gct::RunGC([] {
    PR_SetBeginGCHook(
        [](void *) {
          ++begins;
          got.push_back(PR_AllocMemory(8, T().leaf, 1));
          got.push_back(PR_AllocSimpleMemory(8, T().leaf));
          // Must return without starting a second collection. Otherwise this hook would run again
          // and `begins` would go past 1.
          PR_GC();
        },
        nullptr);
    PR_SetEndGCHook([](void *) { got.push_back(PR_AllocMemory(30000, T().leaf, 1)); }, nullptr);
    PRGCType hooked{};
    hooked.freeHook = [](void *) { got.push_back(PR_AllocMemory(8, T().leaf, 1)); };
    intn type = PR_RegisterType(&hooked);
    // Garbage by the time of the collection, so its free hook runs and makes a further attempt to
    // allocate.
    gct::InCallee([&] { PR_AllocMemory(8, type, 1); });
    gct::Collect();
    EXPECT_EQ(begins, 1);
    // Two attempts from the begin hook and one each from the free hook and the end hook make four
    // nulls.
    EXPECT_EQ(got, (std::vector<void *>{nullptr, nullptr, nullptr, nullptr}));
    EXPECT_NE(PR_AllocMemory(8, T().leaf, 1), nullptr);  // fine again afterwards
  });
}

// Fills the heap with objects kept alive or not, then asks for one more.
struct GrowthCase {
  bool keepAlive;
  uint32 segmentsAfter;
};

void PrintTo(const GrowthCase &c, std::ostream *os) { *os << (c.keepAlive ? "live" : "dead"); }

class GCGrowth : public testing::TestWithParam<GrowthCase> {};

TEST_P(GCGrowth, AFullHeapCollectsThenGrowsOnlyWhenLittleIsFree) {
  gct::RunGC([] {
    PR_SetBeginGCHook(count_collection, nullptr);
    gct::InCallee([] {
      Node *tail = gct::NewNode(1);
      gct::Roots()[0] = tail;
      // Stops when less than one more 1012-byte block is free, so the allocation after the loop
      // cannot be met without a collection.
      while (info()->freeBytes >= 1012) {
        Node *n = gct::NewNode(250);  // 1012-byte blocks
        ASSERT_NE(n, nullptr);
        // Each node hangs from the one before it, so the single root keeps the whole chain alive,
        // and clearing that root kills all of it.
        tail->refs[0] = n;
        tail = n;
      }
      if (!GetParam().keepAlive) gct::Roots()[0] = nullptr;
    });
    EXPECT_EQ(g_collections, 0);  // no collection while there was room
    // Removes old node addresses from the stack, which could otherwise keep the supposedly dead
    // chain alive.
    gct::ScrubStack();
    ASSERT_NE(gct::NewNode(250), nullptr);
    EXPECT_EQ(g_collections, 1);
    // With a live chain the collection frees too little and a second segment brings the heap to
    // 122880 bytes. With a dead one the first 61440 are enough.
    EXPECT_EQ(info()->heapBytes, GetParam().segmentsAfter * 61440);
    EXPECT_TRUE(gct::Balanced());
  });
}

INSTANTIATE_TEST_SUITE_P(Live, GCGrowth,
                         testing::Values(GrowthCase{true, 2}, GrowthCase{false, 1}));

TEST(GCOwnBlock, ADeadOwnBlockIsReleasedAndFreedByTheNextAllocation) {
  gct::RunGC([] {
    uint32 heap = info()->heapBytes;
    DWORD blocks = w16_GlobalBlockCount();
    gct::InCallee([] { ASSERT_NE(PR_AllocMemory(20000, T().leaf, 1), nullptr); });
    EXPECT_EQ(info()->heapBytes, heap + 20004);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks + 3);  // memory, header bits, release record
    gct::Collect();
    EXPECT_EQ(gct::Freed().size(), 1u);
    // The heap's byte count drops with the collection itself, while the underlying memory is still
    // held.
    EXPECT_EQ(info()->heapBytes, heap);
    EXPECT_TRUE(gct::Balanced());
    EXPECT_EQ(w16_GlobalBlockCount(), blocks + 3);  // waits for the release work
    // Small enough to come from a segment, so it adds no global block. It does carry out the
    // pending release, and the count falls by three.
    ASSERT_NE(PR_AllocMemory(8, T().leaf, 1), nullptr);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  });
}

TEST(GCOwnBlock, OwnBlockBytesForceACollectionEvery245760) {
  gct::RunGC([] {
    PR_SetBeginGCHook(count_collection, nullptr);
    // A block here takes 16380 + 4 = 16384 bytes, and 15 of them are exactly 245760. The next
    // request finds the budget used up and collects first.
    for (int i = 0; i < 15; ++i) ASSERT_NE(PR_AllocMemory(16380, T().leaf, 1), nullptr);
    EXPECT_EQ(g_collections, 0);
    ASSERT_NE(PR_AllocMemory(16380, T().leaf, 1), nullptr);
    EXPECT_EQ(g_collections, 1);
    // The request that collected counts as the first of the new budget, so 14 more bring it to 15
    // and still cause no collection.
    for (int i = 0; i < 14; ++i) ASSERT_NE(PR_AllocMemory(16380, T().leaf, 1), nullptr);
    EXPECT_EQ(g_collections, 1);  // the counter restarted with the collection
    EXPECT_TRUE(gct::Balanced());
  });
}

TEST(GCAlloc, FailedGrowthReturnsNullAndKeepsTheHeapSound) {
  gct::RunGC([] {
    Node *chain = gct::NewNode(1);
    gct::Roots()[0] = chain;
    w16_SetGlobalHeapLimit(1);  // no more memory from the global heap
    Node *tail = chain;
    void *got;
    // The nodes are linked into a rooted chain, so a collection can reclaim nothing and the loop
    // ends once the single segment is full.
    while ((got = gct::NewNode(250)) != nullptr) {
      tail->refs[0] = got;
      tail = static_cast<Node *>(got);
    }
    EXPECT_EQ(PR_AllocMemory(30000, T().leaf, 1), nullptr);
    EXPECT_EQ(info()->heapBytes, 61440u);
    EXPECT_TRUE(gct::Balanced());
    // A limit of 0 lifts the restriction, and the heap must be able to grow again after the
    // failures.
    w16_SetGlobalHeapLimit(0);
    EXPECT_NE(gct::NewNode(250), nullptr);
  });
}

TEST(GCStack, StackSpaceLeftMeasuresFromTheThreadsFloor) {
  static int32 shallow, deep, other;
  static PRThread *sleeper;
  kt::RunRuntime([] {
    PR_InitGC(0, 0, 0);
    shallow = PR_StackSpaceLeft(PR_CurrentThread());
    gct::InCallee([] {
      // Volatile so that the compiler keeps the array, which makes this frame at least 2000 bytes
      // deeper.
      volatile char pad[2000];
      pad[0] = 0;
      deep = PR_StackSpaceLeft(PR_CurrentThread());
      (void)pad[0];
    });
    // It sleeps without end, so its stack position is the one saved when it was switched out.
    sleeper = kt::Spawn("sleeper", 12, [] { PR_Sleep(kt::kForever); }, 8192);
    other = PR_StackSpaceLeft(sleeper);
  });
  EXPECT_GT(shallow, 0);
  EXPECT_LT(shallow, 32768);
  EXPECT_GE(shallow - deep, 2000);
  PRThreadStack *st = sleeper->stack;
  // The floor is 8192 bytes below the top of the buffer. If the saved position were 700 bytes
  // below the top, 8192 - 700 = 7492 bytes would be left.
  EXPECT_EQ(other, st->lowestSaved - (st->bufferTop - 8192));
  EXPECT_GT(other, 0);
  EXPECT_LT(other, 8192);
}

}  // namespace
