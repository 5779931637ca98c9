/*
 * prsystem.h: small services of the runtime: the page size, abort and
 * assertion reports, the environment under runtime names, and the system
 * information query.
 */
#ifndef BASERT16_PRSYSTEM_H
#define BASERT16_PRSYSTEM_H

#include "basert16/prtypes.h"

/* The page size (4096) and its base-2 logarithm (12); 0 until
 * PR_InitPageStuff. */
PR_PUBLIC_DATA(int32) _pr_pageSize;
PR_PUBLIC_DATA(int32) _pr_pageShift;
PR_PUBLIC_API(void) PR_InitPageStuff(void);

/* Ends the process through the C library's abort. */
PR_PUBLIC_API(void) PR_Abort(void);

/* Reports "Assertion failure: TEXT, in file "FILE" line N" on the debug
 * output and returns; the caller goes on. */
PR_PUBLIC_API(void) _PR_Assert(const char *text, const char *file, intn line);

/* rt_getenv and rt_putenv. */
PR_PUBLIC_API(char *) PR_GetEnv(const char *name);
PR_PUBLIC_API(intn) PR_PutEnv(const char *text);

#endif
