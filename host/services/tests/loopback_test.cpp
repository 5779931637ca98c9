// The runtime's sockets over the host's WinSock: runtime threads talking
// over loopback while others keep running.
#include "hostsvc/hostservices.h"
#include "loopback_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "basert16/prclock.h"
#include "basert16/prsocket.h"
#include "basert16/prthread.h"
#include "cvtest/startup.h"

namespace {

// Everything the threads share lives here, not on the shared stack.
struct Shared {
  uint16 port = 0;
  bool serverDone = false, clientDone = false;
  std::string echoed;       // what the client got back
  std::string served;       // what the server read
  intn endOfStream = -2;    // the server's last receive
  int ticks = 0;            // the ticker's count
  int ticksWhileBlocked = -1;
  intn resetResult = 0, resetError = 0;
} g;

WSSocket listenOnLoopback() {
  WSSocket s = SOCKET(WS_AF_INET, WS_SOCK_STREAM, 0);
  WSSockAddrIn any = loopback(0);
  EXPECT_EQ(BIND(s, asAddr(any), sizeof any), 0);
  EXPECT_EQ(LISTEN(s, 5), 0);
  WSSockAddrIn bound = {};
  intn length = sizeof bound;
  GETSOCKNAME(s, reinterpret_cast<WSSockAddr *>(&bound), &length);
  g.port = NTOHS(bound.sin_port);
  return s;
}

// Accepts one connection and echoes what it reads until the end of the
// stream.
void server(void *, void *) {
  WSSocket s = listenOnLoopback();
  int ticksBefore = g.ticks;
  WSSocket c = ACCEPT(s, nullptr, nullptr);
  EXPECT_NE(c, WS_INVALID_SOCKET);
  for (;;) {
    char buffer[64];
    intn n = RECV(c, buffer, sizeof buffer, 0);
    if (g.ticksWhileBlocked < 0) g.ticksWhileBlocked = g.ticks - ticksBefore;
    if (n <= 0) {
      g.endOfStream = n;
      break;
    }
    g.served.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(SEND(c, buffer, n, 0), n);
  }
  CLOSESOCKET(c);
  CLOSESOCKET(s);
  g.serverDone = true;
}

void client(void *, void *) {
  while (g.port == 0) PR_Sleep(10000);
  // Let the server sit in its accept while the ticker runs.
  PR_Sleep(300000);
  WSSocket s = SOCKET(WS_AF_INET, WS_SOCK_STREAM, 0);
  WSSockAddrIn to = loopback(g.port);
  EXPECT_EQ(CONNECT(s, asAddr(to), sizeof to), 0);
  for (const char *piece : {"hello, ", "echo"}) {
    intn length = static_cast<intn>(std::strlen(piece));
    EXPECT_EQ(SEND(s, piece, length, 0), length);
    char buffer[64];
    intn got = 0;
    while (got < length) {
      intn n = RECV(s, buffer + got, static_cast<intn>(sizeof buffer - got), 0);
      ASSERT_GT(n, 0);
      got = static_cast<intn>(got + n);
    }
    g.echoed.append(buffer, static_cast<size_t>(got));
  }
  CLOSESOCKET(s);
  g.clientDone = true;
}

void ticker(void *, void *) {
  while (!g.serverDone) {
    ++g.ticks;
    PR_Sleep(50000);
  }
}

__attribute__((noinline)) void runRuntime(void (*body)()) {
  cvtest_StartRuntime("loopback tests", HostStart);
  g = Shared{};  // each case waits on its own threads' flags
  body();
}

void start(const char *name, intn priority, PRThreadStart fn) {
  PRThread *t = PR_CreateThread(name, priority, 0);
  ASSERT_NE(t, nullptr);
  PR_Start(t, fn, nullptr, nullptr);
}

void waitUntil(const bool *flag) {
  for (int i = 0; i < 2000 && !*flag; ++i) PR_Sleep(100000);
}

TEST(Loopback, EchoServerAndClientOnRuntimeThreads) {
  runRuntime([] {
    start("server", 12, server);
    start("client", 12, client);
    start("ticker", 11, ticker);
    waitUntil(&g.serverDone);
    EXPECT_TRUE(g.clientDone);
    EXPECT_EQ(g.echoed, "hello, echo");
    EXPECT_EQ(g.served, "hello, echo");
    EXPECT_EQ(g.endOfStream, 0);  // the client's close is the normal end of the stream
    EXPECT_GT(g.ticksWhileBlocked, 0);  // the ticker ran while the server waited
  });
}

void resetPeer(void *, void *) {
  WSSocket s = SOCKET(WS_AF_INET, WS_SOCK_STREAM, 0);
  WSSockAddrIn to = loopback(g.port);
  EXPECT_EQ(CONNECT(s, asAddr(to), sizeof to), 0);
  PR_Sleep(200000);  // the server is in its receive by now
  WSLinger abort = {1, 0};
  SETSOCKOPT(s, WS_SOL_SOCKET, WS_SO_LINGER, reinterpret_cast<char *>(&abort), sizeof abort);
  CLOSESOCKET(s);
  g.clientDone = true;
}

void resetServer(void *, void *) {
  WSSocket s = listenOnLoopback();
  start("peer", 12, resetPeer);
  WSSocket c = ACCEPT(s, nullptr, nullptr);
  char buffer[8];
  g.resetResult = RECV(c, buffer, sizeof buffer, 0);
  g.resetError = WSAGETLASTERROR();
  CLOSESOCKET(c);
  CLOSESOCKET(s);
  g.serverDone = true;
}

TEST(Loopback, AResetFailsTheWaitingReceive) {
  runRuntime([] {
    start("server", 12, resetServer);
    waitUntil(&g.serverDone);
    EXPECT_EQ(g.resetResult, -1);
    EXPECT_EQ(g.resetError, WSAECONNRESET);
  });
}

TEST(Loopback, ARefusedConnectFailsWithItsError) {
  runRuntime([] {
    WSSocket probe = listenOnLoopback();
    uint16 port = g.port;
    CLOSESOCKET(probe);  // nobody listens there now
    WSSocket s = SOCKET(WS_AF_INET, WS_SOCK_STREAM, 0);
    WSSockAddrIn to = loopback(port);
    EXPECT_EQ(CONNECT(s, asAddr(to), sizeof to), -1);
    EXPECT_EQ(WSAGETLASTERROR(), WSAECONNREFUSED);
    CLOSESOCKET(s);
  });
}

TEST(Loopback, LocalhostIsLookedUpAndCopied) {
  runRuntime([] {
    WSHostEnt entry = {};
    static char buffer[512];
    intn error = 0;
    ASSERT_EQ(PR_gethostbyname("localhost", &entry, buffer, sizeof buffer, &error), &entry);
    EXPECT_NE(entry.h_name, nullptr);
    EXPECT_EQ(entry.h_addrtype, WS_AF_INET);
    EXPECT_EQ(entry.h_length, 4);
    ASSERT_NE(entry.h_addr_list, nullptr);
    ASSERT_NE(entry.h_addr_list[0], nullptr);
    uint32 first;
    std::memcpy(&first, entry.h_addr_list[0], 4);
    EXPECT_EQ(NTOHL(first) >> 24, 127u);
    EXPECT_GE(entry.h_addr_list[0], buffer);
    EXPECT_LT(entry.h_addr_list[0], buffer + sizeof buffer);
  });
}

}  // namespace
