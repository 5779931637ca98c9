/*
 * prgc.h: the collected heap, its collection and its dumps.
 *
 * A client describes its object types (PRGCType) and root finders; the
 * runtime allocates objects in heap segments (61440 bytes unless PR_InitGC
 * says otherwise; an object of 16384 bytes or more gets a segment of its
 * own, of any size), the heap growing up to heapLimit, and a
 * stop-the-world mark and sweep frees what the roots no longer reach.
 * Unreachable objects of a type with a finalizer survive one more
 * collection and are finalized once on the "finalizer" thread; weak
 * pointers to dead objects are cleared.  Every pointer a marker is handed
 * may point anywhere inside an object; values outside the heap are ignored.
 * The one conservative root is the built-in "scan threads": every word at
 * a 4-byte boundary of each thread's live native stack (the collecting
 * thread's from the collection's own frame up) and of its saved registers
 * is taken as a possible pointer, so a stale word in a live frame may keep
 * a dead object for a while.
 *
 * Invariants: every object is a 32-bit header followed by its body, and the
 * client only ever sees the body (header + 4); the header-bit map has a bit
 * set at every object's header (and, during a collection, at every free
 * piece); outside a collection free space is in binned chunks without
 * header or bit.  busyBytes + freeBytes == heapBytes after every collection.
 * Every heap operation holds the re-entrant monitor "gc-lock"; a collection
 * also holds "single-lock", so nothing else runs while it marks and sweeps.
 */
#ifndef BASERT16_PRGC_H
#define BASERT16_PRGC_H

#include <stdio.h>

#include "basert16/prmon.h"
#include "basert16/prthread.h"
#include "basert16/prtypes.h"

/* A collected object type.  Every function may be null. */
typedef struct PRGCType {
  /* Reports every pointer of the object with the info record's markPointer
   * and markBlock; null: the object holds no pointers. */
  void (*scan)(void *body);
  /* Called once, on the finalizer thread and outside the lock, for an
   * object found unreachable; null: no finalization. */
  void (*finalize)(void *body);
  /* Describes the object in a heap dump and ends the line; `level` is 0. */
  void (*dump)(FILE *stream, void *body, PRBool detailed, intn level);
  /* Adds the object (block size `size`) to the client's summary. */
  void (*summarize)(void *body, uint32 size);
  /* Called by the sweep for every dead object, before its space is reused. */
  void (*freeHook)(void *body);
  /* Offset within the body of the object's one weak pointer (a body
   * pointer or null); non-null only for weak-link types. */
  uint16 (*getWeakLinkOffset)(void *body);
  /* Letter shown for the type in heap dumps; 0 shows "?". */
  char kind;
} PRGCType;

/* A row of the type table: the registered copy and what it implies. */
typedef struct PRGCTypeRow {
  PRGCType type;
  uint32 flags; /* PR_GC_TYPE_* */
} PRGCTypeRow;

enum {
  PR_GC_TYPE_BUSY = 1,  /* the row is in use */
  PR_GC_TYPE_FINAL = 2, /* the type has a finalizer */
  PR_GC_TYPE_WEAK = 4   /* the type has a weak link */
};

/* Rows 0 to 254 can be registered; 255 is the type of free pieces. */
#define PR_GC_TYPE_COUNT 256
#define PR_GC_FREE_TYPE 255

/* The one flag of PR_AllocMemory that has an effect: the header lies on a
 * multiple of 8, so the double words after the body's first word are
 * aligned. */
#define PR_ALLOC_DOUBLE_ALIGN 2

typedef void (*PRGCMarkBlockProc)(void **base, int32 count);
typedef void (*PRGCMarkPointerProc)(void *pointer);
typedef void (*PRGCHook)(void *argument);
typedef void (*PRGCRootFinder)(void *argument);
typedef void (*PRGCSummaryPrinter)(FILE *stream, void *closure);

/* A registered root finder; entries are never freed. */
typedef struct RootFinderEntry {
  struct RootFinderEntry *next;
  PRGCRootFinder finder;
  const char *name; /* the caller's text, shown in dumps */
  void *argument;
} RootFinderEntry;

/*
 * The collector's record.  Clients read and call its fields by position,
 * so the order and the 32-bit widths are part of the interface.  The four
 * mark operations are the collector's own outside heap dumps; a dump swaps
 * in operations that print instead of marking.
 */
typedef struct PRGCInfo {
  int32 logLevel;
  uint32 busyBytes;  /* objects, headers and small free pieces */
  uint32 freeBytes;  /* the binned free chunks */
  uint32 heapBytes;  /* all segments */
  uint32 heapLimit;  /* the heap never grows past it: maximum segment size x 400 unless set */
  char *lowAddress;  /* lowest segment start */
  char *highAddress; /* highest segment end */
  PRMonitor *lock;   /* "gc-lock" */
  PRThread *finalizerThread;
  PRGCMarkBlockProc markBlock;     /* for type scan functions */
  PRGCMarkPointerProc markPointer; /* for type scan functions */
  PRGCMarkBlockProc rootBlock;     /* for root finders */
  PRGCMarkPointerProc rootPointer; /* for root finders */
  FILE *dumpStream; /* the stream of the heap dump in progress, else null */
  PRGCTypeRow *types;
  PRGCHook beginGCHook;
  void *beginGCHookArgument;
  PRGCHook endGCHook;
  void *endGCHookArgument;
  PRGCHook beginFinalizeHook; /* kept for the getter only */
  void *beginFinalizeHookArgument;
  PRGCHook endFinalizeHook;   /* kept for the getter only */
  void *endFinalizeHookArgument;
  RootFinderEntry *rootFinders;
} PRGCInfo;

/* Set-up (once) and the record, which always exists (its type table is
 * null until PR_InitGC). */
PR_PUBLIC_API(void) PR_InitGC(int32 logLevel, uint32 initialHeapSize, uint32 segmentSize);
PR_PUBLIC_API(PRGCInfo *) PR_GetGCInfo(void);
/* Sets heapLimit, the bytes the heap may grow to; PR_InitGC sets the
 * default, and before it this does nothing.  A heap already larger keeps
 * its segments but grows no more; an allocation that would need more
 * returns null.  Cannot fail. */
PR_PUBLIC_API(void) PR_SetGCHeapLimit(uint32 limit);
/* Grows the heap by ordinary segments (of at most 8 MB each) until it
 * holds `bytes` or no more can be had under heapLimit: heapBytes after
 * (0 before PR_InitGC).  A client's initial heap beyond one segment. */
PR_PUBLIC_API(uint32) PR_GrowGCHeap(uint32 bytes);

/* The type's index, or -1 when the table is full, before PR_InitGC and
 * for a null type. */
PR_PUBLIC_API(intn) PR_RegisterType(const PRGCType *type);
/* 0, or -1 when the entry can't be allocated.  Finders run in the reverse
 * order of registration. */
PR_PUBLIC_API(intn) PR_RegisterRootFinder(PRGCRootFinder finder, const char *name,
                                          void *argument);

PR_PUBLIC_API(void) PR_SetBeginGCHook(PRGCHook hook, void *argument);
PR_PUBLIC_API(void) PR_GetBeginGCHook(PRGCHook *hook, void **argument);
PR_PUBLIC_API(void) PR_SetEndGCHook(PRGCHook hook, void *argument);
PR_PUBLIC_API(void) PR_GetEndGCHook(PRGCHook *hook, void **argument);
PR_PUBLIC_API(void) PR_SetBeginFinalizeHook(PRGCHook hook, void *argument);
PR_PUBLIC_API(void) PR_GetBeginFinalizeHook(PRGCHook *hook, void **argument);
PR_PUBLIC_API(void) PR_SetEndFinalizeHook(PRGCHook hook, void *argument);
PR_PUBLIC_API(void) PR_GetEndFinalizeHook(PRGCHook *hook, void **argument);

/* A zero-filled body of a new object of a registered type, or null (no
 * room under heapLimit, no memory, or inside a collection's callbacks). */
PR_PUBLIC_API(void *) PR_AllocMemory(uint32 bytes, intn type, uintn flags);
/* Always double-aligned, never finalized and never weak-linked. */
PR_PUBLIC_API(void *) PR_AllocSimpleMemory(uint32 bytes, intn type);
/* While off, both allocators return null at once. */
PR_PUBLIC_API(void) PR_EnableAllocation(intn on);

/* The object's two client flag bits (0 for null or outside the heap);
 * setting stores the low two bits and returns the previous ones. */
PR_PUBLIC_API(intn) PR_GetObjectHeader(void *body);
PR_PUBLIC_API(intn) PR_SetObjectHeader(void *body, intn bits);

/* Whether the address lies in one of the heap's segments (false before
 * PR_InitGC). */
PR_PUBLIC_API(PRBool) PR_GC_In_Heap(void *pointer);
/* Bytes between the lowest address the thread's stack may reach and its
 * current stack position (for another thread: its position when it last
 * switched away); cannot fail. */
PR_PUBLIC_API(int32) PR_StackSpaceLeft(PRThread *thread);

/* Collection and finalization. */
PR_PUBLIC_API(void) PR_GC(void);
/* 1 when it had to wait for the finalizer thread, else 0. */
PR_PUBLIC_API(intn) PR_ForceFinalize(void);
PR_PUBLIC_API(void) PR_ShutdownGC(void);

/* Dumps and summaries; the memory forms append to "memory.out". */
PR_PUBLIC_API(void) PR_DumpGCHeap(FILE *stream, PRBool detailed);
PR_PUBLIC_API(void) PR_DumpMemory(PRBool detailed);
PR_PUBLIC_API(void) PR_RegisterSummaryPrinter(PRGCSummaryPrinter printer, void *closure);
PR_PUBLIC_API(void) PR_DumpGCSummary(FILE *stream, PRBool detailed);
PR_PUBLIC_API(void) PR_DumpMemorySummary(void);
PR_PUBLIC_API(void) PR_DumpIndent(FILE *stream, intn count);
PR_PUBLIC_API(void) PR_DumpApplicationHeaps(void);

#endif
