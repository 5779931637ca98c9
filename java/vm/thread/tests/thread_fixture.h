/*
 * thread_fixture.h: a VM started as its creation starts one, for the tests
 * of threads, the collector's side and the compiler interface.
 *
 * main() starts the runtime on a driven clock, then, in creation's order,
 * the thread-start lock, the primordial environment, the heap with the
 * VM's types and roots, the named locks, a class path of our library and
 * the tests' classes, the VM's static natives, and the primordial thread
 * (named "main") with the thread system and the finalizer's identity.
 * Calls into Java are the library's: they run the tests' classes in the
 * interpreter.
 *
 * Every thread has its own copy of the stack region the test frames lie
 * in, so what threads share lives in static storage.  Objects a test
 * wants collected are made by Worker bodies: a worker's
 * stack is gone once it exited, so nothing but the roots under test can
 * keep them.
 */
#ifndef THREAD_FIXTURE_H
#define THREAD_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "beanvm16/jvexec.h"
#include "beanvm16/jvthread.h"
#include "jvtest_common.h"

namespace tt {

ExecEnv *Env();
HObject *MainThread();
Classjava_lang_Thread *ThreadFields(HObject *thread);

using jt::PendingClass;
using jt::StringText;
using jt::SystemClass;
inline std::string Text(HArray *chars) { return jt::CharsText(chars); }

HObject *New(const char *className);
/* The instance field's address in the object, or null. */
void *FieldOf(HObject *object, const char *name);
HArray *CharArray(const std::string &text);

std::string PendingMessage(ExecEnv *ee);

/* The serials tg/Finalizable's finalizer noted, in order, and a fresh
 * list. */
std::vector<int32> Finalized();
void ClearFinalized();
/* A tg/Finalizable with the serial (a negative one throws when
 * finalized). */
HObject *Probe(int32 serial);

/* Runs `body` on a new runtime thread of the priority and lets it finish
 * (the caller sleeps on the driven clock until it has). */
void Worker(const std::function<void()> &body, intn priority = 16);
/* Sleeps the caller for `millis` of driven time. */
void Settle(uint32 millis = 500);
/* A full collection after the dead part of the stack is cleared, then the
 * finalizers it queued. */
void CollectAndFinalize();

/* What went to the debug output since the last call. */
std::string TakeDebugOutput();

/* A Java thread made with sysThreadCreate (suspended, not yet resumed):
 * its Thread object has a fresh environment and the name given. */
struct JavaThread {
  HObject *object = nullptr;
  sys_thread_t *thread = nullptr;
};
JavaThread MakeJavaThread(const std::string &name, bool userThread, JavaThreadBody body);

}  // namespace tt

#endif
