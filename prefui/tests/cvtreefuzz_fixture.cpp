// cvtreefuzz_fixture.cpp: one run of the category tree over an input.
#include "cvtreefuzz.h"

#include "optsheet/cvtree.h"
#include "win16/controls.h"
#include "win16/gdiinspect.h"
#include "win16/harness.h"
#include "win16/localheap.h"
#include "win16/paint.h"
#include "win16/toolhelp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Turns a byte string into window messages for one category tree and checks that nothing outlives
// it. The first byte picks style bits, and every further three bytes form an operation whose
// handles come from the items inserted so far. The one-time setup has to run before the live
// counts are taken, because those counts are compared again after the parent, and the tree with
// it, is destroyed. A mismatch or a failed assertion aborts the process, which is how the fuzzer
// notices it.
constexpr HINSTANCE kInstance = 1;
LRESULT g_answer = 0;  // the parent's reply to every notification

LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) return g_answer;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

[[noreturn]] void broken(const char *rule) {
  std::fprintf(stderr, "cvtree fuzz: %s\n", rule);
  std::abort();
}

// The harness, the classes and the terminate handler last for the whole process, so later runs
// return at once and their baselines already include them.
void startOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  w16h_Begin(24);
  WNDCLASS wc{};
  wc.lpfnWndProc = parentProc;
  wc.hInstance = kInstance;
  wc.lpszClassName = "TreeFuzzParent";
  RegisterClass(&wc);
  CVTreeRegister(kInstance);
  w16_SetTerminateHandler([](HTASK, WORD, void *) { broken("an assertion of the tree failed"); }, nullptr);
}

const UINT kKeys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR,
                      VK_NEXT, VK_BACK, VK_RETURN, VK_TAB, VK_ADD, 'A'};

// The input read a byte at a time, zeros past its end.
struct Reader {
  const uint8_t *data;
  size_t size, at = 0;
  bool more() const { return at < size; }
  // An operation cut off by the end of the input gets zeros for its missing bytes, so any length
  // is valid input, even none.
  uint8_t next() { return at < size ? data[at++] : 0; }
};

}  // namespace

int cvtree_FuzzOne(const uint8_t *data, size_t size) {
  startOnce();
  UINT blocks = w16h_LiveLocalBlocks(), windows = w16h_LiveWindows();
  DWORD objects = w16h_LiveGdiObjects();
  HWND parent = CreateWindow("TreeFuzzParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0, 0,
                             kInstance, nullptr);
  Reader in{data, size};
  DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | (in.next() & 0x27);
  HWND tree = CreateWindow(CVTREE_CLASS, "", style, 0, 0, 120, 80, parent, 1000, kInstance, nullptr);
  SendMessage(tree, WM_SETFONT, 0, 0);
  std::vector<HTREEITEM> items;
  // Maps a byte to a handle: with three items, 7 gives items[1], while 10 is a multiple of 5 and
  // gives the root. 250 gives 0xFAFA.
  auto pick = [&](uint8_t b) -> HTREEITEM {
    if (b >= 250) return static_cast<HTREEITEM>(b) << 8 | b;  // most likely no item at all
    return items.empty() || b % 5 == 0 ? TVI_ROOT : items[b % items.size()];
  };
  while (in.more()) {
    uint8_t op = in.next(), a = in.next(), b = in.next();
    // The top bit sets the reply while the whole byte picks the operation: 0x83 is 131, so the
    // reply is 1 and 131 % 12 = 11 moves the focus.
    g_answer = (op & 0x80) != 0 ? 1 : 0;
    switch (op % 12) {
      case 0:
      case 1: {
        TV_INSERTSTRUCT is{pick(a), (b & 1) != 0 ? TVI_FIRST : TVI_LAST, {}};
        is.item.pszText = const_cast<char *>(b & 2 ? "a longer label" : "x");
        auto made = static_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
        if (made != 0) items.push_back(made);
        break;
      }
      case 2: SendMessage(tree, TVM_EXPAND, b % 4, static_cast<LPARAM>(pick(a))); break;
      case 3: SendMessage(tree, TVM_SELECTITEM, b & 1 ? TVGN_CARET : TVGN_FIRSTVISIBLE, static_cast<LPARAM>(pick(a))); break;
      case 4: SendMessage(tree, TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(pick(a))); break;
      case 5: {
        // Shifting by 20 lets points run from -20 to 235, so they fall outside the 120 by 80 tree
        // on every side.
        TV_HITTESTINFO hit{{static_cast<INT16>(a - 20), static_cast<INT16>(b - 20)}, 0, 0};
        SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        break;
      }
      case 6: SendMessage(tree, WM_LBUTTONDOWN, 0, MAKELONG(a % 130, b % 90)); break;
      case 7: SendMessage(tree, WM_LBUTTONDBLCLK, 0, MAKELONG(a % 130, b % 90)); break;
      case 8:
        // Ctrl goes through the input queue and is pumped before the key is sent. It is released
        // afterwards so that it does not stay down for later operations.
        if (b & 1) w16h_KeyDown(VK_CONTROL, FALSE), w16h_Pump();
        SendMessage(tree, WM_KEYDOWN, kKeys[a % (sizeof kKeys / sizeof kKeys[0])], 0);
        if (b & 1) w16h_KeyUp(VK_CONTROL, FALSE), w16h_Pump();
        break;
      case 9: SendMessage(tree, WM_VSCROLL, a % 10, MAKELONG(b, 0)); break;
      case 10: {
        RECT r{};
        HTREEITEM h = pick(a);
        // The message takes its item handle in the first bytes of the rectangle it fills.
        std::memcpy(&r, &h, sizeof h);
        SendMessage(tree, TVM_GETITEMRECT, b & 1, reinterpret_cast<LPARAM>(&r));
        break;
      }
      default: SetFocus(b & 1 ? tree : parent); w16h_Pump(); break;
    }
  }
  w16h_Pump();
  DestroyWindow(parent);
  w16h_Pump();
  if (w16h_LiveLocalBlocks() != blocks) broken("local blocks were left behind");
  if (w16h_LiveWindows() != windows) broken("windows were left behind");
  if (w16h_LiveGdiObjects() != objects) broken("GDI objects were left behind");
  return static_cast<int>(items.size());
}
