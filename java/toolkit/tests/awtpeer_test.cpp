// The component peer base and the child windows: canvases in a host
// window, driven by injected input on the driven clock, their events read
// from the log of what the Java components were posted.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "awt_fixture.h"
#include "awtintl.h"
#include "awtobject.h"
#include "awtpeer.h"
#include "beanui16/awtevent.h"
#include "beanui16/awtlib.h"
#include "beanui16/awtpeer.h"
#include "beanui16/awttoolkit.h"
#include "basert16/prtime.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvnative.h"
#include "beanvm16/jvstring.h"
#include "win16/gdidraw.h"
#include "win16/harness.h"
#include "win16/paint.h"

using namespace tk;

namespace {

// The host's corner on the screen. Expected window rectangles are this plus the component's
// position, such as 100 + 10 = 110.
constexpr int32 kHostX = 100, kHostY = 100;

// The log with every "t=NUMBER" written "t=*".
std::string withoutTimes(std::string log) {
  // The search goes on 3 characters further, just past the "t=*" it has written, so a replaced
  // time is not found again. "down a t=5000 5 6" becomes "down a t=* 5 6", which lets a test
  // compare whole lines whatever the clock says.
  for (size_t at = log.find("t="); at != std::string::npos; at = log.find("t=", at + 3)) {
    size_t end = at + 2;
    while (end < log.size() && log[end] != ' ' && log[end] != '\n') ++end;
    log.replace(at + 2, end - at - 2, "*");
  }
  return log;
}

// The lines of the log that start with one of the words.
std::string linesStarting(const std::string &log, const std::vector<std::string> &words) {
  // A word has to be followed by a space to match, so "key" does not pick up the "keyup" lines.
  // The kept lines stay in the order of the log, not in the order of the words, which is what lets
  // the tests check the sequence of events.
  std::istringstream in(log);
  std::string line, kept;
  while (std::getline(in, line))
    for (const std::string &w : words)
      if (line.compare(0, w.size() + 1, w + " ") == 0) {
        kept += line + "\n";
        break;
      }
  return kept;
}

// The time in a log line ("... t=NUMBER ...").
int64 timeOf(const std::string &line) {
  // Reads the first time in the text and stops at the first character that is no digit. To get the
  // time of a second line, the caller cuts the first line off. Without a time the answer is -1.
  const size_t at = line.find("t=");
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + 2));
}

// Calls a Java method by name and signature with the arguments that follow. An exception fails the
// test but does not stop it, and it is cleared so that it is not still pending at the next call
// into Java.
void call(HObject *object, const char *method, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  do_execute_java_method_vararg(Env(), object, method, signature, nullptr, PR_FALSE, args, nullptr, PR_FALSE);
  va_end(args);
  if (exceptionOccurred(Env())) {
    ADD_FAILURE() << method << " threw " << PendingClass(Env());
    exceptionClear(Env());
  }
}

// Reads the peer from the component's own field. A test that needs the Java peer after
// removeNotify fetches it beforehand.
HObject *javaPeerOf(HObject *component) { return JavaFields<JavaComponentFields>(component)->peer; }

// What tk.LogCanvas's handleEvent answers and how it changes key events.
void configureCanvases(bool consume, int32 key, int32 modifiers) {
  // The settings are static in the Java class and outlast a test, so startScene puts them back to
  // "not consumed, nothing changed". A key or modifiers of -1 leaves that part of the event as it
  // is. The bool is widened because it travels as a 32-bit argument.
  CallStatic("tk/LogCanvas", "configure", "(ZII)V", static_cast<int32>(consume), key, modifiers);
}

// A canvas added, painted and shown, the log empty again.
HObject *addSettled(const Host &host, const char *tag, int32 x, int32 y, int32 width, int32 height) {
  HObject *canvas = AddCanvas(host, tag, x, y, width, height);
  // The first expose has to be delivered before the log is emptied, or it would turn up among the
  // events the test is about.
  Settle();
  TakeLog();
  return canvas;
}

// A scene: the dispatcher running, one host, the log empty, the clock well
// past any earlier click.
Host startScene() {
  StartDispatcher();
  // Undoes what an earlier test configured; the setting belongs to the class and not to one
  // canvas.
  configureCanvases(false, -1, -1);
  Host host = MakeHost(kHostX, kHostY, 300, 200);
  Settle();
  w16h_Advance(5000);
  TakeLog();
  return host;
}

// The screen point of a client point of a component's window.
POINT screenPoint(HObject *component, INT16 x, INT16 y) {
  // Goes through the component's own window, so the result holds wherever the host puts it. For a
  // canvas at 10, 10 in the host at 100, 100, the client point 20, 21 becomes 130, 131.
  POINT p = {x, y};
  ClientToScreen(WindowOf(component), &p);
  return p;
}

void clickAt(HObject *component, INT16 x, INT16 y, UINT button) {
  const POINT p = screenPoint(component, x, y);
  w16h_Click(p.x, p.y, button);
}

// What the original procedure of a recording child saw: "MESSAGE:WPARAM".
std::vector<std::string> g_seen;
constexpr UINT kPrivateMessage = WM_USER + 5;
// A value that differs from the 0 expected of the other messages that reach the window, so the
// test can tell that the answer came from this procedure and was passed back unchanged.
constexpr LRESULT kPrivateAnswer = 77;

// Records just the messages the tests ask about, so that painting and the like do not disturb
// comparisons with the exact list. Recording does not consume a message: all but the private one
// still go on to DefWindowProc.
LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR: case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: case WM_ERASEBKGND: case WM_SETCURSOR: case WM_SETFONT: case kPrivateMessage:
      g_seen.push_back(std::to_string(message) + ":" + std::to_string(wParam));
      break;
    default:
      break;
  }
  return message == kPrivateMessage ? kPrivateAnswer : DefWindowProc(hwnd, message, wParam, lParam);
}

// Filled by the three overrides of RecordingChildPeer. Each line names the peer's own window
// first, so a test sees which peer a control message was routed to and not just that it arrived.
std::vector<std::string> g_routed;

// A child peer over a window of a class of its own, whose procedure
// records what reaches it.
class RecordingChildPeer : public NativeChildPeer {
 public:
  explicit RecordingChildPeer(HObject *javaPeer) : NativeChildPeer(javaPeer) {
    // White, set in the constructor and so in place before createWindow makes the window.
    background = GetCachedBrush(JavaColourReference(0xFFFFFF));
  }
  // The static flag registers the class once for all peers of this type. If registering fails the
  // flag stays false and the next call tries again; the name is returned in either case.
  const char *className() override {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc = {};
      wc.lpfnWndProc = recordingProc;
      wc.hInstance = moduleInstance();
      wc.lpszClassName = "PeerTestRecording";
      registered = RegisterClass(&wc) != 0;
    }
    return "PeerTestRecording";
  }
  DWORD windowStyle() override { return WS_CHILD | WS_VISIBLE; }
  // What the routing of control messages reaches.
  int16 onControlCommand(UINT notification, UINT id) override {
    g_routed.push_back("command " + std::to_string(window) + " " + std::to_string(notification) + " " +
                       std::to_string(id));
    return 1;
  }
  int16 onMenuCommand(UINT id) override {
    g_routed.push_back("menu " + std::to_string(window) + " " + std::to_string(id));
    return 1;
  }
  // The position is signed: a scroll to -7 has to be recorded as -7 and not as a large unsigned
  // number.
  int16 onScroll(UINT code, int16 position) override {
    g_routed.push_back("scroll " + std::to_string(window) + " " + std::to_string(code) + " " +
                       std::to_string(position));
    return 1;
  }
};

// A tk.LogCanvas whose peer (a tk.HostPeer) has a recording child as its
// native half, in the host.
HObject *addRecordingChild(const Host &host, const char *tag) {
  // The place is fixed, so two recording children in one host lie on top of each other. That does
  // no harm to tests that send messages to the window directly, but injected mouse input could not
  // tell them apart.
  HObject *canvas = New("tk/LogCanvas", "(Ljava/lang/String;IIIILjava/awt/Color;)", Text(tag), 150, 20, 60, 40,
                        nullptr);
  HObject *javaPeer = New("tk/HostPeer", "(Ljava/awt/Component;)", canvas);
  // The native half is tied to the Java peer first and gets its window second. The component's
  // peer field is filled in last and by hand, because this peer is not made by the component
  // itself; javaPeerOf and the Java calls that go on to the peer depend on that field.
  auto *peer = new RecordingChildPeer(javaPeer);
  peer->createWindow(host.window);
  JavaFields<JavaComponentFields>(canvas)->peer = javaPeer;
  return canvas;
}

}  // namespace

TEST(PeerBase, EveryFieldTheNativesReadIsWhereTheClassesHaveIt) {
  JavaToolkit();
  EXPECT_TRUE(CheckPeerFieldOffsets(Env()));
  EXPECT_EQ(PendingClass(Env()), "");
  // A row that does not match its class fails loudly, naming the field.
  const AwtFieldOffset moved[] = {{"java/awt/Event", "key", "I", 24}};
  EXPECT_FALSE(CheckFieldOffsets(Env(), moved, 1));
  EXPECT_EQ(PendingClass(Env()), "java/lang/InternalError");
  // The expected exception is cleared, or it would still be pending when the next test calls into
  // Java.
  exceptionClear(Env());
}

TEST(PeerBase, JavaColoursBecomePaletteRelativeReferencesRedInTheLowByte) {
  // The top byte 0x02 marks a palette-relative colour, and red and blue change places: 0x123456
  // has red 12, green 34 and blue 56 and becomes 0x02563412. In the last row the top byte 7F of
  // the Java value is dropped and does not mix with the 0x02.
  const struct {
    int32 rgb;
    COLORREF reference;
  } cases[] = {{0x123456, 0x02563412}, {0x000000, 0x02000000}, {0xFFFFFF, 0x02FFFFFF},
               {0xFF0000, 0x020000FF}, {0x0000FF, 0x02FF0000}, {0x7F00FF80, 0x0280FF00}};
  for (const auto &c : cases) EXPECT_EQ(JavaColourReference(c.rgb), c.reference) << std::hex << c.rgb;
}

TEST(ChildWindows, ACanvasGetsASubclassedChildWindowOfTheToolkitsClass) {
  Host host = startScene();
  HObject *canvas = AddCanvas(host, "a", 10, 20, 50, 40);
  NativePeer *peer = PeerOf(canvas);
  ASSERT_NE(peer, nullptr);
  const HWND window = WindowOf(canvas);
  ASSERT_NE(window, 0);
  char name[32];
  GetClassName(window, name, sizeof name);
  EXPECT_STREQ(name, "AwtChildClass");
  EXPECT_EQ(GetParent(window), host.window);
  // The whole style is compared, so a bit too many fails as well as a missing one.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)),
            WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE);
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, kHostX + 10);
  EXPECT_EQ(r.top, kHostY + 20);
  EXPECT_EQ(r.right - r.left, 50);
  EXPECT_EQ(r.bottom - r.top, 40);
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(g_libraryInstance, "AwtChildClass", &wc));
  EXPECT_EQ(wc.style, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
  EXPECT_EQ(wc.hbrBackground, GetStockObject(GRAY_BRUSH));
  // The peer's address in two 16-bit halves, found again from the window.
  const auto address = static_cast<uint32>(reinterpret_cast<uintptr_t>(peer));
  EXPECT_EQ(GetProp(window, "ThisPtr"), address >> 16);
  EXPECT_EQ(GetProp(window, "ThisLow"), address & 0xFFFF);
  EXPECT_NE(GlobalFindAtom("ThisPtr"), 0);
  EXPECT_NE(GlobalFindAtom("ThisLow"), 0);
  EXPECT_EQ(GetPeer(window), peer);
  EXPECT_EQ(GetPeer(0), nullptr);
  EXPECT_EQ(GetPeer(AwtDispatchWindow()), nullptr) << "a window without the properties";
  // The window's procedure is read from the window itself and not from its class, since
  // subclassing replaces it for the one window.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLong(window, GWL_WNDPROC)), PeerSubclassProc);
  // No message is being handled at this point, so the peer has no current one.
  EXPECT_EQ(static_cast<NativeChildPeer *>(peer)->currentMessage(), nullptr);
}

TEST(ChildWindows, ACanvasFillsItsBackgroundBeforeItPostsTheExpose) {
  // The Java handler reads the screen: the fill is there when it runs.
  const struct {
    const char *what;
    int32 background;  // -1: none
    const char *pixel;
  } cases[] = {{"no background: light grey", -1, "c0c0c0"}, {"its own colour", 0xFF0000, "ff0000"}};
  Host host = startScene();
  for (const auto &c : cases) {
    HObject *canvas = AddCanvas(host, "a", 10, 20, 50, 40, c.background);
    Settle();
    EXPECT_EQ(TakeLog(), std::string("expose a 0 0 50 40 pixel=") + c.pixel + "\n") << c.what;
    // Black over it, then a paint of a part.
    const HWND window = WindowOf(canvas);
    HDC dc = GetDC(window);
    // Black shows where the next paint fills and where it does not. The rectangle is invalidated
    // without erasing, so the background seen by the Java handler has to come from the handling of
    // the paint itself.
    RECT all = {0, 0, 50, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
    // A RECT excludes its right and bottom edges: 5, 6, 25, 16 is reported to Java as position 5,
    // 6 and size 25 - 5 = 20 by 16 - 6 = 10.
    RECT part = {5, 6, 25, 16};
    InvalidateRect(window, &part, FALSE);
    Settle();
    EXPECT_EQ(TakeLog(), std::string("expose a 5 6 20 10 pixel=") + c.pixel + "\n") << c.what;
    // The point 30, 30 lies in the window but outside the invalid part, so it has to be black
    // still.
    EXPECT_EQ(w16h_WindowPixel(window, 30, 30), 0x000000u) << c.what << ": filled outside the update";
    // Takes the canvas away so that the next case can put its own at the same place, with nothing
    // over it.
    call(canvas, "removeNotify", "()V");
  }
}

TEST(ChildWindows, AMouseDownTakesTheFocusBeforeItIsPosted) {
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  HObject *b = AddCanvas(host, "b", 100, 10, 50, 50);
  Settle();
  TakeLog();
  clickAt(a, 5, 6, W16_BUTTON_LEFT);
  Settle();
  EXPECT_EQ(GetFocus(), WindowOf(a));
  // The click also moves the mouse, so the log is cut down to the focus and button lines. Their
  // order is the point of the test: the focus arrives before the press.
  EXPECT_EQ(withoutTimes(linesStarting(TakeLog(), {"gotfocus", "lostfocus", "down", "up"})),
            "gotfocus a t=* 0 0 key=0 mods=0 clicks=0\n"
            "down a t=* 5 6 key=0 mods=0 clicks=1\n"
            "up a t=* 5 6 key=0 mods=0 clicks=1\n");
  w16h_Advance(1000);
  clickAt(b, 7, 8, W16_BUTTON_LEFT);
  Settle();
  EXPECT_EQ(withoutTimes(linesStarting(TakeLog(), {"gotfocus", "lostfocus", "down"})),
            "lostfocus a t=* 0 0 key=0 mods=0 clicks=0\n"
            "gotfocus b t=* 0 0 key=0 mods=0 clicks=0\n"
            "down b t=* 7 8 key=0 mods=0 clicks=1\n");
  EXPECT_EQ(GetCapture(), 0) << "the button's release let the capture go";
}

TEST(ChildWindows, MouseEventsCarryTheJavaModifiers) {
  // The modifiers are bits that add up: Shift 1, Control 2, Meta 4, Alt 8. Shift with the right
  // button is 1 + 4 = 5. The middle button and the Alt key both give 8, so Java cannot tell these
  // two by the modifiers.
  const struct {
    const char *what;
    UINT key;  // held while the button is pressed (0: none)
    UINT button;
    int32 modifiers;
  } cases[] = {
      {"plain", 0, W16_BUTTON_LEFT, 0},
      {"Shift", VK_SHIFT, W16_BUTTON_LEFT, 1},
      {"Control", VK_CONTROL, W16_BUTTON_LEFT, 2},
      {"the right button: Meta", 0, W16_BUTTON_RIGHT, 4},
      {"the middle button: Alt", 0, W16_BUTTON_MIDDLE, 8},
      {"Alt", VK_MENU, W16_BUTTON_LEFT, 8},
      {"Shift and the right button", VK_SHIFT, W16_BUTTON_RIGHT, 5},
  };
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  Settle();
  for (const auto &c : cases) {
    TakeLog();
    // The key is held across the whole click, and Settle runs before it is let go, so the press is
    // handled while the key is down.
    if (c.key != 0) w16h_KeyDown(c.key, FALSE);
    clickAt(a, 20, 30, c.button);
    Settle();
    if (c.key != 0) w16h_KeyUp(c.key, FALSE);
    EXPECT_EQ(withoutTimes(linesStarting(TakeLog(), {"down"})),
              "down a t=* 20 30 key=0 mods=" + std::to_string(c.modifiers) + " clicks=1\n")
        << c.what;
    // Long enough for the next press to count as a first click. Without it, the presses at the
    // same point would go on counting 2, 3 and so on.
    w16h_Advance(1000);
  }
}

TEST(ChildWindows, ClickCountsGrowWithinTheDoubleClickTimeAndStartAgainAfterIt) {
  Host host = startScene();
  HObject *a = addSettled(host, "a", 10, 10, 50, 50);
  // The pause before each press, and the count it posts.
  const struct {
    DWORD pause;
    int32 clicks;
  } presses[] = {{0, 1}, {100, 2}, {100, 3}, {GetDoubleClickTime() + 1u, 1}, {GetDoubleClickTime(), 2}};
  std::string expected;
  for (const auto &p : presses) {
    w16h_Advance(p.pause);
    clickAt(a, 20, 30, W16_BUTTON_LEFT);
    // The press is delivered without settling the scene, because the exact pause between two
    // presses is what is tested here.
    DeliverInput();
    expected += "down a t=* 20 30 key=0 mods=0 clicks=" + std::to_string(p.clicks) + "\n";
  }
  Settle();
  // A double click is no event of its own: its press is the second down.
  EXPECT_EQ(withoutTimes(linesStarting(TakeLog(), {"down"})), expected);
}

TEST(ChildWindows, KeysPostTheirJavaCodes) {
  // A row's text is the whole log and not a selection from it, so an extra event fails the case
  // too. The row with Shift therefore also shows that pressing and releasing Shift posts nothing
  // of its own. The letter's virtual key is 65 in both letter rows; the posted code is that of the
  // character, 97 without Shift and 65 with it.
  const struct {
    const char *what;
    UINT vk;
    BOOL extended;
    bool shift;
    const char *log;
  } cases[] = {
      {"F12: an action key", VK_F12, FALSE, false,
       "action a t=* 0 0 key=1019 mods=0 clicks=0\nactionup a t=* 0 0 key=1019 mods=0 clicks=0\n"},
      {"F1", VK_F1, FALSE, false,
       "action a t=* 0 0 key=1008 mods=0 clicks=0\nactionup a t=* 0 0 key=1008 mods=0 clicks=0\n"},
      {"Home", VK_HOME, TRUE, false,
       "action a t=* 0 0 key=1000 mods=0 clicks=0\nactionup a t=* 0 0 key=1000 mods=0 clicks=0\n"},
      {"Right", VK_RIGHT, TRUE, false,
       "action a t=* 0 0 key=1007 mods=0 clicks=0\nactionup a t=* 0 0 key=1007 mods=0 clicks=0\n"},
      {"Enter: 10, its character 13 not posted", VK_RETURN, FALSE, false,
       "key a t=* 0 0 key=10 mods=0 clicks=0\nkeyup a t=* 0 0 key=10 mods=0 clicks=0\n"},
      {"Delete", VK_DELETE, TRUE, false,
       "key a t=* 0 0 key=127 mods=0 clicks=0\nkeyup a t=* 0 0 key=127 mods=0 clicks=0\n"},
      {"a letter: its character, and again on release", 'A', FALSE, false,
       "key a t=* 0 0 key=97 mods=0 clicks=0\nkeyup a t=* 0 0 key=97 mods=0 clicks=0\n"},
      {"a letter with Shift", 'A', FALSE, true,
       "key a t=* 0 0 key=65 mods=1 clicks=0\nkeyup a t=* 0 0 key=65 mods=1 clicks=0\n"},
      {"Alt alone: nothing", VK_MENU, FALSE, false, ""},
  };
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  Settle();
  // Injected keys go to the window with the focus. The focus event this causes is thrown away by
  // the first TakeLog of the loop.
  SetFocus(WindowOf(a));
  Settle();
  for (const auto &c : cases) {
    TakeLog();
    if (c.shift) w16h_KeyDown(VK_SHIFT, FALSE);
    w16h_Key(c.vk, c.extended);
    if (c.shift) w16h_KeyUp(VK_SHIFT, FALSE);
    Settle();
    EXPECT_EQ(withoutTimes(TakeLog()), c.log) << c.what;
  }
}

TEST(ChildWindows, ATypedCharacterReachesTheWindowOnlyWhenJavaGivesItBack) {
  // A character is withheld from the window until Java has answered. In the row with Shift, Java
  // leaves the key alone and sets modifiers to 1, and the window gets "A" in place of "a": the
  // character is worked out again from the changed event. Enter is the exception and arrives even
  // when Java consumes it.
  const struct {
    const char *what;
    bool consume;
    int32 key, modifiers;  // what Java makes of the event (-1: unchanged)
    UINT vk;
    const char *reaches;  // the characters the window's own procedure got
  } cases[] = {
      {"not consumed: the character", false, -1, -1, 'A', "a"},
      {"consumed: nothing", true, -1, -1, 'A', ""},
      {"the key changed to X", false, 'X', -1, 'A', "X"},
      {"Shift added by Java: translated again", false, -1, 1, 'A', "A"},
      {"Enter goes on at once, whatever Java does", true, -1, -1, VK_RETURN, "\r"},
  };
  Host host = startScene();
  HObject *child = addRecordingChild(host, "r");
  const HWND window = WindowOf(child);
  ASSERT_NE(window, 0);
  SetFocus(window);
  Settle();
  for (const auto &c : cases) {
    configureCanvases(c.consume, c.key, c.modifiers);
    g_seen.clear();
    w16h_Key(c.vk, FALSE);
    Settle();
    std::string chars;
    // WM_CHAR is 258, so an entry looks like "258:97". The first 4 characters are the number and
    // its colon, and what follows is the character code, here "a".
    for (const std::string &seen : g_seen)
      if (seen.compare(0, 4, std::to_string(WM_CHAR) + ":") == 0) chars += static_cast<char>(std::stoi(seen.substr(4)));
    EXPECT_EQ(chars, c.reaches) << c.what;
    // The first thing recorded is the key press, ahead of the character that had to wait for Java.
    EXPECT_EQ(g_seen.front(), std::to_string(WM_KEYDOWN) + ":" + std::to_string(c.vk))
        << c.what << ": the key itself goes on at once";
  }
  // Records that are done with are kept for use again and not deleted. When no record is in use,
  // the number that exist equals the number that are free.
  EXPECT_EQ(LiveEventRecords(), FreeEventRecords()) << "a record was not given back";
}

TEST(ChildWindows, MessagesThePeerDeclinesReachTheWindowsOwnProcedure) {
  // For the three Alt rows the lParam decides. It carries the scan code in bits 16 to 23 and the
  // extended flag in bit 24: 0x00470001 is Home on the keypad, used for composing a character, and
  // 0x01470001 is the separate Home key with the same scan code. A result of 1 for erasing tells
  // Windows that the background is done.
  const struct {
    const char *what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool reaches;
    LRESULT result;
  } cases[] = {
      {"a message of no row", kPrivateMessage, 3, 0, true, kPrivateAnswer},
      {"a mouse move", WM_MOUSEMOVE, 0, MAKELONG(5, 5), true, 0},
      {"a press", WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5), true, 0},
      {"the cursor", WM_SETCURSOR, 0, MAKELONG(HTCLIENT, WM_MOUSEMOVE), true, 0},
      {"erasing: the peer's", WM_ERASEBKGND, 0, 0, false, 1},
      {"a character: withheld", WM_CHAR, 'q', 0, false, 0},
      {"Alt and keypad 5: swallowed", WM_SYSKEYDOWN, VK_NUMPAD5, 0x00000001, false, 0},
      {"Alt and Home of the keypad: swallowed", WM_SYSKEYDOWN, VK_HOME, 0x00470001, false, 0},
      {"Alt and the grey Home: a key", WM_SYSKEYDOWN, VK_HOME, 0x01470001, true, 0},
  };
  Host host = startScene();
  const HWND window = WindowOf(addRecordingChild(host, "r"));
  ASSERT_NE(window, 0);
  for (const auto &c : cases) {
    g_seen.clear();
    // SendMessage returns after the window's procedure has answered, so what was recorded and the
    // result can be checked at once, without settling.
    const LRESULT result = SendMessage(window, c.message, c.wParam, c.lParam);
    const std::string seen = std::to_string(c.message) + ":" + std::to_string(c.wParam);
    // Message and wParam both have to match the first recorded entry, so a changed wParam would
    // count as not having arrived.
    EXPECT_EQ(!g_seen.empty() && g_seen.front() == seen, c.reaches) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
  }
  // Delivers what these messages posted to Java, so that it is not left over for the next test.
  Settle();
}

TEST(ChildWindows, AControlsColoursAreItsJavaColours) {
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  call(a, "setBackground", "(Ljava/awt/Color;)V", New("java/awt/Color", "(III)", 0x12, 0x34, 0x56));
  call(a, "setForeground", "(Ljava/awt/Color;)V", New("java/awt/Color", "(I)", 0x00FF80));
  // A null colour through the native changes nothing.
  basis_awt_windows_WComponentPeer_setBackground(javaPeerOf(a), nullptr);
  basis_awt_windows_WComponentPeer_setForeground(javaPeerOf(a), nullptr);
  // A window of the toolkit's class made directly, so it has no peer. It shows that the lookup
  // goes by the peer and not by the class of the window.
  const HWND bare = CreateWindow(AWT_CHILD_CLASS, "", WS_CHILD | WS_VISIBLE, 100, 10, 20, 20, host.window, 0, 0, nullptr);
  const struct {
    const char *what;
    HWND control;
    bool java;
  } cases[] = {{"a control with a peer", WindowOf(a), true}, {"a control without one: the defaults", bare, false}};
  for (const auto &c : cases) {
    HDC dc = GetDC(host.window);
    // Two marker colours are put into the context first. If they are still there afterwards, the
    // message left the context alone.
    SetBkColor(dc, 0x010101);
    SetTextColor(dc, 0x020202);
    const LRESULT brush = SendMessage(host.window, WM_CTLCOLOR, dc, w16_PackCtlColor(c.control, CTLCOLOR_BTN));
    if (c.java) {
      // The answer to WM_CTLCOLOR is the brush Windows fills the control with. It is the object of
      // the peer's entry 1, the background; entry 0 is the text colour.
      EXPECT_EQ(brush, PeerOf(a)->getColour(1)->object) << c.what;
      EXPECT_EQ(GetBkColor(dc), 0x02563412u) << c.what;
      EXPECT_EQ(GetTextColor(dc), 0x0280FF00u) << c.what;
    } else {
      EXPECT_EQ(brush, DefWindowProc(host.window, WM_CTLCOLOR, dc, w16_PackCtlColor(c.control, CTLCOLOR_BTN)))
          << c.what;
      EXPECT_EQ(GetBkColor(dc), 0x010101u) << c.what;
      EXPECT_EQ(GetTextColor(dc), 0x020202u) << c.what;
    }
    ReleaseDC(host.window, dc);
  }
  // No peer owns this window, so the test has to destroy it.
  DestroyWindow(bare);
}

TEST(ChildWindows, TheMouseEntersAndLeavesPeerByPeer) {
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  HObject *b = AddCanvas(host, "b", 100, 10, 50, 50);
  Settle();
  TakeLog();
  // The expected exit positions are counted from the window that is left. The point 5, 6 in b is
  // 105, 16 in the host, and a starts at 10, 10, so a's exit reads 95, 6. The desktop point 600,
  // 450 less b's corner at 200, 110 gives 400, 340.
  const POINT inA = screenPoint(a, 20, 21), inB = screenPoint(b, 5, 6);
  w16h_Move(inA.x, inA.y);
  Settle();
  EXPECT_EQ(withoutTimes(linesStarting(TakeLog(), {"enter", "exit"})), "enter a t=* 20 21 key=0 mods=0 clicks=0\n");
  // The timer runs while the mouse is inside a peer. It is needed because a window gets no mouse
  // message once the cursor is over something outside the toolkit.
  EXPECT_NE(MouseExitTimer(), 0u);
  // Straight onto B: A's exit, then B's enter, at one time.
  w16h_Move(inB.x, inB.y);
  Settle();
  const std::string crossing = linesStarting(TakeLog(), {"enter", "exit"});
  EXPECT_EQ(withoutTimes(crossing),
            "exit a t=* 95 6 key=0 mods=0 clicks=0\nenter b t=* 5 6 key=0 mods=0 clicks=0\n");
  // The log text holds two lines and timeOf reads the first time, so the second call gets the text
  // after the first line's end.
  EXPECT_EQ(timeOf(crossing), timeOf(crossing.substr(crossing.find('\n') + 1)));
  // Onto the desktop: the timer posts B's exit within its period.
  const int64 left = PR_NowMS();
  w16h_Move(600, 450);
  Settle();
  const std::string leaving = linesStarting(TakeLog(), {"enter", "exit"});
  EXPECT_EQ(withoutTimes(leaving), "exit b t=* 400 340 key=0 mods=0 clicks=0\n");
  EXPECT_LE(timeOf(leaving) - left, AWT_MOUSE_EXIT_MILLIS);
  EXPECT_EQ(MouseExitTimer(), 0u);
  EXPECT_EQ(MouseInsidePeer(), nullptr);
}

TEST(ChildWindows, DestroyingTheWindowUnderTheCursorStopsTheExitTimer) {
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  Settle();
  const POINT inA = screenPoint(a, 20, 21);
  w16h_Move(inA.x, inA.y);
  Settle();
  ASSERT_NE(MouseExitTimer(), 0u);
  TakeLog();
  // The window goes while the cursor is still over it. Timer and remembered peer have to go at the
  // same moment, since the timer would otherwise work with a peer that has no window.
  call(a, "removeNotify", "()V");
  EXPECT_EQ(MouseExitTimer(), 0u);
  EXPECT_EQ(MouseInsidePeer(), nullptr);
  w16h_Move(600, 450);
  // Four periods pass, enough for a timer left running to post an exit that the last check would
  // see.
  Advance(4 * AWT_MOUSE_EXIT_MILLIS);
  EXPECT_EQ(linesStarting(TakeLog(), {"enter", "exit"}), "");
}

TEST(ChildWindows, ReshapingMovesTheWindowAndTheSizeReachesTheComponent) {
  Host host = startScene();
  HObject *a = addSettled(host, "a", 10, 10, 50, 50);
  call(a, "reshape", "(IIII)V", 30, 40, 70, 20);
  Settle();
  RECT r;
  GetWindowRect(WindowOf(a), &r);
  EXPECT_EQ(r.left, kHostX + 30);
  EXPECT_EQ(r.top, kHostY + 40);
  EXPECT_EQ(r.right - r.left, 70);
  EXPECT_EQ(r.bottom - r.top, 20);
  EXPECT_EQ(linesStarting(TakeLog(), {"resize"}), "resize a 70 20\n");
  // The peer keeps its own copy of the size, and it has to follow the window.
  EXPECT_EQ(PeerOf(a)->width, 70);
  EXPECT_EQ(PeerOf(a)->height, 20);
  // Hidden and shown again, disabled and enabled again, through Java.
  call(a, "hide", "()V");
  EXPECT_FALSE(IsWindowVisible(WindowOf(a)));
  call(a, "show", "()V");
  EXPECT_TRUE(IsWindowVisible(WindowOf(a)));
  call(a, "disable", "()V");
  EXPECT_FALSE(IsWindowEnabled(WindowOf(a)));
  call(a, "enable", "()V");
  EXPECT_TRUE(IsWindowEnabled(WindowOf(a)));
}

TEST(ChildWindows, InsideAFramedParentJavaPositionsCountFromItsOuterCorner) {
  StartDispatcher();
  // The host is made directly and not by startScene because it needs a style with a caption.
  Host host = MakeHost(kHostX, kHostY, 300, 200, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN);
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  Settle();
  // The client area starts below the caption, but Java counts from the outer corner of the host.
  // Java's y of 40 has to end up at 100 + 40 = 140 on the screen; counted from the client area it
  // would be lower by the height of the caption.
  POINT client = {0, 0};
  ClientToScreen(host.window, &client);
  ASSERT_NE(client.y, kHostY) << "the host has a caption";
  call(a, "reshape", "(IIII)V", 30, 40, 70, 20);
  RECT r;
  GetWindowRect(WindowOf(a), &r);
  EXPECT_EQ(r.left, kHostX + 30);
  EXPECT_EQ(r.top, kHostY + 40);
  EXPECT_EQ(r.right - r.left, 70);
}

TEST(ChildWindows, CloseAsksJavaAndLeavesTheWindow) {
  Host host = startScene();
  HObject *a = addSettled(host, "a", 10, 10, 50, 50);
  // DefWindowProc would destroy the window on WM_CLOSE. The window is still there afterwards, so
  // the message ended at the peer and Java decides what happens next.
  EXPECT_EQ(SendMessage(WindowOf(a), WM_CLOSE, 0, 0), 0);
  Settle();
  EXPECT_TRUE(IsWindow(WindowOf(a)));
  EXPECT_EQ(withoutTimes(TakeLog()), "201 a t=* 0 0 key=0 mods=0 clicks=0\n");
}

TEST(PeerBase, HandleEventTakesBackOnlyItsOwnPeersRecord) {
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  HObject *b = AddCanvas(host, "b", 100, 10, 50, 50);
  Settle();
  HObject *peerA = javaPeerOf(a), *peerB = javaPeerOf(b);
  // Builds by hand the state a key event is in while Java handles it: a record that belongs to a's
  // peer, marked as held by Java, with its address in the data field of the Java event.
  // handleEvent gets back to the record by that address alone.
  QueuedEvent *record = AllocEvent();
  ASSERT_NE(record, nullptr);
  std::memset(record->message, 0, sizeof record->message);
  record->peer = peerA;
  record->kind = AWT_EVENT_11;
  HoldEventForJava(record);
  const auto address = static_cast<int32>(reinterpret_cast<uintptr_t>(record));
  HObject *event = New("java/awt/Event", "(Ljava/lang/Object;JIIIII)", a, int64{0}, 401, 0, 0, 'k', 0);
  ASSERT_EQ(basis_awt_windows_WComponentPeer_setData(peerA, address, event), event);
  auto *fields = JavaFields<JavaEventFields>(event);
  ASSERT_EQ(fields->data, address);
  // Through the stub, as Java calls it: one word, 0 or 1.
  const PRStaticSymbol *table = NODL_TABLE();
  using Stub = uint32 *(*)(uint32 *, ExecEnv *);
  Stub stub = nullptr;
  // The table ends with a row without a name. The stub is looked up by its name, as the row's
  // position may change.
  for (int i = 0; table[i].name != nullptr; ++i)
    if (std::strcmp(table[i].name, "Java_basis_awt_windows_WComponentPeer_handleEvent_stub") == 0)
      stub = reinterpret_cast<Stub>(table[i].address);
  ASSERT_NE(stub, nullptr);
  const struct {
    const char *what;
    HObject *peer;
    int32 data;
    uint32 answer;
    uint16 state;  // the record's afterwards
  } cases[] = {
      {"another peer's record", peerB, address, 0, AWT_EVENT_HELD_BY_JAVA},
      {"no record at that address", peerA, address + 4, 0, AWT_EVENT_HELD_BY_JAVA},
      {"no record at all", peerA, 0, 0, AWT_EVENT_HELD_BY_JAVA},
      {"its own record: taken back", peerA, address, 1, AWT_EVENT_FREE},
      {"taken back already", peerA, address, 0, AWT_EVENT_FREE},
  };
  for (const auto &c : cases) {
    // A successful call sets the field to 0, so the address is written again for the case after
    // it.
    fields->data = c.data;
    uint32 operands[2] = {static_cast<uint32>(reinterpret_cast<uintptr_t>(c.peer)),
                          static_cast<uint32>(reinterpret_cast<uintptr_t>(event))};
    // The stub takes its two operands, peer and event, from the stack, puts its one result word in
    // place of the first and returns the new top. Hence operands + 1, with the answer in
    // operands[0].
    EXPECT_EQ(stub(operands, Env()), operands + 1) << c.what;
    EXPECT_EQ(operands[0], c.answer) << c.what;
    EXPECT_EQ(record->state, c.state) << c.what;
    // Taking a record back clears the event's data, so the event no longer leads to it. A refused
    // call leaves the field as it was.
    EXPECT_EQ(fields->data, c.answer != 0 ? 0 : c.data) << c.what;
  }
}

TEST(PeerBase, ThePeersRequestsArriveThroughTheDispatchWindow) {
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  Settle();
  NativePeer *peer = PeerOf(a);
  // A request record: the object, the code, then its arguments, packed.
  auto request = [&](int16 code, HWND window) {
    uint8 record[16] = {};
    // The record holds a pointer to a NativeObject, so the peer is converted before its bytes are
    // copied. The layout is packed: 4 bytes of pointer, 2 of code, then the window at offset 6.
    // memcpy writes these fields without regard to alignment.
    NativeObject *object = peer;
    std::memcpy(record, &object, 4);
    std::memcpy(record + 4, &code, 2);
    std::memcpy(record + 6, &window, 2);
    return SendMessage(AwtDispatchWindow(), WM_USER + 1, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(record)));
  };
  // The focus is put on the host first, so that the request has something to change.
  SetFocus(host.window);
  EXPECT_EQ(request(259, 0), 1) << "take the focus";
  EXPECT_EQ(GetFocus(), WindowOf(a));
  // Kept because WindowOf answers 0 once the window is destroyed, and the old handle is still
  // needed to check that it is gone.
  const HWND first = WindowOf(a);
  EXPECT_EQ(request(258, first), 1) << "destroy the window";
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(WindowOf(a), 0);
  // The peer outlives its window. The same native object gets a new window here, and GetPeer has
  // to find it from the new handle.
  EXPECT_EQ(request(257, host.window), 1) << "make it again";
  EXPECT_NE(WindowOf(a), 0);
  EXPECT_EQ(GetParent(WindowOf(a)), host.window);
  EXPECT_EQ(GetPeer(WindowOf(a)), peer);
  // 256 and 261 are not among the requests answered above; both get 0.
  EXPECT_EQ(request(256, 0), 0);
  EXPECT_EQ(request(261, 0), 0);
}

TEST(PeerBase, EveryNativeLeavesANullOrGonePeerAlone) {
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  Settle();
  // Fetched before removeNotify. The Java object stays, but its link to the native half is 0
  // afterwards.
  HObject *gone = javaPeerOf(a);
  call(a, "removeNotify", "()V");
  ASSERT_EQ(NativePeerOf(gone), nullptr);
  ASSERT_EQ(JavaFields<JavaPeerFields>(gone)->pData, 0);
  // The arguments are real objects, so a native that returns early does so because of the peer and
  // not because of a null argument.
  HObject *colour = New("java/awt/Color", "(I)", 0x123456);
  HObject *font = New("java/awt/Font", "(Ljava/lang/String;II)", Text("Helvetica"), 0, 12);
  HObject *event = New("java/awt/Event", "(Ljava/lang/Object;JIIIII)", a, int64{0}, 401, 0, 0, 'k', 0);
  // Counts taken before the calls. Unchanged counts at the end show that no call made a window or
  // put the font into the cache on behalf of a peer that is gone.
  const UINT windows = w16h_LiveWindows();
  const int32 fonts = FontCacheCount();
  TakeLog();
  for (HObject *self : {static_cast<HObject *>(nullptr), gone}) {
    basis_awt_windows_WComponentPeer_show(self);
    basis_awt_windows_WComponentPeer_hide(self);
    basis_awt_windows_WComponentPeer_enable(self);
    basis_awt_windows_WComponentPeer_disable(self);
    basis_awt_windows_WComponentPeer_setForeground(self, colour);
    basis_awt_windows_WComponentPeer_setBackground(self, colour);
    basis_awt_windows_WComponentPeer_setFont(self, font);
    basis_awt_windows_WComponentPeer_requestFocus(self);
    basis_awt_windows_WComponentPeer_nextFocus(self);
    basis_awt_windows_WComponentPeer_reshape(self, 1, 2, 3, 4);
    basis_awt_windows_WComponentPeer_widget_repaint(self, 1, 2, 3, 4);
    basis_awt_windows_WComponentPeer_dispose0(self);
    EXPECT_EQ(basis_awt_windows_WComponentPeer_handleEvent(self, event), 0);
    EXPECT_EQ(basis_awt_windows_WComponentPeer_setData(self, 5, event), nullptr);
    basis_awt_windows_WCanvasPeer_create(self, nullptr);
  }
  // An event the window posted before it went arrives late: it is dropped.
  call(gone, "handleMouseEnter", "(JIII)V", int64{0}, 5, 1, 1);
  call(gone, "handleMouseDown", "(JIIIII)V", int64{0}, 5, 1, 1, 1, 0);
  // A canvas peer without a parent makes no native half.
  HObject *orphan = New("tk/LogCanvas", "(Ljava/lang/String;IIIILjava/awt/Color;)", Text("o"), 0, 0, 5, 5, nullptr);
  HObject *orphanPeer = New("tk/LogCanvasPeer", "(Ljava/awt/Canvas;)", orphan);
  EXPECT_EQ(NativePeerOf(orphanPeer), nullptr);
  EXPECT_EQ(QueuedEventCount(), 0);
  EXPECT_EQ(w16h_LiveWindows(), windows);
  EXPECT_EQ(FontCacheCount(), fonts + 0);
  Settle();
  EXPECT_EQ(TakeLog(), "");
}

TEST(PeerBase, ColoursAndFontsAreSharedEntriesReleasedWithThePeer) {
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50, 0x00FF00);
  HObject *b = AddCanvas(host, "b", 100, 10, 50, 50, 0x00FF00);
  Settle();
  NativePeer *pa = PeerOf(a), *pb = PeerOf(b);
  EXPECT_EQ(pa->getColour(1), pb->getColour(1)) << "one entry per colour";
  EXPECT_EQ(pa->getColour(1)->colour, JavaColourReference(0x00FF00));
  EXPECT_EQ(pa->getColour(0)->colour, JavaColourReference(0)) << "black text at first";
  // A peer has two colours, 0 for the text and 1 for the background. Index 2 is out of range:
  // reading gives null and setting answers 0.
  EXPECT_EQ(pa->getColour(2), nullptr);
  EXPECT_EQ(pa->setColour(2, 0), 0);
  // Read while both canvases hold the entry. Removing b then has to lower it by exactly one and
  // leave the entry in use by a.
  const int32 shared = pa->getColour(1)->refCount;
  HObject *font = New("java/awt/Font", "(Ljava/lang/String;II)", Text("Courier"), 1, 14);
  call(a, "setFont", "(Ljava/awt/Font;)V", font);
  call(b, "setFont", "(Ljava/awt/Font;)V", font);
  FontEntry *entry = pa->getFont();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(pb->getFont(), entry);
  HObject *child = addRecordingChild(host, "r");
  // Cleared after the window is made, so that the list compared below holds just what setFont
  // caused: a single message with the handle of the font.
  g_seen.clear();
  call(child, "setFont", "(Ljava/awt/Font;)V", font);
  EXPECT_EQ(g_seen, std::vector<std::string>{std::to_string(WM_SETFONT) + ":" + std::to_string(entry->font)})
      << "the window is told";
  // Read after the recording child has taken its share too; the loss of one reference afterwards
  // is then b's alone.
  const int32 fontRefs = entry->refCount;
  call(b, "removeNotify", "()V");
  EXPECT_EQ(pa->getColour(1)->refCount, shared - 1);
  EXPECT_EQ(entry->refCount, fontRefs - 1);
  // A colour that differs replaces the entry; the same colour keeps it.
  GdiCacheEntry *green = pa->getColour(1);
  // Setting a colour answers 1 whether or not the entry changes, so the pointer is compared to see
  // the difference. Blue 0x0000FF then becomes 0x02FF0000, in an entry of its own.
  EXPECT_EQ(pa->setColour(1, JavaColourReference(0x00FF00)), 1);
  EXPECT_EQ(pa->getColour(1), green);
  EXPECT_EQ(pa->setColour(1, JavaColourReference(0x0000FF)), 1);
  EXPECT_NE(pa->getColour(1), green);
  EXPECT_EQ(pa->getColour(1)->colour, 0x02FF0000u);
}

TEST(PeerBase, NothingIsLeftOnceThePeersAreDisposedAndTheLibraryShutDown) {
  // Taken before the scene, so that host, canvases, brushes, fonts and timers all have to be gone
  // for the numbers to match again.
  const UINT windows = w16h_LiveWindows(), timers = w16h_LiveTimers();
  const DWORD gdi = w16h_LiveGdiObjects();
  {
    Host host = startScene();
    HObject *a = AddCanvas(host, "a", 10, 10, 50, 50, 0xFF0000);
    HObject *b = AddCanvas(host, "b", 100, 10, 50, 50);
    call(b, "setFont", "(Ljava/awt/Font;)V", New("java/awt/Font", "(Ljava/lang/String;II)", Text("Dialog"), 0, 12));
    Settle();
    const POINT inB = screenPoint(b, 5, 5);
    // Leaves as much as possible in use: the focus, key events, a running exit timer and a
    // remembered peer under the mouse. Shutting down has to clear all of it.
    w16h_Click(inB.x, inB.y, W16_BUTTON_LEFT);
    w16h_Key('A', FALSE);
    Settle();
    ASSERT_NE(MouseExitTimer(), 0u);
    ASSERT_NE(MouseInsidePeer(), nullptr);
    // A disposed and removed twice; the rest goes with the library.
    call(javaPeerOf(a), "dispose", "()V");
    call(a, "removeNotify", "()V");
    EXPECT_EQ(WindowOf(a), 0);
    // This event is left in the queue on purpose, with no Settle after it. Its record has to be
    // freed by the shutdown, or LiveEventRecords would not be 0.
    PostPeerEvent(javaPeerOf(b), AWT_EVENT_9, 1, nullptr, 0, 0, 1, 0, 0);
  }
  shutdownDLL();
  EXPECT_TRUE(GlobalObjectList().isEmpty());
  EXPECT_EQ(LiveEventRecords(), 0);
  EXPECT_EQ(FontCacheCount(), 0);
  EXPECT_EQ(MouseInsidePeer(), nullptr);
  EXPECT_EQ(w16h_LiveWindows(), windows);
  EXPECT_EQ(w16h_LiveTimers(), timers);
  EXPECT_EQ(w16h_LiveGdiObjects(), gdi);
}

TEST(ChildWindows, AltAndKeypadDigitsComposeOneCharacter) {
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  Settle();
  SetFocus(WindowOf(a));
  Settle();
  TakeLog();
  // With Alt held, the keypad digits 6 and 5 make up the decimal code 65. Java gets one key event
  // with that code, without the Alt modifier and without events for the digits or a key release.
  w16h_KeyDown(VK_MENU, FALSE);
  w16h_Key(VK_NUMPAD6, FALSE);
  w16h_Key(VK_NUMPAD5, FALSE);
  w16h_KeyUp(VK_MENU, FALSE);
  Settle();
  EXPECT_EQ(withoutTimes(linesStarting(TakeLog(), {"key", "keyup", "action", "actionup"})),
            "key a t=* 0 0 key=65 mods=0 clicks=0\n");
}

TEST(ChildWindows, MovesWithAButtonDownAreDragsOfThatButton) {
  const struct {
    const char *what;
    int button;  // -1: none
    const char *log;
  } cases[] = {
      {"no button: a move", -1, "move a t=* 30 31 key=0 mods=0 clicks=0\n"},
      {"the left button", W16_BUTTON_LEFT, "drag a t=* 30 31 key=0 mods=0 clicks=0\n"},
      {"the right button", W16_BUTTON_RIGHT, "drag a t=* 30 31 key=0 mods=4 clicks=0\n"},
      {"the middle button", W16_BUTTON_MIDDLE, "drag a t=* 30 31 key=0 mods=8 clicks=0\n"},
  };
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 50);
  Settle();
  for (const auto &c : cases) {
    const POINT from = screenPoint(a, 20, 20), to = screenPoint(a, 30, 31);
    // The cursor is brought to the starting point before the press, and what both of them post is
    // dropped. The log then holds just the second move, which is a drag if a button is down.
    w16h_Move(from.x, from.y);
    if (c.button >= 0) w16h_Press(c.button);
    Settle();
    TakeLog();
    w16h_Move(to.x, to.y);
    Settle();
    EXPECT_EQ(withoutTimes(linesStarting(TakeLog(), {"move", "drag"})), c.log) << c.what;
    // Let go before the next case, or its move would be a drag of this button as well.
    if (c.button >= 0) w16h_Release(c.button);
    Settle();
    w16h_Advance(1000);
  }
}

TEST(ChildWindows, APaletteChangeElsewhereRepaintsTheWholeWindow) {
  Host host = startScene();
  HObject *a = AddCanvas(host, "a", 10, 10, 50, 40);
  Settle();
  TakeLog();
  const HWND window = WindowOf(a);
  const struct {
    const char *what;
    WPARAM changer;
    const char *log;
  } cases[] = {
      {"another window's change", host.window, "expose a 0 0 50 40 pixel=c0c0c0\n"},
      {"its own change", window, ""},
  };
  for (const auto &c : cases) {
    // The wParam names the window that changed the palette. A window has to ignore its own change:
    // reacting to it could bring on the next one.
    EXPECT_EQ(SendMessage(window, WM_PALETTECHANGED, c.changer, 0), 0) << c.what;
    Settle();
    EXPECT_EQ(TakeLog(), c.log) << c.what;
  }
  // Realizing it anew repaints only when an entry changed.
  const LRESULT changed = SendMessage(window, WM_QUERYNEWPALETTE, 0, 0);
  Settle();
  EXPECT_EQ(TakeLog(), changed != 0 ? "expose a 0 0 50 40 pixel=c0c0c0\n" : "");
}

TEST(PeerBase, ItemsAreDrawnByTheirOwnersOnlyWhileTheShellsTextFunctionsAreThere) {
  for (bool on : {true, false}) {
    // Switched before the scene is made, so that peers and fonts of this pass are made under the
    // setting.
    SetIntlFunctions(on);
    Host host = startScene();
    HObject *a = AddCanvas(host, "a", 10, 10, 60, 20, 0xFFFFFF);
    call(a, "setFont", "(Ljava/awt/Font;)V", New("java/awt/Font", "(Ljava/lang/String;II)", Text("Dialog"), 1, 12));
    Settle();
    NativePeer *peer = PeerOf(a);
    EXPECT_EQ(peer->charsetId(), on ? static_cast<int16>(DefaultCharsetId()) : 0) << on;
    const HWND window = WindowOf(a);
    HDC dc = GetDC(window);
    RECT all = {0, 0, 60, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    // The grey is read back from the window and not written as a number, so that "nothing was
    // drawn" can be compared with what the screen really shows.
    const DWORD grey = w16h_WindowPixel(window, 1, 1);
    // The item data is the address of this text on the heap. Who deletes it depends on the
    // setting: the peer when it draws items, else the test below.
    auto *text = new CompoundString(makeJavaStringUTF("WWW"));
    DRAWITEMSTRUCT item = {ODT_LISTBOX, 1, 0, ODA_DRAWENTIRE, ODS_SELECTED, window, dc, all,
                           static_cast<DWORD>(reinterpret_cast<uintptr_t>(text))};
    const LPARAM itemAddress = static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&item));
    // The subclass procedure answers 0 for both (the peer's answer is its own).
    EXPECT_EQ(SendMessage(host.window, WM_DRAWITEM, 1, itemAddress), 0) << on;
    ReleaseDC(window, dc);
    // Selected: the foreground's fill (black), the text in the background's
    // colour (white).
    int white = 0;
    // Counts white pixels over the whole item, so the check does not depend on the shape or the
    // exact place of the letters. The corner pixel 59, 0 stands for the fill behind them.
    for (INT16 x = 0; x < 60; ++x)
      for (INT16 y = 0; y < 20; ++y) white += w16h_WindowPixel(window, x, y) == 0xFFFFFF ? 1 : 0;
    EXPECT_EQ(w16h_WindowPixel(window, 59, 0), on ? 0x000000u : grey) << on;
    EXPECT_EQ(white > 0, on) << on << ": the text";
    // The peer deletes the item's text only while it draws items (the
    // address checker sees a double or a missing delete).
    DELETEITEMSTRUCT gone = {ODT_LISTBOX, 1, 0, window, item.itemData};
    SendMessage(host.window, WM_DELETEITEM, 1, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&gone)));
    if (!on) delete text;
    // The window's font is the one of the peer's character set.
    HObject *child = addRecordingChild(host, "r");
    g_seen.clear();
    call(child, "setFont", "(Ljava/awt/Font;)V", New("java/awt/Font", "(Ljava/lang/String;II)", Text("Courier"), 0, 10));
    FontEntry *entry = PeerOf(child)->getFont();
    ASSERT_NE(entry, nullptr);
    // With the functions there, the window is given the font for its character set, which may
    // differ from the entry's own font; without them it gets the entry's font itself.
    const HFONT shown = on ? FontForCharset(static_cast<uint16>(PeerOf(child)->charsetId()), entry) : entry->font;
    EXPECT_EQ(g_seen, std::vector<std::string>{std::to_string(WM_SETFONT) + ":" + std::to_string(shown)}) << on;
    // A menu item is the menus' module's: the base draws and measures none.
    MEASUREITEMSTRUCT menuItem = {ODT_MENU, 0, 7, 0, 0, 0};
    EXPECT_EQ(SendMessage(host.window, WM_MEASUREITEM, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&menuItem))), 0);
    // Ends the library in each pass, so that peers and cached fonts made under one setting are not
    // used under the other.
    shutdownDLL();
  }
  // Leaves the functions switched off for the tests that come after.
  SetIntlFunctions(false);
}

TEST(ChildWindows, ControlMessagesGoToTheControlsOwnPeer) {
  Host host = startScene();
  const HWND window = WindowOf(addRecordingChild(host, "r"));
  const HWND control = WindowOf(addRecordingChild(host, "c"));
  const HWND bare = CreateWindow(AWT_CHILD_CLASS, "", WS_CHILD, 0, 0, 5, 5, host.window, 0, 0, nullptr);
  const std::string w = std::to_string(window), c = std::to_string(control);
  // The lParam of WM_COMMAND holds the control's window and the notification. Without a window, 0
  // means a menu and 1 an accelerator. A control's message is sent to the parent but has to reach
  // the control's own peer, so the expected text starts with the control's window, while a menu's
  // starts with the receiving window.
  const struct {
    const char *what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string routed;
  } cases[] = {
      {"a control's notification", WM_COMMAND, 12, w16_PackCommand(control, 3), "command " + c + " 3 12"},
      {"a menu's command", WM_COMMAND, 40, w16_PackCommand(0, 0), "menu " + w + " 40"},
      {"an accelerator's: nobody's", WM_COMMAND, 40, w16_PackCommand(0, 1), ""},
      {"a window without a peer: nobody's", WM_COMMAND, 40, w16_PackCommand(bare, 3), ""},
      {"a vertical scroll bar", WM_VSCROLL, 5, w16_PackScroll(-7, control), "scroll " + c + " 5 -7"},
      {"a horizontal scroll bar", WM_HSCROLL, 2, w16_PackScroll(9, control), "scroll " + c + " 2 9"},
      {"the window's own horizontal bar: nobody's", WM_HSCROLL, 2, w16_PackScroll(9, 0), ""},
  };
  for (const auto &k : cases) {
    g_routed.clear();
    SendMessage(window, k.message, k.wParam, k.lParam);
    // An empty text stands for a message that no peer took. The check after it makes sure that a
    // message is not routed twice.
    EXPECT_EQ(g_routed.empty() ? "" : g_routed.front(), k.routed) << k.what;
    EXPECT_LE(g_routed.size(), 1u) << k.what;
  }
  DestroyWindow(bare);
}

TEST(ChildWindows, AHostOfManyCanvasesFindsEachPeerFromItsWindow) {
  Host host = startScene();
  constexpr int kColumns = 20, kRows = 10;
  std::vector<HObject *> canvases;
  for (int i = 0; i < kColumns * kRows; ++i) {
    // Two letters tell up to 676 canvases apart. The last one has i = 199: 199 % 26 = 17 gives "r"
    // and 199 / 26 = 7 gives "h", hence the "rh" expected at the end.
    const char tag[] = {static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26), '\0'};
    // Canvases of 12 pixels every 14 leave a gap of 2, so none covers another. 20 columns take 280
    // of the host's 300 pixels and 10 rows take 140 of its 200, which keeps the last canvas within
    // reach of the click.
    canvases.push_back(AddCanvas(host, tag, 1 + 14 * (i % kColumns), 1 + 14 * (i / kColumns), 12, 12));
  }
  Settle();
  TakeLog();
  for (HObject *canvas : canvases) {
    ASSERT_NE(WindowOf(canvas), 0);
    EXPECT_EQ(GetPeer(WindowOf(canvas)), PeerOf(canvas));
  }
  // A click on the last one reaches it and no other.
  clickAt(canvases.back(), 3, 4, W16_BUTTON_LEFT);
  Settle();
  EXPECT_EQ(withoutTimes(linesStarting(TakeLog(), {"down"})), "down rh t=* 3 4 key=0 mods=0 clicks=1\n");
}
