// control_fixture.h: a visible parent window at the screen's top left for
// the standard controls, with helpers to make controls, find the screen
// point of a client point, and read texts and selections.
#ifndef PLATFORM_TESTS_CONTROL_FIXTURE_H
#define PLATFORM_TESTS_CONTROL_FIXTURE_H

#include "user_fixture.h"
#include "win16/controls.h"
#include "win16/gdifont.h"
#include "win16/memory.h"
#include "win16/menu.h"

#include <utility>

using Lines = std::vector<std::string>;

// Gives the control tests a bare popup as parent, whose top-left corner sits at the screen's
// origin, so a child's position is also its screen position. Children come from control(), which
// names them for the log; describeMore() then turns messages into text lines that tests compare
// with take(). A test replaces the parent's answers when a control asks for colours or drawing.
// Teardown destroys the windows before the brush, because the parent's answer still hands that
// brush out while controls paint.
class ControlTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    parent_ = make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    // Handles what creating the parent left pending, so that it does not mix with a test's own
    // messages.
    w16h_Pump();
  }
  void TearDown() override {
    // A test may have destroyed the parent itself; its children go with it.
    if (IsWindow(parent_)) DestroyWindow(parent_);
    w16h_Pump();
    dropBrush();
    UserTest::TearDown();
    EXPECT_EQ(w16h_LiveMenus(), 0u);
  }

  // The name is attached after CreateWindow returns, so messages sent during creation reach the
  // parent while the child is still unnamed. A zero result is passed on, since some tests expect
  // creation to fail. For an EDIT the instance may be a global memory block that holds the text.
  HWND control(const std::string &name, const char *cls, DWORD style, INT16 x, INT16 y, INT16 w,
               INT16 h, WORD id, const char *text = "", HINSTANCE instance = 1) {
    HWND c = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_, id,
                          instance, nullptr);
    if (c != 0) nameWindow(c, name);
    return c;
  }

  // The screen point of a client point of a window.
 public:
  // Public, like the static helpers below it, so that free functions such as run() in the button
  // tests can call it.
  static POINT screen(HWND hwnd, INT16 x, INT16 y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }
  static void click(HWND hwnd, INT16 x, INT16 y) {
    POINT p = screen(hwnd, x, y);
    w16h_Click(p.x, p.y, W16_BUTTON_LEFT);
    w16h_Pump();
  }

  static std::string text(HWND hwnd) {
    // One character more than the length leaves room for the terminator, which the resize then
    // cuts off. The size is passed as INT16, so longer texts, such as one of 60000 characters,
    // need another way of reading.
    std::string s(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    s.resize(static_cast<size_t>(GetWindowText(hwnd, s.data(), static_cast<INT16>(s.size()))));
    return s;
  }
  // The start is in the low word and the end in the high word: 0x00040001 gives {1, 4}.
  static std::pair<int, int> selection(HWND edit) {
    LRESULT r = SendMessage(edit, EM_GETSEL, 0, 0);
    return {LOWORD(r), HIWORD(r)};
  }
  // The width of a text in the system font.
  static INT16 width(const std::string &s) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE sz{0, 0};
    GetTextExtentPoint(dc, s.data(), static_cast<INT16>(s.size()), &sz);
    // The old font goes back before the DC is deleted, so the stock font is not left selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    return sz.cx;
  }
  static RECT clientRect(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
  }
  static LPARAM ptr(const void *p) { return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(p)); }

 protected:

  // Makes the parent answer WM_CTLCOLOR with a solid brush of `rgb`
  // (0xRRGGBB) and that background colour.
  void paintControlsIn(DWORD rgb) {
    // The shifts split 0xRRGGBB for RGB(), as a COLORREF keeps red in its low byte: 0xFF0000 gives
    // 255, 0, 0. Call it once per test, because brush_ holds a single handle.
    brush_ = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    HBRUSH b = brush_;
    answer(parent_, WM_CTLCOLOR, [b, rgb](HWND, UINT, WPARAM w, LPARAM) -> LRESULT {
      SetBkColor(static_cast<HDC>(w), RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
      return b;
    });
  }
  // Makes a window answer WM_DRAWITEM by filling the item red.
  void drawItemsRed(HWND owner) {
    answer(owner, WM_DRAWITEM, [](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
      auto *d = reinterpret_cast<const DRAWITEMSTRUCT *>(static_cast<uintptr_t>(l));
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      FillRect(d->hDC, &d->rcItem, red);
      DeleteObject(red);
      return TRUE;
    });
  }
  // Clearing the handle makes a second call, or one without a brush, do nothing.
  void dropBrush() {
    if (brush_ != 0) DeleteObject(brush_);
    brush_ = 0;
  }

  // Gives one log line for the messages listed and an empty string for others. Notification codes
  // and some item numbers are printed as signed words, so item 0xFFFF reads as -1.
  std::string describeMore(HWND hwnd, UINT m, WPARAM w, LPARAM l) const override {
    std::string s = name(hwnd) + " ";
    switch (m) {
      case WM_COMMAND:
        return s + "COMMAND " + std::to_string(w) + " " + name(LOWORD(l)) + " " +
               std::to_string(static_cast<INT16>(HIWORD(l)));
      case WM_VSCROLL: case WM_HSCROLL:
        return s + (m == WM_VSCROLL ? "VSCROLL " : "HSCROLL ") + std::to_string(w) + " " +
               std::to_string(static_cast<INT16>(LOWORD(l))) + " " + name(HIWORD(l));
      case WM_INITMENU: return s + "INITMENU " + std::to_string(w);
      case WM_INITMENUPOPUP:
        return s + "INITMENUPOPUP " + std::to_string(w) + " " + std::to_string(LOWORD(l));
      case WM_MENUSELECT:
        return s + "MENUSELECT " + std::to_string(w) + " " + std::to_string(LOWORD(l)) + " " +
               std::to_string(HIWORD(l));
      case WM_DRAWITEM: {
        auto *d = reinterpret_cast<const DRAWITEMSTRUCT *>(static_cast<uintptr_t>(l));
        return s + "DRAWITEM " + std::to_string(d->CtlType) + " " + std::to_string(d->CtlID) + " item " +
               std::to_string(static_cast<INT16>(d->itemID)) + " action " + std::to_string(d->itemAction) +
               " state " + std::to_string(d->itemState) + " data " + std::to_string(d->itemData);
      }
      case WM_MEASUREITEM: {
        auto *m = reinterpret_cast<const MEASUREITEMSTRUCT *>(static_cast<uintptr_t>(l));
        return s + "MEASUREITEM " + std::to_string(m->CtlType) + " " + std::to_string(m->CtlID) + " item " +
               std::to_string(static_cast<INT16>(m->itemID)) + " data " + std::to_string(m->itemData);
      }
      case WM_DELETEITEM: {
        auto *d = reinterpret_cast<const DELETEITEMSTRUCT *>(static_cast<uintptr_t>(l));
        return s + "DELETEITEM " + std::to_string(d->CtlType) + " " + std::to_string(d->CtlID) + " item " +
               std::to_string(d->itemID) + " " + name(d->hwndItem) + " data " + std::to_string(d->itemData);
      }
      default: return {};
    }
  }

  HWND parent_ = 0;
  HBRUSH brush_ = 0;
};

#endif
