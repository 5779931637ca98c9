// toolhelp.cpp: the one task, and TerminateApp with a replaceable action
// and a call record.
#include "win16/toolhelp.h"

#include "w16kernel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// TaskFindHandle and TaskNext refuse an entry whose dwSize differs from this size, so a change of
// layout would also change which callers are accepted.
static_assert(sizeof(TASKENTRY) == 40, "TOOLHELP's task entry is 40 bytes");

namespace {
W16TerminateHandler g_handler = nullptr;
void *g_closure = nullptr;
W16TerminateRecord g_record = {0, 0, 0};
}  // namespace

// The call is recorded first, so the record is up to date when the handler runs. The function
// returns only if a handler is set; otherwise the process ends with flags as its exit code.
void TerminateApp(HTASK task, WORD flags) {
  g_record.calls++;
  g_record.lastTask = task;
  g_record.lastFlags = flags;
  if (g_handler != nullptr) {
    g_handler(task, flags, g_closure);
    return;
  }
  // _Exit does not flush the C streams, so buffered output would be lost without this.
  std::fflush(nullptr);
  std::_Exit(flags);
}

// Only the old handler is returned; a caller that wants to restore it must know its closure.
W16TerminateHandler w16_SetTerminateHandler(W16TerminateHandler handler, void *closure) {
  W16TerminateHandler previous = g_handler;
  g_handler = handler;
  g_closure = closure;
  return previous;
}

W16TerminateRecord w16_TerminateRecord(void) { return g_record; }

HTASK GetCurrentTask(void) { return W16_PROGRAM_TASK; }

BOOL TaskFindHandle(TASKENTRY *entry, HTASK task) {
  if (entry == nullptr || entry->dwSize != sizeof(TASKENTRY) || task != W16_PROGRAM_TASK) return FALSE;
  // dwSize is left alone, because TaskNext checks it again on the same entry.
  std::memset(reinterpret_cast<char *>(entry) + sizeof entry->dwSize, 0,
              sizeof(TASKENTRY) - sizeof entry->dwSize);
  entry->hTask = W16_PROGRAM_TASK;
  std::strcpy(entry->szModule, "CORVANE");
  return TRUE;
}

BOOL TaskFirst(TASKENTRY *entry) { return TaskFindHandle(entry, W16_PROGRAM_TASK); }

BOOL TaskNext(TASKENTRY *entry) {
  if (entry == nullptr || entry->dwSize != sizeof(TASKENTRY)) return FALSE;
  return w16kernel::nextAddedTask(entry) ? TRUE : FALSE;
}
