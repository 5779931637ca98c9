/*
 * pagelock.h: KERNEL's page locking of global memory blocks.
 *
 * Windows 3.1 in enhanced mode pages memory to disk; what an interrupt-time
 * callback touches must be page-locked first.  Here nothing is ever paged
 * out, so the locks are counts kept per block and nothing more: a test
 * reads them to check that what was locked was unlocked again.
 */
#ifndef WIN16_PAGELOCK_H
#define WIN16_PAGELOCK_H

#include "win16/win16.h"

/* Raises the block's page-lock count; the new count, 0 for a handle that
 * names no block. */
WIN16_API UINT GlobalPageLock(HGLOBAL mem);
/* Lowers it (a count of 0 stays 0); the new count, 0 for no block. */
WIN16_API UINT GlobalPageUnlock(HGLOBAL mem);

/* For tests: a block's page-lock count, and the sum over every block. */
WIN16_API UINT w16_PageLockCount(HGLOBAL mem);
WIN16_API DWORD w16_PageLocksHeld(void);

#endif
