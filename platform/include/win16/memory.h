/*
 * memory.h: the KERNEL global heap.
 *
 * Blocks are named by 16-bit handles and reached through GlobalLock, which
 * counts locks; GlobalUnlock counts them down.  Blocks that are not asked for
 * zero-filled come back filled with 0xA5, so code that forgets GMEM_ZEROINIT
 * shows it.  One block holds at most W16_GLOBAL_MAX_BLOCK bytes (the 386
 * enhanced-mode limit); a test may also cap the heap's total to make
 * allocations fail on purpose.
 *
 * A movable block may be discarded (GlobalDiscard, or the system making room
 * when the heap's cap is reached: then unlocked GMEM_DISCARDABLE blocks go,
 * oldest handle first).  A discarded block keeps its handle: GlobalFlags
 * shows GMEM_DISCARDED, GlobalSize answers 0, GlobalLock answers null, and
 * GlobalReAlloc with a size gives it bytes again (filled as a new block's);
 * GlobalFree releases the handle.  A locked block is never discarded.
 *
 * GlobalHandle takes a flat pointer anywhere inside a block (the selector of
 * the 16-bit form has no meaning with 32-bit flat addresses).
 */
#ifndef WIN16_MEMORY_H
#define WIN16_MEMORY_H

#include "win16/win16.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

/* GlobalFlags: the lock count is in the low byte. */
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_DISCARDED 0x4000

/* The largest single block: 16 MB less 64 KB. */
#define W16_GLOBAL_MAX_BLOCK 0x00FF0000UL

/* A new block of `size` bytes, or 0.  A size of 0 or above the largest
 * block fails. */
WIN16_API HGLOBAL GlobalAlloc(UINT flags, DWORD size);

/* Resizes a block, keeping its contents up to the smaller size; growth is
 * zero-filled with GMEM_ZEROINIT.  A locked block grows only when `flags`
 * has GMEM_MOVEABLE (it may move).  Returns the handle, or 0 on failure, in
 * which case the block is unchanged. */
WIN16_API HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD size, UINT flags);

/* Discards a movable, unlocked block (GlobalReAlloc to size 0 with
 * GMEM_MOVEABLE): the handle, or 0 when the block is fixed or locked. */
WIN16_API HGLOBAL GlobalDiscard(HGLOBAL mem);

/* The block's address with its lock count raised, or null for a bad handle
 * or a discarded block. */
WIN16_API void *GlobalLock(HGLOBAL mem);

/* Lowers the lock count; TRUE while the block stays locked. */
WIN16_API BOOL GlobalUnlock(HGLOBAL mem);

/* Frees the block: 0 on success, the handle itself when it names no block. */
WIN16_API HGLOBAL GlobalFree(HGLOBAL mem);

/* The handle of the block that holds `address`, or 0. */
WIN16_API HGLOBAL GlobalHandle(const void *address);

/* The block's size in bytes, 0 for a bad handle. */
WIN16_API DWORD GlobalSize(HGLOBAL mem);

/* The lock count (GMEM_LOCKCOUNT), GMEM_DISCARDABLE and GMEM_DISCARDED of
 * the block. */
WIN16_API UINT GlobalFlags(HGLOBAL mem);

/* Test hooks: the number of live blocks, a cap on the total bytes the
 * heap may hold (0 removes the cap), and a budget of allocations: after
 * `count` more blocks allocated or grown every allocation fails, until a
 * negative count removes the budget. */
WIN16_API DWORD w16_GlobalBlockCount(void);
WIN16_API void w16_SetGlobalHeapLimit(DWORD total);
WIN16_API void w16_SetGlobalAllocBudget(long count);
/* Test hook: discards every unlocked GMEM_DISCARDABLE block, as the system
 * does when memory runs short; the number discarded. */
WIN16_API DWORD w16_DiscardGlobalBlocks(void);

#endif
