// mmtime.cpp: multimedia timer events on the machine clock, run from the
// message retrievals at interrupt time.
#include "win16/mmtime.h"

#include "w16intr.h"
#include "w16queue.h"
#include "win16/clock.h"
#include "win16/intrtime.h"

#include <cstddef>
#include <list>
#include <map>

namespace {

constexpr UINT kMaxPeriod = 0xFFFF;

struct Event {
  UINT id;
  UINT delay;  // ms: the wait of a one-shot event, the period of a periodic one
  LPTIMECALLBACK callback;
  DWORD user;  // handed back to the callback
  bool periodic;
  DWORD due;   // the tick at which it next runs
};

std::list<Event> g_events;
UINT g_lastId = 0;
UINT g_minPeriod = 1;
std::map<UINT, UINT> g_periodsHeld;  // period -> begun and not yet ended

Event *find(UINT id) {
  for (Event &e : g_events)
    if (e.id == id) return &e;
  return nullptr;
}

UINT freshId() {
  for (DWORD tries = 0; tries < 0xFFFF; ++tries) {
    g_lastId = static_cast<UINT>(g_lastId + 1);
    if (g_lastId != 0 && find(g_lastId) == nullptr) return g_lastId;
  }
  return 0;
}

bool inRange(UINT period) { return period >= g_minPeriod && period <= kMaxPeriod; }

// Compares due ticks by their distance from now, so the tick count's wrap
// is harmless.
bool earlier(DWORD a, DWORD b, DWORD now) { return static_cast<int32_t>(a - now) < static_cast<int32_t>(b - now); }

// The event due longest, or null when none is due.
Event *mostOverdue(DWORD now) {
  Event *next = nullptr;
  for (Event &e : g_events)
    if (w16_TickReached(now, e.due) && (next == nullptr || earlier(e.due, next->due, now))) next = &e;
  return next;
}

void runAtInterruptTime(LPTIMECALLBACK callback, UINT id, DWORD user) {
  w16intr_Enter();
  callback(id, 0, user, 0, 0);
  w16intr_Leave();
}

}  // namespace

void w16mmtime_RunDue(void) {
  if (w16_AtInterruptTime()) return;
  DWORD now = GetTickCount();
  // Each run moves its event past now (or ends it), so every event runs at
  // most once in a pass, and one killed meanwhile is no longer found.
  while (Event *e = mostOverdue(now)) {
    Event call = *e;
    if (e->periodic) {
      e->due += ((now - e->due) / e->delay + 1) * e->delay;
    } else {
      g_events.remove_if([id = call.id](const Event &k) { return k.id == id; });
    }
    runAtInterruptTime(call.callback, call.id, call.user);
  }
}

bool w16mmtime_NextDue(DWORD *due) {
  if (w16_AtInterruptTime() || g_events.empty()) return false;
  DWORD now = GetTickCount();
  *due = g_events.front().due;
  for (const Event &e : g_events)
    if (earlier(e.due, *due, now)) *due = e.due;
  return true;
}

DWORD timeGetTime(void) { return GetTickCount(); }

UINT timeGetSystemTime(MMTIME *time, UINT size) {
  if (time == nullptr || size < sizeof(MMTIME)) return TIMERR_STRUCT;
  time->wType = TIME_MS;
  time->u.ms = GetTickCount();
  return TIMERR_NOERROR;
}

UINT timeGetDevCaps(TIMECAPS *caps, UINT size) {
  if (caps == nullptr || size < sizeof(TIMECAPS)) return TIMERR_STRUCT;
  *caps = {g_minPeriod, kMaxPeriod};
  return TIMERR_NOERROR;
}

UINT timeBeginPeriod(UINT period) {
  if (!inRange(period)) return TIMERR_NOCANDO;
  ++g_periodsHeld[period];
  return TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT period) {
  auto held = g_periodsHeld.find(period);
  if (held == g_periodsHeld.end()) return TIMERR_NOCANDO;
  if (--held->second == 0) g_periodsHeld.erase(held);
  return TIMERR_NOERROR;
}

UINT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD user, UINT kind) {
  if (callback == nullptr || !inRange(delay) || (kind != TIME_ONESHOT && kind != TIME_PERIODIC)) return 0;
  UINT id = freshId();
  if (id == 0) return 0;
  g_events.push_back({id, delay, callback, user, kind == TIME_PERIODIC, GetTickCount() + delay});
  return id;
}

UINT timeKillEvent(UINT idTimer) {
  std::size_t before = g_events.size();
  g_events.remove_if([idTimer](const Event &e) { return e.id == idTimer; });
  return g_events.size() < before ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

void w16_SetTimerMinPeriod(UINT period) { g_minPeriod = period < 1 ? 1 : period; }

UINT w16_TimerPeriodsHeld(UINT period) {
  if (period != 0) {
    auto held = g_periodsHeld.find(period);
    return held == g_periodsHeld.end() ? 0 : held->second;
  }
  UINT all = 0;
  for (const auto &[p, count] : g_periodsHeld) all = static_cast<UINT>(all + count);
  return all;
}

UINT w16_MmTimerCount(void) { return static_cast<UINT>(g_events.size()); }
