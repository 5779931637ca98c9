/*
 * jvinit.h: creating the one virtual machine of the process and letting it go.
 *
 * Creation is LoadRuntimeLibraries, then InitializeJavaVM on the creating
 * thread with its primordial environment and the caller's start-up record;
 * destruction is ReleaseJavaVMResources, then UnloadRuntimeLibraries.  The
 * order of InitializeJavaVM's steps is fixed: the heap before any object,
 * the named locks before any class, java/lang/Thread before
 * java/lang/System.  A failed creation leaves what its finished steps made.
 * Threads, the heap and the classes live until the process ends; only the
 * stack segments waiting to be freed, the class path's entries and the two
 * library handles go at destruction.
 */
#ifndef BEANVM16_JVINIT_H
#define BEANVM16_JVINIT_H

#include "basert16/prlink.h"
#include "beanvm16/jvclasspath.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvsys.h"

PR_BEGIN_EXTERN_C

/* The two libraries creation loads by name: the VM itself (so that its
 * static native table joins the runtime's lookups) and the window toolkit
 * (its natives, and "shutdownDLL" at destruction). */
#define JAVA_VM_LIBRARY "beanvm16.dll"
#define JAVA_TOOLKIT_LIBRARY "beanui16.dll"

/* The handles LoadRuntimeLibraries keeps; null when not loaded. */
PR_PUBLIC_API(PRLibrary *) JavaVMLibrary(void);
PR_PUBLIC_API(PRLibrary *) JavaToolkitLibrary(void);
/* java/lang/System as creation found it, kept for the VM's life (null
 * before). */
PR_PUBLIC_DATA(ClassHandle *) classJavaLangSystem;

/* Loads the VM's library, then the toolkit unless it is kept already; a
 * library that will not load leaves a null handle and no message. */
PR_PUBLIC_API(void) LoadRuntimeLibraries(void);
/* Starts the VM in the primordial environment `ee` from the record (its
 * class path, heap sizes, debugging flag and debug port): 0, -1 when a step
 * failed (a message went to the console), or the debugger's non-zero
 * start result.  An exception from System.initializeSystemClass stays
 * pending in `ee` and creation goes on.  The record's class path is
 * copied; the caller keeps its text. */
PR_PUBLIC_API(int16) InitializeJavaVM(ExecEnv *ee, const JavaVMInitArgs *args);
/* Frees the stack segments waiting on the deferred-free list and the class
 * path's entries: 0. */
PR_PUBLIC_API(int16) ReleaseJavaVMResources(void *vm);
/* Calls the toolkit's "shutdownDLL" when it has one, unloads the toolkit,
 * then the VM's own library: 0. */
PR_PUBLIC_API(int16) UnloadRuntimeLibraries(void);

PR_END_EXTERN_C

#endif
