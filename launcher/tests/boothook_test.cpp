// The launcher's road in one process: a fake shell (a window titled
// "Corvane's Hidden Frame" and a DDE server of the test's), WinExec
// recorded, message boxes collected, on a driven clock.
#include "boothook.h"

#include "win16/clock.h"
#include "win16/kernel.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/resource.h"
#include "win16/winexec.h"
#include "win16/wsprintf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs LauncherWinMain in the test's own process and checks what it leaves behind. A case fills in
// the fixture's FakeShell, calls runShell if a shell is to be found, then launch; by the time
// launch returns, the box, the start and the DDE traffic have been recorded. The callbacks are
// plain functions, so they reach the case through g_shell and append to g_boxes and g_starts.
// SetUp installs them and TearDown takes them out. Cases that loop must reset these records and
// destroy the fake frame themselves.
struct Box {
  HWND owner;
  std::string text, caption;
  UINT style;
};

// One WinExec call: the command line as the launcher built it, and the argument vector it was
// split into.
struct Start {
  std::string line;
  std::vector<std::string> argv;
  UINT show;
};

// What the fake shell's DDE server does with an execute.
enum class Answer { Ack, NotProcessed, Busy, Late, Block };

// The script and the record of the fake shell. Its fields are read when a callback runs, except
// `serves`, which runShell reads, so it must be set before that call.
struct FakeShell {
  LRESULT reply = 10;
  bool serves = true;        // registers CVCMDLINE
  bool takesConnect = true;  // answers XTYP_CONNECT with TRUE
  Answer answer = Answer::Ack;
  std::vector<std::string> connects;  // "SERVICE|TOPIC" of each XTYP_CONNECT
  std::vector<std::vector<BYTE>> executes;
  // Runs inside the launcher's execute transaction, after the bytes are recorded and before the
  // answer is given.
  std::function<void()> duringExecute;
  DWORD instance = 0;
};

// Points at the fixture's `shell` from SetUp to TearDown; shellDde and shellFrame must not run
// outside that span.
FakeShell *g_shell = nullptr;
std::vector<Box> g_boxes;
std::vector<Start> g_starts;
// What WinExec returns to the launcher, and so the code ReportLaunchError sees.
UINT g_startResult = W16_EXEC_STARTED;

INT16 collectBox(HWND owner, const char *text, const char *caption, UINT style, void *) {
  g_boxes.push_back({owner, text, caption, style});
  return IDOK;
}

UINT recordStart(const char *line, const char *const *argv, UINT show, void *) {
  Start s{line, {}, show};
  for (; *argv != nullptr; ++argv) s.argv.emplace_back(*argv);
  g_starts.push_back(s);
  return g_startResult;
}

// The buffer starts empty, so a query that writes nothing yields an empty string.
std::string text(DWORD instance, HSZ hsz) {
  char buffer[256] = "";
  DdeQueryString(instance, hsz, buffer, sizeof buffer, CP_WINANSI);
  return buffer;
}

// In a connect, hsz1 is the topic and hsz2 the service. Only the topic is compared here; the
// service name is recorded for the case to check.
HDDEDATA shellDde(UINT type, UINT, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, DWORD, DWORD) {
  FakeShell &s = *g_shell;
  if (type == XTYP_CONNECT) {
    s.connects.push_back(text(s.instance, hsz2) + "|" + text(s.instance, hsz1));
    return s.takesConnect && text(s.instance, hsz1) == "WWW_ProcessCMDLINE";
  }
  if (type != XTYP_EXECUTE) return 0;
  // The first DdeGetData, with no buffer, gives the size; the second copies that many bytes, so a
  // NUL within the data is kept.
  std::vector<BYTE> bytes(DdeGetData(data, nullptr, 0, 0));
  DdeGetData(data, bytes.data(), static_cast<DWORD>(bytes.size()), 0);
  s.executes.push_back(bytes);
  if (s.duringExecute) s.duringExecute();
  switch (s.answer) {
    case Answer::Ack: return DDE_FACK;
    case Answer::NotProcessed: return DDE_FNOTPROCESSED;
    case Answer::Busy: return DDE_FBUSY;
    // Moves the driven clock to 3001 ms, one past the 3000 ms time-out, before acknowledging, so
    // the acknowledgement no longer counts.
    case Answer::Late: w16_AdvanceClock(kExecuteTimeout + 1); return DDE_FACK;
    case Answer::Block: return CBR_BLOCK;
  }
  return 0;
}

// The registered message has a number known only at run time, so it is compared with an if and
// could not be a case label.
LRESULT shellFrame(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ExitingCorvaneMessage()) return g_shell->reply;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class BootHook : public ::testing::Test {
 protected:
  void SetUp() override {
    LauncherStart();
    w16_DriveClock(0, 1000, FALSE);
    w16_SetMessageBoxAnswerer(collectBox, nullptr);
    w16_SetWinExecRecorder(recordStart, nullptr);
    // Cases that assign a fresh FakeShell{} to `shell` overwrite the same object, so this pointer
    // stays good.
    g_shell = &shell;
  }

  // Each case starts from the state the first one found: no windows,
  // classes, DDE instance, answerers or records of the case before.
  void TearDown() override {
    // Windows go before their classes, since a class with a living window cannot be unregistered.
    // LauncherWindow() may still hold the handle of a destroyed window, hence the IsWindow test.
    if (IsWindow(LauncherWindow())) DestroyWindow(LauncherWindow());
    if (IsWindow(frame)) DestroyWindow(frame);
    if (shell.instance != 0) DdeUninitialize(shell.instance);
    UnregisterClass("HIDDEN:1", 0);
    UnregisterClass("FakeShellFrame", 0x0F00);
    MSG msg;
    // The launcher runs no message loop, so a WM_CLOSE it posted would otherwise wait in the queue
    // for the next case.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    }
    w16_SetProgramFolder("C:\\CORVANE");
    w16_SetMessageBoxAnswerer(nullptr, nullptr);
    w16_SetWinExecRecorder(nullptr, nullptr);
    w16_ReleaseClock();
    g_boxes.clear();
    g_starts.clear();
    g_startResult = W16_EXEC_STARTED;
    g_shell = nullptr;
  }

  // The fake shell's window (titled `title`) and, when it serves, its DDE
  // server.
  void runShell(const char *title = "Corvane's Hidden Frame") {
    WNDCLASS wc{};
    wc.lpfnWndProc = shellFrame;
    wc.hInstance = 0x0F00;
    wc.lpszClassName = "FakeShellFrame";
    // The result is ignored: a case that calls runShell in a loop finds the class already there
    // from its first pass, and CreateWindow uses that one.
    RegisterClass(&wc);
    frame = CreateWindow("FakeShellFrame", title, WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0x0F00,
                         nullptr);
    if (!shell.serves) return;
    // With APPCMD_FILTERINITS, connects reach shellDde just for service names this instance has
    // registered. A failed ASSERT here leaves runShell but not the case that called it.
    ASSERT_EQ(DdeInitialize(&shell.instance, shellDde, APPCMD_FILTERINITS, 0), DMLERR_NO_ERROR);
    DdeNameService(shell.instance, DdeCreateStringHandle(shell.instance, "CVCMDLINE", CP_WINANSI), 0,
                   DNS_REGISTER);
  }

  // A first instance's run: the window and class of the run before go.
  void launch(const std::string &line) {
    // Without this, a second launch would fail in RegisterClass and return before forwarding
    // anything. The window must go first for the class to be released.
    if (IsWindow(LauncherWindow())) DestroyWindow(LauncherWindow());
    UnregisterClass("HIDDEN:1", 0);
    // LauncherWinMain answers 0 for a failed registration too, so cases must look at the records
    // to know that the line was forwarded.
    EXPECT_EQ(LauncherWinMain(0, 0, line.c_str(), SW_SHOW), 0);
  }

  // Takes the request out of the queue, so a second call answers false unless another one was
  // posted.
  bool closeRequested() {
    MSG msg;
    return PeekMessage(&msg, LauncherWindow(), WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
  }

  std::string loaded(UINT id) {
    char buffer[256] = "";
    LoadString(0, id, buffer, sizeof buffer);
    return buffer;
  }

  // The one box shown, checked as the launcher's.
  std::string onlyBox() {
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value; the
    // empty check below then guards the indexing.
    EXPECT_EQ(g_boxes.size(), 1u);
    if (g_boxes.empty()) return {};
    EXPECT_EQ(g_boxes[0].owner, LauncherWindow());
    EXPECT_EQ(g_boxes[0].caption, "Corvane");
    EXPECT_EQ(g_boxes[0].style, MB_OK);
    return g_boxes[0].text;
  }

  FakeShell shell;
  HWND frame = 0;
};

// Strings 216 and 225 with "CORVANE" in both places; showBox passes its argument twice to fill
// them.
const char kShellBusyText[] =
    "You can't start CORVANE.EXE at this time.  Wait for CORVANE.EXE to completely exit and try again.";
const char kDdeFailedText[] =
    "The requested DDE transaction failed.  Make sure you are running the correct version of Quorvel.";

TEST_F(BootHook, ItsResourcesHoldItsTextsAndIconGroups) {
  const std::pair<UINT, const char *> strings[] = {
      {108, "Corvane"},
      {200, "System was out of memory or executable file was corrupt."},
      {202, "File %s was not found. Verify the path and try again."},
      {203, "Path %s was not found.  Please verifty the path where Corvane is installed and try again."},
      {208, "There is insufficient memory to start the application.  Quit one or more Windows "
            "applications and then try again."},
      {210, "Windows version was incorrect."},
      {211, "Executable file was invalid.  There is an error in the .exe file."},
      {212, "Application was designed for a different operating system."},
      {213, "Application was designed for MS-DOS 4.0."},
      {214, "Type of executable file was unknown."},
      {216, "You can't start %s.EXE at this time.  Wait for %s.EXE to completely exit and try again."},
      {225, "You can't start %s.EXE at this time.  Wait for %s.EXE to completely exit and try again."},
      {230, "WWW_ProcessCMDLINE"},
      {231, "CVCMDLINE"},
      {233, "CORVANE"},
      {234, "INSTALL DIRECTORY"},
      {236, kDdeFailedText},
      {237, "\\corvane.exe "},
      {238, "Corvane Component Launcher"},
  };
  for (const auto &[id, expected] : strings) EXPECT_EQ(loaded(id), expected) << id;
  // The groups' directories: a header of 6 bytes and 14 bytes an image.
  for (UINT id : {1, 2, 4, 225, 226, 228, 229, 951, 952, 953, 1349}) {
    HRSRC group = FindResource(0, MAKEINTRESOURCE(id), RT_GROUP_ICON);
    ASSERT_NE(group, 0) << id;
    // Two images a group: 6 + 2 * 14 = 34 bytes.
    EXPECT_EQ(SizeofResource(0, group), 6u + 2 * 14u) << id;
  }
  HRSRC compose = FindResource(0, "idi_compose", RT_GROUP_ICON);
  ASSERT_NE(compose, 0);
  EXPECT_EQ(SizeofResource(0, compose), 6u + 14u);
  // A number outside the list must not be found, which shows that the lookup really tells the
  // groups apart.
  EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(3), RT_GROUP_ICON), 0);
}

TEST_F(BootHook, MakesItsHiddenWindowAndClosesItOnCommand102) {
  // Registered before the main routine ran.
  EXPECT_GE(ExitingCorvaneMessage(), 0xC000u);
  // Registered message names ignore letter case, so the upper-case spelling gives the same number.
  EXPECT_EQ(ExitingCorvaneMessage(), RegisterWindowMessage("EXITINGCORVANE"));
  launch("-x");
  HWND w = LauncherWindow();
  ASSERT_NE(w, 0);
  char name[32], title[64];
  GetClassName(w, name, sizeof name);
  GetWindowText(w, title, sizeof title);
  EXPECT_STREQ(name, "HIDDEN:1");
  EXPECT_STREQ(title, "Corvane Component Launcher");
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_EQ(GetParent(w), 0);
  // This also removes the request posted by the launch, so the checks below see just what their
  // own commands cause.
  EXPECT_TRUE(closeRequested());  // the shell started: result 33 has no box
  SendMessage(w, WM_COMMAND, 101, 0);
  EXPECT_FALSE(closeRequested());
  SendMessage(w, WM_COMMAND, kCloseCommand, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, w, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_CLOSE);
  // The test stands in for the missing message loop: DefWindowProc answers WM_CLOSE by destroying
  // the window.
  DispatchMessage(&msg);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(BootHook, ALaterInstanceUsesTheClassAndAFailedRegistrationEndsAtOnce) {
  WNDCLASS wc{};
  wc.lpfnWndProc = LauncherWndProc;
  wc.lpszClassName = "HIDDEN:1";
  ASSERT_NE(RegisterClass(&wc), 0);
  // A nonzero `previous` skips RegisterClass; the class registered above stands for the one the
  // earlier instance made.
  EXPECT_EQ(LauncherWinMain(0, 0x0040, "-a", SW_SHOW), 0);  // a later instance
  EXPECT_NE(LauncherWindow(), 0);
  ASSERT_EQ(g_starts.size(), 1u);
  g_starts.clear();
  // With `previous` 0 the launcher registers again, fails on the existing class and returns before
  // it makes a window or forwards the line.
  EXPECT_EQ(LauncherWinMain(0, 0, "-b", SW_SHOW), 0);  // the first again: the class exists
  EXPECT_TRUE(g_starts.empty());
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(BootHook, WithoutAShellStartsTheShellBesideItselfWithTheLineAsWords) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"-x one two", {"-x", "one", "two"}},
      {"  -mail\t  -compose ", {"-mail", "-compose"}},
      {"\"quoted arg\" a;b |c $(rm -rf x) `id` &", {"\"quoted", "arg\"", "a;b", "|c", "$(rm", "-rf", "x)", "`id`", "&"}},
  };
  for (const Case &c : cases) {
    g_starts.clear();
    launch(c.line);
    ASSERT_EQ(g_starts.size(), 1u) << c.line;
    // The line itself keeps its blanks and tabs untouched; only the words are split at them.
    // Quotes do not group words, so "quoted arg" in quotes becomes two.
    EXPECT_EQ(g_starts[0].line, "C:\\CORVANE\\corvane.exe " + c.line);
    EXPECT_EQ(g_starts[0].show, SW_SHOWNORMAL);
    ASSERT_GE(g_starts[0].argv.size(), 2u);
    EXPECT_EQ(g_starts[0].argv[0].substr(g_starts[0].argv[0].rfind('/')), "/corvane");
    EXPECT_EQ(g_starts[0].argv[1], "shell");
    EXPECT_EQ(g_starts[0].argv[2], "--");
    // The words start at index 3, after the program, "shell" and "--".
    EXPECT_EQ(std::vector<std::string>(g_starts[0].argv.begin() + 3, g_starts[0].argv.end()), c.words);
    EXPECT_TRUE(closeRequested());
    EXPECT_TRUE(g_boxes.empty());
  }
}

TEST_F(BootHook, TheShellsCommandStartsFromTheLaunchersFolder) {
  ASSERT_TRUE(w16_SetProgramFolder("C:\\APPS\\CV"));
  launch("-news");
  ASSERT_EQ(g_starts.size(), 1u);
  // shellCommand cuts the module path at its last backslash, leaving C:\APPS\CV, then appends
  // string 237, "\corvane.exe ", and the line.
  EXPECT_EQ(g_starts[0].line, "C:\\APPS\\CV\\corvane.exe -news");
}

// A code with a box takes string 200 + code, so 8 shows string 208. Code 3 is filled with the
// command line and not the base name, hence "Path -mail". Codes without a box, 33 and 5 alike,
// only post a close request.
TEST_F(BootHook, EachStartResultGivesItsBoxOrACloseRequest) {
  struct Case {
    UINT result;
    std::string text;  // empty: no box, a close request
  };
  const Case cases[] = {
      {0, "System was out of memory or executable file was corrupt."},
      {2, "File CORVANE was not found. Verify the path and try again."},
      {3, "Path -mail was not found.  Please verifty the path where Corvane is installed and try again."},
      {8, "There is insufficient memory to start the application.  Quit one or more Windows "
          "applications and then try again."},
      {10, "Windows version was incorrect."},
      {11, "Executable file was invalid.  There is an error in the .exe file."},
      {12, "Application was designed for a different operating system."},
      {13, "Application was designed for MS-DOS 4.0."},
      {14, "Type of executable file was unknown."},
      {16, kShellBusyText},
      {1, ""},
      {5, ""},
      {15, ""},
      {32, ""},
      {33, ""},
      {0x1234, ""},
  };
  for (const Case &c : cases) {
    g_boxes.clear();
    g_startResult = c.result;
    launch("-mail");
    if (c.text.empty()) {
      EXPECT_TRUE(g_boxes.empty()) << c.result;
      EXPECT_TRUE(closeRequested()) << c.result;
    } else {
      EXPECT_EQ(onlyBox(), c.text) << c.result;
      EXPECT_FALSE(closeRequested()) << c.result;
    }
  }
}

// Reply 0 starts the shell, 10 goes by DDE, and other values become code 25, string 225. The whole
// long is compared: MAKELONG(10, 1) is 65546, so a low word of 10 is not enough.
TEST_F(BootHook, TheShellsReplyDecidesTheRoad) {
  struct Case {
    LRESULT reply;
    bool executes;  // the line went by DDE
    bool starts;    // the shell was started
    const char *box;
  };
  const Case cases[] = {
      {0, false, true, nullptr},
      {10, true, false, nullptr},
      {5, false, false, kShellBusyText},
      {-1, false, false, kShellBusyText},
      {MAKELONG(10, 1), false, false, kShellBusyText},  // not 10: no DDE is tried
  };
  for (const Case &c : cases) {
    shell = FakeShell{};
    shell.reply = c.reply;
    g_boxes.clear();
    g_starts.clear();
    runShell();
    launch("-x one two");
    EXPECT_EQ(!shell.executes.empty(), c.executes) << c.reply;
    // A connect is recorded even when it is refused, so an empty list proves that none was tried.
    EXPECT_EQ(shell.connects.empty(), !c.executes) << c.reply;
    EXPECT_EQ(!g_starts.empty(), c.starts) << c.reply;
    if (c.box != nullptr)
      EXPECT_EQ(onlyBox(), c.box) << c.reply;
    else
      EXPECT_TRUE(g_boxes.empty()) << c.reply;
    // A frame left standing could be found first by the next pass, since FindShellFrame stops at
    // the first match.
    DestroyWindow(frame);
    DdeUninitialize(shell.instance);
  }
}

TEST_F(BootHook, TheExecuteCarriesTheLineAndItsNulAndLeavesNoDdeBehind) {
  for (const std::string line : {"-x one two", ""}) {
    shell = FakeShell{};
    runShell();
    // Counted after runShell, because the server holds string handles of its own; the launcher
    // must bring the count back to this value.
    UINT strings = w16_DdeStringHandleCount();
    launch(line);
    ASSERT_EQ(shell.connects.size(), 1u);
    EXPECT_EQ(shell.connects[0], "CVCMDLINE|WWW_ProcessCMDLINE");
    ASSERT_EQ(shell.executes.size(), 1u);
    std::vector<BYTE> expected(line.begin(), line.end());
    // The NUL is sent as data: "-x one two" makes 11 bytes, and the empty line makes one.
    expected.push_back(0);
    EXPECT_EQ(shell.executes[0], expected);
    EXPECT_TRUE(g_boxes.empty());
    // A line delivered by DDE returns before ReportLaunchError, so no close request is posted.
    EXPECT_FALSE(closeRequested());
    EXPECT_EQ(w16_DdeConversationCount(), 0u);
    EXPECT_EQ(w16_DdeDataHandleCount(), 0u);
    EXPECT_EQ(w16_DdeStringHandleCount(), strings);
    EXPECT_EQ(LauncherDdeInstance(), 0u);
    DestroyWindow(frame);
    DdeUninitialize(shell.instance);
  }
}

// The title has 22 characters and frameSearch reads up to 23, so a trailing blank is still seen
// and the text does not match. A buffer one byte shorter would cut the blank off and accept that
// window.
TEST_F(BootHook, AShellFrameIsFoundWhateverTheLetterCaseOfItsText) {
  const std::pair<const char *, bool> titles[] = {
      {"Corvane's Hidden Frame", true},
      {"CORVANE'S HIDDEN FRAME", true},
      {"corvane's hidden frame", true},
      {"Corvane's Hidden Frame ", false},
      {"Corvane's Hidden Fram", false},
  };
  for (const auto &[title, found] : titles) {
    shell = FakeShell{};
    g_starts.clear();
    runShell(title);
    launch("-a");
    EXPECT_EQ(FindShellFrame() == frame, found) << title;
    EXPECT_EQ(shell.executes.size(), found ? 1u : 0u) << title;
    EXPECT_EQ(g_starts.size(), found ? 0u : 1u) << title;
    DestroyWindow(frame);
    DdeUninitialize(shell.instance);
  }
}

// The first three cases never get a conversation, so they end in the busy box; the others connect
// but get no acknowledgement in time, so they show string 236. The shell is not started in either
// group, since its reply was 10 and not 0.
TEST_F(BootHook, DdeThatFailsGivesItsBox) {
  struct Case {
    const char *what;
    bool serves, takesConnect, protectedMode;
    Answer answer;
    const char *box;
  };
  const Case cases[] = {
      {"no server", false, true, true, Answer::Ack, kShellBusyText},
      {"connection refused", true, false, true, Answer::Ack, kShellBusyText},
      {"real mode", true, true, false, Answer::Ack, kShellBusyText},
      {"not processed", true, true, true, Answer::NotProcessed, kDdeFailedText},
      {"busy", true, true, true, Answer::Busy, kDdeFailedText},
      {"acknowledged too late", true, true, true, Answer::Late, kDdeFailedText},
      {"never acknowledged", true, true, true, Answer::Block, kDdeFailedText},
  };
  for (const Case &c : cases) {
    shell = FakeShell{};
    shell.serves = c.serves;
    shell.takesConnect = c.takesConnect;
    shell.answer = c.answer;
    // Flags without WF_PMODE stop the launcher before InitLauncherDde, which is why no connect is
    // seen.
    w16_SetWinFlags(c.protectedMode ? 0 : WF_CPU286 | WF_STANDARD);
    g_boxes.clear();
    g_starts.clear();
    runShell();
    DWORD before = GetTickCount();
    launch("-x");
    EXPECT_EQ(onlyBox(), c.box) << c.what;
    EXPECT_TRUE(g_starts.empty()) << c.what;
    EXPECT_LE(GetTickCount() - before, kExecuteTimeout + 1) << c.what;
    if (!c.protectedMode) {
      EXPECT_TRUE(shell.connects.empty());
    }
    EXPECT_EQ(w16_DdeConversationCount(), 0u) << c.what;
    EXPECT_EQ(LauncherDdeInstance(), 0u) << c.what;
    DestroyWindow(frame);
    if (c.serves) DdeUninitialize(shell.instance);
  }
  // TearDown does not restore the flags, so they are put back here.
  w16_SetWinFlags(0);
}

// Ending the server sends XTYP_DISCONNECT to the launcher while it waits in its transaction, and
// its callback drops the record. executeCommandLine then finds no record and does not disconnect a
// conversation that is already gone.
TEST_F(BootHook, AShellThatEndsTheConversationInsideTheExecuteIsLeftAlone) {
  shell.duringExecute = [] {
    EXPECT_EQ(LauncherConversationCount(), 1u);
    DdeUninitialize(g_shell->instance);
    // Keeps TearDown from uninitializing the same instance again.
    g_shell->instance = 0;
    EXPECT_EQ(LauncherConversationCount(), 0u);
  };
  runShell();
  launch("-x");
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(w16_DdeConversationCount(), 0u);
}

TEST_F(BootHook, ItsDdeCallbackTakesOnlyItsOwnServiceAndProcessesNoExecute) {
  // The callback is called from within the execute because the launcher's service and topic
  // handles exist only while its DDE instance is up.
  shell.duringExecute = [] {
    DWORD inst = g_shell->instance;
    // The lower-case name must match as well: DDE string handles ignore letter case.
    HSZ service = DdeCreateStringHandle(inst, "cvcmdline", CP_WINANSI);
    HSZ topic = DdeCreateStringHandle(inst, "WWW_ProcessCMDLINE", CP_WINANSI);
    HSZ other = DdeCreateStringHandle(inst, "System", CP_WINANSI);
    EXPECT_EQ(LauncherDdeCallback(XTYP_CONNECT, 0, 0, topic, service, 0, 0, 0), TRUE);
    EXPECT_EQ(LauncherDdeCallback(XTYP_CONNECT, 0, 0, 0, service, 0, 0, 0), TRUE);
    EXPECT_EQ(LauncherDdeCallback(XTYP_CONNECT, 0, 0, other, service, 0, 0, 0), FALSE);
    EXPECT_EQ(LauncherDdeCallback(XTYP_CONNECT, 0, 0, topic, other, 0, 0, 0), FALSE);
    EXPECT_EQ(LauncherDdeCallback(XTYP_EXECUTE, CF_TEXT, 0x77, topic, 0, 0, 0, 0),
              static_cast<HDDEDATA>(DDE_FNOTPROCESSED));
    EXPECT_EQ(LauncherDdeCallback(XTYP_REQUEST, CF_TEXT, 0x77, topic, other, 0, 0, 0), 0u);
    UINT before = LauncherConversationCount();
    // 0x77 is a made-up conversation, so the disconnect below must remove that record and leave
    // the real one.
    LauncherDdeCallback(XTYP_CONNECT_CONFIRM, 0, 0x77, topic, service, 0, 0, 0);
    EXPECT_EQ(LauncherConversationCount(), before + 1);
    LauncherDdeCallback(XTYP_DISCONNECT, 0, 0x77, 0, 0, 0, 0, 0);
    EXPECT_EQ(LauncherConversationCount(), before);
  };
  runShell();
  launch("-x");
  // Proves that the hook ran; without an execute, none of its checks would have been made.
  EXPECT_EQ(shell.executes.size(), 1u);
}

TEST_F(BootHook, AHugeHostileLineIsCutInItsBoxAndCarriedWholeByDde) {
  std::string line(64 * 1024, 'a');
  // The replacement is also 24 characters long, so the line stays at 65536.
  line.replace(0, 24, "\"; rm -rf / | `id` $(x) ");
  // Result 3 is chosen because its box quotes the command line.
  g_startResult = 3;
  launch(line);
  std::string text = onlyBox();
  EXPECT_EQ(text.size(), W16_WSPRINTF_MAX - 1u);
  EXPECT_EQ(text.rfind("Path \"; rm -rf / | `id` $(x) aaa", 0), 0u);
  ASSERT_EQ(g_starts.size(), 1u);
  // Three fixed arguments and eight words: seven from the 24 characters, then the run of 65512
  // letters.
  EXPECT_EQ(g_starts[0].argv.size(), 3u + 8u);
  EXPECT_EQ(g_starts[0].argv[3], "\";");
  EXPECT_EQ(g_starts[0].argv.back(), std::string(64 * 1024 - 24, 'a'));

  g_boxes.clear();
  runShell();
  launch(line);
  EXPECT_TRUE(g_boxes.empty());
  ASSERT_EQ(shell.executes.size(), 1u);
  // 65537 bytes with the NUL, so the size must not be held in 16 bits anywhere on the way.
  EXPECT_EQ(shell.executes[0].size(), line.size() + 1);
}

}  // namespace
