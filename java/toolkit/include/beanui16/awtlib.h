/*
 * awtlib.h: BEANUI16's start, stop and static native table.
 *
 * The virtual machine loads the library by name when it is created and
 * calls "shutdownDLL" (found through the static native table, which the
 * runtime searches before the exports) before unloading it; WEP calls it
 * again when the shell's own task releases the library.  Shut-down stops
 * the dispatcher, destroys every native object of the global list, empties
 * the caches, gives the event records back and disposes the toolkit; with
 * no toolkit it does nothing, so a second call is harmless.
 */
#ifndef BEANUI16_AWTLIB_H
#define BEANUI16_AWTLIB_H

#include "basert16/prlink.h"
#include "beanvm16/jvnative.h"
#include "win16/win16.h"

PR_BEGIN_EXTERN_C

/* The module's own instance handle (0 before LibMain). */
PR_PUBLIC_DATA(HINSTANCE) g_libraryInstance;
/* The margin of a choice control's selection field, in pixels. */
PR_PUBLIC_DATA(int16) AwtChoiceSelectionMargin;

/* Keeps the instance handle: 1. */
PR_PUBLIC_API(int16) LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, char *commandLine);
/* Shuts the toolkit down when the current task is the shell's ("CORVANE"
 * in any letter case); 1 in every case. */
PR_PUBLIC_API(int16) WEP(int16 exitCode);
/* Whether a task's module name is the shell's. */
PR_PUBLIC_API(bool16) IsShellModuleName(const char *module);
PR_PUBLIC_API(void) shutdownDLL(void);
/* The toolkit's rows, for the start-up check (CheckNativeTable). */
PR_PUBLIC_API(const NativeTableRow *) AwtNativeTableRows(void);

PR_END_EXTERN_C

#endif
