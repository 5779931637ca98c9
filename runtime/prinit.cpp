// prinit.cpp: the runtime's start and end, the idle thread, and the kernel's
// ties to the host services.
#include "basert16/prclock.h"
#include "basert16/prcmon.h"
#include "basert16/prevent.h"
#include "basert16/prfile.h"
#include "basert16/prlink.h"
#include "basert16/prlog.h"
#include "basert16/prsocket.h"
#include "prkernel.h"
#include "win16/debug.h"
#include "win16/message.h"

#include <stdlib.h>

#include "basert16/prsystem.h"
#include "prhostpriv.h"
#include "printernal.h"

using namespace prk;

PRMonitor *_pr_heap_lock;
PRMonitor *_pr_general_lock;
PRMonitor *_pr_dns_lock;
PRMonitor *_pr_child_intr;
PRMonitor *_pr_async_io_intr;
PRMonitor *_pr_tempname_lock;
PRMonitor *_pr_single_lock;

namespace {

constexpr uint16 kPrimordialStack = 30000;
FILE *g_diagnostics = nullptr;

PRBool g_initialized = PR_FALSE;

uint32 g_idleTurns = 0;

// The idle thread: delivers one Windows message per turn, so that the
// clock, events and socket notifications arrive while every other thread
// waits.  When no other thread can run, it waits on the host for the next
// message (a timer, a socket, a posted message) instead of turning: an
// idle process sleeps.
void idleLoop(void *, void *) {
  for (;;) {
    ++g_idleTurns;
    _PR_FreeZombies();
    MSG msg;
    if (k().readyMask == 0 || PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
      GetMessage(&msg, 0, 0, 0);
      DispatchMessage(&msg);
    }
    PR_Yield();
  }
}

void emptyQueues() {
  PRKernel &s = k();
  for (PRCList &q : s.runQueues) PR_INIT_CLIST(&q);
  s.readyMask = 0;
  PR_INIT_CLIST(&s.suspendList);
  PR_INIT_CLIST(&s.sleepQueue);
  PR_INIT_CLIST(&s.zombieList);
  PR_INIT_CLIST(&s.monitorQueue);
  if (s.allMonitors.next == nullptr) PR_INIT_CLIST(&s.allMonitors);
  s.starvingSavedPriority = -1;
}

}  // namespace

namespace prk {

void *alloc(size_t size) { return rt_malloc(size); }
void *allocZeroed(size_t size) { return rt_calloc(1, size); }
void release(void *block) {
  if (block != nullptr) rt_free(block);
}
void exitService(intn code) { _MD_Exit(code); }

HINSTANCE instance() { return _PR_InstanceHandle(); }

HWND hiddenWindow(const char *className, const char *title, WNDPROC proc) {
  HINSTANCE owner = instance();
  if (!GetClassInfo(owner, className, nullptr)) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = owner;
    wc.lpszClassName = className;
    RegisterClass(&wc);
  }
  return CreateWindow(className, title, 0, 0, 0, 10, 10, 0, 0, owner, nullptr);
}

void fatal(const char *text) {
  OutputDebugString(text);
  PR_Abort();
  __builtin_unreachable();  // the C library's abort does not return
}

}  // namespace prk

// Runs once.  The shared stack region's top is the position of this
// function's first argument on the caller's stack.
__attribute__((noinline)) void PR_Init(const char *name, intn priority, ...) {
  char *top = static_cast<char *>(__builtin_frame_address(0)) + 2 * sizeof(void *);
  if (g_initialized) return;
  g_initialized = PR_TRUE;
  PRKernel &s = k();
  s.initialized = PR_TRUE;

  _PR_InitEventWindow();
  _MD_RegisterSocketMessage();
  PR_InitPageStuff();
  emptyQueues();

  s.stackTop = top;
  PRThreadStack primordialStack{};
  primordialStack.stackSize = kPrimordialStack;
  PRThread *me = PR_AttachThread(name, priority, &primordialStack);
  if (me == nullptr) fatal("PR_Init: can't make the primordial thread\n");
  me->state = _PR_RUNNING;
  me->flags = 0;
  s.current = me;
  s.primordial = me;
  ++s.userThreads;

  _PR_InitMainEventQueue(name, me);

  _pr_heap_lock = PR_NewNamedMonitor("heap-lock");
  _pr_general_lock = PR_NewNamedMonitor("general-lock");
  _pr_dns_lock = PR_NewNamedMonitor("dns-lock");
  _pr_child_intr = PR_NewNamedMonitor("child-intr");
  _pr_async_io_intr = PR_NewNamedMonitor("async-io-intr");
  _pr_tempname_lock = PR_NewNamedMonitor("TempName-lock");
  _pr_single_lock = PR_NewNamedMonitor("single-lock");

  _PR_InitMonitorCache();
  _PR_InitThreadPrivate();
  _PR_InitFileDescriptors();
  _MD_InitSockets();

  PRThread *idle = PR_CreateThread("idle", 0, 0);
  if (idle != nullptr) idle->flags |= _PR_SYSTEM;
  if (idle == nullptr || PR_Start(idle, idleLoop, nullptr, nullptr) != 0) {
    OutputDebugString("PR_Init: can't start idle thread\n");
    PR_Abort();
  }
  s.idle = idle;

  if (!_PR_StartClock()) exitService(1);

  s.starving = s.current;
  g_diagnostics = fopen("/dev/null", "w");
}

PRBool PR_Initialized(void) { return g_initialized; }

void PR_Shutdown(void) {
  PR_LogFlush();
  _PR_DestroyEventWindow();
  _MD_ShutdownSockets();
  _PR_ShutdownLinker();
  PR_DetachThread();
}

FILE *_PR_DiagnosticStream(void) { return g_diagnostics; }

uint32 _PR_IdleTurns(void) { return g_idleTurns; }
