/*
 * prsystem.h: small services of the runtime: the page size, abort and
 * assertion reports, the environment under runtime names, and the system
 * information query.
 */
#ifndef BASERT16_PRSYSTEM_H
#define BASERT16_PRSYSTEM_H

#include "basert16/prtypes.h"

PR_PUBLIC_API(void) PR_InitPageStuff(void);

/* Ends the process through the C library's abort. */
PR_PUBLIC_API(void) PR_Abort(void);

/* Reports "Assertion failure: TEXT, in file "FILE" line N" on the debug
 * output and returns; the caller goes on.  Internal by its name, but part of
 * the runtime's export table, so it stays here. */
PR_PUBLIC_API(void) _PR_Assert(const char *text, const char *file, intn line);

/* rt_getenv and rt_putenv: the value, or null when the name is unset (or
 * without a services table); 0 when the "NAME=VALUE" text was put, -1 when
 * the host refused it (0 without a table, which keeps no environment). */
PR_PUBLIC_API(char *) PR_GetEnv(const char *name);
PR_PUBLIC_API(intn) PR_PutEnv(const char *text);

/* PR_GetSystemInfo selectors. */
typedef enum PRSysInfo {
  PR_SI_HOSTNAME = 0,     /* the host's name up to its first dot */
  PR_SI_SYSNAME = 1,      /* "16-bit Windows" */
  PR_SI_RELEASE = 2,      /* "3.1" */
  PR_SI_ARCHITECTURE = 3  /* "x86" */
} PRSysInfo;

/* Writes the selected text into the buffer, cut to fit and terminated, and
 * returns its length; 0 with nothing written for another selector, and 0
 * for the host name when the host has none to give. */
PR_PUBLIC_API(intn) PR_GetSystemInfo(intn selector, char *buffer, uintn length);

#endif
