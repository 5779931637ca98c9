// Block pools over the stand-in's global heap.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "vppool.h"
#include "win16/memory.h"

namespace vp {
namespace {

int ChunkCount(const BlockPool &pool) {
  int n = 0;
  for (const PoolChunk *c = pool.first; c != nullptr; c = c->next) ++n;
  return n;
}

PoolChunk *ChunkOf(void *item) { return (static_cast<PoolSlot *>(item) - 1)->chunk; }

// Removes any cap the test set, whatever happens.
class PoolTest : public ::testing::Test {
 protected:
  void TearDown() override {
    w16_SetGlobalAllocBudget(-1);
    w16_SetGlobalHeapLimit(0);
  }
};

TEST_F(PoolTest, ItemsPerChunkKeepChunksBelow64K) {
  const struct {
    uint16_t item;
    uint16_t asked;
    uint16_t stride;
    uint16_t perChunk;
  } rows[] = {
      {62, 64, 68, 64},      // rasterizer edges
      {214, 128, 220, 128},  // coverage runs
      {1028, 16, 1032, 16},  // gradient ramps
      {1025, 8, 1032, 8},    // colour tables
      {1025, 100, 1032, 62},  // 65000 div 1032
      {0, 10, 4, 10},
      {1, 10, 8, 10},
      {60000, 3, 60004, 1},
      {kMaxPoolItem, 2, 0xFFFC, 1},
      {100, 0, 104, 1},
  };
  for (const auto &r : rows) {
    BlockPool pool;
    BlockPoolInit(r.item, r.asked, true, 0, pool);
    EXPECT_EQ(pool.stride, r.stride) << r.item;
    EXPECT_EQ(pool.itemsPerChunk, r.perChunk) << r.item;
    EXPECT_LT(sizeof(PoolChunk) + uint32_t{pool.itemsPerChunk} * pool.stride,
              r.perChunk > 1 ? 65536u : 0x20000u);
  }
  BlockPool tooLarge;
  BlockPoolInit(kMaxPoolItem + 1, 1, false, 0, tooLarge);
  EXPECT_EQ(BlockPoolAlloc(tooLarge), nullptr);
}

TEST_F(PoolTest, ChunksHandOutAlignedSlotsInAddressOrder) {
  BlockPool pool;
  BlockPoolInit(62, 4, false, 0x33333333, pool);
  EXPECT_EQ(pool.first, nullptr);  // nothing allocated before the first item
  std::vector<unsigned char *> items;
  for (int i = 0; i < 9; ++i) {
    auto *item = static_cast<unsigned char *>(BlockPoolAlloc(pool));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % 4, 0u);
    std::memset(item, i, 62);  // a whole item may be written
    items.push_back(item);
  }
  EXPECT_EQ(ChunkCount(pool), 3);
  EXPECT_EQ(items[1] - items[0], 68);
  EXPECT_EQ(ChunkOf(items[3]), ChunkOf(items[0]));
  EXPECT_NE(ChunkOf(items[4]), ChunkOf(items[0]));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(items[i][61], i);  // no item overlapped another
  const PoolChunk *c = pool.first;
  EXPECT_EQ(c->tag, 0x33333333u);
  EXPECT_EQ(c->pool, &pool);
  EXPECT_EQ(c->serial, 0);
  EXPECT_EQ(c->next->serial, 1);
  EXPECT_EQ(c->next->previous, c);
  EXPECT_EQ(pool.last->used, 1);
  EXPECT_EQ(pool.current, pool.last);
  BlockPoolDestroy(pool);
}

TEST_F(PoolTest, AnEmptyChunkGoesUnlessThePoolKeepsIt) {
  for (bool keep : {false, true}) {
    DWORD before = w16_GlobalBlockCount();
    BlockPool pool;
    BlockPoolInit(30, 2, keep, 0, pool);
    void *a = BlockPoolAlloc(pool);
    void *b = BlockPoolAlloc(pool);
    void *c = BlockPoolAlloc(pool);
    EXPECT_EQ(w16_GlobalBlockCount(), before + 2);
    BlockPoolFree(c, pool);  // the second chunk's last item
    EXPECT_EQ(ChunkCount(pool), keep ? 2 : 1) << keep;
    BlockPoolFree(a, pool);
    EXPECT_EQ(ChunkCount(pool), keep ? 2 : 1) << keep;  // still one item in use
    BlockPoolFree(b, pool);
    EXPECT_EQ(ChunkCount(pool), keep ? 2 : 0) << keep;
    EXPECT_EQ(w16_GlobalBlockCount(), before + (keep ? 2 : 0));
    if (keep) {
      EXPECT_EQ(BlockPoolAlloc(pool), b);  // the older kept chunk serves again, last freed first
      BlockPoolPurge(pool);
      EXPECT_EQ(ChunkCount(pool), 1);  // only the chunk in use stays
      EXPECT_EQ(pool.current, pool.first);
    } else {
      EXPECT_EQ(pool.current, nullptr);
      EXPECT_EQ(pool.first, nullptr);
      EXPECT_EQ(pool.last, nullptr);
    }
    BlockPoolDestroy(pool);
    EXPECT_EQ(w16_GlobalBlockCount(), before);
  }
}

TEST_F(PoolTest, OlderChunksAreRefilledFirst) {
  BlockPool pool;
  BlockPoolInit(16, 3, false, 0, pool);
  std::vector<void *> items;
  for (int i = 0; i < 8; ++i) items.push_back(BlockPoolAlloc(pool));  // chunks of 3, 3 and 2
  PoolChunk *oldest = ChunkOf(items[0]);
  PoolChunk *middle = ChunkOf(items[3]);
  PoolChunk *newest = ChunkOf(items[6]);
  ASSERT_EQ(pool.current, newest);
  BlockPoolFree(items[4], pool);  // from the middle chunk: older than the current one
  EXPECT_EQ(pool.current, middle);
  BlockPoolFree(items[7], pool);  // from the newest: the middle chunk stays current
  EXPECT_EQ(pool.current, middle);
  BlockPoolFree(items[1], pool);
  EXPECT_EQ(pool.current, oldest);
  EXPECT_EQ(BlockPoolAlloc(pool), items[1]);  // the slot freed last comes back first
  // The current chunk is full: the search starts at the first chunk.
  EXPECT_EQ(BlockPoolAlloc(pool), items[4]);
  EXPECT_EQ(pool.current, middle);
  EXPECT_EQ(ChunkOf(BlockPoolAlloc(pool)), newest);
  EXPECT_EQ(ChunkCount(pool), 3);
  BlockPoolDestroy(pool);
}

TEST_F(PoolTest, ReleasingTheCurrentChunkMakesTheFirstCurrent) {
  BlockPool pool;
  BlockPoolInit(8, 1, true, 0, pool);
  void *a = BlockPoolAlloc(pool);
  void *b = BlockPoolAlloc(pool);
  void *c = BlockPoolAlloc(pool);
  ASSERT_EQ(pool.current, ChunkOf(c));
  BlockPoolReleaseChunk(ChunkOf(b), pool);  // the middle one: the list closes over it
  EXPECT_EQ(pool.first->next, pool.last);
  EXPECT_EQ(pool.last->previous, pool.first);
  BlockPoolReleaseChunk(ChunkOf(c), pool);
  EXPECT_EQ(pool.current, ChunkOf(a));
  EXPECT_EQ(pool.last, ChunkOf(a));
  BlockPoolDestroy(pool);
}

TEST_F(PoolTest, AnExhaustedHeapGivesNullAndThePoolRecovers) {
  BlockPool pool;
  BlockPoolInit(100, 2, false, 0, pool);
  void *a = BlockPoolAlloc(pool);
  void *b = BlockPoolAlloc(pool);
  ASSERT_NE(b, nullptr);
  w16_SetGlobalAllocBudget(0);
  EXPECT_EQ(BlockPoolAlloc(pool), nullptr);
  EXPECT_EQ(ChunkCount(pool), 1);
  BlockPoolFree(b, pool);
  EXPECT_EQ(BlockPoolAlloc(pool), b);  // a free slot needs no new chunk
  w16_SetGlobalAllocBudget(-1);
  w16_SetGlobalHeapLimit(1);
  EXPECT_EQ(BlockPoolAlloc(pool), nullptr);
  w16_SetGlobalHeapLimit(0);
  void *c = BlockPoolAlloc(pool);
  EXPECT_NE(c, nullptr);
  std::set<void *> distinct = {a, b, c};
  EXPECT_EQ(distinct.size(), 3u);
  BlockPoolDestroy(pool);
  EXPECT_EQ(pool.first, nullptr);
  EXPECT_NE(BlockPoolAlloc(pool), nullptr);  // a destroyed pool may be used again
  BlockPoolDestroy(pool);
}

}  // namespace
}  // namespace vp
