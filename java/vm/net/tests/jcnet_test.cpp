// java.net as Java programs see it: ecj programs (nett/*) in a VM created
// over the host's sockets, every connection on loopback, each case
// returning its result or what it threw as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "net/jcnet.h"
#include "net_fixture.h"

namespace {

struct Case {
  const char *method;
  std::string expected;
};

void runTable(const char *className, std::initializer_list<Case> cases) {
  // A fatal assertion leaves only this helper, so without a VM none of the rows runs. The rows use
  // EXPECT, so one mismatch does not hide the next, and the method name tells which row failed.
  ASSERT_EQ(nett::CreationResult(), 0);
  for (const Case &c : cases) EXPECT_EQ(nett::Run(className, c.method), c.expected) << c.method;
}

TEST(NetHosts, NumericAndNamedHostsResolveAndRefusedOnesRaiseUnknownHost) {
  runTable("Hosts", {
                        {"dotted", "1 127.0.0.1"},
                        {"badDotted", "threw java.net.UnknownHostException: 300.1.2.3"},
                        {"localhost", "localhost 127"},
                        {"refusedOrigin",
                         "threw java.net.UnknownHostException: javascript-of-unknown-origin "
                         "threw java.net.UnknownHostException: javascript-of-unknown-origin.example"},
                        {"unknownName", "threw java.net.UnknownHostException: no-such-host.invalid"},
                        {"addressTexts", "127.0.0.1 false true true"},
                        {"nullName", "looked up localhost"},
                        {"reverse", "/127.0.0.1 localhost localhost/127.0.0.1"},
                    });
}

TEST(NetHosts, ANameLongerThanTheLookupBufferIsRefusedRatherThanCut) {
  // The two rows stand on either side of the limit: the first name still resolves, the second has
  // to be refused, so a lookup that cut the name to fit would fail here.
  runTable("Hosts", {{"padded64", "1 127.0.0.1"}, {"padded65", "refused whole"}});
}

TEST(NetStreams, ALargeEchoComesBackWholeThroughAServerOnAnotherThread) {
  ASSERT_EQ(nett::CreationResult(), 0);
  const int32 port = nett::StartEchoServer();
  ASSERT_NE(port, 0);
  EXPECT_EQ(nett::Run("Streams", "largeEcho", port), "100000");
  // The server's own count confirms the Java result from the other end. With its 1500-byte buffer,
  // 100000 bytes need at least 67 passes of the echo loop, so the data surely crosses many reads
  // and writes.
  EXPECT_EQ(nett::EchoedBytes(), 100000);
}

TEST(NetStreams, AcceptedConnectionsCarryBytesBothWaysAndEndWhenThePeerCloses) {
  runTable("Streams", {{"acceptedPair", "ping 5 pong! true -1 -1"}});
}

TEST(NetStreams, TimeOutsRefusalsAndClosedSocketsRaiseTheirExceptions) {
  // Ports end at 65535, so 65536 and -1 are the nearest values outside the range. 65543 is 65536 +
  // 7: cut to 16 bits it would pass as port 7, so the check has to see the full number.
  runTable("Streams", {
                          {"readTimeout", "threw java.io.InterruptedIOException: Read timed out 7"},
                          {"acceptTimeout", "threw java.io.InterruptedIOException: Accept timed out"},
                          {"refused", "threw java.net.ConnectException: Connection refused"},
                          {"portInUse", "java.net.SocketException"},
                          {"portsOutOfRange",
                           "port out of range: 65536, port out of range: -1, port out of range: 70000, "
                           "port out of range: 65536, port out of range: 65543"},
                          {"afterClose", "threw java.io.IOException: Descriptor not a socket"},
                      });
}

TEST(NetStreams, OptionsAndRangesAreCheckedByTheNatives) {
  runTable("Streams", {
                          {"options", "false true -1 5 -1 java.net.SocketException"},
                          {"badRanges", "in out in out in out in out threw java.lang.NullPointerException: null"},
                      });
}

TEST(NetDatagrams, DatagramsCarryTheirLengthPortAndDataBothWays) {
  // In the roundTrip row the lengths are those of the texts: "hello, datagram" has 15 characters
  // and "back" has 4.
  runTable("Datagrams", {
                            {"roundTrip", "15 hello, datagram true 127.0.0.1 4 back"},
                            {"lengthBeyondBuffer", "4 3 abc 2000 true"},
                            {"receiveTimeout", "threw java.io.InterruptedIOException: Receive timed out"},
                            {"nullAddress", "threw java.lang.NullPointerException: null Address in packet"},
                            {"joinNotMulticast", "threw java.net.SocketException: Not a multicast address"},
                            {"localAddresses", "127.0.0.1 0.0.0.0 true"},
                        });
}

// The host's WinSock has no IP-level options, so a join fails there; what
// matters here is that a class D address is not refused by the check.
TEST(NetDatagrams, AMulticastAddressPassesTheClassCheck) {
  runTable("Datagrams", {{"joinMulticast", "reached the host"}});
}

TEST(NetRuntime, ExecIsRefusedAndStartsNothing) {
  runTable("Datagrams", {{"exec",
                          "threw java.lang.SecurityException: exec is not allowed "
                          "threw java.lang.NullPointerException: null"}});
  // Looked for in the working directory, and only after the row above has run, since the file
  // would be the trace of a started program.
  EXPECT_FALSE(std::filesystem::exists("cvnet-exec-ran"));
}

TEST(NetErrors, EveryWinSockErrorHasItsTextAndOthersTheGeneralOne) {
  // 10062 and 10035 lie between codes with texts of their own yet expect the general one, so the
  // lookup has to match exact codes rather than ranges. No VM is needed, as the function is called
  // directly.
  const std::pair<int32, const char *> cases[] = {
      {10004, "The (blocking) call was canceled"},
      {10022, "The socket has not been bound with bind"},
      {10042, "Option unsupported by protocol"},
      {10045, "Option unsupported by protocol"},
      {10047, "Option unsupported by protocol"},
      {10048, "Address in use"},
      {10061, "Connection refused"},
      {10065, "Host unreachable"},
      {10062, "Socket error occurred"},
      {10035, "Socket error occurred"},
      {0, "Socket error occurred"},
      {11001, "Socket error occurred"},
  };
  for (const auto &[code, text] : cases) EXPECT_STREQ(SocketErrorText(code), text) << code;
}

}  // namespace
