#include "hostsvc/hostservices.h"
#include "loopback_fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "win16/clock.h"
#include "win16/message.h"
#include "win16/timer.h"
#include "win16/window.h"

namespace {

const PRHostServices &ws() { return *HostServices(); }

constexpr UINT kNotify = WM_USER + 7;

// One notification as the window received it.
struct Note {
  WSSocket socket;
  int event;
  int error;
  bool operator==(const Note &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Note &n) {
  return out << "{" << n.socket << ", " << n.event << ", " << n.error << "}";
}

std::vector<Note> g_notes;
UINT g_ticks = 0;  // ticks of the driven clock since the pump began
constexpr UINT kTickMillis = 10;

LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kNotify) return DefWindowProc(hwnd, message, wParam, lParam);
  g_notes.push_back({wParam, LOWORD(lParam), HIWORD(lParam)});
  return 0;
}

void tickProc(HWND, UINT, UINT, DWORD) { ++g_ticks; }

// Real sockets and a window for their notifications, on a driven clock.
class Async : public ::testing::Test {
 protected:
  HWND window = 0;

  void SetUp() override {
    w16_DriveClock(0, 0, FALSE);
    WNDCLASS wc{};
    wc.lpfnWndProc = recordingProc;
    wc.hInstance = 9;
    wc.lpszClassName = "AsyncTest";
    RegisterClass(&wc);
    window = CreateWindow("AsyncTest", "", 0, 0, 0, 10, 10, 0, 0, 9, nullptr);
    ASSERT_NE(window, 0);
  }

  // Notices a case left posted must not reach the next case's window,
  // which may get the same handle.
  void TearDown() override {
    DestroyWindow(window);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    }
    UnregisterClass("AsyncTest", 9);
    g_notes.clear();
    w16_ReleaseClock();
  }

  // Dispatches messages until `count` notifications have come or `ticks`
  // ticks of the driven clock have passed; the notifications.  Each wait
  // for the next tick gives the sockets the platform's real-time look
  // before the clock moves on.
  std::vector<Note> pumpFor(size_t count, UINT ticks) {
    g_ticks = 0;
    UINT timer = SetTimer(0, 0, kTickMillis, tickProc);
    while (g_notes.size() < count && g_ticks < ticks) {
      MSG msg;
      GetMessage(&msg, 0, 0, 0);
      DispatchMessage(&msg);
    }
    KillTimer(0, timer);
    return g_notes;
  }

  // Waits for `count` notifications, at most five seconds of the clock.
  std::vector<Note> pump(size_t count) { return pumpFor(count, 500); }

  // What arrives within five ticks when nothing more should.
  std::vector<Note> settle() { return pumpFor(SIZE_MAX, 5); }

  WSSocket socket() {
    WSSocket s = ws().wsSocket(WS_AF_INET, WS_SOCK_STREAM, 0);
    EXPECT_NE(s, WS_INVALID_SOCKET);
    return s;
  }

  WSSocket listener(uint16 *port) {
    WSSocket s = socket();
    WSSockAddrIn any = loopback(0);
    EXPECT_EQ(ws().wsBind(s, asAddr(any), sizeof any), 0);
    EXPECT_EQ(ws().wsListen(s, 5), 0);
    WSSockAddrIn bound = {};
    intn length = sizeof bound;
    ws().wsGetSockName(s, reinterpret_cast<WSSockAddr *>(&bound), &length);
    *port = ntohs(bound.sin_port);
    return s;
  }

  // A blocking client connected to the port.
  WSSocket client(uint16 port) {
    WSSocket c = socket();
    WSSockAddrIn to = loopback(port);
    EXPECT_EQ(ws().wsConnect(c, asAddr(to), sizeof to), 0);
    return c;
  }

  // A registered server end of a fresh connection, its notifications so
  // far (the accept and the first write) taken away.
  WSSocket connectedPair(WSSocket *peer, int32 events) {
    uint16 port;
    WSSocket server = listener(&port);
    EXPECT_EQ(ws().wsAsyncSelect(server, window, kNotify, events | WS_FD_ACCEPT), 0);
    *peer = client(port);
    pump(1);
    WSSocket accepted = ws().wsAccept(server, nullptr, nullptr);
    EXPECT_NE(accepted, WS_INVALID_SOCKET);
    if (events & WS_FD_WRITE) pump(2);
    settle();
    g_notes.clear();
    ws().wsCloseSocket(server);
    return accepted;
  }
};

TEST_F(Async, AcceptIsPostedOnceUntilAcceptReenablesItAndTheAcceptedSocketInherits) {
  uint16 port;
  WSSocket server = listener(&port);
  ASSERT_EQ(ws().wsAsyncSelect(server, window, kNotify, WS_FD_ACCEPT | WS_FD_WRITE | WS_FD_READ), 0);
  WSSocket c1 = client(port);
  WSSocket c2 = client(port);
  EXPECT_EQ(pump(1), (std::vector<Note>{{server, WS_FD_ACCEPT, 0}}));
  EXPECT_EQ(settle().size(), 1u);  // the second waiting connection posts nothing yet

  WSSocket a1 = ws().wsAccept(server, nullptr, nullptr);
  ASSERT_NE(a1, WS_INVALID_SOCKET);
  // The accept re-enables FD_ACCEPT for c2; a1 is writable at once.
  std::vector<Note> notes = pump(3);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_NE(std::find(notes.begin(), notes.end(), Note{server, WS_FD_ACCEPT, 0}), notes.end());
  EXPECT_NE(std::find(notes.begin(), notes.end(), Note{a1, WS_FD_WRITE, 0}), notes.end());

  char buffer[4];
  EXPECT_EQ(ws().wsRecv(a1, buffer, 4, 0), -1);  // non-blocking, as registered
  EXPECT_EQ(ws().wsGetLastError(), WSAEWOULDBLOCK);
  uint32 blocking = 0;
  EXPECT_EQ(ws().wsIoctlSocket(a1, WS_FIONBIO, &blocking), -1);
  EXPECT_EQ(ws().wsGetLastError(), WSAEINVAL);
  for (WSSocket s : {c1, c2, a1, server}) ws().wsCloseSocket(s);
}

TEST_F(Async, ReadIsPostedOnceUntilAReceiveReenablesIt) {
  WSSocket peer;
  WSSocket s = connectedPair(&peer, WS_FD_READ);
  EXPECT_EQ(ws().wsSend(peer, "abc", 3, 0), 3);
  EXPECT_EQ(pump(1), (std::vector<Note>{{s, WS_FD_READ, 0}}));
  EXPECT_EQ(ws().wsSend(peer, "def", 3, 0), 3);
  EXPECT_EQ(settle().size(), 1u);
  char buffer[8];
  EXPECT_EQ(ws().wsRecv(s, buffer, 2, 0), 2);  // bytes remain: posted again
  EXPECT_EQ(pump(2).size(), 2u);
  EXPECT_EQ(ws().wsRecv(s, buffer, 8, 0), 4);
  EXPECT_EQ(settle().size(), 2u);  // nothing left to read
  ws().wsCloseSocket(peer);
  ws().wsCloseSocket(s);
}

TEST_F(Async, AGracefulCloseIsPostedAfterTheLastBytesAreRead) {
  WSSocket peer;
  WSSocket s = connectedPair(&peer, WS_FD_READ | WS_FD_CLOSE);
  EXPECT_EQ(ws().wsSend(peer, "xy", 2, 0), 2);
  ws().wsCloseSocket(peer);
  EXPECT_EQ(pump(1), (std::vector<Note>{{s, WS_FD_READ, 0}}));
  EXPECT_EQ(settle().size(), 1u);  // the close waits for the bytes before it
  char buffer[8];
  EXPECT_EQ(ws().wsRecv(s, buffer, 8, 0), 2);
  EXPECT_EQ(pump(2), (std::vector<Note>{{s, WS_FD_READ, 0}, {s, WS_FD_CLOSE, 0}}));
  EXPECT_EQ(ws().wsRecv(s, buffer, 8, 0), 0);
  EXPECT_EQ(settle().size(), 2u);  // once only
  ws().wsCloseSocket(s);
}

TEST_F(Async, AResetIsPostedAsCloseWithItsErrorAndReportedByTheNextReceive) {
  WSSocket peer;
  WSSocket s = connectedPair(&peer, WS_FD_READ | WS_FD_CLOSE);
  WSLinger abort = {1, 0};
  ASSERT_EQ(ws().wsSetSockOpt(peer, WS_SOL_SOCKET, WS_SO_LINGER, reinterpret_cast<char *>(&abort),
                              sizeof abort), 0);
  ws().wsCloseSocket(peer);
  EXPECT_EQ(pump(1), (std::vector<Note>{{s, WS_FD_CLOSE, WSAECONNRESET}}));
  char buffer[8];
  EXPECT_EQ(ws().wsRecv(s, buffer, 8, 0), -1);
  EXPECT_EQ(ws().wsGetLastError(), WSAECONNRESET);
  ws().wsCloseSocket(s);
}

TEST_F(Async, ConnectIsPostedWithItsResult) {
  uint16 port;
  WSSocket server = listener(&port);
  WSSocket c = socket();
  ASSERT_EQ(ws().wsAsyncSelect(c, window, kNotify, WS_FD_CONNECT | WS_FD_WRITE | WS_FD_CLOSE), 0);
  WSSockAddrIn to = loopback(port);
  intn r = ws().wsConnect(c, asAddr(to), sizeof to);
  if (r != 0) {
    EXPECT_EQ(ws().wsGetLastError(), WSAEWOULDBLOCK);
  }
  EXPECT_EQ(pump(2), (std::vector<Note>{{c, WS_FD_CONNECT, 0}, {c, WS_FD_WRITE, 0}}));
  ws().wsCloseSocket(c);
  ws().wsCloseSocket(server);

  g_notes.clear();
  WSSocket refused = socket();
  ASSERT_EQ(ws().wsAsyncSelect(refused, window, kNotify, WS_FD_CONNECT | WS_FD_WRITE | WS_FD_CLOSE), 0);
  EXPECT_EQ(ws().wsConnect(refused, asAddr(to), sizeof to), -1);  // nobody listens now
  EXPECT_EQ(pump(1), (std::vector<Note>{{refused, WS_FD_CONNECT, WSAECONNREFUSED}}));
  EXPECT_EQ(settle().size(), 1u);  // no write, no close after a failed connect
  ws().wsCloseSocket(refused);
}

TEST_F(Async, WriteIsPostedAgainOnlyAfterASendWouldBlock) {
  WSSocket peer;
  WSSocket s = connectedPair(&peer, WS_FD_WRITE);
  std::string chunk(30000, 'w');
  long sent = 0;
  for (int i = 0; i < 1000; ++i) {
    intn n = ws().wsSend(s, chunk.data(), static_cast<intn>(chunk.size()), 0);
    if (n < 0) break;
    sent += n;
  }
  ASSERT_EQ(ws().wsGetLastError(), WSAEWOULDBLOCK);
  EXPECT_EQ(settle().size(), 0u);
  std::vector<char> buffer(30000);
  long drained = 0;
  while (drained < sent) {
    intn n = ws().wsRecv(peer, buffer.data(), static_cast<intn>(buffer.size()), 0);
    ASSERT_GT(n, 0);
    drained += n;
  }
  EXPECT_EQ(pump(1), (std::vector<Note>{{s, WS_FD_WRITE, 0}}));
  ws().wsCloseSocket(peer);
  ws().wsCloseSocket(s);
}

TEST_F(Async, NoEventsEndTheRegistrationAndAGoneWindowDropsIt) {
  WSSocket peer;
  WSSocket s = connectedPair(&peer, WS_FD_READ);
  EXPECT_EQ(ws().wsAsyncSelect(s, window, kNotify, 0), 0);
  ws().wsSend(peer, "a", 1, 0);
  EXPECT_EQ(settle().size(), 0u);
  uint32 blocking = 0;
  EXPECT_EQ(ws().wsIoctlSocket(s, WS_FIONBIO, &blocking), 0);  // allowed again

  EXPECT_EQ(ws().wsAsyncSelect(s, window, kNotify, WS_FD_READ), 0);
  DestroyWindow(window);
  EXPECT_EQ(settle().size(), 0u);
  ws().wsCloseSocket(peer);
  ws().wsCloseSocket(s);
}

TEST_F(Async, DatagramsPostRead) {
  WSSocket a = ws().wsSocket(WS_AF_INET, WS_SOCK_DGRAM, 0);
  WSSocket b = ws().wsSocket(WS_AF_INET, WS_SOCK_DGRAM, 0);
  WSSockAddrIn any = loopback(0);
  ASSERT_EQ(ws().wsBind(a, asAddr(any), sizeof any), 0);
  WSSockAddrIn bound = {};
  intn length = sizeof bound;
  ws().wsGetSockName(a, reinterpret_cast<WSSockAddr *>(&bound), &length);
  ASSERT_EQ(ws().wsAsyncSelect(a, window, kNotify, WS_FD_READ), 0);
  EXPECT_EQ(ws().wsSendTo(b, "dg", 2, 0, reinterpret_cast<WSSockAddr *>(&bound), sizeof bound), 2);
  EXPECT_EQ(pump(1), (std::vector<Note>{{a, WS_FD_READ, 0}}));
  ws().wsCloseSocket(a);
  ws().wsCloseSocket(b);
}

}  // namespace
