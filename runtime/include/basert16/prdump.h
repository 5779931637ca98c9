/*
 * prdump.h: the runtime's diagnostic dumps and duration text.
 *
 * The dumps print the threads, the active monitors and the busy entries of
 * the monitor cache in fixed formats, with switching held off while they
 * walk the runtime's lists.  They go to the diagnostic stream, or through
 * PR_DumpToFile appended to a file under a dated heading; the collector
 * dumps its heap the same way.  A thread's dump routine (set by the Java
 * virtual machine) adds its own lines after the thread's line.
 */
#ifndef BASERT16_PRDUMP_H
#define BASERT16_PRDUMP_H

#include <stdio.h>

#include "basert16/prmon.h"

/* Writes a dump onto a stream. */
typedef void (*PRDumpProc)(FILE *stream, void *arg);

/* To the diagnostic stream: the thread table, the active monitors, the
 * busy monitor-cache entries, all three in that order, one thread's line. */
PR_PUBLIC_API(void) PR_DumpThreads(void);
PR_PUBLIC_API(void) PR_DumpMonitors(void);
PR_PUBLIC_API(void) PR_DumpMonitorCache(void);
PR_PUBLIC_API(void) PR_DumpStuff(void);
PR_PUBLIC_API(void) PR_DumpOneThread(PRThread *thread);

/* The bracketed one-line forms: "[Thread ...]" and "[Monitor ...]". */
PR_PUBLIC_API(void) PR_Thread_print(FILE *stream, PRThread *thread);
PR_PUBLIC_API(void) PR_Monitor_print(FILE *stream, PRMonitor *monitor);

/* "### MESSAGE: [Thread ...], [Monitor ...]\n" to the diagnostic stream
 * (the monitor part only when one is given). */
PR_PUBLIC_API(void) PR_ThreadFun(const char *message, PRThread *thread, PRMonitor *monitor);

/* A duration in its largest whole unit, as "1ms ", "59sec ", "3days "
 * ("inf " from 1000 years); the length stored in the buffer. */
PR_PUBLIC_API(intn) PR_PrintMicrosecondsToBuf(char *buffer, intn length, int64 micros);
PR_PUBLIC_API(void) PR_PrintMicroseconds(FILE *stream, int64 micros);

/* Appends to the file at the DOS path: "MESSAGE on DATE", the dump, and a
 * rule of 80 "="; nothing when the file can't be opened. */
PR_PUBLIC_API(void) PR_DumpToFile(const char *path, const char *message, PRDumpProc dump, void *arg);

/* PR_DumpToFile("memory.out", "Thread Summary", ...) of all three dumps. */
PR_PUBLIC_API(void) PR_DumpStuffToFile(void);

#endif
