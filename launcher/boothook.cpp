// boothook.cpp: the component launcher's road: find the shell's frame, ask
// it by "ExitingCorvane", hand the command line over by DDE or start the
// shell, and report what failed in a box owned by the hidden window.
//
// The DDE state lives only on the road of a shell that answered 10 and is
// torn down before the road ends; the conversation records are looked up
// by handle, since the shell may end a conversation inside a transaction.
#include "boothook.h"

#include "win16/kernel.h"
#include "win16/message.h"
#include "win16/module.h"
#include "win16/msgbox.h"
#include "win16/resource.h"
#include "win16/winexec.h"
#include "win16/wsprintf.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" const W16Resource boothook_Resources[];

namespace {

const char kClassName[] = "HIDDEN:1";
const char kShellFrameText[] = "Corvane's Hidden Frame";
// A string resource holds at most 255 characters.
constexpr INT16 kStringMax = 256;

// One conversation: the client's own, or one a server side confirmed.
struct ConversationRecord {
  HCONV conv;
  HSZ service;
  HSZ topic;
  UINT topicNumber;  // the launcher's one topic is number 0
};

HINSTANCE g_instance = 0;
HWND g_window = 0;
DWORD g_ddeInstance = 0;
HSZ g_service = 0;
HSZ g_topic = 0;
std::vector<ConversationRecord> g_conversations;

const UINT g_exitingMessage = RegisterExitingMessage();

std::string loadString(UINT id) {
  char text[kStringMax];
  INT16 n = LoadString(g_instance, id, text, kStringMax);
  return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

BOOL frameSearch(HWND hwnd, LPARAM lParam) {
  char text[sizeof kShellFrameText + 1];
  GetWindowText(hwnd, text, sizeof text);
  if (strcasecmp(text, kShellFrameText) != 0) return TRUE;
  *reinterpret_cast<HWND *>(static_cast<uintptr_t>(lParam)) = hwnd;
  return FALSE;
}

// The instance and the two names; false when any fails.
bool InitLauncherDde(const std::string &service, const std::string &topic) {
  if (DdeInitialize(&g_ddeInstance, LauncherDdeCallback, 0, 0) != DMLERR_NO_ERROR) {
    g_ddeInstance = 0;
    return false;
  }
  g_service = DdeCreateStringHandle(g_ddeInstance, service.c_str(), CP_WINANSI);
  g_topic = DdeCreateStringHandle(g_ddeInstance, topic.c_str(), CP_WINANSI);
  return g_service != 0 && g_topic != 0;
}

// The client's conversation with the shell, its record kept; 0 when none.
HCONV ConnectShellDde() {
  HCONV conv = DdeConnect(g_ddeInstance, g_service, g_topic, nullptr);
  if (conv != 0) g_conversations.push_back({conv, g_service, g_topic, 0});
  return conv;
}

void dropRecord(HCONV conv) {
  std::erase_if(g_conversations, [conv](const ConversationRecord &r) { return r.conv == conv; });
}

bool holdsRecord(HCONV conv) {
  return std::any_of(g_conversations.begin(), g_conversations.end(),
                     [conv](const ConversationRecord &r) { return r.conv == conv; });
}

void endDde() {
  if (g_ddeInstance == 0) return;
  DdeFreeStringHandle(g_ddeInstance, g_topic);
  DdeUninitialize(g_ddeInstance);
  g_ddeInstance = 0;
  g_service = g_topic = 0;
  g_conversations.clear();
}

// Runs the execute of the command line and its NUL; false when the shell
// did not acknowledge it.
bool executeCommandLine(HCONV conv, const char *commandLine) {
  DWORD size = static_cast<DWORD>(std::char_traits<char>::length(commandLine)) + 1;
  HDDEDATA data = DdeCreateDataHandle(g_ddeInstance, commandLine, size, 0, 0, CF_TEXT, 0);
  DWORD result = 0;
  HDDEDATA done = data == 0 ? 0
                            : DdeClientTransaction(reinterpret_cast<const void *>(data), 0xFFFFFFFFUL,
                                                   conv, 0, CF_TEXT, XTYP_EXECUTE, kExecuteTimeout,
                                                   &result);
  DdeFreeDataHandle(data);  // the transaction took it; nothing is left to free
  if (holdsRecord(conv)) {
    DdeDisconnect(conv);
    dropRecord(conv);
  }
  return done != 0;
}

// The shell's command: the launcher's folder, "\corvane.exe ", the line;
// empty when the module path cannot be had.
std::string shellCommand(const char *commandLine) {
  char path[260];
  INT16 n = GetModuleFileName(g_instance, path, sizeof path);
  std::string folder(path, n > 0 ? static_cast<size_t>(n) : 0);
  size_t cut = folder.rfind('\\');
  if (cut == std::string::npos) return {};
  return folder.substr(0, cut) + loadString(kStrShellFile) + commandLine;
}

void showBox(UINT textId, const char *argument) {
  std::string format = loadString(textId);
  if (format.empty()) return;
  // wsprintf never writes more than W16_WSPRINTF_MAX bytes: a long
  // argument is cut to the buffer.
  char text[W16_WSPRINTF_MAX];
  wsprintf(text, format.c_str(), argument, argument);
  MessageBox(g_window, text, loadString(kStrCaption).c_str(), MB_OK);
}

}  // namespace

void LauncherStart(void) {
  static const W16Export exports[] = {
      {"w16_Resources", reinterpret_cast<FARPROC>(const_cast<W16Resource *>(boothook_Resources)), 0},
      {}};
  w16_SetProgramName("boothook");
  w16_SetProgramExports(exports);
}

UINT RegisterExitingMessage(void) { return RegisterWindowMessage("ExitingCorvane"); }

UINT ExitingCorvaneMessage(void) { return g_exitingMessage; }

HWND LauncherWindow(void) { return g_window; }

DWORD LauncherDdeInstance(void) { return g_ddeInstance; }

UINT LauncherConversationCount(void) { return static_cast<UINT>(g_conversations.size()); }

INT16 LauncherWinMain(HINSTANCE instance, HINSTANCE previous, const char *commandLine, INT16) {
  g_instance = instance;
  if (previous == 0) {
    WNDCLASS wc{};
    wc.lpfnWndProc = LauncherWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    if (RegisterClass(&wc) == 0) return 0;
  }
  std::string title = loadString(kStrWindowTitle);
  g_window = CreateWindow(kClassName, title.c_str(), WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
  ShowWindow(g_window, SW_HIDE);
  const std::string copy = commandLine != nullptr ? commandLine : "";
  ForwardCommandLine(copy.c_str());
  return 0;
}

HWND FindShellFrame(void) {
  HWND found = 0;
  EnumWindows(frameSearch, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&found)));
  return found;
}

void ForwardCommandLine(const char *commandLine) {
  std::string service = loadString(kStrService);
  std::string base = loadString(kStrShellBase);
  HWND frame = FindShellFrame();
  LRESULT reply = frame != 0 ? SendMessage(frame, g_exitingMessage, 0, 0) : 0;
  HCONV conv = 0;
  if (reply == kShellAccepts && (GetWinFlags() & WF_PMODE) != 0 &&
      InitLauncherDde(service, loadString(kStrTopic)))
    conv = ConnectShellDde();
  if (conv != 0) {
    bool acknowledged = executeCommandLine(conv, commandLine);
    endDde();
    if (!acknowledged) showBox(kStrDdeFailed, nullptr);
    return;
  }
  endDde();
  UINT code = kShellNotAccepting;
  if (reply == 0) {
    std::string command = shellCommand(commandLine);
    if (!command.empty()) code = WinExec(command.c_str(), SW_SHOWNORMAL);
  }
  ReportLaunchError(code, base.c_str(), commandLine);
}

void ReportLaunchError(UINT code, const char *baseName, const char *commandLine) {
  switch (code) {
    case 0: case 2: case 8: case 10: case 11: case 12: case 13: case 14:
      showBox(kStrStartErrorBase + code, baseName);
      return;
    case 3:
      showBox(kStrPathNotFound, commandLine);
      return;
    case 16:
      showBox(kStrShellClosing, baseName);
      return;
    case kShellNotAccepting:
      showBox(kStrShellBusy, baseName);
      return;
    default:
      PostMessage(g_window, WM_CLOSE, 0, 0);
  }
}

HDDEDATA LauncherDdeCallback(UINT type, UINT, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA, DWORD,
                             DWORD) {
  switch (type) {
    case XTYP_CONNECT:
      return hsz2 == g_service && (hsz1 == g_topic || hsz1 == 0) ? TRUE : FALSE;
    case XTYP_CONNECT_CONFIRM:
      g_conversations.push_back({conv, hsz2, hsz1, 0});
      return 0;
    case XTYP_DISCONNECT:
      dropRecord(conv);
      return 0;
    case XTYP_EXECUTE:
      return DDE_FNOTPROCESSED;
    default:
      return 0;
  }
}

LRESULT LauncherWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && wParam == kCloseCommand) PostMessage(hwnd, WM_CLOSE, 0, 0);
  return DefWindowProc(hwnd, message, wParam, lParam);
}
