// desktop.cpp: the desktop shared by one user's processes over one DOS root
// (desktop.h): a socket per serving process in a private folder, one
// request a connection, answered while the process waits for messages.
//
// Requests and answers are lines of words, texts in hexadecimal; an answer
// ends with a line ".".  Every wait is bounded; a peer that breaks the
// rules or runs as another user is dropped.
#include "win16/desktop.h"

#include "w16desk.h"
#include "win16/ddeml.h"
#include "win16/dosfile.h"
#include "win16/message.h"
#include "win16/window.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace w16desk {
namespace {

const char kFolderName[] = ".cvdesk";
const char kProxyClass[] = "W16DesktopWindow";
constexpr HINSTANCE kProxyInstance = 0xFFF0;  // the desktop's own classes
constexpr int kAnswerMillis = 5000;
constexpr int kExecuteMargin = 1000;
// Each byte takes two hexadecimal digits, so 64 KB becomes 131072 characters, well under this
// limit of 1048576.
constexpr size_t kLineMax = 1 << 20;  // a 64 KB command line in hexadecimal fits

struct State {
  bool joined = false;
  std::string folder;  // host path
  std::string own;     // our socket's name in it; empty when not serving
  int listenFd = -1;
  DWORD ddeClient = 0;       // the instance that runs the peers' conversations here
  std::set<HCONV> peerConvs;  // conversations that instance holds for peers
  bool handling = false;      // a peer's request runs: nothing is asked of peers
};
State g;

// The stand-in windows of the peers' windows: the peer and its handle.
struct Proxy {
  std::string peer;
  WORD hwnd;
};
std::map<HWND, Proxy> g_proxies;

std::string hex(const std::string &bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  // An empty text is written as "-" so that it still counts as one word when the peer splits the
  // line at blanks; "Hi" becomes "4869".
  return out.empty() ? "-" : out;
}

bool unhex(const std::string &text, std::string *out) {
  out->clear();
  if (text == "-") return true;
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char pair[3] = {text[i], text[i + 1], '\0'};
    char *end = nullptr;
    long v = std::strtol(pair, &end, 16);
    // strtol alone would accept a leading blank or sign, as in "+5", so the first character must
    // itself be a hexadecimal digit. A bad second character stops the parse before the terminator.
    if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
    out->push_back(static_cast<char>(v));
  }
  return true;
}

long long nowMillis() {
  timespec t;
  // The monotonic clock keeps deadlines right when the system's time of day is changed.
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// Waits for `events` on fd until the deadline; false on time-out or error.
bool await(int fd, short events, long long deadline) {
  for (;;) {
    long long left = deadline - nowMillis();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    // A hang-up counts as ready, so the caller goes on to its send or recv and learns there that
    // the peer has closed. An interrupted poll goes round again with only the time that is left.
    if (n > 0) return (p.revents & (events | POLLHUP)) != 0;
    if (n < 0 && errno != EINTR) return false;
  }
}

bool writeAll(int fd, const std::string &text, long long deadline) {
  for (size_t done = 0; done < text.size();) {
    if (!await(fd, POLLOUT, deadline)) return false;
    // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and by default
    // end the process; this way it is an ordinary failure.
    ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0 && errno != EINTR && errno != EAGAIN) return false;
    if (n > 0) done += static_cast<size_t>(n);
  }
  return true;
}

// Reads lines up to one equal to `last` (or the first line, for an empty
// `last`); false on time-out, end or an over-long text.
bool readUntil(int fd, const std::string &last, long long deadline, std::string *text) {
  text->clear();
  char buffer[4096];
  for (;;) {
    size_t cut = text->find('\n');
    if (last.empty() && cut != std::string::npos) {
      text->resize(cut);
      return true;
    }
    // The end mark must be a whole line: either the text is just ".\n", as in an empty answer, or
    // it finishes with "\n.\n", as "D\n.\n" does. A line that merely ends in a dot does not match.
    if (!last.empty() && (*text == last + "\n" || (text->size() > last.size() + 1 &&
                                                   text->compare(text->size() - last.size() - 2,
                                                                 last.size() + 2, "\n" + last + "\n") == 0)))
      return true;
    if (text->size() > kLineMax || !await(fd, POLLIN, deadline)) return false;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;
    if (n > 0) text->append(buffer, static_cast<size_t>(n));
  }
}

bool sameUser(int fd) {
  ucred who{};
  socklen_t size = sizeof who;
  // The kernel supplies these credentials, not the peer, so nothing in the protocol has to state
  // who is calling. Both the asking and the answering side make this check before exchanging any
  // text.
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &who, &size) == 0 && who.uid == geteuid();
}

bool addressOf(const std::string &name, sockaddr_un *address) {
  std::string path = g.folder + "/" + name;
  // The terminator has to fit too, hence >=: with Linux's 108-byte sun_path, a path of 107
  // characters is accepted and one of 108 refused.
  if (path.size() >= sizeof address->sun_path) return false;
  *address = {};
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A connection to a peer, or -1; a socket nobody is behind any more goes.
int connectPeer(const std::string &name) {
  sockaddr_un address;
  if (!addressOf(name, &address)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
    struct stat st;
    // A refused connection means the socket file has outlived its listener. lstat does not follow
    // links, so only a real socket owned by this user is unlinked; after any other failure the
    // file stays.
    if (errno == ECONNREFUSED && lstat(address.sun_path, &st) == 0 && S_ISSOCK(st.st_mode) &&
        st.st_uid == geteuid())
      unlink(address.sun_path);
    close(fd);
    return -1;
  }
  if (!await(fd, POLLOUT, nowMillis() + kAnswerMillis) || !sameUser(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Asks a peer; its answer's lines before ".", or false.
bool ask(const std::string &peer, const std::string &request, int millis, std::vector<std::string> *lines) {
  // While a peer's request is being answered, asking outwards fails at once. Otherwise two
  // processes could each wait for the other to answer until their deadlines ran out.
  if (g.handling) return false;
  int fd = connectPeer(peer);
  if (fd < 0) return false;
  // The time allowed starts once the connection stands. Connecting has its own bound of
  // kAnswerMillis, so one call may last up to that long plus `millis`.
  long long deadline = nowMillis() + millis;
  std::string text;
  bool ok = writeAll(fd, request + "\n", deadline) && readUntil(fd, ".", deadline, &text);
  close(fd);
  if (!ok) return false;
  lines->clear();
  std::istringstream in(text);
  for (std::string line; std::getline(in, line) && line != ".";) lines->push_back(line);
  return true;
}

std::vector<std::string> words(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool number(const std::string &text, long long low, long long high, long long *value) {
  char *end = nullptr;
  // strtoll reports overflow only through errno, so a stale value must be cleared first. An empty
  // text, trailing characters and values outside low to high are all refused, leaving *value
  // untouched.
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high) return false;
  *value = v;
  return true;
}

std::vector<std::string> peers() {
  std::vector<std::string> out;
  DIR *d = opendir(g.folder.c_str());
  if (d == nullptr) return out;
  while (dirent *e = readdir(d))
    if (e->d_name[0] == 'p' && e->d_name != g.own) out.emplace_back(e->d_name);
  closedir(d);
  // readdir gives no fixed order; sorting makes it repeatable which peer is asked first. Names
  // compare as text, so "p1000" comes before "p999".
  std::sort(out.begin(), out.end());
  return out;
}

// ---- Answering a peer ----

BOOL listWindow(HWND hwnd, LPARAM lParam) {
  if (g_proxies.count(hwnd) != 0) return TRUE;
  // One character more than the length leaves room for the terminator; the string is then cut to
  // the count GetWindowText returned.
  std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), static_cast<INT16>(text.size()))));
  *reinterpret_cast<std::string *>(static_cast<uintptr_t>(lParam)) +=
      "W " + std::to_string(hwnd) + " " + hex(text) + "\n";
  return TRUE;
}

// DdeInitialize refuses a null callback, so the instance acting for the peers gets this one, which
// answers 0 to everything.
HDDEDATA quietCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return 0; }

std::string answerConnect(const std::vector<std::string> &w) {
  std::string service, topic;
  // A malformed request yields an empty reply, which goes out as the bare end mark. The asking
  // side then sees no lines and treats it as a failure.
  if (w.size() != 3 || !unhex(w[1], &service) || !unhex(w[2], &topic) || service.empty()) return "";
  if (g.ddeClient == 0 && DdeInitialize(&g.ddeClient, quietCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
    g.ddeClient = 0;
  if (g.ddeClient == 0) return "C 0\n";
  HSZ s = DdeCreateStringHandle(g.ddeClient, service.c_str(), CP_WINANSI);
  HSZ t = topic.empty() ? 0 : DdeCreateStringHandle(g.ddeClient, topic.c_str(), CP_WINANSI);
  // This runs with g.handling set, so when no server in this process accepts, DdeConnect's further
  // search through the desktop fails at once and the request is not passed on to a third process.
  HCONV conv = s != 0 ? DdeConnect(g.ddeClient, s, t, nullptr) : 0;
  if (conv != 0) g.peerConvs.insert(conv);
  return "C " + std::to_string(conv) + "\n";
}

std::string answerExecute(const std::vector<std::string> &w) {
  long long conv = 0, format = 0, timeout = 0;
  std::string data;
  // The time-out stops at 0xFFFFFFFE because DdeClientTransaction refuses 0xFFFFFFFF, its value
  // for no time-out.
  if (w.size() != 5 || !number(w[1], 1, UINT32_MAX, &conv) || !number(w[2], 0, 0xFFFF, &format) ||
      !number(w[3], 0, 0xFFFFFFFELL, &timeout) || !unhex(w[4], &data))
    return "";
  // Only conversations opened for peers may be used. A number that belongs to one of this
  // process's own conversations is answered as if no conversation existed.
  if (g.peerConvs.count(static_cast<HCONV>(conv)) == 0) return "E " + std::to_string(DMLERR_NO_CONV_ESTABLISHED) + " 0\n";
  DWORD answer = 0;
  HDDEDATA done = DdeClientTransaction(data.data(), static_cast<DWORD>(data.size()), static_cast<HCONV>(conv), 0,
                                       static_cast<UINT>(format), XTYP_EXECUTE, static_cast<DWORD>(timeout), &answer);
  UINT error = done != 0 ? DMLERR_NO_ERROR : DdeGetLastError(g.ddeClient);
  // A transaction can return 0 without recording an error, for instance when the conversation is
  // no longer known; without this line the peer would read that as success.
  if (done == 0 && error == DMLERR_NO_ERROR) error = DMLERR_NO_CONV_ESTABLISHED;  // it has gone
  return "E " + std::to_string(error) + " " + std::to_string(answer) + "\n";
}

std::string answer(const std::string &request) {
  std::vector<std::string> w = words(request);
  if (w.empty()) return "";
  if (w[0] == "WINDOWS" && w.size() == 1) {
    std::string out;
    EnumWindows(listWindow, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&out)));
    return out;
  }
  if (w[0] == "SEND" && w.size() == 5) {
    long long hwnd = 0, wParam = 0, lParam = 0;
    std::string name;
    if (!number(w[1], 1, 0xFFFF, &hwnd) || !unhex(w[2], &name) || !number(w[3], 0, 0xFFFF, &wParam) ||
        !number(w[4], INT32_MIN, INT32_MAX, &lParam))
      return "";
    HWND target = static_cast<HWND>(hwnd);
    LRESULT result = 0;
    if (!name.empty() && IsWindow(target) && g_proxies.count(target) == 0 &&
        (GetWindowLong(target, GWL_STYLE) & static_cast<LONG>(WS_CHILD)) == 0)
      result = SendMessage(target, RegisterWindowMessage(name.c_str()), static_cast<WPARAM>(wParam),
                           static_cast<LPARAM>(lParam));
    return "R " + std::to_string(result) + "\n";
  }
  if (w[0] == "CONNECT") return answerConnect(w);
  if (w[0] == "EXECUTE") return answerExecute(w);
  if (w[0] == "DISCONNECT" && w.size() == 2) {
    long long conv = 0;
    if (!number(w[1], 1, UINT32_MAX, &conv)) return "";
    // The erase doubles as the permission check: a number not held for a peer ends nothing. The
    // answer is "D" in either case.
    if (g.peerConvs.erase(static_cast<HCONV>(conv)) != 0) DdeDisconnect(static_cast<HCONV>(conv));
    return "D\n";
  }
  return "";
}

void serveOne(int fd) {
  if (!sameUser(fd)) return;
  long long deadline = nowMillis() + kAnswerMillis;
  std::string request;
  if (!readUntil(fd, "", deadline, &request)) return;
  // The flag covers only the answering, during which window procedures and DDE callbacks may run.
  // Whatever they call that would ask a peer fails immediately.
  g.handling = true;
  std::string reply = answer(request);
  g.handling = false;
  // The reply gets a fresh deadline, because handling the request may already have used up the one
  // for reading it.
  writeAll(fd, reply + ".\n", nowMillis() + kAnswerMillis);
}

// The message source of a serving process: answers the peers that call
// while it waits.
BOOL serve(DWORD waitMillis, void *) {
  if (g.listenFd < 0) return FALSE;
  pollfd p{g.listenFd, POLLIN, 0};
  // poll takes a negative time as endless, so a long wait is capped at INT_MAX rather than allowed
  // to wrap below zero.
  int timeout = waitMillis == W16_WAIT_FOREVER ? -1 : static_cast<int>(std::min<DWORD>(waitMillis, INT_MAX));
  if (poll(&p, 1, timeout) <= 0) return TRUE;
  // The listening socket does not block, so accept4 fails once the queue is empty and that ends
  // the loop. Callers are served one after another.
  for (;;) {
    int fd = accept4(g.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) break;
    serveOne(fd);
    close(fd);
  }
  return TRUE;
}

// ---- Asking the peers ----

LRESULT proxyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message < 0xC000) return DefWindowProc(hwnd, message, wParam, lParam);
  auto p = g_proxies.find(hwnd);
  std::string name = w16msg_RegisteredName(message);
  std::vector<std::string> lines;
  if (p == g_proxies.end() || name.empty() ||
      !ask(p->second.peer,
           "SEND " + std::to_string(p->second.hwnd) + " " + hex(name) + " " + std::to_string(wParam) + " " +
               std::to_string(lParam),
           kAnswerMillis, &lines) ||
      lines.size() != 1)
    return 0;
  std::vector<std::string> w = words(lines[0]);
  long long result = 0;
  // A reply of the wrong shape or out of range gives 0, as does a peer that cannot be reached, so
  // the sender cannot tell these from a true result of 0.
  if (w.size() != 2 || w[0] != "R" || !number(w[1], INT32_MIN, INT32_MAX, &result)) return 0;
  return static_cast<LRESULT>(result);
}

void dropProxies() {
  std::vector<HWND> old;
  for (const auto &[h, p] : g_proxies) old.push_back(h);
  g_proxies.clear();
  for (HWND h : old) DestroyWindow(h);
}

// The stand-ins of one peer's windows: kept for a window still there (its
// text brought up to date), made for a new one.
void makeProxies(const std::string &peer, const std::vector<std::string> &lines, std::set<HWND> *kept) {
  for (const std::string &line : lines) {
    std::vector<std::string> w = words(line);
    long long hwnd = 0;
    std::string text;
    if (w.size() != 3 || w[0] != "W" || !number(w[1], 1, 0xFFFF, &hwnd) || !unhex(w[2], &text)) continue;
    HWND h = 0;
    // Peer and remote handle together identify a window, as two processes may use the same number.
    // Reusing the match keeps the local handle stable from one refresh to the next.
    for (const auto &[mine, p] : g_proxies)
      if (p.peer == peer && p.hwnd == hwnd) h = mine;
    if (h != 0) {
      SetWindowText(h, text.c_str());
    } else {
      h = CreateWindow(kProxyClass, text.c_str(), WS_OVERLAPPED, 0, 0, 0, 0, 0, 0, kProxyInstance, nullptr);
      if (h == 0) return;
      g_proxies[h] = {peer, static_cast<WORD>(hwnd)};
      SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    kept->insert(h);
  }
}

void leave() { w16_LeaveDesktop(); }

bool refuse(const char *why) {
  std::fprintf(stderr, "the shared desktop in %s: %s\n", g.folder.c_str(), why);
  return false;
}

// The private folder, made or checked.
bool privateFolder() {
  char root[PATH_MAX];
  if (!w16dos_HostPathOf("C:\\", root, sizeof root, nullptr)) return refuse("no DOS root");
  g.folder = std::string(root) + "/" + kFolderName;
  // An existing folder is accepted here but must pass the checks below: a real folder, not a link,
  // owned by this user and closed to all others. Mode 0700 masked with 077 gives 0 and passes;
  // 0750 leaves 050 and is refused.
  if (mkdir(g.folder.c_str(), 0700) != 0 && errno != EEXIST) return refuse(std::strerror(errno));
  struct stat st;
  if (lstat(g.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 077) != 0)
    return refuse("not a folder of this user's alone");
  return true;
}

bool listen() {
  g.own = "p" + std::to_string(getpid());
  sockaddr_un address;
  if (!addressOf(g.own, &address)) return refuse("its path is too long for a socket");
  // A peer leaving removes the folder when it holds no socket: it is made
  // again for a bind that found it gone.
  int fd = -1;
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    if (attempt > 0 && !privateFolder()) return false;
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    unlink(address.sun_path);  // a socket of an ended process that had our number
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
      // close may change errno, which both the test for a vanished folder and the message after
      // the loop depend on. Only ENOENT is worth another attempt; any other error ends the loop.
      int error = errno;
      close(fd);
      fd = -1;
      errno = error;
      if (error != ENOENT) break;
    }
  }
  if (fd < 0 || chmod(address.sun_path, 0600) != 0 || ::listen(fd, 16) != 0) {
    if (fd >= 0) close(fd);
    g.own.clear();
    return refuse(std::strerror(errno));
  }
  // Set before the message source is installed, so that if that step is refused w16_JoinDesktop
  // still finds the descriptor and closes it.
  g.listenFd = fd;
  if (W16MessageSource previous = w16_SetMessageSource(serve, nullptr); previous != nullptr) {
    w16_SetMessageSource(previous, nullptr);
    return refuse("the process has another message source");
  }
  return true;
}

}  // namespace

void refreshProxies() {
  if (!g.joined || g.handling) return;
  std::set<HWND> kept;
  for (const std::string &peer : peers()) {
    std::vector<std::string> lines;
    if (ask(peer, "WINDOWS", kAnswerMillis, &lines)) makeProxies(peer, lines, &kept);
  }
  // Collected first because erasing while walking the map would invalidate the iterator in use.
  // Each entry leaves the map before its window is destroyed.
  std::vector<HWND> gone;
  for (const auto &[h, p] : g_proxies)
    if (kept.count(h) == 0) gone.push_back(h);
  for (HWND h : gone) {
    g_proxies.erase(h);
    DestroyWindow(h);
  }
}

bool connect(const std::string &service, const std::string &topic, RemoteConversation *out) {
  if (!g.joined || g.handling || service.empty()) return false;
  for (const std::string &peer : peers()) {
    std::vector<std::string> lines;
    if (!ask(peer, "CONNECT " + hex(service) + " " + hex(topic), kAnswerMillis, &lines) || lines.size() != 1)
      continue;
    std::vector<std::string> w = words(lines[0]);
    long long conv = 0;
    // The lower bound of 1 turns away "C 0", a peer's way of saying that no server took the
    // connection; the search then moves on to the next peer.
    if (w.size() == 2 && w[0] == "C" && number(w[1], 1, UINT32_MAX, &conv)) {
      *out = {peer, static_cast<DWORD>(conv)};
      return true;
    }
  }
  return false;
}

UINT execute(const RemoteConversation &conv, const std::vector<BYTE> &data, UINT format, DWORD timeout,
             DWORD *answer) {
  std::vector<std::string> lines;
  // The margin lets the peer report its own time-out before this side gives up: a time-out of 2000
  // ms waits 3000 ms for the answer.
  long long bound = static_cast<long long>(timeout) + kExecuteMargin;
  std::string request = "EXECUTE " + std::to_string(conv.conv) + " " + std::to_string(format) + " " +
                        std::to_string(timeout) + " " + hex(std::string(data.begin(), data.end()));
  if (!ask(conv.peer, request, static_cast<int>(std::min<long long>(bound, INT_MAX)), &lines) ||
      lines.size() != 1)
    return DMLERR_EXECACKTIMEOUT;
  std::vector<std::string> w = words(lines[0]);
  long long error = 0, result = 0;
  // A garbled reply counts as a time-out, the same as no reply. *answer is written only after a
  // well-formed one, even when that carries an error.
  if (w.size() != 3 || w[0] != "E" || !number(w[1], 0, 0xFFFF, &error) || !number(w[2], 0, UINT32_MAX, &result))
    return DMLERR_EXECACKTIMEOUT;
  *answer = static_cast<DWORD>(result);
  return static_cast<UINT>(error);
}

void disconnect(const RemoteConversation &conv) {
  std::vector<std::string> lines;
  // The outcome is ignored because the caller, end(), has already erased the local record and has
  // nothing left to undo.
  ask(conv.peer, "DISCONNECT " + std::to_string(conv.conv), kAnswerMillis, &lines);
}

}  // namespace w16desk

using namespace w16desk;

BOOL w16_JoinDesktop(BOOL serveToo) {
  // A process that has already joined keeps its present role: calling again with serveToo set does
  // not make it start serving.
  if (g.joined) return TRUE;
  if (!privateFolder()) return FALSE;
  WNDCLASS wc{};
  wc.lpfnWndProc = proxyProc;
  wc.hInstance = kProxyInstance;
  wc.lpszClassName = kProxyClass;
  RegisterClass(&wc);
  if (serveToo && !listen()) {
    if (g.listenFd >= 0) close(g.listenFd);
    g.listenFd = -1;
    if (!g.own.empty()) unlink((g.folder + "/" + g.own).c_str());
    g.own.clear();
    // rmdir removes only an empty folder, so it stays as long as another process has its socket
    // there.
    rmdir(g.folder.c_str());
    return FALSE;
  }
  static bool atExit = false;
  // The static flag registers the exit handler once, however often the process joins and leaves;
  // the handler does nothing when the desktop has already been left.
  if (!atExit) std::atexit(leave);
  atExit = true;
  g.joined = true;
  return TRUE;
}

void w16_LeaveDesktop(void) {
  if (!g.joined) return;
  dropProxies();
  if (g.listenFd >= 0) {
    // The source stays installed and answers that it watches nothing.
    close(g.listenFd);
    unlink((g.folder + "/" + g.own).c_str());
  }
  // This also ends the conversations held for peers, and local servers are told of it unless they
  // skip disconnect notices.
  if (g.ddeClient != 0) DdeUninitialize(g.ddeClient);
  rmdir(g.folder.c_str());  // with the last process's socket gone
  // The reset comes last, since the steps above still need the folder, the socket's name and the
  // DDE instance.
  g = State{};
}
