// hook.cpp: the message-filter hook chains and CallMsgFilter.
#include "win16/hook.h"

#include <algorithm>
#include <vector>

namespace {

struct Hook {
  HHOOK handle;
  INT16 kind;
  HOOKPROC proc;
  bool removed;  // unhooked while a chain ran: kept until no chain runs
};

// Both chains in one list, the hook installed last first.
std::vector<Hook> g_hooks;
HHOOK g_lastHandle = 0;
int g_running = 0;  // chain calls in progress

bool filterKind(INT16 kind) { return kind == WH_MSGFILTER || kind == WH_SYSMSGFILTER; }

// Entries are erased only outside any chain call: erasing sooner would shift the positions that
// callFrom and CallNextHookEx rely on, and a hook that unhooks itself could no longer pass the
// call on.
void purge() {
  if (g_running == 0) std::erase_if(g_hooks, [](const Hook &h) { return h.removed; });
}

// Calls the first live hook of `kind` from position `from`; 0 when none is left.
LRESULT callFrom(size_t from, INT16 kind, INT16 code, WPARAM wParam, LPARAM lParam) {
  for (size_t i = from; i < g_hooks.size(); ++i) {
    if (g_hooks[i].kind != kind || g_hooks[i].removed) continue;
    // The procedure is copied out because it may install a hook, which inserts at the front and
    // can move the whole list.
    HOOKPROC proc = g_hooks[i].proc;
    ++g_running;
    LRESULT r = proc(code, wParam, lParam);
    --g_running;
    purge();
    return r;
  }
  return 0;
}

Hook *find(HHOOK handle) {
  for (Hook &h : g_hooks)
    if (h.handle == handle && !h.removed) return &h;
  return nullptr;
}

}  // namespace

HHOOK SetWindowsHookEx(INT16 kind, HOOKPROC proc, HINSTANCE, HTASK) {
  if (proc == nullptr || !filterKind(kind)) return 0;
  // After the counter wraps, 0 and the handles of live hooks are skipped, as 0 means failure.
  do {
    ++g_lastHandle;
  } while (g_lastHandle == 0 || find(g_lastHandle) != nullptr);
  g_hooks.insert(g_hooks.begin(), Hook{g_lastHandle, kind, proc, false});
  return g_lastHandle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  Hook *h = find(hook);
  if (h == nullptr) return FALSE;
  h->removed = true;
  purge();
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, INT16 code, WPARAM wParam, LPARAM lParam) {
  // Removed hooks are found as well: one that unhooked itself while running still marks where the
  // chain goes on.
  auto it = std::find_if(g_hooks.begin(), g_hooks.end(), [hook](const Hook &h) { return h.handle == hook; });
  if (it == g_hooks.end()) return 0;
  return callFrom(static_cast<size_t>(it - g_hooks.begin()) + 1, it->kind, code, wParam, lParam);
}

HHOOK SetWindowsHook(INT16 kind, HOOKPROC proc) { return SetWindowsHookEx(kind, proc, 0, 0); }

BOOL UnhookWindowsHook(INT16 kind, HOOKPROC proc) {
  // The newest comes first, so of two equal installs the later one goes. The loop must end there,
  // as unhooking can erase from the list being walked.
  for (Hook &h : g_hooks)
    if (h.kind == kind && h.proc == proc && !h.removed) return UnhookWindowsHookEx(h.handle);
  return FALSE;
}

LRESULT DefHookProc(INT16 code, WPARAM wParam, LPARAM lParam, HHOOK *hook) {
  return hook != nullptr ? CallNextHookEx(*hook, code, wParam, lParam) : 0;
}

BOOL CallMsgFilter(MSG *msg, INT16 code) {
  if (msg == nullptr) return FALSE;
  LPARAM lParam = static_cast<LPARAM>(reinterpret_cast<uintptr_t>(msg));
  // The WH_SYSMSGFILTER chain runs first, and a nonzero answer from it keeps the WH_MSGFILTER
  // chain from seeing the message.
  for (INT16 kind : {static_cast<INT16>(WH_SYSMSGFILTER), static_cast<INT16>(WH_MSGFILTER)})
    if (callFrom(0, kind, code, 0, lParam) != 0) return TRUE;
  return FALSE;
}
