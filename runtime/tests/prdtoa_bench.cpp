// Decimal conversion against the C and C++ libraries, on the kinds of
// input the tests compare them on.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "basert16/prdtoa.h"

namespace {

// Clearing the top bit keeps the values positive. Infinities, NaNs and zero are drawn again, so
// the bit patterns of the remaining doubles are equally likely and very large and very small
// magnitudes are common.
double randomDouble(std::mt19937_64 &rng) {
  for (;;) {
    double d = std::bit_cast<double>(rng() & 0x7FFFFFFFFFFFFFFFull);
    if (std::isfinite(d) && d != 0) return d;
  }
}

// The values serve as benchmark arguments, as indexes into the cached sets and as offsets to the
// seed, so they must run from 0 without gaps.
enum TextKind { kShortest, kShortDecimal, kNearHalfway };

// 4096 seeded texts: the shortest (17-digit) text of a random double, a
// short decimal of up to 8 digits with a small exponent, or 17 to 40
// digits of a point halfway between two doubles.
const std::vector<std::string> &texts(TextKind kind) {
  // Each set is built on first use and then kept, so later runs of a benchmark read the same
  // texts.
  static std::vector<std::string> sets[3];
  std::vector<std::string> &set = sets[kind];
  if (set.empty()) {
    std::mt19937_64 rng(20 + kind);
    char text[64];
    for (int i = 0; i < 4096; i++) {
      if (kind == kShortest) {
        std::snprintf(text, sizeof text, "%.17g", randomDouble(rng));
      } else if (kind == kShortDecimal) {
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(rng() % 5),
                      static_cast<double>(rng() % 100000000) / 1000);
      } else {
        // The long double has spare bits below a double's last one, so the midpoint is not rounded
        // back to either neighbour before it is printed.
        double d = randomDouble(rng);
        long double mid = (static_cast<long double>(d) + std::nextafter(d, HUGE_VAL)) / 2;
        std::snprintf(text, sizeof text, "%.*Le", 16 + static_cast<int>(rng() % 24), mid);
      }
      set.push_back(text);
    }
  }
  return set;
}

// The reader is a template argument, so both libraries are timed through the same loop.
template <double (*Read)(const char *, char **)>
void ReadTexts(benchmark::State &state) {
  // The texts are fetched before the timed loop starts, which keeps their generation out of the
  // result.
  const std::vector<std::string> &set = texts(static_cast<TextKind>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Read(set[i].c_str(), nullptr));
    i = (i + 1) % set.size();
  }
}

// Gives the C library's reader the exact function type that ReadTexts takes.
double libraryStrtod(const char *text, char **end) { return std::strtod(text, end); }

BENCHMARK(ReadTexts<PR_strtod>)->Name("PR_strtod")->Arg(kShortest)->Arg(kShortDecimal)->Arg(kNearHalfway);
BENCHMARK(ReadTexts<libraryStrtod>)->Name("glibc_strtod")->Arg(kShortest)->Arg(kShortDecimal)->Arg(kNearHalfway);

const std::vector<double> &doubles() {
  static std::vector<double> set;
  if (set.empty()) {
    std::mt19937_64 rng(30);
    for (int i = 0; i < 4096; i++) set.push_back(randomDouble(rng));
  }
  return set;
}

void DtoaShortest(benchmark::State &state) {
  const std::vector<double> &set = doubles();
  size_t i = 0;
  intn point, negative;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PR_dtoa(set[i], 0, 0, &point, &negative, nullptr));
    i = (i + 1) % set.size();
  }
}
BENCHMARK(DtoaShortest);

void ToCharsShortest(benchmark::State &state) {
  const std::vector<double> &set = doubles();
  size_t i = 0;
  char text[32];
  for (auto _ : state) {
    // No format is passed, so the library picks the shorter of fixed and exponential text; 32
    // characters hold either.
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, set[i]));
    i = (i + 1) % set.size();
  }
}
BENCHMARK(ToCharsShortest);

void Cnvtf(benchmark::State &state) {
  const std::vector<double> &set = doubles();
  size_t i = 0;
  char text[32];
  for (auto _ : state) {
    PR_cnvtf(text, sizeof text, 20, set[i]);
    // The result is in the buffer, so the buffer is what must be kept from being optimized away.
    benchmark::DoNotOptimize(text);
    i = (i + 1) % set.size();
  }
}
BENCHMARK(Cnvtf);

void DtoaSignificant(benchmark::State &state) {
  const std::vector<double> &set = doubles();
  size_t i = 0;
  intn point, negative;
  for (auto _ : state) {
    // Mode 2 with a count of 10 asks for ten significant digits, the same work as "%.9e" in
    // LibraryE10, which prints one digit before the point and nine after it.
    benchmark::DoNotOptimize(PR_dtoa(set[i], 2, 10, &point, &negative, nullptr));
    i = (i + 1) % set.size();
  }
}
BENCHMARK(DtoaSignificant);

void LibraryE10(benchmark::State &state) {
  const std::vector<double> &set = doubles();
  size_t i = 0;
  char text[64];
  for (auto _ : state) {
    std::snprintf(text, sizeof text, "%.9e", set[i]);
    benchmark::DoNotOptimize(text);
    i = (i + 1) % set.size();
  }
}
BENCHMARK(LibraryE10);

}  // namespace
