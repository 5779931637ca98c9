// prgc.cpp: the collected heap: set-up, types, root finders, hooks,
// segments, bins and allocation.
#include "prgcpriv.h"

#include "basert16/prhost.h"
#include "basert16/prsystem.h"

#include <stdlib.h>
#include <string.h>
#include "printernal.h"

namespace prgc {

GCState g{.initialized = false, .allocationOn = true, .maxSegmentSize = kDefaultSegmentSize};
PRGCInfo info;

}  // namespace prgc

using namespace prgc;

namespace {

constexpr uint32 kDefaultPageSize = 4096;

uint32 round4(uint32 n) { return (n + 3) & ~uint32{3}; }

bool isDoubleAligned(const void *p) { return (reinterpret_cast<uintptr_t>(p) & 7) == 0; }

void lock() { PR_EnterMonitor(info.lock); }
void unlock() { PR_ExitMonitor(info.lock); }

// The row of a registered type, or null: allocation never trusts the index.
const PRGCTypeRow *registeredRow(intn type) {
  if (info.types == nullptr || type < 0 || type >= PR_GC_FREE_TYPE) return nullptr;
  const PRGCTypeRow *row = &info.types[type];
  return (row->flags & PR_GC_TYPE_BUSY) != 0 ? row : nullptr;
}

// True when the caller is inside a collection or a heap walk of its own:
// an allocation there would nest a collection into it.
bool walkingHere() { return g.walker != nullptr && g.walker == PR_CurrentThread(); }

// The table is sorted by start and segments never overlap, so the last
// segment ends highest.
void resetBounds() {
  info.lowAddress = g.segmentCount != 0 ? g.segments[0]->start : nullptr;
  info.highAddress = g.segmentCount != 0 ? g.segments[g.segmentCount - 1]->end : nullptr;
}

// Room in the segment table for one more entry.
bool reserveSegmentSlot() {
  if (g.segmentCount < g.segmentSlots) return true;
  uint32 slots = g.segmentSlots == 0 ? kFirstSegmentSlots : g.segmentSlots * 2;
  if (slots > UINT32_MAX / sizeof(HeapSegment *)) return false;
  size_t bytes = slots * sizeof(HeapSegment *);
  void *grown = g.segments != nullptr ? rt_realloc(g.segments, bytes) : rt_malloc(bytes);
  auto *table = static_cast<HeapSegment **>(grown);
  if (table == nullptr) return false;
  g.segments = table;
  g.segmentSlots = slots;
  return true;
}

void insertSegment(HeapSegment *seg) {
  uint32 at = segmentAbove(seg->start);
  memmove(&g.segments[at + 1], &g.segments[at], (g.segmentCount - at) * sizeof(HeapSegment *));
  g.segments[at] = seg;
  ++g.segmentCount;
  resetBounds();
}

uint32 pageSize() { return _pr_pageSize > 0 ? static_cast<uint32>(_pr_pageSize) : kDefaultPageSize; }

// The bytes a segment asked for may take under the heap limit: an
// ordinary segment shrinks to the whole pages left, an own block must fit
// whole.  0: none.
uint32 sizeWithinLimit(uint32 size, bool ownBlock) {
  uint32 room = info.heapLimit > info.heapBytes ? info.heapLimit - info.heapBytes : 0;
  if (ownBlock) return size <= room ? size : 0;
  uint32 page = pageSize();
  uint32 pages = size / page + (size % page != 0 ? 1 : 0);
  uint32 roomPages = room / page;
  return (pages < roomPages ? pages : roomPages) * page;
}

// Adds a segment of `size` bytes; an ordinary one becomes one free chunk,
// an own-block one is left for its single object.  Null on failure.
HeapSegment *grow(uint32 size, bool ownBlock) {
  size = sizeWithinLimit(size, ownBlock);
  if (size == 0 || !reserveSegmentSlot()) return nullptr;
  auto *record = static_cast<SegmentRecord *>(rt_malloc(sizeof(SegmentRecord)));
  if (record == nullptr) return nullptr;
  auto *memory = static_cast<char *>(rt_malloc(size));
  // The map of a large segment passes the 16-bit counts rt_calloc takes.
  size_t mapBytes = ((size + 3) / 4 + 31) / 32 * sizeof(uint32);
  auto *hbits = memory != nullptr ? static_cast<uint32 *>(rt_malloc(mapBytes)) : nullptr;
  if (hbits == nullptr) {
    if (memory != nullptr) rt_free(memory);
    rt_free(record);
    return nullptr;
  }
  memset(memory, 0, size);
  memset(hbits, 0, mapBytes);
  record->release = SegmentRelease{nullptr, memory, memory + size, hbits, static_cast<int16>(ownBlock)};
  HeapSegment *seg = &record->segment;
  *seg = HeapSegment{memory, memory + size, hbits, &record->release};
  insertSegment(seg);
  info.heapBytes += size;
  info.freeBytes += size;
  if (!ownBlock) addChunk(seg, memory, size);
  return seg;
}

// What a growth for an object of `size` bytes asks for: the larger of the
// size and the maximum segment size, and at least a quarter of the heap
// (so that a large heap is reached in few collections) up to kMaxGrowth.
uint32 growthFor(uint32 size) {
  uint32 growth = size > g.maxSegmentSize ? size : g.maxSegmentSize;
  uint32 share = info.heapBytes / kGrowthShare;
  if (share > kMaxGrowth) share = kMaxGrowth;
  return growth > share ? growth : share;
}

// After a collection the heap grows to twice what lives (within the
// limit), in segments of at most kMaxGrowth: the next collection comes
// only after as many bytes as live were allocated, so the marking of a
// large live heap costs a bounded share of each byte allocated.
void growForLive() {
  uint64 target = uint64{info.busyBytes} * kLiveShare;
  if (target > info.heapLimit) target = info.heapLimit;
  while (info.heapBytes < target) {
    uint64 want = target - info.heapBytes;
    if (want > kMaxGrowth) want = kMaxGrowth;
    if (want < g.maxSegmentSize) want = g.maxSegmentSize;
    if (grow(static_cast<uint32>(want), false) == nullptr) break;
  }
}

// Own-block bytes between forced collections: the fixed budget, or a
// quarter of a larger heap.
uint32 ownBlockBudget() {
  uint32 share = info.heapBytes / kGrowthShare;
  return share > kOwnBlockBudget ? share : kOwnBlockBudget;
}

// Writes an object's (or free piece's) header and sets its header bit; the
// block's bytes move from free to busy.
uint32 *placeBlock(HeapSegment *seg, char *at, uint32 size, uint32 type) {
  auto *h = reinterpret_cast<uint32 *>(at);
  *h = makeHeader(type, size);
  setHeaderBit(seg, h);
  info.freeBytes -= size;
  info.busyBytes += size;
  return h;
}

// Leaves a 4-byte free piece at *at when a double-aligned block must start
// past it; the block and its request shrink by 4.
void alignForDoubles(HeapSegment *seg, char **at, uint32 *avail, uint32 *size) {
  if (isDoubleAligned(*at)) return;
  placeBlock(seg, *at, 4, PR_GC_FREE_TYPE);
  *at += 4;
  *avail -= 4;
  *size -= 4;
}

// Takes `size` bytes from the chunk *link points at (which has room).
uint32 *carve(FreeChunk **link, FreeChunk *chunk, uint32 size, bool dbl, uint32 type) {
  HeapSegment *seg = chunk->segment;
  FreeChunk *next = chunk->next;
  uint32 avail = chunk->size;
  intn oldBin = binOf(avail);
  char *at = reinterpret_cast<char *>(chunk);
  if (dbl) alignForDoubles(seg, &at, &avail, &size);
  g.current = nullptr;
  if (avail - size < kMinChunk) {
    size = avail;  // the object takes the whole chunk
    *link = next;
  } else {
    auto *rest = reinterpret_cast<FreeChunk *>(at + size);
    rest->segment = seg;
    rest->size = avail - size;
    intn restBin = binOf(rest->size);
    if (restBin == oldBin) {
      rest->next = next;
      *link = rest;
      if (link == &g.bins[oldBin]) g.current = rest;
    } else {
      *link = next;
      rest->next = g.bins[restBin];
      g.bins[restBin] = rest;
      g.filledBins |= uint64{1} << restBin;
      if (restBin < g.lowestBin) g.lowestBin = restBin;
      g.current = rest;
    }
    g.currentBin = restBin;
  }
  return placeBlock(seg, at, size, type);
}

// The fast path of an allocation: the next block carved from the current
// chunk, the one the last allocation from the bins carved, while it heads
// its bin and keeps a chunk's worth after the block; carved without the
// lock and without turning switching off and on.  That is safe because a
// runtime thread is switched only inside runtime calls and none is made
// here: the heap cannot change under it.  It refuses (for the full path to
// decide) whenever the heap is not at rest: the lock held (by a thread in
// the middle of a heap operation, or by the caller, whose callback
// allocates), a collection or heap walk running, release work waiting.
// The block is carve's (header and header bit, busy and free counts, the
// rest of the chunk at the head of the bin of its size, the chunk record's
// words in the block cleared); only the choice of chunk differs from the
// bins' walk, which would take a chunk of a lower bin first: the current
// chunk is used up before them.
inline uint32 *takeFast(uint32 size, bool dbl, uint32 type) {
  if (info.lock->owner != nullptr || g.walker != nullptr || g.releasePending) return nullptr;
  if (size < 128) {
    // An exact fit heads the size's own bin: taken whole, as the walk would.
    const intn exact = static_cast<intn>(size / 4);
    FreeChunk *e = g.bins[exact];
    if (e != nullptr && exact >= g.lowestBin && (!dbl || isDoubleAligned(e))) {
      g.bins[exact] = e->next;
      if (e == g.current) g.current = nullptr;
      return placeBlock(e->segment, reinterpret_cast<char *>(e), size, type);
    }
  }
  FreeChunk *c = g.current;
  if (c == nullptr || g.bins[g.currentBin] != c) return nullptr;
  char *at = reinterpret_cast<char *>(c);
  uint32 avail = c->size;
  if (avail < size + kMinChunk) return nullptr;
  HeapSegment *seg = c->segment;
  FreeChunk *next = c->next;
  if (dbl) alignForDoubles(seg, &at, &avail, &size);
  auto *rest = reinterpret_cast<FreeChunk *>(at + size);
  rest->segment = seg;
  rest->size = avail - size;
  const intn bin = g.currentBin;
  const intn restBin = binOf(rest->size);
  if (restBin == bin) {
    rest->next = next;
  } else {
    g.bins[bin] = next;
    rest->next = g.bins[restBin];
    g.filledBins |= uint64{1} << restBin;
    if (restBin < g.lowestBin) g.lowestBin = restBin;
    g.currentBin = restBin;
  }
  g.bins[restBin] = rest;
  g.current = rest;
  return placeBlock(seg, at, size, type);
}

// Blocks past the header's size field come only as own blocks.
uint32 *takeFromBins(uint32 size, bool dbl, uint32 type) {
  if (size > kSizeMask) return nullptr;
  intn first = binOf(size);
  if (first < g.lowestBin) first = g.lowestBin;
  // Only the bins that may hold a chunk are visited; one found empty
  // loses its bit.
  for (uint64 candidates = g.filledBins & (~uint64{0} << first); candidates != 0; candidates &= candidates - 1) {
    const intn b = __builtin_ctzll(candidates);
    if (g.bins[b] == nullptr) g.filledBins &= ~(uint64{1} << b);
    for (FreeChunk **link = &g.bins[b]; *link != nullptr; link = &(*link)->next) {
      if ((*link)->size >= size) return carve(link, *link, size, dbl, type);
    }
  }
  return nullptr;
}

// A segment of its own for one large object.
uint32 *takeOwnBlock(uint32 size, bool dbl, uint32 type) {
  if (g.ownBlockBytes >= ownBlockBudget()) collect();
  HeapSegment *seg = grow(size, true);
  if (seg == nullptr) return nullptr;
  g.ownBlockBytes += size;
  char *at = seg->start;
  uint32 avail = size;
  if (dbl) alignForDoubles(seg, &at, &avail, &size);
  return placeBlock(seg, at, size, type);
}

// A large object whose own segment cannot be had (the heap at its limit,
// its memory refused) takes free space in the bins before any collection:
// a heap grown to its limit in ordinary segments would otherwise collect
// before every large object while megabytes lie free.
uint32 *take(uint32 size, bool dbl, uint32 type) {
  if (size >= kOwnBlockSize) {
    uint32 *h = takeOwnBlock(size, dbl, type);
    if (h != nullptr) return h;
  }
  return takeFromBins(size, dbl, type);
}

// Steps 3 and 4 of an allocation, with the lock held: the bins or an own
// block, then a collection and growth, then growth regardless.
uint32 *allocateLocked(uint32 size, bool dbl, uint32 type, bool growForSize) {
  uint32 *h = take(size, dbl, type);
  if (h != nullptr) return h;
  collect();
  growForLive();
  uint32 growth = growthFor(size);
  bool lowOnFree = info.freeBytes * uint64{5} < info.heapBytes;
  if (info.heapBytes < info.heapLimit && (lowOnFree || (growForSize && size > info.freeBytes)))
    grow(growth, false);
  h = take(size, dbl, type);
  if (h != nullptr) return h;
  grow(growth, false);
  return takeFromBins(size, dbl, type);
}

// Frees what the collections left waiting: released segments, then the
// weak free list.
void doReleaseWork() {
  if (!g.releasePending) return;
  lock();
  g.releasePending = false;
  unlock();
  for (;;) {
    lock();
    SegmentRelease *rel = g.waitingRelease;
    if (rel != nullptr) g.waitingRelease = rel->next;
    unlock();
    if (rel == nullptr) break;
    rt_free(rel->start);
    rt_free(rel->hbits);
    rt_free(rel);
  }
  releaseWeakFreeList();
}

// Bodies start zero-filled; the allocator clears the two words after the
// header that the free-chunk record used.
void clearChunkWords(uint32 *h) {
  uint32 size = headerSize(*h);
  if (size == 0 || size > 4) h[1] = 0;
  if (size == 0 || size > 8) h[2] = 0;
}

// Byte counts past this would wrap when rounded, headed and padded.
constexpr uint32 kMaxBytes = 0xFFFFFFFFu - 16;

uint32 objectSize(uint32 bytes, uint32 pad) { return round4(bytes) + 4 + pad; }

}  // namespace

namespace prgc {

intn binOf(uint32 size) {
  if (size < 128) return static_cast<intn>(size / 4);
  intn bin = static_cast<intn>(27 + (31 - __builtin_clz(size / 4)));
  return bin > kLastBin ? kLastBin : bin;
}

void addChunk(HeapSegment *seg, char *at, uint32 size) {
  intn bin = binOf(size);
  auto *chunk = reinterpret_cast<FreeChunk *>(at);
  chunk->next = g.bins[bin];
  chunk->segment = seg;
  chunk->size = size;
  g.bins[bin] = chunk;
  g.filledBins |= uint64{1} << bin;
  if (bin < g.lowestBin) g.lowestBin = bin;
}

void releaseSegment(uint32 index) {
  HeapSegment *seg = g.segments[index];
  SegmentRelease *rel = seg->release;
  rel->next = g.waitingRelease;
  g.waitingRelease = rel;
  g.releasePending = true;
  info.heapBytes -= static_cast<uint32>(seg->end - seg->start);
  if (g.remembered == seg) g.remembered = nullptr;
  --g.segmentCount;
  memmove(&g.segments[index], &g.segments[index + 1], (g.segmentCount - index) * sizeof(HeapSegment *));
  resetBounds();
}

void releaseWeakFreeList() {
  PRCList mine;
  PR_INIT_CLIST(&mine);
  lock();
  if (!PR_CLIST_IS_EMPTY(&g.weakFree)) {
    mine.next = g.weakFree.next;
    mine.prev = g.weakFree.prev;
    mine.next->prev = &mine;
    mine.prev->next = &mine;
    PR_INIT_CLIST(&g.weakFree);
  }
  unlock();
  while (!PR_CLIST_IS_EMPTY(&mine)) {
    PRCList *e = mine.next;
    PR_REMOVE_AND_INIT_LINK(e);
    rt_free(e);
  }
}

intn addRootFinder(PRGCRootFinder finder, const char *name, void *argument) {
  auto *e = static_cast<RootFinderEntry *>(rt_calloc(1, sizeof(RootFinderEntry)));
  if (e == nullptr) return -1;
  e->finder = finder;
  e->name = name;
  e->argument = argument;
  lock();
  e->next = info.rootFinders;
  info.rootFinders = e;
  unlock();
  return 0;
}

}  // namespace prgc

void PR_InitGC(int32 logLevel, uint32 initialHeapSize, uint32 segmentSize) {
  if (g.initialized) return;
  g.initialized = true;
  if (segmentSize != 0) g.maxSegmentSize = segmentSize;
  if (initialHeapSize < g.maxSegmentSize) initialHeapSize = g.maxSegmentSize;
  uint64 limit = uint64{g.maxSegmentSize} * kLimitSegments;
  info.heapLimit = limit > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32>(limit);

  info.markBlock = info.rootBlock = markBlock;
  info.markPointer = info.rootPointer = markPointer;
  info.dumpStream = nullptr;
  initLists();

  info.logLevel = logLevel;
  const char *level = logLevel == 0 ? PR_GetEnv("GCLOG") : nullptr;
  if (level != nullptr && *level != '\0') info.logLevel = static_cast<int32>(strtol(level, nullptr, 10));
  info.lock = PR_NewNamedMonitor("gc-lock");
  info.types = static_cast<PRGCTypeRow *>(rt_calloc(PR_GC_TYPE_COUNT, sizeof(PRGCTypeRow)));
  registerBuiltinFindersBeforeHeap();

  startFinalizer();
  g.lowestBin = kLastExactBin;
  lock();
  // Too large a size leaves the heap empty until needed.
  if (initialHeapSize <= g.maxSegmentSize) grow(initialHeapSize, false);
  unlock();
  registerWeakFreeFinder();
}

PRGCInfo *PR_GetGCInfo(void) { return &info; }

uint32 PR_GrowGCHeap(uint32 bytes) {
  if (!g.initialized) return 0;
  lock();
  while (info.heapBytes < bytes) {
    uint32 want = bytes - info.heapBytes;
    if (grow(want < kMaxGrowth ? want : kMaxGrowth, false) == nullptr) break;
  }
  uint32 heap = info.heapBytes;
  unlock();
  return heap;
}

void PR_SetGCHeapLimit(uint32 limit) {
  if (!g.initialized) return;
  lock();
  info.heapLimit = limit;
  unlock();
}

intn PR_RegisterType(const PRGCType *type) {
  if (info.types == nullptr || type == nullptr) return -1;
  intn index = -1;
  lock();
  for (intn i = 0; i < PR_GC_FREE_TYPE; ++i) {
    PRGCTypeRow *row = &info.types[i];
    if ((row->flags & PR_GC_TYPE_BUSY) != 0) continue;
    row->type = *type;
    row->flags = PR_GC_TYPE_BUSY | (type->finalize != nullptr ? PR_GC_TYPE_FINAL : 0) |
                 (type->getWeakLinkOffset != nullptr ? PR_GC_TYPE_WEAK : 0);
    index = i;
    break;
  }
  unlock();
  return index;
}

intn PR_RegisterRootFinder(PRGCRootFinder finder, const char *name, void *argument) {
  if (!g.initialized) return -1;
  return addRootFinder(finder, name, argument);
}

namespace {
void setHook(PRGCHook *slot, void **argSlot, PRGCHook hook, void *argument) {
  lock();
  *slot = hook;
  *argSlot = argument;
  unlock();
}
void getHook(PRGCHook *slot, void **argSlot, PRGCHook *hook, void **argument) {
  lock();
  if (hook != nullptr) *hook = *slot;
  if (argument != nullptr) *argument = *argSlot;
  unlock();
}
}  // namespace

void PR_SetBeginGCHook(PRGCHook hook, void *argument) {
  setHook(&info.beginGCHook, &info.beginGCHookArgument, hook, argument);
}
void PR_GetBeginGCHook(PRGCHook *hook, void **argument) {
  getHook(&info.beginGCHook, &info.beginGCHookArgument, hook, argument);
}
void PR_SetEndGCHook(PRGCHook hook, void *argument) {
  setHook(&info.endGCHook, &info.endGCHookArgument, hook, argument);
}
void PR_GetEndGCHook(PRGCHook *hook, void **argument) {
  getHook(&info.endGCHook, &info.endGCHookArgument, hook, argument);
}
void PR_SetBeginFinalizeHook(PRGCHook hook, void *argument) {
  setHook(&info.beginFinalizeHook, &info.beginFinalizeHookArgument, hook, argument);
}
void PR_GetBeginFinalizeHook(PRGCHook *hook, void **argument) {
  getHook(&info.beginFinalizeHook, &info.beginFinalizeHookArgument, hook, argument);
}
void PR_SetEndFinalizeHook(PRGCHook hook, void *argument) {
  setHook(&info.endFinalizeHook, &info.endFinalizeHookArgument, hook, argument);
}
void PR_GetEndFinalizeHook(PRGCHook *hook, void **argument) {
  getHook(&info.endFinalizeHook, &info.endFinalizeHookArgument, hook, argument);
}

void *PR_AllocMemory(uint32 bytes, intn type, uintn flags) {
  bool dbl = (flags & PR_ALLOC_DOUBLE_ALIGN) != 0;
  if (bytes < kOwnBlockSize && objectSize(bytes, dbl ? 4 : 0) < kOwnBlockSize && g.allocationOn) {
    const PRGCTypeRow *row = registeredRow(type);
    if (row != nullptr && row->flags == PR_GC_TYPE_BUSY) {
      if (uint32 *h = takeFast(objectSize(bytes, dbl ? 4 : 0), dbl, static_cast<uint32>(type))) {
        clearChunkWords(h);
        return bodyOf(h);
      }
    }
  }
  if (!g.allocationOn) return nullptr;
  const PRGCTypeRow *row = registeredRow(type);
  if (row == nullptr || walkingHere() || bytes > kMaxBytes) return nullptr;
  uint32 size = objectSize(bytes, dbl ? 4 : 0);

  FinalizableLink *fin = nullptr;
  WeakLinkEntry *weak = nullptr;
  if ((row->flags & PR_GC_TYPE_FINAL) != 0) {
    fin = static_cast<FinalizableLink *>(rt_calloc(1, sizeof(FinalizableLink)));
    if (fin == nullptr) return nullptr;
  }
  if ((row->flags & PR_GC_TYPE_WEAK) != 0) {
    releaseWeakFreeList();
    weak = static_cast<WeakLinkEntry *>(rt_calloc(1, sizeof(WeakLinkEntry)));
    if (weak == nullptr) {
      rt_free(fin);
      return nullptr;
    }
  }

  lock();
  uint32 *h = allocateLocked(size, dbl, static_cast<uint32>(type), true);
  if (h == nullptr) {
    unlock();
    rt_free(fin);
    rt_free(weak);
    doReleaseWork();
    return nullptr;
  }
  clearChunkWords(h);
  if (fin != nullptr) {
    fin->header = h;
    PR_APPEND_LINK(&fin->links, &g.finalizable);
  }
  if (weak != nullptr) {
    weak->header = h;
    PR_APPEND_LINK(&weak->links, &g.weakLinks);
  }
  unlock();
  doReleaseWork();
  return bodyOf(h);
}

void *PR_AllocSimpleMemory(uint32 bytes, intn type) {
  if (!g.allocationOn) return nullptr;
  if (registeredRow(type) == nullptr || walkingHere() || bytes > kMaxBytes) return nullptr;
  uint32 size = objectSize(bytes, 4);
  if (size < kOwnBlockSize) {
    if (uint32 *h = takeFast(size, true, static_cast<uint32>(type))) {
      clearChunkWords(h);
      return bodyOf(h);
    }
  }
  lock();
  uint32 *h = allocateLocked(size, true, static_cast<uint32>(type), false);
  if (h != nullptr) clearChunkWords(h);
  unlock();
  doReleaseWork();
  return h != nullptr ? bodyOf(h) : nullptr;
}

void PR_EnableAllocation(intn on) { g.allocationOn = on != 0; }

namespace {
// The header of the object whose body is `body`: found from the word
// before the body, so that an empty body (whose address is the next
// block's) still names its own object.  Null outside the heap; a heap
// without a header below the address is corrupt and ends the process.
uint32 *headerOfBody(void *body) {
  char *word = static_cast<char *>(body) - 4;
  HeapSegment *seg = findSegment(word);
  if (seg == nullptr) return nullptr;
  uint32 *h = findHeader(seg, word);
  if (h == nullptr) abort();
  return h;
}
}  // namespace

intn PR_GetObjectHeader(void *body) {
  if (body == nullptr || !g.initialized) return 0;
  lock();
  uint32 *h = headerOfBody(body);
  intn bits = h != nullptr ? static_cast<intn>((*h & kClientMask) >> kClientShift) : 0;
  unlock();
  return bits;
}

intn PR_SetObjectHeader(void *body, intn bits) {
  if (body == nullptr || !g.initialized) return 0;
  lock();
  uint32 *h = headerOfBody(body);
  intn old = 0;
  if (h != nullptr) {
    old = static_cast<intn>((*h & kClientMask) >> kClientShift);
    *h = (*h & ~kClientMask) | (static_cast<uint32>(bits) & 3) << kClientShift;
  }
  unlock();
  return old;
}

PRBool PR_GC_In_Heap(void *pointer) {
  if (!g.initialized) return PR_FALSE;
  lock();
  PRBool in = findSegment(pointer) != nullptr ? PR_TRUE : PR_FALSE;
  unlock();
  return in;
}

int32 PR_StackSpaceLeft(PRThread *thread) {
  PRThreadStack *st = thread->stack;
  if (thread == PR_CurrentThread()) {
    volatile char here = 0;
    const char *floor = _pr_kernel.stackTop - st->stackSize;
    return static_cast<int32>(const_cast<const char *>(&here) - floor);
  }
  return static_cast<int32>(st->lowestSaved - (st->bufferTop - st->stackSize));
}
