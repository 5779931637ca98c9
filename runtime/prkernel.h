/*
 * prkernel.h: what the thread kernel's modules (threads, monitors, clock,
 * monitor cache, events) share and do not export.
 */
#ifndef BASERT16_PRKERNEL_H
#define BASERT16_PRKERNEL_H

#include <stddef.h>

#include "basert16/prmon.h"
#include "win16/win16.h"
#include "win16/window.h"

#include "basert16/prhost.h"
#include "printernal.h"

namespace prk {

/* The longest wait: a 64-bit timeout of all bits but the sign. */
constexpr int64 kForever = 0x7FFFFFFFFFFFFFFFLL;

inline PRKernel &k() { return _pr_kernel; }

inline PRThread *threadOfQueueLink(PRCList *l) { return reinterpret_cast<PRThread *>(l); }
inline PRThread *threadOfMonitorLink(PRCList *l) {
  return reinterpret_cast<PRThread *>(reinterpret_cast<char *>(l) - offsetof(PRThread, monitorLink));
}
inline PRMonitor *monitorOfOwnerLink(PRCList *l) { return reinterpret_cast<PRMonitor *>(l); }

/* Memory of the runtime's heap. */
void *alloc(size_t size);
void *allocZeroed(size_t size);
void release(void *block);

/* The runtime library's instance handle, owner of its window classes. */
HINSTANCE instance();

/* A hidden 10 x 10 window of the runtime's own class `className` (registered
 * on first use with `proc`), through which messages reach the runtime; 0
 * when it can't be made. */
HWND hiddenWindow(const char *className, const char *title, WNDPROC proc);

/* Ends the process after a fatal fault, with a line of diagnosis. */
[[noreturn]] void fatal(const char *text);

/* The exit service (0 when the last user thread ends). */
void exitService(intn code);

/* True when a runnable thread has at least the current thread's priority. */
inline bool readyAtOrAbove(uintn priority) {
  return (k().readyMask >> priority) != 0;
}

void removeFromRunQueue(PRThread *t);

}  // namespace prk

/* Start-up: the "anon" monitor and counter of thread-private ids. */
void _PR_InitThreadPrivate(void);

#endif
