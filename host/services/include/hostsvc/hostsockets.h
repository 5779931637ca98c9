/*
 * hostsockets.h: the WinSock 1.1 slots of the host's services table.
 *
 * Sockets are POSIX sockets; a WinSock socket number is the descriptor, and
 * only descriptors these functions opened count as sockets (anything else
 * gets WSAENOTSOCK).  A socket blocks until FIONBIO makes it non-blocking;
 * an accepted socket takes its listener's mode.  POSIX errors come back as
 * WinSock numbers through WSAGetLastError: a non-blocking connect in
 * progress is WSAEWOULDBLOCK (10035), as in WinSock 1.1.  Only the Internet
 * family is supported.
 *
 * WSAAsyncSelect makes a socket non-blocking and registers a window and
 * message for it.  The registrations are polled from the platform's message
 * retrievals (a wait sleeps on the sockets), which post (socket,
 * MAKELONG(event, error)) under WinSock's rules: each notification once,
 * re-enabled by the call that consumes it (recv for FD_READ, a send that
 * would block for FD_WRITE, accept for FD_ACCEPT); FD_CONNECT once with the
 * connect's error; FD_CLOSE once the bytes before the end are read, with 0
 * for a graceful close or WSAECONNRESET for a reset, which the next recv
 * also reports.  An accepted socket inherits its listener's registration.
 */
#ifndef CORVANE_HOSTSOCKETS_H
#define CORVANE_HOSTSOCKETS_H

#include "basert16/prhost.h"

/* Fills slots 4 to 6 and 14 to 35 of the table. */
void HostFillSocketSlots(PRHostServices *table);

#endif
