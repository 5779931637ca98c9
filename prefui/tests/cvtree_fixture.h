// cvtree_fixture.h: a parent window that writes down the tree's
// notifications and answers them as a test asks, and a CVTreeView child
// of it with the system font; every window, GDI object and local block is
// gone at the end of each test.
#ifndef PREFUI_TESTS_CVTREE_FIXTURE_H
#define PREFUI_TESTS_CVTREE_FIXTURE_H

#include "optsheet/cvtree.h"
#include "win16/controls.h"
#include "win16/gdi.h"
#include "win16/gdifont.h"
#include "win16/harness.h"
#include "win16/localheap.h"
#include "win16/paint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

// What the parent heard: the code and, for tree records, the action and
// the items.
struct Heard {
  INT16 code;
  UINT action;
  HTREEITEM oldItem, newItem;
  UINT newState;
  WORD key;
};

class TreeTest : public ::testing::Test {
 protected:
  static constexpr INT16 kTreeId = 1000;
  static constexpr HINSTANCE kInstance = 1;

  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    self_ = this;
    windowsAtStart_ = w16h_LiveWindows();
    blocksAtStart_ = w16h_LiveLocalBlocks();
    WNDCLASS wc{};
    wc.lpfnWndProc = parentProc;
    wc.hInstance = kInstance;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "TreeParent";
    ASSERT_NE(RegisterClass(&wc), 0);
    ASSERT_NE(CVTreeRegister(kInstance), 0);
  }
  void TearDown() override {
    if (IsWindow(parent_)) DestroyWindow(parent_);
    w16h_Pump();
    EXPECT_TRUE(CVTreeUnregister(kInstance));
    UnregisterClass("TreeParent", kInstance);
    w16_FailLocalAllocation(-1);
    EXPECT_EQ(w16h_LiveWindows(), windowsAtStart_);
    EXPECT_EQ(w16h_LiveGdiObjects(), 0u);
    EXPECT_EQ(w16h_LiveLocalBlocks(), blocksAtStart_);
    self_ = nullptr;
  }

  // A tree of `rows` rows of the system font's height (with a scroll bar
  // beside them), in a parent at the screen's corner.
  HWND makeTree(DWORD treeStyle, INT16 rows, INT16 width = 160) {
    parent_ = CreateWindow("TreeParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, 0, 0,
                           kInstance, nullptr);
    EXPECT_NE(parent_, 0);
    rowHeight_ = systemRowHeight();
    tree_ = CreateWindow(CVTREE_CLASS, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | treeStyle, 0, 0,
                         static_cast<INT16>(width + 16), static_cast<INT16>(rows * rowHeight_),
                         parent_, static_cast<HMENU>(kTreeId), kInstance, nullptr);
    EXPECT_NE(tree_, 0);
    SendMessage(tree_, WM_SETFONT, 0, 0);
    heard_.clear();
    return tree_;
  }

  static INT16 systemRowHeight() {
    HDC hdc = GetDC(0);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    ReleaseDC(0, hdc);
    INT16 cy = tm.tmHeight > 16 ? tm.tmHeight : 16;
    return static_cast<INT16>(cy + (cy & 1));
  }

  HTREEITEM insert(HTREEITEM parent, const char *text, HTREEITEM after = TVI_LAST,
                   LPARAM param = 0) {
    TV_INSERTSTRUCT is{};
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.pszText = const_cast<char *>(text);
    is.item.lParam = param;
    return static_cast<HTREEITEM>(SendMessage(tree_, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
  }

  LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessage(tree_, message, wParam, lParam); }
  BOOL expand(HTREEITEM item, UINT action) { return static_cast<BOOL>(send(TVM_EXPAND, action, static_cast<LPARAM>(item))); }
  BOOL selectItem(HTREEITEM item) { return static_cast<BOOL>(send(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item))); }

  TV_HITTESTINFO hit(INT16 x, INT16 y) {
    TV_HITTESTINFO info{{x, y}, 0, 0};
    send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    return info;
  }
  // The item shown in row k (0 past the last).
  HTREEITEM rowItem(int k) { return hit(40, static_cast<INT16>(k * rowHeight_ + 1)).hItem; }

  // The item rectangle, or an empty one when it is not in view.
  RECT itemRect(HTREEITEM item, BOOL labelOnly) {
    RECT r{};
    std::memcpy(&r, &item, sizeof item);
    if (!send(TVM_GETITEMRECT, labelOnly, reinterpret_cast<LPARAM>(&r))) return RECT{};
    return r;
  }

  INT16 scrollMax() {
    INT16 low = 0, high = 0;
    GetScrollRange(tree_, SB_VERT, &low, &high);
    return high;
  }

  std::vector<INT16> codes() const {
    std::vector<INT16> out;
    for (const Heard &h : heard_) out.push_back(h.code);
    return out;
  }
  const Heard *last(INT16 code) const {
    for (auto it = heard_.rbegin(); it != heard_.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }

  static LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_NOTIFY || self_ == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
    const auto *hdr = reinterpret_cast<const NMHDR *>(static_cast<uintptr_t>(lParam));
    auto code = static_cast<INT16>(LOWORD(hdr->code));
    Heard h{code, 0, 0, 0, 0, 0};
    EXPECT_EQ(HIWORD(hdr->code), 0);
    EXPECT_EQ(hdr->idFrom, static_cast<DWORD>(kTreeId));
    EXPECT_EQ(wParam, static_cast<WPARAM>(kTreeId));
    if (code <= TVN_SELCHANGING && code >= TVN_ITEMEXPANDED) {
      const auto *nm = reinterpret_cast<const NM_TREEVIEW *>(hdr);
      h.action = nm->action;
      h.oldItem = nm->itemOld.hItem;
      h.newItem = nm->itemNew.hItem;
      h.newState = nm->itemNew.state;
    }
    if (code == TVN_KEYDOWN) h.key = reinterpret_cast<const TV_KEYDOWN *>(hdr)->wVKey;
    self_->heard_.push_back(h);
    auto answer = self_->answers_.find(code);
    return answer == self_->answers_.end() ? 0 : answer->second;
  }

  static inline TreeTest *self_ = nullptr;
  HWND parent_ = 0, tree_ = 0;
  INT16 rowHeight_ = 16;
  std::vector<Heard> heard_;
  std::map<INT16, LRESULT> answers_;  // the parent's reply to a code
  UINT windowsAtStart_ = 0, blocksAtStart_ = 0;
};

#endif
