// Menus: bars with pop-ups built, modified and removed, states by command
// and by position, picks by path and by command giving WM_COMMAND, the
// mouse on the bar and in pop-ups, owner-drawn items measured and drawn,
// the bar's pixels, and no menu left behind.
#include "control_fixture.h"

namespace {

// Each id belongs to one item in the whole tree, so a search by command from the bar has a single
// match whichever pop-up holds it.
constexpr UINT kNew = 101, kOpen = 102, kExit = 103, kCut = 201, kDeep = 301;

struct Bar {
  HMENU bar, file, edit, more;
};

// &File: New, Open (grayed), separator, More > Deep, Exit;  &Edit: Cut.
Bar build() {
  // The braces fill bar, file, edit and more in declaration order. The handles are kept so that a
  // test can reach a pop-up directly, even after it has been detached from its parent.
  Bar b{CreateMenu(), CreatePopupMenu(), CreatePopupMenu(), CreatePopupMenu()};
  AppendMenu(b.file, MF_STRING, kNew, "&New");
  AppendMenu(b.file, MF_STRING | MF_GRAYED, kOpen, "&Open");
  AppendMenu(b.file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(b.more, MF_STRING, kDeep, "Deep");
  AppendMenu(b.file, MF_POPUP, b.more, "More");
  AppendMenu(b.file, MF_STRING, kExit, "E&xit");
  AppendMenu(b.edit, MF_STRING | MF_CHECKED, kCut, "Cu&t");
  AppendMenu(b.bar, MF_POPUP, b.file, "&File");
  AppendMenu(b.bar, MF_POPUP, b.edit, "&Edit");
  return b;
}

// Turns one level of a menu into "text flags id data" lines without going into pop-ups. A pop-up's
// id prints as 0 because its handle differs from run to run. Its flags stay unmasked, so the high
// byte shows its item count: File with five items reads (5 << 8) | 16, or 1296.
std::vector<std::string> listing(HMENU m) {
  W16MenuItem items[16];
  INT16 n = w16h_MenuItems(m, items, 16);
  std::vector<std::string> out;
  for (INT16 i = 0; i < n; ++i)
    out.push_back(std::string(items[i].text) + " " + std::to_string(items[i].flags) + " " +
                  std::to_string(items[i].popup != 0 ? 0 : items[i].id) + " " + std::to_string(items[i].data));
  return out;
}

}  // namespace

// Gives each test a visible frame that carries the menu tree from build(), which makes four live
// menus: the bar, File, Edit and More. Once SetMenu has succeeded the tree goes with the frame, so
// a test need only clean up menus it detaches or never attaches.
class MenuTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    frame_ = make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    b_ = build();
    ASSERT_TRUE(SetMenu(frame_, b_.bar));
    // TheBarAndOpenMenusShowTheirState reads pixels before it pumps, so the bar has to be painted
    // by the time SetUp returns.
    w16h_Pump();
  }
  HWND frame_ = 0;
  Bar b_{};
};

TEST_F(MenuTest, BarsAndPopUpsAreBuiltModifiedAndRemoved) {
  EXPECT_EQ(listing(b_.bar), (Lines{"&File " + std::to_string((5 << 8) | MF_POPUP) + " 0 0",
                                    "&Edit " + std::to_string((1 << 8) | MF_POPUP) + " 0 0"}));
  EXPECT_EQ(listing(b_.file), (Lines{"&New 0 101 0", "&Open 1 102 0", " 2048 0 0", "More " + std::to_string((1 << 8) | MF_POPUP) + " 0 0",
                                     "E&xit 0 103 0"}));
  EXPECT_EQ(GetMenuItemID(b_.file, 2), 0) << "a separator";
  EXPECT_EQ(GetMenuItemID(b_.file, 3), static_cast<UINT>(-1)) << "a pop-up";
  EXPECT_EQ(GetSubMenu(b_.bar, 1), b_.edit);
  // Inserted before an item found by command in a pop-up, and by position.
  EXPECT_TRUE(InsertMenu(b_.bar, kExit, MF_BYCOMMAND | MF_STRING, 104, "Save"));
  // This moves File to position 1 and Edit to position 2, and the DeleteMenu by position further
  // down counts on that.
  EXPECT_TRUE(InsertMenu(b_.bar, 0, MF_BYPOSITION | MF_STRING, 1, "Front"));
  // Position 0xFFFF appends. For an owner-drawn item the text argument is a plain value kept as
  // the item's data, so the listing below shows no text and 48879, which is 0xBEEF.
  EXPECT_TRUE(InsertMenu(b_.edit, 0xFFFF, MF_BYPOSITION | MF_OWNERDRAW, 202,
                         reinterpret_cast<const char *>(static_cast<uintptr_t>(0xBEEF))));
  // File now holds New, Open, separator, More, Save, Exit: the search from the bar went down into
  // File and put Save just before Exit.
  EXPECT_EQ(GetMenuItemID(b_.file, 4), 104u);
  EXPECT_EQ(listing(b_.edit), (Lines{"Cu&t 8 201 0", " 256 202 48879"}));
  EXPECT_TRUE(ModifyMenu(b_.bar, kNew, MF_BYCOMMAND | MF_STRING, 105, "Fresh"));
  char text[16];
  EXPECT_EQ(GetMenuString(b_.file, 105, text, sizeof text, MF_BYCOMMAND), 5);
  EXPECT_STREQ(text, "Fresh");
  EXPECT_EQ(GetMenuState(b_.bar, kNew, MF_BYCOMMAND), static_cast<UINT>(-1)) << "the old id is gone";
  // Removing keeps the pop-up, deleting destroys it.
  UINT menus = w16h_LiveMenus();
  // Position 3 in File is More. Removing it only detaches it, so the live count stays the same and
  // the test has to destroy it by hand.
  EXPECT_TRUE(RemoveMenu(b_.file, 3, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(b_.more));
  EXPECT_EQ(w16h_LiveMenus(), menus);
  EXPECT_TRUE(DestroyMenu(b_.more));
  EXPECT_TRUE(DeleteMenu(b_.bar, 2, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(b_.edit));
  // One of the two is More, destroyed by its own handle; the other is Edit, which went when its
  // bar item was deleted.
  EXPECT_EQ(w16h_LiveMenus(), menus - 2);
  EXPECT_FALSE(RemoveMenu(b_.bar, 9, MF_BYPOSITION));
  EXPECT_FALSE(AppendMenu(b_.bar, MF_POPUP, 0x7777, "no such pop-up"));
  EXPECT_FALSE(AppendMenu(b_.bar, MF_BITMAP, 5, nullptr));
  EXPECT_EQ(GetMenuItemCount(0x7777), -1);
}

TEST_F(MenuTest, StatesByCommandAndByPosition) {
  // One row is a change, the old state it should return, and where to read the new state back. The
  // first two rows set by command and read by position, then the reverse, so both ways must reach
  // the same item. A missing item gives -1 for both the call and the state.
  struct Case {
    const char *what;
    std::function<LRESULT()> call;
    LRESULT answer;
    HMENU menu;
    UINT item, byWhat, state;
  } cases[] = {
      {"gray by command in a pop-up", [&] { return EnableMenuItem(b_.bar, kNew, MF_BYCOMMAND | MF_GRAYED); }, MF_ENABLED,
       b_.file, 0, MF_BYPOSITION, MF_GRAYED},
      {"enable by position", [&] { return EnableMenuItem(b_.file, 1, MF_BYPOSITION | MF_ENABLED); }, MF_GRAYED, b_.bar,
       kOpen, MF_BYCOMMAND, MF_ENABLED},
      {"disable a bar item by position", [&] { return EnableMenuItem(b_.bar, 1, MF_BYPOSITION | MF_DISABLED); },
       MF_ENABLED, b_.bar, 1, MF_BYPOSITION, (1 << 8) | MF_POPUP | MF_DISABLED},
      {"check by command", [&] { return CheckMenuItem(b_.bar, kExit, MF_BYCOMMAND | MF_CHECKED); }, MF_UNCHECKED,
       b_.file, 4, MF_BYPOSITION, MF_CHECKED},
      {"uncheck by position", [&] { return CheckMenuItem(b_.edit, 0, MF_BYPOSITION | MF_UNCHECKED); }, MF_CHECKED,
       b_.bar, kCut, MF_BYCOMMAND, 0},
      {"deep by command", [&] { return CheckMenuItem(b_.bar, kDeep, MF_BYCOMMAND | MF_CHECKED); }, MF_UNCHECKED,
       b_.more, 0, MF_BYPOSITION, MF_CHECKED},
      {"no such command", [&] { return EnableMenuItem(b_.bar, 999, MF_BYCOMMAND | MF_GRAYED); }, -1, b_.bar, 999,
       MF_BYCOMMAND, static_cast<UINT>(-1)},
      {"no such position", [&] { return CheckMenuItem(b_.bar, 7, MF_BYPOSITION | MF_CHECKED); }, -1, b_.bar, 7,
       MF_BYPOSITION, static_cast<UINT>(-1)},
  };
  for (const Case &c : cases) {
    // The change has to run before the state is read. The rows share one menu tree and their
    // changes add up, so a new row must allow for those above it.
    EXPECT_EQ(c.call(), c.answer) << c.what;
    EXPECT_EQ(GetMenuState(c.menu, c.item, c.byWhat), c.state) << c.what;
  }
}

TEST_F(MenuTest, APickGivesWmCommand) {
  record({WM_COMMAND, WM_MENUSELECT, WM_INITMENU, WM_INITMENUPOPUP});
  // Indexes run from the bar downwards: item 0 of the bar is File, item 0 of File is New.
  UINT path[] = {0, 0};
  ASSERT_TRUE(w16h_PickMenuPath(frame_, path, 2));
  std::string bar = std::to_string(b_.bar), file = std::to_string(b_.file);
  // The bar is announced first, then File is selected with flags 144 (pop-up and highlighted)
  // before it opens, then New is selected. The closing MENUSELECT with 65535 and no menu marks the
  // end. COMMAND is not in the list yet because it waits in the queue until the pump.
  EXPECT_EQ(take(), (Lines{"frame INITMENU " + bar, "frame MENUSELECT " + file + " " + std::to_string(MF_POPUP | MF_HILITE) + " " + bar,
                           "frame INITMENUPOPUP " + file + " 0", "frame MENUSELECT 101 128 " + file,
                           "frame MENUSELECT 0 65535 0"}));
  w16h_Pump();
  EXPECT_EQ(take(), Lines{"frame COMMAND 101 - 0"}) << "posted, lParam 0";
  EXPECT_EQ(w16h_MenuWindow(b_.file), 0) << "closed";
  // Each path breaks a different rule, and for each one the pick must fail, post no command and
  // leave no pop-up open.
  struct Bad {
    const char *what;
    std::vector<UINT> path;
  } bad[] = {{"grayed", {0, 1}}, {"separator", {0, 2}}, {"ends on a pop-up", {0, 3}},
             {"passes a command", {0, 0, 1}}, {"past the end", {0, 9}}, {"empty", {}}};
  for (const Bad &b : bad) {
    EXPECT_FALSE(w16h_PickMenuPath(frame_, b.path.data(), static_cast<UINT>(b.path.size()))) << b.what;
    w16h_Pump();
    Lines log = take();
    // Only COMMAND lines count against a bad path; other recorded menu messages are accepted.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string &l) { return l.find("COMMAND") != std::string::npos; }), 0)
        << b.what;
    EXPECT_EQ(w16h_MenuWindow(b_.file), 0) << b.what;
  }
  // Deep sits two levels down, in More inside File, and is found by its id alone.
  ASSERT_TRUE(w16h_PickMenuCommand(frame_, kDeep));
  w16h_Pump();
  Lines log = take();
  EXPECT_EQ(log.back(), "frame COMMAND 301 - 0");
  EXPECT_FALSE(w16h_PickMenuCommand(frame_, kOpen)) << "grayed";
  EXPECT_FALSE(w16h_PickMenuCommand(frame_, 999));
}

TEST_F(MenuTest, TheMouseOpensAndPicks) {
  // The bar row lies below the caption: frame 4, caption 18.
  w16h_Click(20, 4 + 18 + 9, W16_BUTTON_LEFT);
  w16h_Pump();
  HWND popup = w16h_MenuWindow(b_.file);
  ASSERT_NE(popup, 0);
  EXPECT_TRUE(IsWindowVisible(popup));
  // With the capture, the pop-up also gets presses made outside it, which is how the press at
  // (250, 150) below can close it.
  EXPECT_EQ(GetCapture(), popup);
  record({WM_COMMAND});
  // Text items are 18 high and the separator 8, so Exit starts at 62 and 71 is its middle. Adding
  // an item to File in build() shifts this sum.
  POINT exit = screen(popup, 20, 18 + 18 + 8 + 18 + 9);  // New, Open, separator, More, Exit
  w16h_Click(exit.x, exit.y, W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(take(), Lines{"frame COMMAND 103 - 0"});
  EXPECT_EQ(w16h_MenuWindow(b_.file), 0);
  EXPECT_EQ(GetCapture(), 0);
  // Open, then press outside: closed, nothing picked.
  w16h_Advance(1000);
  w16h_Click(20, 4 + 18 + 9, W16_BUTTON_LEFT);
  w16h_Pump();
  ASSERT_NE(w16h_MenuWindow(b_.file), 0);
  // This point is inside the 300 by 200 frame but clear of the open pop-up.
  w16h_Click(250, 150, W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(w16h_MenuWindow(b_.file), 0);
  // A click on a grayed item picks nothing and leaves the menu open.
  w16h_Advance(1000);
  w16h_Click(20, 4 + 18 + 9, W16_BUTTON_LEFT);
  w16h_Pump();
  popup = w16h_MenuWindow(b_.file);
  POINT open = screen(popup, 20, 18 + 9);
  w16h_Click(open.x, open.y, W16_BUTTON_LEFT);
  w16h_Pump();
  // WM_COMMAND has been recorded since before the Exit pick, so the empty list covers the press
  // outside as well as the grayed item.
  EXPECT_EQ(take(), Lines{});
  EXPECT_EQ(w16h_MenuWindow(b_.file), popup);
  w16h_CloseMenus();
}

TEST_F(MenuTest, TheBarAndOpenMenusShowTheirState) {
  // The frame's width of 300 less a border of 4 on each side, and the 18 rows below the caption,
  // from y = 22 to 40.
  RECT bar{4, 4 + 18, 296, 4 + 36};
  EXPECT_EQ(w16_CountPixels(0, &bar, 0x000080), 0u);
  EXPECT_GT(w16_CountPixels(0, &bar, 0x000000), 0u) << "the items' text";
  EXPECT_GT(w16_CountPixels(0, &bar, 0xFFFFFF), 0u) << "the menu colour";
  // Opens Edit and highlights Cut, its checked first item, so the mark is drawn in highlight
  // colours.
  UINT path[] = {1, 0};
  ASSERT_TRUE(w16h_OpenMenuPath(frame_, path, 2));
  w16h_Pump();
  EXPECT_GT(w16_CountPixels(0, &bar, 0x000080), 0u) << "the open bar item highlighted";
  HWND popup = w16h_MenuWindow(b_.edit);
  ASSERT_NE(popup, 0);
  // An 8 by 8 cell within the first item, 64 pixels: 21 belong to the mark and the other 43 must
  // be highlight background.
  RECT check{2, 5, 10, 13};
  POINT o = screen(popup, 0, 0);
  OffsetRect(&check, o.x, o.y);
  EXPECT_EQ(w16_CountPixels(0, &check, 0xFFFFFF), 21u) << "the check mark in the highlight's text colour";
  EXPECT_EQ(w16_CountPixels(0, &check, 0x000080), 64u - 21u);
  w16h_CloseMenus();
  w16h_Pump();
  EXPECT_EQ(w16_CountPixels(0, &bar, 0x000080), 0u);
  EXPECT_EQ(w16h_LiveWindows(), 2u) << "the pop-up window went";
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheFrame) {
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_OWNERDRAW, 401, reinterpret_cast<const char *>(static_cast<uintptr_t>(0x1111)));
  AppendMenu(popup, MF_OWNERDRAW | MF_CHECKED, 402, reinterpret_cast<const char *>(static_cast<uintptr_t>(0x2222)));
  // For an item that is both pop-up and owner-drawn, the id argument is the pop-up's handle and
  // the text argument is its data, 0x3333 or 13107. It lands between File and Edit.
  ASSERT_TRUE(InsertMenu(b_.bar, 1, MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP, popup,
                         reinterpret_cast<const char *>(static_cast<uintptr_t>(0x3333))));
  // The same 40 by 20 goes to bar and pop-up items alike, and the sizes checked below follow from
  // it.
  answer(frame_, WM_MEASUREITEM, [](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
    auto *m = reinterpret_cast<MEASUREITEMSTRUCT *>(static_cast<uintptr_t>(l));
    m->itemWidth = 40;
    m->itemHeight = 20;
    return TRUE;
  });
  drawItemsRed(frame_);
  record({WM_MEASUREITEM, WM_DRAWITEM});
  DrawMenuBar(frame_);
  w16h_Pump();
  std::string p = std::to_string(popup);
  // A pop-up has no command id, so its handle stands in the item field. The cast to INT16 matches
  // how the log prints it: a handle of 0x8000 or more shows as negative.
  EXPECT_EQ(take(), (Lines{"frame MEASUREITEM 1 0 item " + std::to_string(static_cast<INT16>(popup)) + " data 13107",
                           "frame DRAWITEM 1 0 item " + std::to_string(static_cast<INT16>(popup)) + " action 1 state 0 data 13107"}));
  RECT bar{4, 4 + 18, 296, 4 + 36};
  // The bar takes the width of 40 but keeps its own height of 18 instead of the measured 20, which
  // makes 720 red pixels.
  EXPECT_EQ(w16_CountPixels(0, &bar, 0xFF0000), 40u * 18u) << "its measured width, the bar's height";
  UINT path[] = {1, 1};
  ASSERT_TRUE(w16h_OpenMenuPath(frame_, path, 2));
  w16h_Pump();
  Lines log = take();
  EXPECT_NE(std::find(log.begin(), log.end(), "frame MEASUREITEM 1 0 item 402 data 8738"), log.end());
  // State 9 is selected (1) plus checked (8): the path highlights item 402, which was added with
  // MF_CHECKED. Item 401 is neither and shows 0.
  EXPECT_NE(std::find(log.begin(), log.end(), "frame DRAWITEM 1 0 item 402 action 1 state 9 data 8738"), log.end())
      << "checked and highlighted";
  EXPECT_NE(std::find(log.begin(), log.end(), "frame DRAWITEM 1 0 item 401 action 1 state 0 data 4369"), log.end());
  RECT frameRect;
  GetWindowRect(w16h_MenuWindow(popup), &frameRect);
  // Both sizes include a border of one pixel on each side: 40 + 2 wide, and two items of 20 plus 2
  // high.
  EXPECT_EQ(frameRect.right - frameRect.left, 40 + 2);
  EXPECT_EQ(frameRect.bottom - frameRect.top, 2 * 20 + 2);
  w16h_CloseMenus();
  w16h_Pump();
  // The earlier take() emptied the log, so this holds only what closing the menu caused.
  log = take();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string &l) { return l.find("MEASURE") != std::string::npos; }), 0)
      << "measured once";
}

TEST_F(MenuTest, MenusLeaveNoHandlesBehind) {
  UINT before = w16h_LiveMenus();
  EXPECT_EQ(before, 4u);
  HMENU lone = CreatePopupMenu();
  // The inner pop-up's handle is kept nowhere else, so the count returns to its old value only if
  // destroying the outer menu destroys the inner one too.
  AppendMenu(lone, MF_POPUP, CreatePopupMenu(), "sub");
  EXPECT_EQ(w16h_LiveMenus(), before + 2);
  EXPECT_TRUE(DestroyMenu(lone));
  EXPECT_EQ(w16h_LiveMenus(), before);
  EXPECT_FALSE(DestroyMenu(lone));
  UINT path[] = {0};
  ASSERT_TRUE(w16h_OpenMenuPath(frame_, path, 1));
  // The frame is destroyed while File is still open, so its pop-up window has to go as well as the
  // menus.
  DestroyWindow(frame_);
  EXPECT_EQ(w16h_LiveMenus(), 0u) << "the frame's menu and its pop-ups went with it";
  EXPECT_EQ(w16h_LiveWindows(), 1u) << "and the open pop-up window";
}
