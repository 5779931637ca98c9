// runtime.cpp: the host's start of the runtime and its message loop.
#include "runtime.h"

#include "basert16/prthread.h"
#include "win16/message.h"

__attribute__((noinline)) int corvane_RunInRuntime(const char *name, int (*body)(void *), void *arg) {
  PR_Init(name, 10);
  return body(arg);
}

void corvane_PumpMessages(bool (*done)(void *), void *arg) {
  while (!done(arg)) {
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) return;
    DispatchMessage(&msg);
    PR_Yield();
  }
}
