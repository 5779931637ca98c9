/*
 * loopback_fixture.h: 127.0.0.1 in WinSock's records, for the socket tests
 * of the host's services (every connection of theirs stays on the machine).
 */
#ifndef HOSTSVC_TESTS_LOOPBACK_FIXTURE_H
#define HOSTSVC_TESTS_LOOPBACK_FIXTURE_H

#include <arpa/inet.h>

#include "hostsvc/hostservices.h"

/* 127.0.0.1 in network order, as an address record keeps it. */
inline const uint32 kLoopback = htonl(0x7F000001);

/* 127.0.0.1 at `port` (0: any port a bind chooses). */
inline WSSockAddrIn loopback(uint16 port) {
  WSSockAddrIn a = {};
  a.sin_family = WS_AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = kLoopback;
  return a;
}

/* The record as the socket calls take it. */
inline const WSSockAddr *asAddr(const WSSockAddrIn &a) { return reinterpret_cast<const WSSockAddr *>(&a); }

#endif
