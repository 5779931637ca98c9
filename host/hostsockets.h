/*
 * hostsockets.h: the WinSock 1.1 slots of the host's services table.
 *
 * Sockets are POSIX sockets; a WinSock socket number is the descriptor, and
 * only descriptors these functions opened count as sockets (anything else
 * gets WSAENOTSOCK).  A socket blocks until FIONBIO makes it non-blocking;
 * an accepted socket takes its listener's mode.  POSIX errors come back as
 * WinSock numbers through WSAGetLastError: a non-blocking connect in
 * progress is WSAEWOULDBLOCK (10035), as in WinSock 1.1.  Only the Internet
 * family is supported.  WSAAsyncSelect needs the platform's message queue
 * and is refused for now (-1, WSAEOPNOTSUPP).
 */
#ifndef CORVANE_HOSTSOCKETS_H
#define CORVANE_HOSTSOCKETS_H

#include "basert16/prhost.h"

/* Fills slots 4 to 6 and 14 to 35 of the table. */
void HostFillSocketSlots(PRHostServices *table);

#endif
