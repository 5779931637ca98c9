/*
 * prsocket.h: sockets that block only their calling thread, WinSock-named
 * forwarders, and host lookups copied into the caller's buffer.
 *
 * Every socket is non-blocking, its notifications selected to the hidden
 * window "CVPR:WinSock" as the message "CVPR_SocketIOEvent" (socket,
 * MAKELONG(event, error)).  A call that would block registers the thread's
 * wait record for the matching event and waits on the record's cached
 * monitor, which it holds from registering until the wait begins, so no
 * notification is lost; the window's procedure, run by whichever thread
 * dispatches the message, wakes every record waiting for that socket and
 * event with the notification's error code.  A close notification wakes
 * every waiter of the socket with the close's own error code: 0 after a
 * graceful close, so that a waiting receive runs again and reads the end
 * of the stream; WSAECONNRESET after a reset.  Then the woken call repeats
 * on 0 and fails with the code as the last socket error otherwise.
 *
 * Without a services table every socket call answers -1 (the last error
 * then being 10093) and the lookups null.  The waiting list is guarded by
 * "CVPR IOQ Monitor", host lookups by "dns-lock".
 */
#ifndef BASERT16_PRSOCKET_H
#define BASERT16_PRSOCKET_H

#include "basert16/prwinsock.h"
#include "win16/window.h"

/* Calls that wait without blocking other threads.  On failure each answers
 * WinSock's: -1 (SOCKET_ERROR), or the invalid socket (~0) for socket and
 * accept, with the reason as the last socket error (WSAGETLASTERROR). */
PR_PUBLIC_API(WSSocket) MD_socket(intn family, intn type, intn protocol);
PR_PUBLIC_API(intn) MD_closesocket(WSSocket s);
PR_PUBLIC_API(intn) MD_connect(WSSocket s, const WSSockAddr *address, intn length);
PR_PUBLIC_API(intn) MD_recv(WSSocket s, char *buffer, intn length, intn flags);
PR_PUBLIC_API(intn) MD_recvfrom(WSSocket s, char *buffer, intn length, intn flags, WSSockAddr *from,
                                intn *fromLength);
PR_PUBLIC_API(intn) MD_send(WSSocket s, const char *buffer, intn length, intn flags);
PR_PUBLIC_API(intn) MD_sendto(WSSocket s, const char *buffer, intn length, intn flags,
                              const WSSockAddr *to, intn toLength);
PR_PUBLIC_API(WSSocket) MD_accept(WSSocket s, WSSockAddr *address, intn *length);

/* The WinSock names: the first eight call the MD_ function of the same
 * name, NTOHL and NTOHS swap bytes themselves, the rest call their slot of
 * the services table.  Failures are WinSock's: -1 or the invalid socket,
 * null for the lookups, INADDR_NONE (all bits) for a text INET_ADDR cannot
 * read, the reason as the last socket error; the byte swaps cannot fail. */
PR_PUBLIC_API(WSSocket) SOCKET(intn family, intn type, intn protocol);
PR_PUBLIC_API(intn) CLOSESOCKET(WSSocket s);
PR_PUBLIC_API(intn) CONNECT(WSSocket s, const WSSockAddr *address, intn length);
PR_PUBLIC_API(intn) RECV(WSSocket s, char *buffer, intn length, intn flags);
PR_PUBLIC_API(intn) RECVFROM(WSSocket s, char *buffer, intn length, intn flags, WSSockAddr *from,
                             intn *fromLength);
PR_PUBLIC_API(intn) SEND(WSSocket s, const char *buffer, intn length, intn flags);
PR_PUBLIC_API(intn) SENDTO(WSSocket s, const char *buffer, intn length, intn flags,
                           const WSSockAddr *to, intn toLength);
PR_PUBLIC_API(WSSocket) ACCEPT(WSSocket s, WSSockAddr *address, intn *length);
PR_PUBLIC_API(intn) GETHOSTNAME(char *buffer, intn length);
PR_PUBLIC_API(WSHostEnt *) GETHOSTBYNAME(const char *name);
PR_PUBLIC_API(WSHostEnt *) GETHOSTBYADDR(const char *address, intn length, intn type);
PR_PUBLIC_API(intn) SETSOCKOPT(WSSocket s, intn level, intn option, const char *value, intn length);
PR_PUBLIC_API(intn) GETSOCKNAME(WSSocket s, WSSockAddr *address, intn *length);
PR_PUBLIC_API(uint32) HTONL(uint32 value);
PR_PUBLIC_API(uint16) HTONS(uint16 value);
PR_PUBLIC_API(uint32) NTOHL(uint32 value);
PR_PUBLIC_API(uint16) NTOHS(uint16 value);
PR_PUBLIC_API(uint32) INET_ADDR(const char *dotted);
PR_PUBLIC_API(intn) WSAGETLASTERROR(void);
PR_PUBLIC_API(intn) IOCTLSOCKET(WSSocket s, int32 command, uint32 *argument);
PR_PUBLIC_API(intn) LISTEN(WSSocket s, intn backlog);
PR_PUBLIC_API(intn) BIND(WSSocket s, const WSSockAddr *address, intn length);
PR_PUBLIC_API(intn) SELECT(intn count, WSFdSet *read, WSFdSet *write, WSFdSet *error,
                           const WSTimeVal *timeout);
PR_PUBLIC_API(intn) GETSOCKOPT(WSSocket s, intn level, intn option, char *value, intn *length);
PR_PUBLIC_API(WSProtoEnt *) GETPROTOBYNAME(const char *name);

/* Host lookups: the entry found, deep-copied into `result` with its texts
 * and arrays in the caller's buffer (pointer arrays on multiples of 4).
 * Null when nothing was found, or when the buffer is too small (then -1
 * through `error`). */
PR_PUBLIC_API(WSHostEnt *) PR_gethostbyname(const char *name, WSHostEnt *result, char *buffer,
                                            intn bufferLength, intn *error);
PR_PUBLIC_API(WSHostEnt *) PR_gethostbyaddr(const char *address, intn length, intn type,
                                            WSHostEnt *result, char *buffer, intn bufferLength,
                                            intn *error);

/* The socket layer's own steps, for the current thread: the wait answers
 * the notification's error code (0 for success; -1 when the thread has no
 * registered wait); the select answers false when the services table
 * refused the registration. */
PR_PUBLIC_API(void) _MD_RegisterSocketWait(WSSocket s, intn event);
PR_PUBLIC_API(void) _MD_UnregisterSocketWait(void);
PR_PUBLIC_API(intn) _MD_WaitSocketEvent(void);
PR_PUBLIC_API(PRBool) _MD_SelectSocketEvents(WSSocket s, PRBool withRead);

/* The socket window's procedure. */
PR_PUBLIC_API(LRESULT) MD_SOCKETEVENTRECEIVERPROC(HWND hwnd, UINT message, WPARAM wParam,
                                                  LPARAM lParam);

/* Start and end: the message number (first half of the start), then the
 * monitor, the window class and the window; false when the window can't
 * be made.  The window and the message number, as notifications need. */
PR_PUBLIC_API(void) _MD_RegisterSocketMessage(void);
PR_PUBLIC_API(PRBool) _MD_InitSockets(void);
PR_PUBLIC_API(void) _MD_ShutdownSockets(void);
PR_PUBLIC_API(HWND) _MD_SocketWindow(void);
PR_PUBLIC_API(UINT) _MD_SocketMessage(void);

#endif
