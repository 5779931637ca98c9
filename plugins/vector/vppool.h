/*
 * vppool.h: block pools, the player's allocator for its many small records.
 *
 * A BlockPool hands out items of one size from chunks of global memory,
 * each chunk a fixed, locked block of a header and its slots.  A slot is a
 * reference to its chunk followed by the item; a free slot keeps the next
 * free slot of its chunk in its first item bytes.  Freed items are reused
 * at once, older chunks first (a chunk with a lower serial number is
 * refilled before a newer one), so a frame does not fragment the heap.
 *
 * Invariants: a chunk stays below 64 KB (items per chunk are lowered to
 * 65000 div stride), unless one item alone is larger; items are 4-byte
 * aligned (the stride is the item and its chunk reference rounded up to a
 * multiple of 4, so records of 32-bit fields are never split); items are not cleared (global memory comes filled with
 * 0xA5); a chunk whose used count falls to 0 is released at once unless the
 * pool keeps empty chunks, which then wait for BlockPoolPurge.
 */
#ifndef VECPLAY_VPPOOL_H
#define VECPLAY_VPPOOL_H

#include <cstdint>

#include "win16/memory.h"

namespace vp {

struct PoolChunk;

struct BlockPool {
  uint16_t stride;         // slot size: the chunk reference and the item, 4-aligned
  uint16_t itemsPerChunk;  // slots of a chunk (0: items too large to pool)
  uint32_t chunkTag;       // written at the start of every chunk, to tell pools apart in a dump
  uint16_t chunkCounter;   // serial number of the next chunk
  uint16_t keepEmpty;      // empty chunks stay until purged
  PoolChunk *first;
  PoolChunk *last;
  PoolChunk *current;      // where the next item comes from
};

// One slot of a chunk; the item follows the reference.
struct PoolSlot {
  PoolChunk *chunk;
};

struct PoolChunk {
  uint32_t tag;
  BlockPool *pool;
  PoolChunk *next;
  PoolChunk *previous;
  PoolSlot *freeList;  // free slots, most recently freed first
  HGLOBAL handle;
  uint16_t used;       // items handed out
  uint16_t serial;     // lower is older
};
static_assert(sizeof(PoolChunk) % 4 == 0, "slots after the header stay 4-aligned");

// The largest item a pool takes: its slot must fit the 16-bit stride.
constexpr uint16_t kMaxPoolItem = 0xFFFF - 3 - sizeof(PoolSlot);
// Chunks stay below 64 KB: no more slots than this many bytes hold.
constexpr uint32_t kPoolChunkBytes = 65000;

// Fills the record for items of itemSize bytes, perChunk to a chunk (at
// most 65000 div stride, at least 1); no chunk is allocated yet.  An item
// above kMaxPoolItem makes a pool that gives nothing.
void BlockPoolInit(uint16_t itemSize, uint16_t perChunk, bool keepEmpty, uint32_t tag,
                   BlockPool &pool);
// An item, from the current chunk, else from the first chunk with a free
// slot, else from a new chunk; null when no chunk can be allocated.
void *BlockPoolAlloc(BlockPool &pool);
// Gives an item of this pool back.
void BlockPoolFree(void *item, BlockPool &pool);
// A new chunk at the end of the list, made current; null when the global
// heap refuses it.
PoolChunk *BlockPoolAddChunk(BlockPool &pool);
// Unlinks a chunk and frees its block; the first chunk becomes current
// when this one was.
void BlockPoolReleaseChunk(PoolChunk *chunk, BlockPool &pool);
// Releases every chunk whose used count is 0.
void BlockPoolPurge(BlockPool &pool);
// Frees every chunk; the pool is left empty and may be used again.
void BlockPoolDestroy(BlockPool &pool);

}  // namespace vp

#endif
