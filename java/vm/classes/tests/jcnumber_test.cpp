// The natives of Float, Double and Math: bit patterns against Python's
// struct module, decimal text against Python's correctly rounded float(),
// Math against the C library and Java's values at the domain edges.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "classes/jcnumber.h"
#include "beanvm16/jvnative.h"
#include "cvtest/needs.h"
#include "jvhooks_fixture.h"

namespace {

// Calls the Float, Double and Math natives with chosen inputs and compares results mostly as bit
// patterns, so that the last bit and the sign of a zero count. Text reaches the native as a Java
// string through valueOf, while pythonBits runs python3 once to get the expected conversions. A
// raised exception is read from jvt::LastError, so tests that go through several failing calls
// clear it before each one. The last test is of another kind: it parses library classes and looks
// up their native methods in the static table.
class Numbers : public testing::Test {
 protected:
  void SetUp() override {
    jvt::StartVM();
    jvt::ResetHooks();
  }
};

// Tests compare these bits because == takes 0.0 and -0.0 for equal and finds no NaN equal to
// itself. memcpy reads the representation without breaking the aliasing rules.
uint64 bitsOf(double d) {
  uint64 b;
  memcpy(&b, &d, 8);
  return b;
}

// A text that is no number gives 0.0 with an exception pending, so the value alone does not tell
// failure from a real zero.
double valueOf(const std::u16string &text) { return java_lang_Double_valueOf0(nullptr, jvt::NewString(text)); }

// Python's answer for each text: "<double bits> <float bits>" in hex, the
// float bits "over" when the value is beyond a float's range.
std::map<std::string, std::string> pythonBits(const std::vector<std::string> &texts) {
  // One process converts all the texts, which arrive as arguments. Each output line holds the
  // text, 16 hex digits for the double, and 8 for the float or the word over. The '>' packs the
  // high byte first, so the digits read in the same order as those hex() prints.
  std::string script =
      "import struct, sys\n"
      "for t in sys.argv[1:]:\n"
      "    x = float(t)\n"
      "    d = struct.pack('>d', x).hex()\n"
      "    try:\n"
      "        f = struct.pack('>f', x).hex()\n"
      "    except OverflowError:\n"
      "        f = 'over'\n"
      "    print(t, d, f)\n";
  // The shell reads this command: the script stands in double quotes and so uses only single
  // quotes itself, and a text must not contain a single quote. Texts such as -0.0 are not taken
  // for options, because Python stops looking for its own after -c.
  std::string command = "python3 -c \"" + script + "\"";
  for (const std::string &t : texts) command += " '" + t + "'";
  std::map<std::string, std::string> answers;
  FILE *out = popen(command.c_str(), "r");
  // Without python3 the shell normally still starts and the pipe is merely empty. Either way the
  // map ends up smaller than the list of texts, which the caller checks.
  if (out == nullptr) return answers;
  // A line must fit here whole, since fgets would return the rest as a line of its own and file it
  // under a wrong key. The longest text used is under 50 characters and the answer adds fewer than
  // 30.
  char line[256];
  while (fgets(line, sizeof line, out) != nullptr) {
    std::string s(line);
    size_t space = s.find(' ');
    // Leaves out the key, the blank after it and the final newline. For 1.5 the line has 30
    // characters with the blank at 3, so 30 - 3 - 2 = 25 are kept: 16 digits, a blank and 8
    // digits.
    answers[s.substr(0, space)] = s.substr(space + 1, s.size() - space - 2);
  }
  pclose(out);
  return answers;
}

// Pads with zeros to the given width, as Python's hex of packed bytes does. The buffer holds the
// 16 digits of a 64-bit value and the terminator.
std::string hex(uint64 v, int digits) {
  char text[20];
  snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(v));
  return text;
}

TEST_F(Numbers, DecimalTextAndBitsAgreeWithPython) {
  // Many of these lie on rounding borders. 2.4703282292062328e-324 is just above half the smallest
  // double and rounds up to it, while 7e-46 is just below half the smallest float and becomes 0
  // there. 9007199254740993 is 2^53 + 1 and 16777217 is 2^24 + 1, ties that go down to the even
  // neighbour as a double and as a float. 3.4028235e38 still rounds to the largest float,
  // 3.4028236e38 no longer does.
  const std::vector<std::string> texts = {
      "1.5", "0.1", "-0.0", "0", "3.141592653589793", "4.9e-324", "2.4703282292062328e-324",
      "2.2250738585072014e-308", "2.2250738585072011e-308", "1.7976931348623157e308", "1e309",
      "-1e400", "1e-400", "3.4028235e38", "3.4028236e38", "1.4e-45", "7e-46", "1.17549435e-38",
      "0.30000000000000004", "9007199254740993", "1234567890123456789012345678901234567890",
      "0.000000000000000000000000000000000000000000001", "123.456e-7", "-65536.0625", "1E10",
      "16777217"};
  std::map<std::string, std::string> python = pythonBits(texts);
  // The size check relies on the texts being distinct, since the map keeps one entry for each.
  CVTEST_NEEDS(python.size() == texts.size(), "python3");
  for (const std::string &t : texts) {
    SCOPED_TRACE(t);
    double d = valueOf(std::u16string(t.begin(), t.end()));
    EXPECT_FALSE(jvt::LastError().pending) << jvt::LastError().className;
    int64 dbits = java_lang_Double_doubleToLongBits(nullptr, d);
    const std::string &answer = python[t];
    EXPECT_EQ(hex(static_cast<uint64>(dbits), 16), answer.substr(0, 16));
    EXPECT_EQ(bitsOf(java_lang_Double_longBitsToDouble(nullptr, dbits)), static_cast<uint64>(dbits));
    // Python's pack also narrows an already rounded double, so both sides round twice in the same
    // way.
    float f = static_cast<float>(d);
    int32 fbits = java_lang_Float_floatToIntBits(nullptr, f);
    // Position 17 is past the 16 double digits and the blank. A finite double too large for a
    // float, such as 1.7976931348623157e308, is over; 1e309 is already infinite as a double, and
    // Python packs that as 7f800000.
    if (answer.substr(17) == "over") EXPECT_TRUE(isinf(f));
    else EXPECT_EQ(hex(static_cast<uint32>(fbits), 8), answer.substr(17));
    EXPECT_EQ(java_lang_Float_floatToIntBits(nullptr, java_lang_Float_intBitsToFloat(nullptr, fbits)), fbits);
  }
}

TEST_F(Numbers, EveryNaNHasJavasOnePattern) {
  // These vary the sign and the payload, and each has the top fraction bit set, which marks a
  // quiet NaN. Whatever pattern goes in, floatToIntBits must answer 0x7FC00000.
  const uint32 floatNaNs[] = {0x7FC00000u, 0x7FC00001u, 0xFFC00000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x7FD23456u};
  for (uint32 pattern : floatNaNs) {
    SCOPED_TRACE(pattern);
    float f = java_lang_Float_intBitsToFloat(nullptr, static_cast<int32>(pattern));
    EXPECT_TRUE(isnan(f));
    EXPECT_EQ(java_lang_Float_floatToIntBits(nullptr, f), 0x7FC00000);
  }
  // The last two have a NaN's high word over a low word of all zeros and of all ones, so code that
  // treats the two 32-bit halves separately is tried with both.
  const uint64 doubleNaNs[] = {0x7FF8000000000000ull, 0x7FF8000000000001ull, 0xFFF8000000000000ull,
                               0x7FFFFFFFFFFFFFFFull, 0xFFFFFFFF00000000ull, 0x7FF80000FFFFFFFFull};
  for (uint64 pattern : doubleNaNs) {
    SCOPED_TRACE(pattern);
    double d = java_lang_Double_longBitsToDouble(nullptr, static_cast<int64>(pattern));
    EXPECT_TRUE(isnan(d));
    EXPECT_EQ(static_cast<uint64>(java_lang_Double_doubleToLongBits(nullptr, d)), 0x7FF8000000000000ull);
  }
  // These NaNs come from the C macro and not from the bits-to-number natives, so the collapse to
  // one pattern is checked on its own.
  EXPECT_EQ(java_lang_Float_floatToIntBits(nullptr, NAN), 0x7FC00000);
  EXPECT_EQ(static_cast<uint64>(java_lang_Double_doubleToLongBits(nullptr, -NAN)), 0x7FF8000000000000ull);
}

TEST_F(Numbers, BitsOfEdgeValuesAreKept) {
  // In order: minus zero, the smallest and the largest denormal, both infinities, the largest
  // finite value, the next value above 1.0, and minus pi. The infinities share their exponent bits
  // with NaN, so a NaN test that ignored the fraction would change them.
  const uint64 doubles[] = {0x8000000000000000ull, 0x0000000000000001ull, 0x000FFFFFFFFFFFFFull,
                            0x7FF0000000000000ull, 0xFFF0000000000000ull, 0x7FEFFFFFFFFFFFFFull,
                            0x3FF0000000000001ull, 0xC00921FB54442D18ull};
  for (uint64 pattern : doubles) {
    SCOPED_TRACE(pattern);
    double d = java_lang_Double_longBitsToDouble(nullptr, static_cast<int64>(pattern));
    EXPECT_EQ(bitsOf(d), pattern);
    EXPECT_EQ(static_cast<uint64>(java_lang_Double_doubleToLongBits(nullptr, d)), pattern);
  }
  const uint32 floats[] = {0x80000000u, 0x00000001u, 0x007FFFFFu, 0x7F800000u, 0xFF800000u, 0x7F7FFFFFu};
  for (uint32 pattern : floats) {
    SCOPED_TRACE(pattern);
    float f = java_lang_Float_intBitsToFloat(nullptr, static_cast<int32>(pattern));
    EXPECT_EQ(static_cast<uint32>(java_lang_Float_floatToIntBits(nullptr, f)), pattern);
  }
}

TEST_F(Numbers, SuffixesAndNonNumbers) {
  struct Case {
    std::u16string text;
    bool number;
    double value;
  };
  // One f, F, d or D may follow the digits and a blank may lead, but a blank at the end is
  // refused. Infinity, NaN and 0x10 are texts that C's strtod would take, yet here they must
  // raise. The text with a zero character gives its length, 3, because otherwise it would end at
  // the zero and be the valid number 1.
  const Case cases[] = {
      {u"1.5", true, 1.5},       {u"1.5f", true, 1.5},   {u"1.5D", true, 1.5},
      {u"1.5d", true, 1.5},      {u"-2F", true, -2.0},   {u" 7", true, 7.0},
      {u"1.5x", false, 0},       {u"f", false, 0},       {u"1.5ff", false, 0},
      {u"", false, 0},           {u"1.5 ", false, 0},    {u"abc", false, 0},
      {u"1e", false, 0},        {u"1.5L", false, 0},    {u"- 1", false, 0},
      {std::u16string(u"1\u00002", 3), false, 0},   {u"\u00e91", false, 0}, {u"Infinity", false, 0},
      {u"NaN", false, 0},        {u"0x10", false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // Cleared for each case, or the exception of a refused text would still be pending at the next
    // good one.
    jvt::ClearError();
    double v = valueOf(c.text);
    if (c.number) {
      EXPECT_FALSE(jvt::LastError().pending);
      EXPECT_EQ(v, c.value);
    } else {
      EXPECT_EQ(jvt::LastError().className, "java/lang/NumberFormatException");
      EXPECT_EQ(v, 0.0);
    }
  }
  // The message is the text itself, here one of a heap buffer.
  jvt::ClearError();
  // At 41 characters this is past the 31 that fit the call's buffer, and the message must still
  // carry all of it up to the refused z.
  std::u16string longText = u"1234567890123456789012345678901234567890z";
  valueOf(longText);
  EXPECT_EQ(jvt::LastError().message, std::string(longText.begin(), longText.end()));
  jvt::ClearError();
  // The same check for a text short enough for the call's buffer.
  valueOf(u"1.5x");
  EXPECT_EQ(jvt::LastError().message, "1.5x");
}

TEST_F(Numbers, TextsOfAnyLength) {
  // 31 bytes fit the call's buffer, 32 and up take a heap block; a 60 KB
  // text and a 100,000-digit one still read whole, to the value their short
  // spelling has.
  for (size_t digits : {30u, 31u, 32u, 40u, 400u, 61440u, 100000u}) {
    SCOPED_TRACE(digits);
    auto number = [](size_t n) { return std::to_string(n); };
    jvt::ClearError();
    // A 1 and digits - 1 zeros make 10 to the power digits - 1, so 30 gives 1e29. From 400 on the
    // value is beyond a double and both spellings must give infinity.
    double big = valueOf(u"1" + std::u16string(digits - 1, u'0'));
    std::string shortBig = "1e" + number(digits - 1);
    EXPECT_EQ(bitsOf(big), bitsOf(valueOf(std::u16string(shortBig.begin(), shortBig.end()))));
    // The 5 stands at decimal place digits + 1 and e3 moves it up three, giving 5e-(digits - 2),
    // so 30 gives 5e-28. A reader that lost the end of the text would miss the e3 and give 5e-31.
    // From 400 on both spellings are zero.
    double tiny = valueOf(u"0." + std::u16string(digits, u'0') + u"5e3");
    std::string shortTiny = "5e-" + number(digits - 2);
    EXPECT_EQ(bitsOf(tiny), bitsOf(valueOf(std::u16string(shortTiny.begin(), shortTiny.end()))));
    EXPECT_FALSE(jvt::LastError().pending);
  }
  // The loop compares the native with itself; this ties it to a C++ literal. 1e39 is beyond a
  // float's range, so a detour through float would show as infinity.
  EXPECT_EQ(valueOf(u"1" + std::u16string(39, u'0')), 1e39);
}

TEST_F(Numbers, NullTextRaises) {
  // The native still has to return something when it raises, and 0.0 is expected as for a refused
  // text.
  EXPECT_EQ(java_lang_Double_valueOf0(nullptr, nullptr), 0.0);
  EXPECT_EQ(jvt::LastError().className, "java/lang/NullPointerException");
}

using Unary = double (*)(void *, double);
using Binary = double (*)(void *, double, double);

TEST_F(Numbers, MathIsTheCLibrarysOnOrdinaryArguments) {
  struct Case {
    const char *name;
    Unary native;
    double (*libm)(double);
  };
  // The type of the libm member picks the double overload of each function. rint is held against
  // nearbyint, which rounds in the same way and differs only in not raising the inexact flag.
  const Case unary[] = {
      {"sin", java_lang_Math_sin, sin},     {"cos", java_lang_Math_cos, cos},
      {"tan", java_lang_Math_tan, tan},     {"asin", java_lang_Math_asin, asin},
      {"acos", java_lang_Math_acos, acos},  {"atan", java_lang_Math_atan, atan},
      {"exp", java_lang_Math_exp, exp},     {"log", java_lang_Math_log, log},
      {"sqrt", java_lang_Math_sqrt, sqrt},  {"ceil", java_lang_Math_ceil, ceil},
      {"floor", java_lang_Math_floor, floor}, {"rint", java_lang_Math_rint, nearbyint},
  };
  // Some arguments are outside a function's domain on purpose: the negative ones for log and sqrt,
  // and 2.5, -7.25 and 123.456 for asin and acos.
  const double args[] = {0.5, -0.3, 0.999, 1e-3, 2.5, -7.25, 123.456};
  for (const Case &c : unary)
    for (double x : args) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(x));
      double want = c.libm(x), got = c.native(nullptr, x);
      // A NaN's sign and payload may differ between two correct results, so only its being a NaN
      // is compared.
      if (isnan(want)) EXPECT_TRUE(isnan(got));
      else EXPECT_EQ(bitsOf(got), bitsOf(want));
    }
  for (double x : args)
    for (double y : {0.75, -2.0, 3.0, 0.1}) {
      SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
      EXPECT_EQ(bitsOf(java_lang_Math_atan2(nullptr, x, y)), bitsOf(atan2(x, y)));
      double p = pow(x, y);
      // A negative x with y of 0.75 or 0.1 has no real power and gives NaN, while -2.0 and 3.0 are
      // whole numbers and give a real one.
      if (isnan(p)) EXPECT_TRUE(isnan(java_lang_Math_pow(nullptr, x, y)));
      else EXPECT_EQ(bitsOf(java_lang_Math_pow(nullptr, x, y)), bitsOf(p));
      // No NaN branch is needed here, as x is finite and y is not zero.
      EXPECT_EQ(bitsOf(java_lang_Math_IEEEremainder(nullptr, x, y)), bitsOf(remainder(x, y)));
    }
}

// In C, pow(1, y) is 1 even for a NaN y, and pow(-1, inf) is 1 too; Java wants NaN for these. An
// exponent of zero gives 1.0 in both, even with a NaN base. An odd whole exponent keeps the sign
// of a negative zero or infinity, so pow(-0,-1) is -inf but pow(-0,-2) is inf.
TEST_F(Numbers, MathGivesJavasValuesAtTheEdges) {
  const double inf = INFINITY, nan = NAN, pi = M_PI;
  struct Case {
    const char *what;
    double got, want;
  };
  // The natives run while this table is being built; the loop below only compares. rint sends ties
  // to the even neighbour, so 2.5 gives 2.0 and 3.5 gives 4.0. IEEEremainder rounds the quotient
  // to the nearest whole number: 5/3 rounds to 2 and 5 - 2*3 = -1, while 7/2 = 3.5 is a tie that
  // goes to 4, and 7 - 4*2 = -1.
  const Case cases[] = {
      {"sqrt(-1)", java_lang_Math_sqrt(nullptr, -1), nan},
      {"sqrt(-0)", java_lang_Math_sqrt(nullptr, -0.0), -0.0},
      {"sqrt(inf)", java_lang_Math_sqrt(nullptr, inf), inf},
      {"log(0)", java_lang_Math_log(nullptr, 0.0), -inf},
      {"log(-0)", java_lang_Math_log(nullptr, -0.0), -inf},
      {"log(-1)", java_lang_Math_log(nullptr, -1), nan},
      {"log(inf)", java_lang_Math_log(nullptr, inf), inf},
      {"asin(2)", java_lang_Math_asin(nullptr, 2), nan},
      {"acos(-1.5)", java_lang_Math_acos(nullptr, -1.5), nan},
      {"asin(-0)", java_lang_Math_asin(nullptr, -0.0), -0.0},
      {"sin(inf)", java_lang_Math_sin(nullptr, inf), nan},
      {"cos(-inf)", java_lang_Math_cos(nullptr, -inf), nan},
      {"tan(-0)", java_lang_Math_tan(nullptr, -0.0), -0.0},
      {"atan(inf)", java_lang_Math_atan(nullptr, inf), pi / 2},
      {"exp(1000)", java_lang_Math_exp(nullptr, 1000), inf},
      {"exp(-1000)", java_lang_Math_exp(nullptr, -1000), 0.0},
      {"exp(-inf)", java_lang_Math_exp(nullptr, -inf), 0.0},
      {"exp(nan)", java_lang_Math_exp(nullptr, nan), nan},
      {"ceil(-0.5)", java_lang_Math_ceil(nullptr, -0.5), -0.0},
      {"floor(-0)", java_lang_Math_floor(nullptr, -0.0), -0.0},
      {"floor(-inf)", java_lang_Math_floor(nullptr, -inf), -inf},
      {"rint(2.5)", java_lang_Math_rint(nullptr, 2.5), 2.0},
      {"rint(-2.5)", java_lang_Math_rint(nullptr, -2.5), -2.0},
      {"rint(3.5)", java_lang_Math_rint(nullptr, 3.5), 4.0},
      {"rint(-0.4)", java_lang_Math_rint(nullptr, -0.4), -0.0},
      {"atan2(0,-0)", java_lang_Math_atan2(nullptr, 0.0, -0.0), pi},
      {"atan2(-0,-0)", java_lang_Math_atan2(nullptr, -0.0, -0.0), -pi},
      {"atan2(-0,0)", java_lang_Math_atan2(nullptr, -0.0, 0.0), -0.0},
      {"atan2(inf,-inf)", java_lang_Math_atan2(nullptr, inf, -inf), 3 * pi / 4},
      {"atan2(nan,1)", java_lang_Math_atan2(nullptr, nan, 1), nan},
      {"IEEEremainder(5,3)", java_lang_Math_IEEEremainder(nullptr, 5, 3), -1.0},
      {"IEEEremainder(7,2)", java_lang_Math_IEEEremainder(nullptr, 7, 2), -1.0},
      {"IEEEremainder(1,0)", java_lang_Math_IEEEremainder(nullptr, 1, 0), nan},
      {"IEEEremainder(inf,2)", java_lang_Math_IEEEremainder(nullptr, inf, 2), nan},
      {"IEEEremainder(3,inf)", java_lang_Math_IEEEremainder(nullptr, 3, inf), 3.0},
      {"IEEEremainder(-0,2)", java_lang_Math_IEEEremainder(nullptr, -0.0, 2), -0.0},
      // pow: where the C library and Java part ways, and the rules around them.
      {"pow(1,nan)", java_lang_Math_pow(nullptr, 1, nan), nan},
      {"pow(1,inf)", java_lang_Math_pow(nullptr, 1, inf), nan},
      {"pow(1,-inf)", java_lang_Math_pow(nullptr, 1, -inf), nan},
      {"pow(-1,inf)", java_lang_Math_pow(nullptr, -1, inf), nan},
      {"pow(-1,-inf)", java_lang_Math_pow(nullptr, -1, -inf), nan},
      {"pow(nan,0)", java_lang_Math_pow(nullptr, nan, 0.0), 1.0},
      {"pow(nan,-0)", java_lang_Math_pow(nullptr, nan, -0.0), 1.0},
      {"pow(inf,0)", java_lang_Math_pow(nullptr, inf, 0.0), 1.0},
      {"pow(nan,1)", java_lang_Math_pow(nullptr, nan, 1), nan},
      {"pow(2,nan)", java_lang_Math_pow(nullptr, 2, nan), nan},
      {"pow(1,2)", java_lang_Math_pow(nullptr, 1, 2), 1.0},
      {"pow(-1,3)", java_lang_Math_pow(nullptr, -1, 3), -1.0},
      {"pow(0.5,inf)", java_lang_Math_pow(nullptr, 0.5, inf), 0.0},
      {"pow(2,-inf)", java_lang_Math_pow(nullptr, 2, -inf), 0.0},
      {"pow(0,-1)", java_lang_Math_pow(nullptr, 0.0, -1), inf},
      {"pow(-0,-1)", java_lang_Math_pow(nullptr, -0.0, -1), -inf},
      {"pow(-0,-2)", java_lang_Math_pow(nullptr, -0.0, -2), inf},
      {"pow(-0,3)", java_lang_Math_pow(nullptr, -0.0, 3), -0.0},
      {"pow(-8,1/3)", java_lang_Math_pow(nullptr, -8, 1.0 / 3), nan},
      {"pow(-inf,3)", java_lang_Math_pow(nullptr, -inf, 3), -inf},
      {"pow(-inf,-3)", java_lang_Math_pow(nullptr, -inf, -3), -0.0},
      {"pow(2,1024)", java_lang_Math_pow(nullptr, 2, 1024), inf},
      {"pow(2,-1080)", java_lang_Math_pow(nullptr, 2, -1080), 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The other results are compared as bits because == would accept 0.0 where -0.0 is wanted, as
    // in ceil(-0.5).
    if (isnan(c.want)) EXPECT_TRUE(isnan(c.got)) << c.got;
    else EXPECT_EQ(bitsOf(c.got), bitsOf(c.want)) << c.got;
  }
}

}  // namespace

namespace {

// Every native these classes declare has a row of the VM's static table (a
// missing row would fail only when Java first calls the method).
TEST_F(Numbers, EveryNativeOfTheNumberSystemAndCompilerClassesHasATableRow) {
  for (const char *name :
       {"java/lang/Float", "java/lang/Double", "java/lang/Math", "java/lang/System", "java/lang/Compiler"}) {
    SCOPED_TRACE(name);
    ClassHandle *h = nullptr;
    // A non-empty answer ends the whole test here, since everything below reads the class through
    // h.
    ASSERT_EQ(jvt::Parse(jvt::LibraryClass(name), &h, nullptr, name), "");
    ClassBlock *cb = unhand_class(h);
    int natives = 0;
    for (uint16 i = 0; i < cb->methods_count; ++i) {
      const MethodBlock &mb = cb->methods[i];
      // Methods without the native flag need no row and are passed over.
      if (!(mb.fb.access & ACC_NATIVE)) continue;
      ++natives;
      bool found = false;
      // A row with a null className ends the table. Testing found in the condition also stops at
      // the first match, before the next row could overwrite it with false. Only class and method
      // names are compared, so one row satisfies all overloads of a name.
      for (const NativeTableRow *row = NativeTableRows(); row->className != nullptr && !found; ++row)
        found = strcmp(row->className, name) == 0 && strcmp(row->method, mb.fb.name) == 0;
      EXPECT_TRUE(found) << mb.fb.name;
    }
    // Without a native method the loop would pass having checked nothing, so each class must show
    // at least one.
    EXPECT_GT(natives, 0);
  }
}

}  // namespace
