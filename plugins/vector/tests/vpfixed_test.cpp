// The fixed-point primitives and trigonometry against exact models.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "cvtest/needs.h"
#include "vpfixed.h"
#include "vpgeom.h"
#include "vptest.h"

namespace vp {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One call of a module function with the model's request for it.
struct Case {
  std::string request;
  // Wide enough for a signed or an unsigned 32-bit result, and the type in which the model's
  // answers arrive.
  int64_t got;
};

// Joins the operation and its operands with single spaces: Request("mul", {3, 32768, 16}) gives
// "mul 3 32768 16".
std::string Request(const char *op, std::initializer_list<int64_t> args) {
  std::ostringstream text;
  text << op;
  for (int64_t a : args) text << ' ' << a;
  return text.str();
}

// Every case's result is the model's, bit for bit.
void ExpectModelAgrees(const std::vector<Case> &cases) {
  std::vector<std::string> requests;
  for (const Case &c : cases) requests.push_back(c.request);
  // All requests go to the model in one call, and its answers are matched to the cases by position
  // alone.
  std::vector<int64_t> expected = vptest::FixedModel(requests);
  // A short answer would make the loop below read past the end of expected. ASSERT returns from
  // this helper only, so the calling test carries on after it.
  ASSERT_EQ(expected.size(), cases.size()) << "the model gave no answer";
  int mismatches = 0;
  // Stops after 20 mismatches, so that one broken primitive does not flood the log with thousands
  // of failures.
  for (size_t i = 0; i < cases.size() && mismatches < 20; ++i) {
    if (cases[i].got != expected[i]) {
      ++mismatches;
      ADD_FAILURE() << cases[i].request << ": got " << cases[i].got << ", model " << expected[i];
    }
  }
}

// Comes first in each test that consults the model or runs the generator.
#define NEED_PYTHON() CVTEST_NEEDS(vptest::PythonAvailable(), "python3")

// One primitive's result on stated operands: the value it must have, and
// the model's request for the same call.
struct Stated {
  const char *what;
  std::string request;
  int32_t got;
  int32_t want;
};

// Each of these macros expands to two initialisers, the request and got fields of a Stated row, so
// the operands are written once and the model is asked about the very call that was made.
#define MUL(a, b, n) Request("mul", {a, b, n}), FixedMul(a, b, n)
#define DIV(a, b, n) Request("div", {a, b, n}), FixedDiv(a, b, n)
#define SHIFT(a, n) Request("shift", {a, n}), FixedShift(a, n)
#define ROUND(a, k) Request("round", {a, k}), ShiftRound(a, k)
// The sign of k runs the other way here: ShiftPlain shifts left for a positive k, while FixedShift
// and ShiftRound shift right. PLAIN(3, 2) is 12, and so is ROUND(3, -2).
#define PLAIN(a, k) Request("plain", {a, k}), ShiftPlain(a, k)

// Multiplication rounds halves up, while division rounds them away from zero. MUL(-1, 0x8000, 16)
// has the product -32768; adding the half 32768 gives 0, and the shift leaves 0. DIV(-1, 2, 0) is
// -0.5 and becomes -1. A new row must keep to the rule of its own primitive.
std::vector<Stated> StatedValues() {
  return {
      {"2.0 * max saturates", MUL(0x7FFFFFFF, 0x20000, 16), 0x7FFFFFFF},
      {"-1.0 * 1.5", MUL(-0x10000, 0x18000, 16), -0x18000},
      {"0.5 rounds up", MUL(1, 0x8000, 16), 1},
      {"-0.5 rounds up to 0", MUL(-1, 0x8000, 16), 0},
      {"1.5 rounds up", MUL(3, 0x8000, 16), 2},
      {"-1.5 rounds up", MUL(-3, 0x8000, 16), -1},
      {"max * max saturates up", MUL(0x7FFFFFFF, 0x7FFFFFFF, 16), 0x7FFFFFFF},
      {"min * max saturates down", MUL(INT32_MIN, 0x7FFFFFFF, 16), INT32_MIN},
      {"n = 0 keeps the low bits", MUL(0x7FFFFFFF, 2, 0), -2},
      {"n = 32 is n = 0", MUL(0x10000, 0x10000, 32), 0},
      {"n = 31", MUL(0x40000000, 3, 31), 2},
      {"x / 0 for x >= 0", DIV(5, 0, 16), 0x7FFFFFFF},
      {"0 / 0", DIV(0, 0, 16), 0x7FFFFFFF},
      {"x / 0 for x < 0", DIV(-5, 0, 16), INT32_MIN},
      {"1 / 3", DIV(1, 3, 16), 21845},
      {"-1.0 / 3.0", DIV(-0x10000, 0x30000, 16), -21845},
      {"1.0 / 2.0", DIV(0x10000, 0x20000, 16), 0x8000},
      {"a half rounds away from zero", DIV(1, 2, 0), 1},
      {"minus a half rounds away from zero", DIV(-1, 2, 0), -1},
      {"n = 31", DIV(1, 2, 31), 0x40000000},
      {"quotient too large", DIV(0x10000, 1, 16), 0x7FFFFFFF},
      {"negative quotient too large", DIV(-0x10000, 1, 16), INT32_MIN},
      {"min / -1 saturates up", DIV(INT32_MIN, -1, 16), 0x7FFFFFFF},
      {"0 / negative", DIV(0, -7, 16), 0},
      {"shift right rounds", SHIFT(3, 1), 2},
      {"shift right rounds negative", SHIFT(-3, 1), -1},
      {"shift left", SHIFT(0x1000, -4), 0x10000},
      {"shift left into the sign saturates", SHIFT(0x40000000, -1), 0x7FFFFFFF},
      {"negative shift left saturates", SHIFT(-0x40000001, -1), INT32_MIN},
      {"negative shift left that fits", SHIFT(-0x40000000, -1), INT32_MIN},
      {"shift 0", SHIFT(-9, 0), -9},
      {"round to nearest", ROUND(0x18000, 16), 2},
      {"round negative half up", ROUND(-0x8000, 16), 0},
      {"round left", ROUND(3, -2), 12},
      {"round sum wraps", ROUND(0x7FFFFFFF, 1), INT32_MIN >> 1},
      {"plain left", PLAIN(3, 2), 12},
      {"plain right truncates down", PLAIN(-3, -1), -2},
  };
}

#undef MUL
#undef DIV
#undef SHIFT
#undef ROUND
#undef PLAIN

TEST(FixedPrimitives, TheStatedValuesAndEdges) {
  // Needs no Python, so the stated values are checked even where the model cannot run.
  for (const Stated &row : StatedValues()) EXPECT_EQ(row.got, row.want) << row.what;
}

TEST(FixedPrimitives, TheStatedValuesAreTheExactModels) {
  NEED_PYTHON();
  std::vector<Case> cases;
  // Sends the wanted value, not the computed one, so this checks the table itself against the
  // model. A wrong entry in the table shows up here even if the primitive agrees with it.
  for (const Stated &row : StatedValues()) cases.push_back({row.request, row.want});
  ExpectModelAgrees(cases);
}

// Values at every boundary of the primitives: 0, units, halves, the ends.
const int32_t kEdges[] = {0,          1,          -1,          2,           -2,         3,
                          0x7FFF,     0x8000,     -0x8000,     0xFFFF,      0x10000,    -0x10000,
                          0x18000,    -0x18000,   0x12345678,  -0x12345678, 0x40000000, -0x40000000,
                          0x7FFFFFFE, 0x7FFFFFFF, INT32_MIN,   INT32_MIN + 1};
// 32 and 33 lie past the width of the operands, where the count has to wrap or saturate as the
// model says; 15 to 17 surround the usual 16 fraction bits.
const int kShifts[] = {0, 1, 2, 15, 16, 17, 25, 30, 31, 32, 33};

TEST(FixedPrimitives, EveryEdgePairAgreesWithTheExactModel) {
  NEED_PYTHON();
  std::vector<Case> cases;
  for (int32_t a : kEdges) {
    // 22 edges squared, times 11 shifts, times two operations make 10648 cases; the one-operand
    // shifts below add 1452.
    for (int32_t b : kEdges) {
      for (int n : kShifts) {
        cases.push_back({Request("mul", {a, b, n}), FixedMul(a, b, n)});
        cases.push_back({Request("div", {a, b, n}), FixedDiv(a, b, n)});
      }
    }
    for (int n : kShifts) {
      // A negative count reverses the direction of a shift, so both signs are needed to reach the
      // left and the right path of each function.
      for (int sign : {1, -1}) {
        cases.push_back({Request("shift", {a, sign * n}), FixedShift(a, sign * n)});
        cases.push_back({Request("round", {a, sign * n}), ShiftRound(a, sign * n)});
        cases.push_back({Request("plain", {a, sign * n}), ShiftPlain(a, sign * n)});
      }
    }
  }
  ExpectModelAgrees(cases);
}

// A fixed sequence of well-spread 32-bit values (a linear congruential walk).
std::vector<int32_t> Spread(size_t count, uint32_t seed) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    uint32_t v = seed >> (seed & 15);  // many magnitudes, not only large ones
    // Complementing v gives the negative operands: seed 0x80000011 shifts by 1 to 0x40000008,
    // whose complement is 0xBFFFFFF7. With a shift of 0 the top bit is still set in v, so there
    // the complement is not negative.
    out.push_back(static_cast<int32_t>(seed & 0x80000000u ? ~v : v));
  }
  return out;
}

TEST(FixedPrimitives, SpreadOperandsAgreeWithTheExactModel) {
  NEED_PYTHON();
  std::vector<int32_t> a = Spread(3000, 1);
  std::vector<int32_t> b = Spread(3000, 2);
  std::vector<Case> cases;
  for (size_t i = 0; i < a.size(); ++i) {
    // n runs through 0 to 32, so 16 - n below runs from 16 down to -16 and covers right shifts, no
    // shift and left shifts.
    int n = static_cast<int>(i % 33);
    cases.push_back({Request("mul", {a[i], b[i], n}), FixedMul(a[i], b[i], n)});
    cases.push_back({Request("div", {a[i], b[i], n}), FixedDiv(a[i], b[i], n)});
    cases.push_back({Request("shift", {a[i], 16 - n}), FixedShift(a[i], 16 - n)});
  }
  ExpectModelAgrees(cases);
}

// Runs a generator listing: TABLE INDEX VALUE lines.
std::vector<std::tuple<std::string, int, int64_t>> GeneratorListing() {
  std::string out = vptest::TempPath("tables");
  std::vector<std::tuple<std::string, int, int64_t>> rows;
  // A failed run returns no rows, which the size check in the calling test turns into a failure.
  if (!vptest::Run("python3 " + vptest::SourcePath("gen/vpfixgen.py") + " --list", out)) return rows;
  std::istringstream text(cvtest_ReadFile(out));
  std::string name;
  int index;
  // 64 bits, since table entries such as 0x80000000 do not fit a signed 32-bit integer.
  int64_t value;
  while (text >> name >> index >> value) rows.emplace_back(name, index, value);
  std::remove(out.c_str());
  return rows;
}

TEST(FixedTables, EveryEntryIsTheGeneratorsExactValue) {
  NEED_PYTHON();
  auto rows = GeneratorListing();
  // Without this check a missing or cut listing would pass, because the loop below looks only at
  // the rows it is given. The factor 2 covers the nodes and the coefficients, which have
  // kAtanTerms entries each.
  ASSERT_EQ(rows.size(), size_t{kSineTableSize + kLengthTableSize + 2 * kAtanTerms});
  for (const auto &[name, i, value] : rows) {
    // Widening before the comparison keeps unsigned entries positive and signed ones negative. A
    // name that matches none of the first three is looked up in AtanCoefficients.
    int64_t built = name == "SineTable"     ? int64_t{SineTable[i]}
                    : name == "LengthTable" ? int64_t{LengthTable[i]}
                    : name == "AtanNodes"   ? int64_t{AtanNodes[i]}
                                            : int64_t{AtanCoefficients[i]};
    EXPECT_EQ(built, value) << name << "[" << i << "]";
  }
  // The anchors the rest of the module counts on.
  EXPECT_EQ(SineTable[360], 0x80000000u);
  EXPECT_EQ(SineTable[512], 0u);
  // Entries 120 and 360 fit four steps per degree: 120 / 4 is 30 and 360 / 4 is 90. With
  // 0x80000000 as 1.0, this entry is 0.5.
  EXPECT_EQ(SineTable[120], 0x40000000u);  // sin 30 is exactly a half
  EXPECT_EQ(LengthTable[0], 0x100000u);
  // With 0x100000 as 1.0 this is 1.41421, the square root of 2: the length of a vector whose two
  // sides are equal, relative to one side.
  EXPECT_EQ(LengthTable[64], 0x16A09Eu);
  // Repeats the last value, so that reading one entry past 64 still yields the same length.
  EXPECT_EQ(LengthTable[65], LengthTable[64]);
  EXPECT_EQ(AtanNodes[1], 0xD1B);
  // The literal is unsigned and above INT32_MAX; the cast gives the negative number that the
  // signed table holds.
  EXPECT_EQ(AtanCoefficients[2], static_cast<int32_t>(0xFFFA2214));
}

TEST(FixedTables, CommittedSourceIsWhatTheGeneratorWrites) {
  NEED_PYTHON();
  std::string fresh = vptest::TempPath("vpfixtab.cpp");
  // The generator writes to a temporary path, so the test never changes the committed source.
  ASSERT_EQ(std::system(("python3 " + vptest::SourcePath("gen/vpfixgen.py") + " " + fresh).c_str()), 0);
  std::string committed = cvtest_ReadFile(vptest::SourcePath("vpfixtab.cpp"));
  // Guards the comparison below: two files that could not be read might otherwise compare equal as
  // empty strings.
  ASSERT_FALSE(committed.empty());
  // Compared inside EXPECT_TRUE, so a difference prints the command to run and not two whole
  // source files.
  EXPECT_TRUE(committed == cvtest_ReadFile(fresh)) << "run plugins/vector/gen/vpfixgen.py";
  std::remove(fresh.c_str());
}

TEST(FixedTrig, TheStatedValues) {
  EXPECT_EQ(FixedSin(Degrees(90)), 0x10000);
  EXPECT_EQ(FixedCos(Degrees(180)), -0x10000);
  EXPECT_EQ(FixedSin(Degrees(-90)), -0x10000);
  EXPECT_EQ(FixedSin(Degrees(720)), 0);
  EXPECT_EQ(FixedSin(0), 0);
  EXPECT_EQ(FixedCos(0), 0x10000);
  EXPECT_EQ(FixedSin(Degrees(30)), 0x8000);
  // With x = 0 the result depends on the sign of y alone: 90 degrees for y >= 0, even at the
  // origin, and -90 degrees below it.
  EXPECT_EQ(FixedAtan2(0, 0), Degrees(90));
  EXPECT_EQ(FixedAtan2(-5, 0), -Degrees(90));
  EXPECT_EQ(FixedAtan2(0, -0x10000), Degrees(180));
  EXPECT_EQ(FixedAtan2(0, 0x10000), 0);
  // Diagonals are not exact in the arctangent; 8 units of a 16.16 angle are about 0.00012 degrees.
  EXPECT_NEAR(FixedAtan2(-0x10000, -0x10000), -Degrees(135), 8);
  EXPECT_NEAR(FixedAtan(0x10000), Degrees(45), 8);
  EXPECT_EQ(PointLength({0x30000, 0x40000}), 0x50000);  // 0.75 falls on an entry
  EXPECT_EQ(PointLength({0, 0}), 0);
  EXPECT_EQ(PointLength({-0x12345, 0}), 0x12345);
  // The magnitude of INT32_MIN is 2^31, one more than fits, so the length saturates.
  EXPECT_EQ(PointLength({0, INT32_MIN}), 0x7FFFFFFF);
}

// The sweeps: angles over two turns each way at an odd step, vectors over
// a grid of signs and magnitudes, in three fraction-bit settings.
struct Format {
  // Fraction bits of the input and of the result, in that order.
  int fin;
  int fout;
};
const Format kFormats[] = {{16, 16}, {12, 20}, {20, 8}};

std::vector<int32_t> AngleSweep(int fin) {
  std::vector<int32_t> angles;
  // Two turns must still fit in 32 bits after the cast below. At 20 fraction bits they are
  // 754974720, which fits; 22 bits would overflow.
  int64_t turn = int64_t{360} << fin;
  // Setting the low bit makes the step odd, so the low bits of the angles vary. At 16 fraction
  // bits, 23592960 / 1500 is 15728 and the step becomes 15729.
  int64_t step = (turn / 1500) | 1;
  for (int64_t a = -2 * turn; a <= 2 * turn; a += step) angles.push_back(static_cast<int32_t>(a));
  // The odd step would pass by most quarter turns, so they are added exactly, from -2 to 2 turns.
  for (int q = -8; q <= 8; ++q) angles.push_back(static_cast<int32_t>(q * (turn / 4)));
  return angles;
}

std::vector<int32_t> VectorCoordinates() {
  std::vector<int32_t> v = {0, 1, -1, 7, -100, 0x10000, -0x30000, 0x7FFFFFFF, INT32_MIN};
  // The arithmetic shift keeps the sign and leaves values of at most 28 bits, next to the
  // full-size extremes listed above.
  for (int32_t c : Spread(60, 9)) v.push_back(c >> 4);
  return v;
}

TEST(FixedTrig, SweepsMatchTheModelOfTheSameAlgorithm) {
  NEED_PYTHON();
  std::vector<Case> cases;
  for (const Format &f : kFormats) {
    for (int32_t a : AngleSweep(f.fin)) {
      cases.push_back({Request("sin", {a, f.fin, f.fout}), FixedSin(a, f.fin, f.fout)});
      cases.push_back({Request("cos", {a, f.fin, f.fout}), FixedCos(a, f.fin, f.fout)});
    }
    for (int32_t y : VectorCoordinates()) {
      for (int32_t x : VectorCoordinates()) {
        cases.push_back({Request("atan2", {y, x, f.fin, f.fout}), FixedAtan2(y, x, f.fin, f.fout)});
        // True for the first format only, which works because f is a reference into kFormats and
        // not a copy. PointLength takes no fraction bits, so one pass is enough for it.
        if (&f == kFormats) {
          cases.push_back({Request("atan", {y, f.fin, f.fout}), FixedAtan(y, f.fin, f.fout)});
          cases.push_back({Request("length", {x, y}), PointLength({x, y})});
        }
      }
    }
  }
  ExpectModelAgrees(cases);
}

// The documented errors of the table methods against the true functions
// (in units of the last place of a 16.16 result).
TEST(FixedTrig, ResultsStayWithinTheirErrorOfTheTrueFunctions) {
  double sinError = 0;
  for (int32_t a : AngleSweep(16)) {
    double radians = a / 65536.0 * kPi / 180;
    // Scaling the true sine by 65536 puts both values in units of the last place of a 16.16
    // number.
    sinError = std::max(sinError, std::fabs(FixedSin(a) - std::sin(radians) * 65536));
    sinError = std::max(sinError, std::fabs(FixedCos(a) - std::cos(radians) * 65536));
  }
  EXPECT_LE(sinError, 1.0);

  double atanError = 0;
  double lengthError = 0;
  std::vector<int32_t> coords = VectorCoordinates();
  // Shifting by 12 adds short vectors of at most 20 bits a side, where a rounding of one unit
  // weighs most.
  for (int32_t c : Spread(300, 4)) coords.push_back(c >> 12);
  for (int32_t y : coords) {
    for (int32_t x : coords) {
      if (x == 0 && y == 0) continue;
      double ratio = std::fabs(static_cast<double>(y) / x);
      // The ratio is infinite for x = 0, so x is tested first and vertical vectors stay in. A
      // 16.16 quotient ends just below 32768, and 30000 keeps clear of that. Vectors with y = 0
      // are skipped too, their ratio being 0.
      if (x != 0 && (ratio > 30000 || ratio < 1.0 / 30000)) continue;  // the quotient saturates
      double angle = std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180 / kPi;
      if (angle == -180) angle = 180;
      atanError = std::max(atanError, std::fabs(FixedAtan2(y, x) / 65536.0 - angle));
      double length = std::hypot(static_cast<double>(Magnitude(x)), static_cast<double>(Magnitude(y)));
      // Leaves out lengths near or above the largest 32-bit value, where PointLength saturates and
      // is not meant to match.
      if (length < 0x7FFF0000) {
        double error = std::fabs(PointLength({x, y}) - length);
        // One unit is allowed for rounding before the relative error is taken: an error of 2.5 at
        // length 50000 counts as 1.5 / 50000, or 0.00003, against the limit of 0.00005.
        lengthError = std::max(lengthError, (error - 1) / length);
      }
    }
  }
  EXPECT_LE(atanError, 0.001) << "degrees";
  EXPECT_LE(lengthError, 1.0 / 20000) << "relative, beyond one unit";
  std::printf("largest errors: sine %.3f units, arctangent %.6f degrees, length %.2e relative\n",
              sinError, atanError, lengthError);
}

}  // namespace
}  // namespace vp
