/*
 * Checks the runtime's WinSock wrappers and host lookups against fakes placed in the host service
 * table. Most socket tests load g_script with the results WinSock should give, call a wrapper and
 * compare g_calls with the exact order of calls it made. A step that would block can also post a
 * notification to the socket window, and the wrapper has to wait for that message before it
 * repeats, succeeds or fails. The lookup tests copy a fixed host entry into a caller's buffer.
 * Script, call log and last error are globals that the fixtures here do not reset.
 */
#include "basert16/prsocket.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "kernel_fixture.h"
#include "services_fixture.h"
#include "win16/message.h"

namespace {

using st::ServicesTest;

constexpr WSSocket kSocket = 7;

// A scripted WinSock: each call of a scripted slot takes the next step,
// which gives the result (and the last error when it is -1) and may post
// a notification to the runtime's socket window, as a real WinSock would
// once the condition comes about.
struct Step {
  intn result;
  // Becomes the last error only when result is -1, so {5} alone describes a plain success.
  intn error = 0;
  intn notifyEvent = 0;  // 0: nothing posted
  intn notifyError = 0;
  WSSocket notifySocket = kSocket;
};

// SetUp leaves these globals alone, so a test that compares the whole of g_calls needs it empty at
// the start.
std::deque<Step> g_script;
std::vector<std::string> g_calls;
intn g_lastError = 0;
uint32 g_waiting = 0;  // what FIONREAD answers

// Logs the call before looking at the script, so a call the test did not plan still shows up in
// g_calls.
intn runStep(const std::string &call) {
  g_calls.push_back(call);
  // An exhausted script fails with a code other than WSAEWOULDBLOCK, so an extra call gets an
  // error instead of a reason to wait. Calling front on an empty deque would be undefined.
  if (g_script.empty()) {
    g_lastError = WSAEINVAL;
    return -1;
  }
  // Taken by value, because pop_front destroys the element that a reference would point to.
  Step s = g_script.front();
  g_script.pop_front();
  if (s.result == -1) g_lastError = s.error;
  // The message is queued before the caller sees WSAEWOULDBLOCK, so it is already there when the
  // wait begins. It has WinSock's layout: the socket in wParam, the event in the low word of
  // lParam and the error in the high word.
  if (s.notifyEvent != 0)
    PostMessage(_MD_SocketWindow(), _MD_SocketMessage(), s.notifySocket, MAKELONG(s.notifyEvent, s.notifyError));
  return s.result;
}

// The error given here travels in the notification, while the last error becomes WSAEWOULDBLOCK.
// With WS_FD_CLOSE and WSAECONNRESET the call first blocks, and the reset arrives with the
// message.
Step wouldBlockThen(intn event, intn error = 0, WSSocket socket = kSocket) {
  return {-1, WSAEWOULDBLOCK, event, error, socket};
}

WSSocket fakeSocket(intn, intn, intn) { return kSocket; }
intn fakeClose(WSSocket) { return runStep("close"); }
intn fakeConnect(WSSocket, const WSSockAddr *, intn) { return runStep("connect"); }
intn fakeRecv(WSSocket, char *, intn length, intn) { return runStep("recv " + std::to_string(length)); }
intn fakeRecvFrom(WSSocket, char *, intn length, intn, WSSockAddr *, intn *) {
  return runStep("recvfrom " + std::to_string(length));
}
intn fakeSend(WSSocket, const char *, intn length, intn) { return runStep("send " + std::to_string(length)); }
intn fakeSendTo(WSSocket, const char *, intn length, intn, const WSSockAddr *, intn) {
  return runStep("sendto " + std::to_string(length));
}
// A scripted -1 is cast to the socket type, and the tests expect it to arrive as
// WS_INVALID_SOCKET.
WSSocket fakeAccept(WSSocket, WSSockAddr *, intn *) { return static_cast<WSSocket>(runStep("accept")); }
// Does not log itself, so asking for the waiting bytes leaves no trace in the expected call lists.
intn fakeIoctl(WSSocket, int32 command, uint32 *argument) {
  if (command != WS_FIONREAD) return -1;
  *argument = g_waiting;
  return 0;
}
// Logs the event mask in decimal: 58 is WinSock's write 2, accept 8, connect 16 and close 32, and
// 59 adds read 1.
intn fakeAsyncSelect(WSSocket s, HWND window, uint16 message, int32 events) {
  EXPECT_EQ(window, _MD_SocketWindow());
  EXPECT_EQ(message, _MD_SocketMessage());
  g_calls.push_back("select " + std::to_string(s) + " " + std::to_string(events));
  return 0;
}
// After a blocked step this still holds WSAEWOULDBLOCK, so a test that then reads WSAECONNRESET
// knows the code came from the notification.
intn fakeGetLastError() { return g_lastError; }
void fakeSetLastError(intn error) { g_lastError = error; }

// The base SetUp has to run first; the fakes then go into the host table before a test starts the
// runtime.
class Socket : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    host.wsSocket = fakeSocket;
    host.wsCloseSocket = fakeClose;
    host.wsConnect = fakeConnect;
    host.wsRecv = fakeRecv;
    host.wsRecvFrom = fakeRecvFrom;
    host.wsSend = fakeSend;
    host.wsSendTo = fakeSendTo;
    host.wsAccept = fakeAccept;
    host.wsIoctlSocket = fakeIoctl;
    host.wsAsyncSelect = fakeAsyncSelect;
    host.wsGetLastError = fakeGetLastError;
    host.wsSetLastError = fakeSetLastError;
  }
};

using Calls = std::vector<std::string>;

TEST_F(Socket, NewSocketsSelectEverythingButRead) {
  kt::RunRuntime([&] {
    // One call to SOCKET must also register the new socket for notifications, with the read bit
    // left out of the mask.
    EXPECT_EQ(SOCKET(WS_AF_INET, WS_SOCK_STREAM, 0), kSocket);
    EXPECT_EQ(g_calls, Calls{"select 7 58"});
  });
}

TEST_F(Socket, AReceiveSelectsReadOnlyWhenFewerBytesWaitThanAskedFor) {
  kt::RunRuntime([&] {
    // 10 bytes wait and 100 are asked for, so read is selected first. The receive blocks, the read
    // notification wakes it, the second try gives 10, and the mask goes back to 58.
    g_waiting = 10;
    g_script = {wouldBlockThen(WS_FD_READ), {10}};
    char buffer[100];
    EXPECT_EQ(MD_recv(kSocket, buffer, 100, 0), 10);
    EXPECT_EQ(g_calls, (Calls{"select 7 59", "recv 100", "recv 100", "select 7 58"}));

    g_calls.clear();
    // With 100 bytes waiting for a request of 10, the mask is not touched and a single call is
    // enough.
    g_waiting = 100;
    g_script = {{10}};
    EXPECT_EQ(RECV(kSocket, buffer, 10, 0), 10);
    EXPECT_EQ(g_calls, Calls{"recv 10"});

    g_calls.clear();
    g_waiting = 0;
    host.wsIoctlSocket = nullptr;  // a failing FIONREAD counts as nothing waiting
    // The receive succeeds at once, yet read was selected beforehand and must still be switched
    // off afterwards.
    g_script = {{4}};
    EXPECT_EQ(RECVFROM(kSocket, buffer, 8, 0, nullptr, nullptr), 4);
    EXPECT_EQ(g_calls, (Calls{"select 7 59", "recvfrom 8", "select 7 58"}));
  });
}

TEST_F(Socket, ASendThatWouldBlockWaitsForWriteAndRepeats) {
  kt::RunRuntime([&] {
    // Blocking twice needs two notifications and three sends. No select appears, since the write
    // bit is already part of the mask 58.
    g_script = {wouldBlockThen(WS_FD_WRITE), wouldBlockThen(WS_FD_WRITE), {5}};
    EXPECT_EQ(SEND(kSocket, "hello", 5, 0), 5);
    EXPECT_EQ(g_calls, (Calls{"send 5", "send 5", "send 5"}));
    g_calls.clear();
    g_script = {wouldBlockThen(WS_FD_WRITE), {3}};
    EXPECT_EQ(SENDTO(kSocket, "abc", 3, 0, nullptr, 0), 3);
    EXPECT_EQ(g_calls, (Calls{"sendto 3", "sendto 3"}));
  });
}

TEST_F(Socket, OnlyTheMatchingSocketAndEventWake) {
  kt::RunRuntime([&] {
    // More bytes wait than the 10 asked for, which keeps select calls out of the expected list.
    g_waiting = 100;
    // Dispatched in this order once the receive waits: a read for another
    // socket and a write for this one would fail it with their codes if
    // they woke it.
    PostMessage(_MD_SocketWindow(), _MD_SocketMessage(), 8, MAKELONG(WS_FD_READ, 6));
    PostMessage(_MD_SocketWindow(), _MD_SocketMessage(), kSocket, MAKELONG(WS_FD_WRITE, 5));
    PostMessage(_MD_SocketWindow(), _MD_SocketMessage(), kSocket, MAKELONG(WS_FD_READ, 0));
    // The blocked step posts nothing itself, because the three messages are already queued. Only
    // the third may wake the receive; waking on the first would fail it with code 6, on the second
    // with code 5.
    g_script = {{-1, WSAEWOULDBLOCK}, {2}};
    char buffer[10];
    EXPECT_EQ(MD_recv(kSocket, buffer, 10, 0), 2);
    EXPECT_EQ(g_calls, (Calls{"recv 10", "recv 10"}));
  });
}

TEST_F(Socket, ACloseWakesEveryWaiterWithTheClosesOwnCode) {
  kt::RunRuntime([&] {
    char buffer[10];
    // Graceful: the receive runs again and reads the end of the stream.
    g_script = {wouldBlockThen(WS_FD_CLOSE, 0), {0}};
    EXPECT_EQ(MD_recv(kSocket, buffer, 10, 0), 0);
    EXPECT_EQ(g_calls, (Calls{"select 7 59", "recv 10", "recv 10", "select 7 58"}));

    // A reset fails the receive with WSAECONNRESET.
    g_calls.clear();
    // The script has no second step: a close with an error must end the wait without another recv,
    // and the mask is still put back to 58.
    g_script = {wouldBlockThen(WS_FD_CLOSE, WSAECONNRESET)};
    EXPECT_EQ(MD_recv(kSocket, buffer, 10, 0), -1);
    EXPECT_EQ(WSAGETLASTERROR(), WSAECONNRESET);
    EXPECT_EQ(g_calls, (Calls{"select 7 59", "recv 10", "select 7 58"}));

    // A waiting send is woken too.
    g_calls.clear();
    g_script = {wouldBlockThen(WS_FD_CLOSE, WSAECONNRESET)};
    EXPECT_EQ(MD_send(kSocket, "x", 1, 0), -1);
    EXPECT_EQ(WSAGETLASTERROR(), WSAECONNRESET);
  });
}

TEST_F(Socket, TwoThreadsWaitingOnOneSocketAreBothWokenByItsClose) {
  kt::RunRuntime([&] {
    static std::vector<intn> results;
    // The first two steps go to the first call of each thread and the last two to their repeats.
    // Both threads must therefore have blocked before the close is posted.
    g_script = {{-1, WSAEWOULDBLOCK}, {-1, WSAEWOULDBLOCK}, {0}, {0}};
    kt::Spawn("reader", 12, [] {
      static char buffer[4];
      results.push_back(MD_recv(kSocket, buffer, 4, 0));
    });
    kt::Spawn("writer", 12, [] { results.push_back(MD_send(kSocket, "x", 1, 0)); });
    EXPECT_TRUE(results.empty());  // both wait
    // A single message has to release both waits. Its code is 0, so each thread repeats its call
    // and takes one of the remaining zeros.
    PostMessage(_MD_SocketWindow(), _MD_SocketMessage(), kSocket, MAKELONG(WS_FD_CLOSE, 0));
    kt::Settle();
    EXPECT_EQ(results, (std::vector<intn>{0, 0}));
  });
}

TEST_F(Socket, ConnectWaitsOnceForItsNotification) {
  kt::RunRuntime([&] {
    // One step is enough, because connect is not repeated: the code in the notification is the
    // result, 0 for success and anything else for -1 with that last error.
    g_script = {wouldBlockThen(WS_FD_CONNECT, 0)};
    EXPECT_EQ(CONNECT(kSocket, nullptr, 16), 0);
    EXPECT_EQ(g_calls, Calls{"connect"});
    g_script = {wouldBlockThen(WS_FD_CONNECT, WSAECONNREFUSED)};
    EXPECT_EQ(MD_connect(kSocket, nullptr, 16), -1);
    EXPECT_EQ(WSAGETLASTERROR(), WSAECONNREFUSED);
    // An error other than WSAEWOULDBLOCK fails at once, with no notification to wait for.
    g_script = {{-1, WSAENETUNREACH}};
    EXPECT_EQ(MD_connect(kSocket, nullptr, 16), -1);
    EXPECT_EQ(WSAGETLASTERROR(), WSAENETUNREACH);
    // The log was not cleared, so it holds one entry for each of the three connects.
    EXPECT_EQ(g_calls, (Calls{"connect", "connect", "connect"}));
  });
}

TEST_F(Socket, AcceptAndCloseRepeatAfterTheirNotifications) {
  kt::RunRuntime([&] {
    // The first accept only waits; the repeat delivers the new socket 9. The list below shows no
    // select for that socket.
    g_script = {wouldBlockThen(WS_FD_ACCEPT), {9}};
    EXPECT_EQ(ACCEPT(kSocket, nullptr, nullptr), 9);
    g_script = {wouldBlockThen(WS_FD_CLOSE), {0}};
    EXPECT_EQ(CLOSESOCKET(kSocket), 0);
    EXPECT_EQ(g_calls, (Calls{"accept", "accept", "close", "close"}));
    // Without WSAEWOULDBLOCK there is no wait, and WinSock's own code stays readable.
    g_script = {{-1, WSAENOTSOCK}};
    EXPECT_EQ(MD_accept(kSocket, nullptr, nullptr), WS_INVALID_SOCKET);
    EXPECT_EQ(WSAGETLASTERROR(), WSAENOTSOCK);
  });
}

TEST_F(Socket, AThreadBlockedOnASocketLetsTheOthersRun) {
  kt::RunRuntime([&] {
    static std::vector<std::string> order;
    // The blocked step posts nothing, so the receive stays waiting until the main thread posts the
    // read below.
    g_script = {{-1, WSAEWOULDBLOCK}, {3}};
    kt::Spawn("blocked", 12, [] {
      static char buffer[3];
      order.push_back("recv " + std::to_string(MD_recv(kSocket, buffer, 3, 0)));
    });
    kt::Spawn("other", 11, [] { order.push_back("other ran"); });
    order.push_back("main ran");
    PostMessage(_MD_SocketWindow(), _MD_SocketMessage(), kSocket, MAKELONG(WS_FD_READ, 0));
    kt::Settle();
    // The blocked thread has the higher number, 12 against 11, yet finishes last, which shows that
    // its wait gave up the processor.
    EXPECT_EQ(order, (std::vector<std::string>{"other ran", "main ran", "recv 3"}));
  });
}

TEST(SocketWithoutTable, CallsFailAndByteOrderStillSwaps) {
  // With no host table installed, each wrapper must give its own failure value instead of calling
  // through a missing slot.
  PR_MDInit(nullptr);
  char buffer[4];
  EXPECT_EQ(MD_socket(WS_AF_INET, WS_SOCK_STREAM, 0), WS_INVALID_SOCKET);
  EXPECT_EQ(MD_recv(kSocket, buffer, 4, 0), -1);
  EXPECT_EQ(MD_send(kSocket, buffer, 4, 0), -1);
  EXPECT_EQ(MD_connect(kSocket, nullptr, 0), -1);
  EXPECT_EQ(MD_accept(kSocket, nullptr, nullptr), WS_INVALID_SOCKET);
  EXPECT_EQ(MD_closesocket(kSocket), -1);
  EXPECT_EQ(LISTEN(kSocket, 5), -1);
  EXPECT_EQ(SELECT(0, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(WSAGETLASTERROR(), WSANOTINITIALISED);
  // The host-to-network calls give 0 here, while the opposite direction swaps without the host:
  // 0x0102 becomes 0x0201.
  EXPECT_EQ(HTONL(0x01020304), 0u);
  EXPECT_EQ(HTONS(0x0102), 0u);
  EXPECT_EQ(NTOHL(0x01020304), 0x04030201u);
  EXPECT_EQ(NTOHS(0x0102), 0x0201u);
  EXPECT_EQ(INET_ADDR("127.0.0.1"), 0xFFFFFFFFu);
  EXPECT_EQ(GETHOSTBYNAME("localhost"), nullptr);
  EXPECT_EQ(GETPROTOBYNAME("tcp"), nullptr);
  WSHostEnt entry;
  intn error = 0;
  EXPECT_EQ(PR_gethostbyname("localhost", &entry, buffer, sizeof buffer, &error), nullptr);
  // A lookup without a table returns null but leaves error alone, unlike a buffer that is too
  // small, which sets -1.
  EXPECT_EQ(error, 0);
}

// The host entry a lookup finds: a 20-character name, two aliases, two
// addresses.
char g_name[] = "host.corvane.example";
char g_alias1[] = "a1";
char g_alias2[] = "alias-two";
// Both lists end with a null pointer. The addresses are raw bytes without a terminator, so their
// size comes from h_length, here 4.
char *g_aliases[] = {g_alias1, g_alias2, nullptr};
char g_address1[] = {127, 0, 0, 1};
char g_address2[] = {10, 1, 2, 3};
char *g_addresses[] = {g_address1, g_address2, nullptr};
WSHostEnt g_found = {g_name, g_aliases, WS_AF_INET, 4, g_addresses};
std::string g_askedFor;

WSHostEnt *fakeByName(const char *name) {
  g_askedFor = name;
  return std::strcmp(name, "nowhere") == 0 ? nullptr : &g_found;
}
// Records length, type and first address byte as one text, so a single comparison checks all three
// arguments.
WSHostEnt *fakeByAddr(const char *address, intn length, intn type) {
  g_askedFor = std::to_string(length) + "/" + std::to_string(type) + "/" + std::to_string(address[0]);
  return &g_found;
}

class HostLookup : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    host.getHostByName = fakeByName;
    host.getHostByAddr = fakeByAddr;
  }
};

// The end is exclusive, and only the start of the object is tested, not its length.
bool inside(const void *p, const char *buffer, size_t size) {
  auto *c = static_cast<const char *>(p);
  return c >= buffer && c < buffer + size;
}

TEST_F(HostLookup, TheEntryIsCopiedDeepIntoTheCallersBuffer) {
  kt::RunRuntime([&] {
    // One byte more than the 256 passed on, because the buffer starts at storage + 1 to be
    // misaligned on purpose.
    alignas(4) static char storage[257];
    char *buffer = storage + 1;  // the arrays must still land on multiples of 4
    WSHostEnt entry = {};
    intn error = 0;
    ASSERT_EQ(PR_gethostbyname("h", &entry, buffer, 256, &error), &entry);
    EXPECT_EQ(error, 0);
    EXPECT_STREQ(entry.h_name, g_name);
    EXPECT_TRUE(inside(entry.h_name, buffer, 256));
    EXPECT_EQ(entry.h_name, buffer);  // the name first, unaligned
    EXPECT_EQ(entry.h_addrtype, WS_AF_INET);
    EXPECT_EQ(entry.h_length, 4);
    ASSERT_NE(entry.h_aliases, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(entry.h_aliases) % 4, 0u);
    EXPECT_TRUE(inside(entry.h_aliases, buffer, 256));
    EXPECT_STREQ(entry.h_aliases[0], "a1");
    EXPECT_STREQ(entry.h_aliases[1], "alias-two");
    EXPECT_EQ(entry.h_aliases[2], nullptr);
    ASSERT_NE(entry.h_addr_list, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(entry.h_addr_list) % 4, 0u);
    EXPECT_TRUE(inside(entry.h_addr_list[1], buffer, 256));
    EXPECT_EQ(std::memcmp(entry.h_addr_list[0], g_address1, 4), 0);
    EXPECT_EQ(std::memcmp(entry.h_addr_list[1], g_address2, 4), 0);
    EXPECT_EQ(entry.h_addr_list[2], nullptr);

    std::memset(storage, 0, sizeof storage);  // the copy owes nothing to the host's entry
    char address[4] = {10, 1, 2, 3};
    // The buffer was just zeroed, so the name checked below must have been written by this second
    // lookup.
    ASSERT_EQ(PR_gethostbyaddr(address, 4, WS_AF_INET, &entry, buffer, 256, &error), &entry);
    EXPECT_EQ(g_askedFor, "4/2/10");
    EXPECT_STREQ(entry.h_name, g_name);
  });
}

TEST_F(HostLookup, TooSmallABufferOrNothingFoundGivesNull) {
  kt::RunRuntime([&] {
    WSHostEnt entry = {};
    char buffer[64];
    intn error = 0;
    // The name needs 21 bytes with its terminator, so 10 cannot hold even that.
    EXPECT_EQ(PR_gethostbyname("h", &entry, buffer, 10, &error), nullptr);
    EXPECT_EQ(error, -1);
    // Room for the name but not for everything after it.
    error = 0;
    // After the 21 bytes of the name 9 are left, while the alias texts alone take 3 and 10.
    EXPECT_EQ(PR_gethostbyname("h", &entry, buffer, 30, &error), nullptr);
    EXPECT_EQ(error, -1);
    // The error pointer may be null as well, so a failure must not write through it blindly.
    EXPECT_EQ(PR_gethostbyname("h", &entry, nullptr, 64, nullptr), nullptr);
    error = 5;
    EXPECT_EQ(PR_gethostbyname("nowhere", &entry, buffer, sizeof buffer, &error), nullptr);
    EXPECT_EQ(error, 5);  // untouched when nothing was found

    // A missing alias list stays null in the copy and does not make the lookup fail.
    g_found.h_aliases = nullptr;
    ASSERT_EQ(PR_gethostbyname("h", &entry, buffer, sizeof buffer, &error), &entry);
    EXPECT_EQ(entry.h_aliases, nullptr);
    // g_found is shared by the lookup tests, so the list is put back.
    g_found.h_aliases = g_aliases;
  });
}

}  // namespace
