// clock.cpp: the machine's clock, real or driven by a test.
#include "win16/clock.h"

#include <time.h>

namespace {

// Answers tick count and wall time, in microseconds, from the system's clocks or, once driven,
// from two stored values that stand still until a caller moves them.
struct DrivenClock {
  bool driven;
  bool skipIdle;
  int64_t wallMicros;
  DWORD tickMillis;
};

DrivenClock g_clock = {false, false, 0, 0};

int64_t readClock(clockid_t id) {
  timespec ts;
  clock_gettime(id, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace

DWORD GetTickCount(void) {
  if (g_clock.driven) return g_clock.tickMillis;
  // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
  return static_cast<DWORD>(readClock(CLOCK_MONOTONIC) / 1000);
}

int64_t w16_ClockMicros(void) {
  if (g_clock.driven) return g_clock.wallMicros;
  return readClock(CLOCK_REALTIME);
}

void w16_DriveClock(int64_t wallMicros, DWORD tickMillis, BOOL skipIdle) {
  g_clock = {true, skipIdle != FALSE, wallMicros, tickMillis};
}

void w16_ReleaseClock(void) { g_clock = {false, false, 0, 0}; }

BOOL w16_ClockIsDriven(void) { return g_clock.driven ? TRUE : FALSE; }

BOOL w16_ClockSkipsIdle(void) { return g_clock.driven && g_clock.skipIdle ? TRUE : FALSE; }

void w16_AdvanceClock(DWORD millis) {
  if (!g_clock.driven) return;
  g_clock.tickMillis += millis;
  g_clock.wallMicros += static_cast<int64_t>(millis) * 1000;
}

// Moves the wall time alone; ticks stay, so a negative step sets the time back without touching
// measured intervals.
void w16_StepWallClock(int64_t micros) {
  if (g_clock.driven) g_clock.wallMicros += micros;
}
