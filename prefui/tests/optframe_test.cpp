// The preference frame run through OPTSHEET's export over test categories
// and pages: set-up and its failures, layout, page switches, OK, Cancel,
// Help, the loop and the keyboard.
#include "optframe_fixture.h"

#include "win16/controls.h"
#include "win16/input.h"
#include "win16/msgbox.h"
#include "win16/toolhelp.h"

#include <algorithm>

namespace {

RECT clientRectOf(HWND dialog, INT16 id) {
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  POINT c[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(0, dialog, c, 2);
  return RECT{c[0].x, c[0].y, c[1].x, c[1].y};
}

// A template's control in pixels: its place and its size each converted,
// as the dialog manager makes it.
RECT units(HWND dialog, INT16 x, INT16 y, INT16 cx, INT16 cy) {
  RECT at{x, y, x, y}, size{0, 0, cx, cy};
  MapDialogRect(dialog, &at);
  MapDialogRect(dialog, &size);
  return RECT{at.left, at.top, static_cast<INT16>(at.left + size.right), static_cast<INT16>(at.top + size.bottom)};
}

bool looksDefault(HWND dialog, INT16 id) {
  return (SendDlgItemMessage(dialog, id, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
}

HWND shownPage(HWND dialog) {
  for (HWND w = GetWindow(dialog, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[16] = "";
    GetClassName(w, cls, sizeof cls);
    if (std::strcmp(cls, WC_DIALOG) == 0) return w;
  }
  return 0;
}

bool has(const std::vector<std::string> &calls, const std::string &call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

void expectRect(const RECT &r, INT16 left, INT16 top, INT16 right, INT16 bottom, const char *what) {
  EXPECT_EQ(r.left, left) << what;
  EXPECT_EQ(r.top, top) << what;
  EXPECT_EQ(r.right, right) << what;
  EXPECT_EQ(r.bottom, bottom) << what;
}

}  // namespace

// The page area takes the largest width and the largest height, from
// different pages; the frame grows round it and its buttons move with it.
TEST_F(FrameTest, LayoutTakesTheLargestPageWidthAndHeight) {
  category({page("Wide", 300, 100), page("Tall", 200, 260)});
  category({page("Small", 150, 150)});
  HRESULT r = runFrame([](HWND d) {
    call(d, [](HWND d) {
      RECT tree = units(d, 7, 13, 96, 197), band = units(d, 110, 13, 216, 15), frameArea = units(d, 0, 0, 333, 249);
      RECT ok = units(d, 163, 228, 50, 14);
      auto dx = static_cast<INT16>(tree.right - frameArea.right + 300 + 1);
      auto dy = static_cast<INT16>(band.bottom - tree.bottom + 260);
      RECT client;
      GetClientRect(d, &client);
      expectRect(client, 0, 0, static_cast<INT16>(frameArea.right + dx), static_cast<INT16>(frameArea.bottom + dy),
                 "the frame");
      expectRect(clientRectOf(d, OPTSHEET_TREE_ID), tree.left, tree.top, tree.right,
                 static_cast<INT16>(tree.bottom + dy), "the tree");
      expectRect(clientRectOf(d, OPTSHEET_BAND_ID), band.left, band.top, static_cast<INT16>(band.right + dx),
                 band.bottom, "the band");
      expectRect(clientRectOf(d, IDOK), static_cast<INT16>(ok.left + dx), static_cast<INT16>(ok.top + dy),
                 static_cast<INT16>(ok.right + dx), static_cast<INT16>(ok.bottom + dy), "OK");
      HWND page = shownPage(d);
      RECT p;
      GetWindowRect(page, &p);
      POINT corner{p.left, p.top};
      ScreenToClient(d, &corner);
      EXPECT_EQ(corner.x, tree.right + 1);
      EXPECT_EQ(corner.y, band.bottom);
      EXPECT_EQ(p.right - p.left, 300);
      EXPECT_EQ(p.bottom - p.top, 260);
      // The band at 24 bits, left of the title's margin.
      EXPECT_EQ(w16h_WindowPixel(d, static_cast<INT16>(band.left + 2), static_cast<INT16>(band.top + 2)), 0xA0A0A0u);
      EXPECT_EQ(GetWindowLong(d, GWL_STYLE) & WS_VISIBLE, static_cast<LONG>(WS_VISIBLE));
    });
    w16h_DialogPress(d, IDCANCEL);
  });
  EXPECT_EQ(r, S_OK);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Wide: take object", "Wide: activate", "Wide: release object"}));
}

// Cancel after visiting three pages applies none; OK applies exactly
// those, each holding its category while it applies; the page never
// shown is never applied.
TEST_F(FrameTest, OkAppliesExactlyThePagesShownAndCancelNone) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    allPages.clear();
    allCategories.clear();
    g_calls.clear();
    TestPage *a = page("A"), *b = page("B"), *c = page("C"), *d = page("D");
    category({a, b, c});
    category({d});
    static bool pressOk;
    pressOk = ok;
    EXPECT_EQ(runFrame([](HWND f) {
                select(f, 1);
                select(f, 2);
                w16h_DialogPress(f, pressOk ? IDOK : IDCANCEL);
              }),
              S_OK);
    EXPECT_EQ(a->applied + b->applied + c->applied, ok ? 3 : 0);
    EXPECT_EQ(d->applied, 0);
    if (ok) {
      EXPECT_TRUE(has(g_calls, "A: apply with object"));
      EXPECT_TRUE(has(g_calls, "B: apply with object"));
      EXPECT_TRUE(has(g_calls, "C: apply with object")) << "the shown page applies while shown";
    }
    EXPECT_FALSE(has(g_calls, "D: activate"));
    EXPECT_EQ(g_calls.back(), "C: release object") << "the shown page gives its category back at the end";
  }
}

TEST_F(FrameTest, OneCategoryWithOnePageIsShownAndApplied) {
  TestPage *only = page("Only");
  category({only});
  EXPECT_EQ(runFrame([](HWND d) {
              call(d, [](HWND d) { EXPECT_EQ(itemAtRow(d, 1), 0u) << "one item in the tree"; });
              w16h_DialogPress(d, IDOK);
            }),
            S_OK);
  EXPECT_EQ(only->applied, 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Only: take object", "Only: activate", "Only: apply with object",
                                               "Only: release object"}));
}

// A page refusing to be left keeps the frame on it, and the tree's
// selection goes back to its item: a Down arrow afterwards moves to the
// page after it.  A page that cannot be shown gives its category back.
TEST_F(FrameTest, ARefusedOrFailedSwitchKeepsTheShownPageAndItsItem) {
  TestPage *a = page("A"), *b = page("B"), *c = page("C");
  category({a, b, c});
  static TestPage *first, *third;
  first = a;
  third = c;
  a->validate = S_FALSE;
  c->activate = E_FAIL;
  EXPECT_EQ(runFrame([](HWND d) {
              select(d, 1);
              call(d, [](HWND d) {
                EXPECT_EQ(SendDlgItemMessage(d, OPTSHEET_TREE_ID, TVM_GETNEXTITEM, TVGN_CARET, 0),
                          SendDlgItemMessage(d, OPTSHEET_TREE_ID, TVM_GETNEXTITEM, TVGN_ROOT, 0))
                    << "the tree is back on the shown page";
                first->validate = S_OK;
                SetFocus(GetDlgItem(d, OPTSHEET_TREE_ID));
              });
              w16h_DialogKey(d, VK_DOWN, 0);
              select(d, 2);
              w16h_DialogPress(d, IDCANCEL);
            }),
            S_OK);
  (void)third;
  EXPECT_EQ(g_calls, (std::vector<std::string>{
                         "A: take object", "A: activate", "A: validate",  // refused
                         "A: validate", "B: take object", "B: activate", "A: release object", "A: deactivate",
                         "B: validate", "C: take object", "C: activate", "C: release object",  // C cannot show
                         "B: release object"}));
}

// F1 opens the shown page's help once per press, never with Shift held or
// on auto-repeat; the Help button does the same; a page without a help
// topic opens none.
TEST_F(FrameTest, F1AndHelpCallTheShellWithTheShownPagesTopic) {
  TestPage *a = page("A"), *b = page("B");
  a->help = "veldrane:TOPIC_A";
  category({a, b});
  EXPECT_EQ(runFrame([](HWND d) {
              w16h_DialogKey(d, VK_F1, 0);
              w16h_DialogKey(d, VK_F1, W16H_SHIFT);
              w16h_DialogKey(d, VK_F1, W16H_CONTROL);
              call(d, [](HWND) {
                for (int i = 0; i < 3; i++) w16_InjectKey(VK_F1, FALSE, TRUE);  // held down: repeats
                w16_InjectKey(VK_F1, FALSE, FALSE);
              });
              w16h_DialogPress(d, OPTSHEET_HELP_ID);
              select(d, 1);
              w16h_DialogKey(d, VK_F1, 0);
              w16h_DialogPress(d, OPTSHEET_HELP_ID);
              w16h_DialogPress(d, IDCANCEL);
            }),
            S_OK);
  EXPECT_EQ(helped, (std::vector<std::string>{"veldrane:TOPIC_A", "veldrane:TOPIC_A", "veldrane:TOPIC_A"}));
}

// Tab from the tree lands on the page's first tab stop; from the page's
// last the focus goes on to the frame's OK; a push button with the focus
// looks the default, and with the focus elsewhere OK does again.  A
// character the tree does not take is the page's mnemonic.
TEST_F(FrameTest, TabAndMnemonicsCrossBetweenFrameAndPage) {
  category({page("A")});
  static std::vector<std::string> seen;
  seen.clear();
  auto look = [](HWND d) {
    seen.push_back(std::to_string(GetDlgCtrlID(GetFocus())) + (looksDefault(d, IDOK) ? " ok" : "") +
                   (looksDefault(d, IDCANCEL) ? " cancel" : ""));
  };
  static std::function<void(HWND)> record;
  record = look;
  EXPECT_EQ(runFrame([](HWND d) {
              call(d, [](HWND d) { SetFocus(GetDlgItem(d, OPTSHEET_TREE_ID)); });
              for (int i = 0; i < 5; i++) {
                w16h_DialogKey(d, VK_TAB, 0);
                call(d, record);
              }
              call(d, [](HWND d) { SetFocus(GetDlgItem(d, OPTSHEET_HELP_ID)); });
              w16h_DialogKey(d, VK_TAB, 0);  // past the label to the tree
              call(d, record);
              w16h_DialogKey(d, 'G', 0);
              call(d, record);
              w16h_DialogPress(d, IDCANCEL);
            }),
            S_OK);
  EXPECT_EQ(seen, (std::vector<std::string>{"201 ok", "202", "203 ok", "1 ok", "2 cancel", "1000 ok", "202"}));
}

// WM_QUIT ends the loop and is posted again with its exit code; the call
// still answers S_OK and nothing is applied.
TEST_F(FrameTest, QuitEndsTheLoopAndIsPostedAgain) {
  TestPage *a = page("A");
  category({a});
  EXPECT_EQ(runFrame([](HWND d) { call(d, [](HWND) { PostQuitMessage(7); }); }), S_OK);
  EXPECT_EQ(a->applied, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
}

// The owner's top-level window is disabled for the run and hears
// WM_ENTERIDLE while the frame waits; it is enabled again afterwards.
TEST_F(FrameTest, TheOwnersTopLevelWindowIsDisabledAndToldOfIdleTime) {
  category({page("A")});
  static int idles;
  static HWND top;
  idles = 0;
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // The shell's answer to idle time ends the frame here.
    if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX && LOWORD(l) == frame && idles++ == 0)
      PostMessage(frame, WM_COMMAND, IDCANCEL, 0);
    return DefWindowProc(h, m, w, l);
  };
  wc.hInstance = module;
  wc.lpszClassName = "ShellWindow";
  ASSERT_NE(RegisterClass(&wc), 0);
  top = CreateWindow("ShellWindow", "Shell", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, 0, 0, module, nullptr);
  HWND child = CreateWindow("ShellWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 60, 40, top, 0, module, nullptr);
  EXPECT_EQ(runFrame(
                [](HWND d) {
                  call(d, [](HWND d) {
                    EXPECT_FALSE(IsWindowEnabled(top));
                    EXPECT_EQ(GetWindow(d, GW_OWNER), top);
                  });
                },
                0, child),
            S_OK);
  EXPECT_TRUE(IsWindowEnabled(top));
  EXPECT_GT(idles, 0);
  DestroyWindow(top);
  UnregisterClass("ShellWindow", module);
}

// The page site: its interfaces, its unused members, and the keys it hands
// the frame; it goes when the last page lets it go.
TEST_F(FrameTest, ThePageSiteAnswersAsTheFramesSide) {
  static TestPage *shown;
  shown = page("A");
  category({shown});
  EXPECT_EQ(runFrame([](HWND d) {
              call(d, [](HWND) {
                IPropertyPageSite *site = shown->site;
                ASSERT_NE(site, nullptr);
                void *out = nullptr;
                EXPECT_EQ(site->QueryInterface(IID_IPropertyPageSite, &out), S_OK);
                EXPECT_EQ(out, site);
                site->Release();
                EXPECT_EQ(site->QueryInterface(IID_IUnknown, &out), S_OK);
                site->Release();
                EXPECT_EQ(site->QueryInterface(IID_IPropertyPage, &out), E_NOINTERFACE);
                EXPECT_EQ(out, nullptr);
                DWORD locale = 0;
                IUnknown *container = nullptr;
                EXPECT_EQ(site->GetLocaleID(&locale), E_NOTIMPL);
                EXPECT_EQ(site->GetPageContainer(&container), E_NOTIMPL);
                EXPECT_EQ(site->OnStatusChange(0), S_OK);
                MSG other{0, WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
                EXPECT_EQ(site->TranslateAccelerator(&other), S_FALSE) << "a message for no window of the frame";
              });
              w16h_DialogPress(d, IDCANCEL);
            }),
            S_OK);
}

// Set-up failures: the call answers the failure before any window is
// shown, after giving back every reference and block it took.
TEST_F(FrameTest, SetUpFailuresAnswerBeforeAnyWindowAndReturnEverything) {
  struct Case {
    const char *what;
    std::function<void(TestPage *, TestPage *, TestCategory *)> make;
    HRESULT expected;
  } cases[] = {
      {"the second category has no pages to give", [](TestPage *, TestPage *, TestCategory *c) { c->result = E_FAIL; },
       E_FAIL},
      {"a page without a title", [](TestPage *, TestPage *b, TestCategory *) { b->noTitle = true; }, E_UNEXPECTED},
      {"a page without information", [](TestPage *, TestPage *b, TestCategory *) { b->info = E_NOTIMPL; }, E_NOTIMPL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    allPages.clear();
    allCategories.clear();
    TestPage *a = page("A"), *b = page("B");
    category({a});
    TestCategory *second = category({b});
    c.make(a, b, second);
    DWORD shown = w16h_DialogRecord().shown;
    EXPECT_EQ(runFrame([](HWND d) { w16h_DialogPress(d, IDCANCEL); }), c.expected);
    EXPECT_EQ(w16h_DialogRecord().shown, shown);
    for (TestPage *p : {a, b}) {
      EXPECT_EQ(p->references, 1u);
      EXPECT_EQ(p->site, nullptr);
    }
    EXPECT_EQ(w16h_LiveLocalBlocks(), localBlocks);
    EXPECT_EQ(w16h_LiveComBlocks(), comBlocks);
  }
}

// A failing page before a good one in the same category does not stop
// it: the category answers for its last page, and the frame opens.
TEST_F(FrameTest, ACategoryAnswersForItsLastPage) {
  TestPage *bad = page("Bad"), *good = page("Good");
  bad->info = E_NOTIMPL;
  category({bad, good});
  EXPECT_EQ(runFrame([](HWND d) { w16h_DialogPress(d, IDCANCEL); }), S_OK);
}

// Out of local or task memory at every allocation in turn: each run either
// fails with nothing left behind or runs the frame to Cancel.
TEST_F(FrameTest, OutOfMemoryAtEveryStepLeavesNothingBehind) {
  static std::vector<std::string> boxes;
  w16_SetMessageBoxAnswerer(
      [](HWND, const char *text, const char *, UINT, void *) -> INT16 {
        boxes.emplace_back(text);
        return IDOK;
      },
      nullptr);
  w16_SetTerminateHandler([](HTASK, WORD, void *) {}, nullptr);
  for (int local = 0; local < 2; local++) {
    bool ranToTheEnd = false;
    for (long successes = 0; successes < 64 && !ranToTheEnd; successes++) {
      SCOPED_TRACE((local != 0 ? "local allocation " : "task allocation ") + std::to_string(successes));
      allPages.clear();
      allCategories.clear();
      g_calls.clear();
      category({page("A"), page("B")});
      category({page("C")});
      if (local != 0) {
        w16_FailLocalAllocation(successes);
      } else {
        w16_FailComAllocation(static_cast<DWORD>(successes));
      }
      HRESULT r = runFrame([](HWND d) { w16h_DialogPress(d, IDCANCEL); });
      w16_FailLocalAllocation(-1);
      w16_FailComAllocation(0xFFFFFFFF);
      if (r == S_OK) ranToTheEnd = has(g_calls, "A: activate");
      EXPECT_TRUE(r == S_OK || r == E_OUTOFMEMORY || r == E_FAIL) << std::hex << r;
      for (auto &p : allPages) EXPECT_EQ(p->references, 1u);
      EXPECT_EQ(w16h_LiveWindows(), windows);
      EXPECT_EQ(w16h_LiveLocalBlocks(), localBlocks);
      EXPECT_EQ(w16h_LiveComBlocks(), comBlocks);
    }
    EXPECT_TRUE(ranToTheEnd);
  }
  w16_SetTerminateHandler(nullptr, nullptr);
  w16_SetMessageBoxAnswerer(nullptr, nullptr);
  // Without room for the tree's items no page is shown at the start,
  // which the frame reports as a failed assertion; nothing else may fail.
  for (auto &b : boxes) EXPECT_EQ(b.rfind("Expression page != 0, ", 0), 0u) << b;
}

// The caller's contract: no category, or an initial category past the
// last, is reported in the assertion box.
TEST_F(FrameTest, TheCallersContractIsAnAssertion) {
  static std::vector<std::string> boxes;
  boxes.clear();
  w16_SetMessageBoxAnswerer(
      [](HWND, const char *text, const char *caption, UINT, void *) -> INT16 {
        boxes.push_back(std::string(caption) + ": " + text);
        return IDOK;
      },
      nullptr);
  w16_SetTerminateHandler([](HTASK, WORD, void *) {}, nullptr);
  IPreferenceCategory *one = category({page("A")});
  EXPECT_EQ(create(0, 0, 0, "", 0, &one, 0, nullptr), 1);
  EXPECT_EQ(create(0, 0, 0, "", 1, &one, 1, nullptr), E_INVALIDARG);
  w16_SetTerminateHandler(nullptr, nullptr);
  w16_SetMessageBoxAnswerer(nullptr, nullptr);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind("ASSERTION FAILED: Expression nCategories > 0, File ", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[1].rfind("ASSERTION FAILED: Expression nInitialCategory < nCategories, File ", 0), 0u) << boxes[1];
}
