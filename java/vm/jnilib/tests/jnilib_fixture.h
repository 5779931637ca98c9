/*
 * jnilib_fixture.h: a VM created as a host creates one, with the JNI test
 * libraries in the module registry, for the tests of Java programs that
 * call native libraries.
 *
 * main() starts the runtime on a driven clock, creates the VM with
 * LoadRuntimeLibraries and InitializeJavaVM from a start-up record, and
 * installs the record's hooks as a host does: the output hook keeps what
 * the console printed (and shows its error stream), the exit hook ends the
 * process with the code, as a launcher's does.  Then it registers JNITEST and JNIMANGLE, two in-process modules
 * written as native libraries are, against the client header alone.
 * Nothing loads them but their names.
 */
#ifndef JNILIB_FIXTURE_H
#define JNILIB_FIXTURE_H

#include <string>

#include "beanvm16/jvexec.h"
#include "jvtest_common.h"
#include "win16/module.h"

namespace jl {

ExecEnv *Env();
/* What the console printed since the last call. */
std::string TakeConsole();

using jt::PendingClass;
using jt::StringText;
using jt::SystemClass;

/* The two libraries' export tables (their JNI names without decoration,
 * and NODL_TABLE for the decorated ones). */
extern const W16Export kJniTestExports[];
extern const W16Export kJniMangleExports[];

}  // namespace jl

#endif
