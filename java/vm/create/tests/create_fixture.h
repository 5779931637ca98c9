/*
 * create_fixture.h: a VM created as a host creates one, for the tests of
 * creation, shut-down and the races between Java threads.
 *
 * main() starts the runtime on a driven clock and creates the VM with
 * LoadRuntimeLibraries and InitializeJavaVM from a start-up record it
 * fills (the class path of our library and the tests' classes).  A
 * start-up that must fail or differ runs in a child process of the same
 * program (StartUpInChild), which creates its own VM and reports one line
 * of what it found.  Every thread has its own copy of the stack region the
 * test frames lie in, so what threads share lives in static storage.
 */
#ifndef CREATE_FIXTURE_H
#define CREATE_FIXTURE_H

#include <string>

#include "beanvm16/jvexec.h"
#include "beanvm16/jvthread.h"
#include "jvtest_common.h"

namespace ct {

/* The primordial environment, and the result of the program's creation. */
ExecEnv *Env();
int16 CreationResult();
/* The class path text handed to creation (still the caller's). */
const char *CallersClassPath();
/* What the VM's console printed during creation. */
std::string CreationConsole();

using jt::CharsText;
using jt::PendingClass;
using jt::StringText;
using jt::SystemClass;

/* "result=R inlining=I compiler=C pending=P group=G console=M" of a child
 * process that created its VM as the case says: creation's result, the
 * inlining switch, whether a compiler started, the pending exception's
 * class, the main thread group's name and the console's first line. */
std::string StartUpInChild(const std::string &startUpCase);

/* A Java thread (its Thread object through *object) that runs
 * body(that object) once resumed. */
sys_thread_t *MakeJavaThread(JavaThreadBody body, HObject **object);
/* Sleeps the caller for `millis` of driven time. */
void Settle(uint32 millis = 500);

}  // namespace ct

#endif
