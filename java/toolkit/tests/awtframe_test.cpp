// Frames and applet frames: cursors by Java number, menu bars, and frames
// inside a page that the shell's record describes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "awtwindow.h"
#include "awtwindow_fixture.h"
#include "beanvm16/jvcallin.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/menu.h"

using namespace tw;

namespace {

// Every test starts with the toolkit created, the dispatcher running and an empty log, as the last
// call throws away what was logged before. The ASSERT in SetUp keeps a test body from running when
// creation failed.
struct Frames : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(tk::CreationResult(), 0);
    tk::StartDispatcher();
    tk::TakeLog();
  }
  ScreenOnFailure screen;
};

// Screen coordinates, as the harness's pointer functions take them. A client area from 20 to 320
// gives 170; the casts are there because POINT holds 16-bit values.
POINT middleOf(HWND window) {
  const RECT r = ClientRectOnScreen(window);
  return {static_cast<INT16>((r.left + r.right) / 2), static_cast<INT16>((r.top + r.bottom) / 2)};
}

// Takes the record's address as a plain number, so that a test can also pass one that no page
// owns.
HObject *appletFrame(HObject *applet, int32 address, int width, int height) {
  return tk::CallStatic("tw/Windows", "appletFrame",
                        "(Lcorvane/applet/AppletPeer;III)Lcorvane/applet/EmbeddedAppletFrame;", applet, address,
                        width, height);
}

HObject *appletFrame(HObject *applet, const Page &page, int width, int height) {
  return appletFrame(applet, page.address(), width, height);
}

HObject *newApplet() { return tk::CallStatic("tk/Applet", "make", "()Lcorvane/applet/AppletPeer;"); }

// The menus' side as the frame sees it: one bar, its menu, the commands
// it was handed.
HMENU g_barMenu = 0;
// Only the address matters: it stands as a non-null bar pointer that the fakes never read through.
int g_barToken = 0;
std::string g_commands;
NativeMenuBar *fakeBarOfPeer(HObject *peer) {
  return peer != nullptr ? reinterpret_cast<NativeMenuBar *>(&g_barToken) : nullptr;
}
HMENU fakeBarMenu(NativeMenuBar *) { return g_barMenu; }
int16 fakeCommand(NativeMenuBar *, UINT id) {
  // Ids are appended in order of arrival, each with a trailing space, so the string shows order
  // and count at once.
  g_commands += std::to_string(id) + " ";
  return 1;
}
const AwtFrameMenuHooks kFakeMenus = {fakeBarOfPeer, fakeBarMenu, fakeCommand};

int32 pendingOf(HObject *applet) { return execute_java_dynamic_method(tk::Env(), applet, "pendingCount", "()I"); }

}  // namespace

TEST_F(Frames, EachCursorNumberShowsItsSystemCursorOverTheClientArea) {
  HObject *frame = Frame("cursors", 20, 20, 300, 200);
  tk::Settle();
  const POINT inside = middleOf(WindowOf(frame));
  // Opposite resize directions share one cursor: 4 with 7, 5 with 6, 8 with 9 and 10 with 11.
  // Numbers outside 0 to 13 fall back to ARROW. The last row returns to 12 so that the caption
  // check after the loop starts from a cursor that is not the default.
  struct Case {
    int32 type;
    const char *cursor;
  } cases[] = {{0, "ARROW"},     {1, "CROSS"},     {2, "IBEAM"},     {3, "WAIT"},      {4, "SIZENESW"},
               {5, "SIZENWSE"},  {6, "SIZENWSE"},  {7, "SIZENESW"},  {8, "SIZENS"},    {9, "SIZENS"},
               {10, "SIZEWE"},   {11, "SIZEWE"},   {12, "UPARROW"},  {13, "SIZE"},     {14, "ARROW"},
               {99, "ARROW"},    {-1, "ARROW"},    {12, "UPARROW"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    tk::CallStatic("tw/Windows", "setCursor", "(Ljava/awt/Frame;I)V", frame, c.type);
    // Parks the pointer in the screen's corner, outside the frame at 20, 20, before each reading.
    w16h_Move(0, 0);
    EXPECT_STREQ(w16h_CursorAt(static_cast<INT16>(inside.x), static_cast<INT16>(inside.y)), c.cursor);
  }
  // Over the caption the frame's cursor does not count.
  const RECT outer = WindowRect(WindowOf(frame));
  EXPECT_STRNE(w16h_CursorAt(static_cast<INT16>(inside.x), static_cast<INT16>(outer.top + 5)), "UPARROW");
}

TEST_F(Frames, ACursorChangeShowsAtOnce) {
  HObject *frame = Frame("now", 20, 20, 300, 200);
  tk::Settle();
  tk::CallStatic("tw/Windows", "setCursor", "(Ljava/awt/Frame;I)V", frame, 3);
  // Neither a pointer move nor a Settle comes in between, so the call itself has to change the
  // cursor.
  EXPECT_STREQ(w16_CursorName(GetCursor()), "WAIT");
}

TEST_F(Frames, AFrameWithoutAMenuBarIgnoresMenuCommandsAndAcceptsNone) {
  HObject *frame = Frame("menus", 20, 20, 300, 200);
  tk::Settle();
  HWND window = WindowOf(frame);
  execute_java_dynamic_method(tk::Env(), PeerOf(frame), "setMenuBar", "(Ljava/lang/Object;)V", nullptr);
  EXPECT_EQ(GetMenu(window), 0);
  // With no bar attached the command has no receiver: nothing may reach the log and the window
  // must live on.
  SendMessage(window, WM_COMMAND, 7, 0);
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "");
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(Frames, AMenuBarIsAttachedAndGetsTheFramesMenuCommandsUntilRemoved) {
  HObject *frame = Frame("menus", 20, 20, 300, 200);
  tk::Settle();
  HWND window = WindowOf(frame);
  const RECT before = ClientRectOnScreen(window);
  g_barMenu = CreateMenu();
  AppendMenu(g_barMenu, MF_STRING, 5, "&File");
  // The hooks go in before setMenuBar, which finds the bar and its menu through them.
  SetFrameMenuHooks(&kFakeMenus);
  // Any Java object will do as the bar's peer, since fakeBarOfPeer only asks whether it is null.
  HObject *barPeer = tk::New("java/lang/Object", "()");
  execute_java_dynamic_method(tk::Env(), PeerOf(frame), "setMenuBar", "(Ljava/lang/Object;)V", barPeer);
  EXPECT_EQ(GetMenu(window), g_barMenu);
  EXPECT_GT(ClientRectOnScreen(window).top, before.top) << "the bar takes room from the client area";
  SendMessage(window, WM_COMMAND, 5, 0);
  // An id above 32767 has to arrive unsigned; passed through a signed 16-bit value it would turn
  // into -32627.
  SendMessage(window, WM_COMMAND, 32909, 0);
  EXPECT_EQ(g_commands, "5 32909 ");
  execute_java_dynamic_method(tk::Env(), PeerOf(frame), "setMenuBar", "(Ljava/lang/Object;)V", nullptr);
  EXPECT_EQ(GetMenu(window), 0);
  SendMessage(window, WM_COMMAND, 5, 0);
  // The unchanged text shows that the command sent after removal was not handed to the bar.
  EXPECT_EQ(g_commands, "5 32909 ");
  // The bar is already detached here, so the menu belongs to no window and the test has to destroy
  // it itself.
  SetFrameMenuHooks(nullptr);
  DestroyMenu(g_barMenu);
}

// The toolkit's request path: code 262 carries a cursor type for a frame.
TEST_F(Frames, ACursorRequestSetsTheFramesCursor) {
  HObject *frame = Frame("asked", 20, 20, 300, 200);
  tk::Settle();
  // Layout in bytes: the object pointer at 0 (four bytes, so pointers must be 32 bits wide), the
  // code at 4 and the cursor type at 6. The type is not aligned to four, hence memcpy and not a
  // struct.
  uint8 record[10] = {};
  NativeObject *object = NativePeerOf(PeerOf(frame));
  const int16 code = 262;
  const int32 type = 1;
  std::memcpy(record, &object, 4);
  std::memcpy(record + 4, &code, 2);
  std::memcpy(record + 6, &type, 4);
  EXPECT_EQ(object->request(record), 1);
  const POINT inside = middleOf(WindowOf(frame));
  EXPECT_STREQ(w16h_CursorAt(static_cast<INT16>(inside.x), static_cast<INT16>(inside.y)), "CROSS");
}

TEST_F(Frames, AnAppletFrameIsMadeAndShownOnlyWhileThePageIsReady) {
  struct Case {
    int16 state;
    bool made;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {-1, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.state);
    Page page(c.state, 10, 10, 400, 300);
    // Counted after the page exists, so the page's own window is not mistaken for the frame's.
    const UINT windows = w16h_LiveWindows();
    HObject *frame = appletFrame(newApplet(), page, 200, 100);
    tk::Settle();
    EXPECT_EQ(NativePeerOf(PeerOf(frame)) != nullptr, c.made);
    EXPECT_EQ(w16h_LiveWindows(), windows + (c.made ? 1 : 0));
    // A refused frame has no native window, so the remaining checks apply to states 1 and 2 only.
    if (!c.made) continue;
    HWND window = WindowOf(frame);
    EXPECT_EQ(GetParent(window), page.window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY);
    // Once the page stops being ready, show and hide do nothing.
    page.info->state = 0;
    tk::CallStatic("tw/Windows", "hide", "(Ljava/awt/Component;)V", frame);
    EXPECT_TRUE(IsWindowVisible(window));
    // With the state restored, the same hide that was ignored above takes effect, which pins the
    // refusal on the state alone.
    page.info->state = c.state;
    tk::CallStatic("tw/Windows", "show", "(Ljava/awt/Component;)V", frame);
    EXPECT_TRUE(IsWindowVisible(window));
    tk::CallStatic("tw/Windows", "hide", "(Ljava/awt/Component;)V", frame);
    EXPECT_FALSE(IsWindowVisible(window));
    // The frame goes while its parent still exists, since the page leaves scope at the end of the
    // round.
    tk::CallStatic("tw/Windows", "dispose", "(Ljava/awt/Window;)V", frame);
  }
}

// A frame whose field names no record the shell handed over (Java code
// can put any number there) is a frame of its own: nothing is read at the
// address.
TEST_F(Frames, AnAppletFrameWithAnUnknownRecordIsAFrameOfItsOwn) {
  Page page(2, 10, 10, 400, 300);
  // The copy has the same contents as a valid, ready record. Only its address is unknown, so the
  // frame code must decide by address and not by what it finds there.
  AwtEmbeddedFrameInfo stray = *page.info;
  for (int32 address : {0, 12345, static_cast<int32>(reinterpret_cast<uintptr_t>(&stray))}) {
    SCOPED_TRACE(address);
    HObject *frame = appletFrame(newApplet(), address, 200, 100);
    tk::Settle();
    HWND window = WindowOf(frame);
    ASSERT_NE(window, 0);
    // No parent plus a caption marks an ordinary top-level frame.
    EXPECT_EQ(GetParent(window), 0);
    EXPECT_TRUE(GetWindowLong(window, GWL_STYLE) & WS_CAPTION);
  }
}

TEST_F(Frames, AnAppletFrameFillsThePageFromItsCornerWhateverThePlace) {
  Page page(2, 10, 10, 400, 300);
  HObject *frame = appletFrame(newApplet(), page, 120, 90);
  tk::Settle();
  HWND window = WindowOf(frame);
  ASSERT_NE(window, 0);
  // Of the four numbers only the size is honoured: the frame becomes 200 by 100, but stays at the
  // corner of the page's client area and does not move to 30, 40.
  tk::CallStatic("tw/Windows", "reshape", "(Ljava/awt/Component;IIII)V", frame, 30, 40, 200, 100);
  const RECT place = WindowRect(window), page_client = ClientRectOnScreen(page.window);
  EXPECT_EQ(place.left, page_client.left);
  EXPECT_EQ(place.top, page_client.top);
  EXPECT_EQ(place.right - place.left, 200);
  EXPECT_EQ(place.bottom - place.top, 100);
  // setResizable leaves a child's style alone.
  const LONG style = GetWindowLong(window, GWL_STYLE);
  tk::CallStatic("tw/Windows", "setResizable", "(Ljava/awt/Component;Z)V", frame, 1);
  EXPECT_EQ(GetWindowLong(window, GWL_STYLE), style);
}

TEST_F(Frames, AnAppletFramesEventsGoToTheAppletWhileAFramesGoToTheQueue) {
  Page page(2, 10, 10, 400, 300);
  HObject *applet = newApplet();
  HObject *inPage = appletFrame(applet, page, 200, 100);
  HObject *frame = Frame("own", 420, 10, 200, 150);
  tk::Settle();
  const int32 before = pendingOf(applet);
  const POINT a = middleOf(WindowOf(inPage));
  w16h_Click(static_cast<INT16>(a.x), static_cast<INT16>(a.y), MK_LBUTTON);
  tk::Settle();
  // Compared with "at least", so events beyond the press and the release do not fail the test.
  EXPECT_GE(pendingOf(applet), before + 2) << "the press and the release wait for the applet";
  const int32 held = pendingOf(applet);
  // Closing the separate frame must show up in the log and leave the applet's count as it was, so
  // the two routes do not mix.
  SendMessage(WindowOf(frame), WM_CLOSE, 0, 0);
  tk::Settle();
  EXPECT_EQ(tk::TakeLog(), "destroy own\n");
  EXPECT_EQ(pendingOf(applet), held);
}

TEST_F(Frames, AnAppletsModalDialogDisablesTheBrowserWindowUntilHidden) {
  Page page(2, 10, 10, 400, 300);
  HObject *applet = newApplet();
  HObject *inPage = appletFrame(applet, page, 200, 100);
  HObject *box = tk::CallStatic("tw/Windows", "dialog", "(Ljava/awt/Frame;Ljava/lang/String;ZIIII)Ljava/awt/Dialog;",
                                inPage, JavaText("ask"), 1, 50, 50, 200, 100);
  tk::Settle();
  ASSERT_NE(WindowOf(box), 0);
  // The browser window is disabled by a call of its own, before the dialog is shown; hiding the
  // dialog is what enables it again.
  tk::CallStatic("tw/Windows", "disableBrowser", "(Ljava/awt/Dialog;)V", box);
  EXPECT_FALSE(IsWindowEnabled(page.window));
  // This variant returns without waiting for the dialog to close; otherwise the test could not go
  // on to hide it.
  tk::CallStatic("tw/Windows", "showModalNoWait", "(Ljava/awt/Dialog;)V", box);
  tk::CallStatic("tw/Windows", "hideModal", "(Ljava/awt/Dialog;)V", box);
  EXPECT_TRUE(IsWindowEnabled(page.window));
  // A dialog outside any applet has no browser window to disable.
  HObject *frame = Frame("plain", 420, 10, 200, 150);
  HObject *plain = tk::CallStatic("tw/Windows", "dialog",
                                  "(Ljava/awt/Frame;Ljava/lang/String;ZIIII)Ljava/awt/Dialog;", frame,
                                  JavaText("plain"), 1, 450, 50, 150, 100);
  // The dialog's owner is in no page, so the call must leave both the page's window and the owner
  // enabled.
  tk::CallStatic("tw/Windows", "disableBrowser", "(Ljava/awt/Dialog;)V", plain);
  EXPECT_TRUE(IsWindowEnabled(page.window));
  EXPECT_TRUE(IsWindowEnabled(WindowOf(frame)));
}
