// prgcmark.cpp: a collection (mark, finalizable scan, weak links, sweep),
// the built-in root finders and the finalizer thread.
#include "prgcpriv.h"

#include "basert16/prhost.h"
#include "basert16/prlong.h"
#include "basert16/prsystem.h"

#include <string.h>
#include "printernal.h"

using namespace prgc;

namespace {

constexpr uint16 kMarkBlockEntries = 100;
constexpr uint32 kFinalizerScrubBytes = 8192;

// Objects marked but not yet scanned.  A collection starts with one on its
// stack; a block that fills up is processed at once, so only overflow nests.
struct MarkBlock {
  uint32 *headers[kMarkBlockEntries];
  uint16 count;
};

MarkBlock *g_current;  // where markers push; null outside a collection
// The running collection's frame: the collecting thread's stack is scanned
// from there up, so that the collector's own frames below it (and the
// dead words of earlier collections lying between them) count for nothing.
const char *g_collectorFrame;

void process(MarkBlock *b);

void scanObject(uint32 *h) { info.types[headerType(*h)].type.scan(bodyOf(h)); }

void push(uint32 *h) {
  MarkBlock *c = g_current;
  c->headers[c->count++] = h;
  if (c->count == kMarkBlockEntries) process(c);
}

// Scans b's objects with a second block taking what they push, then the
// second block's with b taking them, until a round pushes nothing.
void process(MarkBlock *b) {
  if (b->count == 0) return;
  MarkBlock second;
  second.count = 0;
  MarkBlock *from = b;
  MarkBlock *to = &second;
  while (from->count != 0) {
    to->count = 0;
    g_current = to;
    for (uint16 i = 0; i < from->count; ++i) scanObject(from->headers[i]);
    from->count = 0;
    MarkBlock *t = from;
    from = to;
    to = t;
  }
  g_current = b;
}

// Every chunk becomes a headed free piece, so that stepping back from any
// address of a segment finds the start of the piece that holds it.
void chunksToPieces() {
  for (intn b = 0; b < kBinCount; ++b) {
    FreeChunk *c = g.bins[b];
    while (c != nullptr) {
      FreeChunk *next = c->next;
      HeapSegment *seg = c->segment;
      auto *h = reinterpret_cast<uint32 *>(c);
      *h = makeHeader(PR_GC_FREE_TYPE, c->size);
      setHeaderBit(seg, h);
      c = next;
    }
    g.bins[b] = nullptr;
  }
  g.filledBins = 0;
  g.lowestBin = kLastBin;
  g.current = nullptr;
}

template <typename Link>
Link *linkOf(PRCList *l) { return reinterpret_cast<Link *>(l); }

void moveToTail(PRCList *e, PRCList *list) {
  PR_REMOVE_AND_INIT_LINK(e);
  PR_APPEND_LINK(e, list);
}

// Unreachable finalizable objects stay alive for their finalizer, with
// everything they reach; their links go to the finalization queue.
void queueUnreachableFinalizable() {
  for (PRCList *l = g.finalizable.next; l != &g.finalizable; l = l->next) {
    uint32 *h = linkOf<FinalizableLink>(l)->header;
    if ((*h & kMark) == 0) *h |= kFinalPending;
  }
  for (PRCList *l = g.finalizable.next; l != &g.finalizable;) {
    PRCList *next = l->next;
    uint32 *h = linkOf<FinalizableLink>(l)->header;
    if ((*h & kFinalPending) != 0) {
      // Marked through the header: an empty body's address is the next block's.
      markPointer(h);
      moveToTail(l, &g.finalQueue);
    }
    l = next;
  }
}

// Live weak-link objects lose weak pointers to dead objects; the entries
// of dead ones wait on the weak free list.
void clearWeakLinks() {
  for (PRCList *l = g.weakLinks.next; l != &g.weakLinks;) {
    PRCList *next = l->next;
    uint32 *h = linkOf<WeakLinkEntry>(l)->header;
    if ((*h & kMark) != 0) {
      void *body = bodyOf(h);
      uint16 offset = info.types[headerType(*h)].type.getWeakLinkOffset(body);
      void **slot = reinterpret_cast<void **>(static_cast<char *>(body) + offset);
      if (*slot != nullptr && (*(static_cast<uint32 *>(*slot) - 1) & kMark) == 0) *slot = nullptr;
    } else {
      moveToTail(l, &g.weakFree);
      g.releasePending = true;
    }
    l = next;
  }
}

// A run of dead bytes becomes a free piece (under 12 bytes) or a chunk.
// Returns the bytes that went to a chunk.
uint32 closeRun(HeapSegment *seg, char *start, uint32 length) {
  if (length == 0) return 0;
  if (length < kMinChunk) {
    auto *h = reinterpret_cast<uint32 *>(start);
    *h = makeHeader(PR_GC_FREE_TYPE, length);
    setHeaderBit(seg, h);
    return 0;
  }
  memset(start + kMinChunk, 0, length - kMinChunk);
  addChunk(seg, start, length);
  return length;
}

// Sweeps one segment; false when it was released (an own-block segment
// whose object died), in which case the next segment now stands at `index`.
bool sweepSegment(uint32 index) {
  HeapSegment *seg = g.segments[index];
  char *run = nullptr;
  uint32 runLength = 0;
  uint32 reclaimed = 0;
  for (char *p = seg->start; p < seg->end;) {
    auto *h = reinterpret_cast<uint32 *>(p);
    uint32 size = blockSize(seg, h);
    uint32 type = headerType(*h);
    if ((*h & kMark) != 0 && type != PR_GC_FREE_TYPE) {
      *h &= ~(kMark | kFinalPending);
      reclaimed += closeRun(seg, run, runLength);
      runLength = 0;
    } else {
      clearHeaderBit(seg, h);
      if (type != PR_GC_FREE_TYPE && info.types[type].type.freeHook != nullptr)
        info.types[type].type.freeHook(bodyOf(h));
      if (runLength == 0) run = p;
      runLength += size;
    }
    p += size;
  }
  uint32 segmentBytes = static_cast<uint32>(seg->end - seg->start);
  if (runLength == segmentBytes && seg->release->ownBlock) {
    releaseSegment(index);
    return false;
  }
  reclaimed += closeRun(seg, run, runLength);
  info.freeBytes += reclaimed;
  info.busyBytes += segmentBytes - reclaimed;
  return true;
}

void sweep() {
  for (uint32 i = 0; i < g.segmentCount;) {
    if (sweepSegment(i)) ++i;
  }
}

// --- built-in root finders

// Most stack words point nowhere near the heap: both the marker and the
// dump's stand-in would ignore them, so they stop here.
void scanWord(prword value) {
  auto *p = reinterpret_cast<char *>(value);
  if (p >= info.lowAddress && p < info.highAddress) info.rootPointer(p);
}

PRBool scanThread(PRThread *t, intn, void *) {
  if (info.dumpStream != nullptr)
    rt_fprintf(info.dumpStream, "\n\tRoots for cvpr thread 0x%lx: %s\n",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)), t->name);
  PRBool current = t == PR_CurrentThread() ? PR_TRUE : PR_FALSE;
  int32 count = 0;
  DWORD *context = _PR_ThreadContext(t, current, &count);
  info.rootBlock(reinterpret_cast<void **>(context), count);
  _PR_SetScanWordProc(scanWord);
  if (current) {
    volatile char here = 0;
    const char *low = g_collectorFrame != nullptr ? g_collectorFrame : const_cast<const char *>(&here);
    _PR_ScanRange(low, _pr_kernel.stackTop);
  } else {
    _PR_ScanRange(t->stack->lowestSaved, t->stack->bufferTop);
  }
  _PR_SetScanWordProc(nullptr);
  for (PRThreadPrivate *e = t->privateData; e != nullptr; e = e->next) info.rootPointer(e->value);
  return PR_TRUE;
}

void scanThreads(void *) { PR_EnumerateThreads(scanThread, nullptr); }

// Queued objects (and what they reach) live until their finalizer has run.
void scanFinalQueue(void *) {
  for (PRCList *l = g.finalQueue.next; l != &g.finalQueue; l = l->next)
    info.markPointer(linkOf<FinalizableLink>(l)->header);
}

void scanWeakFreeList(void *) {
  for (PRCList *l = g.weakFree.next; l != &g.weakFree; l = l->next)
    info.markPointer(linkOf<WeakLinkEntry>(l)->header);
}

// --- the finalizer thread

// Takes the first queued object off with the lock held and finalizes it
// without the lock.  Its header is read into this frame first: once off
// the queue only the finalizer's stack keeps the object, and leaving the
// lock can already switch to a thread that collects.
__attribute__((noinline)) void finalizeFirst() {
  PRCList *l = g.finalQueue.next;
  PR_REMOVE_AND_INIT_LINK(l);
  uint32 *volatile h = linkOf<FinalizableLink>(l)->header;
  PR_ExitMonitor(info.lock);
  rt_free(l);
  info.types[headerType(*h)].type.finalize(bodyOf(h));
  h = nullptr;  // finalized: the slot must not keep the object any longer
}

// Clears the stack the last finalize call used: its dead frames lie where
// the next wait's frames go, and stale pointers in their unused slots would
// keep the finalized objects alive through the stack scan.
__attribute__((noinline)) void clearDeadFrames() {
  char pad[kFinalizerScrubBytes];
  memset(pad, 0, sizeof pad);
  __asm__ volatile("" : : "r"(pad) : "memory");
}

// Drains the queue before every wait: a notification given before this
// thread first ran (or while it was finalizing) is never lost.  Every
// caller of PR_ForceFinalize waiting for the drain is woken.
void finalizerMain(void *, void *) {
  PR_EnterMonitor(info.lock);
  for (;;) {
    while (!PR_CLIST_IS_EMPTY(&g.finalQueue)) {
      finalizeFirst();
      clearDeadFrames();
      PR_EnterMonitor(info.lock);
    }
    PR_NotifyAll(info.lock);
    PR_Wait(info.lock, LL_MAXINT);
  }
}

}  // namespace

namespace prgc {

namespace {
void markHeader(uint32 *h) {
  if ((*h & kMark) != 0) return;
  *h |= kMark;
  if (info.types[headerType(*h)].type.scan != nullptr) push(h);
}
}  // namespace

void markPointer(void *pointer) {
  if (g_current == nullptr) return;
  HeapSegment *seg = findSegment(pointer);
  if (seg == nullptr) return;
  uint32 *h = findHeader(seg, pointer);
  if (h == nullptr) return;
  // The body of an empty object is the next block's address: a pointer
  // there keeps the empty object as well.
  if (h == pointer && reinterpret_cast<char *>(h) > seg->start) {
    uint32 *before = findHeader(seg, h - 1);
    if (before != nullptr && before + 1 == h) markHeader(before);
  }
  markHeader(h);
}

void markBlock(void **base, int32 count) {
  for (int32 i = 0; i < count; ++i) markPointer(base[i]);
}

__attribute__((noinline)) void collect() {
  PRThread *me = PR_CurrentThread();
  if (g.walker == me) return;  // a callback of a collection or walk: no nesting
  // Callers' callee-saved registers go to this frame, inside the range the
  // stack scan of the running thread covers.
  __builtin_unwind_init();
  volatile char frame = 0;
  g_collectorFrame = const_cast<const char *>(&frame);
  PR_SingleThread();
  g.walker = me;
  if (info.beginGCHook != nullptr) info.beginGCHook(info.beginGCHookArgument);
  // Zeroed: the block lies in the range the stack scan covers, and stale
  // words in its unused entries would keep dead objects alive.
  MarkBlock first{};
  g_current = &first;
  chunksToPieces();
  for (RootFinderEntry *e = info.rootFinders; e != nullptr; e = e->next) e->finder(e->argument);
  process(&first);
  queueUnreachableFinalizable();
  process(&first);
  g_current = nullptr;
  g_collectorFrame = nullptr;
  clearWeakLinks();
  info.busyBytes = 0;
  info.freeBytes = 0;
  sweep();
  if (info.endGCHook != nullptr) info.endGCHook(info.endGCHookArgument);
  g.ownBlockBytes = 0;
  g.walker = nullptr;
  PR_MultiThread();
  if (!PR_CLIST_IS_EMPTY(&g.finalQueue)) PR_Notify(info.lock);
}

void initLists() {
  PR_INIT_CLIST(&g.finalizable);
  PR_INIT_CLIST(&g.finalQueue);
  PR_INIT_CLIST(&g.weakLinks);
  PR_INIT_CLIST(&g.weakFree);
}

void registerBuiltinFindersBeforeHeap() {
  addRootFinder(scanThreads, "scan threads", nullptr);
  addRootFinder(scanFinalQueue, "scan final queue", nullptr);
}

void registerWeakFreeFinder() { addRootFinder(scanWeakFreeList, "scan weak free list", nullptr); }

void startFinalizer() {
  PRThread *t = PR_CreateThread("finalizer", 1, 0);
  if (t != nullptr) t->flags |= _PR_SYSTEM;
  if (t == nullptr || PR_Start(t, finalizerMain, nullptr, nullptr) != 0) PR_Abort();
  info.finalizerThread = t;
}

}  // namespace prgc

void PR_GC(void) {
  if (!g.initialized) return;
  PR_EnterMonitor(info.lock);
  collect();
  PR_ExitMonitor(info.lock);
  releaseWeakFreeList();
}

// Wakes the finalizer once and waits until the queue is empty; callers
// that notified on every wake-up could wake each other forever and starve
// the lower-priority finalizer thread.
intn PR_ForceFinalize(void) {
  if (!g.initialized) return 0;
  // A finalizer that asks for the queue to drain would wait for itself.
  if (PR_CurrentThread() == info.finalizerThread) return 0;
  intn waited = 0;
  PR_EnterMonitor(info.lock);
  if (!PR_CLIST_IS_EMPTY(&g.finalQueue)) PR_Notify(info.lock);
  while (!PR_CLIST_IS_EMPTY(&g.finalQueue)) {
    PR_Wait(info.lock, LL_MAXINT);
    waited = 1;
  }
  PR_ExitMonitor(info.lock);
  return waited;
}

void PR_ShutdownGC(void) {
  if (!g.initialized) return;
  PR_EnterMonitor(info.lock);
  do {
    collect();
  } while (PR_ForceFinalize());
  PR_ExitMonitor(info.lock);
}
