// Random object graphs built by several runtime threads, collected again
// and again, checked against a shadow model of reachability.
//
// Threads switch only inside runtime calls, so between two calls a
// thread's change to the heap and to the model is one step that no
// collection can see half done.  The model knows every object's refs and
// every root; each collection checks that nothing the model reaches is
// freed or changed, that a finalizable object is freed only after its
// finalizer ran (once), and that the accounting balances.
#include "basert16/prgc.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <unordered_map>
#include <vector>

#include "gc_fixture.h"
#include "kernel_fixture.h"

using gct::Node;

namespace {

constexpr int kThreads = 4;
constexpr int kSlots = gct::kRoots / kThreads;  // each thread's share of the root table
constexpr int kSteps = 2500;
constexpr uint32 kMaxRefs = 6;

struct ModelNode {
  void *body;
  std::vector<uint32> refs;  // ids, 0 for null
  bool finalizable;
  bool finalized;
  bool freed;
};

struct Model {
  std::unordered_map<uint32, ModelNode> nodes;
  uint32 roots[gct::kRoots];  // ids
  uint32 nextId = 1;
  std::set<uint32> reachable;  // at the start of the running collection
  uint32 collections = 0;
  uint32 failures = 0;
} g_model;

intn g_node, g_final;

void fail(const char *what, uint32 id) {
  if (g_model.failures++ < 10) ADD_FAILURE() << what << " (object " << id << ")";
}

void compute_reachable() {
  std::set<uint32> &seen = g_model.reachable;
  seen.clear();
  std::vector<uint32> work;
  for (uint32 id : g_model.roots)
    if (id != 0) work.push_back(id);
  while (!work.empty()) {
    uint32 id = work.back();
    work.pop_back();
    if (!seen.insert(id).second) continue;
    for (uint32 r : g_model.nodes[id].refs)
      if (r != 0) work.push_back(r);
  }
}

// Every reachable object still holds exactly what the model says.
void check_reachable_intact() {
  for (uint32 id : g_model.reachable) {
    const ModelNode &m = g_model.nodes[id];
    auto *n = static_cast<Node *>(m.body);
    if (m.freed || n->tag != id || n->count != m.refs.size()) {
      fail("reachable object lost or changed", id);
      continue;
    }
    for (size_t i = 0; i < m.refs.size(); ++i) {
      void *want = m.refs[i] != 0 ? g_model.nodes[m.refs[i]].body : nullptr;
      if (n->refs[i] != want) fail("reachable object's ref changed", id);
    }
  }
}

void on_begin(void *) {
  ++g_model.collections;
  compute_reachable();
}

void on_end(void *) {
  check_reachable_intact();
  if (!gct::Balanced()) fail("busy + free != heap", 0);
}

void scan_node(void *body) {
  auto *n = static_cast<Node *>(body);
  PR_GetGCInfo()->markBlock(n->refs, static_cast<int32>(n->count));
}

void free_node(void *body) {
  uint32 id = static_cast<Node *>(body)->tag;
  auto it = g_model.nodes.find(id);
  if (it == g_model.nodes.end() || it->second.body != body) return fail("freed an unknown object", id);
  ModelNode &m = it->second;
  if (m.freed) fail("freed twice", id);
  if (g_model.reachable.count(id) != 0) fail("freed a reachable object", id);
  if (m.finalizable && !m.finalized) fail("freed before its finalizer ran", id);
  m.freed = true;
}

void finalize_node(void *body) {
  uint32 id = static_cast<Node *>(body)->tag;
  ModelNode &m = g_model.nodes[id];
  if (m.finalized) fail("finalized twice", id);
  m.finalized = true;
}

// The per-thread mutator.
class Mutator {
 public:
  explicit Mutator(int index) : first_(index * kSlots), rng_(1234u + static_cast<uint32>(index)) {}

  void Run() {
    for (int step = 0; step < kSteps; ++step) {
      uint32 op = Pick(100);
      if (op < 55) {
        Allocate();
      } else if (op < 88) {
        Link();
      } else if (op < 92) {
        SetRoot(Pick(kSlots), 0);
      } else if (op < 98) {
        PR_Yield();
      } else {
        PR_GC();
      }
    }
  }

 private:
  uint32 Pick(uint32 n) { return static_cast<uint32>(rng_() % n); }

  void SetRoot(uint32 slot, uint32 id) {
    g_model.roots[first_ + slot] = id;
    gct::Roots()[first_ + slot] = id != 0 ? g_model.nodes[id].body : nullptr;
  }

  // A node reachable from some thread's roots (any thread's: graphs are
  // shared), found by a short random walk; 0 when the walk finds none.
  uint32 Reachable() {
    uint32 id = g_model.roots[Pick(gct::kRoots)];
    for (uint32 hops = Pick(4); id != 0 && hops > 0; --hops) {
      const ModelNode &m = g_model.nodes[id];
      if (m.refs.empty()) break;
      uint32 next = m.refs[Pick(static_cast<uint32>(m.refs.size()))];
      if (next == 0) break;
      id = next;
    }
    return id;
  }

  void Allocate() {
    uint32 refs = Pick(kMaxRefs + 1);
    bool finalizable = Pick(4) == 0;
    uint32 extra = Pick(8) == 0 ? Pick(400) : Pick(12);
    if (Pick(200) == 0) extra = 16384 + Pick(20000);  // an own-block segment
    uintn flags = Pick(2) == 0 ? 1 : 3;
    void *body = PR_AllocMemory(8 + 4 * refs + extra, finalizable ? g_final : g_node, flags);
    // No runtime call from here to the end of the step.
    if (body == nullptr) return fail("allocation failed", 0);
    uint32 id = g_model.nextId++;
    auto *n = static_cast<Node *>(body);
    n->tag = id;
    n->count = refs;
    g_model.nodes[id] = ModelNode{body, std::vector<uint32>(refs, 0), finalizable, false, false};
    uint32 from = Pick(4) != 0 ? Reachable() : 0;
    if (from != 0 && !g_model.nodes[from].refs.empty()) {
      StoreRef(from, Pick(static_cast<uint32>(g_model.nodes[from].refs.size())), id);
    } else {
      SetRoot(Pick(kSlots), id);
    }
  }

  void Link() {
    uint32 from = Reachable();
    if (from == 0 || g_model.nodes[from].refs.empty()) return;
    uint32 to = Pick(5) == 0 ? 0 : Reachable();
    StoreRef(from, Pick(static_cast<uint32>(g_model.nodes[from].refs.size())), to);
  }

  void StoreRef(uint32 from, uint32 slot, uint32 to) {
    ModelNode &m = g_model.nodes[from];
    m.refs[slot] = to;
    static_cast<Node *>(m.body)->refs[slot] = to != 0 ? g_model.nodes[to].body : nullptr;
  }

  int first_;
  std::mt19937 rng_;
};

// What the model no longer reaches must be gone, finalizable objects
// after their finalizer.  The stack scan is conservative: a stale word in
// some thread's frames may still hold an object (and what it reaches), so a
// few may stay; a collector that leaks keeps far more.
__attribute__((noinline)) void check_final_state() {
  compute_reachable();
  uint32 live = 0, unreachable = 0, kept = 0;
  for (auto &[id, m] : g_model.nodes) {
    if (g_model.reachable.count(id) != 0) {
      ++live;
      continue;
    }
    ++unreachable;
    if (!m.freed) ++kept;
    if (m.freed && m.finalizable && !m.finalized) fail("freed but never finalized", id);
  }
  EXPECT_GT(live, 0u);
  EXPECT_GT(unreachable, 2000u);
  EXPECT_LE(kept, unreachable / 50) << kept << " of " << unreachable << " unreachable objects kept";
}

TEST(GCStress, RandomGraphsOnSeveralThreadsMatchTheShadowModel) {
  gct::RunGC([] {
    PRGCType node{scan_node, nullptr, nullptr, nullptr, free_node, nullptr, 'N'};
    PRGCType final{scan_node, finalize_node, nullptr, nullptr, free_node, nullptr, 'F'};
    g_node = PR_RegisterType(&node);
    g_final = PR_RegisterType(&final);
    PR_SetBeginGCHook(on_begin, nullptr);
    PR_SetEndGCHook(on_end, nullptr);
    static int done;
    for (int t = 0; t < kThreads; ++t) {
      kt::Spawn("mutator", 10, [t] {
        Mutator(t).Run();
        ++done;
      });
    }
    while (done < kThreads) kt::Settle(100);
    // The threads are gone; what the model no longer reaches must go too:
    // finalizable objects after their finalizer and one more collection.
    gct::Collect();
    PR_ForceFinalize();
    gct::Collect();
    PR_ForceFinalize();
    gct::Collect();
    check_final_state();
    EXPECT_GT(g_model.collections, 20u);
    EXPECT_EQ(g_model.failures, 0u);
  });
}

}  // namespace
