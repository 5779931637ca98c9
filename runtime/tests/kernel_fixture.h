/*
 * kernel_fixture.h: running test code inside a started runtime.
 *
 * RunRuntime starts the runtime on a driven clock that skips idle time and
 * runs the body as the primordial thread.  The body's caller frames lie
 * above the shared stack region, so the test's locals there are seen alike
 * by every thread; what a thread keeps on its own stack is its own.
 */
#ifndef KERNEL_FIXTURE_H
#define KERNEL_FIXTURE_H

#include "basert16/prthread.h"

#include <functional>
#include <string>
#include <vector>

namespace kt {

constexpr int64 kForever = 0x7FFFFFFFFFFFFFFFLL;
constexpr int64 kMs = 1000;

/* Starts the runtime (primordial priority `priority`) and runs `body`. */
void RunRuntime(const std::function<void()> &body, intn priority = 10);

/* Creates and starts a thread running `fn`; null on failure. */
PRThread *Spawn(const char *name, intn priority, std::function<void()> fn, uint32 stackSize = 0);

/* Creates a thread running `fn` without starting it. */
PRThread *Create(const char *name, intn priority, uint32 stackSize = 0);
intn Start(PRThread *t, std::function<void()> fn);

/* The shared trace every test appends to. */
std::vector<std::string> &Trace();
void Note(const std::string &what);

/* Ticks since the runtime started (driven clock, milliseconds). */
uint32 Now();

/* Lets the primordial thread wait until every other thread has nothing to
 * do: it sleeps, so lower threads run, for `millis` of driven time. */
void Settle(uint32 millis = 1000);

}  // namespace kt

#endif
