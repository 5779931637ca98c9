/*
 * kernel.h: KERNEL's answers about the system, its error mode, and Yield.
 *
 * The system is Windows 3.10 in 386 enhanced mode on MS-DOS 5.00; tests may
 * make it another (an older version, a 286 in standard mode) to reach the
 * callers' refusals.  SetErrorMode only records the mode: no box is ever
 * shown for a missing file or a critical error.  There is one task, so
 * Yield returns at once; it is counted.
 */
#ifndef WIN16_KERNEL_H
#define WIN16_KERNEL_H

#include "win16/win16.h"

/* GetWinFlags bits. */
#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_WIN286 0x0010
#define WF_ENHANCED 0x0020
#define WF_WIN386 0x0020
#define WF_CPU086 0x0040
#define WF_CPU186 0x0080
#define WF_LARGEFRAME 0x0100
#define WF_SMALLFRAME 0x0200
#define WF_80x87 0x0400

/* SetErrorMode flags. */
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000

/* The low word is Windows' version (the major number in its low byte, the
 * minor in its high byte: 0x0A03 for 3.10), the high word DOS's (the major
 * number in its high byte: 0x0500 for 5.00). */
WIN16_API DWORD GetVersion(void);
/* WF_PMODE | WF_CPU386 | WF_ENHANCED unless a test set other flags. */
WIN16_API DWORD GetWinFlags(void);
/* Sets the error mode; the mode before. */
WIN16_API UINT SetErrorMode(UINT mode);
WIN16_API void Yield(void);

/* ---- For tests ---- */

/* What GetVersion and GetWinFlags answer from now on (0: the default). */
WIN16_API void w16_SetVersion(DWORD version);
WIN16_API void w16_SetWinFlags(DWORD flags);

/* The SetErrorMode calls and Yields so far, and the mode now. */
typedef struct W16KernelRecord {
  DWORD errorModeCalls;
  UINT errorMode;
  DWORD yields;
} W16KernelRecord;
WIN16_API W16KernelRecord w16_KernelRecord(void);

#endif
