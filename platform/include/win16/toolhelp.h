/*
 * toolhelp.h: TOOLHELP's task lookup and task termination, KERNEL's
 * current task.
 *
 * The process is one task, W16_PROGRAM_TASK, of the module "CORVANE" (the
 * program, module and instance 0, module.h).  TaskFindHandle and TaskFirst
 * fill a TASKENTRY of 40 bytes, as TOOLHELP's, for it; dwSize must be set to
 * that size first.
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

#define W16_PROGRAM_TASK ((HTASK)0x0F00)
#define MAX_MODULE_NAME 9

typedef struct TASKENTRY {
  DWORD dwSize;
  HTASK hTask;
  HTASK hTaskParent;
  HINSTANCE hInst;
  HMODULE hModule;
  WORD wSS;
  WORD wSP;
  WORD wStackTop;
  WORD wStackMinimum;
  WORD wStackBottom;
  WORD wcEvents;
  HGLOBAL hQueue;
  char szModule[MAX_MODULE_NAME + 1];
  WORD wPSPOffset;
  HANDLE hNext;
} TASKENTRY;

WIN16_API HTASK GetCurrentTask(void);
/* Fills the entry of a task; FALSE for another handle or a wrong dwSize. */
WIN16_API BOOL TaskFindHandle(TASKENTRY *entry, HTASK task);
/* The first task, the program's; TaskNext answers the tasks a test added
 * (tasks.h) after it, then FALSE. */
WIN16_API BOOL TaskFirst(TASKENTRY *entry);
WIN16_API BOOL TaskNext(TASKENTRY *entry);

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
