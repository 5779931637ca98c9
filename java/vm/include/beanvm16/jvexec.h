/*
 * jvexec.h: execution environments, Java stacks and frames, and the VM's
 * named locks.
 *
 * Every thread that runs Java code owns one ExecEnv: its chain of Java
 * stack segments (8,000 bytes of 32-bit words each), its topmost frame,
 * its java/lang/Thread object and its pending exception.  A frame is an
 * 11-word header with its operand stack right behind it and its locals
 * right below it; the callee's argument words, left on the caller's
 * operand stack, become its first locals in place.  A frame that does not
 * fit in the rest of the segment starts the next one with its arguments
 * copied there; a segment is entered only while the cumulative size before
 * it is below the Java stack limit.  A frame too big for any segment is a
 * StackOverflowError, never an overrun.  Segments of a deleted environment
 * wait on the deferred-free list ("Java stack lock") until the next
 * segment allocation of any thread.
 */
#ifndef BEANVM16_JVEXEC_H
#define BEANVM16_JVEXEC_H

#include <stddef.h>

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

#define JAVASTACK_CHUNK_SIZE 8000
/* Thread-private key of a runtime thread's java/lang/Thread object. */
#define JAVA_THREAD_KEY 0xCAFEBABEu

typedef struct javastack JavaStack;

/* The segment header; the data follows it in the same block. */
struct javastack {
  ExecEnv *ee;          /* the owner; the link of the deferred-free list once released */
  JavaStack *prev;
  JavaStack *next;
  uint32 *end;          /* one past the data */
  int32 cumulativeSize; /* data bytes of this segment and all before it */
  uint32 data[JAVASTACK_CHUNK_SIZE / 4];
};

struct javaframe {
  cp_item *constantPool; /* the method's class's pool (the callee's block across a rewritten invoke) */
  uint8 *returnPc;       /* where the interpreter resumes this frame */
  MethodBlock *method;   /* null in a call-in frame */
  JavaFrame *prev;
  uint32 *stackTop;      /* next free operand word */
  uint32 *locals;        /* local 0 */
  JavaStack *segment;    /* holds the header */
  uint8 *lastPc;         /* the instruction being run, for traces and handlers */
  HObject *monitorObject; /* entered by a synchronized method, left with the frame */
  int32 startTime;       /* the profiler's clock at entry */
  uint32 annotation;     /* the scope permission; 0 as built */
  uint32 operands[1];    /* the operand stack starts here */
};
#define JAVAFRAME_HEADER_WORDS 11

/* A JNI reference table: the local one of every environment, and the
 * VM's global one.  Entries below top are in use or free (use count 0);
 * a local frame's entries start at base. */
typedef struct JNIRefEntry {
  uint32 header;   /* bits 0-28 the use count, 29-31 flags kept for the owner */
  HObject *handle; /* the object the reference stands for */
} JNIRefEntry;
typedef struct JNIRefTable {
  JNIRefEntry *entries; /* null until the first reference */
  int16 base;           /* first entry of the current local frame */
  int16 top;            /* entries in use from index 0 */
  int16 capacity;       /* entries the array holds (at most 32,767) */
} JNIRefTable;

/* The JNI part of an environment (its table and the local references). */
typedef struct JNIEnvPart {
  const void *functions;
  JNIRefTable localRefs;
} JNIEnvPart;

struct execenv {
  const void *interfaces[6]; /* the JRI tables; the ExecEnv is the thread's JRIEnv */
  JavaStack *firstSegment;
  JavaFrame *currentFrame;
  HObject *thread;           /* java/lang/Thread, null in the primordial one at first */
  int8 exceptionKind;        /* 0 none, 1 exception, -1 yield asked, 2 native stack gone */
  HObject *exception;
  JNIEnvPart jniEnv;         /* the JNIEnv handed to natives is its address */
  void *linkingClasses;      /* classes being linked on this thread */
  uint16 yieldCounter;       /* safe points since the last forced yield */
};

/* The Thread object's fields the VM uses, in declaration order. */
typedef struct Classjava_lang_Thread {
  HArray *name;
  int32 priority;
  HObject *threadQ;
  int32 PrivateInfo;   /* the runtime thread */
  ExecEnv *eetop;      /* the environment */
  int32 single_step;
  int32 daemon;
  int32 stillborn;
  HObject *target;
  HObject *group;
  JavaStack *initialStack; /* a segment made in advance by Thread.start, or null */
} Classjava_lang_Thread;

#ifdef __cplusplus
static_assert(offsetof(JavaStack, data) == 20, "a segment header is five words");
static_assert(offsetof(JavaFrame, operands) == 4 * JAVAFRAME_HEADER_WORDS, "a frame header is 11 words");
#endif

/* The Java stack limit in bytes (409,600 unless VM creation sets it). */
PR_PUBLIC_DATA(int32) JavaStackSize;

/* The named locks, made by InitializeVMLocks in this order. */
PR_PUBLIC_DATA(sys_mon_t *) codeRewriteLock;   /* "Code rewrite lock" */
PR_PUBLIC_DATA(sys_mon_t *) javaStackLock;     /* "Java stack lock" */
PR_PUBLIC_DATA(sys_mon_t *) classLoadingLock;  /* "Class loading lock" */
PR_PUBLIC_DATA(sys_mon_t *) binClassLock;      /* "BinClass lock" */
PR_PUBLIC_DATA(sys_mon_t *) globalRefLock;     /* "JNI global reference lock" */
PR_PUBLIC_DATA(sys_mon_t *) stringInternLock;  /* "String intern lock" */
PR_PUBLIC_DATA(sys_mon_t *) nameTypeHashLock;  /* "Name and type hash table lock" */

/* The calling thread's environment: its Java thread's, else the
 * primordial one (null before any exists). */
PR_PUBLIC_API(ExecEnv *) EE(void);

/* Makes the seven locks; false when memory ran out. */
PR_PUBLIC_API(bool16) InitializeVMLocks(void);

/* Fills a fresh environment for the thread object (null: the primordial
 * one, recorded by the first such call).  No memory for the first segment
 * leaves firstSegment null. */
PR_PUBLIC_API(void) InitializeExecEnv(ExecEnv *ee, HObject *thread);
/* Moves the segments to the deferred-free list and frees the environment. */
PR_PUBLIC_API(void) DeleteExecEnv(ExecEnv *ee);
/* Empties the deferred-free list, then a new segment after `previous`, or
 * null. */
PR_PUBLIC_API(JavaStack *) CreateNewJavaStack(ExecEnv *ee, JavaStack *previous);
/* Frees the segments waiting on the deferred-free list (VM destruction). */
PR_PUBLIC_API(void) FlushJavaStackFreeList(void);
/* Segments waiting on the deferred-free list. */
PR_PUBLIC_API(int32) DeferredJavaStackCount(void);

/* Fills a frame header that starts running `code` of `method` (null for a
 * call-in frame) over `pool`, with its locals at `locals`, in `segment`,
 * above the current frame; its operand stack is empty and it holds no
 * monitor.  Cannot fail. */
PR_PUBLIC_API(void) InitJavaFrame(ExecEnv *ee, JavaFrame *frame, cp_item *pool, uint8 *code,
                                  MethodBlock *method, uint32 *locals, JavaStack *segment);
/* Builds the frame of `mb`, whose argument words start at `args` in the
 * caller's segment `segment`, makes it current and enters the monitor of a
 * synchronized method.  Null with StackOverflowError (no message) or
 * OutOfMemoryError pending. */
PR_PUBLIC_API(JavaFrame *) PushJavaFrame(ExecEnv *ee, MethodBlock *mb, uint32 *args,
                                         JavaStack *segment);
/* Leaves the frame's monitor and makes the caller's frame current again. */
PR_PUBLIC_API(void) PopJavaFrame(ExecEnv *ee);
/* The frame before a frame of a compiled method (ACC_MACHINE_COMPILED):
 * the compiler's answer, built in *scratch when it needs one, else prev. */
PR_PUBLIC_API(JavaFrame *) CompiledFramePrev(JavaFrame *frame, JavaFrame *scratch);

PR_END_EXTERN_C

#endif
