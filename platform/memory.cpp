// memory.cpp: the global heap behind 16-bit handles.
#include "win16/memory.h"

#include "w16pagelock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Handles start at 0x20 so that no valid handle looks like a Win16 error
// number; the handle minus that base indexes the block table.
constexpr DWORD kFirstHandle = 0x20;
constexpr DWORD kHandleCount = 0x10000 - kFirstHandle;
constexpr unsigned char kFillByte = 0xA5;

struct Block {
  unsigned char *data;  // null while the slot is free or the block discarded
  DWORD size;
  UINT flags;           // GlobalAlloc flags, for GlobalFlags
  unsigned locks;
  bool discarded;       // the handle lives on without bytes until reallocated
};

struct Heap {
  std::vector<Block> blocks;             // indexed by handle - kFirstHandle
  std::vector<DWORD> freeSlots;          // indexes of free table slots
  std::map<const unsigned char *, HGLOBAL> byAddress;  // block start -> handle
  DWORD live = 0;
  DWORD totalBytes = 0;
  DWORD limit = 0;                       // 0: no cap on totalBytes
  long budget = -1;                      // allocations left before all fail; <0: no budget
  // Bounds of every block the heap ever held, so that GlobalHandle answers
  // at once for the many addresses (of other heaps) that lie outside them.
  const unsigned char *lowest = reinterpret_cast<const unsigned char *>(~static_cast<uintptr_t>(0));
  const unsigned char *highest = nullptr;
};

void widenBounds(Heap &h, const unsigned char *data, DWORD size) {
  if (data < h.lowest) h.lowest = data;
  if (data + size > h.highest) h.highest = data + size;
}

// Made on first use and never destroyed: blocks may be freed at exit.  A
// plain pointer test rather than a guarded local static, since every free
// of the runtime asks GlobalHandle whether the block is the heap's.
Heap *g_heap = nullptr;

inline Heap &heap() {
  if (g_heap == nullptr) g_heap = new Heap;
  return *g_heap;
}

// The block of a handle, discarded or not; null for a free slot.
Block *findHandle(HGLOBAL mem) {
  Heap &h = heap();
  if (mem < kFirstHandle) return nullptr;
  DWORD index = mem - kFirstHandle;
  if (index >= h.blocks.size()) return nullptr;
  Block &b = h.blocks[index];
  return b.data != nullptr || b.discarded ? &b : nullptr;
}

// The block of a handle while it has its bytes.
Block *find(HGLOBAL mem) {
  Block *b = findHandle(mem);
  return b != nullptr && !b->discarded ? b : nullptr;
}

// Gives up the block's bytes, keeping its handle (a locked block keeps them).
bool discard(Block &b) {
  if (b.locks > 0 || b.discarded) return false;
  Heap &h = heap();
  h.byAddress.erase(b.data);
  std::free(b.data);
  h.totalBytes -= b.size;
  b.data = nullptr;
  b.size = 0;
  b.discarded = true;
  return true;
}

// Discards unlocked discardable blocks, oldest handle first, until `wanted`
// more bytes fit under the cap, as the system does when memory runs short;
// `keep` (the block growing) stays.
bool makeRoom(DWORD wanted, const Block *keep) {
  Heap &h = heap();
  for (Block &b : h.blocks) {
    if (h.totalBytes + wanted <= h.limit) return true;
    if (&b != keep && b.data != nullptr && (b.flags & GMEM_DISCARDABLE)) discard(b);
  }
  return h.totalBytes + wanted <= h.limit;
}

bool fits(DWORD oldSize, DWORD newSize, const Block *keep = nullptr) {
  Heap &h = heap();
  if (newSize == 0 || newSize > W16_GLOBAL_MAX_BLOCK) return false;
  if (h.limit == 0 || h.totalBytes - oldSize + newSize <= h.limit) return true;
  return newSize <= h.limit && makeRoom(newSize - oldSize, keep);
}

// Spends one allocation of the test budget; false once it is spent.  A
// block that shrinks or keeps its size spends nothing.
bool withinBudget(DWORD oldSize, DWORD newSize) {
  Heap &h = heap();
  if (h.budget < 0 || newSize <= oldSize) return true;
  if (h.budget == 0) return false;
  h.budget--;
  return true;
}

void fill(unsigned char *from, DWORD count, UINT flags) {
  std::memset(from, (flags & GMEM_ZEROINIT) ? 0 : kFillByte, count);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD size) {
  Heap &h = heap();
  if (!fits(0, size) || !withinBudget(0, size)) return 0;
  DWORD index;
  if (!h.freeSlots.empty()) {
    index = h.freeSlots.back();
  } else if (h.blocks.size() < kHandleCount) {
    index = static_cast<DWORD>(h.blocks.size());
  } else {
    return 0;
  }
  auto *data = static_cast<unsigned char *>(std::malloc(size));
  if (data == nullptr) return 0;
  fill(data, size, flags);
  if (index == h.blocks.size()) h.blocks.push_back({});
  else h.freeSlots.pop_back();
  h.blocks[index] = {data, size, flags, 0, false};
  auto handle = static_cast<HGLOBAL>(index + kFirstHandle);
  h.byAddress[data] = handle;
  widenBounds(h, data, size);
  h.live++;
  h.totalBytes += size;
  return handle;
}

namespace {

// A discarded block given bytes again: its contents are undefined (0xA5) or
// zero-filled, as a new block's.
HGLOBAL restore(HGLOBAL mem, Block &b, DWORD size, UINT flags) {
  if (!fits(0, size) || !withinBudget(0, size)) return 0;
  auto *data = static_cast<unsigned char *>(std::malloc(size));
  if (data == nullptr) return 0;
  fill(data, size, flags);
  Heap &h = heap();
  b.data = data;
  b.size = size;
  b.discarded = false;
  h.byAddress[data] = mem;
  widenBounds(h, data, size);
  h.totalBytes += size;
  return mem;
}

}  // namespace

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD size, UINT flags) {
  Block *held = findHandle(mem);
  if (held == nullptr) return 0;
  if (size == 0 && (flags & GMEM_MOVEABLE) && (held->flags & GMEM_MOVEABLE))
    return held->discarded || discard(*held) ? mem : 0;
  if (held->discarded) return restore(mem, *held, size, flags);
  Block *b = held;
  if (!fits(b->size, size, b)) return 0;
  if (b->locks > 0 && size > b->size && !(flags & GMEM_MOVEABLE)) return 0;
  if (!withinBudget(b->size, size)) return 0;
  auto *data = static_cast<unsigned char *>(std::realloc(b->data, size));
  if (data == nullptr) return 0;
  Heap &h = heap();
  if (size > b->size) fill(data + b->size, size - b->size, flags);
  h.byAddress.erase(b->data);
  h.byAddress[data] = mem;
  widenBounds(h, data, size);
  h.totalBytes = h.totalBytes - b->size + size;
  b->data = data;
  b->size = size;
  return mem;
}

void *GlobalLock(HGLOBAL mem) {
  Block *b = find(mem);
  if (b == nullptr) return nullptr;
  b->locks++;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  Block *b = find(mem);
  if (b == nullptr || b->locks == 0) return FALSE;
  b->locks--;
  return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalDiscard(HGLOBAL mem) { return GlobalReAlloc(mem, 0, GMEM_MOVEABLE); }

HGLOBAL GlobalFree(HGLOBAL mem) {
  Block *b = findHandle(mem);
  if (b == nullptr) return mem;
  Heap &h = heap();
  pagelock::forget(mem);
  if (!b->discarded) {
    h.byAddress.erase(b->data);
    std::free(b->data);
    h.totalBytes -= b->size;
  }
  h.live--;
  *b = {};
  h.freeSlots.push_back(mem - kFirstHandle);
  return 0;
}

HGLOBAL GlobalHandle(const void *address) {
  Heap &h = heap();
  auto *p = static_cast<const unsigned char *>(address);
  if (p < h.lowest || p >= h.highest) return 0;
  auto it = h.byAddress.upper_bound(p);
  if (it == h.byAddress.begin()) return 0;
  --it;
  Block *b = find(it->second);
  return (p < it->first + b->size) ? it->second : 0;
}

DWORD GlobalSize(HGLOBAL mem) {
  Block *b = find(mem);
  return b == nullptr ? 0 : b->size;
}

UINT GlobalFlags(HGLOBAL mem) {
  Block *b = findHandle(mem);
  if (b == nullptr) return 0;
  unsigned locks = b->locks > GMEM_LOCKCOUNT ? GMEM_LOCKCOUNT : b->locks;
  UINT discarded = b->discarded ? GMEM_DISCARDED : 0;
  return static_cast<UINT>(locks | (b->flags & GMEM_DISCARDABLE) | discarded);
}

DWORD w16_GlobalBlockCount(void) { return heap().live; }

void w16_SetGlobalHeapLimit(DWORD total) { heap().limit = total; }

void w16_SetGlobalAllocBudget(long count) { heap().budget = count; }

DWORD w16_DiscardGlobalBlocks(void) {
  DWORD count = 0;
  for (Block &b : heap().blocks)
    if (b.data != nullptr && (b.flags & GMEM_DISCARDABLE) && discard(b)) count++;
  return count;
}
