// localheap.cpp: the task's local heap behind 16-bit handles.
#include "win16/localheap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Handles start at 0x10 so that none is 0 or looks like a small number a
// caller passed by mistake; the handle minus that base indexes the table.
constexpr UINT kFirstHandle = 0x10;
constexpr size_t kHandleCount = 0x10000 - kFirstHandle;
constexpr unsigned char kFillByte = 0xA5;

struct Block {
  unsigned char *data = nullptr;  // null while the slot is free
  UINT size = 0;
  unsigned locks = 0;
};

struct Heap {
  std::vector<Block> blocks;      // indexed by handle - kFirstHandle
  std::vector<size_t> freeSlots;  // indexes of free table slots
  UINT live = 0;
  long budget = -1;  // allocations left before all fail; <0: no budget
};

Heap &heap() {
  static Heap h;
  return h;
}

Block *find(HLOCAL mem) {
  Heap &h = heap();
  if (mem < kFirstHandle) return nullptr;
  size_t index = mem - kFirstHandle;
  if (index >= h.blocks.size() || h.blocks[index].data == nullptr) return nullptr;
  return &h.blocks[index];
}

// Takes one allocation from the test budget: false when it is spent.
bool spendBudget() {
  Heap &h = heap();
  if (h.budget == 0) return false;
  if (h.budget > 0) --h.budget;
  return true;
}

}  // namespace

BOOL LocalInit(UINT, UINT, UINT) { return TRUE; }

HLOCAL LocalAlloc(UINT flags, UINT size) {
  Heap &h = heap();
  if (size == 0 || !spendBudget()) return 0;
  if (h.freeSlots.empty() && h.blocks.size() >= kHandleCount) return 0;
  auto *data = static_cast<unsigned char *>(std::malloc(size));
  if (data == nullptr) return 0;
  std::memset(data, (flags & LMEM_ZEROINIT) != 0 ? 0 : kFillByte, size);
  size_t index;
  if (!h.freeSlots.empty()) {
    index = h.freeSlots.back();
    h.freeSlots.pop_back();
  } else {
    index = h.blocks.size();
    h.blocks.emplace_back();
  }
  h.blocks[index] = Block{data, size, 0};
  ++h.live;
  return static_cast<HLOCAL>(index + kFirstHandle);
}

HLOCAL LocalReAlloc(HLOCAL mem, UINT size, UINT flags) {
  Block *b = find(mem);
  if (b == nullptr || size == 0) return 0;
  bool grows = size > b->size;
  if (grows && b->locks > 0 && (flags & LMEM_MOVEABLE) == 0) return 0;
  if (grows && !spendBudget()) return 0;
  auto *data = static_cast<unsigned char *>(std::realloc(b->data, size));
  if (data == nullptr) return 0;
  if (grows) std::memset(data + b->size, (flags & LMEM_ZEROINIT) != 0 ? 0 : kFillByte, size - b->size);
  b->data = data;
  b->size = size;
  return mem;
}

void *LocalLock(HLOCAL mem) {
  Block *b = find(mem);
  if (b == nullptr) return nullptr;
  ++b->locks;
  return b->data;
}

BOOL LocalUnlock(HLOCAL mem) {
  Block *b = find(mem);
  if (b == nullptr || b->locks == 0) return FALSE;
  return --b->locks > 0;
}

HLOCAL LocalFree(HLOCAL mem) {
  Block *b = find(mem);
  if (b == nullptr) return mem;
  std::free(b->data);
  *b = Block{};
  Heap &h = heap();
  h.freeSlots.push_back(mem - kFirstHandle);
  --h.live;
  return 0;
}

UINT LocalSize(HLOCAL mem) {
  Block *b = find(mem);
  return b == nullptr ? 0 : b->size;
}

UINT w16h_LiveLocalBlocks(void) { return heap().live; }

void w16_FailLocalAllocation(long count) { heap().budget = count < 0 ? -1 : count; }
