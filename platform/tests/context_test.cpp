#include "win16/context.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <xmmintrin.h>

namespace {

CATCHBUF g_buf;
int g_throws = 0;

__attribute__((noinline)) void throw_from_deeper(int value) {
  volatile char pad[256];
  pad[0] = static_cast<char>(value);
  ++g_throws;
  Throw(g_buf, pad[0]);
}

}  // namespace

TEST(CatchThrow, ThrowResumesCatchWithTheValueAndKeepsLocals) {
  volatile int local = 41;
  int r = Catch(g_buf);
  if (r == 0) {
    local = 42;
    throw_from_deeper(7);
  }
  EXPECT_EQ(r, 7);
  EXPECT_EQ(local, 42);
  EXPECT_EQ(g_throws, 1);
}

TEST(CatchThrow, ControlWordsComeBackWithTheContext) {
  unsigned saved = _mm_getcsr();
  _MM_SET_ROUNDING_MODE(_MM_ROUND_TOWARD_ZERO);
  unsigned inCatch = _mm_getcsr() & ~0x3Fu;  // without the sticky flags
  if (Catch(g_buf) == 0) {
    _MM_SET_ROUNDING_MODE(_MM_ROUND_UP);
    Throw(g_buf, 1);
  }
  EXPECT_EQ(_mm_getcsr() & ~0x3Fu, inCatch);
  _mm_setcsr(saved);
}

namespace {

// A context rewritten to start a function on a stack of its own, as a
// thread kernel does: the entry runs there and throws back to the starter.
CATCHBUF g_starter;
CATCHBUF g_fresh;
uintptr_t g_seenStack = 0;

void fresh_entry() {
  int marker;
  g_seenStack = reinterpret_cast<uintptr_t>(&marker);
  Throw(g_starter, 5);
}

alignas(16) unsigned char g_stack[16384];

}  // namespace

TEST(CatchThrow, RewrittenContextRunsOnTheGivenStack) {
  if (Catch(g_starter) == 0) {
    Catch(g_fresh);
    // Entered by a jump, the function expects a return address at esp.
    uintptr_t top = reinterpret_cast<uintptr_t>(g_stack + sizeof g_stack) - 16 - 4;
    g_fresh[CATCHBUF_ESP] = static_cast<DWORD>(top);
    g_fresh[CATCHBUF_EBP] = 0;
    g_fresh[CATCHBUF_EIP] = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&fresh_entry));
    Throw(g_fresh, 1);
  }
  EXPECT_GT(g_seenStack, reinterpret_cast<uintptr_t>(g_stack));
  EXPECT_LT(g_seenStack, reinterpret_cast<uintptr_t>(g_stack + sizeof g_stack));
}
