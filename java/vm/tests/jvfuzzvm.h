/*
 * jvfuzzvm.h: the VM a libFuzzer target runs its inputs in, created once
 * as a host creates it, on the class-path archives of a test folder.
 */
#ifndef JVFUZZVM_H
#define JVFUZZVM_H

#include "beanvm16/jvexec.h"

namespace jt {

/* Starts the runtime on a driven clock with `fixtures` (a folder of the
 * build tree holding lib.zip and fix.zip) as drive C:'s root, and creates
 * the VM on those archives; says why on stderr and aborts when it cannot.
 * The environment lives for the process. */
ExecEnv *CreateFuzzVM(const char *fixtures, const char *target);

}  // namespace jt

#endif
