// Samples a second of the conversion routines (reported only; never run by
// CTest): every routine, writing and adding, and for each family of rate
// step and channel rule a plain scalar loop of ours doing the same
// arithmetic, for comparison.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "mxconvert.h"

namespace {

constexpr DWORD kSamples = 8192;  // source samples a call
const DWORD kGain = mx::gainOf(0xC000);

std::vector<BYTE> noise(size_t n) {
  std::vector<BYTE> v(n);
  uint32_t seed = 1998;
  for (BYTE &b : v) b = static_cast<BYTE>((seed = seed * 1664525u + 1013904223u) >> 24);
  return v;
}

void routine(benchmark::State &state, int n, bool add) {
  const std::vector<BYTE> src = noise(kSamples * 2 + 8);
  std::vector<BYTE> dst(kSamples * 16);
  const mx::Routine r = add ? mx::kAddRoutines[n] : mx::kWriteRoutines[n];
  for (auto _ : state) {
    benchmark::DoNotOptimize(r(src.data(), dst.data(), kSamples, kGain, true));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSamples);
}

// The scalar loops: 8-bit copy at one rate (routine 4), 16-bit doubling
// to stereo by interpolation (15), 16-bit stereo averaged in fours (11).
void scalarCopy8(benchmark::State &state) {
  const std::vector<BYTE> src = noise(kSamples);
  std::vector<BYTE> dst(kSamples);
  const int32_t g = static_cast<int32_t>(kGain >> 8);
  for (auto _ : state) {
    for (DWORD i = 0; i < kSamples; ++i) {
      int32_t v = (2 * (src[i] - 128) * g + 128) >> 8;
      dst[i] = static_cast<BYTE>((v > 127 ? 127 : v < -128 ? -128 : v) + 128);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSamples);
}

void scalarDouble16(benchmark::State &state) {
  const std::vector<BYTE> bytes = noise(kSamples * 2 + 2);
  std::vector<int16_t> src(kSamples + 1), dst(kSamples * 4);
  std::memcpy(src.data(), bytes.data(), bytes.size());
  for (auto _ : state) {
    for (DWORD i = 0; i < kSamples; ++i) {
      const int32_t x0 = (src[i] * static_cast<int32_t>(kGain)) >> 16;
      const int32_t x1 = i + 1 < kSamples ? (src[i + 1] * static_cast<int32_t>(kGain)) >> 16 : x0;
      dst[4 * i] = dst[4 * i + 1] = static_cast<int16_t>(2 * x0);
      dst[4 * i + 2] = dst[4 * i + 3] = static_cast<int16_t>(x0 + x1);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSamples);
}

void scalarQuarter16(benchmark::State &state) {
  const std::vector<BYTE> bytes = noise(kSamples * 2);
  std::vector<int16_t> src(kSamples);
  std::vector<BYTE> dst(kSamples / 4);
  std::memcpy(src.data(), bytes.data(), bytes.size());
  for (auto _ : state) {
    for (DWORD i = 0; i + 3 < kSamples; i += 4) {
      int32_t y = 0;
      for (int k = 0; k < 4; ++k) y += ((src[i + k] * static_cast<int32_t>(kGain)) >> 16) >> 1;
      dst[i / 4] = static_cast<BYTE>((y >> 8) + 128);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSamples);
}

BENCHMARK(scalarCopy8);
BENCHMARK(scalarDouble16);
BENCHMARK(scalarQuarter16);

const bool registered = [] {
  for (int n = 0; n < mx::kRoutineCount; ++n)
    for (bool add : {false, true})
      benchmark::RegisterBenchmark(((add ? "add/" : "write/") + std::to_string(n)).c_str(),
                                   [n, add](benchmark::State &s) { routine(s, n, add); });
  return true;
}();

}  // namespace
