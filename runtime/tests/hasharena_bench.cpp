// Hash tables and arenas on their common paths.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "basert16/prarena.h"
#include "basert16/prhash.h"

namespace {

// The key's own value serves as its hash, so the timings carry next to no hashing cost.
PRHashNumber hashNumber(const void *k) {
  return static_cast<PRHashNumber>(reinterpret_cast<uintptr_t>(k));
}

void HashLookupHit(benchmark::State &state) {
  PRHashTable *t = PR_NewHashTable(0, hashNumber, PR_CompareValues, PR_CompareValues, nullptr,
                                   nullptr);
  const auto n = static_cast<uintptr_t>(state.range(0));
  // Keys start at 1, so no key or value is a null pointer.
  for (uintptr_t i = 1; i <= n; i++)
    PR_HashTableAdd(t, reinterpret_cast<const void *>(i), reinterpret_cast<void *>(i));
  uintptr_t k = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PR_HashTableLookup(t, reinterpret_cast<const void *>(k)));
    // Walks 1 to n and wraps, so the lookups stay on keys that were added: with n = 64, 64 goes
    // back to 1.
    k = k % n + 1;
  }
  PR_HashTableDestroy(t);
}
BENCHMARK(HashLookupHit)->Arg(64)->Arg(4096);

void HashAddRemove(benchmark::State &state) {
  PRHashTable *t = PR_NewHashTable(0, hashNumber, PR_CompareValues, PR_CompareValues, nullptr,
                                   nullptr);
  // One iteration is 1000 adds and 1000 removes. The table is empty again at its end, so the next
  // one starts alike.
  for (auto _ : state) {
    for (uintptr_t i = 1; i <= 1000; i++)
      PR_HashTableAdd(t, reinterpret_cast<const void *>(i), reinterpret_cast<void *>(i));
    for (uintptr_t i = 1; i <= 1000; i++) PR_HashTableRemove(t, reinterpret_cast<const void *>(i));
  }
  PR_HashTableDestroy(t);
}
BENCHMARK(HashAddRemove);

void ArenaInlineAllocate(benchmark::State &state) {
  PRArenaPool pool;
  PR_InitArenaPool(&pool, "bench", 8192, 8);
  for (auto _ : state) {
    // A pass takes 24000 bytes from 8192-byte arenas, so it also crosses into new ones. Releasing
    // to the mark keeps passes from piling up.
    char *mark = PR_ARENA_MARK(&pool);
    for (int i = 0; i < 1000; i++) benchmark::DoNotOptimize(PR_ARENA_ALLOCATE(&pool, 24));
    PR_ARENA_RELEASE(&pool, mark);
  }
  PR_FinishArenaPool(&pool);
}
BENCHMARK(ArenaInlineAllocate);

}  // namespace
