// jcnetsock.h: what the network natives share: the bodies of the java.net
// classes as the class library lays them out, the socket-call wrappers
// over descriptor words, and the ways failures are raised.
#ifndef JCNETSOCK_H
#define JCNETSOCK_H

#include "basert16/prsocket.h"
#include "beanvm16/jvtypes.h"

namespace jcnet {

constexpr int32 kInet = WS_AF_INET;
// The longest host name a lookup takes, in bytes (the buffer has one more).
constexpr int32 kHostNameSize = 64;
// The most bytes one WinSock call moves: its counts are 16-bit ints.
constexpr int32 kLongestTransfer = 0x7FFF;

// Field orders of the class library.  Each says why the natives need it.
struct DescriptorBody {
  int32 word;  // socket + 1
};
struct InetAddressBody {
  Hjava_lang_String *hostName;
  int32 address;  // host byte order
  int32 family;
};
// SocketImpl's fields, then PlainSocketImpl's time-out.
struct SocketImplBody {
  HObject *fd;
  HObject *address;
  int32 port;
  int32 localport;
  int32 timeout;  // milliseconds; 0 waits without limit
};
// DatagramSocketImpl's fields, then PlainDatagramSocketImpl's time-out.
struct DatagramImplBody {
  int32 localPort;
  HObject *fd;
  int32 timeout;
};
struct PacketBody {
  HArray *buf;
  int32 length;
  HObject *address;
  int32 port;
};
// SocketInputStream / SocketOutputStream: the fd, then (input) the impl.
struct SocketStreamBody {
  HObject *fd;
  HObject *impl;
};

template <class Body>
Body *bodyOf(HObject *object) {
  return static_cast<Body *>(object->body);
}
inline int32 *wordOf(HObject *descriptor) { return &bodyOf<DescriptorBody>(descriptor)->word; }
inline WSSocket socketOf(const int32 *word) { return static_cast<WSSocket>(*word - 1); }

// True when the calling thread already has an exception pending.
bool Pending();
// SocketException with the last WinSock error's text ("Socket closed" for
// none or a bad descriptor).
void SignalSocketError();
// `exceptionClass` (SocketException when null) with the last WinSock
// error's text.
void RaiseErrorText(const char *exceptionClass = nullptr);
// SocketException with the portable runtime's error text, or WinSock's
// when the runtime has none.
void RaiseRuntimeErrorText();
// `exceptionClass` with `message` (null: none).
void Raise(const char *exceptionClass, const char *message);

// The descriptor word of a receiver's fd field: null with a socket error
// for no fd, NullPointerException "null FileDescriptor" for a null body.
int32 *WordOf(HObject *fd);

WSSockAddrIn SocketAddress(int32 family, int32 port, uint32 hostAddress);
inline WSSockAddr *AsAddress(WSSockAddrIn *address) { return reinterpret_cast<WSSockAddr *>(address); }
// The socket's bound address; false (nothing raised) when it can't be read.
bool LocalAddress(const int32 *word, WSSockAddrIn *address);
// Sets an InetAddress's family and address from a peer's socket address.
void SetFromPeer(HObject *inetAddress, const WSSockAddrIn &peer);

// The socket calls on descriptor words; results as WinSock's.
intn SockListen(const int32 *word, intn count);
WSSocket SockAccept(const int32 *word, WSSockAddrIn *peer);
intn SockBind(const int32 *word, WSSockAddrIn *address);
intn SockConnect(const int32 *word, WSSockAddrIn *address);
intn SockRecv(const int32 *word, void *buffer, intn count, intn flags);
intn SockSend(const int32 *word, const void *buffer, intn count);
// Both count WSAEMSGSIZE as success, returning the requested count.
intn SockSendTo(const int32 *word, const void *buffer, intn count, WSSockAddrIn *to);
intn SockRecvFrom(const int32 *word, void *buffer, intn count, intn flags, WSSockAddrIn *from);
// The readable byte count; false when the call failed.
bool SockAvailable(const int32 *word, int32 *count);

// With a time-out, waits for the socket to become readable: false with
// InterruptedIOException `timedOut` or a socket error raised.
bool AwaitReadable(int32 *word, int32 timeout, const char *timedOut);

// The bytes from data[offset] to the end of its piece (or of the array).
int32 RunFrom(HArray *data, int32 offset);
// True, with ArrayIndexOutOfBoundsException raised, unless offset and
// length lie inside the array.
bool OutOfBounds(HArray *data, int32 offset, int32 length);

}  // namespace jcnet

#endif
