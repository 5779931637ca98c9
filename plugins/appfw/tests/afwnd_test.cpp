// The window classes: taking a window over and giving it back, the order
// in which message maps are searched, commands and their ranges, Default(),
// windows the framework makes, the handle map, and the paint context, brush,
// menu and application objects as the plug-ins use them.
#include "appfw/afapp.h"
#include "appfw/afgdi.h"
#include "appfw/afmenu.h"
#include "appfw/afwnd.h"

#include "win16/harness.h"
#include "win16/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The handlers and hostProc append here in the order they run, and the tests compare the whole
// list, so a missing, extra or misplaced call fails as surely as a wrong one.
std::vector<std::string> g_log;

void note(const std::string &what) { g_log.push_back(what); }

// The procedure the host's window has before the framework takes it.
LRESULT hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Four messages are logged and no others; those that creating, showing or destroying a window
  // sends would otherwise land in the log and break the exact comparisons.
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_COMMAND || message == WM_USER)
    note("host " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
  // 77 differs from the 5 that Derived::OnUser returns, so the result of a SendMessage tells which
  // of the two answered.
  if (message == WM_USER) return 77;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class Base : public CWnd {
 public:
  void OnLButtonDown(UINT flags, POINT at) { note("base left " + std::to_string(flags) + " " + std::to_string(at.x) + "," + std::to_string(at.y)); }
  void OnRButtonDown(UINT, POINT) { note("base right"); }
  void OnFirst() { note("base 1000"); }
  AF_DECLARE_MESSAGE_MAP();
};
AF_MESSAGE_MAP(Base, CWnd, af_OnMessage<&Base::OnLButtonDown>(WM_LBUTTONDOWN),
               af_OnMessage<&Base::OnRButtonDown>(WM_RBUTTONDOWN), af_OnCommand<&Base::OnFirst>(1000));

class Derived : public Base {
 public:
  void OnLeft(UINT, POINT) { note("derived left"); }
  void OnLeftAgain(UINT, POINT) { note("derived left again"); }
  void OnRange(UINT id) { note("derived range " + std::to_string(id)); }
  void OnFirstToo() { note("derived 1000"); }
  // Default() takes no arguments: it hands on the message now being handled. With wParam 1 the
  // answer is the host's; with another value it is 5 and the host sees nothing.
  LRESULT OnUser(WPARAM wParam, LPARAM) {
    note("derived user " + std::to_string(wParam));
    return wParam == 1 ? Default() : 5;
  }
  // Logs which object the framework made of the window handle in wParam: none, this one or
  // another, with " temporary" added when the permanent map does not know the handle.
  void OnPaletteChanged(CWnd *other) {
    note(std::string("palette ") + (other == nullptr ? "none" : other == this ? "self" : "other") +
         (other != nullptr && FromHandlePermanent(other->m_hWnd) == nullptr ? " temporary" : ""));
  }
  // What the class's own override sees: every message first.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Returning before Base::WindowProc keeps the message from the maps and from the host's
    // procedure alike.
    if (message == WM_USER + 1) return 99;
    return Base::WindowProc(message, wParam, lParam);
  }
  // The slot is a member, so each Derived keeps the earlier procedure of its own window, and the
  // tests can read it after SubclassWindow has filled it.
  WNDPROC *GetSuperWndProcAddr() override { return &saved; }
  WNDPROC saved = nullptr;
  AF_DECLARE_MESSAGE_MAP();
};
// WM_LBUTTONDOWN has two entries here and a third in Base's map. The tests expect "derived left"
// alone, so the order of the entries matters.
AF_MESSAGE_MAP(Derived, Base, af_OnMessage<&Derived::OnLeft>(WM_LBUTTONDOWN),
               af_OnMessage<&Derived::OnLeftAgain>(WM_LBUTTONDOWN), af_OnCommandRange<&Derived::OnRange>(1001, 1005),
               af_OnMessage<&Derived::OnUser>(WM_USER), af_OnMessage<&Derived::OnPaletteChanged>(WM_PALETTECHANGED));

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    g_log.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = 1;
    wc.lpszClassName = "HostWindow";
    ASSERT_NE(RegisterClass(&wc), 0);
    host = CreateWindow("HostWindow", "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, 0, 0, 1, nullptr);
    ASSERT_NE(host, 0);
  }
  void TearDown() override {
    // The window goes before its class, since UnregisterClass fails while a window of the class
    // exists. The check covers a test that has already destroyed it.
    if (IsWindow(host)) DestroyWindow(host);
    UnregisterClass("HostWindow", 1);
  }
  // The swap leaves g_log empty, so each comparison covers just what was logged since the one
  // before.
  std::vector<std::string> taken() {
    std::vector<std::string> out;
    out.swap(g_log);
    return out;
  }
  HWND host = 0;
};

using Log = std::vector<std::string>;

TEST_F(Windows, SubclassingRoutesTheWindowThroughTheMapAndUnsubclassingGivesItsProcedureBack) {
  Derived w;
  ASSERT_TRUE(w.SubclassWindow(host));
  EXPECT_EQ(w.m_hWnd, host);
  EXPECT_EQ(CWnd::FromHandlePermanent(host), &w);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLong(host, GWL_WNDPROC)), af_WndProc);
  EXPECT_EQ(w.saved, hostProc);  // kept where the class's own lookup points

  Derived other;
  // The refused calls must leave the object unattached, because it takes the same window over at
  // the end of the test.
  EXPECT_FALSE(other.SubclassWindow(host));  // one object per window
  EXPECT_FALSE(other.SubclassWindow(0x7777));
  EXPECT_EQ(other.m_hWnd, 0);

  SendMessage(host, WM_RBUTTONDOWN, 0, 0);       // the base class's entry
  // 2000 is neither Base's 1000 nor in Derived's 1001 to 1005, so the message goes through both
  // maps and on to the saved procedure; 273 in the log is WM_COMMAND.
  SendMessage(host, WM_COMMAND, 2000, 0);        // no entry: the host's procedure
  EXPECT_EQ(SendMessage(host, WM_USER, 2, 0), 5);
  EXPECT_EQ(taken(), (Log{"base right", "host 273 2000 0", "derived user 2"}));

  EXPECT_EQ(w.UnsubclassWindow(), host);
  EXPECT_EQ(w.m_hWnd, 0);
  EXPECT_EQ(CWnd::FromHandlePermanent(host), nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLong(host, GWL_WNDPROC)), hostProc);
  // The message that logged "base right" above now reaches hostProc directly, as 516.
  SendMessage(host, WM_RBUTTONDOWN, 0, 0);
  EXPECT_EQ(taken(), (Log{"host 516 0 0"}));
  // Taken over again, by another object.
  ASSERT_TRUE(other.SubclassWindow(host));
  EXPECT_EQ(other.UnsubclassWindow(), host);
}

TEST_F(Windows, MapsAreSearchedFromTheClassToItsBasesTheFirstEntryTakingTheMessage) {
  Derived w;
  ASSERT_TRUE(w.SubclassWindow(host));
  SendMessage(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(7, -3));
  SendMessage(host, WM_RBUTTONDOWN, 0, 0);
  EXPECT_EQ(SendMessage(host, WM_USER + 1, 0, 0), 99);  // the override answers before any map
  EXPECT_EQ(taken(), (Log{"derived left", "base right"}));

  Base b;
  HWND second = CreateWindow("HostWindow", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 1, nullptr);
  ASSERT_TRUE(b.SubclassWindow(second));
  // MAKELONG(7, -3) holds 7 in the low word and 0xFFFD in the high one; read unsigned, y would
  // come out as 65533.
  SendMessage(second, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(7, -3));
  EXPECT_EQ(taken(), (Log{"base left 1 7,-3"}));  // the point's halves signed
  b.UnsubclassWindow();
  DestroyWindow(second);
  // Detached before w goes out of scope, because the end of an object destroys a window it still
  // holds.
  w.UnsubclassWindow();
}

TEST_F(Windows, CommandsReachTheirEntryOrTheRangeHoldingThemAndControlNoticesDoNot) {
  Derived w;
  ASSERT_TRUE(w.SubclassWindow(host));
  // The high word of lParam is 0 for a menu, 1 for an accelerator, otherwise a control's notice
  // code. 1003 lies inside the range, yet with code 5 and control 0x55 it goes to the host: 5 *
  // 65536 + 85 = 327765.
  const struct {
    WPARAM id;
    LPARAM lParam;
    const char *handled;
  } cases[] = {
      {1000, 0, "base 1000"},          // the derived map has none for 1000
      {1001, 0, "derived range 1001"},
      {1005, MAKELONG(0, 1), "derived range 1005"},  // an accelerator
      {1006, 0, "host 273 1006 0"},
      {999, 0, "host 273 999 0"},
      {1003, MAKELONG(0x55, 5), "host 273 1003 327765"},  // a control's notice
  };
  for (const auto &c : cases) {
    SendMessage(host, WM_COMMAND, c.id, c.lParam);
    EXPECT_EQ(taken(), (Log{c.handled})) << c.id;
  }
  // A pick of a tracked pop-up arrives as a command through the map.
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // Refused because the object already holds a menu.
  EXPECT_FALSE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, 1002, "Two"));
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, 1004, "Four"));
  menu.EnableMenuItem(1004, MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 1004, MF_BYCOMMAND) & MF_GRAYED, UINT{MF_GRAYED});
  // The pick is set before the menu opens, as TrackPopupMenu returns when the choice is over. It
  // returns true for the greyed item too, so the log has to show that no command came.
  w16h_PickNextPopupCommand(1004);  // greyed: nothing
  ASSERT_TRUE(menu.TrackPopupMenu(TPM_RIGHTBUTTON, 30, 30, &w));
  w16h_PickNextPopupCommand(1002);
  ASSERT_TRUE(menu.TrackPopupMenu(TPM_RIGHTBUTTON, 30, 30, &w));
  // TrackPopupMenu posts its command instead of sending it, so the queue must run before the log
  // is read.
  w16h_Pump();
  EXPECT_EQ(taken(), (Log{"derived range 1002"}));
  EXPECT_TRUE(menu.DestroyMenu());
  EXPECT_EQ(menu.m_hMenu, 0);
  w.UnsubclassWindow();
}

TEST_F(Windows, DefaultPassesTheMessageBeingHandledToTheEarlierProcedure) {
  Derived w;
  ASSERT_TRUE(w.SubclassWindow(host));
  // OnUser logs first, Default() then passes 1024, 1 and 42 to the saved hostProc, and its 77
  // comes back through OnUser to the sender.
  EXPECT_EQ(SendMessage(host, WM_USER, 1, 42), 77);  // the host's answer
  EXPECT_EQ(taken(), (Log{"derived user 1", "host 1024 1 42"}));
  w.UnsubclassWindow();
}

class Made : public CWnd {
 public:
  // Runs inside Create, before that returns, so the handle must already be in the permanent map.
  // Returning 0 lets the creation go on; -1 would end it.
  LRESULT OnCreate(WPARAM, LPARAM) {
    note("create attached " + std::to_string(FromHandlePermanent(m_hWnd) == this));
    return 0;
  }
  LRESULT OnText(WPARAM, LPARAM) { return Default(); }
  void PostNcDestroy() override { note("gone"); }
  AF_DECLARE_MESSAGE_MAP();
};
AF_MESSAGE_MAP(Made, CWnd, af_OnMessage<&Made::OnCreate>(WM_CREATE), af_OnMessage<&Made::OnText>(WM_GETTEXT));

class Plain : public CWnd {
  AF_DECLARE_MESSAGE_MAP();
};
AF_MESSAGE_MAP(Plain, CWnd);

TEST_F(Windows, AWindowOfTheFrameworksClassIsAttachedFromItsFirstMessageUntilItGoes) {
  Made w;
  // The null class name asks for the framework's own class; 9 is the child's ID, read back below.
  ASSERT_TRUE(w.Create(nullptr, "made", WS_CHILD | WS_VISIBLE, RECT{5, 5, 45, 25}, CWnd::FromHandle(host), 9));
  EXPECT_EQ(taken(), (Log{"create attached 1"}));
  EXPECT_EQ(GetParent(w.m_hWnd), host);
  EXPECT_EQ(GetWindowWord(w.m_hWnd, GWW_ID), 9u);
  char text[8] = {};
  EXPECT_EQ(GetWindowText(w.m_hWnd, text, sizeof text), 4);  // Default(): the system's procedure
  EXPECT_STREQ(text, "made");
  EXPECT_FALSE(w.Create(nullptr, "again", WS_CHILD, RECT{0, 0, 1, 1}, nullptr, 0));
  // Kept in a local because DestroyWindow sets m_hWnd to 0.
  HWND hwnd = w.m_hWnd;
  EXPECT_TRUE(w.DestroyWindow());
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(w.m_hWnd, 0);
  EXPECT_EQ(taken(), (Log{"gone"}));

  // A system class's window is taken over once made; the object's end
  // destroys a window still attached.
  HWND button;
  {
    Plain p;
    ASSERT_TRUE(p.Create("BUTTON", "b", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, CWnd::FromHandle(host), 3));
    button = p.m_hWnd;
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLong(button, GWL_WNDPROC)), af_WndProc);
    EXPECT_EQ(CWnd::FromHandlePermanent(button), &p);
  }
  EXPECT_FALSE(IsWindow(button));
  EXPECT_EQ(CWnd::FromHandlePermanent(button), nullptr);
}

TEST_F(Windows, AWindowNoObjectHoldsIsATemporaryObjectForTheMessage) {
  Derived w;
  ASSERT_TRUE(w.SubclassWindow(host));
  HWND other = CreateWindow("HostWindow", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 1, nullptr);
  // The three handles give the three cases: a window without an object, w's own window, and no
  // window.
  SendMessage(host, WM_PALETTECHANGED, other, 0);
  SendMessage(host, WM_PALETTECHANGED, host, 0);
  SendMessage(host, WM_PALETTECHANGED, 0, 0);
  EXPECT_EQ(taken(), (Log{"palette other temporary", "palette self", "palette none"}));
  // FromHandle makes a temporary object where the map has none; FromHandlePermanent just looks,
  // and still finds nothing afterwards. DeleteTempMap ends t's use.
  CWnd *t = CWnd::FromHandle(other);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->m_hWnd, other);
  EXPECT_EQ(CWnd::FromHandlePermanent(other), nullptr);
  CWnd::DeleteTempMap();
  DestroyWindow(other);
  w.UnsubclassWindow();
}

TEST_F(Windows, APaintContextValidatesWhatItPaintedAndABrushGoesWithItsObject) {
  Derived w;
  ASSERT_TRUE(w.SubclassWindow(host));
  // Marks the whole client area for painting. GetUpdateRect reports the area without validating
  // it, so it can be asked before and after the paint context.
  InvalidateRect(host, nullptr, TRUE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(host, &update, FALSE));
  {
    // The context begins painting when made and ends it when destroyed, so the block must close
    // before the update area is checked again.
    CPaintDC dc(&w);
    EXPECT_NE(dc.m_hDC, 0);
  }
  EXPECT_FALSE(GetUpdateRect(host, &update, FALSE));
  CBrush brush;
  EXPECT_TRUE(brush.CreateSolidBrush(RGB(1, 2, 3)));
  // A brush object holds one brush at a time: a second creation fails until DeleteObject, and a
  // second DeleteObject finds nothing to delete.
  EXPECT_FALSE(brush.CreateSolidBrush(RGB(1, 2, 3)));
  EXPECT_TRUE(brush.DeleteObject());
  EXPECT_FALSE(brush.DeleteObject());
  w.UnsubclassWindow();
}

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("test") {}
};

TEST(AppObject, TheLibrarysApplicationIsTheOneMadeLast) {
  // Holds only while no other CWinApp lives in the test program, a global one included.
  EXPECT_EQ(AfxGetApp(), nullptr);
  {
    TestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(AfxGetApp()->m_pszAppName, "test");
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
  int x = 0;
  EXPECT_TRUE(AfxIsValidAddress(&x, sizeof x));
  EXPECT_FALSE(AfxIsValidAddress(nullptr, 1));
  // Eight bytes from two below the highest address would run past the end of the address space, so
  // the end wraps round to a low address.
  EXPECT_FALSE(AfxIsValidAddress(reinterpret_cast<void *>(~uintptr_t{0} - 2), 8, FALSE));
}

}  // namespace
