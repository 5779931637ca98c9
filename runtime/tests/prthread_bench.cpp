// Costs of the kernel's hot paths against a plain function call.
#include "basert16/prmon.h"

#include <benchmark/benchmark.h>

namespace {

__attribute__((noinline)) int plain_call(int x) {
  benchmark::DoNotOptimize(x);
  return x + 1;
}

bool g_started = false;
PRMonitor *g_mon = nullptr;
bool g_stop = false;

void partner(void *, void *) {
  while (!g_stop) PR_Yield();
}

// The runtime starts once, from a frame that outlives every benchmark.
__attribute__((noinline)) void start_runtime() {
  if (g_started) return;
  g_started = true;
  PR_Init("bench", 10);
  g_mon = PR_NewNamedMonitor("bench");
}

void BM_PlainCall(benchmark::State &state) {
  int x = 0;
  for (auto _ : state) x = plain_call(x);
  benchmark::DoNotOptimize(x);
}
BENCHMARK(BM_PlainCall);

// Two threads of one priority yield to each other: each iteration is two
// switches (there and back), each copying a shallow stack out and in.
void BM_ThreadSwitchPair(benchmark::State &state) {
  start_runtime();
  static PRThread *other = nullptr;
  if (other == nullptr) {
    other = PR_CreateThread("partner", 10, 0);
    PR_Start(other, partner, nullptr, nullptr);
  }
  for (auto _ : state) PR_Yield();
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ThreadSwitchPair);

void BM_MonitorEnterExit(benchmark::State &state) {
  start_runtime();
  for (auto _ : state) {
    PR_EnterMonitor(g_mon);
    PR_ExitMonitor(g_mon);
  }
}
BENCHMARK(BM_MonitorEnterExit);

}  // namespace

int main(int argc, char **argv) {
  start_runtime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  g_stop = true;
  return 0;
}
