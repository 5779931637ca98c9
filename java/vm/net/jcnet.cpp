// jcnet.cpp: the natives of InetAddressImpl, PlainSocketImpl and the
// socket streams, and the refusing Runtime.execInternal (see
// net/jcnet.h).
#include <string.h>

#include <algorithm>

#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvscript.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "net/jcnet.h"
#include "net/jcnetsock.h"
#include "classes/jcshared.h"

using namespace jcnet;

namespace {

constexpr int32 kHostWorkBufferSize = 640;
constexpr int32 kAddressBytes = 4;
// The option numbers Java code passes to socketGetOption and socketSetOption; they must agree with
// the constants on the Java side.
constexpr int32 kNoDelay = 1;
constexpr int32 kBindAddress = 15;
constexpr int32 kLinger = 128;
// The host of the scripts' pseudo-origin: never looked up.
constexpr char kRefusedHost[] = JV_UNKNOWN_ORIGIN_HOST;

// Negative until initProto() has looked the number up; kept from then on.
int32 g_tcpProtocol = -1;

// Only raises; the caller still has to return. The temporary string lives until Raise() has
// returned.
void raiseUnknownHost(Hjava_lang_String *host) {
  Raise("java/net/UnknownHostException", host != nullptr ? jc::Utf8Of(host).c_str() : nullptr);
}

// An array of byte arrays. Its element class goes into a separate slot, without which Java could
// not treat it as a byte[][]. On null an exception is already pending.
HArray *addressArray(int32 count) {
  HArray *all = ArrayAlloc(T_CLASS, count);
  if (all == nullptr) {
    SignalOutOfMemory();
    return nullptr;
  }
  *ArrayElementClassSlot(all) = FindClass(EE(), "[B", TRUE);
  return all;
}

// Stores a 4-byte array of `bytes` at all[index]; false on no memory.
bool storeAddress(HArray *all, int32 index, const char *bytes) {
  HArray *one = makeJavaByteArray(bytes, kAddressBytes);
  if (one == nullptr) return false;
  *static_cast<HArray **>(ArrayElementAddress(all, index)) = one;
  return true;
}

HArray *numericAddress(Hjava_lang_String *host, const char *name) {
  const uint32 address = INET_ADDR(name);
  if (address == WS_INADDR_NONE) {
    raiseUnknownHost(host);
    return nullptr;
  }
  HArray *all = addressArray(1);
  if (all == nullptr || !storeAddress(all, 0, reinterpret_cast<const char *>(&address))) return nullptr;
  return all;
}

HArray *resolvedAddresses(Hjava_lang_String *host, const char *name) {
  WSHostEnt entry = {};
  // Room for the data the host entry points to. It ends with this call, so the addresses are
  // copied into Java arrays before returning.
  char work[kHostWorkBufferSize];
  intn error = 0;
  if (PR_gethostbyname(name, &entry, work, sizeof work, &error) == nullptr || entry.h_addr_list == nullptr) {
    raiseUnknownHost(host);
    return nullptr;
  }
  // The list ends with a null pointer; it is counted first because the Java array needs its size
  // up front.
  int32 count = 0;
  while (entry.h_addr_list[count] != nullptr) ++count;
  HArray *all = addressArray(count);
  if (all == nullptr) return nullptr;
  for (int32 i = 0; i < count; ++i) {
    // When an array cannot be made, the partly filled result is dropped and null returned.
    if (!storeAddress(all, i, entry.h_addr_list[i])) return nullptr;
  }
  return all;
}

SocketImplBody *implOf(HObject *self) { return bodyOf<SocketImplBody>(self); }

// On null the callers return at once and raise nothing of their own.
int32 *selfWord(HObject *self) { return WordOf(implOf(self)->fd); }

// A timeout and an unreachable host both mean that no route was found; a refusal has its own
// class, and codes not listed fall back to the general SocketException.
const char *connectFailureClass(int32 code) {
  switch (code) {
    case WSAETIMEDOUT:
    case WSAEHOSTUNREACH:
      return "java/net/NoRouteToHostException";
    case WSAECONNREFUSED:
      return "java/net/ConnectException";
    case -1:
      return "java/net/ProtocolException";
    default:
      return "java/net/SocketException";
  }
}

// Reads the bound port into `localPort`; false with a text error.
bool readLocalPort(const int32 *word, int32 *localPort) {
  // The port arrives in network order and is stored in host order. On failure `localPort` keeps
  // its old value.
  WSSockAddrIn bound;
  if (!LocalAddress(word, &bound)) {
    RaiseErrorText();
    return false;
  }
  *localPort = NTOHS(bound.sin_port);
  return true;
}

// Whether the pending exception is an InternalError, which an accept
// clears and goes on after.
bool pendingInternalError() {
  // Looks at the exception object directly, so call it only while an exception is pending.
  ExecEnv *ee = EE();
  ClassHandle *internal = FindClassFromClass(ee, "java/lang/InternalError", TRUE, nullptr);
  return internal != nullptr && is_instance_of(ee->exception, internal, ee);
}

// -1 is also the answer for an option that is off; only the pending exception tells a failure from
// that.
int32 optionFailed() {
  RaiseErrorText();
  return -1;
}

int32 noDelayOption(const int32 *word) {
  int16 value = 0;
  intn length = sizeof value;
  if (GETSOCKOPT(socketOf(word), static_cast<intn>(initProto()), WS_TCP_NODELAY, reinterpret_cast<char *>(&value),
                 &length) != 0)
    return optionFailed();
  // Off is -1, not 0.
  return value != 0 ? 1 : -1;
}

int32 bindAddressOption(const int32 *word) {
  WSSockAddrIn bound;
  if (!LocalAddress(word, &bound)) return optionFailed();
  const int32 address = static_cast<int32>(NTOHL(bound.sin_addr.s_addr));
  return address != 0 ? address : -1;
}

int32 lingerOption(const int32 *word) {
  WSLinger linger = {};
  intn length = sizeof linger;
  if (GETSOCKOPT(socketOf(word), WS_SOL_SOCKET, WS_SO_LINGER, reinterpret_cast<char *>(&linger), &length) != 0)
    return optionFailed();
  // 0 is a real answer, lingering on with no seconds, which is why off has to be -1.
  return linger.l_onoff != 0 ? linger.l_linger : -1;
}

// The first int field of an option's value object (an Integer).
bool lingerSeconds(HObject *value, int32 *seconds) {
  // The body is read as a bare int, so the value must be an object whose first field is one.
  if (value == nullptr || value->body == nullptr) return false;
  *seconds = *static_cast<int32 *>(value->body);
  return true;
}

}  // namespace

int32 initProto(void) {
  if (g_tcpProtocol < 0) {
    WSProtoEnt *entry = GETPROTOBYNAME("TCP");
    // A system without a protocol table entry for TCP still gets the standard number.
    g_tcpProtocol = entry != nullptr ? entry->p_proto : WS_IPPROTO_TCP;
  }
  return g_tcpProtocol;
}

Hjava_lang_String *java_net_InetAddressImpl_getLocalHostName(HObject *) {
  // One byte more than GETHOSTNAME may fill, and zeroed, so strlen() finds an end even after a
  // name of full length.
  char name[kHostNameSize + 1] = {};
  if (GETHOSTNAME(name, kHostNameSize) != 0) {
    RaiseErrorText("java/net/UnknownHostException");
    return nullptr;
  }
  return makeJavaString(name, static_cast<uint16>(strlen(name)));
}

void java_net_InetAddressImpl_makeAnyLocalAddress(HObject *, HObject *address) {
  if (jc::RefusedAsNull(address)) return;
  InetAddressBody *body = bodyOf<InetAddressBody>(address);
  // Zero reads the same in both byte orders, so it also fits the host order used for this field
  // elsewhere.
  body->address = static_cast<int32>(HTONL(WS_INADDR_ANY));
  body->family = kInet;
}

int32 java_net_InetAddressImpl_getInetFamily(HObject *) { return kInet; }

HArray *java_net_InetAddressImpl_lookupAllHostAddr(HObject *, Hjava_lang_String *host) {
  if (jc::RefusedAsNull(host)) return nullptr;
  // A longer name would be cut to fit and a different host looked up.
  if (javaStringLength(host) > kHostNameSize) {
    raiseUnknownHost(host);
    return nullptr;
  }
  char name[kHostNameSize + 1];
  javaString2CString(host, name, sizeof name);
  // A leading digit settles it: such a name is parsed as a numeric address and never reaches the
  // resolver, so "9lives" ends as an unknown host.
  if (name[0] >= '0' && name[0] <= '9') return numericAddress(host, name);
  // The terminator is left out of the length, so this matches every name that begins with the
  // refused host.
  if (strncmp(name, kRefusedHost, sizeof kRefusedHost - 1) == 0) {
    raiseUnknownHost(host);
    return nullptr;
  }
  return resolvedAddresses(host, name);
}

Hjava_lang_String *java_net_InetAddressImpl_getHostByAddr(HObject *, int32 address) {
  // Java holds the address in host order and the resolver wants network order: 0x7F000001 becomes
  // the bytes 127, 0, 0, 1.
  const uint32 network = HTONL(static_cast<uint32>(address));
  WSHostEnt entry = {};
  char work[kHostWorkBufferSize];
  intn error = 0;
  if (PR_gethostbyaddr(reinterpret_cast<const char *>(&network), kAddressBytes, kInet, &entry, work, sizeof work,
                       &error) == nullptr ||
      entry.h_name == nullptr) {
    Raise("java/net/UnknownHostException", nullptr);
    return nullptr;
  }
  return makeJavaString(entry.h_name, static_cast<uint16>(strlen(entry.h_name)));
}

int32 java_net_PlainSocketImpl_initProto(void *) { return initProto(); }

void java_net_PlainSocketImpl_socketCreate(HObject *self, int32 stream) {
  int32 *word = selfWord(self);
  if (word == nullptr) return;
  const WSSocket s = MD_socket(kInet, stream != 0 ? WS_SOCK_STREAM : WS_SOCK_DGRAM, 0);
  // The socket is tested first, so an invalid one is never stored in the descriptor.
  if (s == WS_INVALID_SOCKET || !sysSocketFdInit(word, s)) RaiseErrorText();
}

void java_net_PlainSocketImpl_socketConnect(HObject *self, HObject *address, int32 port) {
  if (jc::RefusedAsNull(address)) return;
  int32 *word = selfWord(self);
  if (word == nullptr) return;
  const InetAddressBody *to = bodyOf<InetAddressBody>(address);
  WSSockAddrIn peer = SocketAddress(to->family, port, static_cast<uint32>(to->address));
  if (SockConnect(word, &peer) != 0) {
    // SockConnect can leave an exception of its own pending; that one is kept, and the error code
    // is turned into a class only when there is none.
    if (!Pending()) RaiseErrorText(connectFailureClass(WSAGETLASTERROR()));
    return;
  }
  SocketImplBody *impl = implOf(self);
  // The Java fields change only after the connection stands, so a failed attempt leaves them as
  // they were.
  impl->address = address;
  impl->port = port;
  // A local port set by an earlier bind is kept; otherwise the one the system chose is read back.
  if (impl->localport == 0) readLocalPort(word, &impl->localport);
}

void java_net_PlainSocketImpl_socketBind(HObject *self, HObject *address, int32 port) {
  if (jc::RefusedAsNull(address)) return;
  int32 *word = selfWord(self);
  if (word == nullptr) return;
  const InetAddressBody *at = bodyOf<InetAddressBody>(address);
  WSSockAddrIn local = SocketAddress(at->family, port, static_cast<uint32>(at->address));
  if (SockBind(word, &local) != 0) {
    RaiseRuntimeErrorText();
    return;
  }
  SocketImplBody *impl = implOf(self);
  impl->address = address;
  // Port 0 lets the system choose, so the real port has to be asked for; any other port is the one
  // just bound.
  if (port != 0) impl->localport = port;
  else readLocalPort(word, &impl->localport);
}

void java_net_PlainSocketImpl_socketListen(HObject *self, int32 count) {
  int32 *word = selfWord(self);
  // The clamp keeps the value valid even for a 16-bit int: -5 becomes 0 and 100000 becomes 32767.
  if (word != nullptr && SockListen(word, static_cast<intn>(std::clamp(count, 0, 0x7FFF))) != 0) RaiseErrorText();
}

void java_net_PlainSocketImpl_socketAccept(HObject *self, HObject *accepted) {
  // The accepting side fills objects that Java made beforehand, so the address and the descriptor
  // must exist before anything is accepted; they are used below without further tests.
  if (accepted == nullptr || implOf(accepted)->address == nullptr || implOf(accepted)->fd == nullptr ||
      implOf(accepted)->fd->body == nullptr) {
    Raise("java/lang/NullPointerException", nullptr);
    return;
  }
  int32 *word = selfWord(self);
  // The wait comes first because it carries the timeout; after it fails no accept is tried.
  if (word == nullptr || !AwaitReadable(word, implOf(self)->timeout, "Accept timed out")) return;
  WSSockAddrIn peer = {};
  const WSSocket s = SockAccept(word, &peer);
  // The exception is examined before the socket: an InternalError is cleared and the accepted
  // socket still used, while any other exception ends the call.
  if (Pending()) {
    if (!pendingInternalError()) return;
    exceptionClear(EE());
  }
  if (s == WS_INVALID_SOCKET) {
    SignalSocketError();
    return;
  }
  SocketImplBody *into = implOf(accepted);
  // The descriptor is filled first, then the peer's port and address. The local port is copied
  // from the listening socket, since an accepted connection shares it.
  sysSocketFdInit(wordOf(into->fd), s);
  into->port = NTOHS(peer.sin_port);
  SetFromPeer(into->address, peer);
  into->localport = implOf(self)->localport;
}

int32 java_net_PlainSocketImpl_socketAvailable(HObject *self) {
  int32 *word = selfWord(self);
  int32 count = 0;
  if (word != nullptr && !SockAvailable(word, &count)) RaiseErrorText();
  // Stays 0 when there is no descriptor or the query fails.
  return count;
}

int32 java_net_PlainSocketImpl_socketGetOption(HObject *self, int32 option) {
  HObject *fd = implOf(self)->fd;
  // Checks the descriptor itself, so an unset or closed one is answered with a socket error and -1
  // before any option is read.
  if (fd == nullptr || fd->body == nullptr || *wordOf(fd) <= 0) {
    SignalSocketError();
    return -1;
  }
  const int32 *word = wordOf(fd);
  switch (option) {
    case kNoDelay:
      return noDelayOption(word);
    case kBindAddress:
      return bindAddressOption(word);
    case kLinger:
      return lingerOption(word);
    default:
      Raise("java/net/SocketException", "invalid option");
      return -1;
  }
}

void java_net_PlainSocketImpl_socketSetOption(HObject *self, int32 option, int32 on, HObject *value) {
  int32 *word = selfWord(self);
  if (word == nullptr) return;
  // Set by both supported options; the other paths return before it is tested.
  intn result;
  if (option == kNoDelay) {
    // Only `on` matters for this option; `value` is not looked at.
    const int32 flag = on != 0 ? 1 : 0;
    result = SETSOCKOPT(socketOf(word), static_cast<intn>(initProto()), WS_TCP_NODELAY,
                        reinterpret_cast<const char *>(&flag), sizeof flag);
  } else if (option == kLinger) {
    int32 seconds = 0;
    // The value object is needed only when lingering is turned on; turning it off works with null
    // and sends 0 seconds.
    if (on != 0 && !lingerSeconds(value, &seconds)) {
      Raise("java/net/SocketException", "invalid parameter setting SO_LINGER");
      return;
    }
    const WSLinger linger = {static_cast<uint16>(on != 0), static_cast<uint16>(seconds)};
    result = SETSOCKOPT(socketOf(word), WS_SOL_SOCKET, WS_SO_LINGER, reinterpret_cast<const char *>(&linger),
                        sizeof linger);
  } else {
    // The bind address ends up here as well: it can be read but not set.
    Raise("java/net/SocketException", "Socket option unsupported");
    return;
  }
  if (result != 0) RaiseErrorText();
}

void java_net_PlainSocketImpl_socketClose(HObject *self) {
  int32 *word = selfWord(self);
  if (word != nullptr) sysSocketFdClose(word);
}

int32 java_net_SocketInputStream_socketRead(HObject *self, HArray *data, int32 offset, int32 length) {
  SocketStreamBody *stream = bodyOf<SocketStreamBody>(self);
  if (jc::RefusedAsNull(data) || jc::RefusedAsNull(stream->impl, "null SocketImpl")) return -1;
  // The range is checked before the wait, so a bad call fails at once and does not block first.
  if (OutOfBounds(data, offset, length)) return 0;
  int32 *word = WordOf(stream->fd);
  if (word == nullptr || !AwaitReadable(word, implOf(stream->impl)->timeout, "Read timed out")) return -1;
  // Tested after the wait, so even a read of no bytes needs an open descriptor and can time out.
  if (length == 0) return 0;
  // The smallest of three limits: what was asked for, the run of elements reachable from `offset`,
  // and the longest single transfer. A read may therefore return less than `length`, and the count
  // tells the caller how much.
  const int32 count = std::min({length, RunFrom(data, offset), kLongestTransfer});
  const intn n = SockRecv(word, ArrayElementAddress(data, offset), static_cast<intn>(count), 0);
  if (n < 0 && !Pending()) SignalSocketError();
  return n;
}

void java_net_SocketOutputStream_socketWrite(HObject *self, HArray *data, int32 offset, int32 length) {
  if (jc::RefusedAsNull(data) || OutOfBounds(data, offset, length)) return;
  int32 *word = WordOf(bodyOf<SocketStreamBody>(self)->fd);
  if (word == nullptr) return;
  // One send may take only part of the data, so the loop moves on by what was accepted: with 10
  // bytes and 4 sent, the next round starts 4 further on with 6 left. A length of 0 sends nothing.
  while (length > 0) {
    const int32 count = std::min({length, RunFrom(data, offset), kLongestTransfer});
    const intn n = SockSend(word, ArrayElementAddress(data, offset), static_cast<intn>(count));
    // Bytes sent in earlier rounds stay sent; the exception does not say how many.
    if (n < 0) {
      if (!Pending()) RaiseErrorText("java/io/IOException");
      return;
    }
    offset += n;
    length -= n;
  }
}

HObject *java_lang_Runtime_execInternal(HObject *, HArray *command, HArray *) {
  // A null command has its own exception by now, which this one must not replace. No path starts a
  // process.
  if (!jc::RefusedAsNull(command)) Raise("java/lang/SecurityException", "exec is not allowed");
  return nullptr;
}
