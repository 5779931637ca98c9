// Windows, dialogs and panels: insets and the warning banner, moves,
// closing, stacking, sizing borders, modal dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "awtwindow.h"
#include "beanvm16/jvcallin.h"
#include "awtwindow_fixture.h"
#include "win16/harness.h"
#include "win16/input.h"

using namespace tw;

namespace {

constexpr DWORD kSizing = WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

struct Windows : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(tk::CreationResult(), 0);
    tk::StartDispatcher();
    tk::TakeLog();
  }
  ScreenOnFailure screen;
};

std::string insetsText(HObject *container) {
  return Text("insets", "(Ljava/awt/Container;)Ljava/lang/String;", container);
}

// The insets a window's own rectangles give, plus a bottom extra.
std::string expectedInsets(HWND window, int extraBottom) {
  const RECT outer = WindowRect(window), client = ClientRectOnScreen(window);
  return std::to_string(client.top - outer.top) + " " + std::to_string(client.left - outer.left) + " " +
         std::to_string(outer.bottom - client.bottom + extraBottom) + " " + std::to_string(outer.right - client.right);
}

HWND bannerOf(HWND window) {
  HWND child = GetWindow(window, GW_CHILD);
  for (; child != 0; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = "";
    GetClassName(child, name, sizeof name);
    if (std::string(name) == AWT_WARNING_CLASS) return child;
  }
  return 0;
}

HObject *dialog(HObject *owner, const char *title, bool modal, int x, int y, int w, int h) {
  return tk::CallStatic("tw/Windows", "dialog", "(Ljava/awt/Frame;Ljava/lang/String;ZIIII)Ljava/awt/Dialog;", owner,
                        JavaText(title), modal ? 1 : 0, x, y, w, h);
}

HObject *area(HObject *parent, const char *tag, int x, int y, int w, int h, HObject *dialogToOpen) {
  return tk::CallStatic("tw/Windows", "area", "(Ljava/awt/Container;Ljava/lang/String;IIIILjava/awt/Dialog;)Ltw/Area;",
                        parent, JavaText(tag), x, y, w, h, dialogToOpen);
}

void call(const char *method, const char *signature, HObject *object) {
  tk::CallStatic("tw/Windows", method, signature, object);
  tk::Settle();
}

// A click at the middle of a window.
void clickOn(HWND window) {
  const RECT r = ClientRectOnScreen(window);
  w16h_Click(static_cast<INT16>((r.left + r.right) / 2), static_cast<INT16>((r.top + r.bottom) / 2), MK_LBUTTON);
  tk::Settle();
}

}  // namespace

TEST_F(Windows, InsetsAreTheBordersAndTheBannerAddsItsHeightAtTheBottom) {
  struct Case {
    const char *title;
    bool warn;
    int extra;
  } cases[] = {{"plain", false, 0}, {"warned", true, kBannerHeight}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    HObject *frame = Frame(c.title, 20, 20, 300, 200, c.warn);
    tk::Settle();
    HWND window = WindowOf(frame);
    ASSERT_NE(window, 0);
    EXPECT_EQ(insetsText(frame), expectedInsets(window, c.extra));
    EXPECT_EQ(bannerOf(window) != 0, c.warn);
  }
  // A borderless window has no insets but the banner's.
  HObject *owner = Frame("owner", 300, 20, 200, 150);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("window ") + c.title);
    HObject *popup = tk::CallStatic("tw/Windows", "window", "(Ljava/awt/Frame;IIIIZ)Ljava/awt/Window;", owner, 320,
                                    40, 150, 100, c.warn ? 1 : 0);
    tk::Settle();
    ASSERT_NE(WindowOf(popup), 0);
    EXPECT_EQ(insetsText(popup), "0 0 " + std::to_string(c.extra) + " 0");
    EXPECT_EQ(bannerOf(WindowOf(popup)) != 0, c.warn);
  }
  // A frame's top inset is its caption and border, never 0.
  HObject *frame = Frame("again", 40, 40, 200, 150);
  tk::Settle();
  const RECT outer = WindowRect(WindowOf(frame)), client = ClientRectOnScreen(WindowOf(frame));
  EXPECT_GT(client.top - outer.top, client.left - outer.left);
}

TEST_F(Windows, TheBannerShowsTheBitmapAndStaysAtTheBottomAfterAResize) {
  HObject *frame = Frame("warned", 10, 10, 320, 200, true);
  tk::Settle();
  HWND window = WindowOf(frame);
  HWND banner = bannerOf(window);
  ASSERT_NE(banner, 0);
  for (int size : {200, 260, 150}) {
    SCOPED_TRACE(size);
    tk::CallStatic("tw/Windows", "reshape", "(Ljava/awt/Component;IIII)V", frame, 10, 10, 320 + size / 2, size);
    tk::Settle();
    const RECT client = ClientRectOnScreen(window), place = WindowRect(banner);
    EXPECT_EQ(place.bottom, client.bottom);
    EXPECT_EQ(place.bottom - place.top, kBannerHeight);
    EXPECT_EQ(place.left, client.left);
    EXPECT_EQ(place.right, client.right);
    EXPECT_EQ(insetsText(frame), expectedInsets(window, kBannerHeight));
  }
  // The banner's face, its top highlight, and the bitmap drawn at (10, 4)
  // (its pixels are not all the face colour).
  const DWORD face = GetSysColor(COLOR_BTNFACE), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  auto rgb = [](DWORD ref) { return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF); };
  EXPECT_EQ(w16h_WindowPixel(banner, 5, 10), rgb(face));
  EXPECT_EQ(w16h_WindowPixel(banner, 5, 0), rgb(highlight));
  int bitmapPixels = 0;
  for (INT16 x = 10; x < 44; ++x)
    for (INT16 y = 4; y < 16; ++y) bitmapPixels += w16h_WindowPixel(banner, x, y) != rgb(face);
  EXPECT_GT(bitmapPixels, 0);
  // The warning's text lies in the box right of the bitmap.
  int textPixels = 0;
  for (INT16 x = 60; x < 200; ++x)
    for (INT16 y = 5; y < 18; ++y) textPixels += w16h_WindowPixel(banner, x, y) == rgb(GetSysColor(COLOR_BTNTEXT));
  EXPECT_GT(textPixels, 0);
}

TEST_F(Windows, CloseAsksJavaAndTheWindowStays) {
  HObject *frame = Frame("closing", 30, 30, 200, 120);
  tk::Settle();
  HWND window = WindowOf(frame);
  SendMessage(window, WM_CLOSE, 0, 0);
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "destroy closing\n");
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(Windows, MovesPostTheNewPlaceAlsoOffTheScreen) {
  HObject *frame = Frame("moving", 50, 40, 200, 120);
  tk::Settle();
  tk::TakeLog();
  HWND window = WindowOf(frame);
  struct Case {
    INT16 x, y;
  } cases[] = {{-30, 12}, {70, -5}, {0, 0}, {400, 300}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    MoveWindow(window, c.x, c.y, 200, 120, TRUE);
    tk::Settle();
    const std::string place = std::to_string(c.x) + " " + std::to_string(c.y);
    EXPECT_EQ(tk::TakeLog(), "moved moving " + place + "\n");
    EXPECT_EQ(Text("place", "(Ljava/awt/Component;)Ljava/lang/String;", frame), place);
  }
}

TEST_F(Windows, ToFrontAndToBackChangeTheStackingOrder) {
  HObject *first = Frame("first", 10, 10, 200, 120);
  HObject *second = Frame("second", 30, 30, 200, 120);
  tk::Settle();
  HWND a = WindowOf(first), b = WindowOf(second);
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), b);
  call("toFront", "(Ljava/awt/Window;)V", first);
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), a);
  EXPECT_EQ(GetActiveWindow(), a);
  call("toBack", "(Ljava/awt/Window;)V", first);
  HWND last = GetWindow(GetWindow(GetDesktopWindow(), GW_CHILD), GW_HWNDLAST);
  EXPECT_EQ(last, a);
}

TEST_F(Windows, SetResizableSetsAndClearsTheSizingBorderAndBoxes) {
  HObject *frame = Frame("owner", 10, 10, 300, 200);
  HObject *box = dialog(frame, "box", false, 40, 40, 200, 120);
  tk::Settle();
  for (HObject *target : {frame, box}) {
    HWND window = WindowOf(target);
    ASSERT_NE(window, 0);
    EXPECT_EQ(GetWindowLong(window, GWL_STYLE) & kSizing, kSizing);
    const RECT before = ClientRectOnScreen(window);
    tk::CallStatic("tw/Windows", "setResizable", "(Ljava/awt/Component;Z)V", target, 0);
    EXPECT_EQ(GetWindowLong(window, GWL_STYLE) & kSizing, 0u);
    // The thinner border is in place at once: the client area grew.
    const RECT after = ClientRectOnScreen(window);
    EXPECT_GT(after.right - after.left, before.right - before.left);
    EXPECT_EQ(insetsText(target), expectedInsets(window, 0));
    tk::CallStatic("tw/Windows", "setResizable", "(Ljava/awt/Component;Z)V", target, 1);
    EXPECT_EQ(GetWindowLong(window, GWL_STYLE) & kSizing, kSizing);
  }
}

// A frame's size change writes its borders into its peer's insets object
// at once, without Java asking.
TEST_F(Windows, AFramesResizeRewritesItsInsets) {
  HObject *frame = Frame("borders", 10, 10, 300, 200);
  tk::Settle();
  insetsText(frame);
  HObject *kept = static_cast<JavaContainerPeerFields *>(PeerOf(frame)->body)->insets;
  ASSERT_NE(kept, nullptr);
  const int32 before = static_cast<JavaInsetsFields *>(kept->body)->left;
  tk::CallStatic("tw/Windows", "setResizable", "(Ljava/awt/Component;Z)V", frame, 0);
  tk::Settle();
  const auto *now = static_cast<JavaInsetsFields *>(kept->body);
  const RECT outer = WindowRect(WindowOf(frame)), client = ClientRectOnScreen(WindowOf(frame));
  EXPECT_EQ(now->left, client.left - outer.left);
  EXPECT_EQ(now->bottom, outer.bottom - client.bottom);
  EXPECT_LT(now->left, before);
}

TEST_F(Windows, TitlesGoToTheWindowText) {
  HObject *frame = Frame("first title", 10, 10, 300, 200);
  HObject *box = dialog(frame, "dialog title", false, 40, 40, 200, 120);
  char text[64];
  GetWindowText(WindowOf(frame), text, sizeof text);
  EXPECT_STREQ(text, "first title");
  GetWindowText(WindowOf(box), text, sizeof text);
  EXPECT_STREQ(text, "dialog title");
  tk::CallStatic("tw/Windows", "setTitle", "(Ljava/awt/Frame;Ljava/lang/String;)V", frame, JavaText("second"));
  tk::CallStatic("tw/Windows", "setDialogTitle", "(Ljava/awt/Dialog;Ljava/lang/String;)V", box, JavaText("other"));
  GetWindowText(WindowOf(frame), text, sizeof text);
  EXPECT_STREQ(text, "second");
  GetWindowText(WindowOf(box), text, sizeof text);
  EXPECT_STREQ(text, "other");
}

// A title longer than any flat block of the collected heap reaches the
// window whole (read back as far as a 16-bit count goes).
TEST_F(Windows, ATitleOfAnyLengthGoesToTheWindowText) {
  HObject *frame = Frame("short", 10, 10, 300, 200);
  const std::string title(70000, 'T');
  tk::CallStatic("tw/Windows", "setTitle", "(Ljava/awt/Frame;Ljava/lang/String;)V", frame, tk::Text(title.c_str()));
  std::vector<char> text(32767);
  EXPECT_EQ(GetWindowText(WindowOf(frame), text.data(), 32767), 32766);
  EXPECT_EQ(std::string(text.data()), title.substr(0, 32766));
}

// Java counts a child's place from the frame's outer corner: a panel at
// the frame's insets sits at the corner of its client area, whether it was
// placed before its window was made or moved afterwards.
TEST_F(Windows, AChildAtTheFramesInsetsSitsAtTheCornerOfItsClientArea) {
  HObject *frame = Frame("holder", 10, 10, 300, 200);
  tk::Settle();
  RECT outer;
  GetWindowRect(WindowOf(frame), &outer);
  POINT client = {0, 0};
  ClientToScreen(WindowOf(frame), &client);
  const int left = client.x - outer.left, top = client.y - outer.top;
  ASSERT_GT(top, 0) << "a frame has a caption";
  HObject *inner = tk::CallStatic("tw/Windows", "panel", "(Ljava/awt/Container;IIII)Ljava/awt/Panel;", frame,
                                  left + 5, top + 7, 100, 80);
  tk::Settle();
  auto placeInClient = [&](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return std::to_string(r.left - client.x) + "," + std::to_string(r.top - client.y);
  };
  EXPECT_EQ(placeInClient(WindowOf(inner)), "5,7") << "made in place";
  tk::CallStatic("tw/Windows", "reshape", "(Ljava/awt/Component;IIII)V", inner, left + 20, top, 100, 80);
  tk::Settle();
  EXPECT_EQ(placeInClient(WindowOf(inner)), "20,0") << "moved in place";
}

TEST_F(Windows, PanelsAreChildWindowsOrBorderedPopupsWithoutAParent) {
  HObject *frame = Frame("holder", 10, 10, 300, 200);
  HObject *inner = tk::CallStatic("tw/Windows", "panel", "(Ljava/awt/Container;IIII)Ljava/awt/Panel;", frame, 5, 5,
                                  100, 80);
  HObject *alone = tk::CallStatic("tw/Windows", "panel", "(Ljava/awt/Container;IIII)Ljava/awt/Panel;", nullptr, 5, 5,
                                  100, 80);
  tk::Settle();
  HWND child = WindowOf(inner), popup = WindowOf(alone);
  ASSERT_NE(child, 0);
  ASSERT_NE(popup, 0);
  const DWORD childStyle = static_cast<DWORD>(GetWindowLong(child, GWL_STYLE));
  const DWORD popupStyle = static_cast<DWORD>(GetWindowLong(popup, GWL_STYLE));
  EXPECT_TRUE(childStyle & WS_CHILD);
  EXPECT_EQ(GetParent(child), WindowOf(frame));
  EXPECT_TRUE(popupStyle & WS_POPUP);
  EXPECT_TRUE(popupStyle & WS_BORDER);
  EXPECT_FALSE(popupStyle & WS_CHILD);
  // Panels have no borders of their own to report.
  EXPECT_EQ(insetsText(inner), "0 0 0 0");
}

TEST_F(Windows, ModalWithoutWaitingDisablesTheOtherWindowsUntilHidden) {
  HObject *frame = Frame("main", 10, 10, 300, 200);
  HObject *other = Frame("other", 330, 10, 200, 200);
  HObject *box = dialog(frame, "modal", true, 60, 60, 200, 120);
  tk::Settle();
  HWND main = WindowOf(frame), second = WindowOf(other), modal = WindowOf(box);
  call("showModalNoWait", "(Ljava/awt/Dialog;)V", box);
  EXPECT_FALSE(IsWindowEnabled(main));
  EXPECT_FALSE(IsWindowEnabled(second));
  EXPECT_TRUE(IsWindowEnabled(modal));
  EXPECT_TRUE(IsWindowVisible(modal));
  EXPECT_EQ(GetActiveWindow(), modal);
  call("hideModal", "(Ljava/awt/Dialog;)V", box);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(IsWindowEnabled(second));
  EXPECT_FALSE(IsWindowVisible(modal));
  EXPECT_EQ(GetActiveWindow(), second) << "the window active before the dialog";
}

TEST_F(Windows, ShowModalReturnsOnlyAfterHideWhileOtherEventsKeepComing) {
  HObject *frame = Frame("main", 10, 10, 400, 300);
  HObject *box = dialog(frame, "modal", true, 100, 100, 240, 160);
  HObject *opener = area(frame, "open", 10, 10, 80, 60, box);
  HObject *behind = area(frame, "behind", 150, 150, 80, 60, nullptr);
  HObject *inside = area(box, "inside", 10, 10, 60, 50, nullptr);
  HObject *closer = area(box, "close", 100, 10, 60, 50, box);
  tk::Settle();
  clickOn(WindowOf(opener));
  EXPECT_EQ(tk::TakeLog(), "down open\n");
  HWND modal = WindowOf(box);
  EXPECT_TRUE(IsWindowVisible(modal));
  EXPECT_FALSE(IsWindowEnabled(WindowOf(frame)));
  // The dialog's own components keep getting their events; a click on the
  // disabled frame is dropped.
  clickOn(WindowOf(inside));
  clickOn(WindowOf(behind));
  clickOn(WindowOf(inside));
  EXPECT_EQ(tk::TakeLog(), "down inside\ndown inside\n");
  clickOn(WindowOf(closer));
  EXPECT_EQ(tk::TakeLog(), "down close\nhidden\nreturned open\n");
  EXPECT_FALSE(IsWindowVisible(modal));
  EXPECT_TRUE(IsWindowEnabled(WindowOf(frame)));
  // With the dialog gone, the frame's components hear clicks again.
  clickOn(WindowOf(behind));
  EXPECT_EQ(tk::TakeLog(), "down behind\n");
}

// A handler the dialog's loop runs disposes of the dialog: the loop ends
// on its flag, which outlives the dialog's native half.
TEST_F(Windows, ADialogDisposedFromItsOwnLoopEndsTheWait) {
  HObject *frame = Frame("main", 10, 10, 400, 300);
  HObject *box = dialog(frame, "modal", true, 100, 100, 240, 160);
  HObject *opener = area(frame, "open", 10, 10, 80, 60, box);
  HObject *disposer = area(box, "dispose", 10, 10, 60, 50, box);
  tk::Settle();
  clickOn(WindowOf(opener));
  clickOn(WindowOf(disposer));
  EXPECT_EQ(tk::TakeLog(), "down open\ndown dispose\ndisposed\nreturned open\n");
  EXPECT_EQ(NativePeerOf(PeerOf(box)), nullptr);
  EXPECT_TRUE(IsWindowEnabled(WindowOf(frame)));
}

namespace {

// A shown top-level window of a test class of its own (registered at the
// first call; later ones find it there).
HWND testWindow(const char *className, WNDPROC proc, const char *title, INT16 x, INT16 y) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClass(&wc);
  return CreateWindow(className, title, WS_OVERLAPPED | WS_VISIBLE, x, y, 100, 80, 0, 0, 0, nullptr);
}

HWND plainWindow(INT16 x) { return testWindow("PlainTestWindow", DefWindowProc, "plain", x, 350); }

}  // namespace

// The dispatcher waits in the dialog's loop with nothing queued, and
// hiding the dialog posts nothing (the activation goes back to a window
// without a peer, nothing of Java's lies under the dialog): the wait must
// end all the same.
TEST_F(Windows, HidingTheDialogEndsTheWaitWithoutAnotherEvent) {
  HObject *frame = Frame("main", 10, 10, 300, 200);
  HObject *box = dialog(frame, "modal", true, 400, 20, 200, 120);
  tk::CallStatic("tw/Windows", "openOnMove", "(Ltw/LoggingFrame;Ljava/awt/Dialog;)V", frame, box);
  HWND before = plainWindow(10);
  SetActiveWindow(before);
  tk::Settle();
  tk::TakeLog();
  SetWindowPos(WindowOf(frame), 0, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "moved main 20 20\n");
  EXPECT_TRUE(IsWindowVisible(WindowOf(box)));
  SetActiveWindow(plainWindow(200));
  tk::Settle();
  ASSERT_EQ(QueuedEventCount(), 0);
  call("hide", "(Ljava/awt/Component;)V", box);
  EXPECT_EQ(tk::TakeLog(), "returned modal\n");
  EXPECT_EQ(GetActiveWindow(), before);
  EXPECT_TRUE(IsWindowEnabled(WindowOf(frame)));
}

TEST_F(Windows, ASecondShowModalOnlyShowsTheDialogAgain) {
  HObject *frame = Frame("main", 10, 10, 300, 200);
  HObject *box = dialog(frame, "modal", true, 60, 60, 200, 120);
  tk::Settle();
  call("showModalNoWait", "(Ljava/awt/Dialog;)V", box);
  auto *peer = PeerAs<NativeDialogPeer>(PeerOf(box));
  const HWND *disabled = peer->disabled;
  const int16 count = peer->count;
  call("showModalNoWait", "(Ljava/awt/Dialog;)V", box);
  EXPECT_EQ(peer->disabled, disabled);
  EXPECT_EQ(peer->count, count);
  call("hideModal", "(Ljava/awt/Dialog;)V", box);
  EXPECT_EQ(peer->modal, 0);
  EXPECT_EQ(peer->disabled, nullptr);
  EXPECT_TRUE(IsWindowEnabled(WindowOf(frame)));
}

// ---- A modal dialog's show and another thread's hide ----

namespace {

// Where the show is when the other thread's call comes.
enum class Moment {
  Starting,    // Java counts the dialog visible, the peer's show has not begun
  Showing,     // the dialog's window has just been shown
  Activating,  // the dialog is being made the active window
  Disabling,   // the other windows are being disabled, some already are
  Waiting,     // the show waits in its loop
  Undoing,     // the hide is enabling the windows again (it pauses there)
};

// The other thread's call that interrupts a show (static: threads have
// their own copies of the stack region).
struct Interruption {
  Moment moment = Moment::Waiting;
  const char *action = "";
  HObject *dialog = nullptr;
  bool armed = false;
  WNDPROC dialogProc = nullptr;  // the dialog's procedure under the hook
  HWND window = 0;               // the hooked test window of the disabling walk
  int disabledBefore = 0;        // top-level windows disabled when the call came
  int walks = 0;                 // times a show's walk disabled the hooked window
} g_cut;

int disabledTopLevelWindows() {
  int disabled = 0;
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT))
    disabled += !IsWindowEnabled(w) && w != g_cut.window;
  return disabled;
}

// The other thread runs its call now; this thread waits until it returned.
void interrupt() {
  g_cut.armed = false;
  g_cut.disabledBefore = disabledTopLevelWindows();
  tk::CallStatic("tw/Other", "now", "(Ljava/lang/String;Ljava/awt/Window;)V", JavaText(g_cut.action), g_cut.dialog);
}

bool showsWindow(LPARAM lParam) {
  const auto *place = reinterpret_cast<const WINDOWPOS *>(static_cast<uintptr_t>(static_cast<uint32>(lParam)));
  return (place->flags & SWP_SHOWWINDOW) != 0;
}

LRESULT dialogHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC previous = g_cut.dialogProc;
  if (g_cut.armed && ((g_cut.moment == Moment::Showing && message == WM_WINDOWPOSCHANGED && showsWindow(lParam)) ||
                      (g_cut.moment == Moment::Activating && message == WM_ACTIVATE && wParam != WA_INACTIVE)))
    interrupt();
  if (!IsWindow(hwnd)) return 0;
  return CallWindowProc(previous, hwnd, message, wParam, lParam);
}

LRESULT walkHookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == g_cut.window && message == WM_ENABLE && wParam == FALSE) ++g_cut.walks;
  if (g_cut.armed && g_cut.moment == Moment::Disabling && message == WM_ENABLE && wParam == FALSE) interrupt();
  if (g_cut.armed && g_cut.moment == Moment::Undoing && message == WM_ENABLE && wParam == TRUE) {
    g_cut.armed = false;
    // On the hiding thread: its own environment.
    do_execute_java_method(EE(), tk::SystemClass("tw/Other"), "pause", "(I)V", nullptr, PR_TRUE, 500);
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND walkHookWindow(INT16 x) { return testWindow("ModalHookWindow", walkHookProc, "hooked", x, 300); }

void callLater(const char *action, HObject *box, int millis) {
  tk::CallStatic("tw/Other", "later", "(Ljava/lang/String;Ljava/awt/Window;I)V", JavaText(action), box, millis);
}

// Arms the call for the dialog's next show (while waiting: after `pause`
// milliseconds of it).
void armInterruption(HObject *box, Moment moment, const char *action, HWND hooked = 0, int pause = 1000) {
  g_cut.moment = moment;
  g_cut.action = action;
  g_cut.dialog = box;
  g_cut.window = hooked;
  g_cut.disabledBefore = 0;
  HWND window = WindowOf(box);
  const auto proc = reinterpret_cast<WNDPROC>(static_cast<uintptr_t>(static_cast<uint32>(GetWindowLong(window, GWL_WNDPROC))));
  if (proc != dialogHook) {
    g_cut.dialogProc = proc;
    SetWindowLong(window, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<uintptr_t>(dialogHook)));
  }
  if (moment == Moment::Waiting)
    callLater(action, box, pause);
  else if (moment == Moment::Starting)
    tk::CallStatic("tw/InterruptedDialog", "interruptNextShow", "(Ltw/InterruptedDialog;Ljava/lang/String;)V", box,
                   JavaText(action));
  else
    g_cut.armed = true;
}

std::string everyDisabledWindow() {
  std::string names;
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
    if (IsWindowEnabled(w)) continue;
    char name[64] = "";
    GetWindowText(w, name, sizeof name);
    names += std::string(names.empty() ? "" : ", ") + name;
  }
  return names;
}

bool javaVisible(HObject *box) {
  return tk::CallStatic("tw/Other", "visible", "(Ljava/awt/Dialog;)Z", box) != nullptr;
}

// Shows the dialog with another thread's hide due after `hideAfter`
// milliseconds: the show waits for that hide and leaves the dialog hidden,
// not modal, and the windows enabled as before.  What Java logged.
std::string showUntilALaterHide(ModalGuard &guard, HObject *box, const std::string &disabledBefore,
                                int hideAfter = 1000) {
  callLater("hide", box, hideAfter);
  EXPECT_TRUE(guard.show(box));
  EXPECT_FALSE(javaVisible(box)) << "the show returned only once the hide had begun";
  tk::Settle();
  EXPECT_EQ(everyDisabledWindow(), disabledBefore);
  EXPECT_FALSE(IsWindowVisible(WindowOf(box)));
  if (auto *peer = PeerAs<NativeDialogPeer>(PeerOf(box))) {
    EXPECT_EQ(peer->modal, 0);
  }
  return tk::TakeLog();
}

// Another thread's call at a moment of a show.
struct RaceCase {
  const char *name;
  Moment moment;
  const char *action;
};

}  // namespace

// Another thread hides or disposes of a modal dialog while its show is
// still setting up, or waits: the show returns, every window is enabled
// again, the dialog is hidden (or gone) and shows modally once more.
TEST_F(Windows, AModalShowEndsWhateverPointAnotherThreadsHideMeets) {
  const RaceCase cases[] = {
      {"hide while starting", Moment::Starting, "hide"},
      {"hide while showing", Moment::Showing, "hide"},
      {"hide while activating", Moment::Activating, "hide"},
      {"hide while disabling", Moment::Disabling, "hide"},
      {"hide while waiting", Moment::Waiting, "hide"},
      {"dispose while starting", Moment::Starting, "dispose"},
      {"dispose while showing", Moment::Showing, "dispose"},
      {"dispose while activating", Moment::Activating, "dispose"},
      {"dispose while disabling", Moment::Disabling, "dispose"},
      {"dispose while waiting", Moment::Waiting, "dispose"},
  };
  ModalGuard guard;
  INT16 x = 0;
  for (const RaceCase &c : cases) {
    SCOPED_TRACE(c.name);
    x = static_cast<INT16>(x + 20);
    HObject *frame = Frame("main", x, 10, 300, 200);
    HWND hooked = walkHookWindow(x);
    HObject *other = Frame("other", x + 320, 10, 200, 200);
    HObject *box = tk::CallStatic("tw/Windows", "interruptedDialog",
                                  "(Ljava/awt/Frame;Ljava/lang/String;IIII)Ljava/awt/Dialog;", frame,
                                  JavaText("modal"), x + 60, 60, 200, 120);
    tk::Settle();
    tk::TakeLog();
    const HWND modal = WindowOf(box), before = GetActiveWindow();
    ASSERT_EQ(before, WindowOf(other));
    const std::string disabledBefore = everyDisabledWindow();  // the toolkit's own hidden window
    armInterruption(box, c.moment, c.action, hooked);
    const bool returned = guard.show(box);
    EXPECT_TRUE(returned);
    tk::Settle();
    EXPECT_FALSE(g_cut.armed) << "the call came";
    EXPECT_EQ(tk::TakeLog(), std::string(c.action) + " done\n");
    if (c.moment == Moment::Disabling) {
      EXPECT_GT(g_cut.disabledBefore, 0) << "the walk had begun";
    }
    EXPECT_EQ(everyDisabledWindow(), disabledBefore);
    EXPECT_FALSE(javaVisible(box));
    if (std::string(c.action) == "hide") {
      EXPECT_FALSE(IsWindowVisible(modal));
      EXPECT_EQ(GetActiveWindow(), before) << "the window active before the show";
    } else {
      EXPECT_FALSE(IsWindow(modal));
      EXPECT_EQ(PeerOf(box), nullptr);
    }
    if (!returned) continue;
    // Modal once more: the show waits for the next hide.
    EXPECT_EQ(showUntilALaterHide(guard, box, disabledBefore), "hide done\n");
  }
}

// A second show from another thread, through Java or the peer, while the
// first sets up or waits, only shows the dialog: the first show still
// waits for the hide, which ends it.
TEST_F(Windows, ASecondShowFromAnotherThreadOnlyShowsTheDialog) {
  const RaceCase cases[] = {
      {"show while activating", Moment::Activating, "show"},
      {"show while waiting", Moment::Waiting, "show"},
      {"peer's show while activating", Moment::Activating, "showModal"},
      {"peer's show while waiting", Moment::Waiting, "showModal"},
  };
  ModalGuard guard;
  HObject *frame = Frame("main", 10, 10, 300, 200);
  HObject *box = dialog(frame, "modal", true, 60, 60, 200, 120);
  tk::Settle();
  const std::string disabledBefore = everyDisabledWindow();
  for (const RaceCase &c : cases) {
    SCOPED_TRACE(c.name);
    tk::TakeLog();
    armInterruption(box, c.moment, c.action, 0, 500);
    EXPECT_EQ(showUntilALaterHide(guard, box, disabledBefore), std::string(c.action) + " done\nhide done\n");
  }
}

// A hide of a dialog never shown, by Java or the peer, changes nothing: the
// dialog stays hidden, nothing is disabled, and its first show still waits.
TEST_F(Windows, AHideWithoutAShowChangesNothing) {
  ModalGuard guard;
  HObject *frame = Frame("main", 10, 10, 300, 200);
  HObject *box = dialog(frame, "modal", true, 60, 60, 200, 120);
  tk::Settle();
  const std::string disabledBefore = everyDisabledWindow();
  const HWND active = GetActiveWindow();
  call("hide", "(Ljava/awt/Component;)V", box);
  call("hideModal", "(Ljava/awt/Dialog;)V", box);
  EXPECT_FALSE(IsWindowVisible(WindowOf(box)));
  EXPECT_EQ(everyDisabledWindow(), disabledBefore);
  EXPECT_EQ(GetActiveWindow(), active);
  EXPECT_EQ(showUntilALaterHide(guard, box, disabledBefore), "hide done\n");
}

// The show after a hide from another thread comes while that hide is
// still undoing the last show (it pauses while enabling the windows): the
// show waits for the hide to finish, then is modal (its walk disables the
// windows again) and waits for the next hide.
TEST_F(Windows, AShowWhileTheLastHideIsStillUndoingWaitsForTheNextHide) {
  ModalGuard guard;
  HObject *frame = Frame("main", 10, 10, 300, 200);
  HWND hooked = walkHookWindow(20);
  HObject *box = dialog(frame, "modal", true, 60, 60, 200, 120);
  tk::Settle();
  tk::TakeLog();
  const std::string disabledBefore = everyDisabledWindow();
  g_cut.walks = 0;
  g_cut.moment = Moment::Undoing;
  g_cut.window = hooked;
  g_cut.armed = true;
  callLater("hide", box, 1000);
  ASSERT_TRUE(guard.show(box));
  EXPECT_FALSE(g_cut.armed) << "the hide is pausing";
  EXPECT_EQ(showUntilALaterHide(guard, box, disabledBefore, 2000), "hide done\nhide done\n");
  EXPECT_EQ(g_cut.walks, 2);
}

// One thread shows a modal dialog and another hides it (or disposes of it
// every third round), round after round, the hide landing at a different
// point of the show each time: every show returns, and leaves the dialog
// hidden (or gone) and the frame enabled.
TEST_F(Windows, AModalDialogShownAndHiddenByTwoThreadsRoundAfterRound) {
  constexpr int kRounds = 300;
  for (int disposeEvery : {0, 3}) {
    SCOPED_TRACE("dispose every " + std::to_string(disposeEvery));
    HObject *frame = Frame("main", 10, 10, 300, 200);
    HObject *box = dialog(frame, "raced", true, 60, 60, 200, 120);
    tk::Settle();
    HObject *race = tk::CallStatic("tw/ModalRace", "start", "(Ljava/awt/Dialog;I)Ltw/ModalRace;", box, disposeEvery);
    ASSERT_NE(race, nullptr);
    ModalGuard guard;
    for (int round = 1; round <= kRounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      ASSERT_TRUE(guard.show(box));
      ASSERT_NE(Call(race, "awaitHidden", "(I)Z", round), 0) << "the hide returned";
      ASSERT_TRUE(IsWindowEnabled(WindowOf(frame)));
      ASSERT_FALSE(IsWindowVisible(WindowOf(box)));
    }
    Call(race, "finish", "()V");
    tk::Settle();
  }
}
