// Window trees: creation and destruction, positions, rectangles, Z order,
// subclassing, texts, properties, atoms and the Win16 packing helpers.
#include "user_fixture.h"

#include <cstring>

using Lines = std::vector<std::string>;

namespace {
// A global because the window procedure that reads it is a lambda turned into a plain function
// pointer, which cannot capture.
UINT g_refused = 0;  // the message the refusing class answers with failure
}  // namespace

TEST_F(UserTest, ATreeIsCreatedAndDestroyedInOrder) {
  record({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY, WM_SHOWWINDOW, WM_DESTROY,
          WM_NCDESTROY});
  HWND top = make("top", WS_OVERLAPPEDWINDOW, 10, 20, 200, 150);
  // The frame of "top" takes 4 pixels a side and the caption 18, so its client area is 200 - 8 by
  // 150 - 8 - 18, or 192 by 124, at 14,42. The children have no border, so their client sizes are
  // their own.
  HWND a = make("a", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top);
  HWND b = make("b", WS_CHILD, 60, 6, 50, 40, top, "Traced", WS_EX_NOPARENTNOTIFY);
  HWND a1 = make("a1", WS_CHILD, 1, 2, 10, 10, a);
  // WM_PARENTNOTIFY climbs from a1 through a to top. For b the extended style holds it back, and
  // without WS_VISIBLE there is no WM_SHOWWINDOW.
  EXPECT_EQ(take(), (Lines{"top NCCREATE", "top CREATE", "top SIZE 0 192,124", "top MOVE 14,42",
                           "a NCCREATE", "a CREATE", "a SIZE 0 50,40", "a MOVE 5,6",
                           "top PARENTNOTIFY CREATE a", "a SHOWWINDOW 1 0",
                           "b NCCREATE", "b CREATE", "b SIZE 0 50,40", "b MOVE 60,6",
                           "a1 NCCREATE", "a1 CREATE", "a1 SIZE 0 10,10", "a1 MOVE 1,2",
                           "a PARENTNOTIFY CREATE a1", "top PARENTNOTIFY CREATE a1"}));
  EXPECT_EQ(GetParent(a1), a);
  EXPECT_EQ(GetParent(top), 0);
  EXPECT_TRUE(IsChild(top, a1));
  EXPECT_FALSE(IsChild(a, b));
  EXPECT_EQ(GetWindow(top, GW_CHILD), b) << "the newest child is on top";
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), 0);

  ASSERT_TRUE(DestroyWindow(a1));
  // The ancestors hear of it before the window itself gets WM_DESTROY.
  EXPECT_EQ(take(), (Lines{"a PARENTNOTIFY DESTROY a1", "top PARENTNOTIFY DESTROY a1",
                           "a1 DESTROY", "a1 NCDESTROY"}));
  a1 = make("a1", WS_CHILD, 1, 2, 10, 10, a);
  take();
  ASSERT_TRUE(DestroyWindow(top));
  // WM_DESTROY goes to a parent before its children and WM_NCDESTROY after them, with siblings
  // taken from the top of the Z order, so b comes before a. Children that go down with their
  // parent send no WM_PARENTNOTIFY.
  EXPECT_EQ(take(), (Lines{"top DESTROY", "b DESTROY", "b NCDESTROY", "a DESTROY", "a1 DESTROY",
                           "a1 NCDESTROY", "a NCDESTROY", "top NCDESTROY"}));
  for (HWND h : {top, a, b, a1}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
}

TEST_F(UserTest, CreationFailsWithoutParentOrWhenRefused) {
  EXPECT_EQ(make("orphan", WS_CHILD, 0, 0, 5, 5, 0), 0) << "a child needs a parent";
  EXPECT_EQ(make("nowhere", WS_CHILD, 0, 0, 5, 5, 0x7777), 0);
  // The two messages refuse in different ways: WM_NCCREATE by answering 0, WM_CREATE by answering
  // -1.
  for (UINT refused : {static_cast<UINT>(WM_NCCREATE), static_cast<UINT>(WM_CREATE)}) {
    record({WM_DESTROY, WM_NCDESTROY});
    HWND before = GetTopWindow(0);
    g_refused = refused;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == g_refused) return m == WM_CREATE ? -1 : 0;
      return DefWindowProc(h, m, w, l);
    };
    wc.hInstance = 2;
    wc.lpszClassName = refused == WM_CREATE ? "RefusesCreate" : "RefusesNcCreate";
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(CreateWindow(wc.lpszClassName, "", WS_POPUP, 0, 0, 5, 5, 0, 0, 2, nullptr), 0);
    EXPECT_EQ(GetTopWindow(0), before) << "the half-made window is gone";
    // A class cannot be unregistered while a window of it exists, so success here also shows that
    // nothing was left behind.
    EXPECT_TRUE(UnregisterClass(wc.lpszClassName, 2));
  }
}

TEST_F(UserTest, SystemClassesServeEveryInstance) {
  // Registered by one instance, used by another (as the controls' classes are).
  HWND h = CreateWindow("TRACED", "x", WS_POPUP, 0, 0, 5, 5, 0, 0, 42, nullptr);
  ASSERT_NE(h, 0);
  char cls[16];
  EXPECT_EQ(GetClassName(h, cls, sizeof cls), 6);
  EXPECT_STREQ(cls, "Traced");
  EXPECT_EQ(GetWindowWord(h, GWW_HINSTANCE), 42);
  DestroyWindow(h);
}

TEST_F(UserTest, NonClientMetricsGiveTheClientRectangle) {
  // Each window is 200 by 100 at 100,50, so its edges are at 300 and 150. A border or dialog frame
  // takes 1 pixel a side, a sizing frame 4, a caption or menu bar 18 of height, and a scroll bar
  // 16. For the sizing frame with both bars the right edge is 300 - 4 - 16 = 280 and the bottom
  // 150 - 4 - 16 = 130.
  struct Case {
    DWORD style;
    HMENU menu;
    RECT client;  // screen coordinates
  } cases[] = {
      {WS_POPUP, 0, {100, 50, 300, 150}},
      {WS_POPUP | WS_BORDER, 0, {101, 51, 299, 149}},
      {WS_POPUP | WS_DLGFRAME, 0, {101, 51, 299, 149}},
      {WS_OVERLAPPED | WS_CAPTION, 0, {101, 69, 299, 149}},
      {WS_OVERLAPPEDWINDOW, 0, {104, 72, 296, 146}},
      {WS_OVERLAPPEDWINDOW, 5, {104, 90, 296, 146}},
      {WS_POPUP | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL, 0, {104, 54, 280, 130}},
      {WS_POPUP | WS_BORDER | WS_VSCROLL, 0, {101, 51, 283, 149}},
  };
  for (const Case &c : cases) {
    HWND h = make("w", c.style, 100, 50, 200, 100, 0, "Traced", 0, c.menu);
    RECT r, client;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, 150);
    GetClientRect(h, &client);
    // GetClientRect starts at 0,0 and so tells only the size; the place on the screen comes from
    // mapping the client origin.
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(origin.x, c.client.left) << "style " << std::hex << c.style;
    EXPECT_EQ(origin.y, c.client.top) << "style " << std::hex << c.style;
    EXPECT_EQ(client.right, c.client.right - c.client.left) << "style " << std::hex << c.style;
    EXPECT_EQ(client.bottom, c.client.bottom - c.client.top) << "style " << std::hex << c.style;
    DestroyWindow(h);
  }
}

TEST_F(UserTest, PointsMapThroughNestedClientAreas) {
  HWND top = make("top", WS_OVERLAPPEDWINDOW, 100, 50, 300, 200);
  HWND mid = make("mid", WS_CHILD | WS_BORDER, 10, 5, 100, 100, top);
  HWND leaf = make("leaf", WS_CHILD, 3, 4, 20, 20, mid);
  POINT p{0, 0};
  ClientToScreen(leaf, &p);
  // The terms are the client origin of top, the position of mid in it, the border of mid, and the
  // position of leaf. ScreenToClient then takes away the first term, which leaves 14 and 10.
  EXPECT_EQ(p.x, 104 + 10 + 1 + 3);
  EXPECT_EQ(p.y, 72 + 5 + 1 + 4);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 14);
  EXPECT_EQ(p.y, 10);
  // From leaf to mid is a shift of 3,4, so 0,0 becomes 3,4 and 5,-5 becomes 8,-1.
  POINT q[2] = {{0, 0}, {5, -5}};
  MapWindowPoints(leaf, mid, q, 2);
  EXPECT_EQ(q[0].x, 3);
  EXPECT_EQ(q[1].y, -1);
  RECT r;
  GetWindowRect(leaf, &r);
  EXPECT_EQ(r.left, 118);
  EXPECT_EQ(r.right, 138);
  // A moved parent carries its children.
  MoveWindow(top, 0, 0, 300, 200, FALSE);
  GetWindowRect(leaf, &r);
  // The parent moved left by 100, and 118 became 18 without a call on the leaf.
  EXPECT_EQ(r.left, 18);
}

TEST_F(UserTest, SetWindowPosReportsMovesAndSizes) {
  HWND parent = make("p", WS_POPUP, 0, 0, 300, 200);
  HWND c = make("c", WS_CHILD | WS_BORDER, 10, 10, 40, 30, parent);
  record({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE});
  // Flags are traced in decimal: SWP_NOSIZE is 1, SWP_NOMOVE 2, SWP_NOZORDER 4 and SWP_NOACTIVATE
  // 16. WM_MOVE and WM_SIZE tell of the client area, so the 1-pixel border adds 1 to a position
  // and takes 2 from a size: 3 by 4 is reported as 1 by 2. Asking for the place and size the
  // window already has adds SWP_NOSIZE and SWP_NOMOVE, which turns 4 into 7, and neither message
  // follows.
  struct Case {
    INT16 x, y, cx, cy;
    UINT flags;
    Lines trace;
  } cases[] = {
      {20, 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER,
       {"c POSCHANGING 20,25 0,0 flags 5", "c POSCHANGED 20,25 0,0 flags 5", "c MOVE 21,26"}},
      {0, 0, 60, 35, SWP_NOMOVE | SWP_NOZORDER,
       {"c POSCHANGING 0,0 60,35 flags 6", "c POSCHANGED 0,0 60,35 flags 6", "c SIZE 0 58,33"}},
      {1, 2, 3, 4, SWP_NOZORDER,
       {"c POSCHANGING 1,2 3,4 flags 4", "c POSCHANGED 1,2 3,4 flags 4", "c MOVE 2,3",
        "c SIZE 0 1,2"}},
      {10, 10, 40, 30, SWP_NOZORDER,
       {"c POSCHANGING 10,10 40,30 flags 7", "c POSCHANGED 10,10 40,30 flags 7"}},
      {0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE,
       {"c POSCHANGING 0,0 0,0 flags 19", "c POSCHANGED 0,0 0,0 flags 19"}},
  };
  for (const Case &k : cases) {
    // Puts the window back to a known place so that no case depends on the one before; the trace
    // of this call is thrown away.
    SetWindowPos(c, 0, 10, 10, 40, 30, SWP_NOZORDER);
    take();
    EXPECT_TRUE(SetWindowPos(c, HWND_TOP, k.x, k.y, k.cx, k.cy, k.flags));
    EXPECT_EQ(take(), k.trace);
  }
  // The procedure may change the position it is told about.
  answer(c, WM_WINDOWPOSCHANGING, [](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
    // The message points to the live WINDOWPOS, and the call goes on with what the procedure
    // leaves in it. A width of 50 is asked for and 99 comes out, while the untouched height stays
    // 50.
    reinterpret_cast<WINDOWPOS *>(static_cast<uintptr_t>(l))->cx = 99;
    return 0;
  });
  SetWindowPos(c, 0, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  RECT r;
  GetWindowRect(c, &r);
  EXPECT_EQ(r.right - r.left, 99);
  EXPECT_EQ(r.bottom - r.top, 50);
}

TEST_F(UserTest, FrameChangesTakeEffectAtFrameChanged) {
  HWND w = make("w", WS_POPUP, 0, 0, 100, 100);
  SetWindowLong(w, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_THICKFRAME));
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 100) << "the client area waits for SWP_FRAMECHANGED";
  record({WM_SIZE, WM_MOVE});
  // The window neither moves nor changes size, yet the flag has the client area worked out again:
  // 100 less 4 on both sides is 92. WM_MOVE is recorded too, so the trace shows that just WM_SIZE
  // is sent.
  SetWindowPos(w, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 92);
  EXPECT_EQ(take(), (Lines{"w SIZE 0 92,92"}));
}

TEST_F(UserTest, AMenuBarTakesItsRowOfTheFrame) {
  HWND w = make("w", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
  HWND c = make("c", WS_CHILD, 0, 0, 10, 10, w);
  record({WM_SIZE});
  EXPECT_TRUE(SetMenu(w, 0x3456));
  EXPECT_EQ(GetMenu(w), 0x3456);
  // Without a menu the client height is 100 - 8 - 18 = 74, and the menu bar takes another 18.
  // Removing the menu gives the row back.
  EXPECT_EQ(take(), (Lines{"w SIZE 0 192,56"}));
  EXPECT_TRUE(SetMenu(w, 0));
  EXPECT_EQ(take(), (Lines{"w SIZE 0 192,74"}));
  EXPECT_FALSE(SetMenu(c, 0x3456)) << "a child has no menu";
  EXPECT_EQ(GetMenu(c), 0);
}

TEST_F(UserTest, ZOrderFollowsSetWindowPos) {
  HWND a = make("a", WS_POPUP, 0, 0, 10, 10);
  HWND b = make("b", WS_POPUP, 0, 0, 10, 10);
  HWND c = make("c", WS_POPUP, 0, 0, 10, 10);
  // Walks from the top window downwards; the names are single letters, so the string reads as the
  // Z order.
  auto order = [&] {
    std::string s;
    for (HWND h = GetTopWindow(0); h != 0; h = GetWindow(h, GW_HWNDNEXT)) s += name(h);
    return s;
  };
  EXPECT_EQ(order(), "cba");
  SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), "bac");
  // The second argument is the window to be placed behind, so c lands directly below b.
  SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), "bca");
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), "abc");
  SetWindowPos(b, HWND_TOP, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(order(), "abc") << "SWP_NOZORDER keeps the place";
  std::string visited;
  // Static because the callback is a plain function pointer and cannot capture the string.
  static std::string *sink;
  sink = &visited;
  // The last argument, 2, reaches the callback as its limit: after the second window the size is
  // no longer below 2, so it answers FALSE, and EnumWindows returns that.
  EXPECT_FALSE(EnumWindows(
      [](HWND h, LPARAM stopAfter) -> BOOL {
        sink->push_back(static_cast<char>('0' + (h & 7)));
        return sink->size() < static_cast<size_t>(stopAfter);
      },
      2));
  EXPECT_EQ(visited.size(), 2u) << "an enumeration stops when the callback answers FALSE";
}

TEST_F(UserTest, ShowAndHideAreTraced) {
  HWND top = make("top", WS_POPUP, 0, 0, 50, 50);
  record({WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE,
          WM_SETFOCUS, WM_KILLFOCUS, WM_QUERYNEWPALETTE});
  // ShowWindow returns whether the window was visible before, not whether the call worked.
  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
  // The flags 71 are SWP_SHOWWINDOW, 64, with no move, size or Z order change, 7. Activation and
  // focus fall between the two position messages.
  EXPECT_EQ(take(), (Lines{"top SHOWWINDOW 1 0", "top POSCHANGING 0,0 0,0 flags 71",
                           "top NCACTIVATE 1 0", "top ACTIVATE 1 -", "top SETFOCUS -",
                           "top QUERYNEWPALETTE", "top POSCHANGED 0,0 0,0 flags 71"}));
  EXPECT_TRUE(IsWindowVisible(top));
  EXPECT_TRUE(ShowWindow(top, SW_SHOW));
  EXPECT_TRUE(take().empty()) << "showing a shown window sends nothing";
  EXPECT_TRUE(ShowWindow(top, SW_HIDE));
  // Here 151 is SWP_HIDEWINDOW, 128, with SWP_NOACTIVATE, 16, and the same 7. No other window
  // takes over, so both the active window and the focus end up as 0.
  EXPECT_EQ(take(), (Lines{"top SHOWWINDOW 0 0", "top POSCHANGING 0,0 0,0 flags 151",
                           "top NCACTIVATE 0 0", "top ACTIVATE 0 -", "top KILLFOCUS -",
                           "top POSCHANGED 0,0 0,0 flags 151"}));
  EXPECT_EQ(GetActiveWindow(), 0);
  EXPECT_EQ(GetFocus(), 0);
  // A child is visible only while its parent is.
  HWND child = make("child", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, top);
  EXPECT_FALSE(IsWindowVisible(child));
  ShowWindow(top, SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_EQ(GetActiveWindow(), 0) << "SW_SHOWNA does not activate";
}

TEST_F(UserTest, SubclassingChainsThroughCallWindowProc) {
  HWND w = make("w", WS_POPUP, 0, 0, 10, 10);
  record({WM_USER + 1});
  // The subclass procedure cannot capture, so the replaced procedure and the log reach it through
  // statics.
  static WNDPROC original;
  static std::vector<std::string> *sublog;
  std::vector<std::string> seen;
  sublog = &seen;
  WNDPROC sub = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER + 1) sublog->push_back("sub " + std::to_string(wp));
    // Messages the subclass does not care about must be passed on as well, or the window would
    // lose its normal behaviour. Adding 100 to the answer shows that the result comes back through
    // the subclass.
    LRESULT r = CallWindowProc(original, h, m, wp, lp);
    return m == WM_USER + 1 ? r + 100 : r;
  };
  // SetWindowLong returns the procedure it replaces, which is the link the chain needs. The
  // address travels in a LONG, so it has to fit in 32 bits.
  original = reinterpret_cast<WNDPROC>(
      static_cast<uintptr_t>(SetWindowLong(w, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<uintptr_t>(sub)))));
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(GetWindowLong(w, GWL_WNDPROC), static_cast<LONG>(reinterpret_cast<uintptr_t>(sub)));
  EXPECT_EQ(SendMessage(w, WM_USER + 1, 7, 0), 100);
  EXPECT_EQ(seen, (Lines{"sub 7"}));
  EXPECT_EQ(take(), (Lines{"w 0x0401 7 0"})) << "the replaced procedure still runs, after the subclass";
  // With the first procedure back, the answer is 0 again and the log does not grow. This also has
  // to happen before the end of the test, since the log is a local variable.
  SetWindowLong(w, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<uintptr_t>(original)));
  EXPECT_EQ(SendMessage(w, WM_USER + 1, 8, 0), 0);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(CallWindowProc(nullptr, w, WM_USER, 0, 0), 0);
  // Styles read back as set, and extra bytes are the window's own.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)), WS_POPUP);
  EXPECT_EQ(GetWindowLong(w, 0), 0) << "no extra bytes in this class";
}

TEST_F(UserTest, TextsPropertiesAndAtoms) {
  HWND w = make("w", WS_POPUP, 0, 0, 10, 10);
  EXPECT_TRUE(SetWindowText(w, "Corvane applet"));
  char buf[8];
  // The size counts the terminator, so 8 bytes hold 7 characters of the 14, and the result leaves
  // the terminator out.
  EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "Corvane");
  EXPECT_EQ(GetWindowTextLength(w), 14);
  EXPECT_EQ(GetWindowText(0x7777, buf, sizeof buf), 0);
  std::string title(50000, 'T');  // a buffer past 32767 bytes is still a size
  // Read as a signed 16-bit number, 50001 would be -15535, and the text would be refused or cut.
  std::string back(50001, '\0');
  EXPECT_TRUE(SetWindowText(w, title.c_str()));
  EXPECT_EQ(SendMessage(w, WM_GETTEXT, static_cast<WPARAM>(back.size()),
                        static_cast<LPARAM>(reinterpret_cast<uintptr_t>(back.data()))),
            50000);
  EXPECT_EQ(back.c_str(), title);

  EXPECT_TRUE(SetProp(w, "ThisPtr", 0x1234));
  // A second name with the same beginning; its value must survive the replacing and removing of
  // the other one.
  EXPECT_TRUE(SetProp(w, "ThisLow", 0x5678));
  EXPECT_EQ(GetProp(w, "THISPTR"), 0x1234) << "names ignore case";
  EXPECT_TRUE(SetProp(w, "thisptr", 0x4321));
  EXPECT_EQ(GetProp(w, "ThisPtr"), 0x4321) << "SetProp replaces";
  ATOM atom = GlobalAddAtom("CorvaneProp");
  EXPECT_TRUE(SetProp(w, MAKEINTATOM(atom), 0x99));
  EXPECT_EQ(GetProp(w, MAKEINTATOM(atom)), 0x99);
  EXPECT_EQ(RemoveProp(w, "ThisPtr"), 0x4321);
  // A missing property reads as 0, so a stored 0 could not be told from none.
  EXPECT_EQ(GetProp(w, "ThisPtr"), 0);
  EXPECT_EQ(RemoveProp(w, "ThisPtr"), 0);
  EXPECT_EQ(GetProp(w, "ThisLow"), 0x5678);

  // Atoms made from strings start at 0xC000; the range below is left to integer atoms.
  EXPECT_GE(atom, 0xC000);
  // Adding a known name raises its use count and keeps the first spelling, so it takes two
  // deletions to free the atom.
  EXPECT_EQ(GlobalAddAtom("corvaneprop"), atom) << "one atom per name whatever its case";
  EXPECT_EQ(GlobalFindAtom("CORVANEPROP"), atom);
  char name[32];
  EXPECT_EQ(GlobalGetAtomName(atom, name, sizeof name), 11u);
  EXPECT_STREQ(name, "CorvaneProp");
  // GlobalDeleteAtom answers 0 on success and the atom itself on failure.
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalFindAtom("CorvaneProp"), atom) << "added twice, deleted once";
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalFindAtom("CorvaneProp"), 0);
  EXPECT_EQ(GlobalDeleteAtom(atom), atom) << "deleting a free atom fails";
  // A name of the form #number is its own value, and reading it back gives the text with the sign,
  // 5 characters.
  EXPECT_EQ(GlobalAddAtom("#4000"), 4000) << "integer atoms";
  EXPECT_EQ(GlobalGetAtomName(4000, name, sizeof name), 5u);
  EXPECT_STREQ(name, "#4000");
  EXPECT_EQ(GlobalAddAtom(""), 0);
}

TEST_F(UserTest, ControlMessagesPackTheWin16Way) {
  LPARAM cmd = w16_PackCommand(0x1234, 5);
  EXPECT_EQ(LOWORD(cmd), 0x1234);
  EXPECT_EQ(HIWORD(cmd), 5);
  EXPECT_EQ(w16_CommandControl(cmd), 0x1234);
  EXPECT_EQ(w16_CommandNotification(cmd), 5u);
  // The position takes the low word, where -3 is stored as 0xFFFD, so unpacking has to extend the
  // sign or it would come back as 65533.
  LPARAM scroll = w16_PackScroll(-3, 0x4321);
  EXPECT_EQ(w16_ScrollPosition(scroll), -3);
  EXPECT_EQ(HIWORD(scroll), 0x4321) << "the scroll bar rides in the high word";
  EXPECT_EQ(w16_ScrollControl(scroll), 0x4321);
  LPARAM color = w16_PackCtlColor(0x55, CTLCOLOR_EDIT);
  EXPECT_EQ(w16_CtlColorControl(color), 0x55);
  EXPECT_EQ(w16_CtlColorType(color), static_cast<UINT>(CTLCOLOR_EDIT));
}

TEST_F(UserTest, IdsParentsAndOwners) {
  HWND dlg = make("dlg", WS_POPUP, 0, 0, 100, 100);
  // For a child the last argument is its control id, which travels in the place of the menu.
  HWND ok = make("ok", WS_CHILD, 0, 0, 10, 10, dlg, "Traced", 0, 1);
  HWND cancel = make("cancel", WS_CHILD, 0, 0, 10, 10, dlg, "Traced", 0, 2);
  EXPECT_EQ(GetDlgItem(dlg, 2), cancel);
  EXPECT_EQ(GetDlgCtrlID(ok), 1);
  // The parent given is a child window, which cannot own anything, so ownership goes up to its
  // top-level window.
  HWND owned = make("owned", WS_POPUP, 0, 0, 10, 10, ok);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), dlg) << "the owner is the top-level window";
  EXPECT_EQ(GetParent(owned), dlg);
  EXPECT_EQ(GetParent(ok), dlg);
  record({WM_DESTROY});
  DestroyWindow(dlg);
  // After the owned window comes dlg itself, then its children from the top of the Z order: cancel
  // was made last and so goes before ok.
  EXPECT_EQ(take(), (Lines{"owned DESTROY", "dlg DESTROY", "cancel DESTROY", "ok DESTROY"}))
      << "owned windows go first";
  EXPECT_FALSE(IsWindow(owned));
}
