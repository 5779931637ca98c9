/*
 * prwinsock.h: WinSock 1.1 records and numbers as the host's socket slots
 * exchange them.
 *
 * These are the 16-bit Windows layouts: a socket is a 16-bit number, an
 * `int` field or argument is 16 bits, pointers are 32 bits.  The names carry
 * a WS prefix so they never collide with the POSIX records a host uses to
 * implement them.  Multi-byte address fields are in network byte order.
 */
#ifndef BASERT16_PRWINSOCK_H
#define BASERT16_PRWINSOCK_H

#include "basert16/prtypes.h"

typedef uint16 WSSocket;
#define WS_INVALID_SOCKET ((WSSocket)0xFFFF)
#define WS_SOCKET_ERROR (-1)

#define WS_AF_INET 2
#define WS_SOCK_STREAM 1
#define WS_SOCK_DGRAM 2
#define WS_IPPROTO_IP 0
#define WS_IPPROTO_TCP 6
#define WS_IPPROTO_UDP 17
#define WS_INADDR_ANY 0x00000000UL
#define WS_INADDR_NONE 0xFFFFFFFFUL

#define WS_MSG_OOB 0x1
#define WS_MSG_PEEK 0x2
#define WS_MSG_DONTROUTE 0x4

/* ioctlsocket commands. */
#define WS_FIONREAD ((int32)0x4004667FUL)
#define WS_FIONBIO ((int32)0x8004667EUL)
#define WS_SIOCATMARK ((int32)0x40047307UL)

/* Socket options: level WS_SOL_SOCKET, or WS_IPPROTO_TCP for TCP_NODELAY.
 * Levels and options travel as 16-bit ints, so 0xFFFF arrives as -1. */
#define WS_SOL_SOCKET ((int16)0xFFFF)
#define WS_SO_DEBUG 0x0001
#define WS_SO_ACCEPTCONN 0x0002
#define WS_SO_REUSEADDR 0x0004
#define WS_SO_KEEPALIVE 0x0008
#define WS_SO_DONTROUTE 0x0010
#define WS_SO_BROADCAST 0x0020
#define WS_SO_LINGER 0x0080
#define WS_SO_OOBINLINE 0x0100
#define WS_SO_DONTLINGER ((int16)(uint16)(~WS_SO_LINGER))
#define WS_SO_SNDBUF 0x1001
#define WS_SO_RCVBUF 0x1002
#define WS_SO_ERROR 0x1007
#define WS_SO_TYPE 0x1008
#define WS_TCP_NODELAY 0x0001

/* WSAAsyncSelect events. */
#define WS_FD_READ 0x01
#define WS_FD_WRITE 0x02
#define WS_FD_OOB 0x04
#define WS_FD_ACCEPT 0x08
#define WS_FD_CONNECT 0x10
#define WS_FD_CLOSE 0x20

/* Error numbers of WSAGetLastError. */
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

typedef struct WSInAddr {
  uint32 s_addr;
} WSInAddr;

typedef struct WSSockAddr {
  uint16 sa_family;
  char sa_data[14];
} WSSockAddr;

typedef struct WSSockAddrIn {
  int16 sin_family;
  uint16 sin_port;
  WSInAddr sin_addr;
  char sin_zero[8];
} WSSockAddrIn;

/* A host entry: the address list holds h_length-byte addresses and ends
 * with a null pointer, as do the aliases. */
typedef struct WSHostEnt {
  char *h_name;
  char **h_aliases;
  int16 h_addrtype;
  int16 h_length;
  char **h_addr_list;
} WSHostEnt;

typedef struct WSProtoEnt {
  char *p_name;
  char **p_aliases;
  int16 p_proto;
} WSProtoEnt;

#define WS_FD_SETSIZE 64
typedef struct WSFdSet {
  uint16 fd_count;
  WSSocket fd_array[WS_FD_SETSIZE];
} WSFdSet;

typedef struct WSTimeVal {
  int32 tv_sec;
  int32 tv_usec;
} WSTimeVal;

typedef struct WSLinger {
  uint16 l_onoff;
  uint16 l_linger;
} WSLinger;

#endif
