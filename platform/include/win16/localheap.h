/*
 * localheap.h: a module's local heap (KERNEL's LocalAlloc family).
 *
 * A 16-bit module keeps small records in the heap of its data segment.
 * Here every module shares one local heap of the task: LocalInit records
 * the segment a module names and answers TRUE, so a module written for
 * its own heap starts it as it always did.  Blocks are named by 16-bit
 * handles, never 0, reached through LocalLock (counting locks) and
 * released by LocalFree; a handle that names no live block is refused by
 * every call.  Blocks not asked for zero-filled come back filled with
 * 0xA5, so code that forgets LMEM_ZEROINIT shows it.  No segment limits
 * the heap; a test makes allocations fail on purpose instead.
 */
#ifndef WIN16_LOCALHEAP_H
#define WIN16_LOCALHEAP_H

#include "win16/win16.h"

typedef HANDLE HLOCAL;

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

/* Starts the local heap of a data segment: TRUE. */
WIN16_API BOOL LocalInit(UINT segment, UINT start, UINT end);

/* A new block of `size` bytes (at least 1), or 0. */
WIN16_API HLOCAL LocalAlloc(UINT flags, UINT size);

/* Resizes a block, keeping its contents up to the smaller size; growth is
 * zero-filled with LMEM_ZEROINIT.  A locked block grows only with
 * LMEM_MOVEABLE in `flags`.  The handle, or 0 with the block unchanged. */
WIN16_API HLOCAL LocalReAlloc(HLOCAL mem, UINT size, UINT flags);

/* The block's address with its lock count raised, or null. */
WIN16_API void *LocalLock(HLOCAL mem);

/* Lowers the lock count; TRUE while the block stays locked. */
WIN16_API BOOL LocalUnlock(HLOCAL mem);

/* Frees the block: 0 on success, the handle itself when it names none. */
WIN16_API HLOCAL LocalFree(HLOCAL mem);

/* The block's size in bytes, 0 for a bad handle. */
WIN16_API UINT LocalSize(HLOCAL mem);

/* Test hooks: the number of live blocks, and a budget: after `count` more
 * allocations (or growths) every one fails, until a negative count lifts
 * the budget. */
WIN16_API UINT w16h_LiveLocalBlocks(void);
WIN16_API void w16_FailLocalAllocation(long count);

#endif
