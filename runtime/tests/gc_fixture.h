/*
 * gc_fixture.h: client types and helpers for the collector's tests.
 *
 * A Node body is {tag, count, refs[count]}; its type's scan reports the
 * refs.  Every type records what the sweep frees (freeHook) and what the
 * finalizer thread finalizes, so tests see exactly which objects died.
 * Roots() is a table reported by a root finder: it lies outside every
 * stack, so it keeps objects alive precisely.  The stack scan is
 * conservative: tests make the objects that must die in callee frames and
 * call Collect(), which scrubs the dead frames first.
 */
#ifndef GC_FIXTURE_H
#define GC_FIXTURE_H

#include "basert16/prgc.h"
#include "kernel_fixture.h"

#include <functional>
#include <set>
#include <vector>

namespace gct {

struct Node {
  uint32 tag;
  uint32 count;
  void *refs[1]; /* really `count` of them */
};

/* A weak-link object: its weak pointer and one strong one. */
struct Weak {
  void *weak;
  void *strong;
};

struct Types {
  intn node;      /* scanned */
  intn finalNode; /* scanned, with a finalizer */
  intn leaf;      /* holds no pointers */
  intn weak;      /* Weak bodies */
};
const Types &T();

constexpr int kRoots = 64;
void **Roots();

/* Starts the runtime, sets up the collector (PR_InitGC with the given
 * sizes), registers the types and the root table, and runs `body`. */
void RunGC(const std::function<void()> &body, uint32 initialHeap = 0, uint32 segmentSize = 0);

/* A new Node of `type` with `count` refs, or null. */
Node *NewNode(uint32 count, uint32 tag = 0, intn type = -1);

/* Bodies freed by sweeps and finalized, in order, with the thread that
 * finalized each. */
std::multiset<void *> &Freed();
std::vector<void *> &Finalized();
std::vector<PRThread *> &FinalizedOn();

/* Runs `f` in a frame of its own below the caller's, so that what it
 * leaves on the stack is dead once it returns and Collect scrubs it: the
 * gap keeps f's frames below the frame of whatever the caller calls next
 * (Collect's own), however large the compiler makes either. */
template <typename F>
__attribute__((noinline)) void InCallee(F f) {
  volatile char gap[512];
  gap[0] = 0;
  f();
  __asm__ volatile("" : : "r"(gap) : "memory");
}

/* Clears the stack below the caller, then runs PR_GC from a fresh frame. */
void Collect();
void ScrubStack();

/* The block size and type recorded in an object's header. */
uint32 BlockSize(const void *body);
uint32 TypeOf(const void *body);

/* busyBytes + freeBytes == heapBytes. */
bool Balanced();

}  // namespace gct

#endif
