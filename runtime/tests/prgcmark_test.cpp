// Collections: roots, marking, finalization, weak links and the sweep.
#include "basert16/prgc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "basert16/prclock.h"
#include "basert16/prmon.h"
#include "gc_fixture.h"
#include "kernel_fixture.h"
#include "win16/memory.h"

using gct::Freed;
using gct::InCallee;
using gct::Node;
using gct::T;

namespace {

PRGCInfo *info() { return PR_GetGCInfo(); }
Node **roots() { return reinterpret_cast<Node **>(gct::Roots()); }

// Addresses the tests compare against, kept off every stack (the heap of
// the C library is not scanned), so keeping them keeps nothing alive.
std::vector<void *> g_made;

void *made(void *p) {
  g_made.push_back(p);
  return p;
}

// Takes an index, not the address: an address passed as an argument would
// sit in the caller's frame and keep the object alive.
__attribute__((noinline)) bool freed(size_t i) { return Freed().count(g_made[i]) != 0; }

// Whether the finalized objects are exactly the made ones at `indices`
// (in any order); the addresses stay out of the caller's frame.
__attribute__((noinline)) bool finalized_are(std::initializer_list<size_t> indices) {
  std::vector<void *> want;
  for (size_t i : indices) want.push_back(g_made[i]);
  std::vector<void *> got = gct::Finalized();
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  return got == want;
}

uint32 live_block_bytes(const std::vector<void *> &bodies) {
  uint32 sum = 0;
  for (void *b : bodies) sum += gct::BlockSize(b);
  return sum;
}

TEST(GCMark, WhatTheRootsReachSurvivesAndTheRestIsFreedOnce) {
  gct::RunGC([] {
    InCallee([] {
      // 0 -> 1 -> 2 rooted; 3 -> 4 and the cycle 5 <-> 6 not.
      for (int i = 0; i < 7; ++i) made(gct::NewNode(1, 100 + i));
      auto n = [](int i) { return static_cast<Node *>(g_made[i]); };
      n(0)->refs[0] = n(1);
      n(1)->refs[0] = n(2);
      n(3)->refs[0] = n(4);
      n(5)->refs[0] = n(6);
      n(6)->refs[0] = n(5);
      roots()[0] = n(0);
    });
    gct::Collect();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Freed().count(g_made[i]), i < 3 ? 0u : 1u) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<Node *>(g_made[i])->tag, 100u + i);
    EXPECT_TRUE(gct::Balanced());
    gct::Collect();
    EXPECT_EQ(Freed().size(), 4u);  // each dead object's hook ran once
    roots()[0] = nullptr;
    gct::Collect();
    EXPECT_EQ(Freed().size(), 7u);
    EXPECT_EQ(info()->freeBytes, info()->heapBytes);  // the sweep merged everything
    EXPECT_TRUE(gct::Balanced());
  });
}

TEST(GCMark, ThreadStacksAndThreadPrivateDataAreRoots) {
  static PRMonitor *mon;
  static bool release;
  gct::RunGC([] {
    mon = PR_NewMonitor();
    uint32 id = PR_NewThreadPrivateID();
    volatile uintptr_t onMyStack = reinterpret_cast<uintptr_t>(made(gct::NewNode(0, 1)));
    PRThread *holder = kt::Spawn("holder", 12, [] {
      Node *volatile mine = static_cast<Node *>(made(gct::NewNode(0, 2)));
      PR_EnterMonitor(mon);
      while (!release) PR_Wait(mon, kt::kForever);
      PR_ExitMonitor(mon);
      EXPECT_EQ(mine->tag, 2u);
    });
    InCallee([&] { PR_SetThreadPrivate(holder, id, made(gct::NewNode(0, 3))); });
    gct::Collect();
    EXPECT_TRUE(Freed().empty());
    EXPECT_TRUE(gct::Balanced());
    EXPECT_EQ(reinterpret_cast<Node *>(onMyStack)->tag, 1u);
    // Once the holder has let go of its stack and its private data, both die.
    PR_SetThreadPrivate(holder, id, nullptr);
    PR_EnterMonitor(mon);
    release = true;
    PR_NotifyAll(mon);
    PR_ExitMonitor(mon);
    kt::Settle();
    gct::Collect();
    EXPECT_TRUE(freed(1));
    EXPECT_TRUE(freed(2));
    EXPECT_FALSE(freed(0));
    (void)onMyStack;
  });
}

// Runs gc() with the pointer (masked ^ kMask) only in ESI, a callee-saved
// register: it is on no stack until something spills it.
constexpr uint32 kMask = 0x5A5A5A5A;
extern "C" void gct_call_with_esi(uint32 masked, void (*call)(void));
__asm__(
    ".text\n"
    ".type gct_call_with_esi, @function\n"
    "gct_call_with_esi:\n"
    "  push %esi\n"
    "  sub $8, %esp\n"          // the call site stays 16-byte aligned
    "  mov 16(%esp), %esi\n"
    "  xor $0x5A5A5A5A, %esi\n"
    "  mov 20(%esp), %eax\n"
    "  call *%eax\n"
    "  add $8, %esp\n"
    "  pop %esi\n"
    "  ret\n"
    ".size gct_call_with_esi, .-gct_call_with_esi\n");

uint32 masked_new_node(uint32 tag) {
  uint32 m = 0;
  InCallee([&] { m = reinterpret_cast<uintptr_t>(made(gct::NewNode(0, tag))) ^ kMask; });
  return m;
}

TEST(GCMark, APointerHeldOnlyInACalleeSavedRegisterIsARoot) {
  gct::RunGC([] {
    PR_GC();  // binds every call of a collection before the test
    uint32 masked = masked_new_node(7);
    gct::ScrubStack();
    gct_call_with_esi(masked, PR_GC);
    EXPECT_FALSE(freed(0));
    gct::Collect();
    EXPECT_TRUE(freed(0));  // nothing else held it
  });
}

TEST(GCMark, ARegisterOfASwitchedOutThreadIsARoot) {
  static PRMonitor *mon;
  static bool release;
  static uint32 masked;
  gct::RunGC([] {
    mon = PR_NewMonitor();
    PR_GC();
    masked = masked_new_node(8);
    kt::Spawn("holder", 12, [] {
      gct_call_with_esi(masked, [] {
        PR_EnterMonitor(mon);
        while (!release) PR_Wait(mon, kt::kForever);
        PR_ExitMonitor(mon);
      });
    });
    masked = 0;
    gct::Collect();
    EXPECT_FALSE(freed(0));
    PR_EnterMonitor(mon);
    release = true;
    PR_NotifyAll(mon);
    PR_ExitMonitor(mon);
    kt::Settle();
    gct::Collect();
    EXPECT_TRUE(freed(0));
  });
}

TEST(GCMark, InteriorPointersKeepObjectsAndFreeSpaceKeepsNothing) {
  gct::RunGC([] {
    InCallee([] {
      made(gct::NewNode(20));
      made(gct::NewNode(0, 0, T().leaf));
      gct::Roots()[0] = static_cast<char *>(g_made[0]) + 37;  // inside the body
      gct::Roots()[1] = static_cast<char *>(g_made[1]) - 4;   // the header itself
      gct::Roots()[2] = info()->highAddress - 64;             // free space at the end
    });
    gct::Collect();
    EXPECT_TRUE(Freed().empty());
    EXPECT_EQ(info()->busyBytes, live_block_bytes(g_made));
    EXPECT_TRUE(gct::Balanced());
    gct::Roots()[0] = gct::Roots()[1] = nullptr;
    gct::Collect();
    EXPECT_EQ(Freed().size(), 2u);
    EXPECT_EQ(info()->busyBytes, 0u);
  });
}

TEST(GCMark, AnEmptyObjectIsKeptByItsBodyPointer) {
  gct::RunGC([] {
    InCallee([] {
      made(PR_AllocMemory(0, T().leaf, 1));
      made(PR_AllocMemory(8, T().leaf, 1));  // starts where the empty body does
      ASSERT_EQ(static_cast<char *>(g_made[1]) - 4, g_made[0]);
      gct::Roots()[0] = g_made[0];
    });
    gct::Collect();
    EXPECT_FALSE(freed(0));
    EXPECT_FALSE(freed(1));  // the address is the next block's too: both are kept
    EXPECT_EQ(PR_SetObjectHeader(gct::Roots()[0], 2), 0);  // still its own object
    EXPECT_EQ(gct::TypeOf(gct::Roots()[0]), static_cast<uint32>(T().leaf));
  });
}

// A node with more scanned children than a mark block holds, each with
// more children again: the full blocks are processed by nested calls.
TEST(GCMark, FanOutWiderThanTheMarkBlockIsMarkedCompletely) {
  constexpr uint32 kWide = 150;
  gct::RunGC([] {
    InCallee([] {
      Node *top = gct::NewNode(kWide);
      roots()[0] = top;
      for (uint32 i = 0; i < kWide; ++i) {
        Node *mid = gct::NewNode(kWide, i);
        top->refs[i] = mid;
        for (uint32 j = 0; j < kWide; ++j) mid->refs[j] = made(gct::NewNode(0, i * kWide + j));
      }
      // A long chain as well: many rounds, no nesting.
      Node *link = gct::NewNode(1);
      roots()[1] = link;
      for (int i = 0; i < 5000; ++i) link = static_cast<Node *>(link->refs[0] = gct::NewNode(1));
    });
    uint32 heap = info()->heapBytes;
    gct::Collect();
    EXPECT_TRUE(Freed().empty());
    EXPECT_EQ(info()->heapBytes, heap);
    for (uint32 i = 0; i < g_made.size(); ++i) ASSERT_EQ(static_cast<Node *>(g_made[i])->tag, i);
    roots()[0] = roots()[1] = nullptr;
    gct::Collect();
    // The stack scan reads every word of the live stack, so over a heap
    // this large a stale word may hold on to a few objects.
    EXPECT_GE(Freed().size(), (1 + kWide + kWide * kWide + 5001) * 9 / 10);
  });
}

TEST(GCFinalize, ACycleOfFinalizableObjectsIsFinalizedOnceThenFreed) {
  gct::RunGC([] {
    InCallee([] {
      Node *a = static_cast<Node *>(made(gct::NewNode(2, 1, T().finalNode)));
      Node *b = static_cast<Node *>(made(gct::NewNode(1, 2, T().finalNode)));
      a->refs[0] = b;
      b->refs[0] = a;
      a->refs[1] = made(gct::NewNode(0, 3));  // reachable only from a finalizable object
    });
    gct::Collect();
    EXPECT_TRUE(Freed().empty());  // all kept for the finalizer
    EXPECT_EQ(PR_ForceFinalize(), 1);
    EXPECT_TRUE(finalized_are({0, 1}));
    for (PRThread *t : gct::FinalizedOn()) EXPECT_EQ(t, info()->finalizerThread);
    EXPECT_EQ(PR_ForceFinalize(), 0);
    gct::Collect();
    for (void *p : g_made) EXPECT_EQ(Freed().count(p), 1u);
    gct::Collect();
    EXPECT_EQ(gct::Finalized().size(), 2u);
    EXPECT_EQ(PR_ForceFinalize(), 0);
    EXPECT_TRUE(gct::Balanced());
  });
}

TEST(GCFinalize, AFinalizerAskingForTheDrainDoesNotWaitForItself) {
  static PRGCType selfish{};
  static intn answer;
  gct::RunGC([] {
    answer = -1;
    selfish.finalize = [](void *) { answer = PR_ForceFinalize(); };
    intn type = PR_RegisterType(&selfish);
    InCallee([&] { PR_AllocMemory(4, type, 1); });
    gct::Collect();
    EXPECT_EQ(PR_ForceFinalize(), 1);
    EXPECT_EQ(answer, 0);
  });
}

// Leaving the lock after taking an object off the queue hands the lock to
// a higher-priority thread that collects at once: the object, no longer on
// any list, must still survive until its finalizer has run.
TEST(GCFinalize, AnObjectTakenOffTheQueueSurvivesACollectionBeforeItsFinalizer) {
  static PRGCType trigger{};
  static int collections;
  gct::RunGC([] {
    trigger.finalize = [](void *) {
      kt::Spawn("collector", 12, [] {
        PRMonitor *lock = PR_GetGCInfo()->lock;
        PR_EnterMonitor(lock);
        PR_Sleep(kt::kMs);      // the finalizer queues up behind this thread
        PR_ExitMonitor(lock);   // handed to the finalizer,
        PR_EnterMonitor(lock);  // which hands it back when it next leaves
        PR_GC();
        ++collections;
        PR_ExitMonitor(lock);
      });
    };
    intn triggerType = PR_RegisterType(&trigger);
    InCallee([&] {
      PR_AllocMemory(4, triggerType, 1);  // queued first
      made(gct::NewNode(0, 1, T().finalNode));
    });
    gct::Collect();
    EXPECT_EQ(PR_ForceFinalize(), 1);
    EXPECT_EQ(collections, 1);
    EXPECT_TRUE(finalized_are({0}));
    EXPECT_FALSE(freed(0));
  });
}

TEST(GCFinalize, ForceFinalizeWithAnEmptyQueueReturnsAtOnce) {
  gct::RunGC([] {
    EXPECT_EQ(PR_ForceFinalize(), 0);
    roots()[0] = gct::NewNode(0, 0, T().finalNode);
    gct::Collect();
    EXPECT_EQ(PR_ForceFinalize(), 0);  // reachable: nothing queued
    EXPECT_TRUE(gct::Finalized().empty());
  });
}

// Two callers waiting at once both see the queue drained; neither keeps
// the other (or the lower-priority finalizer thread) from getting there.
TEST(GCFinalize, ConcurrentForceFinalizeCallersAllReturn) {
  static std::vector<intn> results;
  gct::RunGC([] {
    InCallee([] {
      for (int i = 0; i < 3; ++i) gct::NewNode(0, 0, T().finalNode);
    });
    gct::Collect();
    for (int i = 0; i < 2; ++i) kt::Spawn("forcer", 10, [] { results.push_back(PR_ForceFinalize()); });
    kt::Settle();
    EXPECT_EQ(results, (std::vector<intn>{1, 1}));
    EXPECT_EQ(gct::Finalized().size(), 3u);
  });
}

std::vector<void *> g_second;

TEST(GCFinalize, ShutdownRunsFinalizersUntilNoneAreLeft) {
  static PRGCType spawning{};
  static intn spawningType;
  gct::RunGC([] {
    // Its finalizer leaves a new finalizable object behind: a second round.
    spawning.freeHook = [](void *body) { Freed().insert(body); };
    spawning.finalize = [](void *body) {
      gct::Finalized().push_back(body);
      g_second.push_back(gct::NewNode(0, 9, T().finalNode));
    };
    spawningType = PR_RegisterType(&spawning);
    InCallee([] {
      made(PR_AllocMemory(4, spawningType, 1));
      Node *a = static_cast<Node *>(made(gct::NewNode(1, 1, T().finalNode)));
      a->refs[0] = made(gct::NewNode(0, 2, T().finalNode));
    });
    gct::ScrubStack();
    PR_ShutdownGC();
    ASSERT_EQ(g_second.size(), 1u);
    EXPECT_EQ(gct::Finalized().size(), 4u);
    for (size_t i = 0; i < g_made.size(); ++i) EXPECT_TRUE(freed(i)) << i;
    EXPECT_EQ(PR_ForceFinalize(), 0);
  });
}

TEST(GCWeak, WeakPointersToDeadObjectsAreCleared) {
  gct::RunGC([] {
    InCallee([] {
      auto *w = static_cast<gct::Weak *>(PR_AllocMemory(sizeof(gct::Weak), T().weak, 1));
      auto *kept = static_cast<gct::Weak *>(PR_AllocMemory(sizeof(gct::Weak), T().weak, 1));
      gct::Roots()[0] = w;
      gct::Roots()[1] = kept;
      w->weak = made(gct::NewNode(0, 1, T().leaf));    // nothing else reaches it
      w->strong = made(gct::NewNode(0, 2, T().leaf));  // the scan reports it
      kept->weak = made(gct::NewNode(0, 3, T().leaf));
      gct::Roots()[2] = kept->weak;
    });
    gct::Collect();
    auto *w = static_cast<gct::Weak *>(gct::Roots()[0]);
    auto *kept = static_cast<gct::Weak *>(gct::Roots()[1]);
    EXPECT_EQ(w->weak, nullptr);
    EXPECT_TRUE(freed(0));
    EXPECT_EQ(w->strong, g_made[1]);
    EXPECT_FALSE(freed(1));
    EXPECT_EQ(kept->weak, g_made[2]);
    EXPECT_FALSE(freed(2));
  });
}

TEST(GCWeak, ADeadWeakObjectsEntryIsFreedAfterItsCollection) {
  gct::RunGC([] {
    InCallee([] { made(PR_AllocMemory(sizeof(gct::Weak), T().weak, 1)); });
    DWORD blocks = w16_GlobalBlockCount();
    gct::Collect();  // frees the entry when it ends
    EXPECT_TRUE(freed(0));
    EXPECT_EQ(w16_GlobalBlockCount(), blocks - 1);
  });
}

}  // namespace
