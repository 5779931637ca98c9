// The category tree: insertion, expansion, scrolling, hit testing,
// selection, keyboard and mouse, painting, and hostile handles.
#include "cvtree_fixture.h"

#include "cvtest/command.h"
#include "cvtest/needs.h"

#include "win16/ctl3d.h"
#include "win16/dialog.h"
#include "win16/gdidraw.h"
#include "win16/gdiinspect.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/module.h"
#include "win16/msgbox.h"
#include "win16/toolhelp.h"

#include <cstdlib>
#include <random>
#include <string>

namespace {

// Drives the tree control by window messages and checks what a user or a parent window could
// observe: which item a row shows, the scroll range, the notifications and the painted pixels.
// Tree builds on the recording parent of the fixture, whose heard_ list grows with each
// notification and whose answers_ map decides the parent's replies, so tests clear them between
// steps. Most expectations follow from simple counting: the scroll range is the number of shown
// items less the rows that fit. TreePaint adds pixel reading for the drawing tests.
constexpr DWORD kStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

// Three top-level items; the second ("B") holds two children.
struct Sample {
  HTREEITEM a, b, b1, b2, c;
};

}  // namespace

class Tree : public TreeTest {
 protected:
  // Ten rows hold all five items even with B open, so nothing scrolls unless a test asks for fewer
  // rows. B starts collapsed, which puts Mail in row 2; once B is open, row 2 shows Languages.
  // Many tests read B's state from that row.
  Sample sample(DWORD style = kStyle, INT16 rows = 10) {
    makeTree(style, rows);
    Sample s{};
    s.a = insert(TVI_ROOT, "Appearance");
    s.b = insert(TVI_ROOT, "Browser");
    s.b1 = insert(s.b, "Languages");
    s.b2 = insert(s.b, "Applications");
    // A parent of 0 is taken as the root, just like TVI_ROOT.
    s.c = insert(0, "Mail");
    heard_.clear();
    return s;
  }
  // Sends the key straight to the tree, bypassing the input queue, so the state of Ctrl or Shift
  // is not touched. The result tells whether the tree handled the key.
  void key(UINT vk) { lastKeyResult_ = send(WM_KEYDOWN, vk, 0); }
  LRESULT lastKeyResult_ = 0;
};

TEST_F(Tree, CreationReadsTheClassAndAsksForTheThreeDimensionalBorder) {
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(kInstance, CVTREE_CLASS, &wc));
  EXPECT_EQ(wc.style, CS_DBLCLKS);
  EXPECT_EQ(wc.cbWndExtra, 4);
  EXPECT_EQ(wc.hbrBackground, static_cast<HBRUSH>(COLOR_WINDOW + 1));
  // The count is compared with its value before creation, so calls made earlier do not matter.
  UINT calls = w16h_Ctl3dRecord().calls;
  makeTree(kStyle, 5);
  EXPECT_EQ(w16h_Ctl3dRecord().calls, calls + 1);
  EXPECT_EQ(w16h_Ctl3dRecord().lastWindow, tree_);
  EXPECT_EQ(w16h_Ctl3dRecord().lastTypes, 1);
  EXPECT_EQ(send(WM_GETDLGCODE, 0, 0), 0x81);
  EXPECT_EQ(send(TVM_GETVISIBLECOUNT, 0, 0), 5);
}

TEST_F(Tree, TheRowHeightIsTheFontsHeightAtLeastSixteenAndEven) {
  makeTree(kStyle, 1);
  // A client 120 pixels high divides evenly by heights such as 20 and 24, which makes the visible
  // count tell the row height.
  SetWindowPos(tree_, 0, 0, 0, 176, 120, SWP_NOMOVE | SWP_NOZORDER);
  for (INT16 height : {8, 16, 19, 20, 23, 40}) {
    LOGFONT lf{};
    lf.lfHeight = height;
    HFONT font = CreateFontIndirect(&lf);
    HDC hdc = GetDC(tree_);
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    // The font is taken out of the device context here, and out of the tree by the later
    // WM_SETFONT of 0, so that nothing still uses it when it is deleted.
    SelectObject(hdc, old);
    ReleaseDC(tree_, hdc);
    // Works from the height the font really got, not the one asked for. A height of 19 gives rows
    // of 20 and a count of 6; 23 gives 24 and a count of 5; anything below 16 gives 16 and a count
    // of 7.
    int cy = tm.tmHeight < 16 ? 16 : tm.tmHeight + (tm.tmHeight & 1);
    send(WM_SETFONT, font, MAKELONG(TRUE, 0));
    EXPECT_EQ(send(TVM_GETVISIBLECOUNT, 0, 0), 120 / cy) << "font height " << tm.tmHeight;
    send(WM_SETFONT, 0, 0);
    DeleteObject(font);
  }
}

// Inserts out of order on purpose: "one" comes last but goes first, and "first" is put before
// "inner". The two children must not take rows until their parent is expanded.
TEST_F(Tree, InsertionFirstAndLastOrdersTheRowsAndCollapsedChildrenStayHidden) {
  makeTree(kStyle, 10);
  HTREEITEM two = insert(TVI_ROOT, "two");
  HTREEITEM three = insert(TVI_ROOT, "three", TVI_LAST);
  HTREEITEM one = insert(TVI_ROOT, "one", TVI_FIRST);
  HTREEITEM inner = insert(two, "inner");
  HTREEITEM first = insert(two, "first", TVI_FIRST);
  ASSERT_NE(one, 0u);
  // The first item ever inserted stays the first row until everything fits.
  EXPECT_EQ(rowItem(0), one);
  EXPECT_EQ(rowItem(1), two);
  EXPECT_EQ(rowItem(2), three);
  EXPECT_EQ(rowItem(3), 0u);
  ASSERT_TRUE(expand(two, TVE_EXPAND));
  std::vector<HTREEITEM> want{one, two, first, inner, three};
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(rowItem(static_cast<int>(k)), want[k]) << k;
  EXPECT_EQ(rowItem(5), 0u);
}

// Three top-level items fill the three rows exactly, so the range is 0. The four children under
// collapsed Mail must leave it so; opening B makes five shown items, and 5 - 3 gives 2.
TEST_F(Tree, InsertingUnderACollapsedParentChangesNeitherCountNorBar) {
  Sample s = sample(kStyle, 3);
  INT16 range = scrollMax();
  EXPECT_EQ(range, 0);
  for (int i = 0; i < 4; ++i) insert(s.c, "hidden");
  EXPECT_EQ(scrollMax(), range);
  EXPECT_EQ(rowItem(2), s.c);
  // Shown items beyond the rows make the bar's range the excess.
  expand(s.b, TVE_EXPAND);
  EXPECT_EQ(scrollMax(), 2);
}

TEST_F(Tree, ExpandAnswersWhetherTheStateChanged) {
  Sample s = sample();
  struct Case {
    const char *what;
    HTREEITEM item;
    UINT action;
    BOOL changed;
  } cases[] = {
      {"collapse a collapsed item", s.b, TVE_COLLAPSE, FALSE},
      {"expand it", s.b, TVE_EXPAND, TRUE},
      {"expand it again", s.b, TVE_EXPAND, FALSE},
      {"toggle it shut", s.b, TVE_TOGGLE, TRUE},
      {"toggle it open", s.b, TVE_TOGGLE, TRUE},
      {"expand a childless item", s.a, TVE_EXPAND, FALSE},
      {"an action of no bit", s.b, 0, FALSE},
      {"the root's value", TVI_ROOT, TVE_COLLAPSE, FALSE},
      {"no item", 0, TVE_TOGGLE, FALSE},
  };
  // The cases run on one tree and build on each other: each starts from the state its predecessor
  // left. After the two toggles B is open, as the check of row 2 confirms.
  for (const Case &c : cases) EXPECT_EQ(expand(c.item, c.action), c.changed) << c.what;
  EXPECT_EQ(rowItem(2), s.b1);
  // The message sends no expansion notifications.
  for (const Heard &h : heard_) EXPECT_NE(h.code, TVN_ITEMEXPANDING);
}

// The smallest overflow there is: five items in four rows leave a range of 1. Every scroll code
// must then end at 0 or 1.
TEST_F(Tree, AClientExactlyNRowsHighWithOneMoreItemScrollsOneRow) {
  makeTree(kStyle, 4);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 5; ++i) items.push_back(insert(TVI_ROOT, ("item " + std::to_string(i)).c_str()));
  EXPECT_EQ(scrollMax(), 1);
  struct Step {
    WPARAM code;
    INT16 thumb;
    int position;
  } steps[] = {
      {SB_LINEUP, 0, 0},   {SB_LINEDOWN, 0, 1},       {SB_LINEDOWN, 0, 1},
      {SB_TOP, 0, 0},      {SB_PAGEDOWN, 0, 1},       {SB_PAGEUP, 0, 0},
      {SB_BOTTOM, 0, 1},   {SB_THUMBPOSITION, 0, 0},  {SB_THUMBTRACK, 9, 1},
      {SB_ENDSCROLL, 0, 1}, {99, 0, 1},
  };
  // Each step starts where the one before ended. A second line down stays at 1, a thumb position
  // of 9 is cut to 1, and an unknown code such as 99 leaves the position alone.
  for (const Step &st : steps) {
    // The thumb position travels in the low word of lParam and the scroll code in wParam, as
    // 16-bit Windows passes them.
    send(WM_VSCROLL, st.code, MAKELONG(st.thumb, 0));
    EXPECT_EQ(GetScrollPos(tree_, SB_VERT), st.position) << st.code;
    EXPECT_EQ(rowItem(0), items[st.position]) << st.code;
  }
  w16h_Pump();
  // Scrolled one row: the last item's label shows in the last row.
  RECT last = itemRect(items[4], TRUE);
  EXPECT_EQ(last.top, 3 * rowHeight_);
  EXPECT_EQ(itemRect(items[0], TRUE).right, 0) << "the first item is out of view";
}

// At the bottom the position is 1 and B leads. Collapsing leaves three items for four rows, so the
// range falls to 0 and the tree has to scroll back by itself, or Appearance would stay out of
// reach.
TEST_F(Tree, WithAllItemsFittingCollapsingWhileScrolledBringsTheFirstItemBack) {
  Sample s = sample(kStyle, 4);
  expand(s.b, TVE_EXPAND);  // five shown in four rows
  send(WM_VSCROLL, SB_BOTTOM, 0);
  ASSERT_EQ(rowItem(0), s.b);
  expand(s.b, TVE_COLLAPSE);
  EXPECT_EQ(scrollMax(), 0);
  EXPECT_EQ(rowItem(0), s.a);
  EXPECT_EQ(rowItem(2), s.c);
}

// An item under a closed parent can change its own state without a visible effect. The change
// shows up later, when the parent opens and brings the grandchild along.
TEST_F(Tree, ExpandingAHiddenItemLeavesTheShownRowsAlone) {
  Sample s = sample(kStyle, 2);
  HTREEITEM grandchild = insert(s.b1, "Deep");
  ASSERT_NE(grandchild, 0u);
  selectItem(s.a);  // without a selection the expanded item would be selected, and so shown
  INT16 range = scrollMax();
  EXPECT_TRUE(expand(s.b1, TVE_EXPAND)) << "its state changes while B stays shut";
  EXPECT_EQ(scrollMax(), range);
  send(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(rowItem(0), s.b);
  EXPECT_EQ(rowItem(1), s.c);
  expand(s.b, TVE_EXPAND);  // B, its two children and the grandchild shown
  // Six items are shown now, Appearance, Browser, Languages, Deep, Applications and Mail; less the
  // two rows that leaves 4.
  EXPECT_EQ(scrollMax(), 4);
}

// The first row shows a child that is about to vanish. The branch itself must take its place at
// position 1, which is also the end of the range with three items in two rows.
TEST_F(Tree, CollapsingTheBranchThatHoldsTheFirstRowPutsTheBranchThere) {
  Sample s = sample(kStyle, 2);
  expand(s.b, TVE_EXPAND);
  send(WM_VSCROLL, SB_THUMBPOSITION, MAKELONG(2, 0));
  ASSERT_EQ(rowItem(0), s.b1);
  EXPECT_TRUE(expand(s.b, TVE_COLLAPSE));
  EXPECT_EQ(rowItem(0), s.b);
  EXPECT_EQ(rowItem(1), s.c);
  EXPECT_EQ(GetScrollPos(tree_, SB_VERT), 1);
}

// Covers each answer of the hit test with one point or more. The label of a child starts at 38,
// two levels of 19 pixels, and a button is a box of 9 pixels centred in its row.
TEST_F(Tree, HitTestingNamesWhereThePointLies) {
  Sample s = sample();
  expand(s.b, TVE_EXPAND);
  RECT client;
  GetClientRect(tree_, &client);
  RECT label = itemRect(s.b1, TRUE);  // depth 2 with lines at root: left 38
  INT16 y = static_cast<INT16>(2 * rowHeight_ + rowHeight_ / 2);
  // The middle of the box: with rows of 16 this is 16 + 3 + 4 = 23.
  INT16 by = static_cast<INT16>(rowHeight_ + (rowHeight_ - 9) / 2 + 4);  // B's button row
  // B's button: right = 19 - 5 = 14, left 5.
  struct Case {
    const char *where;
    INT16 x, y;
    UINT flags;
    HTREEITEM item;
  } cases[] = {
      {"left and above: above wins", -1, -1, TVHT_ABOVE, 0},
      {"left", -1, 5, TVHT_TOLEFT, 0},
      {"right", static_cast<INT16>(client.right + 1), 5, TVHT_TORIGHT, 0},
      {"right and below: below wins", static_cast<INT16>(client.right + 1),
       static_cast<INT16>(client.bottom + 1), TVHT_BELOW, 0},
      {"above", 5, -3, TVHT_ABOVE, 0},
      {"below", 5, static_cast<INT16>(client.bottom + 1), TVHT_BELOW, 0},
      {"on B's button", 9, by, TVHT_ONITEMBUTTON, s.b},
      {"left of B's button", 2, by, TVHT_ONITEMINDENT, s.b},
      {"on a child's label", static_cast<INT16>(label.left + 1), y, TVHT_ONITEMLABEL, s.b1},
      {"in a child's indent", 10, y, TVHT_ONITEMINDENT, s.b1},
      {"right of a child's label", static_cast<INT16>(label.right + 1), y, TVHT_ONITEMRIGHT, s.b1},
      {"between a childless item's box and label", 16, 3, TVHT_ONITEMRIGHT, s.a},
      {"below the last row", 30, static_cast<INT16>(6 * rowHeight_ + 2), TVHT_NOWHERE, 0},
  };
  for (const Case &c : cases) {
    TV_HITTESTINFO info = hit(c.x, c.y);
    // The unary plus makes a copy, since a field of a packed record cannot be bound to the
    // reference that the macro takes.
    EXPECT_EQ(+info.flags, c.flags) << c.where;
    EXPECT_EQ(+info.hItem, c.item) << c.where;
  }
  EXPECT_EQ(label.left, 38);
}

TEST_F(Tree, ItemRectanglesAreTheRowOrTheLabelAndOnlyInView) {
  Sample s = sample(kStyle, 2);
  RECT client;
  GetClientRect(tree_, &client);
  RECT row = itemRect(s.b, FALSE);
  EXPECT_EQ(row.left, 0);
  EXPECT_EQ(row.top, rowHeight_);
  EXPECT_EQ(row.right, client.right);
  EXPECT_EQ(row.bottom, 2 * rowHeight_);
  RECT label = itemRect(s.b, TRUE);
  EXPECT_EQ(label.left, 19);
  SIZE size{};
  HDC hdc = GetDC(tree_);
  GetTextExtentPoint(hdc, "Browser", 7, &size);
  ReleaseDC(tree_, hdc);
  // The label is the text's width plus 4 pixels, starting one level in at 19.
  EXPECT_EQ(label.right, 19 + size.cx + 4);
  EXPECT_EQ(itemRect(s.c, FALSE).right, 0) << "the third row is out of view";
  EXPECT_EQ(itemRect(s.b1, FALSE).right, 0) << "a hidden item has no rectangle";
  // Without lines at root a top-level label starts at the edge.
  DestroyWindow(parent_);
  Sample flat = sample(TVS_HASBUTTONS | TVS_HASLINES, 3);
  EXPECT_EQ(itemRect(flat.a, TRUE).left, 0);
}

// A nonzero reply to TVN_SELCHANGING must stop the change before TVN_SELCHANGED is sent. Since a
// refused change leaves little to see, the test proves it by where the next Down key goes.
TEST_F(Tree, TheParentMayVetoASelectionChange) {
  Sample s = sample();
  selectItem(s.a);
  ASSERT_EQ(codes(), (std::vector<INT16>{TVN_SELCHANGING, TVN_SELCHANGED}));
  const Heard *changed = last(TVN_SELCHANGED);
  EXPECT_EQ(changed->action, static_cast<UINT>(TVC_UNKNOWN));
  EXPECT_EQ(changed->oldItem, 0u);
  EXPECT_EQ(changed->newItem, s.a);
  EXPECT_EQ(changed->newState & TVIS_SELECTED, static_cast<UINT>(TVIS_SELECTED));
  heard_.clear();
  answers_[TVN_SELCHANGING] = 1;
  selectItem(s.c);
  EXPECT_EQ(codes(), (std::vector<INT16>{TVN_SELCHANGING}));
  EXPECT_EQ(last(TVN_SELCHANGING)->oldItem, s.a);
  // The selection stayed: Down moves from it, to B.
  answers_.clear();
  heard_.clear();
  // From Appearance, Down reaches Browser. Had the refused change to Mail gone through, the key
  // would have started at the last item and could not have arrived there.
  key(VK_DOWN);
  EXPECT_EQ(last(TVN_SELCHANGED)->newItem, s.b);
  EXPECT_EQ(last(TVN_SELCHANGED)->action, static_cast<UINT>(TVC_BYKEYBOARD));
  // Selecting the selection says nothing.
  heard_.clear();
  selectItem(s.b);
  EXPECT_TRUE(heard_.empty());
}

// Selecting Applications while Browser is closed must open Browser. The order matters to a parent:
// both selection notifications arrive before the two of the expansion.
TEST_F(Tree, SelectingAHiddenItemExpandsItsParentWithNotifications) {
  Sample s = sample();
  selectItem(s.b2);
  EXPECT_EQ(codes(), (std::vector<INT16>{TVN_SELCHANGING, TVN_SELCHANGED, TVN_ITEMEXPANDING,
                                         TVN_ITEMEXPANDED}));
  EXPECT_EQ(rowItem(3), s.b2);
}

TEST_F(Tree, KeysMoveTheSelectionExpandAndCollapse) {
  Sample s = sample();
  struct Step {
    const char *what;
    UINT vk;
    BOOL bOpenBefore;
    HTREEITEM from;
    HTREEITEM selected;
    BOOL bOpenAfter;
    LRESULT handled;
  } steps[] = {
      {"Down from A", VK_DOWN, FALSE, s.a, s.b, FALSE, 1},
      {"Down into an open item", VK_DOWN, TRUE, s.b, s.b1, TRUE, 1},
      {"Up out of the children", VK_UP, TRUE, s.c, s.b2, TRUE, 1},
      {"Right on collapsed B expands it", VK_RIGHT, FALSE, s.b, s.b, TRUE, 1},
      {"Right on expanded B goes to its first child", VK_RIGHT, TRUE, s.b, s.b1, TRUE, 1},
      {"Right on a leaf is not handled", VK_RIGHT, TRUE, s.b1, s.b1, TRUE, 0},
      {"Left on a leaf goes to its parent", VK_LEFT, TRUE, s.b2, s.b, TRUE, 1},
      {"Left on expanded B collapses it", VK_LEFT, TRUE, s.b, s.b, FALSE, 1},
      {"Left on a collapsed top-level item keeps it", VK_LEFT, FALSE, s.b, s.b, FALSE, 1},
      {"Backspace on a child goes to its parent", VK_BACK, TRUE, s.b1, s.b, TRUE, 1},
      {"Backspace on a top-level item keeps it", VK_BACK, FALSE, s.c, s.c, FALSE, 1},
      {"End goes to the last shown item", VK_END, FALSE, s.a, s.c, FALSE, 1},
      {"Home goes to the first", VK_HOME, FALSE, s.c, s.a, FALSE, 1},
      {"Page Down stops at the last", VK_NEXT, TRUE, s.a, s.c, TRUE, 1},
      {"Up at the first item stays", VK_UP, FALSE, s.a, s.a, FALSE, 1},
      {"Plus is no key of the tree", VK_ADD, FALSE, s.b, s.b, FALSE, 0},
      {"Minus is no key of the tree", VK_SUBTRACT, TRUE, s.b, s.b, TRUE, 0},
      {"a letter is not handled", 'M', FALSE, s.a, s.a, FALSE, 0},
  };
  for (const Step &st : steps) {
    // Each step sets up its own state, so the rows of the table do not depend on each other. B is
    // opened before the selection is placed, because some steps start on one of its children.
    expand(s.b, st.bOpenBefore ? TVE_EXPAND : TVE_COLLAPSE);
    selectItem(st.from);
    // Drops what the set-up caused, so that just the key's own notifications remain.
    heard_.clear();
    key(st.vk);
    EXPECT_EQ(lastKeyResult_, st.handled) << st.what;
    ASSERT_FALSE(heard_.empty()) << st.what;
    // TVN_KEYDOWN is the last thing the parent hears, after any selection or expansion the key
    // caused, and comes for unhandled keys too.
    EXPECT_EQ(heard_.back().code, TVN_KEYDOWN) << st.what;
    EXPECT_EQ(heard_.back().key, st.vk) << st.what;
    const Heard *changed = last(TVN_SELCHANGED);
    // No TVN_SELCHANGED means that the selection stayed where the step put it.
    HTREEITEM selected = changed == nullptr ? st.from : changed->newItem;
    EXPECT_EQ(selected, st.selected) << st.what;
    // Row 2 shows B's first child when B is open and Mail when it is closed.
    EXPECT_EQ(rowItem(2) == s.b1, st.bOpenAfter == TRUE) << st.what;
  }
  // Tab is left to the dialog at once, without a notification.
  heard_.clear();
  key(VK_TAB);
  EXPECT_EQ(lastKeyResult_, 0);
  EXPECT_TRUE(heard_.empty());
  key(VK_RETURN);
  EXPECT_EQ(codes(), (std::vector<INT16>{NM_RETURN, TVN_KEYDOWN}));
}

// Unlike the TVM_EXPAND message, the Right key asks first. A refusal leaves B closed and sends no
// TVN_ITEMEXPANDED, but TVN_KEYDOWN still follows.
TEST_F(Tree, KeyboardExpansionAsksTheParentWhichMayRefuse) {
  Sample s = sample();
  selectItem(s.b);
  heard_.clear();
  answers_[TVN_ITEMEXPANDING] = 1;
  key(VK_RIGHT);
  EXPECT_EQ(codes(), (std::vector<INT16>{TVN_ITEMEXPANDING, TVN_KEYDOWN}));
  EXPECT_EQ(last(TVN_ITEMEXPANDING)->newItem, s.b);
  EXPECT_EQ(last(TVN_ITEMEXPANDING)->action, static_cast<UINT>(TVE_EXPAND));
  EXPECT_EQ(rowItem(2), s.c);
  answers_.clear();
  heard_.clear();
  key(VK_RIGHT);
  EXPECT_EQ(codes(), (std::vector<INT16>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, TVN_KEYDOWN}));
  EXPECT_EQ(last(TVN_ITEMEXPANDED)->newState & TVIS_EXPANDED, static_cast<UINT>(TVIS_EXPANDED));
}

// Two rows for three items leave one step to scroll. Down and End must reach it and Home must undo
// it, with no selection change; Left has no scrolling meaning with Ctrl and is left unhandled.
TEST_F(Tree, CtrlKeysScrollWithoutMovingTheSelection) {
  Sample s = sample(kStyle, 2);
  selectItem(s.a);
  SetFocus(tree_);
  // Ctrl goes through the harness input so that the tree finds it held down when key sends the
  // other keys directly. It is released before the test ends.
  w16h_KeyDown(VK_CONTROL, FALSE);
  w16h_Pump();
  // Forgets the selection made during set-up, which would otherwise spoil the final check that no
  // TVN_SELCHANGED was heard.
  heard_.clear();
  key(VK_DOWN);
  EXPECT_EQ(lastKeyResult_, 1);
  EXPECT_EQ(GetScrollPos(tree_, SB_VERT), 1);
  key(VK_END);
  EXPECT_EQ(rowItem(0), s.b);
  key(VK_HOME);
  EXPECT_EQ(rowItem(0), s.a);
  key(VK_LEFT);
  EXPECT_EQ(lastKeyResult_, 0);
  w16h_KeyUp(VK_CONTROL, FALSE);
  EXPECT_EQ(last(TVN_SELCHANGED), nullptr);
}

TEST_F(Tree, MousePressesSelectToggleAndAlwaysReportAClick) {
  Sample s = sample();
  INT16 by = static_cast<INT16>(rowHeight_ + (rowHeight_ - 9) / 2 + 4);
  // The press on the button opens B and still reports NM_CLICK last.
  send(WM_LBUTTONDOWN, 0, MAKELONG(9, by));  // B's button
  EXPECT_EQ(GetFocus(), tree_);
  EXPECT_EQ(rowItem(2), s.b1);
  EXPECT_EQ(heard_.back().code, NM_CLICK);
  send(WM_LBUTTONDOWN, 0, MAKELONG(30, 3));  // A's label
  EXPECT_EQ(last(TVN_SELCHANGED)->newItem, s.a);
  EXPECT_EQ(last(TVN_SELCHANGED)->action, static_cast<UINT>(TVC_BYMOUSE));
  heard_.clear();
  // At x 150 the point is in the row but past the label: a click is reported, the selection is
  // left alone.
  send(WM_LBUTTONDOWN, 0, MAKELONG(150, 3));  // right of the label
  EXPECT_EQ(codes(), (std::vector<INT16>{NM_CLICK}));
}

TEST_F(Tree, DoubleClicksOnALabelToggleUnlessTheParentAnswers) {
  Sample s = sample();
  INT16 y = static_cast<INT16>(rowHeight_ + 3);
  // A nonzero reply to NM_DBLCLK means that the parent has dealt with the double click, so the
  // tree does not toggle.
  answers_[NM_DBLCLK] = 1;
  send(WM_LBUTTONDBLCLK, 0, MAKELONG(30, y));
  EXPECT_EQ(codes(), (std::vector<INT16>{NM_DBLCLK}));
  EXPECT_EQ(rowItem(2), s.c) << "the answer stops the toggle";
  answers_.clear();
  send(WM_LBUTTONDBLCLK, 0, MAKELONG(30, y));
  EXPECT_EQ(rowItem(2), s.b1);
  heard_.clear();
  send(WM_LBUTTONDBLCLK, 0, MAKELONG(150, y));  // right of the label: nothing
  EXPECT_TRUE(heard_.empty());
  // Through the input queue: two presses in time make a double click.
  w16h_Click(30, y, W16_BUTTON_LEFT);
  w16h_Pump();
  // The second click comes within the double click time, and the class has CS_DBLCLKS, so Windows
  // turns its press into WM_LBUTTONDBLCLK. B was open and the pair closes it, which returns Mail
  // to row 2.
  w16h_Advance(50);
  w16h_Click(30, y, W16_BUTTON_LEFT);
  w16h_Pump();

  EXPECT_EQ(rowItem(2), s.c);
}

TEST_F(Tree, FocusChangesAreReported) {
  Sample s = sample();
  selectItem(s.a);
  heard_.clear();
  SetFocus(tree_);
  SetFocus(parent_);
  EXPECT_EQ(codes(), (std::vector<INT16>{NM_SETFOCUS, NM_KILLFOCUS}));
}

// The result tells whether something had to move: FALSE for an item already in view, and also for
// one whose parent may not be opened. An item below comes in at the last row, one above at the
// first.
TEST_F(Tree, EnsureVisibleScrollsAnItemIntoViewOrExpandsItsParents) {
  makeTree(kStyle, 3);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 8; ++i) items.push_back(insert(TVI_ROOT, "row"));
  HTREEITEM child = insert(items[1], "child");
  EXPECT_FALSE(send(TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(items[2])));
  EXPECT_TRUE(send(TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(items[6])));
  EXPECT_EQ(rowItem(2), items[6]);
  EXPECT_TRUE(send(TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(items[0])));
  EXPECT_EQ(rowItem(0), items[0]);
  // Opening items[1] shows the child in row 2, right below its parent, with no need to scroll.
  EXPECT_TRUE(send(TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(child)));
  EXPECT_EQ(rowItem(2), child);
  // From here on the parent refuses each expansion, so the item under items[7] cannot be brought
  // into view.
  answers_[TVN_ITEMEXPANDING] = 1;
  HTREEITEM deep = insert(items[7], "deep");
  EXPECT_FALSE(send(TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(deep)));
  // First visible: the item goes to the first row, clamped to the range.
  EXPECT_TRUE(send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, static_cast<LPARAM>(items[3])));
  EXPECT_EQ(rowItem(0), items[3]);
  // Nine items are shown, the child included, so the position stops at 9 - 3 = 6. The item asked
  // for is the ninth and lands in the last row instead of the first.
  EXPECT_TRUE(send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, static_cast<LPARAM>(items[7])));
  EXPECT_EQ(rowItem(2), items[7]);
  EXPECT_FALSE(send(TVM_SELECTITEM, 4, static_cast<LPARAM>(items[3])));
}

// The item clicked stands in the last of four rows, so its three children would open out of sight.
// Item and children fill the four rows exactly.
TEST_F(Tree, ExpandingByMouseShowsTheChildrenBelowTheItem) {
  makeTree(kStyle, 4);
  for (int i = 0; i < 3; ++i) insert(TVI_ROOT, "top");
  HTREEITEM last = insert(TVI_ROOT, "last");
  std::vector<HTREEITEM> kids;
  for (int i = 0; i < 3; ++i) kids.push_back(insert(last, "kid"));
  INT16 by = static_cast<INT16>(3 * rowHeight_ + (rowHeight_ - 9) / 2 + 4);
  send(WM_LBUTTONDOWN, 0, MAKELONG(9, by));
  // The item and its children, so the item rises to the first row.
  EXPECT_EQ(rowItem(0), last);
  EXPECT_EQ(rowItem(3), kids[2]);
}

// ---- Painting ----

class TreePaint : public Tree {
 protected:
  DWORD pixel(INT16 x, INT16 y) { return w16h_WindowPixel(tree_, x, y); }
  // A COLORREF holds red in its low byte, while the harness gives pixels as 0xRRGGBB. The outer
  // bytes change places: RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000.
  static DWORD rgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
};

TEST_F(TreePaint, ButtonsLinesAndTheSelectedLabelAreDrawn) {
  Sample s = sample();
  expand(s.b, TVE_EXPAND);
  selectItem(s.b1);
  // The highlight colour checked below needs the focus in the tree, as this style has no
  // TVS_SHOWSELALWAYS.
  SetFocus(tree_);
  w16h_Pump();
  const DWORD gray = 0x808080, black = 0x000000;
  const DWORD window = rgb(GetSysColor(COLOR_WINDOW));
  // B's button in row 1: box from x 5 to 14, y from the row's middle.
  INT16 top = static_cast<INT16>(rowHeight_ + (rowHeight_ - 9) / 2);
  EXPECT_EQ(pixel(5, top), gray) << "the box's corner";
  EXPECT_EQ(pixel(13, static_cast<INT16>(top + 8)), gray) << "the opposite corner";
  EXPECT_EQ(pixel(7, static_cast<INT16>(top + 4)), black) << "the minus stroke";
  EXPECT_EQ(pixel(11, static_cast<INT16>(top + 4)), black);
  EXPECT_EQ(pixel(9, static_cast<INT16>(top + 2)), window) << "expanded: no vertical stroke";
  expand(s.b, TVE_COLLAPSE);
  w16h_Pump();
  EXPECT_EQ(pixel(9, static_cast<INT16>(top + 2)), black) << "collapsed: a plus";
  // Collapsing hid the selected child, so B is opened and the child selected anew before the lines
  // and the label are examined.
  expand(s.b, TVE_EXPAND);
  selectItem(s.b1);
  w16h_Pump();
  // A dotted vertical line under B's column (x 9) through row 2 and its
  // horizontal branch to the child: alternate pixels grey.
  int grays = 0, windows = 0;
  // Column 28 is one level of 19 plus the 9 of the line's place in it. Each pixel of row 2 there
  // must be grey or background, and as row heights are even, exactly half are grey.
  for (INT16 y = static_cast<INT16>(2 * rowHeight_); y < 3 * rowHeight_; ++y) {
    DWORD p = pixel(28, y);
    grays += p == gray;
    windows += p == window;
  }
  EXPECT_EQ(grays + windows, rowHeight_) << "the column of the children's lines";
  EXPECT_EQ(grays, rowHeight_ / 2);
  // The selected label in the highlight colour with its text.
  RECT label = itemRect(s.b1, TRUE);
  EXPECT_EQ(pixel(static_cast<INT16>(label.left + 1), static_cast<INT16>(label.top + 1)),
            rgb(GetSysColor(COLOR_HIGHLIGHT)));
  int text = 0;
  for (INT16 x = label.left; x < label.right; ++x)
    for (INT16 y = label.top; y < label.bottom; ++y) text += pixel(x, y) == rgb(GetSysColor(COLOR_HIGHLIGHTTEXT));
  // A low bound is enough to show that text was drawn in its colour, without tying the test to the
  // shapes of one font.
  EXPECT_GT(text, 10);
  // Without the focus and without the always-shown style the label is plain.
  SetFocus(parent_);
  w16h_Pump();
  EXPECT_EQ(pixel(static_cast<INT16>(label.left + 1), static_cast<INT16>(label.top + 1)), window);
  std::string path = ::testing::TempDir() + "cvtree_paint.png";
  ASSERT_TRUE(w16h_SaveWindowPNG(tree_, path.c_str()));
  std::string python;
  // Takes the first interpreter that can import PIL; the name stays empty when neither can.
  for (const char *candidate : {"python3", "/usr/bin/python3"})
    if (python.empty() && cvtest_RunCommand(std::string(candidate) + " -c 'import PIL'").status == 0)
      python = candidate;
  CVTEST_NEEDS(!python.empty(), "python3 with PIL");
  // PIL reads the tree's pixels back: the button's grey corner of row 1.
  cvtest_CommandOutcome read = cvtest_RunCommand(
      python + " -c \"from PIL import Image; im = Image.open('" + path +
      "').convert('RGB'); print('%02x%02x%02x' % im.getpixel((5, " + std::to_string(top) + ")))\"");
  EXPECT_EQ(read.output, "808080\n");
  std::remove(path.c_str());
}

// The counterpart of the plain label above: with TVS_SHOWSELALWAYS the selection stays marked
// after the focus has gone, but in the button face colour.
TEST_F(TreePaint, TheAlwaysShownSelectionUsesTheButtonFaceWithoutFocus) {
  Sample s = sample(kStyle | TVS_SHOWSELALWAYS);
  selectItem(s.c);
  SetFocus(parent_);
  w16h_Pump();
  RECT label = itemRect(s.c, TRUE);
  EXPECT_EQ(pixel(static_cast<INT16>(label.left + 1), static_cast<INT16>(label.top + 1)),
            rgb(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(TreePaint, CollapsingMovesTheRowsBelowUpInPlaceOfRepainting) {
  Sample s = sample();
  expand(s.b, TVE_EXPAND);
  w16h_Pump();
  RECT before = itemRect(s.c, TRUE);
  DWORD mark = pixel(static_cast<INT16>(before.left + 3), static_cast<INT16>(before.top + 3));
  // Paint a dot into C's row behind the tree's back: a move keeps it, a
  // repaint would wipe it.
  HDC hdc = GetDC(tree_);
  SetPixel(hdc, static_cast<INT16>(before.right + 20), static_cast<INT16>(before.top + 2), RGB(255, 0, 0));
  ReleaseDC(tree_, hdc);
  expand(s.b, TVE_COLLAPSE);
  w16h_Pump();
  RECT after = itemRect(s.c, TRUE);
  // B's two children disappear, so Mail rises by two rows. Its label keeps its left edge and
  // width, so the dot is looked for at the same distance from it.
  EXPECT_EQ(after.top, before.top - 2 * rowHeight_);
  EXPECT_EQ(pixel(static_cast<INT16>(after.right + 20), static_cast<INT16>(after.top + 2)), 0xFF0000u);
  EXPECT_EQ(pixel(static_cast<INT16>(after.left + 3), static_cast<INT16>(after.top + 3)), mark);
}

// ---- Failures and hostile input ----

TEST_F(Tree, HandlesOfOtherTreesDeletedOrNeverMadeAreRefused) {
  Sample s = sample();
  HWND firstParent = parent_;
  // A second tree under the same parent supplies a handle that was once real. Destroying that tree
  // makes it a stale one.
  HWND other = CreateWindow(CVTREE_CLASS, "", WS_CHILD | WS_VISIBLE, 200, 0, 100, 100, firstParent,
                            static_cast<HMENU>(kTreeId + 1), kInstance, nullptr);
  SendMessage(other, WM_SETFONT, 0, 0);
  TV_INSERTSTRUCT is{0, TVI_LAST, {}};
  is.item.pszText = const_cast<char *>("elsewhere");
  auto foreign = static_cast<HTREEITEM>(SendMessage(other, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
  ASSERT_NE(foreign, 0u);
  DestroyWindow(other);  // its handles are gone
  HTREEITEM bogus[] = {foreign, 1, 0x7FFF, 0xFFFF, 0x12345678, TVI_FIRST, TVI_LAST, TVI_ROOT};
  for (HTREEITEM h : bogus) {
    EXPECT_FALSE(expand(h, TVE_TOGGLE)) << h;
    EXPECT_FALSE(send(TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(h))) << h;
    EXPECT_FALSE(send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, static_cast<LPARAM>(h))) << h;
    EXPECT_EQ(itemRect(h, TRUE).right, 0) << h;
    // TVI_ROOT is a proper parent for an insertion, so a made-up handle replaces it in this check.
    EXPECT_EQ(insert(h == TVI_ROOT ? 0x4321 : h, "orphan"), 0u) << h;
  }
  EXPECT_EQ(rowItem(0), s.a);
  EXPECT_EQ(rowItem(3), 0u) << "nothing was inserted";
}

// Runs the tree out of local memory at three points: inserting an item, and the first and second
// allocation of a new window. Creation has to fail as a whole, and TearDown's count of live blocks
// shows that nothing taken on the way is kept.
TEST_F(Tree, OutOfLocalMemoryNoWindowAndNoItem) {
  makeTree(kStyle, 5);
  w16_FailLocalAllocation(0);
  EXPECT_EQ(insert(TVI_ROOT, "no room"), 0u);
  HWND none = CreateWindow(CVTREE_CLASS, "", WS_CHILD, 0, 0, 50, 50, parent_, 0, kInstance, nullptr);
  EXPECT_EQ(none, 0);
  w16_FailLocalAllocation(1);  // the record, not the root item
  none = CreateWindow(CVTREE_CLASS, "", WS_CHILD, 0, 0, 50, 50, parent_, 0, kInstance, nullptr);
  EXPECT_EQ(none, 0);
  // Lifts the limit, after which the same tree must accept items again.
  w16_FailLocalAllocation(-1);
  EXPECT_NE(insert(TVI_ROOT, "room again"), 0u);
}

TEST_F(Tree, BrokenInsertionsRaiseTheAssertionBox) {
  makeTree(kStyle, 5);
  // Static because the answerer is a lambda without captures, passed as a plain function, and
  // cannot reach a local. It is cleared first so that a repeated run starts empty.
  static std::vector<std::string> texts;
  texts.clear();
  w16_SetMessageBoxAnswerer([](HWND, const char *t, const char *, UINT, void *) -> INT16 {
    texts.push_back(t);
    return IDOK;
  }, nullptr);
  // An empty terminate handler lets the test go on after each assertion, so that both broken
  // insertions can be tried in one run.
  W16TerminateHandler previous = w16_SetTerminateHandler([](HTASK, WORD, void *) {}, nullptr);
  TV_INSERTSTRUCT is{TVI_ROOT, TVI_LAST, {}};
  // The item is zeroed, so its text pointer is null; this must raise the first box and insert
  // nothing.
  EXPECT_EQ(send(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)), 0);
  is.hInsertAfter = 0x20;
  is.item.pszText = const_cast<char *>("after an item");
  send(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is));
  // Both hooks are put back before the ASSERT below, which leaves the test at once when it fails.
  w16_SetTerminateHandler(previous, nullptr);
  w16_SetMessageBoxAnswerer(nullptr, nullptr);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("Expression lpis->item.pszText,"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("Expression lpis->hInsertAfter == TVI_FIRST || lpis->hInsertAfter == TVI_LAST,"),
            std::string::npos) << texts[1];
}

TEST_F(Tree, FiveThousandItemsInRandomOrderKeepTheirRows) {
  makeTree(kStyle, 20);
  // A fixed seed gives the same tree on each run, so a failure can be repeated.
  std::mt19937 random(68);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 5000; ++i) {
    // The empty test comes first, since the modulo by the size would otherwise divide by zero.
    // About a third of the items go to the root, the others under any earlier item.
    HTREEITEM parent = items.empty() || random() % 3 == 0 ? TVI_ROOT : items[random() % items.size()];
    HTREEITEM made = insert(parent, "item", random() % 2 ? TVI_FIRST : TVI_LAST, i);
    ASSERT_NE(made, 0u);
    items.push_back(made);
    // Toggles one random item in about fifty insertions, so that insertions meet open and closed
    // branches alike.
    if (random() % 50 == 0) expand(items[random() % items.size()], TVE_TOGGLE);
  }
  // Walking the rows with the scroll bar reaches every shown item once:
  // the range is the shown count less the rows.
  INT16 range = scrollMax();
  send(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(GetScrollPos(tree_, SB_VERT), range);
  // At the bottom the last of the twenty rows is filled and there is no row after it.
  EXPECT_NE(rowItem(19), 0u);
  EXPECT_EQ(rowItem(20), 0u);
  send(WM_KEYDOWN, VK_END, 0);
  DestroyWindow(parent_);
  // Checked here as well as in TearDown: destroying the parent alone must free all five thousand
  // items.
  EXPECT_EQ(w16h_LiveLocalBlocks(), blocksAtStart_);
}

TEST_F(Tree, TheLibraryRegistersTheClassWhenItStarts) {
  HINSTANCE module = LoadLibrary("OPTSHEET");
  // LoadLibrary reports its errors as values below 32.
  ASSERT_GE(module, 32);
  WNDCLASS wc{};
  EXPECT_TRUE(GetClassInfo(module, CVTREE_CLASS, &wc));
  FreeLibrary(module);
  // Unloading the library must take the window class with it.
  EXPECT_FALSE(GetClassInfo(module, CVTREE_CLASS, &wc));
}

// The walk over the items and what an item tells of itself.
TEST_F(Tree, ItemsAreWalkedAndRead) {
  makeTree(TVS_HASBUTTONS, 8);
  HTREEITEM a = insert(TVI_ROOT, "Appearance", TVI_LAST, 11), b = insert(a, "Fonts", TVI_LAST, 12),
            c = insert(TVI_ROOT, "Veldro", TVI_LAST, 13);
  // Asks for one neighbour of an item; 0 is the answer both for no such neighbour and for a handle
  // that names no item.
  auto next = [&](WPARAM code, HTREEITEM item) {
    return static_cast<HTREEITEM>(SendMessage(tree_, TVM_GETNEXTITEM, code, static_cast<LPARAM>(item)));
  };
  EXPECT_EQ(next(TVGN_ROOT, 0), a);
  EXPECT_EQ(next(TVGN_NEXT, a), c);
  EXPECT_EQ(next(TVGN_NEXT, c), 0u);
  EXPECT_EQ(next(TVGN_CHILD, a), b);
  EXPECT_EQ(next(TVGN_CHILD, b), 0u);
  EXPECT_EQ(next(TVGN_PARENT, b), a);
  EXPECT_EQ(next(TVGN_PARENT, a), 0u) << "a top-level item has no parent";
  EXPECT_EQ(next(TVGN_CARET, 0), 0u);
  SendMessage(tree_, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(c));
  EXPECT_EQ(next(TVGN_CARET, 0), c);
  EXPECT_EQ(next(TVGN_NEXT, 0x7777), 0u) << "a handle of no item";
  // Room for four characters and the terminator, so "Appearance" has to be cut short.
  char text[5];
  TV_ITEM item{};
  item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
  item.hItem = a;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  EXPECT_TRUE(SendMessage(tree_, TVM_GETITEM, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&item))));
  EXPECT_STREQ(text, "Appe") << "cut to the room given";
  LPARAM param = item.lParam;  // the record is packed: its fields are read by copy
  UINT state = item.state;
  EXPECT_EQ(param, 11);
  EXPECT_EQ(state, 0u);
  item.hItem = c;
  EXPECT_TRUE(SendMessage(tree_, TVM_GETITEM, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&item))));
  state = item.state;
  EXPECT_EQ(state, static_cast<UINT>(TVIS_SELECTED));
  item.hItem = 0x7777;
  EXPECT_FALSE(SendMessage(tree_, TVM_GETITEM, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&item))));
}
