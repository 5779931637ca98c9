/*
 * jvprofile.h: the call profiler: for every pair of calling and called
 * method, how often the call happened and how many milliseconds it took.
 *
 * The table has 10,001 slots and holds at most 10,000 pairs; a pair's slot
 * is found from the two method addresses and probed downward with
 * wrap-around.  A callee of -1 stands for collector runs.  The table exists
 * while profiling is on (ProfileReset makes or clears it); it is updated
 * without a lock, as threads switch only inside runtime calls.
 */
#ifndef BEANVM16_JVPROFILE_H
#define BEANVM16_JVPROFILE_H

#include <stdio.h>

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

enum { PROFILE_SLOTS = 10001, PROFILE_MAX_ENTRIES = 10000 };

/* One pair of calling and called method. */
typedef struct ProfileEntry {
  MethodBlock *caller; /* null: unknown */
  MethodBlock *callee; /* null: the slot is empty; -1: the collector */
  uint32 count;
  uint32 time; /* milliseconds */
} ProfileEntry;

/* The callee recorded for collector runs. */
#define PROFILE_COLLECTOR ((MethodBlock *)-1)

/* Nonzero while calls are recorded (the interpreter, the native invokers
 * and the collector read it). */
PR_PUBLIC_DATA(int16) callProfiling;
/* The table (null while profiling never was on) and its used slots. */
PR_PUBLIC_DATA(ProfileEntry *) profileTable;
PR_PUBLIC_DATA(int32) profileEntryCount;
/* The file ProfileWrite writes, a DOS path ("java.prof" unless set). */
PR_PUBLIC_DATA(const char *) profileFileName;

/* Makes the table if needed, empties it and sets the count to 0; false
 * when it cannot be had. */
PR_PUBLIC_API(bool16) ProfileReset(void);
/* The low 32 bits of the millisecond clock. */
PR_PUBLIC_API(uint32) ProfileClock(void);
/* Counts one call of `callee` from `caller` taking `elapsed` ms; a new pair
 * beyond the 10,000th prints "profile table overflow" and ends the thread
 * through the VM's exit with status 1. */
PR_PUBLIC_API(void) ProfileRecordCall(MethodBlock *caller, MethodBlock *callee, int32 elapsed);
/* The report, highest count first. */
PR_PUBLIC_API(void) ProfileDump(FILE *stream);
/* The report into profileFileName; "Can't write to NAME" on the console
 * when the file cannot be opened. */
PR_PUBLIC_API(void) ProfileWrite(void);

/* Does nothing: 64-bit division is done by the long helpers. */
PR_PUBLIC_API(void) jlong_udivmod(void);

PR_END_EXTERN_C

#endif
