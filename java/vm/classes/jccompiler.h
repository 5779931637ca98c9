/*
 * jccompiler.h: the natives of java.lang.Compiler.
 *
 * initialize starts an outside just-in-time compiler when a loaded library
 * exports its start entry; the other operations go to the compiler's hook
 * slots and do nothing (false, null) without a compiler.  A null argument
 * raises NullPointerException whether or not a compiler is there.
 */
#ifndef BEANVM16_JCCOMPILER_H
#define BEANVM16_JCCOMPILER_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(void) java_lang_Compiler_initialize(void *unused);
PR_PUBLIC_API(int32) java_lang_Compiler_compileClass(void *unused, ClassHandle *cb);
PR_PUBLIC_API(int32) java_lang_Compiler_compileClasses(void *unused, JHandle *names);
PR_PUBLIC_API(JHandle *) java_lang_Compiler_command(void *unused, JHandle *argument);
PR_PUBLIC_API(void) java_lang_Compiler_enable(void *unused);
PR_PUBLIC_API(void) java_lang_Compiler_disable(void *unused);

PR_END_EXTERN_C

#endif
