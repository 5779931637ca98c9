// Benchmarks of the fixed-point primitives, the trigonometry and the curve
// stepper (reported only; never run by CTest).
#include <benchmark/benchmark.h>

#include <vector>

#include "vpcurve.h"
#include "vpfixed.h"
#include "vpgeom.h"

namespace {

using namespace vp;

// Operands spread over every magnitude, so no branch is always taken.
std::vector<int32_t> Operands() {
  std::vector<int32_t> v;
  uint32_t seed = 12345;
  for (int i = 0; i < 1024; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The low four bits pick a shift of 0 to 15, and shifting the signed value keeps its sign, so
    // small and large operands of both signs come out.
    v.push_back(static_cast<int32_t>(seed) >> (seed & 15));
  }
  return v;
}

template <typename Op>
void RunPairs(benchmark::State &state, Op op) {
  std::vector<int32_t> a = Operands();
  size_t i = 0;
  for (auto _ : state) {
    // The masks need Operands() to return exactly 1024 values, a power of two. The offset 517
    // pairs each operand with one from another position, and DoNotOptimize keeps the result from
    // being dropped as unused.
    benchmark::DoNotOptimize(op(a[i & 1023], a[(i + 517) & 1023]));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FixedMul(benchmark::State &state) {
  RunPairs(state, [](int32_t x, int32_t y) { return FixedMul(x, y, 16); });
}
void BM_FixedDiv(benchmark::State &state) {
  RunPairs(state, [](int32_t x, int32_t y) { return FixedDiv(x, y, 16); });
}
void BM_FixedSin(benchmark::State &state) {
  RunPairs(state, [](int32_t x, int32_t) { return FixedSin(x); });
}
void BM_FixedAtan2(benchmark::State &state) {
  RunPairs(state, [](int32_t y, int32_t x) { return FixedAtan2(y, x); });
}
void BM_PointLength(benchmark::State &state) {
  RunPairs(state, [](int32_t x, int32_t y) { return PointLength({x >> 8, y >> 8}); });
}
void BM_MatrixTransformPoint(benchmark::State &state) {
  // 0xB505 / 65536 is about 0.7071, the sine and cosine of 45 degrees, so this is a rotation with
  // a small translation.
  FixedMatrix m = {0xB505, 0xB505, -0xB505, 0xB505, 100, -100};
  RunPairs(state, [&m](int32_t x, int32_t y) { return MatrixTransformPoint(m, {x >> 12, y >> 12}).x; });
}

// One step of the forward-difference walk, against splitting the same
// curve in halves to the same number of segments.
void BM_CurveStepper(benchmark::State &state) {
  QuadCurve q = CurveSet({0, 0}, {5000, 9000}, {10000, 0});
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CurveStepper s;
    // Set up again in each iteration, because the inner loop runs the stepper to its end; the
    // setup is part of the measured time.
    CurveStepperInit(s, q, n);
    Point from;
    Point to;
    while (CurveStepperNext(s, from, to)) benchmark::DoNotOptimize(to);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void splitDown(const QuadCurve &q, int depth) {
  // Depth d reaches this leaf 2^d times, once per final piece: depth 2 gives 4 pieces.
  if (depth == 0) {
    benchmark::DoNotOptimize(q.anchor1);
    return;
  }
  QuadCurve a;
  QuadCurve b;
  CurveSplitHalf(q, a, b);
  splitDown(a, depth - 1);
  splitDown(b, depth - 1);
}

void BM_CurveSplitHalves(benchmark::State &state) {
  QuadCurve q = CurveSet({0, 0}, {5000, 9000}, {10000, 0});
  int depth = static_cast<int>(state.range(0));
  for (auto _ : state) splitDown(q, depth);
  state.SetItemsProcessed(state.iterations() * (int64_t{1} << depth));
}

BENCHMARK(BM_FixedMul);
BENCHMARK(BM_FixedDiv);
BENCHMARK(BM_FixedSin);
BENCHMARK(BM_FixedAtan2);
BENCHMARK(BM_PointLength);
BENCHMARK(BM_MatrixTransformPoint);
BENCHMARK(BM_CurveStepper)->Arg(4)->Arg(16);
// Depths 2 and 4 give 4 and 16 pieces, matching the stepper's arguments above, so the items per
// second of the two benchmarks compare directly.
BENCHMARK(BM_CurveSplitHalves)->Arg(2)->Arg(4);

}  // namespace
