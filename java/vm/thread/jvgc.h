/*
 * jvgc.h: the VM's side of the runtime's collected heap.
 *
 * The runtime's mark-and-sweep collector knows blocks, types and roots but
 * nothing of Java; this module tells it.  Five block types (no-reference
 * bodies, weak-link objects, ordinary objects and reference arrays,
 * finalizable objects, class bodies) say how each kind is scanned,
 * finalized, dumped, summarized and freed.  Two root finders mark what the
 * VM holds outside the heap: every Java thread's object, frames, operand
 * stacks and pending exception, the interned strings, the static
 * exceptions and the reference tables registered here ("scan java
 * threads"); the sticky classes and the loader-less classes with statics,
 * each with its superclass chain ("scan class table").  A class no root
 * reaches is freed: it leaves the loaded-class table and its memory waits
 * for FreeClassArenas, which runs after every CollectGarbage (never inside
 * a collection).  Finalizers run on the collector's finalizer thread,
 * which carries the Java identity "Finalizer thread".
 *
 * Precise and conservative: a frame's operand words count up to its
 * stackTop (every step that can collect or switch stores it), except in a
 * frame that is calling something other than a bytecode method, whose
 * arguments lie above it: there the whole operand stack counts.  Every
 * local of every frame counts, whatever it holds now, and so do the words
 * a reference table or a static exception holds; the runtime scans the
 * threads' native stacks word by word (prgc.h).
 */
#ifndef BEANVM16_JVGC_H
#define BEANVM16_JVGC_H

#include <stdio.h>

#include "basert16/prgc.h"
#include "beanvm16/jvexec.h"

PR_BEGIN_EXTERN_C

/* Starts the collector with the VM's types, root finders and summary
 * printer: 1.  The minimum size is the initial heap (0: the collector's
 * default segment), the maximum the most the heap grows to (0: 64 MB; an
 * initial heap above it is cut to it).  Past the maximum allocations fail
 * and the VM raises OutOfMemoryError. */
PR_PUBLIC_API(int32) InitializeHeap(int32 maximumHeapSize, int32 minimumHeapSize);
/* The start-up record's collection settings, taken by the next
 * InitializeHeap: verbose (non-zero: one line per collection on the
 * console's error stream, what it freed and the heap's size and maximum)
 * and class collection (0: every loaded class stays).  Before any call:
 * quiet, classes collected. */
PR_PUBLIC_API(void) SetCollectionOptions(int16 verbose, int16 classCollection);
/* A full collection now, then the memory of the classes it freed. */
PR_PUBLIC_API(void) CollectGarbage(void);
/* Runs the pending finalizers now and waits for them. */
PR_PUBLIC_API(void) ForceFinalization(void);
PR_PUBLIC_API(int64) HeapTotalBytes(void);
PR_PUBLIC_API(int64) HeapFreeBytes(void);
PR_PUBLIC_API(int64) HeapTotalBytesHeldBack(void);
PR_PUBLIC_API(int64) HeapFreeBytesHeldBack(void);

/* StartFinalizerThread, which the thread system's start calls: jvhooks.h. */
/* The finalizer's Thread object once it exists, else null. */
PR_PUBLIC_API(HObject *) FinalizerThreadObject(void);

/* "null", the class name of an object, "name[length]" of an array; the
 * text lies in one buffer the next call overwrites. */
#define OBJECT_NAME_BUFFER 256
PR_PUBLIC_API(const char *) ObjectClassName(HObject *handle);

/* The heap summary's printer (the collector calls it after summarizing
 * every block): a row per class, the totals and the legend; the next
 * summary starts afresh. */
PR_PUBLIC_API(void) PrintHeapSummary(FILE *stream, void *closure);

/* The reference tables of the native interfaces, marked by "scan java
 * threads" once registered (null: none).  The thread marker sees each
 * Java thread's environment and marks that thread's local references. */
typedef void (*ThreadReferenceMarker)(ExecEnv *ee, PRGCMarkPointerProc markOne);
typedef void (*GlobalReferenceMarker)(PRGCMarkPointerProc markOne, PRGCMarkBlockProc markRange);
typedef struct ReferenceTableMarkers {
  ThreadReferenceMarker jniLocals;
  GlobalReferenceMarker jriGlobals;
  GlobalReferenceMarker jniGlobals;
} ReferenceTableMarkers;
PR_PUBLIC_API(void) SetReferenceTableMarkers(const ReferenceTableMarkers *markers);

/* Collection stress: with a non-zero level every allocation of a VM object
 * first runs a full collection.  The environment variable JAVA_GC_STRESS
 * (a number) gives the level InitializeHeap starts with.  The previous
 * level. */
PR_PUBLIC_API(uint16) SetCollectionStress(uint16 level);

PR_END_EXTERN_C

#endif
