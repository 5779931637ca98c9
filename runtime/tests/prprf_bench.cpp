// The printf family against glibc's snprintf on the conversions both define
// alike.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "basert16/prprf.h"

namespace {

// Filled once from a fixed seed, so both printf versions see the same 4096 values in the same
// order. The right shift by 0 to 31 bits mixes long and short numbers of either sign.
const std::vector<int32> &integers() {
  static std::vector<int32> set;
  if (set.empty()) {
    std::mt19937 rng(40);
    for (int i = 0; i < 4096; i++) set.push_back(static_cast<int32>(rng()) >> (rng() % 32));
  }
  return set;
}

const char *const kWords[] = {"", "a", "window", "status text", "a somewhat longer message line"};

template <class Print>
void Integers(benchmark::State &state, const char *pattern, Print print) {
  const std::vector<int32> &set = integers();
  char text[64];
  size_t i = 0;
  for (auto _ : state) {
    // Nobody reads the result, so DoNotOptimize is what keeps the compiler from dropping the call
    // being measured.
    benchmark::DoNotOptimize(print(text, sizeof text, pattern, set[i]));
    i = (i + 1) % set.size();
  }
}

template <class Print>
void Strings(benchmark::State &state, const char *pattern, Print print) {
  char text[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(print(text, sizeof text, pattern, kWords[i]));
    // 5 is the number of entries in kWords, here and in Mixed; both have to follow if the list
    // changes.
    i = (i + 1) % 5;
  }
}

template <class Print>
void Mixed(benchmark::State &state, Print print) {
  const std::vector<int32> &set = integers();
  char text[128];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(print(text, sizeof text, "[%s] id=%ld count=%08lx %-12s|", kWords[i % 5],
                                   set[i], set[(i + 1) % set.size()], kWords[(i + 2) % 5]));
    i = (i + 1) % set.size();
  }
}

// A variadic function can't be passed on with its argument types left open. These generic lambdas
// can, and they give both functions the same signature for the templates above.
auto mine = [](char *t, size_t n, const char *f, auto... a) {
  return PR_snprintf(t, static_cast<uintn>(n), f, a...);
};
auto glibc = [](char *t, size_t n, const char *f, auto... a) { return std::snprintf(t, n, f, a...); };

// The benchmarks come in pairs that share a pattern and data, so a pattern has to be changed in
// both lines for the times to stay comparable.
BENCHMARK_CAPTURE(Integers, PR_snprintf_ld, "%ld", mine);
BENCHMARK_CAPTURE(Integers, glibc_snprintf_ld, "%ld", glibc);
BENCHMARK_CAPTURE(Integers, PR_snprintf_08lx, "%08lx", mine);
BENCHMARK_CAPTURE(Integers, glibc_snprintf_08lx, "%08lx", glibc);
BENCHMARK_CAPTURE(Integers, PR_snprintf_text_ld, "line %ld of the file", mine);
BENCHMARK_CAPTURE(Integers, glibc_snprintf_text_ld, "line %ld of the file", glibc);
BENCHMARK_CAPTURE(Strings, PR_snprintf_s, "%s", mine);
BENCHMARK_CAPTURE(Strings, glibc_snprintf_s, "%s", glibc);
BENCHMARK_CAPTURE(Strings, PR_snprintf_20s, "<%-20s>", mine);
BENCHMARK_CAPTURE(Strings, glibc_snprintf_20s, "<%-20s>", glibc);
BENCHMARK_CAPTURE(Mixed, PR_snprintf, mine);
BENCHMARK_CAPTURE(Mixed, glibc_snprintf, glibc);

}  // namespace
