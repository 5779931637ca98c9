// jcnetdgram.cpp: the natives of PlainDatagramSocketImpl (see
// net/jcnet.h).  A packet's bytes start at the front of its buffer,
// so at most kLongestTransfer of them always lie in its first piece.
#include <errno.h>
#include <string.h>

#include <algorithm>

#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "jvhooks.h"
#include "net/jcnet.h"
#include "net/jcnetsock.h"
#include "classes/jcshared.h"

using namespace jcnet;

namespace {

// This number does double duty: socketSetOption and socketGetOption match it against the option
// the Java side passes, and the same value goes on to the IP level of the socket as the option to
// set or read.
constexpr int32 kMulticastInterface = 2;
constexpr int32 kMulticastTtl = 3;
constexpr int32 kAddMembership = 5;
constexpr int32 kDropMembership = 6;
// Matched only against the Java side's option; setReuse passes WS_SO_REUSEADDR to the socket
// instead.
constexpr int32 kReuseAddress = 4;
constexpr int32 kBindAddress = 15;
// Compared with errno, not with a WinSock error code; receive retries on it.
constexpr int kInterrupted = 4;

// What IP_ADD_MEMBERSHIP and IP_DROP_MEMBERSHIP take.
struct MembershipRequest {
  uint32 group;      // network order
  uint32 interface;  // network order; 0 any
};

DatagramImplBody *implOf(HObject *self) { return bodyOf<DatagramImplBody>(self); }

// The receiver's descriptor word; null with NullPointerException for a
// null fd or body.
int32 *selfWord(HObject *self) {
  HObject *fd = implOf(self)->fd;
  // Both null cases collapse into one test, so a missing fd and a missing body raise the same
  // exception. The result points into the descriptor's body, which lets create and close change
  // the word in place.
  return jc::RefusedAsNull(fd != nullptr ? fd->body : nullptr, "null FileDescriptor") ? nullptr : wordOf(fd);
}

// The bytes a packet may move: its length field, but never beyond its
// buffer or one call's reach.
intn packetRoom(const PacketBody *packet) {
  // The lower bound turns a negative length into 0, and the upper one fits the 16-bit count.
  // Length 100 with a 60-byte buffer gives 60; length 50000 with a 40000-byte buffer gives 32767.
  // The buffer must not be null, which send and receive check first.
  return static_cast<intn>(std::clamp(std::min(packet->length, ArrayLength(packet->buf)), 0, kLongestTransfer));
}

bool isMulticast(const HObject *address) {
  return (static_cast<uint32>(bodyOf<InetAddressBody>(const_cast<HObject *>(address))->address) >> 28) == 0xE;
}

// Shared by join and leave, which differ only in the option number. The address is tested before
// the socket is touched, so a unicast address gets its own message rather than a WinSock text.
void membership(HObject *self, HObject *address, int32 option) {
  if (jc::RefusedAsNull(address)) return;
  int32 *word = selfWord(self);
  if (word == nullptr) return;
  if (!isMulticast(address)) {
    Raise("java/net/SocketException", "Not a multicast address");
    return;
  }
  // The Java field holds host order, but the socket option takes network order. Interface 0 leaves
  // the choice of interface to the system.
  const MembershipRequest request = {HTONL(static_cast<uint32>(bodyOf<InetAddressBody>(address)->address)), 0};
  if (SETSOCKOPT(socketOf(word), WS_IPPROTO_IP, static_cast<intn>(option), reinterpret_cast<const char *>(&request),
                 sizeof request) != 0)
    RaiseErrorText();
}

void setInterface(const int32 *word, HObject *value) {
  if (jc::RefusedAsNull(value)) return;
  const uint32 address = HTONL(static_cast<uint32>(bodyOf<InetAddressBody>(value)->address));
  errno = 0;
  if (SETSOCKOPT(socketOf(word), WS_IPPROTO_IP, kMulticastInterface, reinterpret_cast<const char *>(&address),
                 sizeof address) != 0)
    RaiseErrorText();
}

// Reads the first word of the value's body as the switch: any non-zero word turns address reuse
// on, zero turns it off.
void setReuse(const int32 *word, HObject *value) {
  if (jc::RefusedAsNull(value != nullptr ? value->body : nullptr)) return;
  const int16 on = *static_cast<int32 *>(value->body) != 0 ? -1 : 0;
  // Cleared so that a non-zero errno after the call belongs to this call; its text is then
  // preferred to WinSock's.
  errno = 0;
  if (SETSOCKOPT(socketOf(word), WS_SOL_SOCKET, WS_SO_REUSEADDR, reinterpret_cast<const char *>(&on), sizeof on) != 0)
    Raise("java/net/SocketException", errno != 0 ? strerror(errno) : SocketErrorText(WSAGETLASTERROR()));
}

}  // namespace

void java_net_PlainDatagramSocketImpl_datagramSocketCreate(HObject *self) {
  // The descriptor is checked before a socket is made, so a null one cannot leave an open socket
  // that no word refers to.
  int32 *word = selfWord(self);
  if (word == nullptr) return;
  const WSSocket s = MD_socket(kInet, WS_SOCK_DGRAM, 0);
  if (s == WS_INVALID_SOCKET) RaiseErrorText();
  else sysSocketFdInit(word, s);
}

void java_net_PlainDatagramSocketImpl_datagramSocketClose(HObject *self) {
  int32 *word = selfWord(self);
  // Closing twice is harmless: the first close sets the word to 0, and sysSocketFdClose does
  // nothing for 0.
  if (word != nullptr) sysSocketFdClose(word);
}

int32 java_net_PlainDatagramSocketImpl_bind(HObject *self, int32 port, HObject *address) {
  int32 *word = selfWord(self);
  if (word == nullptr) return 0;
  // A null address becomes 0, the wildcard address, so the socket accepts datagrams on every local
  // interface.
  const uint32 host = address != nullptr ? static_cast<uint32>(bodyOf<InetAddressBody>(address)->address) : 0;
  WSSockAddrIn local = SocketAddress(kInet, port, host);
  if (SockBind(word, &local) != 0) {
    RaiseRuntimeErrorText();
    return 0;
  }
  // The address is read back because port 0 asks the system to pick a free port; only the bound
  // socket knows which one it got.
  WSSockAddrIn bound;
  if (!LocalAddress(word, &bound)) {
    RaiseErrorText();
    return 0;
  }
  implOf(self)->localPort = NTOHS(bound.sin_port);
  return implOf(self)->localPort;
}

void java_net_PlainDatagramSocketImpl_send(HObject *self, HObject *packetObject) {
  if (jc::RefusedAsNull(packetObject)) return;
  PacketBody *packet = bodyOf<PacketBody>(packetObject);
  // These checks come before any use of the buffer or address below, and each leaves exactly one
  // exception.
  if (jc::RefusedAsNull(packet->address, "null Address in packet") || jc::RefusedAsNull(packet->buf)) return;
  int32 *word = selfWord(self);
  if (word == nullptr) return;
  const InetAddressBody *to = bodyOf<InetAddressBody>(packet->address);
  WSSockAddrIn peer = SocketAddress(to->family, packet->port, static_cast<uint32>(to->address));
  const intn n = SockSendTo(word, ArrayElementAddress(packet->buf, 0), packetRoom(packet), &peer);
  if (n < 0) {
    if (!Pending()) RaiseErrorText("java/io/IOException");
    return;
  }
  // The packet's length now tells what was sent: a length of 100 over a 60-byte buffer comes back
  // as 60 when the whole amount goes out.
  packet->length = n;
}

int32 java_net_PlainDatagramSocketImpl_peek(HObject *self, HObject *address) {
  if (jc::RefusedAsNull(address)) return 0;
  int32 *word = selfWord(self);
  if (word == nullptr || !AwaitReadable(word, implOf(self)->timeout, "Receive timed out")) return 0;
  // One byte is enough, since only the sender matters. A longer datagram fails with WSAEMSGSIZE,
  // which SockRecvFrom counts as success, and WS_MSG_PEEK leaves it queued for the next receive.
  char first;
  WSSockAddrIn from = {};
  if (SockRecvFrom(word, &first, 1, WS_MSG_PEEK, &from) < 0) {
    if (!Pending()) SignalSocketError();
    return 0;
  }
  SetFromPeer(address, from);
  return NTOHS(from.sin_port);
}

void java_net_PlainDatagramSocketImpl_receive(HObject *self, HObject *packetObject) {
  if (jc::RefusedAsNull(packetObject)) return;
  PacketBody *packet = bodyOf<PacketBody>(packetObject);
  // The packet gets a fresh InetAddress before the wait, so its former address object is not
  // overwritten with the sender's. The packet loses that former address even if the receive then
  // fails.
  packet->address = execute_java_constructor(EE(), "java/net/InetAddress", nullptr, "()");
  // Pending comes first so that an exception from the constructor stays the only one.
  if (Pending() || jc::RefusedAsNull(packet->buf) || jc::RefusedAsNull(packet->address)) return;
  int32 *word = selfWord(self);
  if (word == nullptr) return;
  WSSockAddrIn from = {};
  intn n;
  // An interrupted call is tried again unless it left an exception pending. Each round waits anew
  // with the full time-out, so retries can stretch the total wait beyond it.
  do {
    if (!AwaitReadable(word, implOf(self)->timeout, "Receive timed out")) return;
    // A stale errno from earlier work could otherwise make an unrelated failure look interrupted
    // and repeat the loop.
    errno = 0;
    n = SockRecvFrom(word, ArrayElementAddress(packet->buf, 0), packetRoom(packet), 0, &from);
  } while (n < 0 && errno == kInterrupted && !Pending());
  if (n < 0) {
    if (!Pending()) SignalSocketError();
    // A failed receive empties the packet, whereas a time-out returns from inside the loop and
    // leaves the length as it was.
    packet->length = 0;
    return;
  }
  packet->port = NTOHS(from.sin_port);
  packet->length = n;
  SetFromPeer(packet->address, from);
}

void java_net_PlainDatagramSocketImpl_socketSetOption(HObject *self, int32 option, HObject *value) {
  int32 *word = selfWord(self);
  if (word == nullptr) return;
  if (option == kMulticastInterface) setInterface(word, value);
  else if (option == kReuseAddress) setReuse(word, value);
  else Raise("java/net/SocketException", "invalid DatagramSocket option");
}

int32 java_net_PlainDatagramSocketImpl_socketGetOption(HObject *self, int32 option) {
  int32 *word = selfWord(self);
  if (word == nullptr) return -1;
  if (option == kBindAddress) {
    // Success returns from inside the branches; a failed socket call falls through to the shared
    // raise at the end. Callers must look for the exception, because -1 is also the value of
    // 255.255.255.255.
    WSSockAddrIn bound;
    if (LocalAddress(word, &bound)) return static_cast<int32>(NTOHL(bound.sin_addr.s_addr));
  } else if (option == kMulticastInterface) {
    uint32 address = 0;
    intn length = sizeof address;
    if (GETSOCKOPT(socketOf(word), WS_IPPROTO_IP, kMulticastInterface, reinterpret_cast<char *>(&address), &length) ==
        0)
      return static_cast<int32>(NTOHL(address));
  } else {
    Raise("java/net/SocketException", "invalid DatagramSocket option");
    return -1;
  }
  RaiseErrorText();
  return -1;
}

void java_net_PlainDatagramSocketImpl_join(HObject *self, HObject *address) {
  membership(self, address, kAddMembership);
}

void java_net_PlainDatagramSocketImpl_leave(HObject *self, HObject *address) {
  membership(self, address, kDropMembership);
}

void java_net_PlainDatagramSocketImpl_setTTL(HObject *self, int32 ttl) {
  int32 *word = selfWord(self);
  if (word == nullptr) return;
  // The option is passed as a single byte, so ttl must fit in eight bits before it gets here.
  const char value = static_cast<char>(ttl);
  if (SETSOCKOPT(socketOf(word), WS_IPPROTO_IP, kMulticastTtl, &value, 1) != 0) RaiseErrorText();
}

int32 java_net_PlainDatagramSocketImpl_getTTL(HObject *self) {
  int32 *word = selfWord(self);
  if (word == nullptr) return 0;
  int16 value = 0;
  intn length = sizeof value;
  if (GETSOCKOPT(socketOf(word), WS_IPPROTO_IP, kMulticastTtl, reinterpret_cast<char *>(&value), &length) != 0) {
    RaiseRuntimeErrorText();
    return 0;
  }
  return static_cast<int8>(value);
}
