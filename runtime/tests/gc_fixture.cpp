/*
 * Client types, hooks and a root table for exercising the collector inside a started runtime.
 * RunGC sets up the collector, registers the types and the root finder, then runs the test body;
 * until then T() holds no usable type numbers. From there the collector calls back into the hooks,
 * which mark pointers out of the bodies or log addresses in globals that tests read through the
 * accessors.
 */
#include "gc_fixture.h"

#include <string.h>

namespace gct {

namespace {

Types g_types;
void *g_roots[kRoots];
std::multiset<void *> g_freed;
std::vector<void *> g_finalized;
std::vector<PRThread *> g_finalizedOn;

void scan_node(void *body) {
  auto *n = static_cast<Node *>(body);
  PR_GetGCInfo()->markBlock(n->refs, static_cast<int32>(n->count));
}

// A multiset, because an address that is reused and freed again must count twice.
void freed(void *body) { g_freed.insert(body); }

void finalize_node(void *body) {
  g_finalized.push_back(body);
  g_finalizedOn.push_back(PR_CurrentThread());
}

// Only `strong` is marked, so the weak field by itself doesn't keep its target alive. weak_offset
// gives 0 because `weak` is the first field.
void scan_weak(void *body) { PR_GetGCInfo()->markPointer(static_cast<Weak *>(body)->strong); }

uint16 weak_offset(void *) { return 0; }

void scan_roots(void *) { PR_GetGCInfo()->rootBlock(g_roots, kRoots); }

}  // namespace

const Types &T() { return g_types; }
void **Roots() { return g_roots; }

void RunGC(const std::function<void()> &body, uint32 initialHeap, uint32 segmentSize) {
  kt::RunRuntime([&] {
    PR_InitGC(0, initialHeap, segmentSize);
    PRGCType node{scan_node, nullptr, nullptr, nullptr, freed, nullptr, 'N'};
    PRGCType finalNode{scan_node, finalize_node, nullptr, nullptr, freed, nullptr, 'F'};
    PRGCType leaf{nullptr, nullptr, nullptr, nullptr, freed, nullptr, 'L'};
    PRGCType weak{scan_weak, nullptr, nullptr, nullptr, freed, weak_offset, 'W'};
    g_types.node = PR_RegisterType(&node);
    g_types.finalNode = PR_RegisterType(&finalNode);
    g_types.leaf = PR_RegisterType(&leaf);
    g_types.weak = PR_RegisterType(&weak);
    PR_RegisterRootFinder(scan_roots, "test roots", nullptr);
    body();
  });
}

Node *NewNode(uint32 count, uint32 tag, intn type) {
  // The type numbers exist only after registration at run time, so -1 stands for the plain node
  // type.
  if (type < 0) type = g_types.node;
  // 8 bytes for tag and count, then 4 for each pointer: 3 refs take 20 bytes.
  uint32 bytes = 8 + 4 * count;
  auto *n = static_cast<Node *>(PR_AllocMemory(bytes, type, 1));
  if (n != nullptr) {
    n->tag = tag;
    n->count = count;
  }
  return n;
}

std::multiset<void *> &Freed() { return g_freed; }
std::vector<void *> &Finalized() { return g_finalized; }
std::vector<PRThread *> &FinalizedOn() { return g_finalizedOn; }

__attribute__((noinline)) void ScrubStack() {
  char pad[8192];
  memset(pad, 0, sizeof pad);
  // The empty asm takes pad's address and clobbers memory, so the compiler can't drop the memset
  // as a dead store.
  __asm__ volatile("" : : "r"(pad) : "memory");  // the clearing is the point
}

__attribute__((noinline)) void Collect() {
  ScrubStack();
  PR_GC();
}

// The header is the word just before the body: the size in bits 2 to 21, the type in the top
// eight. 0x02000014 reads as size 20, type 2.
uint32 BlockSize(const void *body) { return static_cast<const uint32 *>(body)[-1] & 0x003FFFFC; }
uint32 TypeOf(const void *body) { return static_cast<const uint32 *>(body)[-1] >> 24; }

bool Balanced() {
  const PRGCInfo *i = PR_GetGCInfo();
  return i->busyBytes + i->freeBytes == i->heapBytes;
}

}  // namespace gct
