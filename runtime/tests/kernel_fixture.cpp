#include "kernel_fixture.h"

#include "basert16/prclock.h"
#include "win16/clock.h"

#include <list>

namespace kt {

namespace {

constexpr int64 kStartWall = int64{1700000000} * 1000000;
std::vector<std::string> g_trace;

// The bodies of started threads.  A body goes when its thread returns from
// it; a thread destroyed inside its body never returns, so what is left
// here is freed when the test process ends.
std::list<std::function<void()>> g_bodies;

void run_function(void *arg, void *) {
  auto *fn = static_cast<std::function<void()> *>(arg);
  (*fn)();
  g_bodies.remove_if([fn](const std::function<void()> &body) { return &body == fn; });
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
  g_bodies.push_back(std::move(fn));
  intn r = PR_Start(t, run_function, &g_bodies.back(), nullptr);
  if (r != 0) g_bodies.pop_back();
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
