/*
 * jcnet.h: the natives of java.net (host lookup, stream and datagram
 * sockets and their streams), the socket descriptor words of the system
 * layer, and Runtime.execInternal, which never starts a program.
 *
 * A socket lives in a java.io.FileDescriptor as its WinSock number + 1,
 * as a file handle does: 0 no socket, and close sets 0 again.  Every call
 * goes through the portable runtime's sockets, which block only the
 * calling thread; a time-out waits with sysFdWaitReadable first.  A
 * failing call raises the Java exception its native names, with the
 * WinSock error's text, unless the wait already left one pending (an
 * interrupted thread), which stays as the only one.  Datagram sends and
 * receives never move more bytes than the packet's buffer holds, whatever
 * its length field says.
 */
#ifndef BEANVM16_JCNET_H
#define BEANVM16_JCNET_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The text of a WinSock error number ("Socket error occurred" for one
 * without its own). */
PR_PUBLIC_API(const char *) SocketErrorText(int32 code);

/* Descriptor words of sockets: init stores socket + 1 and turns on
 * SO_REUSEADDR (false when that fails); close clears the word and closes
 * the socket; the wait answers the select's result (0 time-out, -1 error,
 * positive readable). */
PR_PUBLIC_API(bool16) sysSocketFdInit(int32 *fd, int32 socket);
PR_PUBLIC_API(int32) sysSocketFdClose(int32 *fd);
PR_PUBLIC_API(int32) sysFdWaitReadable(int32 *fd, int32 millis);

/* The TCP protocol number, looked up once (6 when the host knows none). */
PR_PUBLIC_API(int32) initProto(void);

PR_PUBLIC_API(Hjava_lang_String *) java_net_InetAddressImpl_getLocalHostName(HObject *self);
PR_PUBLIC_API(void) java_net_InetAddressImpl_makeAnyLocalAddress(HObject *self, HObject *address);
PR_PUBLIC_API(int32) java_net_InetAddressImpl_getInetFamily(HObject *self);
PR_PUBLIC_API(HArray *) java_net_InetAddressImpl_lookupAllHostAddr(HObject *self, Hjava_lang_String *host);
PR_PUBLIC_API(Hjava_lang_String *) java_net_InetAddressImpl_getHostByAddr(HObject *self, int32 address);

PR_PUBLIC_API(int32) java_net_PlainSocketImpl_initProto(void *unused);
PR_PUBLIC_API(void) java_net_PlainSocketImpl_socketCreate(HObject *self, int32 stream);
PR_PUBLIC_API(void) java_net_PlainSocketImpl_socketConnect(HObject *self, HObject *address, int32 port);
PR_PUBLIC_API(void) java_net_PlainSocketImpl_socketBind(HObject *self, HObject *address, int32 port);
PR_PUBLIC_API(void) java_net_PlainSocketImpl_socketListen(HObject *self, int32 count);
PR_PUBLIC_API(void) java_net_PlainSocketImpl_socketAccept(HObject *self, HObject *impl);
PR_PUBLIC_API(int32) java_net_PlainSocketImpl_socketAvailable(HObject *self);
PR_PUBLIC_API(int32) java_net_PlainSocketImpl_socketGetOption(HObject *self, int32 option);
PR_PUBLIC_API(void) java_net_PlainSocketImpl_socketSetOption(HObject *self, int32 option, int32 on, HObject *value);
PR_PUBLIC_API(void) java_net_PlainSocketImpl_socketClose(HObject *self);

PR_PUBLIC_API(int32) java_net_SocketInputStream_socketRead(HObject *self, HArray *data, int32 offset, int32 length);
PR_PUBLIC_API(void) java_net_SocketOutputStream_socketWrite(HObject *self, HArray *data, int32 offset, int32 length);

PR_PUBLIC_API(void) java_net_PlainDatagramSocketImpl_datagramSocketCreate(HObject *self);
PR_PUBLIC_API(void) java_net_PlainDatagramSocketImpl_datagramSocketClose(HObject *self);
PR_PUBLIC_API(int32) java_net_PlainDatagramSocketImpl_bind(HObject *self, int32 port, HObject *address);
PR_PUBLIC_API(void) java_net_PlainDatagramSocketImpl_send(HObject *self, HObject *packet);
PR_PUBLIC_API(int32) java_net_PlainDatagramSocketImpl_peek(HObject *self, HObject *address);
PR_PUBLIC_API(void) java_net_PlainDatagramSocketImpl_receive(HObject *self, HObject *packet);
PR_PUBLIC_API(void) java_net_PlainDatagramSocketImpl_socketSetOption(HObject *self, int32 option, HObject *value);
PR_PUBLIC_API(int32) java_net_PlainDatagramSocketImpl_socketGetOption(HObject *self, int32 option);
PR_PUBLIC_API(void) java_net_PlainDatagramSocketImpl_join(HObject *self, HObject *address);
PR_PUBLIC_API(void) java_net_PlainDatagramSocketImpl_leave(HObject *self, HObject *address);
PR_PUBLIC_API(void) java_net_PlainDatagramSocketImpl_setTTL(HObject *self, int32 ttl);
PR_PUBLIC_API(int32) java_net_PlainDatagramSocketImpl_getTTL(HObject *self);

/* Refuses every command: SecurityException "exec is not allowed"
 * (NullPointerException for a null command array); returns null. */
PR_PUBLIC_API(HObject *) java_lang_Runtime_execInternal(HObject *self, HArray *command, HArray *environment);

PR_END_EXTERN_C

#endif
