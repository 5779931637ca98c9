/*
 * Checks the runtime's host layer: heap, environment, time, exit, debug output and library entry
 * points. Without a services table these calls fall back to global-heap blocks, TerminateApp, the
 * debugger or a plain zero or null; PR_MDInit installs a table, whose filled slots then take over.
 * The fakes write a line into g_calls for each call, and the tests compare that log with the
 * expected order and 16-bit arguments. The installed table and the log are shared by the whole
 * program, so a test that installs its local table puts null back before returning.
 */
#include "basert16/prhost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win16/debug.h"
#include "win16/memory.h"
#include "win16/module.h"
#include "win16/toolhelp.h"
#include "printernal.h"

namespace {

bool allZero(const void *p, size_t n) {
  auto *b = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < n; i++)
    if (b[i] != 0) return false;
  return true;
}

// A services table that records what reaches it.
struct Calls {
  std::vector<std::string> log;
} g_calls;

// The allocating fakes share this one block, so a test can see what the runtime copied into it.
// Its size also matters when the runtime copies 65535 bytes out of a block it believes was grown.
char g_block[65536];  // as large as any host block
char g_env[] = "value";

void *fakeAllocate(uint16 size) {
  g_calls.log.push_back("allocate " + std::to_string(size));
  return g_block;
}
// Returns the shared block with its bytes untouched, which stands in for a reallocation that keeps
// the contents.
void *fakeReallocate(void *, uint16 size) {
  g_calls.log.push_back("reallocate " + std::to_string(size));
  return g_block;
}
void *fakeAllocateZeroed(uint16 count, uint16 size) {
  g_calls.log.push_back("allocateZeroed " + std::to_string(count) + " " + std::to_string(size));
  return g_block;
}
void fakeRelease(void *block) {
  g_calls.log.push_back(block == nullptr ? "release null" : "release");
}
char *fakeGetEnv(const char *name) {
  g_calls.log.push_back(std::string("getEnv ") + name);
  return g_env;
}
intn fakePutEnv(const char *text) {
  g_calls.log.push_back(std::string("putEnv ") + text);
  // 7 here and 42 in fakeExit differ from the fallbacks' 0, so a passed-through result can be told
  // from a fallback.
  return 7;
}
intn fakeExit(intn code) {
  g_calls.log.push_back("exit " + std::to_string(code));
  return 42;
}
uint16 fakeFormatTime(char *buffer, uint16 size, const char *format, const struct tm *) {
  g_calls.log.push_back("formatTime " + std::to_string(size) + " " + format);
  // Writes one byte and no terminator, so the size it is told may exceed the real buffer without
  // harm.
  buffer[0] = 'T';
  return 1;
}

// Slots not named here stay null, and calls that need them take the fallback.
PRHostServices fakeTable() {
  PRHostServices t = {};
  t.allocate = fakeAllocate;
  t.reallocate = fakeReallocate;
  t.allocateZeroed = fakeAllocateZeroed;
  t.release = fakeRelease;
  t.getEnv = fakeGetEnv;
  t.putEnv = fakePutEnv;
  t.exit = fakeExit;
  t.formatTime = fakeFormatTime;
  return t;
}

// Starts at a value no test exits with, so a handler that was not reached shows up.
WORD g_terminatedWith = 0xFFFF;
void recordTerminate(HTASK, WORD flags, void *) { g_terminatedWith = flags; }

}  // namespace

TEST(RuntimeServices, TableHasThirtySixSlots) {
  // The table is a plain row of pointers shared with the host, so a slot's position is its
  // identity. Inserting or reordering a member would make the host's functions land in the wrong
  // slots; slot 35 being the last of 36 pins both ends.
  EXPECT_EQ(sizeof(PRHostServices), PR_HOST_SERVICE_SLOTS * sizeof(void *));
  EXPECT_EQ(offsetof(PRHostServices, formatTime), 11 * sizeof(void *));
  EXPECT_EQ(offsetof(PRHostServices, wsCloseSocket), 14 * sizeof(void *));
  EXPECT_EQ(offsetof(PRHostServices, wsSetLastError), 35 * sizeof(void *));
}

TEST(RuntimeServices, FallbackHeapGivesZeroFilledLockedGlobalBlocks) {
  // Counts are compared with this starting figure, so blocks that already exist do not matter.
  DWORD before = w16_GlobalBlockCount();
  auto *p = static_cast<char *>(rt_malloc(100));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(allZero(p, 100));
  HGLOBAL h = GlobalHandle(p);
  ASSERT_NE(h, 0);
  // One lock keeps the block in place while the caller holds a bare pointer to it.
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);

  std::memcpy(p, "0123456789", 10);
  auto *q = static_cast<char *>(rt_realloc(p, 5000));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(std::memcmp(q, "0123456789", 10), 0);
  // Growth must clear the added tail: bytes 100 to 4999, which is 4900 of them.
  EXPECT_TRUE(allZero(q + 100, 4900));
  EXPECT_EQ(GlobalFlags(GlobalHandle(q)) & GMEM_LOCKCOUNT, 1u);

  auto *z = static_cast<char *>(rt_calloc(10, 20));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(GlobalSize(GlobalHandle(z)), 200u);
  EXPECT_TRUE(allZero(z, 200));

  // Three allocating calls leave two blocks, since the reallocation replaced p's.
  EXPECT_EQ(w16_GlobalBlockCount(), before + 2);
  rt_free(q);
  rt_free(z);
  rt_free(nullptr);
  int notFromTheHeap = 0;
  // An address the global heap does not know must be ignored and leave the block count as it was.
  rt_free(&notFromTheHeap);
  EXPECT_EQ(w16_GlobalBlockCount(), before);
  // Unlike the C library's realloc, a null block is not treated as a request to allocate.
  EXPECT_EQ(rt_realloc(nullptr, 10), nullptr);
}

TEST(RuntimeServices, FallbackCallocComputesTheProductIn32Bits) {
  // 300 x 300 wraps to 24464 in 16 bits; the block must hold all 90000.
  auto *p = static_cast<char *>(rt_calloc(300, 300));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalSize(GlobalHandle(p)), 90000u);
  EXPECT_TRUE(allZero(p, 90000));
  rt_free(p);
  // More than the global heap gives in one block: null, nothing allocated.
  DWORD before = w16_GlobalBlockCount();
  // The product, 0xFFFE0001, still fits 32 bits, so this fails for its size and not through
  // wrapping.
  EXPECT_EQ(rt_calloc(0xFFFF, 0xFFFF), nullptr);
  EXPECT_EQ(w16_GlobalBlockCount(), before);
}

TEST(RuntimeServices, FailedFallbackReallocKeepsTheOldBlockUsable) {
  auto *p = static_cast<char *>(rt_malloc(100));
  std::strcpy(p, "still here");
  // The limit sits between the old size and the requested 2000 bytes, so the growth is what fails.
  w16_SetGlobalHeapLimit(1000);
  EXPECT_EQ(rt_realloc(p, 2000), nullptr);
  w16_SetGlobalHeapLimit(0);
  HGLOBAL h = GlobalHandle(p);
  // The lock has to be held again after the failed resize, or the caller's pointer would refer to
  // a block free to move.
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  EXPECT_EQ(GlobalSize(h), 100u);
  EXPECT_STREQ(p, "still here");
  rt_free(p);
}

TEST(RuntimeServices, BlocksBeyondSixteenBitsAreHugeGlobalBlocks) {
  PRHostServices table = fakeTable();
  // 0x10000 is the first size a uint16 slot cannot express; cut to 16 bits it would be 0. Both
  // passes must therefore behave alike, with or without a table.
  for (bool withTable : {false, true}) {
    PR_MDInit(withTable ? &table : nullptr);
    g_calls.log.clear();
    auto *p = static_cast<char *>(rt_malloc(0x10000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalSize(GlobalHandle(p)), 0x10000u);
    p[0xFFFF] = 'z';
    p = static_cast<char *>(rt_realloc(p, 70000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0xFFFF], 'z');
    // Each factor fits 16 bits but the product is 65536, so the choice of heap must rest on the
    // product.
    auto *q = static_cast<char *>(rt_calloc(0x100, 0x100));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(allZero(q, 0x10000));
    DWORD before = w16_GlobalBlockCount();
    rt_free(p);
    rt_free(q);
    EXPECT_EQ(w16_GlobalBlockCount(), before - 2);
    EXPECT_TRUE(g_calls.log.empty()) << "the shell's 16-bit slots never see them";
  }
  PR_MDInit(nullptr);
}

TEST(RuntimeServices, ReallocMovesBlocksAcrossTheSixteenBitLine) {
  PRHostServices table = fakeTable();
  PR_MDInit(&table);
  g_calls.log.clear();
  std::strcpy(g_block, "kept");
  // Growing a shell block past 65535: grown to the largest 16-bit size
  // first (which keeps its bytes), copied into a huge block, released.
  auto *p = static_cast<char *>(rt_realloc(g_block, 100000));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(GlobalHandle(p), 0);
  EXPECT_STREQ(p, "kept");
  EXPECT_EQ(g_calls.log, (std::vector<std::string>{"reallocate 65535", "release"}));
  // Shrinking a huge block to 16 bits gives a shell block again.
  g_calls.log.clear();
  std::strcpy(p, "back");
  DWORD before = w16_GlobalBlockCount();
  // Ten bytes are copied back, which covers "back" and its terminator. The huge block then goes to
  // the global heap, so the log shows an allocation but no release through the slot.
  EXPECT_EQ(rt_realloc(p, 10), g_block);
  EXPECT_STREQ(g_block, "back");
  EXPECT_EQ(w16_GlobalBlockCount(), before - 1);
  EXPECT_EQ(g_calls.log, (std::vector<std::string>{"allocate 10"}));
  PR_MDInit(nullptr);
}

TEST(RuntimeServices, CallocFactorsBeyondSixteenBitsFail) {
  // The product alone would be obtainable as a huge block. The refusal comes from the factor,
  // which would turn into 0 if cut to 16 bits.
  EXPECT_EQ(rt_calloc(0x10000, 1), nullptr);
  EXPECT_EQ(rt_calloc(1, 0x10000), nullptr);
}

TEST(RuntimeServices, InstalledTableReceivesEveryCall) {
  PRHostServices table = fakeTable();
  PR_MDInit(&table);
  struct tm when = {};
  char text[8] = {};
  EXPECT_EQ(rt_malloc(65535), g_block);
  EXPECT_EQ(rt_realloc(g_block, 12), g_block);
  EXPECT_EQ(rt_calloc(3, 4), g_block);
  // A null release is still passed on to the host's slot, unlike in the fallback, where it has no
  // effect.
  rt_free(nullptr);
  rt_free(g_block);
  EXPECT_EQ(rt_getenv("HOME"), g_env);
  EXPECT_EQ(rt_putenv("A=b"), 7);
  EXPECT_EQ(rt_strftime(text, sizeof text, "%Y", &when), 1u);
  EXPECT_EQ(text[0], 'T');
  EXPECT_EQ(rt_strftime(text, 100000, "%H", &when), 1u);  // clamped to 16 bits
  EXPECT_EQ(_MD_Exit(3), 42);
  const std::vector<std::string> expected = {
      "allocate 65535", "reallocate 12", "allocateZeroed 3 4", "release null", "release",
      "getEnv HOME",    "putEnv A=b",    "formatTime 8 %Y",    "formatTime 65535 %H",
      "exit 3"};
  EXPECT_EQ(g_calls.log, expected);

  PR_MDInit(nullptr);  // back to the fallbacks
  EXPECT_EQ(rt_getenv("HOME"), nullptr);
  EXPECT_EQ(rt_putenv("A=b"), 0);
  EXPECT_EQ(rt_strftime(text, sizeof text, "%Y", &when), 0u);
  // The fallback calls added nothing to the log, so the old table is no longer consulted.
  EXPECT_EQ(g_calls.log.size(), expected.size());
}

void *failAllocate(uint16 size) {
  g_calls.log.push_back("allocate " + std::to_string(size) + " refused");
  return nullptr;
}

TEST(RuntimeServices, TextCopiesComeFromTheRuntimesHeap) {
  PRHostServices table = fakeTable();
  PR_MDInit(&table);
  const struct {
    const char *text;
    size_t max;  // SIZE_MAX: rt_strdup
    const char *copy;
  } cases[] = {{"text", SIZE_MAX, "text"}, {"", SIZE_MAX, ""}, {"abcdef", 3, "abc"},
               {"ab", 10, "ab"},         {"ab", 0, ""}};
  for (const auto &c : cases) {
    g_calls.log.clear();
    // Filling with 'x' makes a missing terminator show up in the string comparison.
    std::memset(g_block, 'x', 16);
    char *copy = c.max == SIZE_MAX ? rt_strdup(c.text) : rt_strndup(c.text, c.max);
    EXPECT_EQ(copy, g_block) << c.text;
    EXPECT_STREQ(g_block, c.copy) << c.text;
    // The request is the copied length plus one: "abcdef" cut to 3 asks for 4 bytes, and "ab" with
    // a limit of 10 asks for 3, not 11.
    EXPECT_EQ(g_calls.log, std::vector<std::string>{"allocate " + std::to_string(std::strlen(c.copy) + 1)});
  }
  table.allocate = failAllocate;
  PR_MDInit(&table);
  EXPECT_EQ(rt_strdup("text"), nullptr);
  EXPECT_EQ(rt_strndup("text", 2), nullptr);

  PR_MDInit(nullptr);  // a global block without a table
  char *copy = rt_strdup("global");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(GlobalHandle(copy), 0);
  EXPECT_STREQ(copy, "global");
  rt_free(copy);
}

TEST(RuntimeServices, EmptySlotsFallBackOneByOne) {
  PRHostServices table = fakeTable();
  table.allocate = nullptr;
  table.exit = nullptr;
  table.getEnv = nullptr;
  PR_MDInit(&table);
  void *p = rt_malloc(10);
  EXPECT_NE(GlobalHandle(p), 0);  // from the global heap
  EXPECT_EQ(rt_getenv("HOME"), nullptr);
  w16_SetTerminateHandler(recordTerminate, nullptr);
  // The handler returns, so the fallback exit returns as well, with 0; the exit code travels as
  // TerminateApp's flags.
  EXPECT_EQ(_MD_Exit(5), 0);
  EXPECT_EQ(g_terminatedWith, 5);
  PR_MDInit(nullptr);
  // The block came from the global heap, so it can be released after the table is gone.
  rt_free(p);
}

TEST(RuntimeServices, ExitWithoutTableEndsTheTaskThroughTerminateApp) {
  w16_SetTerminateHandler(recordTerminate, nullptr);
  EXPECT_EQ(_MD_Exit(1), 0);
  W16TerminateRecord r = w16_TerminateRecord();
  EXPECT_EQ(r.calls, 1u);
  EXPECT_EQ(r.lastTask, 0);
  EXPECT_EQ(r.lastFlags, 1);
}

TEST(RuntimeServices, AllocClampedLimitsTheRequest) {
  const struct { uint32 asked, granted; } cases[] = {
      {65000, 61440}, {0xFFFFFFFFu, 61440}, {61440, 61440}, {1000, 1000}};
  for (const auto &c : cases) {
    // The size is passed by pointer and comes back as what was granted, 61440 at most, so a caller
    // must use the updated figure and not its own request.
    uint32 size = c.asked;
    void *p = _PR_AllocClamped(&size);
    ASSERT_NE(p, nullptr) << c.asked;
    EXPECT_EQ(size, c.granted);
    EXPECT_EQ(GlobalSize(GlobalHandle(p)), c.granted);
    rt_free(p);
  }
  EXPECT_EQ(_PR_AllocClamped(nullptr), nullptr);
}

TEST(RuntimeServices, PrintfAndPerrorDoNothing) {
  EXPECT_EQ(rt_printf("%s", "x"), 0);
  rt_perror("nothing");
}

TEST(LibraryEntry, KeepsTheInstanceHandleUntilExit) {
  EXPECT_EQ(LibMain(0x1234, 0, 0, nullptr), 1);
  EXPECT_EQ(_PR_InstanceHandle(), 0x1234);
  EXPECT_EQ(WEP(0), 1);
  EXPECT_EQ(_PR_InstanceHandle(), 0);
}

TEST(LibraryEntry, LinkedRuntimeIsEnteredThroughTheRegistryAtLoad) {
  HINSTANCE h = GetModuleHandle("basert16");
  // Win16 handles below 32 are error codes, so this bound tells a loaded module from a failure.
  ASSERT_GE(h, 32);
  EXPECT_EQ(_PR_InstanceHandle(), h);
  EXPECT_EQ(GetModuleUsage(h), 1);  // the program's own reference
  EXPECT_EQ(LoadLibrary("BASERT16.DLL"), h);
  EXPECT_EQ(GetProcAddress(h, "_malloc"), reinterpret_cast<FARPROC>(rt_malloc));
  EXPECT_EQ(GetProcAddress(h, "_sscanf"), reinterpret_cast<FARPROC>(rt_sscanf));
  EXPECT_EQ(GetProcAddress(h, "_PR_MDInit"), reinterpret_cast<FARPROC>(PR_MDInit));
  EXPECT_EQ(GetProcAddress(h, "__MD_Exit"), reinterpret_cast<FARPROC>(_MD_Exit));
  // Gives back the reference taken by LoadLibrary. The program's own one remains, so the library
  // is not exited and keeps its handle.
  FreeLibrary(h);
  EXPECT_EQ(GetModuleUsage(h), 1);
  EXPECT_EQ(_PR_InstanceHandle(), h);
}

namespace {
void collectDebug(const char *text, void *closure) {
  static_cast<std::string *>(closure)->append(text);
}
std::string g_hostDebug;
void hostDebug(const char *text) { g_hostDebug += text; }
}  // namespace

TEST(RuntimeServices, FprintfToTheDebuggerWithoutAStream) {
  std::string debugger;
  w16_SetDebugSink(collectDebug, &debugger);
  EXPECT_EQ(rt_fprintf(nullptr, "%s=%d;", "a", 5), 0);  // no table
  PRHostServices table = {};
  PR_MDInit(&table);
  EXPECT_EQ(rt_fprintf(nullptr, "%s=%d;", "b", 6), 0);  // a table without a debug slot
  // Filled in after PR_MDInit with no second call, so the next line depends on the runtime reading
  // the caller's table in place. The table must stay alive while it is installed.
  table.debugOutput = hostDebug;
  EXPECT_EQ(rt_fprintf(nullptr, "%s=%d;", "c", 7), 0);
  EXPECT_EQ(rt_fprintf(nullptr, "100%%"), 0);
  PR_MDInit(nullptr);
  // The sink holds a pointer to the local string, so it is removed before that string goes away.
  w16_SetDebugSink(nullptr, nullptr);
  EXPECT_EQ(debugger, "a=5;b=6;");
  EXPECT_EQ(g_hostDebug, "c=7;100%");
}

TEST(RuntimeServices, FprintfWritesToAStreamAndCutsLongOutput) {
  FILE *f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // 70000 needs more than 16 bits, so %ld must take a full long. The result is 0, not the seven
  // characters written.
  EXPECT_EQ(rt_fprintf(f, "x%ldy", 70000L), 0);
  std::string longText(2000, 'q');
  EXPECT_EQ(rt_fprintf(f, "%s", longText.c_str()), 0);
  std::rewind(f);
  char back[4096] = {};
  size_t n = std::fread(back, 1, sizeof back, f);
  std::fclose(f);
  // The 2000 characters are cut to 1023, while the earlier seven-character write is complete.
  EXPECT_EQ(n, 7u + 1023u);
  EXPECT_EQ(std::string(back, 7), "x70000y");
  EXPECT_EQ(std::string(back + 7, n - 7), std::string(1023, 'q'));
  EXPECT_EQ(rt_fprintf(nullptr, nullptr), 0);
}
