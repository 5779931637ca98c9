/*
 * toolhelp.h: TOOLHELP's task termination.
 *
 * TerminateApp ends a task; a null task means the current one.  The host or
 * a test may install what it does instead (the call is then expected to
 * return); every call is recorded either way.  With nothing installed the
 * process ends at once with the flags word as its exit status.
 */
#ifndef WIN16_TOOLHELP_H
#define WIN16_TOOLHELP_H

#include "win16/win16.h"

#define UAE_BOX 0x0000
#define NO_UAE_BOX 0x0001

WIN16_API void TerminateApp(HTASK task, WORD flags);

typedef void (*W16TerminateHandler)(HTASK task, WORD flags, void *closure);

/* Installs the handler (null restores ending the process); returns the
 * previous one. */
WIN16_API W16TerminateHandler w16_SetTerminateHandler(W16TerminateHandler handler,
                                                      void *closure);

/* What TerminateApp has been called with so far. */
typedef struct W16TerminateRecord {
  DWORD calls;      /* number of calls since start */
  HTASK lastTask;   /* task of the latest call */
  WORD lastFlags;   /* flags word of the latest call */
} W16TerminateRecord;

WIN16_API W16TerminateRecord w16_TerminateRecord(void);

#endif
