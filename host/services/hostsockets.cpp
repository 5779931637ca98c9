// hostsockets.cpp: WinSock 1.1 over POSIX sockets, for the host's table.
#include "hostsvc/hostsockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "win16/message.h"

namespace {

// Carries out a 16-bit program's WinSock calls on POSIX sockets and hands them to the runtime as
// entries of its services table. A call looks its descriptor up in g_sockets, makes the POSIX call
// and, on failure, leaves a WinSock code in g_lastError for wsGetLastError. Window notifications
// start with wsAsyncSelect, which records the registration and installs pollSockets as the message
// source; from then on pollSockets polls the registered sockets, and notify posts by phase and
// armed flags. The receive, send and accept calls set those flags again, so the calls and the
// polling depend on each other through the Socket records. Host and protocol lookups stand apart
// and answer from static buffers that the next lookup overwrites.
intn g_lastError = 0;

// How far a socket's connection has come, as its notifications see it.
enum class Phase { Idle, Listening, Connecting, Connected, PeerClosed, Failed };

// What the host knows of each socket it opened.  WinSock posts each
// notification once and then waits for the call that re-enables it: recv
// for FD_READ, a send that would block for FD_WRITE, accept for FD_ACCEPT
// (and a new WSAAsyncSelect for all three); FD_CONNECT and FD_CLOSE come
// once.
struct Socket {
  bool stream;
  // Only notify and interest decide by the phase; the calls themselves go to the kernel whatever
  // it says. It must still be kept right, since a socket left in the wrong phase gets the wrong
  // notifications or none.
  Phase phase;
  int pendingError;  // a reset the notifications took from the socket, for the next recv
  HWND window;       // the WSAAsyncSelect registration; no events: none
  uint16 message;
  int32 events;
  // True means the next occurrence may be posted. notify clears a flag just before posting, so a
  // condition that lasts, such as unread bytes, gives one message and not one at every look.
  // closeArmed is not set again after adopt, not even by a new registration.
  bool readArmed, writeArmed, acceptArmed, closeArmed;
};

// A map keeps its elements in place when others are added, so a Socket pointer from find stays
// good until that descriptor is erased.
std::map<int, Socket> g_sockets;  // descriptors opened here: the only valid sockets

// Returns WS_SOCKET_ERROR so that a caller can record the code and leave in one statement. A call
// that succeeds does not reset g_lastError, so the value means something only after a failure.
intn fail(intn error) {
  g_lastError = error;
  return WS_SOCKET_ERROR;
}

// POSIX error numbers and their WinSock counterparts.
struct ErrorPair {
  int posix;
  intn winsock;
};
// Searched from the top, first match wins, so a pair that shares its POSIX number with an earlier
// one (EAGAIN and EWOULDBLOCK on Linux) does no harm. Several POSIX errors may share one WinSock
// code: EPIPE and ECONNRESET both become WSAECONNRESET.
constexpr ErrorPair kErrors[] = {
    {EINTR, WSAEINTR},           {EBADF, WSAENOTSOCK},           {EACCES, WSAEACCES},
    {EFAULT, WSAEFAULT},         {EINVAL, WSAEINVAL},            {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},         {EAGAIN, WSAEWOULDBLOCK},       {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEWOULDBLOCK}, {EALREADY, WSAEALREADY},      {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ}, {EMSGSIZE, WSAEMSGSIZE},    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT}, {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT}, {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT}, {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE}, {EADDRNOTAVAIL, WSAEADDRNOTAVAIL}, {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH}, {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED}, {ECONNRESET, WSAECONNRESET}, {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},       {ENOMEM, WSAENOBUFS},           {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},     {ESHUTDOWN, WSAESHUTDOWN},      {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},   {ECONNREFUSED, WSAECONNREFUSED}, {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG}, {EHOSTDOWN, WSAEHOSTDOWN}, {EHOSTUNREACH, WSAEHOSTUNREACH},
};

intn winsockError(int posix) {
  if (posix == 0) return 0;
  for (const ErrorPair &e : kErrors)
    if (e.posix == posix) return e.winsock;
  return WSAENETDOWN;  // WinSock's "the network subsystem has failed"
}

// Must run before anything else that could change errno; callers with work to do in between save
// errno first, as wsConnect does.
intn failErrno() { return fail(winsockError(errno)); }

Socket *find(WSSocket s) {
  auto it = g_sockets.find(s);
  return it != g_sockets.end() ? &it->second : nullptr;
}

bool known(WSSocket s) { return find(s) != nullptr; }

// WinSock Internet address <-> POSIX.  False (with the error set) when the
// length or family is wrong.
bool toPosix(const WSSockAddr *from, intn length, sockaddr_in *to) {
  if (from == nullptr || length < static_cast<intn>(sizeof(WSSockAddrIn))) {
    g_lastError = WSAEFAULT;
    return false;
  }
  // Copied out bytewise, because the caller's buffer need not be aligned for the structure. Port
  // and address are in network byte order on both sides and pass through without swapping.
  WSSockAddrIn in;
  std::memcpy(&in, from, sizeof in);
  if (in.sin_family != WS_AF_INET) {
    g_lastError = WSAEAFNOSUPPORT;
    return false;
  }
  *to = {};
  to->sin_family = AF_INET;
  to->sin_port = in.sin_port;
  to->sin_addr.s_addr = in.sin_addr.s_addr;
  return true;
}

// Writes a POSIX address into a caller's WinSock buffer of *length bytes.
bool fromPosix(const sockaddr_in &from, WSSockAddr *to, intn *length) {
  // A null buffer means the caller does not want the address, which is no error. Otherwise *length
  // gives the room on entry and the bytes written on return.
  if (to == nullptr) return true;
  if (length == nullptr || *length < static_cast<intn>(sizeof(WSSockAddrIn))) {
    g_lastError = WSAEFAULT;
    return false;
  }
  WSSockAddrIn out = {};
  out.sin_family = WS_AF_INET;
  out.sin_port = from.sin_port;
  out.sin_addr.s_addr = from.sin_addr.s_addr;
  std::memcpy(to, &out, sizeof out);
  *length = sizeof out;
  return true;
}

int posixFlags(intn flags) {
  // Any other flag bit is dropped without an error.
  return flags & (WS_MSG_OOB | WS_MSG_PEEK | WS_MSG_DONTROUTE);  // same bits in POSIX
}

bool isNonBlocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

// Takes over a descriptor straight from socket or accept4, while errno still tells why a negative
// one failed. The failure result is WS_SOCKET_ERROR cast to WSSocket, which wsAccept compares with
// WS_INVALID_SOCKET.
WSSocket adopt(int fd, bool stream) {
  if (fd < 0) return static_cast<WSSocket>(failErrno());
  // Such a descriptor would not fit a WSSocket or would be taken for the invalid value, so it is
  // closed again and reported as too many open sockets.
  if (fd >= WS_INVALID_SOCKET) {
    close(fd);
    return static_cast<WSSocket>(fail(WSAEMFILE));
  }
  // A datagram socket starts as Connected because it has no handshake to wait for, and notify
  // posts FD_READ and FD_WRITE in that phase alone. A stream socket starts Idle, where nothing is
  // posted.
  g_sockets[fd] = {stream, stream ? Phase::Idle : Phase::Connected, 0, 0, 0, 0, true, true, true, true};
  return static_cast<WSSocket>(fd);
}

// --- slots 14 to 35 ---

intn wsCloseSocket(WSSocket s) {
  if (!known(s)) return fail(WSAENOTSOCK);
  // Forgotten before the close, since the kernel may give the same number to the next socket.
  // Erasing the record also ends the registration, and it happens even when close reports an
  // error.
  g_sockets.erase(s);
  return close(s) == 0 ? 0 : failErrno();
}

WSSocket wsSocket(intn family, intn type, intn protocol) {
  if (family != WS_AF_INET) return static_cast<WSSocket>(fail(WSAEAFNOSUPPORT));
  if (type != WS_SOCK_STREAM && type != WS_SOCK_DGRAM)
    return static_cast<WSSocket>(fail(WSAESOCKTNOSUPPORT));
  int posixType = (type == WS_SOCK_STREAM ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC;
  return adopt(socket(AF_INET, posixType, protocol), type == WS_SOCK_STREAM);
}

intn wsBind(WSSocket s, const WSSockAddr *address, intn length) {
  if (!known(s)) return fail(WSAENOTSOCK);
  sockaddr_in in;
  if (!toPosix(address, length, &in)) return WS_SOCKET_ERROR;
  return bind(s, reinterpret_cast<sockaddr *>(&in), sizeof in) == 0 ? 0 : failErrno();
}

intn wsListen(WSSocket s, intn backlog) {
  Socket *info = find(s);
  if (info == nullptr) return fail(WSAENOTSOCK);
  if (listen(s, backlog) != 0) return failErrno();
  // Set only after listen succeeded; from here on a readable descriptor means a waiting connection
  // and is posted as FD_ACCEPT, not as FD_READ.
  info->phase = Phase::Listening;
  return 0;
}

// An accepted socket takes its listener's blocking mode and registration.
WSSocket wsAccept(WSSocket s, WSSockAddr *address, intn *length) {
  Socket *listener = find(s);
  if (listener == nullptr) return static_cast<WSSocket>(fail(WSAENOTSOCK));
  // Comes before the checks and the accept itself, so an accept that fails, for example because no
  // connection waits, still re-enables FD_ACCEPT.
  listener->acceptArmed = true;
  // Checked before accept4: a bad buffer found later would cost the caller a connection already
  // taken from the queue. It also means that fromPosix below cannot fail, so its result is not
  // looked at.
  if (address != nullptr && (length == nullptr || *length < intn{sizeof(WSSockAddrIn)}))
    return static_cast<WSSocket>(fail(WSAEFAULT));
  sockaddr_in peer = {};
  socklen_t peerLength = sizeof peer;
  int flags = SOCK_CLOEXEC | (isNonBlocking(s) ? SOCK_NONBLOCK : 0);
  int fd = accept4(s, reinterpret_cast<sockaddr *>(&peer), &peerLength, flags);
  HWND window = listener->window;
  uint16 message = listener->message;
  int32 events = listener->events;
  WSSocket accepted = adopt(fd, true);
  if (accepted == WS_INVALID_SOCKET) return accepted;
  Socket &a = g_sockets[accepted];
  // The connection already stands, so no FD_CONNECT follows. adopt has armed all flags, and with
  // the listener's events copied the next look can post FD_READ and FD_WRITE for the new socket.
  a.phase = Phase::Connected;
  a.window = window;
  a.message = message;
  a.events = events;
  fromPosix(peer, address, length);
  return accepted;
}

// A registered socket's connect ends with FD_CONNECT, even when it
// completed at once.
intn wsConnect(WSSocket s, const WSSockAddr *address, intn length) {
  Socket *info = find(s);
  if (info == nullptr) return fail(WSAENOTSOCK);
  sockaddr_in in;
  if (!toPosix(address, length, &in)) return WS_SOCKET_ERROR;
  int result = connect(s, reinterpret_cast<sockaddr *>(&in), sizeof in);
  // Saved at once and put back before failErrno, so that nothing done in between can change the
  // reported error.
  int error = errno;
  if (!info->stream) return result == 0 ? 0 : failErrno();
  // With a registration the socket stays Connecting although it is connected, because notify posts
  // FD_CONNECT on leaving that phase. A connect under way (EINPROGRESS) is reported as
  // WSAEWOULDBLOCK through the table; any other error leaves the phase as it was.
  if (result == 0) info->phase = info->events != 0 ? Phase::Connecting : Phase::Connected;
  else if (error == EINPROGRESS) info->phase = Phase::Connecting;
  errno = error;
  return result == 0 ? 0 : failErrno();
}

intn wsGetSockName(WSSocket s, WSSockAddr *address, intn *length) {
  if (!known(s)) return fail(WSAENOTSOCK);
  if (address == nullptr) return fail(WSAEFAULT);
  sockaddr_in in = {};
  socklen_t inLength = sizeof in;
  if (getsockname(s, reinterpret_cast<sockaddr *>(&in), &inLength) != 0) return failErrno();
  return fromPosix(in, address, length) ? 0 : WS_SOCKET_ERROR;
}

// A receive re-enables FD_READ, and reports a reset the notifications saw.
bool takeReceiveError(Socket *info) {
  info->readArmed = true;
  if (info->pendingError == 0) return false;
  fail(winsockError(info->pendingError));
  // Cleared so that the reset is reported once; the receive after that goes to the kernel again.
  info->pendingError = 0;
  return true;
}

intn wsRecv(WSSocket s, char *buffer, intn length, intn flags) {
  Socket *info = find(s);
  if (info == nullptr) return fail(WSAENOTSOCK);
  if (takeReceiveError(info)) return WS_SOCKET_ERROR;
  if (length < 0 || (buffer == nullptr && length > 0)) return fail(WSAEFAULT);
  ssize_t n = recv(s, buffer, static_cast<size_t>(length), posixFlags(flags));
  // The count cannot exceed length, which is an intn itself, so the cast loses nothing. Zero, for
  // a length above zero on a stream, is the end of the stream.
  return n >= 0 ? static_cast<intn>(n) : failErrno();
}

intn wsRecvFrom(WSSocket s, char *buffer, intn length, intn flags, WSSockAddr *from,
                intn *fromLength) {
  Socket *info = find(s);
  if (info == nullptr) return fail(WSAENOTSOCK);
  if (takeReceiveError(info)) return WS_SOCKET_ERROR;
  if (length < 0 || (buffer == nullptr && length > 0)) return fail(WSAEFAULT);
  // Checked before the receive, because recvfrom removes the datagram from the queue and a failure
  // afterwards would lose it.
  if (from != nullptr && (fromLength == nullptr || *fromLength < intn{sizeof(WSSockAddrIn)}))
    return fail(WSAEFAULT);
  sockaddr_in peer = {};
  socklen_t peerLength = sizeof peer;
  ssize_t n = recvfrom(s, buffer, static_cast<size_t>(length), posixFlags(flags),
                       reinterpret_cast<sockaddr *>(&peer), &peerLength);
  if (n < 0) return failErrno();
  fromPosix(peer, from, fromLength);
  return static_cast<intn>(n);
}

// A send that would block re-enables FD_WRITE.
intn sent(Socket *info, ssize_t n) {
  if (n >= 0) return static_cast<intn>(n);
  // Called for its effect on g_lastError, which the next line compares, so that every POSIX error
  // mapped to WSAEWOULDBLOCK counts as blocking.
  failErrno();
  if (g_lastError == WSAEWOULDBLOCK) info->writeArmed = true;
  return WS_SOCKET_ERROR;
}

intn wsSend(WSSocket s, const char *buffer, intn length, intn flags) {
  Socket *info = find(s);
  if (info == nullptr) return fail(WSAENOTSOCK);
  if (length < 0 || (buffer == nullptr && length > 0)) return fail(WSAEFAULT);
  // MSG_NOSIGNAL keeps a send on a broken connection from raising SIGPIPE, which by default ends
  // the process; the caller gets EPIPE as WSAECONNRESET instead.
  return sent(info, send(s, buffer, static_cast<size_t>(length), posixFlags(flags) | MSG_NOSIGNAL));
}

intn wsSendTo(WSSocket s, const char *buffer, intn length, intn flags, const WSSockAddr *to,
              intn toLength) {
  Socket *info = find(s);
  if (info == nullptr) return fail(WSAENOTSOCK);
  if (length < 0 || (buffer == nullptr && length > 0)) return fail(WSAEFAULT);
  sockaddr_in in;
  if (!toPosix(to, toLength, &in)) return WS_SOCKET_ERROR;
  return sent(info, sendto(s, buffer, static_cast<size_t>(length), posixFlags(flags) | MSG_NOSIGNAL,
                           reinterpret_cast<sockaddr *>(&in), sizeof in));
}

intn wsIoctlSocket(WSSocket s, int32 command, uint32 *argument) {
  Socket *info = find(s);
  if (info == nullptr) return fail(WSAENOTSOCK);
  if (argument == nullptr) return fail(WSAEFAULT);
  if (command == WS_FIONBIO) {
    // A registered socket stays non-blocking, as WinSock insists.
    if (*argument == 0 && info->events != 0) return fail(WSAEINVAL);
    // The current flags are read first so that only O_NONBLOCK changes.
    int flags = fcntl(s, F_GETFL);
    flags = *argument != 0 ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(s, F_SETFL, flags) == 0 ? 0 : failErrno();
  }
  if (command == WS_FIONREAD) {
    int waiting = 0;
    if (ioctl(s, FIONREAD, &waiting) != 0) return failErrno();
    *argument = static_cast<uint32>(waiting);
    return 0;
  }
  return fail(WSAEINVAL);
}

// Socket options: how each WinSock option maps to POSIX and how its value
// is carried.
enum class OptionKind { Integer, ReadOnly, Error, Linger, DontLinger };
struct Option {
  intn level, option;
  int posixLevel, posixOption;
  OptionKind kind;
};
constexpr Option kOptions[] = {
    {WS_SOL_SOCKET, WS_SO_DEBUG, SOL_SOCKET, SO_DEBUG, OptionKind::Integer},
    {WS_SOL_SOCKET, WS_SO_ACCEPTCONN, SOL_SOCKET, SO_ACCEPTCONN, OptionKind::ReadOnly},
    {WS_SOL_SOCKET, WS_SO_REUSEADDR, SOL_SOCKET, SO_REUSEADDR, OptionKind::Integer},
    {WS_SOL_SOCKET, WS_SO_KEEPALIVE, SOL_SOCKET, SO_KEEPALIVE, OptionKind::Integer},
    {WS_SOL_SOCKET, WS_SO_DONTROUTE, SOL_SOCKET, SO_DONTROUTE, OptionKind::Integer},
    {WS_SOL_SOCKET, WS_SO_BROADCAST, SOL_SOCKET, SO_BROADCAST, OptionKind::Integer},
    {WS_SOL_SOCKET, WS_SO_OOBINLINE, SOL_SOCKET, SO_OOBINLINE, OptionKind::Integer},
    {WS_SOL_SOCKET, WS_SO_SNDBUF, SOL_SOCKET, SO_SNDBUF, OptionKind::Integer},
    {WS_SOL_SOCKET, WS_SO_RCVBUF, SOL_SOCKET, SO_RCVBUF, OptionKind::Integer},
    {WS_SOL_SOCKET, WS_SO_TYPE, SOL_SOCKET, SO_TYPE, OptionKind::ReadOnly},
    {WS_SOL_SOCKET, WS_SO_ERROR, SOL_SOCKET, SO_ERROR, OptionKind::Error},
    {WS_SOL_SOCKET, WS_SO_LINGER, SOL_SOCKET, SO_LINGER, OptionKind::Linger},
    {WS_SOL_SOCKET, WS_SO_DONTLINGER, SOL_SOCKET, SO_LINGER, OptionKind::DontLinger},
    {WS_IPPROTO_TCP, WS_TCP_NODELAY, IPPROTO_TCP, TCP_NODELAY, OptionKind::Integer},
};

const Option *findOption(intn level, intn option) {
  for (const Option &o : kOptions)
    if (o.level == level && o.option == option) return &o;
  return nullptr;
}

// An integer option value is a 16-bit int, or 32 bits when 4 or more bytes
// are given.
bool readInteger(const char *value, intn length, int *out) {
  if (value == nullptr || length < 2) return false;
  // A length of 2 or 3 reads two bytes and extends the sign, so the bytes FF FF give -1. Lengths
  // below 2, negative ones included, are refused.
  if (length >= 4) {
    int32 v;
    std::memcpy(&v, value, 4);
    *out = v;
  } else {
    int16 v;
    std::memcpy(&v, value, 2);
    *out = v;
  }
  return true;
}

// The room in *length picks the width: 4 or more stores 32 bits, 2 or 3 stores 16, and *length is
// set to the size stored. On false neither the buffer nor *length has been touched.
bool writeInteger(int v, char *value, intn *length) {
  if (value == nullptr || length == nullptr || *length < 2) return false;
  if (*length >= 4) {
    int32 v32 = v;
    std::memcpy(value, &v32, 4);
    *length = 4;
  } else {
    auto v16 = static_cast<int16>(v);
    std::memcpy(value, &v16, 2);
    *length = 2;
  }
  return true;
}

intn wsSetSockOpt(WSSocket s, intn level, intn option, const char *value, intn length) {
  if (!known(s)) return fail(WSAENOTSOCK);
  const Option *o = findOption(level, option);
  if (o == nullptr || o->kind == OptionKind::ReadOnly || o->kind == OptionKind::Error)
    return fail(WSAENOPROTOOPT);
  int result;
  if (o->kind == OptionKind::Integer) {
    int v;
    if (!readInteger(value, length, &v)) return fail(WSAEFAULT);
    result = setsockopt(s, o->posixLevel, o->posixOption, &v, sizeof v);
  } else {
    linger posix = {};
    socklen_t posixLength = sizeof posix;
    // The present setting is read first because DontLinger changes the switch alone and must keep
    // the linger time. A value of 1 gives l_onoff 0; a value of 0 gives l_onoff 1 with the time
    // that was there.
    getsockopt(s, SOL_SOCKET, SO_LINGER, &posix, &posixLength);
    if (o->kind == OptionKind::Linger) {
      if (value == nullptr || length < intn{sizeof(WSLinger)}) return fail(WSAEFAULT);
      WSLinger l;
      std::memcpy(&l, value, sizeof l);
      posix.l_onoff = l.l_onoff != 0;
      posix.l_linger = l.l_linger;
    } else {
      int v;
      if (!readInteger(value, length, &v)) return fail(WSAEFAULT);
      posix.l_onoff = v == 0;
    }
    result = setsockopt(s, SOL_SOCKET, SO_LINGER, &posix, sizeof posix);
  }
  return result == 0 ? 0 : failErrno();
}

intn wsGetSockOpt(WSSocket s, intn level, intn option, char *value, intn *length) {
  if (!known(s)) return fail(WSAENOTSOCK);
  const Option *o = findOption(level, option);
  if (o == nullptr) return fail(WSAENOPROTOOPT);
  if (o->kind == OptionKind::Linger || o->kind == OptionKind::DontLinger) {
    linger posix = {};
    socklen_t posixLength = sizeof posix;
    if (getsockopt(s, SOL_SOCKET, SO_LINGER, &posix, &posixLength) != 0) return failErrno();
    if (o->kind == OptionKind::DontLinger)
      return writeInteger(posix.l_onoff == 0, value, length) ? 0 : fail(WSAEFAULT);
    if (value == nullptr || length == nullptr || *length < intn{sizeof(WSLinger)})
      return fail(WSAEFAULT);
    WSLinger l = {static_cast<uint16>(posix.l_onoff != 0), static_cast<uint16>(posix.l_linger)};
    std::memcpy(value, &l, sizeof l);
    *length = sizeof l;
    return 0;
  }
  int v = 0;
  socklen_t vLength = sizeof v;
  if (getsockopt(s, o->posixLevel, o->posixOption, &v, &vLength) != 0) return failErrno();
  // Reading SO_ERROR clears it in the kernel, so a program sees a given error once. No error stays
  // 0 through winsockError.
  if (o->kind == OptionKind::Error) v = winsockError(v);
  return writeInteger(v, value, length) ? 0 : fail(WSAEFAULT);
}

// select over poll: each set keeps the sockets that are ready.  A failed
// connect shows in the error set, as in WinSock, not as writable.
intn wsSelect(intn, WSFdSet *read, WSFdSet *write, WSFdSet *error, const WSTimeVal *timeout) {
  WSFdSet *sets[3] = {read, write, error};
  const short wanted[3] = {POLLIN, POLLOUT, POLLPRI};
  // One entry for each socket of each set, so a socket in two sets is polled twice. The entries
  // carry no set number: the second loop must walk the sets in this same order for `next` to
  // match.
  std::vector<pollfd> polls;
  for (int k = 0; k < 3; k++) {
    if (sets[k] == nullptr) continue;
    // Tested before fd_array is read, since the count comes from the caller and would otherwise
    // run past the array.
    if (sets[k]->fd_count > WS_FD_SETSIZE) return fail(WSAEINVAL);
    for (uint16 i = 0; i < sets[k]->fd_count; i++) {
      if (!known(sets[k]->fd_array[i])) return fail(WSAENOTSOCK);
      polls.push_back({sets[k]->fd_array[i], wanted[k], 0});
    }
  }
  int ms = -1;
  if (timeout != nullptr) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return fail(WSAEINVAL);
    // Microseconds round up, so a short wait does not turn into none: 0 s and 1 us give 1 ms, 2 s
    // and 1500 us give 2002 ms. The sum is made in 64 bits and then capped to what poll takes.
    int64 total = int64{timeout->tv_sec} * 1000 + (timeout->tv_usec + 999) / 1000;
    ms = total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
  }
  int n;
  do {
    n = poll(polls.data(), polls.size(), ms);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return failErrno();
  intn ready = 0;
  size_t next = 0;
  for (int k = 0; k < 3; k++) {
    if (sets[k] == nullptr) continue;
    uint16 kept = 0;
    for (uint16 i = 0; i < sets[k]->fd_count; i++) {
      short got = polls[next++].revents;
      // Hang-up and error count as readable because a receive would then return at once instead of
      // blocking.
      bool on = k == 0   ? (got & (POLLIN | POLLHUP | POLLERR)) != 0
                : k == 1 ? (got & POLLOUT) != 0 && (got & POLLERR) == 0
                         : (got & (POLLPRI | POLLERR)) != 0;
      // Compacts in place; kept never passes i, so no entry is overwritten before it is looked at.
      // After a timeout every revents is 0, and all sets come back empty with the result 0.
      if (on) sets[k]->fd_array[kept++] = sets[k]->fd_array[i];
    }
    sets[k]->fd_count = kept;
    ready = static_cast<intn>(ready + kept);
  }
  return ready;
}

uint32 wsHtonl(uint32 value) { return htonl(value); }
uint16 wsHtons(uint16 value) { return htons(value); }
uint32 wsInetAddr(const char *dotted) {
  return dotted != nullptr ? inet_addr(dotted) : WS_INADDR_NONE;
}
intn wsGetLastError(void) { return g_lastError; }
void wsSetLastError(intn error) { g_lastError = error; }

// --- WSAAsyncSelect: registrations polled from the message retrievals ---

int bytesWaiting(int fd) {
  int waiting = 0;
  return ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : 0;
}

// Getting SO_ERROR also clears it, so the caller has the sole copy and must keep or report it.
int takeSocketError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : 0;
}

// Posts (socket, MAKELONG(event, error)) to the registration's window; a
// window that has gone ends the registration.
void post(int fd, Socket &s, int32 event, intn error) {
  if (!PostMessage(s.window, s.message, static_cast<WPARAM>(fd), MAKELONG(event, error))) s.events = 0;
}

bool selected(const Socket &s, int32 event) { return (s.events & event) != 0; }

// Posts what has happened on a registered socket, given its poll result.
void notify(int fd, Socket &s, short revents) {
  int waiting = bytesWaiting(fd);
  switch (s.phase) {
    case Phase::Listening:
      if ((revents & POLLIN) && selected(s, WS_FD_ACCEPT) && s.acceptArmed) {
        s.acceptArmed = false;
        post(fd, s, WS_FD_ACCEPT, 0);
      }
      break;
    case Phase::Connecting:
      if (revents & (POLLOUT | POLLERR | POLLHUP)) {
        int error = takeSocketError(fd);
        // The phase moves on even when FD_CONNECT was not selected. A new connection's FD_READ and
        // FD_WRITE wait for the next look, since this case ends here, and so FD_CONNECT comes
        // before them.
        s.phase = error != 0 ? Phase::Failed : Phase::Connected;
        if (selected(s, WS_FD_CONNECT)) post(fd, s, WS_FD_CONNECT, winsockError(error));
      }
      break;
    case Phase::Connected:
      if (waiting > 0 && selected(s, WS_FD_READ) && s.readArmed) {
        s.readArmed = false;
        post(fd, s, WS_FD_READ, 0);
      }
      if ((revents & POLLOUT) && !(revents & POLLERR) && selected(s, WS_FD_WRITE) && s.writeArmed) {
        s.writeArmed = false;
        post(fd, s, WS_FD_WRITE, 0);
      }
      // The end of the stream shows once every byte before it is read.
      if (s.stream && waiting == 0 && (revents & (POLLRDHUP | POLLHUP | POLLERR))) {
        int error = takeSocketError(fd);
        // takeSocketError has emptied the kernel's copy, so the error is kept here for the next
        // receive, whether or not FD_CLOSE is posted.
        s.pendingError = error;
        s.phase = Phase::PeerClosed;
        if (selected(s, WS_FD_CLOSE) && s.closeArmed) {
          s.closeArmed = false;
          post(fd, s, WS_FD_CLOSE, winsockError(error));
        }
      }
      break;
    default:
      break;
  }
}

// What a registered socket could still post, as poll events (0: nothing
// until the program calls something).
short interest(int fd, const Socket &s) {
  switch (s.phase) {
    case Phase::Listening:
      return selected(s, WS_FD_ACCEPT) && s.acceptArmed ? POLLIN : 0;
    case Phase::Connecting:
      // Asked for even when FD_CONNECT is not selected, because notify must see the result to move
      // the phase on.
      return POLLOUT;
    case Phase::Connected: {
      short wanted = 0;
      if (selected(s, WS_FD_READ) && s.readArmed) wanted |= POLLIN;
      if (selected(s, WS_FD_WRITE) && s.writeArmed) wanted |= POLLOUT;
      // Left out while bytes wait: the hang-up could not be posted yet, and poll would return at
      // once each time instead of waiting.
      if (s.stream && bytesWaiting(fd) == 0) wanted |= POLLRDHUP;
      return wanted;
    }
    default:
      return 0;
  }
}

// One look at every registered socket: posts what has happened; the
// number of messages posted.
size_t postReady() {
  std::vector<pollfd> polls;
  for (auto &[fd, s] : g_sockets)
    if (s.events != 0) polls.push_back({fd, POLLIN | POLLOUT | POLLRDHUP, 0});
  if (polls.empty() || poll(polls.data(), polls.size(), 0) < 0) return 0;
  // Counted from the queue's length, so a message that PostMessage refused is not included.
  size_t before = w16_QueuedMessageCount();
  for (const pollfd &p : polls) {
    Socket *s = find(static_cast<WSSocket>(p.fd));
    if (s != nullptr && s->events != 0) notify(p.fd, *s, p.revents);
  }
  return w16_QueuedMessageCount() - before;
}

// The platform's message source: posts what has happened, first waiting
// (up to waitMillis) for it when nothing has.  Answers whether any socket
// could still post.
BOOL pollSockets(DWORD waitMillis, void *) {
  if (postReady() > 0) return TRUE;
  // This list asks for less than postReady does. A connected socket is writable nearly all the
  // time, so once FD_WRITE has been posted, asking for POLLOUT again would end every wait
  // immediately.
  std::vector<pollfd> polls;
  for (auto &[fd, s] : g_sockets) {
    short wanted = s.events != 0 ? interest(fd, s) : 0;
    if (wanted != 0) polls.push_back({fd, wanted, 0});
  }
  if (polls.empty()) return FALSE;
  if (waitMillis == 0) return TRUE;
  // A negative timeout makes poll wait without limit; waits too long for an int are treated the
  // same way.
  int timeout = waitMillis == W16_WAIT_FOREVER || waitMillis > 0x7FFFFFFF ? -1 : static_cast<int>(waitMillis);
  if (poll(polls.data(), polls.size(), timeout) > 0) postReady();
  // Also TRUE after a wait that ran out, since the answer tells whether a message could still
  // come, not whether one did.
  return TRUE;
}

// Registers for notifications (no events: ends the registration).  The
// socket becomes non-blocking and the events that are already true are
// posted at the next look.
intn wsAsyncSelect(WSSocket s, HWND window, uint16 message, int32 events) {
  Socket *info = find(s);
  if (info == nullptr) return fail(WSAENOTSOCK);
  if (events != 0 && !IsWindow(window)) return fail(WSAEINVAL);
  info->window = window;
  info->message = message;
  info->events = events;
  // Ending a registration leaves the socket non-blocking; the program may switch it back with
  // WS_FIONBIO, which is refused while events are registered.
  if (events == 0) return 0;
  int flags = fcntl(s, F_GETFL);
  if (fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return failErrno();
  info->readArmed = info->writeArmed = info->acceptArmed = true;
  static bool installed = false;
  if (!installed) {
    // Once is enough for the whole process, because pollSockets goes through all of g_sockets at
    // every call.
    w16_SetMessageSource(pollSockets, nullptr);
    installed = true;
  }
  return 0;
}

// --- host name and lookups (slots 4 to 6, 33) ---

intn getHostName(char *buffer, intn length) {
  if (buffer == nullptr || length <= 0) return fail(WSAEFAULT);
  if (gethostname(buffer, static_cast<size_t>(length)) != 0) return failErrno();
  // gethostname need not end a name that it had to cut, so the last byte is forced to zero.
  buffer[length - 1] = '\0';
  return 0;
}

// The one host entry that every lookup fills, as WinSock keeps one.
constexpr int kMaxAddresses = 35;
struct HostEntryBuffer {
  WSHostEnt entry;
  char name[256];
  char *aliases[1];
  char *addressList[kMaxAddresses + 1];
  uint32 addresses[kMaxAddresses];
} g_hostEntry;

// Addresses are in network byte order. Beyond kMaxAddresses they are dropped: of 40, the first 35
// are kept. The name must not point into g_hostEntry, which is cleared before the copy.
WSHostEnt *fillHostEntry(const char *name, const std::vector<uint32> &addresses) {
  HostEntryBuffer &b = g_hostEntry;
  // The clearing supplies the ends: aliases[0] stays null for an empty list, addressList has one
  // slot more than can be filled, and the name's last byte stays zero because strncpy copies one
  // less than the buffer holds.
  b = {};
  std::strncpy(b.name, name, sizeof b.name - 1);
  size_t n = 0;
  for (; n < addresses.size() && n < kMaxAddresses; n++) {
    b.addresses[n] = addresses[n];
    b.addressList[n] = reinterpret_cast<char *>(&b.addresses[n]);
  }
  b.entry.h_name = b.name;
  b.entry.h_aliases = b.aliases;
  b.entry.h_addrtype = WS_AF_INET;
  b.entry.h_length = 4;
  b.entry.h_addr_list = b.addressList;
  return &b.entry;
}

intn lookupError(int gaiError) {
  switch (gaiError) {
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_NODATA: case EAI_ADDRFAMILY: return WSANO_DATA;
    default: return WSANO_RECOVERY;
  }
}

WSHostEnt *getHostByName(const char *name) {
  if (name == nullptr) {
    g_lastError = WSAEFAULT;
    return nullptr;
  }
  addrinfo hints = {};
  // Restricting the family is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo *found = nullptr;
  if (int e = getaddrinfo(name, nullptr, &hints, &found); e != 0) {
    g_lastError = lookupError(e);
    return nullptr;
  }
  std::vector<uint32> addresses;
  for (addrinfo *a = found; a != nullptr; a = a->ai_next) {
    uint32 address = reinterpret_cast<sockaddr_in *>(a->ai_addr)->sin_addr.s_addr;
    bool seen = false;
    for (uint32 s : addresses) seen = seen || s == address;
    if (!seen) addresses.push_back(address);
  }
  const char *canonical = found->ai_canonname != nullptr ? found->ai_canonname : name;
  WSHostEnt *entry = fillHostEntry(canonical, addresses);
  // Freed after the entry is filled, since canonical may point into this list.
  freeaddrinfo(found);
  return entry;
}

WSHostEnt *getHostByAddr(const char *address, intn length, intn type) {
  if (address == nullptr || length < 4) {
    g_lastError = WSAEFAULT;
    return nullptr;
  }
  if (type != WS_AF_INET || length != 4) {
    g_lastError = WSAEAFNOSUPPORT;
    return nullptr;
  }
  // NI_NAMEREQD in the call below makes an address without a name fail; otherwise getnameinfo
  // would answer with the address as text, and the program would take that for a host name.
  sockaddr_in in = {};
  in.sin_family = AF_INET;
  std::memcpy(&in.sin_addr.s_addr, address, 4);
  char name[NI_MAXHOST];
  int e = getnameinfo(reinterpret_cast<sockaddr *>(&in), sizeof in, name, sizeof name, nullptr,
                      0, NI_NAMEREQD);
  if (e != 0) {
    g_lastError = lookupError(e);
    return nullptr;
  }
  return fillHostEntry(name, {in.sin_addr.s_addr});
}

// The protocols a WinSock 1.1 program asks for, by name or alias.
struct Protocol {
  const char *name;
  const char *alias;
  intn number;
};
constexpr Protocol kProtocols[] = {
    {"ip", "IP", 0}, {"icmp", "ICMP", 1}, {"tcp", "TCP", 6}, {"udp", "UDP", 17}};

// Holds writable copies because the entry's fields are plain char pointers. Eight bytes are enough
// for the longest name in kProtocols, "icmp" with its zero; a longer one needs larger arrays, as
// strcpy does not check.
struct ProtoEntryBuffer {
  WSProtoEnt entry;
  char name[8];
  char alias[8];
  char *aliases[2];
} g_protoEntry;

WSProtoEnt *wsGetProtoByName(const char *name) {
  if (name == nullptr) {
    g_lastError = WSAEFAULT;
    return nullptr;
  }
  for (const Protocol &p : kProtocols) {
    // Case counts: "tcp" and "TCP" match, "Tcp" matches neither and ends in WSANO_DATA.
    if (std::strcmp(name, p.name) != 0 && std::strcmp(name, p.alias) != 0) continue;
    ProtoEntryBuffer &b = g_protoEntry;
    b = {};
    std::strcpy(b.name, p.name);
    std::strcpy(b.alias, p.alias);
    b.aliases[0] = b.alias;
    b.entry.p_name = b.name;
    b.entry.p_aliases = b.aliases;
    b.entry.p_proto = p.number;
    return &b.entry;
  }
  g_lastError = WSANO_DATA;
  return nullptr;
}

}  // namespace

// Sets the socket and lookup slots and leaves the table's other slots alone, so it can run after
// they are filled. The functions are local to this source, so a new one can be reached by the
// runtime only when it is assigned here.
void HostFillSocketSlots(PRHostServices *t) {
  t->getHostName = getHostName;
  t->getHostByName = getHostByName;
  t->getHostByAddr = getHostByAddr;
  t->wsCloseSocket = wsCloseSocket;
  t->wsSetSockOpt = wsSetSockOpt;
  t->wsSocket = wsSocket;
  t->wsGetSockName = wsGetSockName;
  t->wsHtonl = wsHtonl;
  t->wsHtons = wsHtons;
  t->wsInetAddr = wsInetAddr;
  t->wsGetLastError = wsGetLastError;
  t->wsConnect = wsConnect;
  t->wsRecv = wsRecv;
  t->wsIoctlSocket = wsIoctlSocket;
  t->wsRecvFrom = wsRecvFrom;
  t->wsSend = wsSend;
  t->wsSendTo = wsSendTo;
  t->wsAccept = wsAccept;
  t->wsListen = wsListen;
  t->wsBind = wsBind;
  t->wsSelect = wsSelect;
  t->wsGetSockOpt = wsGetSockOpt;
  t->wsGetProtoByName = wsGetProtoByName;
  t->wsAsyncSelect = wsAsyncSelect;
  t->wsSetLastError = wsSetLastError;
}
