// prsocket.cpp: sockets that block only their thread, the socket window,
// the WinSock forwarders and deep-copied host lookups.
#include "basert16/prsocket.h"

#include <cstring>

#include "basert16/prcmon.h"
#include "basert16/prlong.h"
#include "prhostpriv.h"
#include "prkernel.h"
#include "win16/message.h"
#include "printernal.h"

using namespace prk;

namespace {

const char kWindowClass[] = "CVPR:WSockWindow";
const char kWindowTitle[] = "CVPR:WinSock";
const char kMessageName[] = "CVPR_SocketIOEvent";
const char kMonitorName[] = "CVPR IOQ Monitor";

// Everything but read: read interest is on only while a receive expects
// more than is waiting.
constexpr int32 kBaseEvents = WS_FD_WRITE | WS_FD_ACCEPT | WS_FD_CONNECT | WS_FD_CLOSE;
constexpr intn kNotInitialised = WSANOTINITIALISED;

// Stays 0 until _MD_RegisterSocketMessage runs. The window procedure tests for 0 separately,
// because 0 is also an ordinary message number.
UINT g_message = 0;
HWND g_window = 0;
PRMonitor *g_ioq = nullptr;  // "CVPR IOQ Monitor": guards the waiting list
// The list is circular and this is its head: both links start at its own address, which is the
// empty state. A record is linked here from _MD_RegisterSocketWait until _MD_UnregisterSocketWait.
PRCList g_waiting = {&g_waiting, &g_waiting};

// The cast holds only while `link` is the first member of PRSocketWait.
PRSocketWait *waitOf(PRCList *l) { return reinterpret_cast<PRSocketWait *>(l); }

// One slot of the services table, or its fallback result without one.
template <typename Slot, typename Result, typename... Args>
Result call(Slot PRHostServices::*slot, Result fallback, Args... args) {
  auto f = _PR_HostSlot(slot);
  return f != nullptr ? static_cast<Result>(f(args...)) : fallback;
}

// Without the slot this reads as WSANOTINITIALISED, so wouldBlock never takes a -1 fallback for a
// call worth waiting on.
intn lastError() { return call(&PRHostServices::wsGetLastError, kNotInitialised); }

void setLastError(intn error) {
  if (auto f = _PR_HostSlot(&PRHostServices::wsSetLastError)) f(error);
}

// The last error counts only after a -1: a call that succeeds may leave an older code standing.
bool wouldBlock(intn result) { return result == -1 && lastError() == WSAEWOULDBLOCK; }

// Runs `attempt` until it neither fails nor would block, waiting for the
// registered event between tries.  A wait that ends with an error code
// fails the call with that code as the last error.
template <typename Attempt>
intn retryWhileWouldBlock(Attempt attempt) {
  // An event only says that another try is worthwhile. If the first try would block, the wait
  // returns 0 and the second try gives 40, then 40 is the result; if the second would block too,
  // the thread waits again.
  for (;;) {
    intn result = attempt();
    if (!wouldBlock(result)) return result;
    intn woken = _MD_WaitSocketEvent();
    if (woken != 0) {
      setLastError(woken);
      return -1;
    }
  }
}

// The wait is registered before the first attempt. Registering enters the record's monitor, so an
// event that arrives between a failed attempt and the wait is held up in the window procedure
// until PR_CWait lets the monitor go. Registering after the attempt would lose that event and
// leave the thread asleep.
template <typename Attempt>
intn whileWouldBlock(WSSocket s, intn event, Attempt attempt) {
  _MD_RegisterSocketWait(s, event);
  intn result = retryWhileWouldBlock(attempt);
  _MD_UnregisterSocketWait();
  return result;
}

// A receive: read notifications are selected only while fewer bytes wait
// than are asked for, and deselected again after it.
template <typename Attempt>
intn receive(WSSocket s, intn length, Attempt attempt) {
  uint32 waiting = 0;
  // A failed query counts as nothing waiting, which errs towards selecting read events.
  if (call(&PRHostServices::wsIoctlSocket, intn{-1}, s, WS_FIONREAD, &waiting) != 0) waiting = 0;
  _MD_RegisterSocketWait(s, WS_FD_READ);
  // With length 100 and 40 bytes waiting, read events are switched on; with 100 or more waiting
  // they stay off, since the receive can be met at once. The record is registered first, so a
  // notification caused by this selection finds it in the list.
  bool withRead = length > 0 && waiting < static_cast<uint32>(length) && _MD_SelectSocketEvents(s, PR_TRUE);
  intn result = retryWhileWouldBlock(attempt);
  _MD_UnregisterSocketWait();
  if (withRead) _MD_SelectSocketEvents(s, PR_FALSE);
  return result;
}

// Room taken from a caller's buffer, front to back.
struct Room {
  char *next;
  char *end;

  // `size` bytes, first advanced to a multiple of `align` (0: none); null
  // when the buffer can't give them.
  char *take(size_t size, size_t align) {
    // Rounds the address up: with align 4, 0x1003 becomes 0x1004 and 0x1004 stays. `next` moves
    // only once the aligned address is known to lie within the buffer; past `end`, the subtraction
    // below would go negative and turn into a huge size.
    if (align != 0) {
      uintptr_t at = reinterpret_cast<uintptr_t>(next);
      uintptr_t aligned = (at + align - 1) / align * align;
      if (aligned > reinterpret_cast<uintptr_t>(end)) return nullptr;
      next = reinterpret_cast<char *>(aligned);
    }
    if (static_cast<size_t>(end - next) < size) return nullptr;
    char *taken = next;
    next += size;
    return taken;
  }

  // A null-terminated array of copies of `items`, each `length` bytes or
  // (length 0) a text with its terminator.
  bool copyArray(char **items, size_t length, char ***out) {
    // A missing array is copied as a missing array and counts as success.
    if (items == nullptr) {
      *out = nullptr;
      return true;
    }
    size_t count = 0;
    while (items[count] != nullptr) ++count;
    // The pointer array is taken first, with one extra entry for the closing null, and the items
    // follow it unaligned. With 4-byte pointers, two 4-byte addresses need 12 bytes for the array
    // and 8 for the items, plus any alignment gap.
    auto **array = reinterpret_cast<char **>(take((count + 1) * sizeof(char *), sizeof(char *)));
    if (array == nullptr) return false;
    for (size_t i = 0; i < count; ++i) {
      size_t size = length != 0 ? length : std::strlen(items[i]) + 1;
      array[i] = take(size, 0);
      if (array[i] == nullptr) return false;
      std::memcpy(array[i], items[i], size);
    }
    array[count] = nullptr;
    *out = array;
    return true;
  }
};

// Fills `to` with pointers into `buffer`, in the order name, aliases, addresses, so the buffer
// must live as long as the record is used. On false, `to` may be partly filled and must not be
// used.
bool copyHostEntry(const WSHostEnt *from, WSHostEnt *to, char *buffer, intn length) {
  if (buffer == nullptr || length <= 0 || from->h_name == nullptr) return false;
  Room room = {buffer, buffer + length};
  to->h_addrtype = from->h_addrtype;
  to->h_length = from->h_length;
  size_t nameSize = std::strlen(from->h_name) + 1;
  to->h_name = room.take(nameSize, 0);
  if (to->h_name == nullptr) return false;
  std::memcpy(to->h_name, from->h_name, nameSize);
  if (!room.copyArray(from->h_aliases, 0, &to->h_aliases)) return false;
  size_t addressSize = from->h_length > 0 ? static_cast<size_t>(from->h_length) : 0;
  // A length of 0 tells copyArray to treat items as text, so listed addresses without a positive
  // length are refused here rather than measured with strlen.
  if (addressSize == 0 && from->h_addr_list != nullptr && from->h_addr_list[0] != nullptr) return false;
  return room.copyArray(from->h_addr_list, addressSize, &to->h_addr_list);
}

// A lookup under "dns-lock", copied into the caller's record and buffer.
template <typename Lookup>
WSHostEnt *lookUp(Lookup lookup, WSHostEnt *result, char *buffer, intn length, intn *error) {
  // The host's lookup returns a record that a later lookup may overwrite, so the lock is held
  // until the copy is finished. Before the lock exists, the lookup runs without it.
  if (_pr_dns_lock != nullptr) PR_EnterMonitor(_pr_dns_lock);
  WSHostEnt *found = lookup();
  WSHostEnt *answer = nullptr;
  if (found != nullptr) {
    answer = result;
    // A null `result` gives a null answer even when the host was found. `*error` is set to -1 only
    // when the copy fails; when the lookup itself finds nothing, it is left as it was.
    if (result != nullptr && !copyHostEntry(found, result, buffer, length)) {
      if (error != nullptr) *error = -1;
      answer = nullptr;
    }
  }
  if (_pr_dns_lock != nullptr) PR_ExitMonitor(_pr_dns_lock);
  return answer;
}

}  // namespace

// --- waiting ---

void _MD_RegisterSocketWait(WSSocket s, intn event) {
  PRThread *me = PR_CurrentThread();
  // With no thread, record or monitor nothing is registered. The call is still attempted, and if
  // it would block, _MD_WaitSocketEvent returns -1 and the call fails.
  if (me == nullptr || me->socketWait == nullptr || g_ioq == nullptr) return;
  PRSocketWait *w = me->socketWait;
  // Cut to 16 bits just as the window procedure cuts its wParam, so both sides compare alike:
  // 0x8001 is -32767 in each.
  w->socket = static_cast<int16>(s);
  w->event = event;
  w->result = -1;
  PR_EnterMonitor(g_ioq);
  // A non-null `monitor` marks the record as registered; waiting and unregistering both test it.
  // The order is the list's monitor first, then the record's, as in the window procedure.
  w->monitor = _PR_CEnterMonitorGet(w);
  PR_APPEND_LINK(&w->link, &g_waiting);
  PR_ExitMonitor(g_ioq);
}

void _MD_UnregisterSocketWait(void) {
  PRThread *me = PR_CurrentThread();
  if (me == nullptr || me->socketWait == nullptr || me->socketWait->monitor == nullptr) return;
  PRSocketWait *w = me->socketWait;
  // The record's monitor is left before the list's is entered. The window procedure may hold the
  // list while waiting for this record, so asking for the list with the record still held would
  // deadlock the two.
  PR_CExitMonitor(w);
  PR_EnterMonitor(g_ioq);
  PR_REMOVE_AND_INIT_LINK(&w->link);
  w->monitor = nullptr;
  PR_ExitMonitor(g_ioq);
}

intn _MD_WaitSocketEvent(void) {
  PRThread *me = PR_CurrentThread();
  if (me == nullptr || me->socketWait == nullptr || me->socketWait->monitor == nullptr) return -1;
  PRSocketWait *w = me->socketWait;
  // The record's monitor has been held since the call was made, so a
  // notification for this wait can't have come in before it.
  w->result = -1;
  // A notification replaces the -1 with its error code, 0 for success. A wait that ends in some
  // other way leaves -1, which the callers take as failure.
  PR_CWait(w, LL_MAXINT);
  return w->result;
}

PRBool _MD_SelectSocketEvents(WSSocket s, PRBool withRead) {
  // A new selection replaces the earlier one for the socket, so the base events are named again
  // each time.
  int32 events = kBaseEvents | (withRead ? WS_FD_READ : 0);
  return call(&PRHostServices::wsAsyncSelect, intn{-1}, s, g_window, static_cast<uint16>(g_message), events) == 0;
}

// Turns a socket message into a wake-up: wParam is the socket, the low word of lParam the event
// and the high word its error. Other messages, and those that come before start-up or after
// shutdown, go to DefWindowProc.
LRESULT MD_SOCKETEVENTRECEIVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != g_message || g_message == 0 || g_ioq == nullptr)
    return DefWindowProc(hwnd, message, wParam, lParam);
  auto socket = static_cast<int16>(wParam);
  auto event = static_cast<int16>(LOWORD(lParam));
  auto error = static_cast<int16>(HIWORD(lParam));
  PR_EnterMonitor(g_ioq);
  for (PRCList *l = g_waiting.next; l != &g_waiting; l = l->next) {
    PRSocketWait *w = waitOf(l);
    // A close wakes the waits on its socket whatever event they registered for, since the event
    // they expect may never come.
    if (w->socket != socket || (w->event != event && event != WS_FD_CLOSE)) continue;
    PR_CEnterMonitor(w);
    w->result = error;
    // The woken thread can't unlink its record until the list's monitor is released after the
    // loop, so `l->next` stays valid.
    PR_CNotify(w);
    PR_CExitMonitor(w);
  }
  PR_ExitMonitor(g_ioq);
  return 1;
}

// --- the calls ---

WSSocket MD_socket(intn family, intn type, intn protocol) {
  WSSocket s = call(&PRHostServices::wsSocket, WS_INVALID_SOCKET, family, type, protocol);
  // Selecting events also puts the socket in non-blocking mode under WinSock; this is what makes
  // later calls report WSAEWOULDBLOCK instead of stopping all threads.
  if (s != WS_INVALID_SOCKET) _MD_SelectSocketEvents(s, PR_FALSE);
  return s;
}

intn MD_closesocket(WSSocket s) {
  if (_PR_HostSlot(&PRHostServices::wsCloseSocket) == nullptr) return -1;
  return whileWouldBlock(s, WS_FD_CLOSE, [&] { return _PR_HostServices()->wsCloseSocket(s); });
}

intn MD_connect(WSSocket s, const WSSockAddr *address, intn length) {
  auto connect = _PR_HostSlot(&PRHostServices::wsConnect);
  if (connect == nullptr) return -1;
  _MD_RegisterSocketWait(s, WS_FD_CONNECT);
  intn result = connect(s, address, length);
  if (wouldBlock(result)) {
    intn woken = _MD_WaitSocketEvent();
    // Unlike the other calls, connect isn't tried again: the event carries the outcome of the
    // connection already under way.
    if (woken == 0) {
      result = 0;
    } else {
      setLastError(woken);
      result = -1;
    }
  }
  _MD_UnregisterSocketWait();
  return result;
}

intn MD_recv(WSSocket s, char *buffer, intn length, intn flags) {
  auto recv = _PR_HostSlot(&PRHostServices::wsRecv);
  if (recv == nullptr) return -1;
  return receive(s, length, [&] { return recv(s, buffer, length, flags); });
}

intn MD_recvfrom(WSSocket s, char *buffer, intn length, intn flags, WSSockAddr *from, intn *fromLength) {
  auto recvFrom = _PR_HostSlot(&PRHostServices::wsRecvFrom);
  if (recvFrom == nullptr) return -1;
  return receive(s, length, [&] { return recvFrom(s, buffer, length, flags, from, fromLength); });
}

intn MD_send(WSSocket s, const char *buffer, intn length, intn flags) {
  auto send = _PR_HostSlot(&PRHostServices::wsSend);
  if (send == nullptr) return -1;
  return whileWouldBlock(s, WS_FD_WRITE, [&] { return send(s, buffer, length, flags); });
}

intn MD_sendto(WSSocket s, const char *buffer, intn length, intn flags, const WSSockAddr *to,
               intn toLength) {
  auto sendTo = _PR_HostSlot(&PRHostServices::wsSendTo);
  if (sendTo == nullptr) return -1;
  return whileWouldBlock(s, WS_FD_WRITE, [&] { return sendTo(s, buffer, length, flags, to, toLength); });
}

// Under WinSock an accepted socket inherits the event selection of the listening one, so none is
// made here.
WSSocket MD_accept(WSSocket s, WSSockAddr *address, intn *length) {
  auto accept = _PR_HostSlot(&PRHostServices::wsAccept);
  if (accept == nullptr) return WS_INVALID_SOCKET;
  return static_cast<WSSocket>(
      whileWouldBlock(s, WS_FD_ACCEPT, [&] { return static_cast<intn>(accept(s, address, length)); }));
}

// --- forwarders ---

WSSocket SOCKET(intn family, intn type, intn protocol) { return MD_socket(family, type, protocol); }
intn CLOSESOCKET(WSSocket s) { return MD_closesocket(s); }
intn CONNECT(WSSocket s, const WSSockAddr *address, intn length) { return MD_connect(s, address, length); }
intn RECV(WSSocket s, char *buffer, intn length, intn flags) { return MD_recv(s, buffer, length, flags); }
intn RECVFROM(WSSocket s, char *buffer, intn length, intn flags, WSSockAddr *from, intn *fromLength) {
  return MD_recvfrom(s, buffer, length, flags, from, fromLength);
}
intn SEND(WSSocket s, const char *buffer, intn length, intn flags) { return MD_send(s, buffer, length, flags); }
intn SENDTO(WSSocket s, const char *buffer, intn length, intn flags, const WSSockAddr *to, intn toLength) {
  return MD_sendto(s, buffer, length, flags, to, toLength);
}
WSSocket ACCEPT(WSSocket s, WSSockAddr *address, intn *length) { return MD_accept(s, address, length); }

intn GETHOSTNAME(char *buffer, intn length) {
  return call(&PRHostServices::getHostName, intn{-1}, buffer, length);
}
// Hands out the host's own record, uncopied and without the lock; PR_gethostbyname is the form
// that copies.
WSHostEnt *GETHOSTBYNAME(const char *name) {
  return call(&PRHostServices::getHostByName, static_cast<WSHostEnt *>(nullptr), name);
}
WSHostEnt *GETHOSTBYADDR(const char *address, intn length, intn type) {
  return call(&PRHostServices::getHostByAddr, static_cast<WSHostEnt *>(nullptr), address, length, type);
}
intn SETSOCKOPT(WSSocket s, intn level, intn option, const char *value, intn length) {
  return call(&PRHostServices::wsSetSockOpt, intn{-1}, s, level, option, value, length);
}
intn GETSOCKNAME(WSSocket s, WSSockAddr *address, intn *length) {
  return call(&PRHostServices::wsGetSockName, intn{-1}, s, address, length);
}
uint32 HTONL(uint32 value) { return call(&PRHostServices::wsHtonl, uint32{0}, value); }
uint16 HTONS(uint16 value) { return call(&PRHostServices::wsHtons, uint16{0}, value); }
// Swapped here without the host, so it works with no services table: 0x0100007F becomes
// 0x7F000001. HTONL and HTONS go through the table and give 0 without it.
uint32 NTOHL(uint32 value) { return __builtin_bswap32(value); }
uint16 NTOHS(uint16 value) { return __builtin_bswap16(value); }
uint32 INET_ADDR(const char *dotted) { return call(&PRHostServices::wsInetAddr, uint32{WS_INADDR_NONE}, dotted); }
intn WSAGETLASTERROR(void) { return lastError(); }
intn IOCTLSOCKET(WSSocket s, int32 command, uint32 *argument) {
  return call(&PRHostServices::wsIoctlSocket, intn{-1}, s, command, argument);
}
intn LISTEN(WSSocket s, intn backlog) { return call(&PRHostServices::wsListen, intn{-1}, s, backlog); }
intn BIND(WSSocket s, const WSSockAddr *address, intn length) {
  return call(&PRHostServices::wsBind, intn{-1}, s, address, length);
}
intn SELECT(intn count, WSFdSet *read, WSFdSet *write, WSFdSet *error, const WSTimeVal *timeout) {
  return call(&PRHostServices::wsSelect, intn{-1}, count, read, write, error, timeout);
}
intn GETSOCKOPT(WSSocket s, intn level, intn option, char *value, intn *length) {
  return call(&PRHostServices::wsGetSockOpt, intn{-1}, s, level, option, value, length);
}
WSProtoEnt *GETPROTOBYNAME(const char *name) {
  return call(&PRHostServices::wsGetProtoByName, static_cast<WSProtoEnt *>(nullptr), name);
}

// --- host lookups ---

WSHostEnt *PR_gethostbyname(const char *name, WSHostEnt *result, char *buffer, intn bufferLength,
                            intn *error) {
  return lookUp([&] { return GETHOSTBYNAME(name); }, result, buffer, bufferLength, error);
}

WSHostEnt *PR_gethostbyaddr(const char *address, intn length, intn type, WSHostEnt *result, char *buffer,
                            intn bufferLength, intn *error) {
  return lookUp([&] { return GETHOSTBYADDR(address, length, type); }, result, buffer, bufferLength, error);
}

// --- start and end ---

void _MD_RegisterSocketMessage(void) { g_message = RegisterWindowMessage(kMessageName); }

PRBool _MD_InitSockets(void) {
  // An existing monitor is kept, so a repeated call doesn't replace one that may be in use.
  if (g_ioq == nullptr) g_ioq = PR_NewNamedMonitor(kMonitorName);
  g_window = hiddenWindow(kWindowClass, kWindowTitle, MD_SOCKETEVENTRECEIVERPROC);
  return static_cast<PRBool>(g_window != 0);
}

void _MD_ShutdownSockets(void) {
  // The window goes before the monitor, so no socket message can reach the procedure while the
  // monitor is being destroyed.
  if (g_window != 0) DestroyWindow(g_window);
  g_window = 0;
  if (g_ioq != nullptr) PR_DestroyMonitor(g_ioq);
  g_ioq = nullptr;
}

HWND _MD_SocketWindow(void) { return g_window; }

UINT _MD_SocketMessage(void) { return g_message; }
