// jcnetsys.cpp: the socket descriptor words, the socket-call wrappers the
// network natives use, WinSock's error texts and the ways failures are
// raised (see jcnetsock.h).
#include <string.h>

#include <algorithm>
#include <iterator>

#include "basert16/prthread.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "net/jcnet.h"
#include "net/jcnetsock.h"

namespace {

// The texts of WinSock errors: each row covers codes first..last.
struct ErrorText {
  // Both ends are inclusive; a row for a single code repeats it.
  int32 first, last;
  const char *text;
};
// The WSAENOPROTOOPT row is the one true range: it gives the codes up to WSAEAFNOSUPPORT, such as
// 10045, the same text. Codes without a row, such as WSAEWOULDBLOCK, get the general text of
// SocketErrorText.
constexpr ErrorText kErrorTexts[] = {
    {WSAEINTR, WSAEINTR, "The (blocking) call was canceled"},
    {WSAEACCES, WSAEACCES, "The requested address is a broadcast address, but the appropriate flag was not set"},
    {WSAEFAULT, WSAEFAULT,
     "The fromlen argument was invalid: the from buffer was too small to accommodate the peer address"},
    {WSAEINVAL, WSAEINVAL, "The socket has not been bound with bind"},
    {WSAEMFILE, WSAEMFILE, "Out of file descriptors"},
    {WSAEINPROGRESS, WSAEINPROGRESS, "Blocking operation in progress"},
    {WSAENOTSOCK, WSAENOTSOCK, "Descriptor not a socket"},
    {WSAEDESTADDRREQ, WSAEDESTADDRREQ, "A destination address is required"},
    {WSAEMSGSIZE, WSAEMSGSIZE, "The datagram was too large to fit into the specified buffer and was truncated"},
    {WSAEPROTOTYPE, WSAEPROTOTYPE, "Invalid protocol type"},
    {WSAENOPROTOOPT, WSAEAFNOSUPPORT, "Option unsupported by protocol"},
    {WSAEADDRINUSE, WSAEADDRINUSE, "Address in use"},
    {WSAEADDRNOTAVAIL, WSAEADDRNOTAVAIL, "The specified address is not available from the local computer"},
    {WSAENETDOWN, WSAENETDOWN, "Network down"},
    {WSAENETUNREACH, WSAENETUNREACH, "The network can't be reached from this host at this time"},
    {WSAENETRESET, WSAENETRESET, "The connection must be reset because the Windows Sockets implementation dropped it"},
    {WSAECONNABORTED, WSAECONNABORTED, "The virtual circuit was aborted due to timeout or other failure"},
    {WSAECONNRESET, WSAECONNRESET, "Connection reset by peer"},
    {WSAENOBUFS, WSAENOBUFS, "No buffer space is available"},
    {WSAEISCONN, WSAEISCONN, "Already connected"},
    {WSAENOTCONN, WSAENOTCONN, "Not connected"},
    {WSAESHUTDOWN, WSAESHUTDOWN, "Connection shutdown"},
    {WSAETIMEDOUT, WSAETIMEDOUT, "Operation timed out"},
    {WSAECONNREFUSED, WSAECONNREFUSED, "Connection refused"},
    {WSAEHOSTDOWN, WSAEHOSTDOWN, "Host down"},
    {WSAEHOSTUNREACH, WSAEHOSTUNREACH, "Host unreachable"},
};

// Each row must start above the end of the row before it, so a code matches one row at most and
// the order of the search cannot change its text.
constexpr bool rowsAscendApart() {
  for (size_t i = 0; i < std::size(kErrorTexts); ++i) {
    if (kErrorTexts[i].first > kErrorTexts[i].last) return false;
    if (i > 0 && kErrorTexts[i - 1].last >= kErrorTexts[i].first) return false;
  }
  return true;
}
// A row added out of order or overlapping another stops the build here.
static_assert(rowsAscendApart(), "the error rows ascend without overlapping");

// This code and the next are the ones SignalSocketError reports as "Socket closed" instead of
// looking up a text.
constexpr int32 kNoSocketError = 0;
constexpr int32 kBadDescriptor = 9;


}  // namespace

// The result is never null and points to constant text, so callers neither test nor free it.
const char *SocketErrorText(int32 code) {
  for (const ErrorText &row : kErrorTexts) {
    if (code >= row.first && code <= row.last) return row.text;
  }
  return "Socket error occurred";
}

bool16 sysSocketFdInit(int32 *fd, int32 socket) {
  *fd = socket + 1;
  // The word is already stored at this point, so even when the option fails and the answer is
  // false, the descriptor owns the socket and a later close still releases it. Socket 0 is stored
  // as 1, distinct from "no socket".
  const int32 on = 1;
  return SETSOCKOPT(static_cast<WSSocket>(socket), WS_SOL_SOCKET, WS_SO_REUSEADDR, reinterpret_cast<const char *>(&on),
                    sizeof on) == 0;
}

int32 sysSocketFdClose(int32 *fd) {
  // The old word is saved and the field cleared before the socket is closed, so anything that
  // looks at the descriptor during the close already finds 0. A word of 0 answers 0 without a
  // socket call.
  const int32 old = *fd;
  *fd = 0;
  return old > 0 ? MD_closesocket(static_cast<WSSocket>(old - 1)) : 0;
}

int32 sysFdWaitReadable(int32 *fd, int32 millis) {
  WSFdSet readable = {};
  readable.fd_count = 1;
  readable.fd_array[0] = jcnet::socketOf(fd);
  // Splits the time into seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
  const WSTimeVal timeout = {millis / 1000, (millis % 1000) * 1000};
  // The first argument of select is one more than the highest descriptor in the set, which is just
  // what the word holds.
  return SELECT(static_cast<intn>(*fd), &readable, nullptr, nullptr, &timeout);
}

namespace jcnet {

bool Pending() { return exceptionOccurred(EE()) != 0; }

// The other raising helpers here all end in this call. It does not look for an exception already
// pending; callers that may have one test Pending first.
void Raise(const char *exceptionClass, const char *message) { SignalError(nullptr, exceptionClass, message); }

void SignalSocketError() {
  const int32 code = WSAGETLASTERROR();
  const bool known = code != kNoSocketError && code != kBadDescriptor;
  Raise("java/net/SocketException", known ? SocketErrorText(code) : "Socket closed");
}

// The error code is read here, not at the failure, so no other socket call may come between the
// two or the text could describe the wrong error.
void RaiseErrorText(const char *exceptionClass) {
  Raise(exceptionClass != nullptr ? exceptionClass : "java/net/SocketException", SocketErrorText(WSAGETLASTERROR()));
}

void RaiseRuntimeErrorText() {
  const char *text = PR_GetErrorString();
  // A null and an empty text both count as no runtime error and fall back to WinSock's.
  if (text != nullptr && *text != '\0') Raise("java/net/SocketException", text);
  else RaiseErrorText();
}

int32 *WordOf(HObject *fd) {
  // A null fd takes the last socket error's text, which is "Socket closed" only when that error is
  // none or a bad descriptor.
  if (fd == nullptr) {
    SignalSocketError();
    return nullptr;
  }
  if (fd->body == nullptr) {
    Raise("java/lang/NullPointerException", "null FileDescriptor");
    return nullptr;
  }
  return wordOf(fd);
}

WSSockAddrIn SocketAddress(int32 family, int32 port, uint32 hostAddress) {
  WSSockAddrIn address = {};
  address.sin_family = static_cast<int16>(family);
  address.sin_port = HTONS(static_cast<uint16>(port));
  address.sin_addr.s_addr = HTONL(hostAddress);
  return address;
}

bool LocalAddress(const int32 *word, WSSockAddrIn *address) {
  // Holds the room available on entry and the size written on return, so it must be set before the
  // call; accept and recvfrom below use theirs the same way.
  intn length = sizeof *address;
  return GETSOCKNAME(socketOf(word), AsAddress(address), &length) == 0;
}

// Undoes SocketAddress's byte swap. The port has no field in an InetAddress, so callers take it
// from the peer themselves, and hostName stays as it was.
void SetFromPeer(HObject *inetAddress, const WSSockAddrIn &peer) {
  InetAddressBody *body = bodyOf<InetAddressBody>(inetAddress);
  body->family = peer.sin_family;
  body->address = static_cast<int32>(NTOHL(peer.sin_addr.s_addr));
}

intn SockListen(const int32 *word, intn count) { return LISTEN(socketOf(word), count); }

WSSocket SockAccept(const int32 *word, WSSockAddrIn *peer) {
  intn length = sizeof *peer;
  return MD_accept(socketOf(word), AsAddress(peer), &length);
}

intn SockBind(const int32 *word, WSSockAddrIn *address) {
  return BIND(socketOf(word), AsAddress(address), sizeof *address);
}

intn SockConnect(const int32 *word, WSSockAddrIn *address) {
  return MD_connect(socketOf(word), AsAddress(address), sizeof *address);
}

intn SockRecv(const int32 *word, void *buffer, intn count, intn flags) {
  return MD_recv(socketOf(word), static_cast<char *>(buffer), count, flags);
}

intn SockSend(const int32 *word, const void *buffer, intn count) {
  return MD_send(socketOf(word), static_cast<const char *>(buffer), count, 0);
}

intn SockSendTo(const int32 *word, const void *buffer, intn count, WSSockAddrIn *to) {
  const intn n = MD_sendto(socketOf(word), static_cast<const char *>(buffer), count, 0, AsAddress(to), sizeof *to);
  // The error is read straight after the call, before anything can replace it. Other failures pass
  // through as WS_SOCKET_ERROR.
  return n == WS_SOCKET_ERROR && WSAGETLASTERROR() == WSAEMSGSIZE ? count : n;
}

intn SockRecvFrom(const int32 *word, void *buffer, intn count, intn flags, WSSockAddrIn *from) {
  intn length = sizeof *from;
  const intn n = MD_recvfrom(socketOf(word), static_cast<char *>(buffer), count, flags, AsAddress(from), &length);
  // A datagram longer than the buffer is cut: 900 bytes into a 512-byte buffer fill it and answer
  // 512, the rest being lost unless the call only peeked. The one-byte peek relies on this.
  return n == WS_SOCKET_ERROR && WSAGETLASTERROR() == WSAEMSGSIZE ? count : n;
}

bool SockAvailable(const int32 *word, int32 *count) {
  uint32 readable = 0;
  // On failure the caller's count is left unchanged.
  if (IOCTLSOCKET(socketOf(word), WS_FIONREAD, &readable) != 0) return false;
  *count = static_cast<int32>(readable);
  return true;
}

bool AwaitReadable(int32 *word, int32 timeout, const char *timedOut) {
  // Without a time-out no wait is made here, and the socket call that follows does the blocking.
  if (timeout == 0) return true;
  const int32 ready = sysFdWaitReadable(word, timeout);
  if (ready > 0) return true;
  // An interrupted wait can leave its own exception, which must not be replaced by a time-out or
  // socket error.
  if (Pending()) return false;
  if (ready == 0) Raise("java/io/InterruptedIOException", timedOut);
  else SignalSocketError();
  return false;
}

int32 RunFrom(HArray *data, int32 offset) {
  if (!IsPiecedMethods(data->methods)) return ArrayLength(data) - offset;
  // Counts to the end of the piece even when the array ends sooner, so callers must also limit a
  // transfer by the bytes they still want. An offset on a piece boundary gives a whole piece,
  // never 0.
  return ARRAY_PIECE_BYTES - offset % ARRAY_PIECE_BYTES;
}

bool OutOfBounds(HArray *data, int32 offset, int32 length) {
  // Subtracting avoids the overflow that offset + length could suffer. With 10 elements, offset 4
  // and length 6 pass as 6 <= 6, offset 10 passes with length 0, and offset 2147483647 with length
  // 1 fails because the difference is negative.
  if (offset >= 0 && length >= 0 && length <= ArrayLength(data) - offset) return false;
  Raise("java/lang/ArrayIndexOutOfBoundsException", nullptr);
  return true;
}

}  // namespace jcnet
