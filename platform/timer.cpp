// timer.cpp: window timers on the machine clock's tick count.
#include "w16queue.h"
#include "win16/clock.h"

#include <list>

namespace {

struct Timer {
  HWND hwnd;
  UINT id;
  UINT elapse;  // milliseconds, at least 1
  TIMERPROC proc;
  DWORD due;    // tick at which the next WM_TIMER is due
};

std::list<Timer> g_timers;
UINT g_lastFreeId = 0;

Timer *findTimer(HWND hwnd, UINT id) {
  for (Timer &t : g_timers)
    if (t.hwnd == hwnd && t.id == id) return &t;
  return nullptr;
}

// A fresh id for a timer without a window: the next unused one after the
// last given out, never 0.
UINT freshId() {
  for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
    g_lastFreeId = static_cast<UINT>(g_lastFreeId + 1);
    if (g_lastFreeId != 0 && findTimer(0, g_lastFreeId) == nullptr) return g_lastFreeId;
  }
  return 0;
}

bool matches(const Timer &t, HWND filter) { return filter == 0 || t.hwnd == filter; }

}  // namespace

UINT SetTimer(HWND hwnd, UINT idTimer, UINT elapse, TIMERPROC proc) {
  if (hwnd != 0 && !IsWindow(hwnd)) return 0;
  if (elapse == 0) elapse = 1;
  DWORD due = GetTickCount() + elapse;
  if (hwnd != 0) {
    if (Timer *t = findTimer(hwnd, idTimer)) {
      *t = {hwnd, idTimer, elapse, proc, due};
      return idTimer;
    }
    if (idTimer == 0) idTimer = 1;  // Windows never hands out a timer id of 0
  } else {
    idTimer = freshId();
    if (idTimer == 0) return 0;
  }
  g_timers.push_back({hwnd, idTimer, elapse, proc, due});
  return idTimer;
}

BOOL KillTimer(HWND hwnd, UINT idTimer) {
  Timer *t = findTimer(hwnd, idTimer);
  if (t == nullptr) return FALSE;
  g_timers.remove_if([t](const Timer &k) { return &k == t; });
  return TRUE;
}

void w16timer_DropWindow(HWND hwnd) {
  if (hwnd == 0) return;
  g_timers.remove_if([hwnd](const Timer &k) { return k.hwnd == hwnd; });
}

namespace {

// A due timer's retrieval: the periods that passed fold into this one, and
// the timer goes behind the others, so that other due timers come first
// next time.
void takeTurn(std::list<Timer>::iterator it, DWORD now) {
  Timer &t = *it;
  DWORD periods = (now - t.due) / t.elapse + 1;
  t.due += periods * t.elapse;
  g_timers.splice(g_timers.end(), g_timers, it);
}

}  // namespace

bool w16timer_TakeDue(HWND filter, bool remove, MSG *msg) {
  DWORD now = GetTickCount();
  for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
    Timer &t = *it;
    if (!matches(t, filter) || !w16_TickReached(now, t.due)) continue;
    *msg = {t.hwnd, WM_TIMER, static_cast<WPARAM>(t.id),
            static_cast<LPARAM>(reinterpret_cast<uintptr_t>(t.proc)), now, {0, 0}};
    if (remove) takeTurn(it, now);
    return true;
  }
  return false;
}

BOOL w16_TakeDueTimer(HWND hwnd, UINT idTimer) {
  DWORD now = GetTickCount();
  for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
    if (it->hwnd != hwnd || it->id != idTimer) continue;
    if (!w16_TickReached(now, it->due)) return FALSE;
    takeTurn(it, now);
    return TRUE;
  }
  return FALSE;
}

bool w16timer_NextDue(HWND filter, DWORD *due) {
  bool found = false;
  DWORD now = GetTickCount();
  for (const Timer &t : g_timers) {
    if (!matches(t, filter)) continue;
    // Compare by distance from now so that the tick count's wrap is harmless.
    if (!found || static_cast<int32_t>(t.due - now) < static_cast<int32_t>(*due - now)) *due = t.due;
    found = true;
  }
  return found;
}

bool w16timer_IsLive(HWND hwnd, UINT id, TIMERPROC proc) {
  const Timer *t = findTimer(hwnd, id);
  return t != nullptr && t->proc == proc;
}

UINT w16_TimerCount(void) { return static_cast<UINT>(g_timers.size()); }
