#include "kernel_fixture.h"

#include "basert16/prclock.h"
#include "win16/clock.h"

namespace kt {

namespace {

constexpr int64 kStartWall = int64{1700000000} * 1000000;
std::vector<std::string> g_trace;

void run_function(void *arg, void *) {
  auto *fn = static_cast<std::function<void()> *>(arg);
  (*fn)();
  delete fn;
}

}  // namespace

__attribute__((noinline)) void RunRuntime(const std::function<void()> &body, intn priority) {
  w16_DriveClock(kStartWall, 0, TRUE);
  PR_Init("main", priority);
  body();
}

PRThread *Create(const char *name, intn priority, uint32 stackSize) {
  return PR_CreateThread(name, priority, stackSize);
}

intn Start(PRThread *t, std::function<void()> fn) {
  auto *copy = new std::function<void()>(std::move(fn));
  intn r = PR_Start(t, run_function, copy, nullptr);
  if (r != 0) delete copy;
  return r;
}

PRThread *Spawn(const char *name, intn priority, std::function<void()> fn, uint32 stackSize) {
  PRThread *t = Create(name, priority, stackSize);
  if (t != nullptr) Start(t, std::move(fn));
  return t;
}

std::vector<std::string> &Trace() { return g_trace; }

void Note(const std::string &what) { g_trace.push_back(what); }

uint32 Now() { return GetTickCount(); }

void Settle(uint32 millis) { PR_Sleep(int64{millis} * kMs); }

}  // namespace kt
