// Tracked pop-up menus: a window procedure tracks the test library's
// context menu on a right click; the harness's pick arrives as WM_COMMAND
// after the track returns, nested pop-ups open on the way, a track without
// a pick (or with a pick it cannot make) sends no command, and the menu
// opens where the flags put it, on the screen.
#include "plattest_fixture.h"
#include "win16/harness.h"

// The owner window does the tracking inside its own procedure, so a test sets flags and perhaps a
// pick, calls rightClick, and then reads the members the handler filled in.
class PopupTest : public PlattestTest {
 protected:
  void SetUp() override {
    PlattestTest::SetUp();
    owner = make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150);
    w16h_Pump();
    answer(owner, WM_RBUTTONUP, [this](HWND hwnd, UINT, WPARAM, LPARAM lParam) {
      // Loaded anew for each click and destroyed with its submenus before the handler returns.
      // Afterwards menu and quality serve only as values to compare.
      HMENU bar = LoadMenu(module, "PLAYER");
      menu = GetSubMenu(bar, 0);
      quality = GetSubMenu(menu, 3);
      // The click comes in client coordinates, x in the low word and y in the high one, while
      // TrackPopupMenu takes screen coordinates.
      POINT at{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))};
      ClientToScreen(hwnd, &at);
      tracked = TrackPopupMenu(menu, flags, at.x, at.y, 0, hwnd, nullptr);
      // Read before the handler returns to the pump: a command that was only posted cannot have
      // been counted yet. The counter is never reset, so this tells something for the first click
      // alone.
      commandBeforeReturn = commands > 0;
      DestroyMenu(bar);
      return 0;
    });
    answer(owner, WM_COMMAND, [this](HWND, UINT, WPARAM, LPARAM) {
      commands++;
      return 0;
    });
    record({WM_INITMENUPOPUP, WM_MENUSELECT, WM_COMMAND});
  }
  // A right click at a client point of the owner, and what it led to.
  Lines rightClick(INT16 x, INT16 y) {
    w16h_Click(x, y, W16_BUTTON_RIGHT);
    w16h_Pump();
    return take();
  }
  // The line expected for a WM_MENUSELECT: the item's id, or the handle if the item is a pop-up,
  // then the flags in the low word and the menu holding the item in the high one.
  std::string select(UINT id, UINT itemFlags, HMENU holder) {
    return "owner 0x011f " + std::to_string(id) + " " + std::to_string(MAKELONG(itemFlags, holder));
  }

  HWND owner = 0;
  HMENU menu = 0, quality = 0;
  UINT flags = TPM_LEFTALIGN | TPM_RIGHTBUTTON;
  BOOL tracked = FALSE;
  int commands = 0;
  bool commandBeforeReturn = false;
};

TEST_F(PopupTest, ThePickArrivesAsACommandAfterTheTrack) {
  w16h_PickNextPopupCommand(402);
  Lines seen = rightClick(50, 40);
  // In order: the menu is about to open, the item is highlighted, the menu closes (65535 is 0xffff
  // in the flags with no menu), and the command arrives.
  EXPECT_EQ(seen,
            (Lines{"owner 0x0117 " + std::to_string(menu) + " 0", select(402, MF_HILITE, menu),
                   "owner 0x011f 0 65535", "owner 0x0111 402 0"}));
  EXPECT_TRUE(tracked);
  EXPECT_FALSE(commandBeforeReturn) << "the command is posted, not sent";
  W16PopupRecord r = w16_PopupRecord();
  EXPECT_EQ(r.tracks, 1u);
  EXPECT_EQ(r.lastMenu, menu);
  EXPECT_EQ(r.lastOwner, owner);
  EXPECT_EQ(r.lastPicked, 402u);
}

TEST_F(PopupTest, APickInANestedPopUpOpensItOnTheWay) {
  w16h_PickNextPopupCommand(411);
  Lines seen = rightClick(50, 40);
  // The nested menu announces itself between the two selections, with its position 3 in the parent
  // as the second number.
  EXPECT_EQ(seen,
            (Lines{"owner 0x0117 " + std::to_string(menu) + " 0",
                   select(quality, MF_POPUP | MF_HILITE, menu),
                   "owner 0x0117 " + std::to_string(quality) + " 3",
                   select(411, MF_HILITE, quality), "owner 0x011f 0 65535", "owner 0x0111 411 0"}));
}

TEST_F(PopupTest, TracksWithoutAPickableCommandSendNone) {
  struct Case {
    UINT pick;  // 0: none queued
    const char *why;
  } cases[] = {{0, "no pick"}, {412, "a grayed item"}, {999, "not in the menu"}};
  for (const Case &c : cases) {
    if (c.pick != 0) w16h_PickNextPopupCommand(c.pick);
    Lines seen = rightClick(50, 40);
    ASSERT_GE(seen.size(), 2u) << c.why;
    EXPECT_EQ(seen.front(), "owner 0x0117 " + std::to_string(menu) + " 0") << c.why;
    // The closing message comes last, so no WM_COMMAND followed it.
    EXPECT_EQ(seen.back(), "owner 0x011f 0 65535") << c.why << ": the menus closed";
    EXPECT_TRUE(tracked) << c.why;
    EXPECT_EQ(w16_PopupRecord().lastPicked, 0u) << c.why;
  }
  EXPECT_EQ(commands, 0);
  EXPECT_EQ(w16h_MenuWindow(menu), 0) << "nothing left open";
}

TEST_F(PopupTest, PicksQueueOnePerTrack) {
  const DWORD tracks = w16_PopupRecord().tracks;  // since the program started
  w16h_PickNextPopupCommand(401);
  w16h_PickNextPopupCommand(0);
  w16h_PickNextPopupCommand(403);
  // Narrows the log to commands, so that the menu messages of the four tracks stay out of the
  // comparison.
  record({WM_COMMAND});
  Lines seen;
  for (int i = 0; i < 4; ++i)
    for (const std::string &line : rightClick(50, 40)) seen.push_back(line);
  // The queued 0 uses up the second track without a command, and the fourth finds the queue empty.
  EXPECT_EQ(seen, (Lines{"owner 0x0111 401 0", "owner 0x0111 403 0"}));
  EXPECT_EQ(w16_PopupRecord().tracks, tracks + 4);
}

TEST_F(PopupTest, TheMenuOpensWhereTheFlagsPutItAndStaysOnTheScreen) {
  struct Case {
    UINT flags;
    INT16 x, y;
    const char *edge;  // which edge of the menu the point names
  } cases[] = {{TPM_LEFTALIGN, 50, 40, "left"},
               {TPM_CENTERALIGN, 100, 40, "middle"},
               {TPM_RIGHTALIGN, 150, 40, "right"},
               {TPM_LEFTALIGN, 639, 479, "on the screen"}};
  // The owner made in SetUp is only 200 by 150; it has to cover the screen for the click at 639,
  // 479 to reach it.
  ASSERT_TRUE(SetWindowPos(owner, 0, 0, 0, 640, 480, SWP_NOZORDER));
  for (const Case &c : cases) {
    flags = c.flags;
    rightClick(c.x, c.y);
    W16PopupRecord r = w16_PopupRecord();
    // The record keeps the point that was asked for, even where the menu had to be moved.
    EXPECT_EQ(r.lastPoint.x, c.x);
    EXPECT_EQ(r.lastFlags, c.flags);
    const RECT &w = r.lastWindow;
    // With a menu of almost no width, left, middle and right would be hard to tell apart.
    ASSERT_GT(w.right - w.left, 10) << c.edge;
    std::string edge = c.edge;
    INT16 at = edge == "left" ? w.left : edge == "middle" ? (w.left + w.right) / 2 : w.right;
    if (edge != "on the screen") {
      EXPECT_EQ(at, c.x) << edge;
      EXPECT_EQ(w.top, c.y) << edge;
    }
    // At 639, 479 a left-aligned menu would run off the right and bottom edges, so it has to move
    // left and up.
    EXPECT_TRUE(w.left >= 0 && w.top >= 0 && w.right <= 640 && w.bottom <= 480) << edge;
  }
}

TEST_F(PopupTest, ABadMenuOrOwnerIsNotTracked) {
  const DWORD tracks = w16_PopupRecord().tracks;
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, "one");
  EXPECT_FALSE(TrackPopupMenu(m, 0, 0, 0, 0, 0x7777, nullptr));
  EXPECT_FALSE(TrackPopupMenu(0x7777, 0, 0, 0, 0, owner, nullptr));
  // Destroys the menu from the message sent just before it would open, so the track must look at
  // the handle again afterwards.
  answer(owner, WM_INITMENUPOPUP, [&](HWND, UINT, WPARAM, LPARAM) {
    DestroyMenu(m);
    return 0;
  });
  EXPECT_FALSE(TrackPopupMenu(m, 0, 0, 0, 0, owner, nullptr)) << "destroyed while it was set up";
  // None of the three failed tracks was counted.
  EXPECT_EQ(w16_PopupRecord().tracks, tracks);
  EXPECT_FALSE(IsMenu(m));
}
