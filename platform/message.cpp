// message.cpp: the task's message queue, registered messages and dispatch.
#include "w16user.h"
#include "w16desk.h"
#include "w16mci.h"
#include "w16wave.h"
#include "win16/clock.h"

#include <strings.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr UINT kFirstRegistered = 0xC000;

std::deque<MSG> g_queue;
// Mouse and key input waits behind posted messages, so that the characters
// TranslateMessage posts for a key come before the next key.
std::deque<MSG> g_input;
std::vector<std::string> g_registered;  // index i is message 0xC000 + i
bool g_quitPosted = false;
INT16 g_quitCode = 0;

W16MessageSource g_source = nullptr;
void *g_sourceClosure = nullptr;
bool g_sourceWatches = false;  // what the source said at its last call

// A driven clock jumps to the next timer at once; while the source watches
// something it is first given this much real time, so that what the host's
// side is doing (a loopback peer answering) can arrive.
constexpr DWORD kDrivenSourceWait = 10;

void pollSource(DWORD waitMillis) {
  if (g_source != nullptr) g_sourceWatches = g_source(waitMillis, g_sourceClosure) != FALSE;
}

POINT currentPos() {
  POINT p;
  GetCursorPos(&p);
  return p;
}

// The last message retrieved, for GetMessageTime and GetMessagePos.
DWORD g_lastTime = 0;
POINT g_lastPos{0, 0};

void noteRetrieved(const MSG &m) {
  g_lastTime = m.time;
  g_lastPos = m.pt;
}

bool inRange(UINT message, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

bool matches(const MSG &m, HWND filter, UINT first, UINT last) {
  return (filter == 0 || m.hwnd == filter) && inRange(m.message, first, last);
}

// The next message for this filter without waiting: posted ones first, then
// a due timer, then WM_QUIT.
bool takeFrom(std::deque<MSG> &queue, MSG *msg, HWND filter, UINT first, UINT last, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!matches(*it, filter, first, last)) continue;
    *msg = *it;
    if (remove) {
      queue.erase(it);
      w16user::retrieved(*msg);
    }
    return true;
  }
  return false;
}

bool takeReady(MSG *msg, HWND filter, UINT first, UINT last, bool remove) {
  w16wave::runDue();
  w16mci::runDue();
  w16mmtime_RunDue();
  pollSource(0);
  if (takeFrom(g_queue, msg, filter, first, last, remove)) return true;
  if (takeFrom(g_input, msg, filter, first, last, remove)) return true;
  if (inRange(WM_PAINT, first, last))
    if (HWND h = w16user::paintPending(filter)) {
      *msg = {h, WM_PAINT, 0, 0, GetTickCount(), currentPos()};
      return true;
    }
  if (inRange(WM_TIMER, first, last) && w16timer_TakeDue(filter, remove, msg)) return true;
  if (g_quitPosted && inRange(WM_QUIT, first, last)) {
    *msg = {0, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, GetTickCount(), currentPos()};
    if (remove) g_quitPosted = false;
    return true;
  }
  return false;
}

// Lets time pass until the next timer of this filter (or multimedia timer
// event, or wave output device with something to tell) is due or the source
// posts: a driven clock jumps to the timer, the real one is waited on.
// False when neither could end the wait.
bool waitForTimer(HWND filter, UINT first, UINT last) {
  DWORD now = GetTickCount();
  DWORD due = 0;
  bool timer = inRange(WM_TIMER, first, last) && w16timer_NextDue(filter, &due);
  auto consider = [&](bool (*nextDue)(DWORD *)) {
    DWORD at = 0;
    if (nextDue(&at) && (!timer || static_cast<int32_t>(at - now) < static_cast<int32_t>(due - now))) {
      due = at;
      timer = true;
    }
  };
  consider(w16mmtime_NextDue);
  consider(w16wave::nextDue);
  consider(w16mci::nextDue);
  bool source = g_source != nullptr && g_sourceWatches;
  if (!timer && !source) return false;
  if (timer && w16_TickReached(now, due)) return true;
  if (!timer) {
    pollSource(W16_WAIT_FOREVER);
  } else if (w16_ClockIsDriven()) {
    if (source) pollSource(kDrivenSourceWait);
    w16_AdvanceClock(due - now);
  } else if (source) {
    pollSource(due - now);
  } else {
    timespec ts = {static_cast<time_t>((due - now) / 1000),
                   static_cast<long>((due - now) % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
  }
  return true;
}

}  // namespace

UINT RegisterWindowMessage(const char *name) {
  if (name == nullptr || name[0] == '\0') return 0;
  for (size_t i = 0; i < g_registered.size(); ++i)
    if (strcasecmp(g_registered[i].c_str(), name) == 0) return static_cast<UINT>(kFirstRegistered + i);
  if (g_registered.size() > 0xFFFFu - kFirstRegistered) return 0;
  g_registered.emplace_back(name);
  return static_cast<UINT>(kFirstRegistered + g_registered.size() - 1);
}

std::string w16msg_RegisteredName(UINT message) {
  if (message < kFirstRegistered || static_cast<size_t>(message - kFirstRegistered) >= g_registered.size())
    return {};
  return g_registered[message - kFirstRegistered];
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd != 0 && !IsWindow(hwnd)) return FALSE;
  g_queue.push_back({hwnd, message, wParam, lParam, GetTickCount(), currentPos()});
  return TRUE;
}

void w16msg_PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt) {
  g_input.push_back({hwnd, message, wParam, lParam, GetTickCount(), pt});
}

DWORD GetMessageTime(void) { return g_lastTime; }

DWORD GetMessagePos(void) { return static_cast<DWORD>(MAKELONG(g_lastPos.x, g_lastPos.y)); }

void PostQuitMessage(INT16 exitCode) {
  g_quitPosted = true;
  g_quitCode = exitCode;
}

BOOL PeekMessage(MSG *msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  MSG found;
  bool remove = (flags & PM_REMOVE) != 0;
  bool ready = takeReady(&found, hwnd, first, last, remove);
  if (!ready && w16dlg_RunIdleStep()) ready = takeReady(&found, hwnd, first, last, remove);
  if (!ready && w16_ClockSkipsIdle() && waitForTimer(hwnd, first, last))
    ready = takeReady(&found, hwnd, first, last, remove);
  if (!ready) return FALSE;
  if (remove) noteRetrieved(found);
  if (msg != nullptr) *msg = found;
  return TRUE;
}

BOOL GetMessage(MSG *msg, HWND hwnd, UINT first, UINT last) {
  MSG found;
  while (!takeReady(&found, hwnd, first, last, true)) {
    if (w16dlg_RunIdleStep()) continue;
    if (!waitForTimer(hwnd, first, last)) {
      std::fputs("GetMessage: no message and no timer: the wait could never end\n", stderr);
      std::abort();
    }
  }
  noteRetrieved(found);
  if (msg != nullptr) *msg = found;
  return found.message == WM_QUIT ? FALSE : TRUE;
}

LRESULT DispatchMessage(const MSG *msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    TIMERPROC proc = reinterpret_cast<TIMERPROC>(static_cast<uintptr_t>(msg->lParam));
    if (!w16timer_IsLive(msg->hwnd, msg->wParam, proc)) return 0;
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

W16MessageSource w16_SetMessageSource(W16MessageSource source, void *closure) {
  W16MessageSource previous = g_source;
  g_source = source;
  g_sourceClosure = closure;
  g_sourceWatches = source != nullptr;
  return previous;
}

bool w16msg_WaitCouldEnd(void) {
  DWORD due = 0;
  return w16timer_NextDue(0, &due) || w16mmtime_NextDue(&due) || w16mci::nextDue(&due) ||
         (g_source != nullptr && g_sourceWatches);
}

UINT w16_QueuedMessageCount(void) { return static_cast<UINT>(g_queue.size()); }

void w16msg_DropWindow(HWND hwnd) {
  std::erase_if(g_queue, [hwnd](const MSG &m) { return m.hwnd == hwnd; });
  std::erase_if(g_input, [hwnd](const MSG &m) { return m.hwnd == hwnd; });
}
