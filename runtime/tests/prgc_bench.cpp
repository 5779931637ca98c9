// The collected heap: allocation rate (collections included, as a client
// sees them) and the time a collection takes per live megabyte.
#include "basert16/prgc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Node {
  Node *left, *right;
  uint32 payload[12];  // 56-byte bodies, 60-byte blocks
};

intn g_leaf, g_node;
Node *g_root;

void scan_node(void *body) {
  auto *n = static_cast<Node *>(body);
  PR_GetGCInfo()->markPointer(n->left);
  PR_GetGCInfo()->markPointer(n->right);
}

void scan_roots(void *) { PR_GetGCInfo()->rootPointer(g_root); }

// The runtime and the heap start once, from a frame that outlives every
// benchmark; the roots are in a table, never on the stack.
__attribute__((noinline)) void start_heap() {
  static bool started = false;
  if (started) return;
  started = true;
  PR_Init("bench", 10);
  PR_InitGC(0, 0, 0);
  PRGCType leaf{};
  g_leaf = PR_RegisterType(&leaf);
  PRGCType node{scan_node, nullptr, nullptr, nullptr, nullptr, nullptr, 'N'};
  g_node = PR_RegisterType(&node);
  PR_RegisterRootFinder(scan_roots, "bench roots", nullptr);
}

// Garbage only: every collection finds the heap empty again.
void BM_AllocateGarbage(benchmark::State &state) {
  start_heap();
  uint32 bytes = static_cast<uint32>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(PR_AllocMemory(bytes, g_leaf, 1));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_AllocateGarbage)->Arg(8)->Arg(56)->Arg(500)->Arg(4000)->Arg(20000);

// A complete binary tree of `count` live nodes, built breadth first: each
// node hangs from its parent before the next allocation, so the whole tree
// is always reachable from the root table.
Node *build(uint32 count) {
  std::vector<Node *> nodes;
  nodes.reserve(count);
  for (uint32 i = 0; i < count; ++i) {
    auto *n = static_cast<Node *>(PR_AllocMemory(sizeof(Node), g_node, 1));
    if (i == 0) {
      g_root = n;
    } else {
      Node *parent = nodes[(i - 1) / 2];
      (i % 2 == 1 ? parent->left : parent->right) = n;
    }
    nodes.push_back(n);
  }
  return g_root;
}

// bytes_per_second is live bytes marked and swept per second; Arg(0) is
// the fixed cost of a collection (the thread stacks' scan).
void BM_CollectLiveTree(benchmark::State &state) {
  start_heap();
  uint32 liveBytes = static_cast<uint32>(state.range(0)) << 20;
  g_root = build(liveBytes / (sizeof(Node) + 4));
  for (auto _ : state) PR_GC();
  state.SetBytesProcessed(state.iterations() * liveBytes);
  state.counters["live_MB"] = static_cast<double>(state.range(0));
  g_root = nullptr;
  PR_GC();
}
BENCHMARK(BM_CollectLiveTree)->Arg(0)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
