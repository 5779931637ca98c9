/*
 * Checks the runtime's 64-bit integer helpers, page size setup, assertion and abort calls, and
 * system information texts. Most tests run a table of inputs with expected results, then try null
 * pointers, short buffers or a zero divisor. The debug sink and the host table are global to the
 * process, so a test that points them at its own locals detaches them before it returns.
 */
#include "basert16/prsystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "basert16/prhost.h"
#include "basert16/prlong.h"
#include "win16/debug.h"
#include "printernal.h"

namespace {

// The closure must be the std::string registered together with this sink.
void collect(const char *text, void *closure) {
  static_cast<std::string *>(closure)->append(text);
}

std::string g_hostDebug;
void hostDebug(const char *text) { g_hostDebug += text; }

}  // namespace

TEST(LongIntegers, ExportedConstants) {
  EXPECT_EQ(uint64(LL_MAXINT), 0x7FFFFFFFFFFFFFFFull);
  EXPECT_EQ(uint64(LL_MININT), 0x8000000000000000ull);
  EXPECT_EQ(LL_ZERO, 0);
  // Two 32-bit words, low word first.
  const auto *words = reinterpret_cast<const uint32 *>(&LL_MAXINT);
  EXPECT_EQ(words[0], 0xFFFFFFFFu);
  EXPECT_EQ(words[1], 0x7FFFFFFFu);
}

TEST(LongIntegers, UnsignedDivision) {
  // The rows cover exact quotients, divisors wider than 32 bits, a dividend smaller than its
  // divisor, and operands with the top bit set, which a signed comparison would order wrongly.
  const struct { uint64 a, b, q, r; } cases[] = {
      {1000000000000ull, 1000000ull, 1000000ull, 0},
      {~0ull, 0x100000001ull, 0xFFFFFFFFull, 0},
      {~0ull, 1, ~0ull, 0},
      {~0ull, 10, 1844674407370955161ull, 5},
      {0x123456789ABCDEFull, 0xFFFFFFFFFull, 0x123456ull, 0x789BE0245ull},
      {0xFEDCBA9876543210ull, 0x12345ull, 0xE0004FA01C4Dull, 0x10A4Full},
      {5, 7, 0, 5},
      {0x8000000000000000ull, 0x8000000000000001ull, 0, 0x8000000000000000ull},
  };
  for (const auto &c : cases) {
    // Starting at 1 makes an expected 0 prove that the result was really written.
    uint64 q = 1, r = 1;
    ll_udivmod(&q, &r, c.a, c.b);
    EXPECT_EQ(q, c.q) << c.a << " / " << c.b;
    EXPECT_EQ(r, c.r) << c.a << " % " << c.b;
    EXPECT_EQ(q * c.b + r, c.a);
  }
  uint64 q = 0;
  // Either result pointer may be null; 100 is 14 times 7 plus 2.
  ll_udivmod(&q, nullptr, 100, 7);
  EXPECT_EQ(q, 14u);
  uint64 r = 0;
  ll_udivmod(nullptr, &r, 100, 7);
  EXPECT_EQ(r, 2u);
  // Dividing by zero gives a quotient of all ones and returns the dividend as remainder.
  ll_udivmod(&q, &r, 100, 0);  // no trap
  EXPECT_EQ(q, ~0ull);
  EXPECT_EQ(r, 100u);
}

TEST(SystemServices, PageSizeIsSetOnce) {
  // Holds only while nothing in the process has called PR_InitPageStuff before.
  EXPECT_EQ(_pr_pageSize, 0);
  PR_InitPageStuff();
  EXPECT_EQ(_pr_pageSize, 4096);
  EXPECT_EQ(_pr_pageShift, 12);
  // A value the setup would not choose itself, so its survival shows that the second call changes
  // nothing.
  _pr_pageSize = 8192;
  PR_InitPageStuff();
  EXPECT_EQ(_pr_pageSize, 8192);
}

TEST(SystemServices, AssertReportsAndReturns) {
  std::string seen;
  w16_SetDebugSink(collect, &seen);
  _PR_Assert("x > 0", "prfoo.cpp", 12);
  EXPECT_EQ(seen, "Assertion failure: x > 0, in file \"prfoo.cpp\" line 12\n");

  seen.clear();
  // The prefix of 19 characters and 500 letters exceed the limit, so the message is cut to 399 and
  // loses its file, line and newline.
  std::string longText(500, 'a');
  _PR_Assert(longText.c_str(), "f", 1);
  EXPECT_EQ(seen.size(), 399u);
  EXPECT_EQ(seen.substr(0, 20), "Assertion failure: a");

  PRHostServices table = {};
  table.debugOutput = hostDebug;
  PR_MDInit(&table);
  _PR_Assert("y", "g", 3);
  // The table is a local, so it is detached before it goes out of scope; the sink below points at
  // a local string too.
  PR_MDInit(nullptr);
  EXPECT_EQ(g_hostDebug, "Assertion failure: y, in file \"g\" line 3\n");
  w16_SetDebugSink(nullptr, nullptr);
}

TEST(SystemServices, AbortEndsTheProcess) {
  // The empty pattern accepts whatever is printed, so only the end of the process is tested.
  EXPECT_DEATH(PR_Abort(), "");
}

TEST(LongIntegers, ToTextByRadix) {
  // Radix -10 prints the same bits as unsigned decimal, so -1 becomes 2^64 - 1. INT64_MIN is
  // included because its magnitude does not fit in an int64.
  const struct { int64 value; intn radix; const char *text; } cases[] = {
      {-1, 16, "ffffffffffffffff"},
      {-1, 10, "-1"},
      {-1, -10, "18446744073709551615"},
      {-1, 8, "1777777777777777777777"},
      {255, 16, "ff"},
      {INT64_MIN, 10, "-9223372036854775808"},
      {1234567890123ll, 7, "1234567890123"},  // any other radix is signed decimal
      {0, 16, "0"},
  };
  for (const auto &c : cases) {
    char buffer[32];
    EXPECT_EQ(LL_TO_S(c.value, c.radix, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, c.text) << c.radix;
  }
  // Room for four digits and the terminator, so the sixteen digits are cut.
  char small[5];
  LL_TO_S(-1, 16, small, sizeof small);
  EXPECT_STREQ(small, "ffff");
  EXPECT_EQ(LL_TO_S(1, 10, nullptr, 10), nullptr);
}

namespace {

const char *g_hostName = "";
intn g_hostNameResult = 0;
// Writes the name even when the status is a failure, so the runtime must go by the result and not
// by the buffer.
intn fakeGetHostName(char *buffer, intn length) {
  std::snprintf(buffer, static_cast<size_t>(length), "%s", g_hostName);
  return g_hostNameResult;
}

}  // namespace

TEST(SystemInfo, FixedTextsCutToTheBuffer) {
  // The result counts characters without the terminator: a length of 6 leaves "16-bi" and gives 5,
  // and a length of 1 leaves only the terminator.
  const struct { intn selector; uintn length; const char *text; intn result; } cases[] = {
      {PR_SI_SYSNAME, 64, "16-bit Windows", 14},
      {PR_SI_SYSNAME, 6, "16-bi", 5},
      {PR_SI_RELEASE, 64, "3.1", 3},
      {PR_SI_ARCHITECTURE, 64, "x86", 3},
      {PR_SI_ARCHITECTURE, 1, "", 0},
  };
  for (const auto &c : cases) {
    char buffer[64];
    // Filling with 'z' makes a missing terminator show up in the text comparison.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(PR_GetSystemInfo(c.selector, buffer, c.length), c.result) << c.selector;
    EXPECT_STREQ(buffer, c.text) << c.selector;
  }
  char untouched[8] = "keep";
  // Unknown selectors give 0 and must not write to the buffer.
  for (intn selector : {-1, 4, 100}) EXPECT_EQ(PR_GetSystemInfo(selector, untouched, 8), 0);
  EXPECT_STREQ(untouched, "keep");
  EXPECT_EQ(PR_GetSystemInfo(PR_SI_SYSNAME, nullptr, 8), 0);
  EXPECT_EQ(PR_GetSystemInfo(PR_SI_SYSNAME, untouched, 0), 0);
}

TEST(SystemInfo, HostNameUpToItsFirstDot) {
  char buffer[64];
  EXPECT_EQ(PR_GetSystemInfo(PR_SI_HOSTNAME, buffer, sizeof buffer), 0);  // no table

  PRHostServices table = {};
  table.getHostName = fakeGetHostName;
  PR_MDInit(&table);
  // A null text marks a row whose buffer is not examined. With length 5, "longhostname" keeps four
  // characters and the terminator.
  const struct { const char *name; intn status; uintn length; const char *text; intn result; }
      cases[] = {
          {"corvane.example.com", 0, 64, "corvane", 7},
          {"plain", 0, 64, "plain", 5},
          {"", 0, 64, "", 0},
          {"longhostname", 0, 5, "long", 4},  // always ends inside the buffer
          {"down", -1, 64, nullptr, 0},
      };
  for (const auto &c : cases) {
    g_hostName = c.name;
    g_hostNameResult = c.status;
    EXPECT_EQ(PR_GetSystemInfo(PR_SI_HOSTNAME, buffer, c.length), c.result) << c.name;
    if (c.text != nullptr) {
      EXPECT_STREQ(buffer, c.text) << c.name;
    }
  }
  PR_MDInit(nullptr);
}
