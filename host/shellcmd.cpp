// shellcmd.cpp: `corvane shell`: the hidden frame that answers
// "ExitingCorvane", the DDE server of the launcher's topic, and the log of
// what reached them.
#include "shellcmd.h"
#include "cmdwords.h"
#include "usage.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win16/clock.h"
#include "win16/ddeml.h"
#include "win16/desktop.h"
#include "win16/message.h"
#include "win16/timer.h"
#include "win16/window.h"

namespace {

// Parses the command line, logs the start, then pumps window messages for the requested time
// before tearing everything down. corvane_RunShell keeps its state in a local Shell and publishes
// it through g_shell, because the window procedure and the DDE callback get no pointer of their
// own. While serveFor pumps, frameProc answers the registered message and serve accepts
// conversations and logs executes. The pointer must therefore be set before openShell runs and
// cleared only after the server and the window are gone.
const char kFrameClass[] = "CorvaneShellFrame";
const char kFrameText[] = "Corvane's Hidden Frame";
const char kService[] = "CVCMDLINE";
const char kTopic[] = "WWW_ProcessCMDLINE";
constexpr UINT kServeTimer = 1;
// One day is 86,400,000 ms, which fits a signed 32-bit LONG; the countdown in serveFor relies on
// that.
constexpr long long kLongestServe = 24LL * 60 * 60 * 1000;

struct ShellOptions {
  LRESULT reply = 10;
  std::string log = "-";
  DWORD serveMillis = 0;
  bool alone = false;  // not on the shared desktop
  std::vector<std::string> args;
};

// The running shell: what the window procedure and the DDE callback need.
struct Shell {
  LRESULT reply;
  UINT exitingMessage;
  FILE *log;
  DWORD dde;
  HSZ topic;
};
// Points at a local of corvane_RunShell, so it is non-null only during that call.
Shell *g_shell = nullptr;

// The text as one log line: printable ASCII but the backslash as it is,
// the rest as \xHH.
std::string escaped(const char *text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    // Through a signed char, byte 0xE9 would widen to a negative int and print as FFFFFFE9, cut
    // short by the five-byte buffer.
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += hex;
  }
  return out;
}

void logExecute(HDDEDATA data) {
  // The first call, with no destination, only asks for the size; the second copies that many
  // bytes.
  std::vector<char> bytes(DdeGetData(data, nullptr, 0, 0));
  DdeGetData(data, bytes.data(), static_cast<DWORD>(bytes.size()), 0);
  // The bounded scan stops at the end of the data when the sender included no NUL.
  size_t length = strnlen(bytes.data(), bytes.size());
  std::fprintf(g_shell->log, "execute %s\n", escaped(bytes.data(), length).c_str());
  std::fflush(g_shell->log);
}

HDDEDATA serve(UINT type, UINT, HCONV, HSZ hsz1, HSZ, HDDEDATA data, DWORD, DWORD) {
  switch (type) {
    case XTYP_CONNECT:
      // For a connect, hsz1 is the topic. Equal strings share one handle within a DDEML instance,
      // so comparing handles is enough.
      return hsz1 == g_shell->topic ? TRUE : FALSE;
    case XTYP_EXECUTE:
      logExecute(data);
      return DDE_FACK;
    default:
      return 0;
  }
}

LRESULT frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_shell != nullptr && message == g_shell->exitingMessage) return g_shell->reply;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int badUsage(const char *format, const char *word) {
  return corvane_BadUsage("shell", 2, format, word);
}

// The options, then the arguments; -1 when they read, else the status.
int parse(int argc, char **argv, ShellOptions *o) {
  int i = 1;
  for (; i < argc; ++i) {
    std::string word = argv[i];
    if (corvane_IsHelp(argv[i])) return corvane_Help("shell");
    if (word == "--") {
      ++i;
      break;
    }
    if (word == "--alone") {
      o->alone = true;
      continue;
    }
    // An unknown word stops the loop without being consumed, while "--" is stepped over. So `shell
    // --reply 7 x --log f` leaves x, --log and f as arguments.
    if (word != "--reply" && word != "--log" && word != "--for") break;
    if (i + 1 >= argc) return badUsage("%s needs a value", argv[i]);
    const char *value = argv[++i];
    long long n = 0;
    if (word == "--log") {
      o->log = value;
    } else if (word == "--reply") {
      if (!corvane_WholeNumber(value, INT32_MIN, UINT32_MAX, &n))
        return badUsage("--reply takes a 32-bit number, not %s", value);
      // The range spans signed and unsigned spellings: -1 and 4294967295 both become the DWORD
      // 0xFFFFFFFF and give the same reply.
      o->reply = static_cast<LRESULT>(static_cast<DWORD>(n));
    } else {
      if (!corvane_WholeNumber(value, 0, kLongestServe, &n))
        return badUsage("--for takes milliseconds up to a day, not %s", value);
      o->serveMillis = static_cast<DWORD>(n);
    }
  }
  o->args.assign(argv + i, argv + argc);
  return -1;
}

// Makes the frame and the server; false when either fails.
bool openShell(Shell *shell, HWND *frame) {
  WNDCLASS wc{};
  wc.lpfnWndProc = frameProc;
  wc.lpszClassName = kFrameClass;
  RegisterClass(&wc);
  *frame = CreateWindow(kFrameClass, kFrameText, WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, nullptr);
  if (*frame == 0 || DdeInitialize(&shell->dde, serve, APPCMD_FILTERINITS, 0) != DMLERR_NO_ERROR)
    return false;
  // The topic handle must exist before the service is registered, since serve compares against it
  // as soon as a client connects.
  shell->topic = DdeCreateStringHandle(shell->dde, kTopic, CP_WINANSI);
  HSZ service = DdeCreateStringHandle(shell->dde, kService, CP_WINANSI);
  return shell->topic != 0 && DdeNameService(shell->dde, service, 0, DNS_REGISTER) != 0;
}

// Delivers messages until `millis` of the clock have passed (the timer
// set again for what is left, as one period holds at most 65,535).
void serveFor(HWND frame, DWORD millis) {
  // The sum may wrap past 32 bits, yet the unsigned difference stays right: from 0xFFFFFF00 for
  // 0x200 ms, end is 0x100, and at tick 0x50 there are 0xB0 left.
  const DWORD end = GetTickCount() + millis;
  for (LONG left = static_cast<LONG>(millis); left > 0; left = static_cast<LONG>(end - GetTickCount())) {
    // For 100,000 ms the first period is 65,535 and the second covers about 34,465.
    if (SetTimer(frame, kServeTimer, static_cast<UINT>(std::min<LONG>(left, 0xFFFF)), nullptr) == 0) return;
    MSG msg;
    bool due = false;
    // The frame's own timer message ends the wait and is not dispatched. GetMessage returning 0 on
    // a quit message leaves due false, which ends serving early.
    while (!due && GetMessage(&msg, 0, 0, 0))
      if (msg.message == WM_TIMER && msg.hwnd == frame && msg.wParam == kServeTimer)
        due = true;
      else
        DispatchMessage(&msg);
    if (!due) break;
  }
  KillTimer(frame, kServeTimer);
}

}  // namespace

int corvane_RunShell(int argc, char **argv) {
  ShellOptions options;
  // Help and usage errors return before the log is opened, so they never truncate an existing
  // file.
  if (int status = parse(argc, argv, &options); status >= 0) return status;
  FILE *log = options.log == "-" ? stdout : std::fopen(options.log.c_str(), "w");
  if (log == nullptr) {
    std::fflush(stdout);
    std::fprintf(stderr, "corvane shell: cannot write %s: %s\n", options.log.c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::fprintf(log, "start %zu\n", options.args.size());
  for (const std::string &a : options.args) std::fprintf(log, "arg %s\n", escaped(a.data(), a.size()).c_str());
  // Flushed before serving, so a reader of the log sees the start lines while the shell is still
  // running.
  std::fflush(log);
  // The zero DDE instance, like the zero frame below, marks what was never made, so the teardown
  // can skip it.
  Shell shell{options.reply, RegisterWindowMessage("ExitingCorvane"), log, 0, 0};
  g_shell = &shell;
  HWND frame = 0;
  // Without the desktop the shell still serves its own process.
  if (!options.alone) w16_JoinDesktop(TRUE);
  bool opened = openShell(&shell, &frame);
  if (opened) serveFor(frame, options.serveMillis);
  // Teardown may still call serve or frameProc, so g_shell and the log outlive both. The class
  // goes after its window, as it cannot be unregistered while one exists.
  if (shell.dde != 0) DdeUninitialize(shell.dde);
  if (frame != 0) DestroyWindow(frame);
  UnregisterClass(kFrameClass, 0);
  w16_LeaveDesktop();
  g_shell = nullptr;
  if (log != stdout) std::fclose(log);
  if (!opened) {
    std::fflush(stdout);
    std::fprintf(stderr, "corvane shell: the frame or the DDE server could not be made\n");
    return 1;
  }
  return 0;
}
