/*
 * io_fixture.h: a VM created as a host creates one, in a temporary root
 * folder, for the tests of java.io and the standard streams.
 *
 * main() makes a fresh host folder drive C:'s root, copies the class
 * library's and the tests' archives into it, creates the VM with
 * LoadRuntimeLibraries and InitializeJavaVM, and captures what Java writes
 * to its standard output and error through the system layer's console
 * writer.  The folder is removed when the program ends.
 */
#ifndef IO_FIXTURE_H
#define IO_FIXTURE_H

#include <string>

#include "beanvm16/jvexec.h"
#include "jvtest_common.h"

namespace iot {

ExecEnv *Env();
int16 CreationResult();
/* The host folder that is drive C:'s root. */
const std::string &Root();
/* The bytes Java wrote to standard output (handle 1) or error (2) since
 * the last ClearConsole. */
std::string Console(int32 handle);
void ClearConsole();

/* The text iot.<className>.<method>() returns, or "threw C: message" when
 * it leaves an exception pending (then cleared). */
std::string Run(const char *className, const char *method);

}  // namespace iot

#endif
