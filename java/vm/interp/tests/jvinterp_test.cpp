// The interpreter's loop, run on ecj-compiled programs and on generated
// class files: each table row calls one static method with its argument
// words and expects its result or the exception it raised.

#include "interp_fixture.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "basert16/prthread.h"
#include "beanvm16/jvexcept.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "jvopcode.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvsys.h"

namespace it {
namespace {

uint32 I(int32 v) { return static_cast<uint32>(v); }
// The float's bit pattern, not its value converted: F(1.0f) is 0x3F800000.
uint32 F(float f) {
  uint32 w;
  std::memcpy(&w, &f, 4);
  return w;
}
int64 bitsOf(double d) {
  int64 v;
  std::memcpy(&v, &d, 8);
  return v;
}
// Splits a long into argument words, low word first: J(0x100000005) is {5, 1}.
std::vector<uint32> J(int64 v) { return {static_cast<uint32>(v), static_cast<uint32>(static_cast<uint64>(v) >> 32)}; }
std::vector<uint32> D(double d) { return J(bitsOf(d)); }
// Joins argument lists in signature order: J(1) + W(I(65)) is {1, 0, 65}, the three words of a
// (JI) call.
std::vector<uint32> operator+(std::vector<uint32> a, const std::vector<uint32> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<uint32> W(uint32 w) { return {w}; }

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64 kLongMin = std::numeric_limits<int64>::min();
constexpr int64 kLongMax = std::numeric_limits<int64>::max();

// One call and what it must give: a result (the low word, or both words
// of a long or double, or a float's bits) or an exception and its
// message.
struct Row {
  // A null error means that a result is expected; otherwise result is not looked at. A float
  // result is given by its bits, through FB.
  const char *method;
  const char *signature;
  std::vector<uint32> args;
  int64 result;
  const char *error = nullptr;
  const char *message = "";
};
Row Raises(const char *method, const char *signature, std::vector<uint32> args, const char *error,
           const char *message = "") {
  return Row{method, signature, std::move(args), 0, error, message};
}

bool twoWords(const char *signature) {
  const char *r = std::strchr(signature, ')') + 1;
  return *r == 'J' || *r == 'D';
}

// Rows run in order in one VM, so a row may depend on statics set or call sites rewritten by an
// earlier row. A row that should raise but doesn't lets the table go on; one that raises
// unexpectedly ends the table, though not the test that called it.
void RunTable(const char *cls, const std::vector<Row> &rows) {
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(cls) + "." + row.method + row.signature);
    const Outcome o = Call(cls, row.method, row.signature, row.args);
    if (row.error != nullptr) {
      EXPECT_FALSE(o.returned) << o;
      EXPECT_EQ(o.error, row.error);
      EXPECT_EQ(o.message, row.message);
      continue;
    }
    ASSERT_TRUE(o.returned) << o;
    if (twoWords(row.signature)) {
      // Joins the words as unsigned first, so that a low word with its top bit set doesn't spread
      // into the high half.
      EXPECT_EQ(static_cast<int64>((uint64{o.high} << 32) | o.low), row.result);
    } else {
      // Both sides are cut to 32 bits, which lets int results and float bits share the 64-bit
      // field.
      EXPECT_EQ(static_cast<int32>(o.low), static_cast<int32>(row.result));
    }
  }
}

// The offset of the first `opcode` in the method's code, or -1.
int32 OffsetOf(MethodBlock *mb, uint8 opcode) {
  // Steps from instruction to instruction, so an operand byte equal to the opcode is no match. A
  // length of zero or less ends the search, which would otherwise not advance. Code is rewritten
  // as it runs, so the answer depends on whether the method has been executed.
  for (uint32 at = 0; at < mb->code_length;) {
    if (mb->code[at] == opcode) return static_cast<int32>(at);
    const int32 length = jv_InstructionLength(mb->code, mb->code_length, at);
    if (length <= 0) return -1;
    at += static_cast<uint32>(length);
  }
  return -1;
}

using Arithmetic = InterpTest;

TEST_F(Arithmetic, IntOperationsAtTheirLimits) {
  // Results keep the low 32 bits: 0x10000 * 0x10000 is 2^32 and gives 0, and INT_MAX * 2 is 2^32 -
  // 2 and gives -2. INT_MIN / -1 must be handled apart from the processor's division, where the
  // quotient 2^31 doesn't fit; Java defines it as INT_MIN with remainder 0. Division truncates
  // toward zero, so 7 / -2 is -3, and a remainder takes the sign of the dividend.
  const char *ii = "(II)I";
  RunTable("it/IntMath", {
      {"add", ii, {I(INT_MAX), I(1)}, INT_MIN},
      {"sub", ii, {I(INT_MIN), I(1)}, INT_MAX},
      {"mul", ii, {I(0x10000), I(0x10000)}, 0},
      {"mul", ii, {I(INT_MAX), I(2)}, -2},
      {"mul", ii, {I(INT_MIN), I(-1)}, INT_MIN},
      {"div", ii, {I(INT_MIN), I(-1)}, INT_MIN},
      {"rem", ii, {I(INT_MIN), I(-1)}, 0},
      {"div", ii, {I(7), I(-2)}, -3},
      {"rem", ii, {I(-7), I(2)}, -1},
      {"div", ii, {I(INT_MIN), I(INT_MIN)}, 1},
      Raises("div", ii, {I(1), I(0)}, "java/lang/ArithmeticException", "/ by zero"),
      Raises("rem", ii, {I(INT_MIN), I(0)}, "java/lang/ArithmeticException", "/ by zero"),
      {"neg", "(I)I", {I(INT_MIN)}, INT_MIN},
      {"neg", "(I)I", {I(5)}, -5},
      {"and", ii, {I(0x0FF0), I(0x00FF)}, 0x00F0},
      {"or", ii, {I(0x0F00), I(0x00F0)}, 0x0FF0},
      {"xor", ii, {I(-1), I(0x0F)}, ~0x0F},
  });
}

TEST_F(Arithmetic, IntShiftsUseTheLowFiveBitsOfTheCount) {
  // A count of 33 acts as 1, 32 as 0 and -1 as 31, so 1 << -1 is INT_MIN and -8 >> 33 is -4. The
  // unsigned shift fills with zeros: -1 shifted by 28 leaves the top four bits, 15.
  const char *ii = "(II)I";
  RunTable("it/IntMath", {
      {"shl", ii, {I(1), I(33)}, 2},
      {"shl", ii, {I(1), I(-1)}, INT_MIN},
      {"shl", ii, {I(3), I(32)}, 3},
      {"shr", ii, {I(INT_MIN), I(31)}, -1},
      {"shr", ii, {I(-8), I(33)}, -4},
      {"ushr", ii, {I(-1), I(28)}, 15},
      {"ushr", ii, {I(-1), I(32)}, -1},
      {"ushr", ii, {I(INT_MIN), I(63)}, 1},
  });
}

TEST_F(Arithmetic, NarrowingAndIncrements) {
  // Narrowing keeps the low bits and then extends the sign: 0x1FF keeps 0xFF, which is -1, while
  // 0x17F keeps 0x7F, which is 127. A char is extended with zeros, so -1 becomes 65535. The
  // increments add up to -2796 and include the lowest signed byte and short values.
  RunTable("it/IntMath", {
      {"i2b", "(I)I", {I(0x1FF)}, -1},
      {"i2b", "(I)I", {I(0x17F)}, 127},
      {"i2c", "(I)I", {I(-1)}, 65535},
      {"i2s", "(I)I", {I(0x18000)}, -32768},
      {"i2s", "(I)I", {I(0x7FFF)}, 32767},
      {"increments", "(I)I", {I(0)}, 100 - 128 + 30000 - 32768},
      {"wideLocals", "(I)I", {I(5)}, 2 * 5 + 1000 + 8 + 8},
  });
}

TEST_F(Arithmetic, LongOperationsAtTheirLimits) {
  // Comparison has to take the high words first, as signed values, and the low words as unsigned:
  // 0x100000000 is above 0xFFFFFFFF though its low word is 0. Conversion to int just keeps the low
  // word, so 0x100000005 gives 5, and an int is extended by its sign into the high word.
  const char *jj = "(JJ)J";
  RunTable("it/LongMath", {
      {"add", jj, J(kLongMax) + J(1), kLongMin},
      {"sub", jj, J(kLongMin) + J(1), kLongMax},
      {"mul", jj, J(kLongMax) + J(2), -2},
      {"mul", jj, J(0x100000000LL) + J(0x100000000LL), 0},
      {"div", jj, J(kLongMin) + J(-1), kLongMin},
      {"rem", jj, J(kLongMin) + J(-1), 0},
      {"div", jj, J(-7) + J(2), -3},
      {"rem", jj, J(-7) + J(2), -1},
      Raises("div", jj, J(1) + J(0), "java/lang/ArithmeticException", "/ by zero"),
      Raises("rem", jj, J(kLongMin) + J(0), "java/lang/ArithmeticException", "/ by zero"),
      {"neg", "(J)J", J(kLongMin), kLongMin},
      {"and", jj, J(0x00FF00FF00FF00FFLL) + J(0x0F0F0F0F0F0F0F0FLL), 0x000F000F000F000FLL},
      {"or", jj, J(0x1LL << 40) + J(1), (0x1LL << 40) | 1},
      {"xor", jj, J(-1) + J(0x100000000LL), ~0x100000000LL},
      {"cmp", "(JJ)I", J(kLongMin) + J(kLongMax), -1},
      {"cmp", "(JJ)I", J(kLongMax) + J(kLongMin), 1},
      {"cmp", "(JJ)I", J(-1) + J(0), -1},
      {"cmp", "(JJ)I", J(0x100000000LL) + J(0xFFFFFFFFLL), 1},
      {"cmp", "(JJ)I", J(5) + J(5), 0},
      {"l2i", "(J)I", J(0x100000005LL), 5},
      {"l2i", "(J)I", J(static_cast<int64>(0xFFFFFFFF80000000ULL)), INT_MIN},
      {"i2l", "(I)J", {I(-1)}, -1},
      {"i2l", "(I)J", {I(INT_MIN)}, INT_MIN},
      {"constants", "()J", {}, 1 + 0x123456789ABCDEFLL},
  });
}

TEST_F(Arithmetic, LongShiftsUseTheLowSixBitsOfTheCount) {
  // Counts of 32 and more move bits from one word to the other, which a shift done word by word
  // must treat separately: 1 << 32 sets the lowest bit of the high word. A count of 65 acts as 1,
  // and 64 leaves the value alone.
  const char *ji = "(JI)J";
  RunTable("it/LongMath", {
      {"shl", ji, J(1) + W(I(65)), 2},
      {"shl", ji, J(1) + W(I(63)), kLongMin},
      {"shl", ji, J(1) + W(I(32)), 0x100000000LL},
      {"shr", ji, J(kLongMin) + W(I(63)), -1},
      {"shr", ji, J(kLongMin) + W(I(32)), static_cast<int64>(0xFFFFFFFF80000000ULL)},
      {"ushr", ji, J(-1) + W(I(60)), 15},
      {"ushr", ji, J(-1) + W(I(64)), -1},
      {"ushr", ji, J(kLongMin) + W(I(32)), 0x80000000LL},
  });
}

// The float's bits, sign-extended to match a row's result field: FB(-0.0f) is -2147483648.
int64 FB(float f) { return static_cast<int32>(F(f)); }

TEST_F(Arithmetic, FloatToIntegerConversionsSaturateAndTakeNaNAsZero) {
  // Values out of range stop at the nearest limit, so 3e9 gives INT_MAX as an int. The fraction is
  // cut toward zero: -1.9 gives -1, -0.5 gives 0, and 2147483647.9 reaches INT_MAX by truncation
  // alone.
  RunTable("it/FloatMath", {
      {"f2i", "(F)I", {F(kNaNf)}, 0},
      {"f2i", "(F)I", {F(1e10f)}, INT_MAX},
      {"f2i", "(F)I", {F(-1e10f)}, INT_MIN},
      {"f2i", "(F)I", {F(-1.9f)}, -1},
      {"f2i", "(F)I", {F(std::numeric_limits<float>::infinity())}, INT_MAX},
      {"d2i", "(D)I", D(kNaN), 0},
      {"d2i", "(D)I", D(3e9), INT_MAX},
      {"d2i", "(D)I", D(-3e9), INT_MIN},
      {"d2i", "(D)I", D(-0.5), 0},
      {"d2i", "(D)I", D(2147483647.9), INT_MAX},
      {"f2l", "(F)J", {F(kNaNf)}, 0},
      {"f2l", "(F)J", {F(1e30f)}, kLongMax},
      {"f2l", "(F)J", {F(-1e30f)}, kLongMin},
      {"d2l", "(D)J", D(-1e300), kLongMin},
      {"d2l", "(D)J", D(1e18), 1000000000000000000LL},
      {"d2l", "(D)J", D(kNaN), 0},
  });
}

TEST_F(Arithmetic, FloatingConversionsRoundAsIEEE) {
  // 16777217 is 2^24 + 1, one bit more than a float holds; it lies midway between two floats and
  // goes to the even one, 16777216. The largest long rounds up to 2^63, which is also what the
  // literal 9.223372e18f is as a float. 1e-50 is below the smallest denormal float and becomes 0.
  // The NaN row compares bits, so the quiet pattern itself is required.
  RunTable("it/FloatMath", {
      {"d2f", "(D)F", D(1e300), FB(std::numeric_limits<float>::infinity())},
      {"d2f", "(D)F", D(-1e300), FB(-std::numeric_limits<float>::infinity())},
      {"d2f", "(D)F", D(3.4028235e38), FB(std::numeric_limits<float>::max())},
      {"d2f", "(D)F", D(1e-50), 0},
      {"d2f", "(D)F", D(kNaN), FB(kNaNf)},
      {"f2d", "(F)D", {F(0.1f)}, bitsOf(static_cast<double>(0.1f))},
      {"i2f", "(I)F", {I(16777217)}, FB(16777216.0f)},
      {"i2d", "(I)D", {I(INT_MIN)}, bitsOf(-2147483648.0)},
      {"l2f", "(J)F", J(kLongMax), FB(9.223372e18f)},
      {"l2d", "(J)D", J(kLongMin), bitsOf(-9.223372036854775808e18)},
      {"fconstants", "()F", {}, FB(5.5f)},
      {"dconstants", "()D", {}, bitsOf(1.25)},
  });
}

TEST_F(Arithmetic, FloatArithmeticAndComparisonsWithNaN) {
  // A comparison with NaN must come out false whether NaN is on the left or the right, which is
  // why Java has two compare opcodes for a type, differing in their answer for NaN. The two zeros
  // compare equal though their bits differ. Negation has to flip the sign bit: 0 - x would turn
  // 0.0 into +0.0, and the row expects -0.0. Remainders take the dividend's sign, so 5.5 % -2 is
  // 1.5.
  const char *ff = "(FF)I", *dd = "(DD)I";
  RunTable("it/FloatMath", {
      {"flt", ff, {F(kNaNf), F(1)}, 0},
      {"flt", ff, {F(1), F(kNaNf)}, 0},
      {"fgt", ff, {F(kNaNf), F(1)}, 0},
      {"fgt", ff, {F(1), F(kNaNf)}, 0},
      {"feq", ff, {F(kNaNf), F(kNaNf)}, 0},
      {"flt", ff, {F(1), F(2)}, 1},
      {"fgt", ff, {F(2), F(1)}, 1},
      {"feq", ff, {F(0.0f), F(-0.0f)}, 1},
      {"dlt", dd, D(kNaN) + D(1), 0},
      {"dgt", dd, D(1) + D(kNaN), 0},
      {"deq", dd, D(kNaN) + D(kNaN), 0},
      {"dlt", dd, D(-1) + D(1), 1},
      {"dgt", dd, D(1e300) + D(-1e300), 1},
      {"deq", dd, D(0.0) + D(-0.0), 1},
      {"frem", "(FF)F", {F(5.5f), F(2)}, FB(1.5f)},
      {"frem", "(FF)F", {F(-5.5f), F(2)}, FB(-1.5f)},
      {"drem", "(DD)D", D(5.5) + D(-2), bitsOf(1.5)},
      {"drem", "(DD)D", D(-7.25) + D(2), bitsOf(-1.25)},
      {"fdiv", "(FF)F", {F(1), F(0)}, FB(std::numeric_limits<float>::infinity())},
      {"ddiv", "(DD)D", D(-1) + D(0), bitsOf(-std::numeric_limits<double>::infinity())},
      {"fmul", "(FF)F", {F(1e30f), F(1e30f)}, FB(std::numeric_limits<float>::infinity())},
      {"fadd", "(FF)F", {F(0.1f), F(0.2f)}, FB(0.1f + 0.2f)},
      {"dadd", "(DD)D", D(0.1) + D(0.2), bitsOf(0.1 + 0.2)},
      {"dsub", "(DD)D", D(1) + D(1e-17), bitsOf(1.0)},
      {"fneg", "(F)F", {F(0.0f)}, FB(-0.0f)},
      {"dneg", "(D)D", D(0.0), bitsOf(-0.0)},
      {"dneg", "(D)D", D(-2.5), bitsOf(2.5)},
  });
}

TEST_F(Arithmetic, RemaindersOfNaNAndInfinity) {
  // These results are tested with isnan rather than in a table, because a NaN may carry differing
  // bits. They are a zero divisor, a NaN dividend and an infinite dividend.
  for (const auto &[a, b] : std::vector<std::pair<double, double>>{{1, 0}, {kNaN, 1}, {HUGE_VAL, 2}}) {
    const Outcome o = Call("it/FloatMath", "drem", "(DD)D", D(a) + D(b));
    ASSERT_TRUE(o.returned) << o;
    double r;
    const uint64 bits = (uint64{o.high} << 32) | o.low;
    std::memcpy(&r, &bits, 8);
    EXPECT_TRUE(std::isnan(r)) << a << " % " << b << " = " << r;
  }
  // A finite dividend with an infinite divisor comes back unchanged, so here the exact bits can be
  // compared.
  const Outcome big = Call("it/FloatMath", "drem", "(DD)D", D(1) + D(HUGE_VAL));
  EXPECT_EQ(big.low, static_cast<uint32>(bitsOf(1.0)));
  EXPECT_EQ(big.high, static_cast<uint32>(bitsOf(1.0) >> 32));
}

using Switch = InterpTest;

TEST_F(Switch, TablesTakeTheDefaultOutsideTheirRangeAtEveryPadding) {
  const char *methods[] = {"table1", "table2", "table3", "table4"};
  ClassHandle *cb = Class("it/Switches");
  for (int padding = 0; padding < 4; ++padding) {
    SCOPED_TRACE(methods[padding]);
    // The switch opcodes sit at offsets 1 to 4, so their operands start
    // after 2, 1, 0 and 3 pad bytes.
    EXPECT_EQ(OffsetOf(Method(cb, methods[padding], "(I)I"), opc_tableswitch), padding + 1);
    // 4 and 8 lie just outside the cases 5 to 7. The extreme values test the range check against
    // wrapping: INT_MIN - 5 in 32 bits is 2147483643, a positive number that must still lead to
    // the default.
    RunTable("it/Switches", {
        {methods[padding], "(I)I", {I(4)}, -1},
        {methods[padding], "(I)I", {I(5)}, 50},
        {methods[padding], "(I)I", {I(6)}, 60},
        {methods[padding], "(I)I", {I(7)}, 70},
        {methods[padding], "(I)I", {I(8)}, -1},
        {methods[padding], "(I)I", {I(INT_MIN)}, -1},
        {methods[padding], "(I)I", {I(INT_MAX)}, -1},
    });
  }
}

TEST_F(Switch, LookupsMatchTheirKeysAtEveryPadding) {
  const char *methods[] = {"lookup1", "lookup2", "lookup3", "lookup4"};
  ClassHandle *cb = Class("it/Switches");
  for (int padding = 0; padding < 4; ++padding) {
    SCOPED_TRACE(methods[padding]);
    // Confirms where the opcode sits before the rows run; otherwise four methods with the same
    // alignment would pass without testing the padding.
    EXPECT_EQ(OffsetOf(Method(cb, methods[padding], "(I)I"), opc_lookupswitch), padding + 1);
    RunTable("it/Switches", {
        {methods[padding], "(I)I", {I(-1000)}, 1},
        {methods[padding], "(I)I", {I(7)}, 2},
        {methods[padding], "(I)I", {I(123456)}, 3},
        {methods[padding], "(I)I", {I(0)}, -1},
        {methods[padding], "(I)I", {I(INT_MIN)}, -1},
    });
  }
}

TEST_F(Switch, ExtremeKeysAndTheFirstOfTwoEqualKeys) {
  // INT_MIN and INT_MAX are keys here, so keys have to be compared as signed values over the full
  // range. The loop's 300 turns fall evenly on three cases worth 1, 10 and 100, giving 11100.
  RunTable("it/Switches", {
      {"extremes", "(I)I", {I(INT_MIN)}, 1},
      {"extremes", "(I)I", {I(INT_MAX)}, 2},
      {"extremes", "(I)I", {I(0)}, 3},
      {"extremes", "(I)I", {I(-1)}, 4},
      {"extremes", "(I)I", {I(1000000)}, 5},
      {"extremes", "(I)I", {I(1)}, -1},
      {"loop", "(I)I", {I(300)}, 100 * (1 + 10 + 100)},
  });
  // Generated, since Java source does not allow two equal case labels. Key 1 must take the first
  // of its two entries, and key 2 must still be found.
  RunTable("gen/Code", {
      {"duplicateKeys", "(I)I", {I(1)}, 10},
      {"duplicateKeys", "(I)I", {I(2)}, 30},
  });
}

using Stack = InterpTest;

TEST_F(Stack, ShufflesOfOneAndTwoWords) {
  // The results combine the old value times 1000 with the new one: 41 gives 41 * 1000 + 42 =
  // 41042, and -1 gives -1000 + 0. A shuffle that left the wrong copy would change one of the two
  // parts. The long rows cross 2^32, so a lost or exchanged word shows.
  RunTable("it/Stack", {
      {"postIncInt", "(I)I", {I(41)}, 41042},
      {"postIncLong", "(J)J", J(0x100000000LL), 0x100000000LL * 1000 + 0x100000001LL},
      {"postIncField", "(I)I", {I(-1)}, -1000},
      {"postIncBigField", "(J)J", J(-1), -1000},
      {"discards", "(I)I", {I(6)}, 6},
  });
  RunTable("gen/Code", {{"swap", "()I", {}, 1}, {"dup2x2", "()I", {}, 231123}});
  // The rows prove something about these opcodes only if the compiler really used them, so their
  // presence is checked too.
  MethodBlock *mb = Method(Class("it/Stack"), "postIncLong", "(J)J");
  EXPECT_GE(OffsetOf(mb, opc_dup2_x2), 0);
  EXPECT_GE(OffsetOf(Method(Class("it/Stack"), "postIncBigField", "(J)J"), opc_dup2_x1), 0);
  EXPECT_GE(OffsetOf(Method(Class("it/Stack"), "postIncInt", "(I)I"), opc_dup_x2), 0);
  EXPECT_GE(OffsetOf(Method(Class("it/Stack"), "discards", "(I)I"), opc_pop2), 0);
}

TEST_F(Stack, GarbageWellPastTheHeapLeavesLiveObjectsIntact) {
  // 999 * 1000 / 2 = 499500 is the sum of 0 to 999; a live object that was freed or overwritten
  // during the run would upset it.
  RunTable("it/Stack", {{"churn", "(I)I", {I(2000)}, 999 * 1000 / 2}});
  // 80 MB of arrays went through a smaller heap: the collector ran.
  EXPECT_LT(PR_GetGCInfo()->heapBytes, 80u << 20);
}

using Branch = InterpTest;

TEST_F(Branch, WideBranchesTakeTheirWholeDisplacement) {
  RunTable("gen/Code", {
      {"farGoto", "()I", {}, 5},
      {"farJsr", "()I", {}, 5},
      {"farBackward", "()I", {}, 1},
  });
}

TEST_F(Branch, TryFinallyRunsItsSubroutineOnEveryWayOut) {
  // A compiler may copy the finally block into each way out instead of calling it as a subroutine.
  // Then the rows below would pass without running a jsr.
  EXPECT_GE(OffsetOf(Method(Class("it/Finally"), "plain", "(I)I"), opc_jsr), 0) << "ecj wrote no jsr";
  RunTable("it/Finally", {
      {"run", "(I)I", {I(0)}, 1007},
      {"run", "(I)I", {I(5)}, 2007},
      {"nested", "(I)I", {I(0)}, 124},
      {"nested", "(I)I", {I(1)}, 234},
      {"thrownThroughFinally", "(I)I", {I(0)}, 507},
      {"thrownThroughFinally", "(I)I", {I(2)}, 507},
      {"loops", "(I)I", {I(10)}, 55},
  });
}

using Opcodes = InterpTest;

TEST_F(Opcodes, BreakpointIsSkippedAndUndefinedOpcodesRaise) {
  // This depends on Start having cleared verifyMode. An undefined opcode has to surface as a Java
  // exception which Call can read and clear, so the rows after it still run.
  RunTable("gen/Code", {
      {"breakpoint", "()I", {}, 3},
      Raises("unused186", "()I", {}, "java/lang/InternalError", "undefined opcode"),
      Raises("undefined230", "()I", {}, "java/lang/InternalError", "undefined opcode"),
      Raises("wideAdd", "()I", {}, "java/lang/InternalError", "undefined opcode"),
  });
}

TEST_F(Opcodes, IgnoredCallsAndNullTestsWrittenDirectly) {
  // A class handle is itself an object, so it serves as a non-null argument without creating
  // anything.
  const uint32 object = reinterpret_cast<uint32>(Class("it/Calls"));
  const char *sig = "(Ljava/lang/Object;)I";
  // The call is dropped in both ignored forms, but a null receiver raises in just one of them: the
  // unchecked form returns 1 for null.
  RunTable("gen/Code", {
      Raises("ignoredChecked", sig, {0}, "java/lang/NullPointerException", "trying to call ignored method"),
      {"ignoredChecked", sig, {object}, 1},
      {"ignoredUnchecked", sig, {0}, 1},
      Raises("nonnull", sig, {0}, "java/lang/NullPointerException"),
      {"nonnull", sig, {object}, 1},
  });
}

using Arrays = InterpTest;

TEST_F(Arrays, AccessErrorsAndTheirMessages) {
  const char *npe = "java/lang/NullPointerException";
  const char *bounds = "java/lang/ArrayIndexOutOfBoundsException";
  // The message is the index in decimal, negative ones included, and an index equal to the length
  // is already out of range. narrowLoads gives 65488: the stored 0xFFF0 pattern reads as -16 twice
  // with its sign extended and once as 65520 without.
  RunTable("it/Arrays", {
      {"intAt", "(II)I", {I(3), I(2)}, 9},
      Raises("intAt", "(II)I", {I(3), I(3)}, bounds, "3"),
      Raises("intAt", "(II)I", {I(3), I(-1)}, bounds, "-1"),
      Raises("storeAt", "(II)I", {I(2), I(INT_MIN)}, bounds, "-2147483648"),
      Raises("storeAt", "(II)I", {I(2), I(2)}, bounds, "2"),
      Raises("nullLoad", "()I", {}, npe, "trying to access array element"),
      Raises("nullStore", "()I", {}, npe, "trying to access array element"),
      {"length", "(I)I", {I(5)}, 5},
      {"length", "(I)I", {I(0)}, 0},
      Raises("nullLength", "()I", {}, npe, "trying to get array length"),
      Raises("negative", "(I)I", {I(-1)}, "java/lang/NegativeArraySizeException"),
      Raises("negativeObjects", "(I)I", {I(INT_MIN)}, "java/lang/NegativeArraySizeException"),
      {"narrowLoads", "()I", {}, -16 + 0xFFF0 - 16},
  });
}

// Each kind filled and read back across the 32,768-byte pieces (at 8,192
// ints, 4,096 longs, 32,768 bytes), at the sizes of a real program.
TEST_F(Arrays, EveryElementKindAcrossPieceBoundaries) {
  // Several lengths are one element past a piece: 8193 ints, 4097 doubles, 32769 booleans and, at
  // two bytes each, 16385 shorts. The last element then lies alone in a further piece. The larger
  // lengths cross several boundaries in one run.
  RunTable("it/Arrays", {
      {"ints", "(I)I", {I(100000)}, -1},
      {"ints", "(I)I", {I(8193)}, -1},
      {"longs", "(I)I", {I(20000)}, -1},
      {"doubles", "(I)I", {I(4097)}, -1},
      {"floats", "(I)I", {I(100000)}, -1},
      {"bytes", "(I)I", {I(100000)}, -1},
      {"booleans", "(I)I", {I(32769)}, -1},
      {"chars", "(I)I", {I(70000)}, -1},
      {"shorts", "(I)I", {I(16385)}, -1},
      {"objects", "(I)I", {I(100000)}, -1},
  });
}

TEST_F(Arrays, ReferenceStoresAreCheckedAgainstTheElementClass) {
  // Null may be stored in an array of references of whatever class, so it must pass the check that
  // refuses an object of the wrong class.
  RunTable("it/Arrays", {
      {"storeNull", "()I", {}, 1},
      {"storeSubclass", "()I", {}, 1},
      Raises("storeWrongKind", "()I", {}, "java/lang/ArrayStoreException"),
  });
}

using Calls = InterpTest;

TEST_F(Calls, StaticVirtualPrivateSuperAndPackageCalls) {
  // manyWords passes a long before an int, so the int sits in the third argument word; counting
  // the long as one word would read its high half instead. Its result is above 2^32, which shows
  // that both words of the long came through.
  RunTable("it/Calls", {
      {"fib", "(I)I", {I(20)}, 6765},
      {"virtualCall", "(I)I", {I(7)}, 7},
      {"overridden", "(I)I", {I(7)}, 1007},
      {"superCall", "(I)I", {I(7)}, 7},
      {"privateCall", "(I)I", {I(7)}, 14},
      {"manyWords", "(JI)J", J(0x100000000LL) + W(I(4)), 0x100000000LL + 4 + 2 + 3},
      {"objectMethod", "()I", {}, 1},
      {"objectMethodOnArray", "()I", {}, 1},
      {"packagePrivate", "(I)I", {I(7)}, 7},
  });
}

TEST_F(Calls, NullReceiversBeforeAndAfterTheRewrite) {
  const char *npe = "java/lang/NullPointerException";
  // The long text is exactly 63 characters: the 15 of "trying to call " and the first 48 of the
  // method's name, leaving one byte for the terminator.
  RunTable("it/Calls", {
      Raises("nullCall", "()I", {}, npe, "trying to call get()I"),
      // Still not rewritten: the same slow-form text.
      Raises("nullCall", "()I", {}, npe, "trying to call get()I"),
      Raises("nullField", "()I", {}, npe, "trying to get field at offset 0"),
      // The text is cut to its 64-byte buffer.
      Raises("nullLongCall", "()I", {}, npe, "trying to call aMethodWhoseNameIsLongerThanTheSixtyFourBytesOfT"),
      Raises("nullStoreField", "()I", {}, npe, "trying to set field at offset 0"),
  });
  // Each site rewritten by a call on an object, then reached with null.
  const Outcome made = Call("it/Calls", "make", "(I)Lit/Calls;", {I(4)});
  ASSERT_TRUE(made.returned) << made;
  // The order within a pair matters: the call on an object rewrites the site, and the null then
  // meets the quick opcode. Its text differs from the slow form's; the virtual quick form no
  // longer names the method.
  RunTable("it/Calls", {
      {"getOf", "(Lit/Calls;)I", {made.low}, 4},
      Raises("getOf", "(Lit/Calls;)I", {0}, npe, "trying to call virtual method"),
      {"hiddenOf", "(Lit/Calls;)I", {made.low}, 8},
      Raises("hiddenOf", "(Lit/Calls;)I", {0}, npe, "trying to call hidden()I (nonvirtual method)"),
      {"equalsOf", "(Ljava/lang/Object;)I", {made.low}, 1},
      Raises("equalsOf", "(Ljava/lang/Object;)I", {0}, npe, "trying to call virtual object method"),
  });
}

TEST_F(Calls, JavaCallsDoNotNestTheInterpreter) {
  // Loads the class first, so Java code run by loading it is not counted in the checks below.
  Class("it/Calls");
  NativeStackChecks() = 0;
  RunTable("it/Calls", {{"depth", "(I)I", {I(5000)}, 5000}});
  // Five thousand nested Java calls ask for native stack once, so they all ran in one activation
  // of the interpreter. A native recursion for each Java call would have asked again each time.
  EXPECT_EQ(NativeStackChecks(), 1);
}

TEST_F(Calls, StackOverflowAtTheJavaStackLimitLeavesTheThreadRunning) {
  // The later rows run on the same thread and Java stack, so they fail if the overflow left frames
  // behind or the stack limit changed.
  RunTable("it/Calls", {
      Raises("overflow", "(I)I", {I(0)}, "java/lang/StackOverflowError"),
      {"overflowCaught", "()I", {}, 1000},
      {"fib", "(I)I", {I(10)}, 55},
  });
  // Frames are unwound completely after an exception that no Java method caught as well as after a
  // normal return.
  EXPECT_EQ(Env()->currentFrame, nullptr);
}

TEST_F(Calls, NoNativeStackRoomRaisesStackOverflowError) {
  // Not set back here; SetUp restores it before the next test.
  NativeStackRoom() = false;
  const Outcome o = Call("it/Calls", "fib", "(I)I", {I(3)});
  EXPECT_FALSE(o.returned);
  EXPECT_EQ(o.error, "java/lang/StackOverflowError");
  EXPECT_EQ(o.message, "");
}

using Quick = InterpTest;

TEST_F(Quick, InvokeRewritesByKindOfMethod) {
  RunTable("gen/Caller", {
      {"callSuperOf", "()I", {}, 2293},
      {"callVirtualOf", "()I", {}, 2293},
  });
  // The same method name gives 1293 here and 2293 in gen/Caller: this class's call is bound
  // directly to a method, while the other goes through a method table slot.
  RunTable("gen/OldCaller", {{"callSuperOf", "()I", {}, 1293}});
  RunTable("gen/Odd", {{"privateVirtual", "()I", {}, 77}});
  // The low half of the offset is the method's table slot. It is asserted because the operand
  // bytes below follow from it.
  ASSERT_EQ(Method(Class("gen/Many"), "m293", "()I")->fb.u.offset & 0xFFFF, 305u);
  const std::vector<uint8> super = Code(Method(Class("gen/Caller"), "callSuper", "()I"));
  EXPECT_EQ(super[1], opc_invokesuper_quick);
  // The slot is stored high byte first: 305 = 1 * 256 + 49. It doesn't fit in the one byte that
  // the short virtual form has for it, so the virtual call takes the wide form instead.
  EXPECT_EQ(super[2], 1);
  EXPECT_EQ(super[3], 49);
  EXPECT_EQ(Code(Method(Class("gen/Caller"), "callVirtual", "()I"))[1], opc_invokevirtual_quick_w);
  EXPECT_EQ(Code(Method(Class("gen/OldCaller"), "callSuper", "()I"))[1], opc_invokenonvirtual_quick);
  const std::vector<uint8> priv = Code(Method(Class("gen/Odd"), "privateVirtual", "()I"));
  EXPECT_EQ(priv[OffsetOf(Method(Class("gen/Odd"), "privateVirtual", "()I"), opc_invokenonvirtual_quick)],
            opc_invokenonvirtual_quick);
  MethodBlock *objectCall = Method(Class("it/Calls"), "objectMethod", "()I");
  RunTable("it/Calls", {{"objectMethod", "()I", {}, 1}});
  EXPECT_GE(OffsetOf(objectCall, opc_invokevirtualobject_quick), 0);
  // The slow opcode must be gone as well, since a site left unrewritten would return the same
  // result.
  EXPECT_LT(OffsetOf(objectCall, opc_invokevirtual), 0);
}

TEST_F(Quick, FieldsPastSlot255KeepThePoolIndex) {
  // A one-byte slot operand ends at 255, so these fields need the wide forms. The second row runs
  // through code that the first has rewritten and has to agree with it.
  RunTable("gen/BigFields", {{"roundTrip", "(I)I", {I(21)}, 42}, {"roundTrip", "(I)I", {I(-4)}, -8}});
  MethodBlock *mb = Method(Class("gen/BigFields"), "roundTrip", "(I)I");
  EXPECT_GE(OffsetOf(mb, opc_getfield_quick_w), 0);
  EXPECT_GE(OffsetOf(mb, opc_putfield_quick_w), 0);
  EXPECT_LT(OffsetOf(mb, opc_getfield), 0);
}

TEST_F(Quick, AFinalStaticOfAnotherClassIsRefusedEveryTime) {
  // The refused store must leave its instruction in the slow form. If the first attempt rewrote
  // it, the second would store without the check.
  for (int i = 0; i < 2; ++i)
    RunTable("gen/Odd", {Raises("putFinal", "()I", {}, "java/lang/IllegalAccessError", "it.Consts: field lock is final")});
  EXPECT_GE(OffsetOf(Method(Class("gen/Odd"), "putFinal", "()I"), opc_putstatic), 0);
}

TEST_F(Quick, MembersThatChangedBetweenStaticAndNot) {
  const char *icce = "java/lang/IncompatibleClassChangeError";
  // The rows with a null receiver give the same error as those with an object: the mismatch is
  // found while the member is resolved, before the receiver is tested for null.
  RunTable("it/MorphUser", {
      Raises("callStatic", "()I", {}, icce, "it.Morph: method becomesInstance()I used to be static"),
      Raises("callVirtual", "()I", {}, icce, "it.Morph: method becomesStatic()I did not used to be static"),
      Raises("callVirtualOnNull", "()I", {}, icce, "it.Morph: method becomesStatic()I did not used to be static"),
      Raises("readStatic", "()I", {}, icce, "it.Morph: field sfield used to be static"),
      Raises("readField", "()I", {}, icce, "it.Morph: field ifield did not used to be static"),
      Raises("readFieldOfNull", "()I", {}, icce, "it.Morph: field ifield did not used to be static"),
  });
}

using Interfaces = InterpTest;

TEST_F(Interfaces, DispatchFindsTheInterfaceAtAnyPositionAndCachesIt) {
  MethodBlock *area = Method(Class("it/Shapes"), "area", "(Lit/Area;)I");
  RunTable("it/Shapes", {{"mixed", "(I)I", {I(1)}, 9}});
  const int32 at = OffsetOf(area, opc_invokeinterface_quick);
  // Guards the code accesses below, where a missing opcode would give a negative index.
  ASSERT_GE(at, 0);
  // The byte at offset 4 of the instruction keeps the position at which the interface was last
  // found in a receiver's class. It is a hint to try first and not a fixed answer, since the next
  // receiver may list its interfaces differently.
  EXPECT_EQ(area->code[at + 4], 0) << "Square lists Area first";
  RunTable("it/Shapes", {{"mixed", "(I)I", {I(2)}, 9 + 12}});
  EXPECT_EQ(area->code[at + 4], 1) << "Circle lists Area second";
  // Four shapes alternate at one site, so the remembered position is often wrong and must be
  // corrected. Each shape is met 100 times, 100 * 1042 = 104200 in all.
  RunTable("it/Shapes", {{"mixed", "(I)I", {I(400)}, 100 * (9 + 12 + 16 + 1005)}});
}

TEST_F(Interfaces, ReceiversThatLackTheInterfaceOrItsMethod) {
  RunTable("it/Shapes", {Raises("nullReceiver", "()I", {}, "java/lang/NullPointerException",
                                "trying to call area()I (interface method)")});
  const char *icce = "java/lang/IncompatibleClassChangeError";
  // Two separate failures: the class doesn't list the interface at all, or it lists it but has no
  // method to match. The second must not end in a call through an empty entry.
  RunTable("gen/Odd", {
      Raises("notImplementing", "()I", {}, icce, "class java.lang.Object does not implement interface it.Tally"),
      Raises("lacking", "()I", {}, icce, "interface method tally()I not implemented in gen/Liar"),
  });
}

using Exceptions = InterpTest;

TEST_F(Exceptions, ThrownCaughtAndPassedOnFrameByFrame) {
  // The two runs of stackAtHandler take the handler and the normal way; a handler starts with an
  // emptied operand stack, so values left by the interrupted expression must not reach its result.
  // uncaught finds no handler in a Java frame and so ends in Call's Outcome. Throwing null raises
  // NullPointerException in its place.
  RunTable("it/Exceptions", {
      {"catchInCaller", "(I)I", {I(0)}, 1},
      {"catchInCaller", "(I)I", {I(1)}, 100},
      {"stackAtHandler", "(I)I", {I(1)}, 6},
      {"stackAtHandler", "(I)I", {I(0)}, 5},
      Raises("uncaught", "(I)I", {I(1)}, "java/lang/RuntimeException", "deep"),
      Raises("throwNull", "()I", {}, "java/lang/NullPointerException", "trying to throw"),
      {"divideCaught", "(II)I", {I(1), I(0)}, -7},
      {"caughtByType", "(I)I", {I(1)}, 1},
      {"caughtByType", "(I)I", {I(2)}, 2},
      {"caughtByType", "(I)I", {I(0)}, 0},
      {"messages", "()I", {}, 1},
  });
}

TEST_F(Exceptions, MonitorsAreLeftOnTheWayOut) {
  RunTable("it/Exceptions", {
      {"throughSynchronized", "(I)I", {I(1)}, 42},
      {"monitorBlock", "(I)I", {I(0)}, 3},
      Raises("monitorBlock", "(I)I", {I(1)}, "java/lang/RuntimeException", "deep"),
      Raises("nullMonitor", "()I", {}, "java/lang/NullPointerException", "trying to enter monitor"),
  });
  // Another thread can take both monitors now.
  static JHandle *monitors[2];
  // A static synchronized method locks its class, so the class handle is the first monitor to try.
  monitors[0] = Class("it/Exceptions");
  const Outcome lock = Call("it/Exceptions", "lockObject", "()Ljava/lang/Object;");
  ASSERT_TRUE(lock.returned);
  monitors[1] = reinterpret_cast<JHandle *>(lock.low);
  static bool taken[2];
  // Of the main thread's priority, so that its yields hand over.
  PRThread *other = PR_CreateThread("other", PR_GetThreadPriority(PR_CurrentThread()), 16384);
  ASSERT_NE(other, nullptr);
  PR_Start(
      other,
      [](void *, void *) {
        for (int i = 0; i < 2; ++i) {
          // Blocks here if the interpreter left the monitor held, and taken then stays false.
          monitorEnter(monitors[i]);
          taken[i] = true;
          monitorExit(monitors[i]);
        }
      },
      nullptr, nullptr);
  // The number of yields is bounded, so a monitor still held gives a failed test rather than one
  // that hangs.
  for (int i = 0; i < 10 && !(taken[0] && taken[1]); ++i) PR_Yield();
  EXPECT_TRUE(taken[0]) << "the synchronized method's monitor is still held";
  EXPECT_TRUE(taken[1]) << "the synchronized block's monitor is still held";
}

TEST_F(Exceptions, AYieldRequestIsNoPendingException) {
  Env()->exceptionKind = -1;
  EXPECT_FALSE(exceptionOccurred(Env()));
  Env()->exceptionKind = 1;
  EXPECT_TRUE(exceptionOccurred(Env()));
  // The environment is shared by the whole program, so the made-up pending state must not outlast
  // this test.
  Env()->exceptionKind = 0;
}

using SafePoint = InterpTest;

// A thread of the same priority counts its turns; the loop's backward
// branches pass the safe point, which yields every 51st time.
TEST_F(SafePoint, BackwardBranchesYieldEveryFiftyOneTimes) {
  static int turns;
  static bool done;
  PRThread *other = PR_CreateThread("counter", PR_GetThreadPriority(PR_CurrentThread()), 16384);
  ASSERT_NE(other, nullptr);
  PR_Start(
      other,
      [](void *, void *) {
        // done is the thread's one way out; it is set at the end of the test and followed by a
        // yield so the thread can see it.
        while (!done) {
          ++turns;
          PR_Yield();
        }
      },
      nullptr, nullptr);
  Call("it/Switches", "loop", "(I)I", {I(1)});  // resolved and linked before counting
  // Both counters start from zero after the warm-up call, whose own yields would otherwise shift
  // the result.
  turns = 0;
  Env()->yieldCounter = 0;
  // 1020 turns of the loop divided by 51 give 20 yields, and 1020 / 3 = 340 turns for each of the
  // three cases.
  RunTable("it/Switches", {{"loop", "(I)I", {I(51 * 20)}, 340 * 111}});
  EXPECT_EQ(turns, 20);
  // A request left by a native (as by the clock hook) is taken at the
  // safe point after the call, and the call still returns its value.
  turns = 0;
  RunTable("it/Natives", {{"afterYieldRequest", "()I", {}, 7}});
  EXPECT_EQ(turns, 1);
  // The request is used up by the yield; left at -1 it would cause another one at the next check.
  EXPECT_EQ(Env()->exceptionKind, 0);
  done = true;
  PR_Yield();
}

using TypeTests = InterpTest;

TEST_F(TypeTests, InstanceofOfObjectsAndArrays) {
  // An array is an instance of Object and Cloneable, but an array of primitives is no Object
  // array, because its elements aren't references. Null is an instance of nothing.
  RunTable("it/Casts", {
      {"intsAreObjects", "()I", {}, 1},
      {"intsAreCloneable", "()I", {}, 1},
      {"intsAreSerializable", "()I", {}, 1},
      {"intsAreNotLongs", "()I", {}, 0},
      {"intsAreNotObjectArrays", "()I", {}, 0},
      {"stringsAreObjectArrays", "()I", {}, 1},
      {"stringsAreObjectArrays2", "()I", {}, 1},
      {"stringsAreNotStringArrays", "()I", {}, 0},
      {"stringsAreCloneableArrays", "()I", {}, 1},
      {"nullIsNoInstance", "()I", {}, 0},
      {"interfaceInstance", "()I", {}, 1},
      {"notInterfaceInstance", "()I", {}, 0},
  });
}

TEST_F(TypeTests, CastsNameTheObjectsClass) {
  const char *cce = "java/lang/ClassCastException";
  // The message names the class with dots, while the exception's own class is compared with
  // slashes. A cast of null succeeds.
  RunTable("it/Casts", {
      Raises("castArrayToObjectArray", "()I", {}, cce, "java.lang.Object"),
      Raises("castObject", "()I", {}, cce, "java.lang.Object"),
      Raises("castString", "()I", {}, cce, "java.lang.String"),
      {"castNull", "()I", {}, 1},
      {"castArrayUp", "()I", {}, 1},
  });
}

TEST_F(TypeTests, ArraysOfArrays) {
  const char *negative = "java/lang/NegativeArraySizeException";
  // The matrix result packs its dimensions into decimal places: 2, 3 and 4 give 5020304, so
  // exchanged dimensions would show. A negative count must be refused in an inner dimension as
  // well as in the first, and also when the other counts are zero.
  RunTable("it/Casts", {
      {"matrix", "(III)I", {I(2), I(3), I(4)}, 5 * 1000000 + 2 * 10000 + 3 * 100 + 4},
      {"matrix", "(III)I", {I(1), I(1), I(1)}, 5 * 1000000 + 10000 + 100 + 1},
      Raises("matrix", "(III)I", {I(2), I(-1), I(4)}, negative),
      Raises("matrix", "(III)I", {I(INT_MIN), I(0), I(0)}, negative),
      {"partial", "(I)I", {I(3)}, 103},
      Raises("partial", "(I)I", {I(-1)}, negative),
      {"objects", "(II)I", {I(3), I(4)}, 304},
      Raises("rowStore", "()I", {}, "java/lang/ArrayStoreException"),
  });
}

using Constants = InterpTest;

TEST_F(Constants, StringConstantsAreInterned) {
  RunTable("it/Strings", {
      {"acrossClasses", "()I", {}, 1},
      {"made", "()I", {}, 0},
      {"interned", "()I", {}, 1},
      {"length", "()I", {}, 300},
  });
}

using Library = InterpTest;

TEST_F(Library, IndexOfATextFromEveryKindOfStart) {
  constexpr int32 kMax = std::numeric_limits<int32>::max(), kMin = std::numeric_limits<int32>::min();
  struct Case {
    int32 text, from, at;
  };
  // In "abcabcab": "cab" at 2 and 5, "" everywhere up to 8, a text longer
  // than the string, a character it lacks.
  const Case cases[] = {{0, kMin, 2}, {0, -1, 2}, {0, 0, 2}, {0, 2, 2}, {0, 3, 5}, {0, 5, 5},  {0, 6, -1},
                        {0, kMax, -1}, {1, -3, 0}, {1, 4, 4},  {1, 8, 8}, {1, 9, -1}, {1, kMax, -1}, {2, 0, -1},
                        {3, 0, -1},   {4, 0, -1}};
  std::vector<Row> rows;
  for (const Case &c : cases) {
    // Each case runs through both search methods, which have to give the same answer.
    rows.push_back({"search", "(II)I", {I(c.text), I(c.from)}, c.at});
    rows.push_back({"searchShared", "(II)I", {I(c.text), I(c.from)}, c.at});
  }
  // "aaab" in "aaaaab": every start before 2 finds it at 2 after partial
  // matches.
  for (int32 from : {0, 1, 2}) rows.push_back({"searchRun", "(I)I", {I(from)}, 2});
  // From 3, three characters remain, fewer than the four of the text sought.
  rows.push_back({"searchRun", "(I)I", {I(3)}, -1});
  RunTable("it/Strings", rows);
}

TEST_F(Library, AStringMadeFromPartOfAnArrayCopiesIt) {
  // Folds length, first character and hash into one number: "e" gives 1000 + 101 + 101 = 1202, and
  // "" gives 0. The texts must stay short enough for h to fit in 32 bits; "abcde" reaches
  // 92599395.
  const auto expect = [](const char *text) {
    int32 h = 0;
    for (const char *p = text; *p != 0; ++p) h = 31 * h + *p;
    const auto n = static_cast<int32>(std::strlen(text));
    return int64{n * 1000 + (n > 0 ? text[0] : 0) + h % 997};
  };
  // A negative offset is reported itself; otherwise the message holds offset + count: 3 + 3 = 6 is
  // past the five characters, and 1 + -1 = 0 comes from the negative count.
  RunTable("it/Strings", {
      {"copied", "(II)I", {I(0), I(5)}, expect("abcde")},
      {"copied", "(II)I", {I(1), I(3)}, expect("bcd")},
      {"copied", "(II)I", {I(4), I(1)}, expect("e")},
      {"copied", "(II)I", {I(2), I(0)}, expect("")},
      Raises("copied", "(II)I", {I(-1), I(2)}, "java/lang/StringIndexOutOfBoundsException", "String index out of range: -1"),
      Raises("copied", "(II)I", {I(3), I(3)}, "java/lang/StringIndexOutOfBoundsException", "String index out of range: 6"),
      Raises("copied", "(II)I", {I(1), I(-1)}, "java/lang/StringIndexOutOfBoundsException", "String index out of range: 0"),
  });
}

TEST_F(Exceptions, ANativeThatRaisesIsHandledAtTheCallersCall) {
  // The native returns 1 even as it raises, so the interpreter must check for a pending exception
  // before using the result. caught shows a handler in the calling method taking over with -10.
  RunTable("it/Natives", {
      {"caught", "(I)I", {I(0)}, 10},
      {"caught", "(I)I", {I(1)}, -10},
      Raises("fail", "(I)I", {I(1)}, "java/lang/ArithmeticException", "from a native"),
      {"fail", "(I)I", {I(-3)}, -3},
  });
}

TEST_F(Quick, TheInliningSwitchKeepsThePoolIndexInFieldAndVirtualForms) {
  // Has to be set before the class first runs, because its sites are rewritten then and keep their
  // form. It is cleared before the checks, so later tests run without it.
  jv_InliningSwitch = 1;
  RunTable("it/Lossless", {{"call", "(I)I", {I(9)}, 9}, {"call", "(I)I", {I(-9)}, -9}});
  jv_InliningSwitch = 0;
  ClassHandle *cb = Class("it/Lossless");
  EXPECT_GE(OffsetOf(Method(cb, "call", "(I)I"), opc_invokevirtual_quick_w), 0);
  EXPECT_GE(OffsetOf(Method(cb, "get", "()I"), opc_getfield_quick_w), 0);
  EXPECT_GE(OffsetOf(Method(cb, "<init>", "(I)V"), opc_putfield_quick_w), 0);
}

TEST_F(Quick, StaticsOfOneAndTwoWordsAndFarConstants) {
  // The same call gives a larger result the second time, as the statics keep their values: 5 has
  // been added twice and each counter has gone from 1 to 2. The first row resolves the fields and
  // the second runs on the quick forms. The totals hold only if nothing in the process ran this
  // method before.
  RunTable("it/Statics", {
      {"accumulate", "(J)J", J(5), 0x100000005LL + 1 + 1},
      {"accumulate", "(J)J", J(5), 0x10000000ALL + 2 + 2},
  });
  MethodBlock *mb = Method(Class("it/Statics"), "accumulate", "(J)J");
  for (uint8 op : {opc_getstatic_quick, opc_putstatic_quick, opc_getstatic2_quick, opc_putstatic2_quick})
    EXPECT_GE(OffsetOf(mb, op), 0) << jv_OpcodeName[op];
  RunTable("gen/BigFields", {{"farConstant", "()I", {}, 123456789}});
  const Outcome text = Call("gen/BigFields", "farString", "()Ljava/lang/String;");
  ASSERT_TRUE(text.returned) << text;
  // The result word is the string's handle; the C copy made from it has to be freed here.
  char *chars = allocCString(reinterpret_cast<Hjava_lang_String *>(text.low));
  EXPECT_STREQ(chars, "far text");
  rt_free(chars);
  // The wide form carries a two-byte pool index, needed for a constant beyond the 256 entries that
  // ldc can reach.
  EXPECT_EQ(Code(Method(Class("gen/BigFields"), "farString", "()Ljava/lang/String;"))[0], opc_ldc_w_quick);
}

using Programs = InterpTest;

TEST_F(Programs, WholeProgramsAtRealSizes) {
  // 78498 is the number of primes below a million. For the list, 100000 is 390 full rounds of 0 to
  // 255, each worth 32640, and a rest of 160 worth 12720, together 12742320.
  RunTable("it/Programs", {
      {"primes", "(I)I", {I(1000000)}, 78498},
      {"sorted", "(I)I", {I(100000)}, -1},
      {"list", "(I)I", {I(100000)}, (100000 / 256) * (255 * 256 / 2) + (100000 % 256) * (100000 % 256 - 1) / 2},
  });
}

using Init = InterpTest;

TEST_F(Init, ClassesAreInitialisedOnTheirFirstActiveUse) {
  // A class is initialised once in a VM's life, so these values depend on the classes not having
  // been used earlier in the process; a second run of the same row might not give the same number.
  RunTable("it/Init", {
      {"byStatic", "()I", {}, 1905},
      {"byNew", "()I", {}, 29},
      {"bySubclass", "()I", {}, 345},
      // Resolving a class entry initialises the class, so even a test of
      // null or an empty array of it does.
      {"byInstanceof", "()I", {}, 69},
      {"byCheckcast", "()I", {}, 79},
      {"byAnewarray", "()I", {}, 89},
  });
}

// The class counts as initialised once its initialiser has run, even when
// that failed: the initialiser never runs again.
TEST_F(Init, AFailedInitialiserRaisesExceptionInInitializerErrorOnce) {
  RunTable("it/Init", {
      Raises("failing", "()I", {}, "java/lang/ExceptionInInitializerError"),
      {"failing", "()I", {}, 0},
      {"failingAgain", "()I", {}, 0},
  });
}

}  // namespace
}  // namespace it
