/*
 * jvlaunch.h: the command-line launcher and the library's small exports.
 *
 * start_java(argc, argv) reads the options of a `java` program (argv[1]
 * "-argfile" reads them from the files named after it instead), starts the
 * runtime and the VM on the calling thread, runs the named class's
 * main(String[]) there, waits for the other Java threads and destroys the
 * VM.  Its messages go to the console's error stream; the usage and
 * version lines name argv[0] after its last '\'.
 */
#ifndef BEANVM16_JVLAUNCH_H
#define BEANVM16_JVLAUNCH_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* 0 when main returned (or for -help and -version), 1 on every failure
 * and when main ended with an exception. */
PR_PUBLIC_API(int16) start_java(int argc, char **argv);
/* Decimal digits with 'k'/'K' (x 1,024) or 'm'/'M' (x 1,048,576) anywhere,
 * the last suffix counting: the size, or -1 for any other character or a
 * size beyond the signed 32-bit range. */
PR_PUBLIC_API(int32) ParseSize(const char *text);
/* The exit hook start_java gives the VM: output flushed, then the process
 * ends with the code (System.exit's status). */
PR_PUBLIC_API(void) LauncherExitHook(int32 code);
/* What the host does as the program ends, while the VM and its toolkit
 * still run: after main and the other Java threads are done, and before
 * System.exit ends the process (on the thread that called it).  Null (the
 * default): nothing. */
typedef void (*LauncherEndHook)(void);
PR_PUBLIC_API(void) SetLauncherEndHook(LauncherEndHook hook);
/* The host's word on each class path before the VM takes it: `source` is
 * "-classpath", "-addpath" (a path to add) or "CLASSPATH" (the variable,
 * null when unset: the class path then is ".;classes"), from the command
 * line or an argument file alike.  It answers the class path to use, a
 * text from the runtime's heap that the launcher owns, or null to refuse
 * the run after it said why (start_java then answers 1, with the usage
 * after an option's refusal).  Null (the default): every path as given. */
typedef char *(*LauncherClassPathHook)(const char *source, const char *path);
PR_PUBLIC_API(void) SetLauncherClassPathHook(LauncherClassPathHook hook);
/* The runtime's environment, for callers outside the library. */
PR_PUBLIC_API(char *) privateGetenv(const char *name);
PR_PUBLIC_API(intn) privatePutenv(const char *text);

PR_END_EXTERN_C

#endif
