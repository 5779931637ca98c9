// vppool.cpp: block pools over chunks of global memory.
#include "vppool.h"

#include <algorithm>

namespace vp {

namespace {

// Indexing is in bytes because the stride is known only at run time; chunk + 1 steps over the
// header to slot 0.
PoolSlot *slotAt(PoolChunk *chunk, uint32_t index, uint16_t stride) {
  auto *slots = reinterpret_cast<unsigned char *>(chunk + 1);
  return reinterpret_cast<PoolSlot *>(slots + index * stride);
}

// A free slot links to the next through its first item bytes.
PoolSlot *&nextFree(PoolSlot *slot) { return *reinterpret_cast<PoolSlot **>(slot + 1); }

PoolChunk *firstWithFreeSlot(const BlockPool &pool) {
  for (PoolChunk *c = pool.first; c != nullptr; c = c->next)
    if (c->freeList != nullptr) return c;
  return nullptr;
}

}  // namespace

void BlockPoolInit(uint16_t itemSize, uint16_t perChunk, bool keepEmpty, uint32_t tag,
                   BlockPool &pool) {
  // Clearing the record first leaves itemsPerChunk at 0 when an item is too large, and
  // BlockPoolAddChunk refuses such a pool.
  pool = {};
  pool.chunkTag = tag;
  pool.keepEmpty = keepEmpty ? 1 : 0;
  if (itemSize > kMaxPoolItem) return;
  // With a 4-byte chunk reference, a 10-byte item gives (10 + 4 + 3) & ~3 = 16.
  uint32_t stride = (itemSize + sizeof(PoolSlot) + 3u) & ~3u;
  pool.stride = static_cast<uint16_t>(stride);
  // For a stride of 16, at most 65000 / 16 = 4062 slots. A stride above 65000 divides to 0, so the
  // floor of 1 keeps the clamp's bounds in order.
  uint32_t most = std::max<uint32_t>(kPoolChunkBytes / stride, 1);
  pool.itemsPerChunk = static_cast<uint16_t>(std::clamp<uint32_t>(perChunk, 1, most));
}

PoolChunk *BlockPoolAddChunk(BlockPool &pool) {
  if (pool.itemsPerChunk == 0) return nullptr;
  DWORD bytes = sizeof(PoolChunk) + static_cast<DWORD>(pool.itemsPerChunk) * pool.stride;
  HGLOBAL handle = GlobalAlloc(GMEM_FIXED, bytes);
  if (handle == 0) return nullptr;
  auto *chunk = static_cast<PoolChunk *>(GlobalLock(handle));
  if (chunk == nullptr) {
    GlobalFree(handle);
    return nullptr;
  }
  *chunk = {pool.chunkTag, &pool, nullptr, pool.last, nullptr, handle, 0, pool.chunkCounter++};
  // Thread the slots in address order: the first slot is handed out first.
  for (uint32_t i = pool.itemsPerChunk; i-- > 0;) {
    PoolSlot *slot = slotAt(chunk, i, pool.stride);
    slot->chunk = chunk;
    nextFree(slot) = chunk->freeList;
    chunk->freeList = slot;
  }
  if (pool.last != nullptr)
    pool.last->next = chunk;
  else
    pool.first = chunk;
  pool.last = chunk;
  pool.current = chunk;
  return chunk;
}

void *BlockPoolAlloc(BlockPool &pool) {
  PoolChunk *chunk = pool.current;
  // The list is searched only when the current chunk is full or absent, so the usual allocation
  // takes constant time.
  if (chunk == nullptr || chunk->freeList == nullptr) {
    chunk = firstWithFreeSlot(pool);
    if (chunk == nullptr) chunk = BlockPoolAddChunk(pool);
    if (chunk == nullptr) return nullptr;
    pool.current = chunk;
  }
  PoolSlot *slot = chunk->freeList;
  chunk->freeList = nextFree(slot);
  ++chunk->used;
  return slot + 1;
}

void BlockPoolFree(void *item, BlockPool &pool) {
  PoolSlot *slot = static_cast<PoolSlot *>(item) - 1;
  PoolChunk *chunk = slot->chunk;
  // The link overwrites the start of the item, so its contents must not be read after this.
  nextFree(slot) = chunk->freeList;
  chunk->freeList = slot;
  --chunk->used;
  // The chunk's memory is gone after the release, so the serial comparison below must not be
  // reached.
  if (chunk->used == 0 && !pool.keepEmpty) {
    BlockPoolReleaseChunk(chunk, pool);
    return;
  }
  // If chunk 3 is current and an item of chunk 1 is freed, chunk 1 becomes current and is refilled
  // first.
  if (pool.current == nullptr || chunk->serial < pool.current->serial) pool.current = chunk;
}

void BlockPoolReleaseChunk(PoolChunk *chunk, BlockPool &pool) {
  if (chunk->previous != nullptr)
    chunk->previous->next = chunk->next;
  else
    pool.first = chunk->next;
  if (chunk->next != nullptr)
    chunk->next->previous = chunk->previous;
  else
    pool.last = chunk->previous;
  // The chunk is already unlinked here, so pool.first is another chunk, or null when this was the
  // last one.
  if (pool.current == chunk) pool.current = pool.first;
  // The handle is stored inside the block being freed, so it is copied out first.
  HGLOBAL handle = chunk->handle;
  GlobalUnlock(handle);
  GlobalFree(handle);
}

void BlockPoolPurge(BlockPool &pool) {
  for (PoolChunk *c = pool.first; c != nullptr;) {
    // The link is read before the release frees the chunk holding it.
    PoolChunk *next = c->next;
    if (c->used == 0) BlockPoolReleaseChunk(c, pool);
    c = next;
  }
}

// Used counts are ignored, so items still handed out become invalid. Stride and slot count stay,
// which lets a later BlockPoolAlloc start again with a new chunk.
void BlockPoolDestroy(BlockPool &pool) {
  for (PoolChunk *c = pool.first; c != nullptr;) {
    PoolChunk *next = c->next;
    GlobalUnlock(c->handle);
    GlobalFree(c->handle);
    c = next;
  }
  pool.first = pool.last = pool.current = nullptr;
}

}  // namespace vp
