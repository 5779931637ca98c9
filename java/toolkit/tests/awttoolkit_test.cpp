/*
 * Drives the toolkit from both ends: through Java calls on the toolkit object, and through
 * messages sent to its hidden dispatch window. Plain test windows and a hook write what reaches
 * them into globals, which a case clears before it sends. Cases call JavaToolkit() before they use
 * AwtToolkit() or the dispatch window, since that call brings both into being. The timer case
 * moves time on with Advance, and the palette case shuts the library down after each init so that
 * the next one starts afresh.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "awt_fixture.h"
#include "beanui16/awtevent.h"
#include "beanui16/awtlib.h"
#include "beanui16/awtpalette.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexec.h"
#include "win16/gdidraw.h"
#include "win16/gdiinspect.h"
#include "win16/harness.h"
#include "win16/icon.h"
#include "win16/paint.h"
#include "win16/input.h"
#include "win16/module.h"
#include "win16/resource.h"
#include "win16/window.h"

using namespace tk;

namespace {

int32 callInt(const char *method) { return execute_java_dynamic_method(Env(), JavaToolkit(), method, "()I"); }

// Top-level test windows that record the WM_COMMANDs they get.
std::vector<std::string> g_commands;

// Notes a command as "window:wParam:lParam", so the text also shows which window got it, and then
// treats it like any other message.
LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND)
    g_commands.push_back(std::to_string(hwnd) + ":" + std::to_string(wParam) + ":" + std::to_string(lParam));
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND testWindow(INT16 x, INT16 y) {
  // A window class can be registered only once under its name, so later calls reuse it.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "ToolkitTestWindow";
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    registered = RegisterClass(&wc) != 0;
  }
  return CreateWindow("ToolkitTestWindow", "test", WS_OVERLAPPED | WS_VISIBLE, x, y, 100, 80, 0, 0, 0, nullptr);
}

// The record whose address goes in the request message's lParam: the object asked, then the code
// of the request.
struct Request {
  void *object;
  int16 code;
};

HWND g_asked;
// Notes the window it was asked about and answers that there is no peer.
NativePeer *peerOfWindow(HWND window) {
  g_asked = window;
  return nullptr;
}


}  // namespace

TEST(Toolkit, InitMakesOneToolkitWithItsHiddenDispatchWindow) {
  // Counted before the toolkit is made, so that the one window more at the end is the dispatch
  // window.
  const UINT windows = w16h_LiveWindows();
  JavaToolkit();
  NativeToolkit *first = AwtToolkit();
  ASSERT_NE(first, nullptr);
  HWND dispatch = AwtDispatchWindow();
  ASSERT_NE(dispatch, 0);
  // A second init of the same object, and then a whole new WToolkit, must both leave the first
  // native toolkit and its window in place.
  execute_java_dynamic_method(Env(), JavaToolkit(), "init", "(Ljava/lang/Object;)V", nullptr);
  New("basis/awt/windows/WToolkit", "()");
  EXPECT_EQ(AwtToolkit(), first);
  EXPECT_EQ(AwtDispatchWindow(), dispatch);
  EXPECT_EQ(w16h_LiveWindows(), windows + 1);
  char text[32];
  GetClassName(dispatch, text, sizeof text);
  EXPECT_STREQ(text, "AwtToolkitClass");
  GetWindowText(dispatch, text, sizeof text);
  EXPECT_STREQ(text, "AwtDispatchWnd");
  EXPECT_FALSE(IsWindowVisible(dispatch));
  EXPECT_FALSE(IsWindowEnabled(dispatch));
  RECT r;
  GetWindowRect(dispatch, &r);
  // Ten pixels wide and high from -50, the window ends at -40 and so lies wholly off the screen.
  EXPECT_EQ(r.left, -50);
  EXPECT_EQ(r.top, -50);
  EXPECT_EQ(r.right - r.left, 10);
  EXPECT_EQ(r.bottom - r.top, 10);
  EXPECT_EQ(GetWindowWord(dispatch, GWW_HINSTANCE), g_libraryInstance);
  EXPECT_EQ(AwtChoiceSelectionMargin, 6);
  // A null receiver makes nothing.
  basis_awt_windows_WToolkit_init(nullptr, nullptr);
  basis_awt_windows_WToolkit_callbackLoop(nullptr);
  basis_awt_windows_WToolkit_eventLoop(nullptr);
}

TEST(Toolkit, ACommandGoesToWhateverWindowIsActiveThen) {
  JavaToolkit();
  HWND first = testWindow(10, 10), second = testWindow(200, 10);
  g_commands.clear();
  SetActiveWindow(first);
  // MAKELONG(0, 1) is 65536. Both parameters must arrive unchanged, at the window that is active
  // when the command is sent.
  SendMessage(AwtDispatchWindow(), WM_COMMAND, 32909, MAKELONG(0, 1));
  SetActiveWindow(second);
  SendMessage(AwtDispatchWindow(), WM_COMMAND, 7, 0);
  EXPECT_EQ(g_commands, (std::vector<std::string>{std::to_string(first) + ":32909:65536",
                                                  std::to_string(second) + ":7:0"}));
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(Toolkit, TheRequestMessageAsksTheRecordsObject) {
  JavaToolkit();
  SetPeerOfWindowHook(peerOfWindow);
  HWND focus = testWindow(10, 10);
  SetFocus(focus);
  // The focus request answers 1 even though the hook finds no peer. A code that is not known
  // answers 0 and leaves the hook uncalled, which shows as asked being 0.
  const struct {
    int16 code;
    LRESULT answer;
    HWND asked;
  } cases[] = {{AWT_REQUEST_FOCUS_PEER, 1, focus}, {0x100, 0, 0}, {-1, 0, 0}};
  for (const auto &c : cases) {
    g_asked = 0;
    Request request = {AwtToolkit(), c.code};
    EXPECT_EQ(SendMessage(AwtDispatchWindow(), WM_USER + 1, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&request))),
              c.answer)
        << c.code;
    EXPECT_EQ(g_asked, c.asked) << c.code;
  }
  // The hook is shared by the whole program, so it is taken out again.
  SetPeerOfWindowHook(nullptr);
  DestroyWindow(focus);
}

// Body of the waiting thread. It passes EE(), the environment of the thread it runs on.
void waitOnToolkit(void *) {
  do_execute_java_method(EE(), SystemClass("tk/Waiter"), "waitOn", "(Ljava/lang/Object;)V", nullptr, PR_TRUE,
                         JavaToolkit());
}

TEST(Toolkit, TheEventLoopNotifiesAThreadWaitingOnTheToolkit) {
  JavaToolkit();
  TakeLog();
  ASSERT_TRUE(StartJavaThread(waitOnToolkit, nullptr));
  // Lets the waiter reach its wait first. A notify that came earlier would find nobody waiting and
  // be lost, and the thread would never wake.
  Settle();
  EXPECT_EQ(TakeLog(), "") << "the waiter did not wait";
  execute_java_dynamic_method(Env(), JavaToolkit(), "eventLoop", "()V");
  Settle();
  EXPECT_EQ(TakeLog(), "woken\n");
}

TEST(Toolkit, ScreenQueriesReadTheDesktopsContextAndReleaseIt) {
  // A screen context that a query failed to release would show in the second count.
  const DWORD gdi = w16h_LiveGdiObjects();
  EXPECT_EQ(callInt("getScreenWidth"), 640);
  EXPECT_EQ(callInt("getScreenHeight"), 480);
  EXPECT_EQ(callInt("getScreenResolution"), 96);
  EXPECT_EQ(w16h_LiveGdiObjects(), gdi);
}

TEST(Toolkit, TheLibrarysResourcesAreThere) {
  HRSRC accelerators = FindResource(g_libraryInstance, MAKEINTRESOURCE(4000), RT_ACCELERATOR);
  ASSERT_NE(accelerators, 0);
  HGLOBAL loaded = LoadResource(g_libraryInstance, accelerators);
  const auto *bytes = static_cast<const uint8 *>(LockResource(loaded));
  // One entry of five bytes: a flag byte, then the key and the command as two words with the low
  // byte first.
  ASSERT_EQ(SizeofResource(g_libraryInstance, accelerators), 5u);
  // The 0x80 marks the last entry of the table. The others make it Ctrl+Shift with a virtual key.
  EXPECT_EQ(bytes[0], 0x80 | FVIRTKEY | FSHIFT | FCONTROL);
  EXPECT_EQ(bytes[1] | bytes[2] << 8, 'I');
  EXPECT_EQ(bytes[3] | bytes[4] << 8, 32909);
  FreeResource(loaded);
  HBITMAP banner = LoadBitmap(g_libraryInstance, MAKEINTRESOURCE(2000));
  EXPECT_NE(banner, 0);
  DeleteObject(banner);
  HRSRC icons = FindResource(g_libraryInstance, MAKEINTRESOURCE(3000), RT_GROUP_ICON);
  ASSERT_NE(icons, 0);
  HGLOBAL group = LoadResource(g_libraryInstance, icons);
  const auto *dir = static_cast<const uint8 *>(LockResource(group));
  EXPECT_EQ(dir[4], 2) << "two icons";
  // The directory has a header of 6 bytes with the count at 4, then entries of 14 bytes, each with
  // its icon's number at 12. The two numbers are thus at 18 and 32.
  EXPECT_EQ(dir[6 + 12], 1);
  EXPECT_EQ(dir[6 + 14 + 12], 2);
  FreeResource(group);
  // The icon the toolkit's windows show: a dark red bean, transparent
  // round it.
  HICON icon = LoadIcon(g_libraryInstance, MAKEINTRESOURCE(3000));
  ASSERT_NE(icon, 0);
  HDC screen = GetDC(0);
  const RECT area = {200, 200, 232, 232};
  // Painted white first, so that a pixel the icon leaves transparent can be told from one it
  // draws.
  FillRect(screen, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(DrawIcon(screen, area.left, area.top, icon));
  ReleaseDC(0, screen);
  EXPECT_GT(w16_CountPixels(0, &area, 0x800000), 200u) << "the bean";
  EXPECT_GT(w16_CountPixels(0, &area, 0x000000), 100u) << "its rim and slit";
  EXPECT_EQ(w16h_WindowPixel(GetDesktopWindow(), area.left, area.top), 0xFFFFFFu) << "a transparent corner";
}

TEST(Toolkit, TheMouseExitTimerPostsOneExitOnceTheCursorHasLeftALivePeersWindow) {
  StartDispatcher();
  TakeLog();
  HObject *tag = CallStatic("tk/Tags", "of", "(I)Ljava/lang/String;", 0);
  HObject *javaPeer = New("tk/RecordingPeer", "(Ljava/lang/String;)", tag);
  const UINT timers = w16h_LiveTimers();
  enum End { kStillInside, kLeft, kWindowGone, kPeerGone, kNoPeer };
  // The window is put at 50,50 and the cursor leaves to 290,49, so the exit is logged at 290 - 50
  // = 240 and 49 - 50 = -1.
  const struct {
    const char *what;
    End end;
    const char *log;
  } cases[] = {
      {"the cursor left: one exit in client coordinates", kLeft, "exit a t=* rec 240 -1\n"},
      {"the window was destroyed: nothing posted", kWindowGone, ""},
      {"the peer was disposed: nothing posted", kPeerGone, ""},
      {"no mouse-inside peer: nothing posted", kNoPeer, ""},
  };
  for (const auto &c : cases) {
    HWND window = testWindow(50, 50);
    NativePeer *peer = new WindowPeer(javaPeer, window);
    SetMouseInsidePeer(c.end == kNoPeer ? nullptr : peer);
    SetCursorPos(60, 60);
    ASSERT_NE(StartMouseExitTimer(), 0u);
    // A start while the timer runs must give back the running timer, or the first one could no
    // longer be stopped.
    EXPECT_EQ(StartMouseExitTimer(), MouseExitTimer()) << "a second timer";
    // Two periods, so the timer has fired at least once while the cursor is at 60,60, inside the
    // window.
    Advance(2 * AWT_MOUSE_EXIT_MILLIS);
    if (c.end != kNoPeer) {
      EXPECT_EQ(TakeLog(), "") << c.what << ": the cursor is still inside";
      EXPECT_NE(MouseExitTimer(), 0u) << c.what;
    }
    if (c.end == kLeft) SetCursorPos(290, 49);
    if (c.end == kWindowGone) DestroyWindow(window);
    if (c.end == kPeerGone) peer->dispose();
    Advance(2 * AWT_MOUSE_EXIT_MILLIS);
    std::string log = TakeLog();
    const size_t t = log.find("t=");
    // The time differs from run to run, so the digits behind "t=" become a star before comparing.
    if (t != std::string::npos) log.replace(t + 2, log.find(' ', t) - t - 2, "*");
    EXPECT_EQ(log, c.log) << c.what;
    // However the stay ended, the timer must be stopped, the peer forgotten and the timer count
    // back where it began.
    EXPECT_EQ(MouseExitTimer(), 0u) << c.what;
    EXPECT_EQ(MouseInsidePeer(), nullptr) << c.what;
    EXPECT_EQ(w16h_LiveTimers(), timers) << c.what;
    Advance(2 * AWT_MOUSE_EXIT_MILLIS);
    EXPECT_EQ(TakeLog(), "") << c.what << ": a stopped timer posted";
    // Each peer is disposed once: here, or above in the case that is about disposing it.
    if (c.end != kPeerGone) peer->dispose();
    if (IsWindow(window)) DestroyWindow(window);
  }
}

TEST(Toolkit, TheShellsPaletteFunctionIsLookedUpInTheShellAndNeverCalled) {
  static bool called = false;
  // The table ends with a null pair. The function only sets a flag, which has to be static because
  // a lambda turned into a plain function pointer cannot capture.
  static const W16Export shell[] = {
      {"GET_APPLICATION_PALETTE", reinterpret_cast<FARPROC>(+[] { called = true; })}, {nullptr, nullptr}};
  const struct {
    const W16Export *exports;
    bool manages;
  } cases[] = {{nullptr, false}, {shell, true}};
  for (const auto &c : cases) {
    w16_SetProgramExports(c.exports);
    // Init does the lookup, so the exports are set before it. The shutdown below makes the next
    // case look again.
    basis_awt_windows_WToolkit_init(JavaToolkit(), nullptr);
    EXPECT_EQ(ShellManagesPalette() != 0, c.manages);
    shutdownDLL();
  }
  w16_SetProgramExports(nullptr);
  EXPECT_FALSE(called);
}
