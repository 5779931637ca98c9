/*
 * Drives the socket and lookup slots of the host's services table with real sockets on the
 * loopback interface. Both ends of each connection live in one thread, so the connection test uses
 * non-blocking calls and waits with select before it accepts or receives. Listeners and bound
 * datagram sockets let the system pick the port and read it back. A failing call is followed at
 * once by wsGetLastError, because the error is state shared by the calls and a later failure can
 * replace it.
 */
#include "hostsvc/hostservices.h"
#include "loopback_fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>

namespace {

const PRHostServices &ws() { return *HostServices(); }
// Returns the port in host byte order. It also works for a client that was never bound, since
// connecting gives the socket a local port.
uint16 portOf(WSSocket s) {
  WSSockAddrIn a = {};
  // The length goes in as the room available and comes back as the size written.
  intn length = sizeof a;
  EXPECT_EQ(ws().wsGetSockName(s, reinterpret_cast<WSSockAddr *>(&a), &length), 0);
  EXPECT_EQ(length, intn{sizeof a});
  return ntohs(a.sin_port);
}

void setNonBlocking(WSSocket s) {
  uint32 on = 1;
  // ASSERT_EQ leaves only this helper when it fails; the calling test carries on, with the socket
  // still blocking.
  ASSERT_EQ(ws().wsIoctlSocket(s, WS_FIONBIO, &on), 0);
}

// Waits (up to five seconds) for s to be ready in the set `which` (0 read,
// 1 write, 2 error); the select result.
intn waitFor(WSSocket s, int which) {
  // Zeroed sets are empty, so only the chosen one names a socket. The result is 1 when s is ready,
  // 0 when the five seconds run out and -1 on an error.
  WSFdSet sets[3] = {};
  sets[which].fd_count = 1;
  sets[which].fd_array[0] = s;
  WSTimeVal limit = {5, 0};
  // WinSock ignores the first argument, as each set carries its own count.
  return ws().wsSelect(0, &sets[0], &sets[1], &sets[2], &limit);
}

WSSocket listener(uint16 *port) {
  WSSocket s = ws().wsSocket(WS_AF_INET, WS_SOCK_STREAM, 0);
  EXPECT_NE(s, WS_INVALID_SOCKET);
  // Port 0 lets the system choose a free port; the number is known only after the bind, so it is
  // read back last.
  WSSockAddrIn any = loopback(0);
  EXPECT_EQ(ws().wsBind(s, asAddr(any), sizeof any), 0);
  EXPECT_EQ(ws().wsListen(s, 5), 0);
  *port = portOf(s);
  return s;
}

// A loopback port nobody listens on.
uint16 closedPort() {
  // Listening first yields a port the system held to be free. Closing the listener leaves nobody
  // there, so a connect to it is refused.
  uint16 port;
  WSSocket s = listener(&port);
  ws().wsCloseSocket(s);
  return port;
}

}  // namespace

TEST(HostSockets, LoopbackConnectAcceptSendReceive) {
  uint16 port;
  WSSocket server = listener(&port);
  // Without this the accept below, made before any client exists, would block the only thread
  // forever.
  setNonBlocking(server);
  WSSockAddrIn peer = {};
  intn peerLength = sizeof peer;
  EXPECT_EQ(ws().wsAccept(server, reinterpret_cast<WSSockAddr *>(&peer), &peerLength),
            WS_INVALID_SOCKET);
  EXPECT_EQ(ws().wsGetLastError(), WSAEWOULDBLOCK);

  WSSocket client = ws().wsSocket(WS_AF_INET, WS_SOCK_STREAM, 0);
  setNonBlocking(client);
  WSSockAddrIn to = loopback(port);
  intn r = ws().wsConnect(client, asAddr(to), sizeof to);
  // A loopback connect may finish at once or still be in progress, and both are accepted here.
  if (r != 0) {
    EXPECT_EQ(ws().wsGetLastError(), WSAEWOULDBLOCK);  // still in progress
  }
  EXPECT_EQ(waitFor(client, 1), 1);  // writable once connected
  // A listener turns readable when a connection is waiting, so the accept that follows has one to
  // take.
  EXPECT_EQ(waitFor(server, 0), 1);

  WSSocket accepted = ws().wsAccept(server, reinterpret_cast<WSSockAddr *>(&peer), &peerLength);
  ASSERT_NE(accepted, WS_INVALID_SOCKET);
  EXPECT_EQ(peer.sin_family, WS_AF_INET);
  EXPECT_EQ(peer.sin_addr.s_addr, kLoopback);
  // The client's port was assigned by its connect. The peer address holds it in network order,
  // hence the ntohs.
  EXPECT_EQ(ntohs(peer.sin_port), portOf(client));

  char buffer[16] = {};
  EXPECT_EQ(ws().wsRecv(accepted, buffer, sizeof buffer, 0), -1);  // non-blocking, as its listener
  EXPECT_EQ(ws().wsGetLastError(), WSAEWOULDBLOCK);
  EXPECT_EQ(ws().wsSend(client, "hello", 5, 0), 5);
  // A send returns once the bytes are queued, so the receiving end must wait for them to arrive.
  EXPECT_EQ(waitFor(accepted, 0), 1);
  uint32 waiting = 0;
  EXPECT_EQ(ws().wsIoctlSocket(accepted, WS_FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 5u);
  // Peeking copies two bytes but leaves them queued, so the next receive still returns all five
  // rather than three.
  EXPECT_EQ(ws().wsRecv(accepted, buffer, 2, WS_MSG_PEEK), 2);
  EXPECT_EQ(ws().wsRecv(accepted, buffer, sizeof buffer, 0), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");

  EXPECT_EQ(ws().wsCloseSocket(client), 0);
  // The peer's close also makes the socket readable; the receive then gives 0 instead of
  // WSAEWOULDBLOCK.
  EXPECT_EQ(waitFor(accepted, 0), 1);
  EXPECT_EQ(ws().wsRecv(accepted, buffer, sizeof buffer, 0), 0);  // orderly close
  EXPECT_EQ(ws().wsCloseSocket(accepted), 0);
  EXPECT_EQ(ws().wsCloseSocket(server), 0);
  // No socket may be opened between the two closes, or it could be given the same number and this
  // close would succeed.
  EXPECT_EQ(ws().wsCloseSocket(server), -1);  // already closed
  EXPECT_EQ(ws().wsGetLastError(), WSAENOTSOCK);
}

TEST(HostSockets, ConnectionRefused) {
  uint16 port = closedPort();
  WSSockAddrIn to = loopback(port);

  WSSocket blocking = ws().wsSocket(WS_AF_INET, WS_SOCK_STREAM, 0);
  // A blocking connect waits for the outcome and reports the refusal itself.
  EXPECT_EQ(ws().wsConnect(blocking, asAddr(to), sizeof to), -1);
  EXPECT_EQ(ws().wsGetLastError(), WSAECONNREFUSED);
  ws().wsCloseSocket(blocking);

  WSSocket s = ws().wsSocket(WS_AF_INET, WS_SOCK_STREAM, 0);
  setNonBlocking(s);
  // The refusal may come at once or later. If it is immediate, the else branch finds it still held
  // as the last error.
  if (ws().wsConnect(s, asAddr(to), sizeof to) == -1 &&
      ws().wsGetLastError() == WSAEWOULDBLOCK) {
    EXPECT_EQ(waitFor(s, 2), 1);  // a failed connect shows in the error set
    // WinSock 1.1 integers are 16 bits wide, so two bytes must hold the error, given as a WinSock
    // number and not the host's errno.
    int16 error = 0;
    intn length = sizeof error;
    EXPECT_EQ(ws().wsGetSockOpt(s, WS_SOL_SOCKET, WS_SO_ERROR, reinterpret_cast<char *>(&error),
                                &length), 0);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(error, WSAECONNREFUSED);
  } else {
    EXPECT_EQ(ws().wsGetLastError(), WSAECONNREFUSED);
  }
  ws().wsCloseSocket(s);
}

TEST(HostSockets, DatagramsCarryTheirAddresses) {
  WSSocket a = ws().wsSocket(WS_AF_INET, WS_SOCK_DGRAM, 0);
  WSSocket b = ws().wsSocket(WS_AF_INET, WS_SOCK_DGRAM, 0);
  WSSockAddrIn any = loopback(0);
  // Both sockets are bound first: b needs a port to send to, and a needs one to compare with the
  // sender's address.
  ASSERT_EQ(ws().wsBind(a, asAddr(any), sizeof any), 0);
  ASSERT_EQ(ws().wsBind(b, asAddr(any), sizeof any), 0);
  WSSockAddrIn toB = loopback(portOf(b));
  EXPECT_EQ(ws().wsSendTo(a, "ping", 4, 0, asAddr(toB), sizeof toB), 4);
  char buffer[8];
  WSSockAddrIn from = {};
  intn fromLength = sizeof from;
  EXPECT_EQ(ws().wsRecvFrom(b, buffer, sizeof buffer, 0, reinterpret_cast<WSSockAddr *>(&from),
                            &fromLength), 4);
  EXPECT_EQ(std::string(buffer, 4), "ping");
  EXPECT_EQ(ntohs(from.sin_port), portOf(a));
  EXPECT_EQ(fromLength, intn{sizeof from});
  ws().wsCloseSocket(a);
  ws().wsCloseSocket(b);
}

TEST(HostSockets, OptionsInWinSockForm) {
  WSSocket s = ws().wsSocket(WS_AF_INET, WS_SOCK_STREAM, 0);
  int16 on = 1;
  EXPECT_EQ(ws().wsSetSockOpt(s, WS_SOL_SOCKET, WS_SO_REUSEADDR, reinterpret_cast<char *>(&on),
                              sizeof on), 0);
  // Options are set from two bytes but can be read into four here; the length returned follows the
  // room offered.
  int32 value = 0;
  intn length = sizeof value;
  EXPECT_EQ(ws().wsGetSockOpt(s, WS_SOL_SOCKET, WS_SO_REUSEADDR, reinterpret_cast<char *>(&value),
                              &length), 0);
  EXPECT_EQ(length, 4);
  // The system may report an enabled flag as a nonzero value other than 1.
  EXPECT_NE(value, 0);
  int16 type = 0;
  length = sizeof type;
  EXPECT_EQ(ws().wsGetSockOpt(s, WS_SOL_SOCKET, WS_SO_TYPE, reinterpret_cast<char *>(&type),
                              &length), 0);
  EXPECT_EQ(type, WS_SOCK_STREAM);
  EXPECT_EQ(ws().wsSetSockOpt(s, WS_IPPROTO_TCP, WS_TCP_NODELAY, reinterpret_cast<char *>(&on),
                              sizeof on), 0);

  WSLinger linger = {1, 7};
  EXPECT_EQ(ws().wsSetSockOpt(s, WS_SOL_SOCKET, WS_SO_LINGER, reinterpret_cast<char *>(&linger),
                              sizeof linger), 0);
  WSLinger back = {};
  length = sizeof back;
  EXPECT_EQ(ws().wsGetSockOpt(s, WS_SOL_SOCKET, WS_SO_LINGER, reinterpret_cast<char *>(&back),
                              &length), 0);
  EXPECT_EQ(back.l_onoff, 1);
  EXPECT_EQ(back.l_linger, 7);
  // This option is the inverse of linger: setting it to 1 turns l_onoff from 1 to 0.
  int16 dontLinger = 1;
  EXPECT_EQ(ws().wsSetSockOpt(s, WS_SOL_SOCKET, WS_SO_DONTLINGER,
                              reinterpret_cast<char *>(&dontLinger), sizeof dontLinger), 0);
  length = sizeof back;
  ws().wsGetSockOpt(s, WS_SOL_SOCKET, WS_SO_LINGER, reinterpret_cast<char *>(&back), &length);
  EXPECT_EQ(back.l_onoff, 0);

  EXPECT_EQ(ws().wsSetSockOpt(s, WS_SOL_SOCKET, 0x7777, reinterpret_cast<char *>(&on), 2), -1);
  EXPECT_EQ(ws().wsGetLastError(), WSAENOPROTOOPT);
  // The socket type can be read, as above, but not set.
  EXPECT_EQ(ws().wsSetSockOpt(s, WS_SOL_SOCKET, WS_SO_TYPE, reinterpret_cast<char *>(&on), 2), -1);
  EXPECT_EQ(ws().wsGetLastError(), WSAENOPROTOOPT);
  // One byte is too short for an integer option.
  EXPECT_EQ(ws().wsSetSockOpt(s, WS_SOL_SOCKET, WS_SO_REUSEADDR, reinterpret_cast<char *>(&on), 1),
            -1);
  EXPECT_EQ(ws().wsGetLastError(), WSAEFAULT);
  ws().wsCloseSocket(s);
}

TEST(HostSockets, BadArgumentsGetWinSockErrors) {
  struct Row {
    intn result;
    intn error;
  };
  WSSocket s = ws().wsSocket(WS_AF_INET, WS_SOCK_STREAM, 0);
  WSSockAddrIn wrongFamily = loopback(0);
  wrongFamily.sin_family = 23;
  WSSockAddrIn good = loopback(0);
  char buffer[4];
  uint32 arg = 0;
  // The argument is evaluated before the body runs, so the error read belongs to that call. Braced
  // initialisers run in order, which keeps the rows from mixing.
  auto run = [](intn result) { return Row{result, ws().wsGetLastError()}; };
  const Row rows[] = {
      run(ws().wsRecv(0, buffer, 4, 0)),  // standard input is not a socket
      run(ws().wsSend(1, "x", 1, 0)),
      run(ws().wsCloseSocket(2)),
      run(ws().wsBind(s, asAddr(wrongFamily), sizeof wrongFamily)),
      run(ws().wsBind(s, asAddr(good), 8)),
      run(ws().wsRecv(s, buffer, -1, 0)),
      run(ws().wsIoctlSocket(s, 0x12345678, &arg)),
      run(ws().wsIoctlSocket(s, WS_FIONBIO, nullptr)),
      run(ws().wsAsyncSelect(s, 0x20, 0x400, WS_FD_READ)),  // 0x20 is no window
      run(static_cast<intn>(ws().wsSocket(23, WS_SOCK_STREAM, 0))),
      run(static_cast<intn>(ws().wsSocket(WS_AF_INET, 5, 0))),
  };
  // Matched to the rows by position: entry 4, WSAEFAULT, belongs to the bind given a length of
  // only 8. A new row needs its entry at the same place.
  const intn expected[] = {WSAENOTSOCK, WSAENOTSOCK, WSAENOTSOCK, WSAEAFNOSUPPORT, WSAEFAULT,
                           WSAEFAULT,   WSAEINVAL,   WSAEFAULT,   WSAEINVAL,   WSAEAFNOSUPPORT,
                           WSAESOCKTNOSUPPORT};
  for (size_t i = 0; i < std::size(rows); i++) {
    EXPECT_EQ(rows[i].result, -1) << i;
    EXPECT_EQ(rows[i].error, expected[i]) << i;
  }
  ws().wsSetLastError(1234);
  EXPECT_EQ(ws().wsGetLastError(), 1234);
  ws().wsCloseSocket(s);
}

TEST(HostSockets, SelectTimesOutWithNothingReady) {
  uint16 port;
  WSSocket server = listener(&port);
  WSFdSet read = {};
  read.fd_count = 1;
  read.fd_array[0] = server;
  // A zero limit polls and returns at once; a null limit would wait without end.
  WSTimeVal none = {0, 0};
  EXPECT_EQ(ws().wsSelect(0, &read, nullptr, nullptr, &none), 0);
  // Select rewrites the set to hold only the ready sockets, so it must be filled again before the
  // next call.
  EXPECT_EQ(read.fd_count, 0);
  read.fd_count = 1;
  read.fd_array[0] = 0;  // not a socket
  EXPECT_EQ(ws().wsSelect(0, &read, nullptr, nullptr, &none), -1);
  EXPECT_EQ(ws().wsGetLastError(), WSAENOTSOCK);
  ws().wsCloseSocket(server);
}

TEST(HostLookups, LocalhostByNameAndByAddress) {
  WSHostEnt *e = ws().getHostByName("localhost");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->h_addrtype, WS_AF_INET);
  EXPECT_EQ(e->h_length, 4);
  ASSERT_NE(e->h_name, nullptr);
  EXPECT_NE(e->h_aliases, nullptr);
  bool found = false;
  int n = 0;
  // Only n advances, so e still points at the entry for the comparison below. The name may have
  // several addresses, and the loopback one can be at any place in the list.
  for (; e->h_addr_list[n] != nullptr; n++) {
    uint32 address;
    std::memcpy(&address, e->h_addr_list[n], 4);
    found = found || address == kLoopback;
  }
  EXPECT_TRUE(found);
  EXPECT_GE(n, 1);

  WSHostEnt *byAddress = ws().getHostByAddr(reinterpret_cast<const char *>(&kLoopback), 4,
                                            WS_AF_INET);
  ASSERT_NE(byAddress, nullptr);
  // The first lookup's results are gone by now, so anything needed from them must be read before
  // this second call.
  EXPECT_EQ(byAddress, e);  // one entry, overwritten by each lookup
  EXPECT_GT(std::strlen(byAddress->h_name), 0u);
  uint32 address;
  std::memcpy(&address, byAddress->h_addr_list[0], 4);
  EXPECT_EQ(address, kLoopback);
  EXPECT_EQ(byAddress->h_addr_list[1], nullptr);

  // The family is refused here, which shows as WSAEAFNOSUPPORT rather than as a failed lookup.
  EXPECT_EQ(ws().getHostByAddr(reinterpret_cast<const char *>(&kLoopback), 16, 23), nullptr);
  EXPECT_EQ(ws().wsGetLastError(), WSAEAFNOSUPPORT);
  EXPECT_EQ(ws().getHostByName(nullptr), nullptr);
  EXPECT_EQ(ws().wsGetLastError(), WSAEFAULT);
}

TEST(HostLookups, HostNameAddressesAndProtocols) {
  char name[64] = {};
  EXPECT_EQ(ws().getHostName(name, sizeof name), 0);
  EXPECT_GT(std::strlen(name), 0u);
  EXPECT_EQ(ws().getHostName(name, 0), -1);

  // The address comes back in network byte order, as kLoopback is held.
  EXPECT_EQ(ws().wsInetAddr("127.0.0.1"), kLoopback);
  EXPECT_EQ(ws().wsInetAddr("not an address"), WS_INADDR_NONE);
  // Comparing with the system's own conversion keeps the check right on either byte order.
  EXPECT_EQ(ws().wsHtonl(0x01020304), htonl(0x01020304));
  EXPECT_EQ(ws().wsHtons(0x0102), htons(0x0102));

  const struct { const char *name; intn number; } protocols[] = {
      {"tcp", 6}, {"TCP", 6}, {"udp", 17}, {"icmp", 1}, {"ip", 0}};
  for (const auto &p : protocols) {
    WSProtoEnt *e = ws().wsGetProtoByName(p.name);
    ASSERT_NE(e, nullptr) << p.name;
    EXPECT_EQ(e->p_proto, p.number);
    EXPECT_NE(e->p_aliases[0], nullptr);
  }
  // Lower and upper case are both found above, but mixed case matches neither, so names are
  // compared exactly.
  EXPECT_EQ(ws().wsGetProtoByName("Tcp"), nullptr);
  EXPECT_EQ(ws().wsGetLastError(), WSANO_DATA);
}
