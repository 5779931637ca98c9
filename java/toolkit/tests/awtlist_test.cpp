// Lists, choices and scrollbars in a frame, driven as a user drives them
// (clicks, keys, scroll-bar presses) and read through the controls' own
// messages and what the Java components log; the list and choice cases
// run with and without the shell's multilingual functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "awtintl.h"
#include "awtlist.h"
#include "awtwindow_fixture.h"
#include "beanui16/awtfont.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "win16/controls.h"
#include "win16/gdifont.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/memory.h"
#include "win16/paint.h"

namespace {

// Calls a static method of tc/Controls. A Java exception becomes a test failure and is cleared, so
// that it does not disturb the calls that follow. The result means something only for methods that
// return an object.
HObject *controls(const char *method, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  const int32 result = do_execute_java_method_vararg(tk::Env(), tk::SystemClass("tc/Controls"), method, signature,
                                                     nullptr, PR_TRUE, args, nullptr, PR_FALSE);
  va_end(args);
  if (exceptionOccurred(tk::Env())) {
    ADD_FAILURE() << method << " threw " << tk::PendingClass(tk::Env());
    exceptionClear(tk::Env());
  }
  // The 32-bit result goes through uint32 before it is widened: a handle with its top bit set
  // would otherwise be sign-extended into a different address.
  return reinterpret_cast<HObject *>(static_cast<uintptr_t>(static_cast<uint32>(result)));
}

using tw::Call;

std::string state(HWND control) {
  char text[200] = "";
  w16h_ControlState(control, text, sizeof text);
  return text;
}

POINT screenPoint(HWND window, INT16 x, INT16 y) {
  POINT p = {x, y};
  ClientToScreen(window, &p);
  return p;
}

// The rectangle is in the list's client coordinates, so a caller that needs the screen goes
// through screenPoint.
RECT itemRect(HWND list, int index) {
  RECT r = {};
  SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&r)));
  return r;
}

// Builds the comma-separated text in which the Java side takes its items: items(3) gives
// "item0,item1,item2", and a count of 0 gives an empty text.
std::string items(int count, const char *prefix = "item") {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i > 0 ? "," : "") + std::string(prefix) + std::to_string(i);
  return out;
}

// The width of a text in the system font, as the display measures it.
// The width of a text in a component's font (the window's default one,
// the system font when it has none).
int32 textWidthIn(HObject *component, const std::string &text) {
  const NativePeer *peer = tk::PeerOf(component);
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, peer != nullptr && peer->font != nullptr ? peer->font->font : GetStockObject(SYSTEM_FONT));
  SIZE size = {0, 0};
  GetTextExtentPoint(dc, text.c_str(), static_cast<INT16>(text.size()), &size);
  // The old font goes back in before the DC is released, so the component's font does not stay
  // selected in a screen DC.
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  return size.cx;
}

// A frame holding the controls of one case.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tk::CreationResult(), 0);
    tk::StartDispatcher();
    frame = tw::Frame("controls", 10, 10, 420, 320);
    ASSERT_NE(frame, nullptr);
    tk::Settle();
    // Creating the frame may log events of its own; they are dropped here so that a case's first
    // TakeLog holds only what the case caused.
    tk::TakeLog();
  }
  void TearDown() override { Call(frame, "dispose", "()V"); }

  HObject *list(int x, int y, int width, int height, bool multiple, const std::string &text) {
    HObject *made = controls("list", "(Ljava/awt/Container;IIIIZLjava/lang/String;)Ljava/awt/List;", frame, x, y,
                             width, height, multiple ? 1 : 0, tw::JavaText(text.c_str()));
    tk::Settle();
    return made;
  }
  void click(HWND window, INT16 x, INT16 y) {
    const POINT p = screenPoint(window, x, y);
    w16h_Click(p.x, p.y, W16_BUTTON_LEFT);
    tk::Settle();
  }
  // Clicks 5 pixels in, at the middle of the row's height. The row must be scrolled into view,
  // since the point is computed from its rectangle and would otherwise lie outside the list.
  void clickItem(HWND list, int index) {
    const RECT r = itemRect(list, index);
    click(list, 5, static_cast<INT16>((r.top + r.bottom) / 2));
  }
  // The selected indexes in rising order, joined by commas, such as "1,3".
  std::string selected(HObject *l) {
    return tk::StringText(controls("selected", "(Ljava/awt/List;)Ljava/lang/String;", l));
  }

  HObject *frame = nullptr;
  tw::ScreenOnFailure screen;
};

// The list and choice cases, with (true) and without the shell's
// multilingual functions.
class ItemControlTest : public ControlTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // Set before the frame and its controls are made, because a control's owner-draw style is
    // fixed when its window is created.
    tk::SetIntlFunctions(GetParam());
    ControlTest::SetUp();
  }
  void TearDown() override {
    ControlTest::TearDown();
    // Turned off only after the frame is disposed of, so the controls spend their whole life in
    // one mode and later tests find the functions off.
    tk::SetIntlFunctions(false);
  }
};

}  // namespace

TEST_P(ItemControlTest, ClicksSelectAndADoubleClickIsAnAction) {
  HObject *single = list(10, 10, 150, 120, false, items(5));
  HWND hwnd = tw::WindowOf(single);
  ASSERT_NE(hwnd, 0);
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  EXPECT_EQ((style & LBS_OWNERDRAWFIXED) != 0, GetParam());
  EXPECT_EQ(style & LBS_MULTIPLESEL, 0u);
  clickItem(hwnd, 2);
  // This click follows the last one at once but hits another row, so it counts as a selection of
  // its own and not as a double click.
  clickItem(hwnd, 4);
  EXPECT_EQ(tk::TakeLog(), "list 701 2\nlist 701 4\n");
  EXPECT_EQ(state(hwnd), "LISTBOX count 5 cur 4 top 0");
  EXPECT_EQ(Call(single, "getSelectedIndex", "()I"), 4);
  // A second click within the double-click time.
  clickItem(hwnd, 1);
  clickItem(hwnd, 1);
  // The second click of the pair logs no second selection (701) but an action (1001), which
  // carries the item's text instead of its index.
  EXPECT_EQ(tk::TakeLog(), "list 701 1\nlist 1001 item1\n");

  HObject *multiple = list(200, 10, 150, 120, true, items(5));
  HWND many = tw::WindowOf(multiple);
  clickItem(many, 1);
  // Moves the driven clock well past the double-click time, so that each click on the multiple
  // list stands alone.
  tk::Advance(2000);
  clickItem(many, 3);
  tk::Advance(2000);
  clickItem(many, 1);
  EXPECT_EQ(tk::TakeLog(), "list 701 1\nlist 701 3\nlist 702 1\n");
  EXPECT_EQ(selected(multiple), "3");
  // Item 1 was clicked last and stays the current one although that click deselected it; the
  // selection itself holds only item 3.
  EXPECT_EQ(state(many), "LISTBOX count 5 cur 1 top 0 sel 3");
}

TEST_P(ItemControlTest, SelectingByProgramScrollsAnItemAboveTheTopIntoTheTop) {
  HObject *l = list(10, 10, 150, 100, false, items(40));
  HWND hwnd = tw::WindowOf(l);
  Call(l, "makeVisible", "(I)V", 8);
  EXPECT_EQ(SendMessage(hwnd, LB_GETTOPINDEX, 0, 0), 8);
  // Item 5 lies above the top row 8, so selecting it has to scroll the list up until 5 is the top.
  Call(l, "select", "(I)V", 5);
  EXPECT_EQ(SendMessage(hwnd, LB_GETTOPINDEX, 0, 0), 5);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), 5);
  // Below the visible rows: selected, not made the top.
  Call(l, "select", "(I)V", 20);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), 20);
  EXPECT_NE(SendMessage(hwnd, LB_GETTOPINDEX, 0, 0), 20);
  Call(l, "deselect", "(I)V", 20);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), -1);
  // The list's own scroll bar scrolls it, and nothing is posted.
  Call(l, "makeVisible", "(I)V", 0);
  // One line down from top row 0 gives top row 1. The selection is still empty from the deselect
  // above and scrolling must not change that.
  ASSERT_TRUE(w16h_PressScrollBar(hwnd, SB_VERT, SB_LINEDOWN));
  w16h_Release(W16_BUTTON_LEFT);
  tk::Settle();
  EXPECT_EQ(SendMessage(hwnd, LB_GETTOPINDEX, 0, 0), 1);
  EXPECT_EQ(tk::TakeLog(), "");
  EXPECT_EQ(tk::StringText(reinterpret_cast<HObject *>(Call(l, "getSelectedItem", "()Ljava/lang/String;"))), "");
}

TEST_P(ItemControlTest, TheHorizontalExtentFollowsTheWidestItem) {
  HObject *l = list(10, 10, 120, 100, false, "short");
  HWND hwnd = tw::WindowOf(l);
  // Until the list has seen a size, any item is wider than it.
  EXPECT_EQ(SendMessage(hwnd, LB_GETHORIZONTALEXTENT, 0, 0), textWidthIn(l, "short") + 3);
  // One pixel wider than the list was made, so that the control gets a real change of size.
  // "short" fits into that width, and the extent falls to 0, which means no horizontal scrolling.
  Call(l, "resize", "(II)V", 121, 100);
  tk::Settle();
  EXPECT_EQ(SendMessage(hwnd, LB_GETHORIZONTALEXTENT, 0, 0), 0);
  const std::string wide = "a rather long item that does not fit", wider = wide + " at all, not even nearly";
  Call(l, "addItem", "(Ljava/lang/String;)V", tw::JavaText(wide.c_str()));
  EXPECT_EQ(SendMessage(hwnd, LB_GETHORIZONTALEXTENT, 0, 0), textWidthIn(l, wide) + 3);
  Call(l, "addItem", "(Ljava/lang/String;I)V", tw::JavaText(wider.c_str()), 0);
  EXPECT_EQ(SendMessage(hwnd, LB_GETHORIZONTALEXTENT, 0, 0), textWidthIn(l, wider) + 3);
  // The items are now wider, short, wide. Removing index 0 must measure the rest again and find
  // wide as the new maximum; removing index 1 after that leaves only "short", which fits, so the
  // extent returns to 0.
  Call(l, "delItem", "(I)V", 0);
  EXPECT_EQ(SendMessage(hwnd, LB_GETHORIZONTALEXTENT, 0, 0), textWidthIn(l, wide) + 3);
  Call(l, "delItem", "(I)V", 1);
  EXPECT_EQ(SendMessage(hwnd, LB_GETHORIZONTALEXTENT, 0, 0), 0);
  EXPECT_EQ(state(hwnd), "LISTBOX count 1 cur -1 top 0");
}

TEST_P(ItemControlTest, ASelectionModeChangeKeepsTheItemsAndTheFirstSelectedOne) {
  HObject *l = list(10, 10, 150, 120, true, items(6));
  HWND before = tw::WindowOf(l);
  Call(l, "select", "(I)V", 1);
  Call(l, "select", "(I)V", 3);
  EXPECT_EQ(selected(l), "1,3");
  // LBS_MULTIPLESEL cannot be changed on an existing list box, so the peer makes a new window and
  // carries the items over. The old handle is dead afterwards and has to be fetched again. Of the
  // selection 1,3 only the first, 1, survives in single mode.
  Call(l, "setMultipleSelections", "(Z)V", PR_FALSE);
  HWND single = tw::WindowOf(l);
  EXPECT_NE(single, before);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(single, GWL_STYLE)) & LBS_MULTIPLESEL, 0u);
  EXPECT_EQ(selected(l), "1");
  EXPECT_EQ(state(single), "LISTBOX count 6 cur 1 top 0");
  Call(l, "setMultipleSelections", "(Z)V", PR_TRUE);
  HWND again = tw::WindowOf(l);
  EXPECT_NE(again, single);
  EXPECT_EQ(selected(l), "1");
  // The new control works as the old one did.
  clickItem(again, 4);
  EXPECT_EQ(tk::TakeLog(), "list 701 4\n");
  EXPECT_EQ(selected(l), "1,4");
  // Read back only in plain mode: an owner-drawn list box without LBS_HASSTRINGS answers
  // LB_GETTEXT with the item's data and not with its text.
  if (!GetParam()) {
    char text[16] = "";
    SendMessage(again, LB_GETTEXT, 5, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(text)));
    EXPECT_STREQ(text, "item5");
  }
}

TEST_P(ItemControlTest, AChoiceSelectsByKeyAndByItsDroppedListWhichShowsAtMostNineItems) {
  const struct {
    int count;
    // The height of the dropped list in item heights: one more than there are items, but at most
    // nine. So 3 items give 4, 8 give 9, and 30 give 9 as well.
    int rows;
  } cases[] = {{3, 4}, {8, 9}, {30, 9}};
  int x = 10;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.count);
    HObject *choice = controls("choice", "(Ljava/awt/Container;IIIILjava/lang/String;)Ljava/awt/Choice;", frame, x,
                               10, 110, 24, tw::JavaText(items(c.count, "c").c_str()));
    tk::Settle();
    HWND hwnd = tw::WindowOf(choice);
    ASSERT_NE(hwnd, 0);
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    EXPECT_EQ((style & CBS_OWNERDRAWFIXED) != 0, GetParam());
    EXPECT_EQ(state(hwnd), "COMBOBOX count " + std::to_string(c.count) + " cur 0 dropped 0");
    SetFocus(hwnd);
    // With the list closed, the key moves the selection from 0 to 1 and posts the action at once.
    w16h_Key(VK_DOWN, FALSE);
    tk::Settle();
    EXPECT_EQ(tk::TakeLog(), "choice 1001 c1\n");
    EXPECT_EQ(Call(choice, "getSelectedIndex", "()I"), 1);

    // The field's rectangle is taken while the list is closed; the dropped list is then found as
    // the window 3 pixels below the field's lower edge.
    const RECT field = tw::WindowRect(hwnd);
    click(hwnd, 5, 5);
    EXPECT_EQ(state(hwnd), "COMBOBOX count " + std::to_string(c.count) + " cur 1 dropped 1");
    HWND dropped = WindowFromPoint(POINT{static_cast<INT16>(field.left + 5), static_cast<INT16>(field.bottom + 3)});
    ASSERT_NE(dropped, 0);
    const LRESULT itemHeight = SendMessage(hwnd, CB_GETITEMHEIGHT, 0, 0);
    const RECT shown = tw::WindowRect(dropped);
    EXPECT_EQ(shown.bottom - shown.top, itemHeight * c.rows);
    // A pick in the dropped list.
    const RECT row = itemRect(dropped, 2);
    const POINT third = screenPoint(dropped, 5, static_cast<INT16>((row.top + row.bottom) / 2));
    w16h_Click(third.x, third.y, W16_BUTTON_LEFT);
    tk::Settle();
    EXPECT_EQ(tk::TakeLog(), "choice 1001 c2\n");
    EXPECT_EQ(Call(choice, "getSelectedIndex", "()I"), 2);
    // The program's selections and removals post nothing.
    Call(choice, "select", "(I)V", 0);
    // Removing the selected item 0 leaves the selection on index 0, which is now the item that
    // came after it.
    Call(choice, "remove", "(I)V", 0);
    EXPECT_EQ(state(hwnd), "COMBOBOX count " + std::to_string(c.count - 1) + " cur 0 dropped 0");
    EXPECT_EQ(tk::TakeLog(), "");
    // Each choice is 110 wide, so the three stand at 10, 140 and 270 with gaps of 20 and end at
    // 380, inside the 420 wide frame. A dropped list thus does not cover a neighbour's field.
    x += 130;
  }
}

TEST_P(ItemControlTest, ItemsLiveExactlyAsLongAsTheirControl) {
  // The first round makes what is made once (fonts, contexts, event
  // records); the second must give back all it takes.
  // A paint's graphics context holds a block until the collector has run
  // its finalizer: counts are taken after a collection.
  auto collect = [] {
    HObject *runtime = tk::CallStatic("java/lang/Runtime", "getRuntime", "()Ljava/lang/Runtime;");
    // The collection comes first, since it finds the contexts nobody uses any more; only then can
    // their finalizers run and free the blocks.
    execute_java_dynamic_method(tk::Env(), runtime, "gc", "()V");
    execute_java_dynamic_method(tk::Env(), runtime, "runFinalization", "()V");
  };
  DWORD blocks = 0;
  // The count is overwritten at the start of each round, so the final comparison is against the
  // state before the second round. Within a round items go in several ways: by a change of window,
  // by a range (3 to 6 removes four), singly, and together with their control.
  for (int round = 0; round < 2; ++round) {
    collect();
    blocks = w16_GlobalBlockCount();
    HObject *l = list(10, 10, 150, 120, true, items(12));
    Call(l, "select", "(I)V", 2);
    Call(l, "setMultipleSelections", "(Z)V", PR_FALSE);
    Call(l, "delItems", "(II)V", 3, 6);
    HObject *choice = controls("choice", "(Ljava/awt/Container;IIIILjava/lang/String;)Ljava/awt/Choice;", frame,
                               200, 10, 110, 24, tw::JavaText(items(7, "c").c_str()));
    Call(choice, "remove", "(I)V", 3);
    controls("remove", "(Ljava/awt/Container;Ljava/awt/Component;)V", frame, l);
    controls("remove", "(Ljava/awt/Container;Ljava/awt/Component;)V", frame, choice);
    tk::Settle();
  }
  collect();
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

TEST_P(ItemControlTest, AFontSetsTheItemHeightOfAnOwnerDrawnList) {
  HObject *l = list(10, 10, 150, 120, false, items(3));
  HWND hwnd = tw::WindowOf(l);
  const LRESULT before = SendMessage(hwnd, LB_GETITEMHEIGHT, 0, 0);
  HObject *font = tk::New("java/awt/Font", "(Ljava/lang/String;II)", tw::JavaText("Courier"), 0, 24);
  ASSERT_NE(font, nullptr);
  Call(l, "setFont", "(Ljava/awt/Font;)V", font);
  tk::Settle();
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, GetFontEntry(font)->font);
  TEXTMETRIC tm = {};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  EXPECT_GT(tm.tmHeight, before);
  // The two modes take their row height differently: the owner-drawn list adds the font's external
  // leading to its height, the plain one uses the height alone.
  EXPECT_EQ(SendMessage(hwnd, LB_GETITEMHEIGHT, 0, 0), tm.tmHeight + (GetParam() ? tm.tmExternalLeading : 0));
  // The extent is measured again in the new font.
  Call(l, "resize", "(II)V", 40, 120);
  tk::Settle();
  HDC measuring = GetDC(0);
  old = SelectObject(measuring, GetFontEntry(font)->font);
  SIZE size = {0, 0};
  GetTextExtentPoint(measuring, "item0", 5, &size);
  SelectObject(measuring, old);
  ReleaseDC(0, measuring);
  EXPECT_EQ(SendMessage(hwnd, LB_GETHORIZONTALEXTENT, 0, 0), size.cx + 3);
}

TEST_P(ItemControlTest, AThousandItemsAndAVeryLongOneStayUsable) {
  HObject *l = list(10, 10, 150, 120, false, items(1000));
  HWND hwnd = tw::WindowOf(l);
  // At 40000 characters even the text's length exceeds the largest signed 16-bit value, 32767, so
  // both length and width test the limits.
  const std::string huge(40000, 'w');
  Call(l, "addItem", "(Ljava/lang/String;)V", tw::JavaText(huge.c_str()));
  EXPECT_EQ(SendMessage(hwnd, LB_GETCOUNT, 0, 0), 1001);
  // Wider than a 16-bit extent: the extent is the most there is.
  EXPECT_EQ(SendMessage(hwnd, LB_GETHORIZONTALEXTENT, 0, 0), 32767);
  Call(l, "select", "(I)V", 999);
  EXPECT_EQ(Call(l, "getSelectedIndex", "()I"), 999);
  // Changing the mode moves all 1001 items, the very long one included, into a new control, and
  // the selection near the end must come along.
  Call(l, "setMultipleSelections", "(Z)V", PR_TRUE);
  EXPECT_EQ(SendMessage(tw::WindowOf(l), LB_GETCOUNT, 0, 0), 1001);
  EXPECT_EQ(selected(l), "999");
}

// Bool() yields false and true, so every ItemControlTest case runs twice, under the names Plain
// and Multilingual.
INSTANTIATE_TEST_SUITE_P(Lists, ItemControlTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Multilingual" : "Plain";
                         });

TEST_F(ControlTest, OwnerDrawnItemsShowTheirTextAndTheSelectionInTheComponentsColours) {
  tk::SetIntlFunctions(true);
  HObject *l = list(10, 10, 150, 120, false, "first,second,third");
  HWND hwnd = tw::WindowOf(l);
  Call(l, "select", "(I)V", 1);
  // Paints the list now, since the pixels below are read from what is on the screen.
  UpdateWindow(hwnd);
  tk::Settle();
  const RECT unselected = itemRect(hwnd, 0), chosen = itemRect(hwnd, 1);
  // Items in the background the list took from the frame (light grey),
  // black text; the selected one the other way round.
  EXPECT_EQ(w16h_WindowPixel(hwnd, 1, static_cast<INT16>(unselected.top + 1)), 0xC0C0C0u);
  EXPECT_EQ(w16h_WindowPixel(hwnd, 1, static_cast<INT16>(chosen.top + 1)), 0x000000u);
  // Counts black pixels in the unselected row and grey ones in the selected row. The columns start
  // at 2, away from the background pixels checked at 1, and asking for more than 10 proves that
  // text was drawn without depending on the shape of its letters.
  int ink = 0, lit = 0;
  for (INT16 y = unselected.top; y < unselected.bottom; ++y)
    for (INT16 x = 2; x < 60; ++x) ink += w16h_WindowPixel(hwnd, x, y) == 0x000000u;
  for (INT16 y = chosen.top; y < chosen.bottom; ++y)
    for (INT16 x = 2; x < 60; ++x) lit += w16h_WindowPixel(hwnd, x, y) == 0xC0C0C0u;
  EXPECT_GT(ink, 10);
  EXPECT_GT(lit, 10);
  // Reached even when a check fails, because this case uses only EXPECT macros, which do not
  // return; later tests therefore find the functions off.
  tk::SetIntlFunctions(false);
}

// ---- Scrollbars ----

namespace {

class ScrollbarTest : public ControlTest {
 protected:
  // Orientation 1 makes a vertical bar, 18 wide and 200 high; other values make a horizontal one
  // with the two sizes exchanged.
  HObject *bar(int orientation, int value, int minimum, int maximum) {
    HObject *made = controls("scrollbar", "(Ljava/awt/Container;IIIIIIII)Ljava/awt/Scrollbar;", frame, orientation,
                             20, 20, orientation == 1 ? 18 : 200, orientation == 1 ? 200 : 18, value, minimum, maximum);
    tk::Settle();
    return made;
  }
  // What the control tells its parent for a press on a part (its held
  // presses repeat on the driven clock, which the fixture runs on).
  void press(HWND hwnd, UINT part, INT16 position = 0) {
    const bool vertical = (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & SBS_VERT) != 0;
    SendMessage(GetParent(hwnd), vertical ? WM_VSCROLL : WM_HSCROLL, part, MAKELONG(position, hwnd));
    tk::Settle();
  }
  int32 value(HObject *s) { return Call(s, "getValue", "()I"); }
};

}  // namespace

TEST_F(ScrollbarTest, EveryPartMovesByItsIncrementAndPostsItsEvent) {
  HObject *s = bar(1, 50, 0, 100);
  HWND hwnd = tw::WindowOf(s);
  ASSERT_NE(hwnd, 0);
  EXPECT_NE(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & SBS_VERT, 0u);
  EXPECT_EQ(state(hwnd), "SCROLLBAR pos 50 range 0,100");
  // The rows build on each other: from 50 the value goes to 51, 50, 60 and back to 50, with a line
  // step of 1 and a page step of 10.
  const struct {
    UINT part;
    const char *logged;
    int32 position;
  } cases[] = {
      {SB_LINEDOWN, "scroll 602 51\n", 51},
      {SB_LINEUP, "scroll 601 50\n", 50},
      {SB_PAGEDOWN, "scroll 604 60\n", 60},
      {SB_PAGEUP, "scroll 603 50\n", 50},
  };
  for (const auto &c : cases) {
    press(hwnd, c.part);
    EXPECT_EQ(tk::TakeLog(), c.logged);
    EXPECT_EQ(GetScrollPos(hwnd, SB_CTL), c.position);
    EXPECT_EQ(value(s), c.position);
  }
  // New increments.
  Call(s, "setLineIncrement", "(I)V", 7);
  Call(s, "setPageIncrement", "(I)V", 25);
  press(hwnd, SB_LINEDOWN);
  press(hwnd, SB_PAGEDOWN);
  EXPECT_EQ(tk::TakeLog(), "scroll 602 57\nscroll 604 82\n");
  HObject *flat = bar(0, 0, 0, 10);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(tw::WindowOf(flat), GWL_STYLE)) & SBS_VERT, 0u);
}

TEST_F(ScrollbarTest, PastTheEndsTheEventCarriesTheStepWhileTheThumbStays) {
  HObject *s = bar(0, 0, 0, 20);
  HWND hwnd = tw::WindowOf(s);
  // The event carries the value asked for, 0 - 1 = -1, while the thumb and the Java value are held
  // at the minimum.
  press(hwnd, SB_LINEUP);
  EXPECT_EQ(tk::TakeLog(), "scroll 601 -1\n");
  EXPECT_EQ(GetScrollPos(hwnd, SB_CTL), 0);
  EXPECT_EQ(value(s), 0);
  Call(s, "setValue", "(I)V", 20);
  press(hwnd, SB_LINEDOWN);
  EXPECT_EQ(tk::TakeLog(), "scroll 602 21\n");
  EXPECT_EQ(GetScrollPos(hwnd, SB_CTL), 20);
  Call(s, "setValue", "(I)V", 15);
  // The step overshoots: 15 + 10 = 25 goes into the event, but the thumb and the value stop at the
  // maximum, 20.
  press(hwnd, SB_PAGEDOWN);
  EXPECT_EQ(tk::TakeLog(), "scroll 604 25\n");
  EXPECT_EQ(GetScrollPos(hwnd, SB_CTL), 20);
  EXPECT_EQ(value(s), 20);
}

TEST_F(ScrollbarTest, DraggingTheThumbPostsEachTrackAndNothingAtTheRelease) {
  HObject *s = bar(0, -50, -100, 100);
  HWND hwnd = tw::WindowOf(s);
  EXPECT_EQ(state(hwnd), "SCROLLBAR pos -50 range -100,100");
  POINT thumb;
  ASSERT_TRUE(w16h_ScrollPartPoint(hwnd, SB_CTL, SB_THUMBTRACK, &thumb));
  w16h_Move(thumb.x, thumb.y);
  tk::Settle();
  w16h_Press(W16_BUTTON_LEFT);
  tk::Settle();
  // Drops what the move and the press logged, so that tracks holds only the drag.
  tk::TakeLog();
  w16h_Move(static_cast<INT16>(thumb.x - 20), thumb.y);
  tk::Settle();
  // Both moves are measured from the thumb's starting point, so this one ends 40 pixels to the
  // right of it and not 20.
  w16h_Move(static_cast<INT16>(thumb.x + 40), thumb.y);
  tk::Settle();
  const std::string tracks = tk::TakeLog();
  w16h_Release(W16_BUTTON_LEFT);
  tk::Settle();
  // The release (SB_THUMBPOSITION, SB_ENDSCROLL) posts nothing, nor do the
  // other codes.
  EXPECT_EQ(tk::TakeLog(), "");
  // Position 7 is given with each code so that one wrongly taken for a track would show up in the
  // log.
  for (UINT code : {SB_THUMBPOSITION, SB_TOP, SB_BOTTOM, SB_ENDSCROLL}) press(hwnd, code, 7);
  EXPECT_EQ(tk::TakeLog(), "");
  // Two tracks, the first left of the start (negative), the second right
  // of it; the thumb and the value follow the last.
  ASSERT_EQ(std::count(tracks.begin(), tracks.end(), '\n'), 2) << tracks;
  int first = 0, second = 0;
  ASSERT_EQ(std::sscanf(tracks.c_str(), "scroll 605 %d\nscroll 605 %d", &first, &second), 2) << tracks;
  EXPECT_LT(first, -50);
  EXPECT_GT(second, -50);
  EXPECT_EQ(GetScrollPos(hwnd, SB_CTL), second);
  EXPECT_EQ(value(s), second);
}

TEST_F(ScrollbarTest, ANewRangeLeavesTheThumbWhereItWas) {
  HObject *s = bar(0, 30, 0, 50);
  HWND hwnd = tw::WindowOf(s);
  // Passes a visible amount of 5 and the range 0 to 100, but no value: the range grows from 0,50
  // and the thumb must stay at 30.
  basis_awt_windows_WScrollbarPeer_nativeSetData(tw::PeerOf(s), 5, 0, 100);
  EXPECT_EQ(state(hwnd), "SCROLLBAR pos 30 range 0,100");
  // This call does carry a value: 70, then the visible amount 10, then the range -10 to 90, so
  // here the thumb moves too.
  Call(s, "setValues", "(IIII)V", 70, 10, -10, 90);
  EXPECT_EQ(state(hwnd), "SCROLLBAR pos 70 range -10,90");
  // Natives without their peer do nothing.
  basis_awt_windows_WScrollbarPeer_nativeSetValue(nullptr, 3);
  basis_awt_windows_WScrollbarPeer_setLineIncrement(nullptr, 3);
  basis_awt_windows_WListPeer_select(nullptr, 1);
  EXPECT_FALSE(basis_awt_windows_WListPeer_isSelected(nullptr, 1));
  basis_awt_windows_WChoicePeer_addItem(nullptr, nullptr, 0);
}
