/*
 * hostservices.h: the host's services table for the runtime, filled from
 * POSIX.
 *
 * Memory is the C library's heap; the environment is the host's own, a copy
 * of the process environment taken at first use, to which putEnv adds its
 * own copies ("NAME=" removes NAME, as the DOS C library does); debug output
 * goes to standard error (standard output flushed first), or to a capture a
 * test installs; exit ends the process; time formatting is strftime.  Host lookups fill one host entry
 * kept by the host, which each lookup overwrites (as WinSock does), and the
 * WinSock 1.1 socket slots run over POSIX sockets (hostsockets.h).
 */
#ifndef CORVANE_HOSTSERVICES_H
#define CORVANE_HOSTSERVICES_H

#include <string>

#include "basert16/prhost.h"

/* The table (all 36 slots filled; it lives as long as the program). */
const PRHostServices *HostServices(void);

/* Makes the working folder drive C:'s root for the DOS file calls and
 * installs the table with PR_MDInit: the first thing the host does. */
void HostStart(void);

/* While set, debug output is appended to *capture instead of going to
 * standard error (null restores standard error). */
void HostCaptureDebugOutput(std::string *capture);

#endif
