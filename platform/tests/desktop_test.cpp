// The desktop shared between processes: a child process serves a window
// and a DDE server; this process sees the window, sends it registered
// messages, talks to the server, and sees both go with the child.
#include "dosroot_fixture.h"

#include "win16/clock.h"
#include "win16/ddeml.h"
#include "win16/desktop.h"
#include "win16/message.h"
#include "win16/timer.h"
#include "win16/window.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both names are looked up on each call because the number given to a registered message may
// differ between processes. The Ping answer mixes in both parameters, so the sender can tell that
// each one crossed.
LRESULT peerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("Ping")) return 1234 + wParam + lParam;
  if (message == RegisterWindowMessage("Quit")) {
    // This queues the quit and returns, so the sender still gets its 1 before the loop in runPeer
    // ends.
    PostQuitMessage(0);
    return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Accepts a conversation on whatever topic is asked for, then acknowledges one command, "hello".
// Other transaction types get 0.
HDDEDATA peerDde(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, DWORD, DWORD) {
  if (type == XTYP_CONNECT) return TRUE;
  if (type != XTYP_EXECUTE) return 0;
  char text[16] = "";
  // The buffer starts zeroed and at most 15 of its 16 bytes are filled, so the text stays
  // terminated even if the data brings no terminator.
  DdeGetData(data, text, sizeof text - 1, 0);
  return std::string(text) == "hello" ? DDE_FACK : DDE_FNOTPROCESSED;
}

LRESULT plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HDDEDATA quiet(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return 0; }

// The child: a window "Peer B" and a server "PEERSVC" on the desktop,
// served until asked to quit (or 20 seconds).
[[noreturn]] void runPeer() {
  WNDCLASS wc{};
  wc.lpfnWndProc = peerProc;
  wc.hInstance = 2;
  wc.lpszClassName = "Peer";
  RegisterClass(&wc);
  HWND w = CreateWindow("Peer", "Peer B", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 2, nullptr);
  DWORD inst = 0;
  DdeInitialize(&inst, peerDde, 0, 0);
  DdeNameService(inst, DdeCreateStringHandle(inst, "PEERSVC", CP_WINANSI), 0, DNS_REGISTER);
  // Status 3 tells a failed join apart from the 0 of a normal end. _exit skips the exit handlers
  // and stream buffers the child inherited from the test process through fork.
  if (!w16_JoinDesktop(TRUE)) _exit(3);
  // A backstop: the loop below also ends on WM_TIMER, so the child goes away by itself if the
  // parent fails before sending Quit.
  SetTimer(w, 1, 20000, nullptr);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0) && msg.message != WM_TIMER) DispatchMessage(&msg);
  DdeUninitialize(inst);
  w16_LeaveDesktop();
  _exit(0);
}

// The callback is a plain function pointer and can capture nothing, so the vector's address
// travels through the LPARAM. The result keeps the order of enumeration.
std::vector<std::string> topTexts() {
  std::vector<std::string> out;
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        char text[64];
        GetWindowText(h, text, sizeof text);
        reinterpret_cast<std::vector<std::string> *>(static_cast<uintptr_t>(l))->push_back(text);
        return TRUE;
      },
      static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&out)));
  return out;
}

// Polls up to 200 times with 25 ms pauses, about 5 seconds, since the child needs an unknown time
// to start. Returns 0 when the window does not appear.
HWND awaitWindow(const char *text) {
  for (int i = 0; i < 200; ++i) {
    if (HWND h = FindWindow(nullptr, text)) return h;
    timespec pause{0, 25000000};
    nanosleep(&pause, nullptr);
  }
  return 0;
}

// Processes meet on the real clock: a driven one stands still in the child.
class DesktopTest : public DosRootTest {
 protected:
  void SetUp() override {
    DosRootTest::SetUp();
    // Done before a test forks, so the child inherits a running clock for its 20 second timer.
    w16_ReleaseClock();
  }
};

TEST_F(DesktopTest, AnotherProcesssWindowsAndServersAreReachedAndGoWithIt) {
  // The fork comes before this process creates a window or joins, so the child starts with no copy
  // of either. runPeer does not return, which keeps the child out of the assertions below.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) runPeer();
  WNDCLASS wc{};
  wc.lpfnWndProc = plain;
  wc.hInstance = 1;
  wc.lpszClassName = "Mine";
  RegisterClass(&wc);
  HWND mine = CreateWindow("Mine", "Mine A", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 1, nullptr);
  ASSERT_TRUE(w16_JoinDesktop(FALSE));
  // The lower case text shows that the search ignores case across processes too.
  HWND peer = awaitWindow("peer b");
  ASSERT_NE(peer, 0);
  EXPECT_EQ(topTexts(), (std::vector<std::string>{"Mine A", "Peer B"}));

  // The folder and the child's socket are the user's alone.
  struct stat st;
  ASSERT_EQ(stat((root + "/.cvdesk").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((root + "/.cvdesk/p" + std::to_string(child)).c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Registered messages cross by name; others stay here.
  RegisterWindowMessage("Unused first");  // our numbers differ from the child's
  // 1234 + 7 + 1000 = 2241, computed in the child. The next two sends get 0: one name the child
  // does not handle, and one message that is not registered.
  EXPECT_EQ(SendMessage(peer, RegisterWindowMessage("Ping"), 7, 1000), 2241);
  EXPECT_EQ(SendMessage(peer, RegisterWindowMessage("Nobody there"), 7, 0), 0);
  EXPECT_EQ(SendMessage(peer, WM_USER + 1, 7, 0), 0);

  DWORD inst = 0;
  ASSERT_EQ(DdeInitialize(&inst, quiet, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
  // The service name differs in case from the child's "PEERSVC" and still connects; the topic does
  // not matter to peerDde.
  HCONV conv = DdeConnect(inst, DdeCreateStringHandle(inst, "peersvc", CP_WINANSI),
                          DdeCreateStringHandle(inst, "T", CP_WINANSI), nullptr);
  ASSERT_NE(conv, 0u);
  EXPECT_EQ(w16_DdeConversationCount(), 1u);
  DWORD answer = 0;
  // The length 6 counts the terminating null of "hello", as 4 does for "bye". The server's flag
  // comes back through the answer, while a refused command makes the call itself return 0 and sets
  // the last error.
  EXPECT_EQ(DdeClientTransaction("hello", 6, conv, 0, CF_TEXT, XTYP_EXECUTE, 3000, &answer), TRUE);
  EXPECT_EQ(answer, static_cast<DWORD>(DDE_FACK));
  EXPECT_EQ(DdeClientTransaction("bye", 4, conv, 0, CF_TEXT, XTYP_EXECUTE, 3000, nullptr), 0u);
  EXPECT_EQ(DdeGetLastError(inst), DMLERR_NOTPROCESSED);
  EXPECT_EQ(DdeConnect(inst, DdeCreateStringHandle(inst, "NOSUCH", CP_WINANSI), 0, nullptr), 0u);
  EXPECT_TRUE(DdeDisconnect(conv));
  EXPECT_EQ(w16_DdeConversationCount(), 0u);

  // The child quits: what it showed goes, and a send to it answers 0.
  EXPECT_EQ(SendMessage(peer, RegisterWindowMessage("Quit"), 0, 0), 1);
  int status = -1;
  // Waiting for the exit first keeps the checks below from racing with the child's shutdown. A
  // status of 0 also proves that it left through the last _exit, not by a signal or a failed join.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(SendMessage(peer, RegisterWindowMessage("Ping"), 0, 0), 0);
  EXPECT_EQ(FindWindow(nullptr, "Peer B"), 0);
  DdeUninitialize(inst);
  w16_LeaveDesktop();
  EXPECT_NE(stat((root + "/.cvdesk").c_str(), &st), 0) << "the last one out removes the folder";
  DestroyWindow(mine);
  UnregisterClass("Mine", 1);
}

TEST_F(DesktopTest, ASocketLeftByAProcessThatDiedIsRemoved) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) runPeer();
  ASSERT_TRUE(w16_JoinDesktop(FALSE));
  ASSERT_NE(awaitWindow("Peer B"), 0);
  // SIGKILL gives the child no chance to clean up, so its socket file stays. The waitpid makes
  // sure it is dead before the folder is examined.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  const std::string socket = root + "/.cvdesk/p" + std::to_string(child);
  EXPECT_TRUE(hostExists(".cvdesk/p" + std::to_string(child)));
  // This lookup is what clears the dead socket: the file is there just before it and gone just
  // after.
  EXPECT_EQ(FindWindow(nullptr, "Peer B"), 0);
  EXPECT_FALSE(hostExists(".cvdesk/p" + std::to_string(child)));
  w16_LeaveDesktop();
}

TEST_F(DesktopTest, AFolderThatIsNotTheUsersAloneRefusesTheJoin) {
  hostFolder(".cvdesk");
  // The mode is set explicitly so that the group and others can read the folder, whatever mode it
  // was created with.
  ASSERT_EQ(chmod((root + "/.cvdesk").c_str(), 0755), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(w16_JoinDesktop(TRUE));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("not a folder of this user's alone"), std::string::npos);
  ASSERT_EQ(rmdir((root + "/.cvdesk").c_str()), 0);
  // The link leads to a real directory, so a check that followed links would find a folder here.
  // The join has to refuse the link itself.
  ASSERT_EQ(symlink("/tmp", (root + "/.cvdesk").c_str()), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(w16_JoinDesktop(FALSE));
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(unlink((root + "/.cvdesk").c_str()), 0);
  EXPECT_TRUE(w16_JoinDesktop(FALSE));
  EXPECT_EQ(FindWindow(nullptr, "Anything"), 0);  // nobody else is there
  w16_LeaveDesktop();
  EXPECT_FALSE(hostExists(".cvdesk"));
}

}  // namespace
