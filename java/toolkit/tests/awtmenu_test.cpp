// Menus: Java menu bars, menus and items as the stand-in's menus, picked as
// a user picks them from a window that plays the frame (its WM_COMMAND goes
// to the bar as the frame peer's does), read through the menus' own state
// and what the Java side logs (tk.LoggedBar).
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "awt_fixture.h"
#include "awtwindow_fixture.h"
#include "awtintl.h"
#include "awtmenu.h"
#include "beanui16/awtmenu.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvstring.h"
#include "win16/gdifont.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/memory.h"
#include "win16/menu.h"
#include "win16/window.h"

using namespace tk;

namespace {

NativeMenuBar *g_frameBar = nullptr;

// Plays the frame peer's part: commands to the bar, owner-drawn menu
// items to the menus' drawing.
LRESULT frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  void *record = reinterpret_cast<void *>(static_cast<uintptr_t>(static_cast<uint32>(lParam)));
  if (message == WM_COMMAND && HIWORD(lParam) == 0) {
    AwtMenuBarCommand(g_frameBar, wParam);
    return 0;
  }
  if (message == WM_MEASUREITEM) return AwtMeasureMenuItem(wParam, static_cast<MEASUREITEMSTRUCT *>(record));
  if (message == WM_DRAWITEM) return AwtDrawMenuItem(wParam, static_cast<DRAWITEMSTRUCT *>(record));
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// A system colour as the screen's pixels show it (0xRRGGBB).
DWORD pixelOf(COLORREF colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

HWND frameWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = frameProc;
    wc.lpszClassName = "MenuTestFrame";
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    registered = RegisterClass(&wc) != 0;
  }
  return CreateWindow("MenuTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300, 0, 0, 0,
                      nullptr);
}

Hjava_lang_String *str(const char *text) { return makeJavaStringUTF(text); }

HObject *call(HObject *target, const char *method, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  const int32 result =
      do_execute_java_method_vararg(Env(), target, method, signature, nullptr, PR_FALSE, args, nullptr, PR_FALSE);
  va_end(args);
  if (exceptionOccurred(Env())) {
    ADD_FAILURE() << method << " threw " << PendingClass(Env());
    exceptionClear(Env());
  }
  return reinterpret_cast<HObject *>(static_cast<uintptr_t>(static_cast<uint32>(result)));
}

// The menu items' texts (pop-ups and strings), separators as "-".
std::vector<std::string> texts(HMENU menu) {
  W16MenuItem items[40];
  const INT16 n = w16h_MenuItems(menu, items, 40);
  std::vector<std::string> out;
  for (INT16 i = 0; i < n && i < 40; ++i) out.push_back((items[i].flags & MF_SEPARATOR) != 0 ? "-" : items[i].text);
  return out;
}

// Which items are greyed: a character per item, 'g' greyed, '.' not.
std::string greyed(HMENU menu) {
  W16MenuItem items[40];
  const INT16 n = w16h_MenuItems(menu, items, 40);
  std::string out;
  for (INT16 i = 0; i < n && i < 40; ++i) out += (items[i].flags & MF_GRAYED) != 0 ? 'g' : '.';
  return out;
}

// A bar with its frame: the Java MenuBar (tk.LoggedBar), its native half,
// and the frame window showing it.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDispatcher();
    ASSERT_TRUE(DispatcherRunning());
    fresh();
  }
  void TearDown() override { closeFrame(); }

  // A new bar in a new frame.
  void fresh() {
    menusBefore = w16h_LiveMenus();
    bar = CallStatic("tk/Menus", "newBar", "()Ljava/awt/MenuBar;");
    ASSERT_NE(bar, nullptr);
    native = AwtMenuBarOfPeer(call(bar, "getPeer", "()Ljava/awt/peer/MenuComponentPeer;"));
    ASSERT_NE(native, nullptr);
    frame = frameWindow();
    g_frameBar = native;
    TakeLog();
  }
  void closeFrame() {
    g_frameBar = nullptr;
    SetMenu(frame, 0);
    DestroyWindow(frame);
  }

  void addMenus(const char *labels) {
    CallStatic("tk/Menus", "addMenus", "(Ljava/awt/MenuBar;Ljava/lang/String;)V", bar, str(labels));
  }
  HObject *menu(int index) { return CallStatic("tk/Menus", "menu", "(Ljava/awt/MenuBar;I)Ljava/awt/Menu;", bar, index); }
  void addItems(int menuIndex, const char *items) {
    CallStatic("tk/Menus", "addItems", "(Ljava/awt/Menu;Ljava/lang/String;)V", menu(menuIndex), str(items));
  }
  HObject *item(int menuIndex, int index) {
    return CallStatic("tk/Menus", "item", "(Ljava/awt/Menu;I)Ljava/awt/MenuItem;", menu(menuIndex), index);
  }
  HMENU barHandle() { return AwtMenuBarHandle(native); }
  HMENU popup(int position) { return GetSubMenu(barHandle(), static_cast<INT16>(position)); }
  void show() {
    SetMenu(frame, barHandle());
    DrawMenuBar(frame);
  }
  bool pick(std::vector<UINT> path) {
    const bool picked = w16h_PickMenuPath(frame, path.data(), static_cast<UINT>(path.size()));
    Settle();
    return picked;
  }
  void command(UINT id) {
    SendMessage(frame, WM_COMMAND, id, 0);
    Settle();
  }

  UINT menusBefore = 0;
  HObject *bar = nullptr;
  NativeMenuBar *native = nullptr;
  HWND frame = 0;
};

}  // namespace

TEST_F(MenuTest, AHelpMenuStaysLastWhateverIsAddedAfterIt) {
  const struct {
    const char *added;
    std::vector<std::string> shown;
  } cases[] = {
      {"Help,File,Edit", {"File", "Edit", "Help"}},
      {"File,HELP,Edit,View", {"File", "Edit", "View", "HELP"}},
      {"File,Edit", {"File", "Edit"}},
      {"Helper,File", {"Helper", "File"}},
      // A second help menu goes before the first and becomes the one kept
      // last of what follows.
      {"Help,File,help,Edit", {"File", "Edit", "help", "Help"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.added);
    closeFrame();
    fresh();
    addMenus(c.added);
    EXPECT_EQ(texts(barHandle()), c.shown);
    // Each menu greys its own item: the positions the menus keep follow
    // the help menu's moves.
    const int n = static_cast<int>(c.shown.size());
    for (int i = 0; i < n; ++i) {
      HObject *m = menu(i);
      call(m, "disable", "()V");
      const std::string label = StringText(reinterpret_cast<Hjava_lang_String *>(call(m, "getLabel", "()Ljava/lang/String;")));
      std::string expected(static_cast<size_t>(n), '.');
      for (int j = 0; j < n; ++j)
        if (c.shown[static_cast<size_t>(j)] == label) expected[static_cast<size_t>(j)] = 'g';
      EXPECT_EQ(greyed(barHandle()), expected) << label;
      call(m, "enable", "()V");
    }
  }
}

TEST_F(MenuTest, RemovingAMenuOrAnItemMovesTheLaterSubmenusDown) {
  addMenus("A,B,C");
  call(bar, "remove", "(I)V", 1);
  EXPECT_EQ(texts(barHandle()), (std::vector<std::string>{"A", "C"}));
  call(menu(1), "disable", "()V");
  EXPECT_EQ(greyed(barHandle()), ".g");

  // An item before a submenu goes: the submenu's position follows.
  addItems(0, "Open,>Recent,one,two,<,Quit");
  EXPECT_EQ(texts(popup(0)), (std::vector<std::string>{"Open", "Recent", "Quit"}));
  call(menu(0), "remove", "(I)V", 0);
  EXPECT_EQ(texts(popup(0)), (std::vector<std::string>{"Recent", "Quit"}));
  call(item(0, 0), "disable", "()V");
  EXPECT_EQ(greyed(popup(0)), "g.");
  call(item(0, 0), "setLabel", "(Ljava/lang/String;)V", str("Latest"));
  EXPECT_EQ(texts(popup(0)), (std::vector<std::string>{"Latest", "Quit"}));
  EXPECT_EQ(greyed(popup(0)), "g.");
  EXPECT_EQ(texts(GetSubMenu(popup(0), 0)), (std::vector<std::string>{"one", "two"}));
}

TEST_F(MenuTest, PicksPostActionsAndARemovedItemsIdPostsNothing) {
  addMenus("File,Help");
  addItems(0, "Open,-,Quit");
  addItems(1, "About");
  show();
  W16MenuItem items[3];
  ASSERT_EQ(w16h_MenuItems(popup(0), items, 3), 3);
  EXPECT_EQ(items[0].id, 1u);
  EXPECT_NE(items[1].flags & MF_SEPARATOR, 0u);
  EXPECT_EQ(items[2].id, 3u);
  // A separator takes an id like any item.
  HObject *separator = call(item(0, 1), "getPeer", "()Ljava/awt/peer/MenuComponentPeer;");
  EXPECT_EQ(static_cast<ItemPeerFields *>(separator->body)->id, 2);

  EXPECT_TRUE(pick({0, 2}));
  EXPECT_TRUE(pick({1, 0}));
  EXPECT_TRUE(pick({0, 0}));
  EXPECT_FALSE(pick({0, 1}));
  EXPECT_EQ(TakeLog(), "event 1001 Quit Quit\nevent 1001 About About\nevent 1001 Open Open\n");

  call(menu(0), "remove", "(I)V", 0);
  command(1);
  // The accelerator's command and ids past the table post nothing.
  command(32909);
  command(0);
  command(11);
  EXPECT_EQ(TakeLog(), "");
  command(4);
  EXPECT_EQ(TakeLog(), "event 1001 About About\n");
}

TEST_F(MenuTest, TheCommandTableGrowsByTenAndEveryIdPicksItsItem) {
  addMenus("Many");
  std::string labels;
  for (int i = 1; i <= 25; ++i) labels += (i > 1 ? ",i" : "i") + std::to_string(i);
  addItems(0, labels.c_str());
  EXPECT_EQ(native->capacity, 30);
  show();
  for (UINT position : {8u, 9u, 10u, 19u, 24u}) EXPECT_TRUE(pick({0, position}));
  EXPECT_EQ(TakeLog(), "event 1001 i9 i9\nevent 1001 i10 i10\nevent 1001 i11 i11\nevent 1001 i20 i20\n"
                       "event 1001 i25 i25\n");
}

TEST_F(MenuTest, CheckBoxItemsAreCheckedAndEnabledByCommandAndTurnOverWhenPicked) {
  addMenus("View");
  addItems(0, "*Grid,>More,+Rulers,!Guides,<");
  show();
  HMENU more = GetSubMenu(popup(0), 1);
  W16MenuItem items[2];
  ASSERT_EQ(w16h_MenuItems(more, items, 2), 2);
  EXPECT_NE(GetMenuState(popup(0), 0, MF_BYPOSITION) & MF_CHECKED, 0u);
  EXPECT_EQ(items[0].flags & MF_CHECKED, 0u);
  EXPECT_NE(items[1].flags & MF_GRAYED, 0u);

  EXPECT_TRUE(pick({0, 0}));
  EXPECT_TRUE(pick({0, 1, 0}));
  EXPECT_FALSE(pick({0, 1, 1}));
  EXPECT_EQ(TakeLog(), "event 1001 Grid Grid\nevent 1001 Rulers Rulers\n");
  EXPECT_EQ(GetMenuState(popup(0), 0, MF_BYPOSITION) & MF_CHECKED, 0u);
  EXPECT_NE(GetMenuState(more, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
  EXPECT_EQ(StringText(reinterpret_cast<Hjava_lang_String *>(
                CallStatic("tk/Menus", "states", "(Ljava/awt/Menu;)Ljava/lang/String;", menu(0)))),
            "0");

  // A submenu's items are reached by their command ids.
  HObject *guides = CallStatic("tk/Menus", "item", "(Ljava/awt/Menu;I)Ljava/awt/MenuItem;", item(0, 1), 1);
  call(guides, "enable", "()V");
  EXPECT_TRUE(pick({0, 1, 1}));
  EXPECT_EQ(TakeLog(), "event 1001 Guides Guides\n");
  HObject *rulers = CallStatic("tk/Menus", "item", "(Ljava/awt/Menu;I)Ljava/awt/MenuItem;", item(0, 1), 0);
  call(rulers, "setState", "(Z)V", PR_FALSE);
  EXPECT_EQ(GetMenuState(more, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
  call(rulers, "setLabel", "(Ljava/lang/String;)V", str("Rules"));
  call(rulers, "setState", "(Z)V", PR_TRUE);
  EXPECT_EQ(texts(more), (std::vector<std::string>{"Rules", "Guides"}));
  HObject *rulersPeer = call(rulers, "getPeer", "()Ljava/awt/peer/MenuComponentPeer;");
  HObject *parentPeer = call(item(0, 1), "getPeer", "()Ljava/awt/peer/MenuComponentPeer;");
  EXPECT_TRUE(basis_awt_windows_WCheckboxMenuItemPeer_getState(rulersPeer, parentPeer));
}

TEST_F(MenuTest, ASubmenuRelabelledStaysASubmenu) {
  addMenus("File");
  addItems(0, ">Recent,one,<,Quit");
  call(menu(0), "setLabel", "(Ljava/lang/String;)V", str("Document"));
  call(item(0, 0), "setLabel", "(Ljava/lang/String;)V", str("Lately"));
  EXPECT_EQ(texts(barHandle()), (std::vector<std::string>{"Document"}));
  EXPECT_EQ(texts(popup(0)), (std::vector<std::string>{"Lately", "Quit"}));
  EXPECT_EQ(texts(GetSubMenu(popup(0), 0)), (std::vector<std::string>{"one"}));
  show();
  EXPECT_TRUE(pick({0, 0, 0}));
  EXPECT_EQ(TakeLog(), "event 1001 one one\n");
}

TEST_F(MenuTest, TheBarAndItsMenusGoWithTheirPeersAndTakeTheirMenusAlong) {
  addMenus("File,Help,Edit");
  addItems(0, "Open,>Recent,one,<");
  addItems(2, "Cut");
  EXPECT_EQ(w16h_LiveMenus(), menusBefore + 5);
  // The help menu goes: later menus are added at the end again.
  call(bar, "remove", "(I)V", 1);
  addMenus("View");
  EXPECT_EQ(texts(barHandle()), (std::vector<std::string>{"File", "Edit", "View"}));
  call(bar, "removeNotify", "()V");
  EXPECT_EQ(call(bar, "getPeer", "()Ljava/awt/peer/MenuComponentPeer;"), nullptr);
  EXPECT_EQ(w16h_LiveMenus(), menusBefore);
}

TEST_F(MenuTest, MenusOutliveTheirBarWhenItGoesFirst) {
  addMenus("File,Edit");
  addItems(0, ">Recent,one,<,Quit");
  // As at shut-down: the bar's native half goes before its menus'.
  basis_awt_windows_WMenuBarPeer_dispose(call(bar, "getPeer", "()Ljava/awt/peer/MenuComponentPeer;"));
  EXPECT_EQ(AwtMenuBarOfPeer(call(bar, "getPeer", "()Ljava/awt/peer/MenuComponentPeer;")), nullptr);
  NativeMenu *file = NativeMenuOfPeer(call(menu(0), "getPeer", "()Ljava/awt/peer/MenuComponentPeer;"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->parent, nullptr);
  call(item(0, 1), "disable", "()V");
  call(menu(1), "setLabel", "(Ljava/lang/String;)V", str("Change"));
  call(bar, "removeNotify", "()V");
  EXPECT_EQ(w16h_LiveMenus(), menusBefore);
}

// The shell's multilingual functions on for one test.
class OwnerDrawnMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    SetIntlFunctions(true);
    MenuTest::SetUp();
  }
  void TearDown() override {
    MenuTest::TearDown();
    SetIntlFunctions(false);
  }
  // The height of a row of the menu font, as the display shows it.
  INT16 rowHeight() {
    HDC ic = GetDisplayIC();
    HGDIOBJ old = SelectObject(ic, GetStockObject(MenuFontId()));
    TEXTMETRIC tm;
    GetTextMetrics(ic, &tm);
    SelectObject(ic, old);
    return static_cast<INT16>(tm.tmHeight + 2);
  }
};

TEST_F(OwnerDrawnMenuTest, ItemsAreOwnerDrawnWithTheirLabelsAndSeparatorsStayLines) {
  ASSERT_TRUE(IntlFunctionsAvailable());
  addMenus("File,Help");
  addItems(0, "Open,*Check,!Grey,-,>More,x,<");
  W16MenuItem items[5];
  ASSERT_EQ(w16h_MenuItems(popup(0), items, 5), 5);
  for (int i : {0, 1, 2, 4}) {
    if (i != 4) {
      EXPECT_NE(items[i].flags & MF_OWNERDRAW, 0u) << i;
    }
    auto *label = reinterpret_cast<MenuLabel *>(static_cast<uintptr_t>(items[i].data));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->menu, static_cast<void *>(NativeMenuOfPeer(call(menu(0), "getPeer", "()Ljava/awt/peer/MenuComponentPeer;"))));
  }
  EXPECT_NE(items[3].flags & MF_SEPARATOR, 0u);
  EXPECT_EQ(items[3].flags & MF_OWNERDRAW, 0u);
  // (A pop-up's state has its item count in the high byte: its data tells
  // an owner-drawn one.)
  ASSERT_EQ(w16h_MenuItems(barHandle(), items, 2), 2);
  EXPECT_NE(items[0].flags & MF_POPUP, 0u);
  ASSERT_NE(items[0].data, 0u);
  EXPECT_EQ(reinterpret_cast<MenuLabel *>(static_cast<uintptr_t>(items[1].data))->menu, static_cast<void *>(native));
}

TEST_F(OwnerDrawnMenuTest, ItemsAreMeasuredInTheMenuFontAndDrawnWithCheckMarksAndGreyText) {
  addMenus("File");
  addItems(0, "Open,*Check,!Grey");
  show();
  const UINT path[] = {0, 0};
  ASSERT_TRUE(w16h_OpenMenuPath(frame, path, 2));
  Settle();
  HWND shown = w16h_MenuWindow(popup(0));
  ASSERT_NE(shown, 0);
  RECT client;
  GetClientRect(shown, &client);
  const INT16 row = rowHeight();
  EXPECT_EQ(client.bottom, 3 * row);
  const DWORD menuColour = pixelOf(GetSysColor(COLOR_MENU)), text = pixelOf(GetSysColor(COLOR_MENUTEXT));
  // The highlighted first item is filled with the highlight colour.
  EXPECT_EQ(w16h_WindowPixel(shown, 1, 1), pixelOf(GetSysColor(COLOR_HIGHLIGHT)));
  // The check mark at (2, 4) of the second row: its second bit row has
  // only its last pixel in the text colour.
  EXPECT_EQ(w16h_WindowPixel(shown, 2, static_cast<INT16>(row + 5)), menuColour);
  EXPECT_EQ(w16h_WindowPixel(shown, 9, static_cast<INT16>(row + 5)), text);
  EXPECT_EQ(w16h_WindowPixel(shown, 2, static_cast<INT16>(row + 4)), menuColour);
  // The greyed item: grey text over a white shadow; no text colour.
  int grey = 0, white = 0, dark = 0;
  for (INT16 y = static_cast<INT16>(2 * row); y < 3 * row; ++y)
    for (INT16 x = 0; x < client.right; ++x) {
      const DWORD p = w16h_WindowPixel(shown, x, y);
      grey += p == pixelOf(GetSysColor(COLOR_GRAYTEXT));
      white += p == 0xFFFFFF;
      dark += p == text;
    }
  EXPECT_GT(grey, 0);
  EXPECT_GT(white, 0);
  EXPECT_EQ(dark, 0);
  // The labels start 12 pixels in: nothing but the menu colour left of
  // them in the first row's text.
  w16h_CloseMenus();
  Settle();
  EXPECT_TRUE(pick({0, 1}));
  EXPECT_EQ(TakeLog(), "event 1001 Check Check\n");
  EXPECT_EQ(GetMenuState(popup(0), 1, MF_BYPOSITION) & MF_CHECKED, 0u);
}

TEST_F(OwnerDrawnMenuTest, AnItemWhoseIdIsASubmenusHandleKeepsItsOwnLabel) {
  addMenus("File");
  addItems(0, ">Sub,x,<");
  HMENU sub = GetSubMenu(popup(0), 0);
  ASSERT_NE(sub, 0);
  // Items until one's command id is the submenu's handle.
  int32 id = 0;
  for (int i = 0; i < 500 && id < static_cast<int32>(sub); ++i) {
    addItems(0, ("i" + std::to_string(i)).c_str());
    id = static_cast<ItemPeerFields *>(call(item(0, i + 1), "getPeer", "()Ljava/awt/peer/MenuComponentPeer;")->body)->id;
  }
  ASSERT_EQ(id, sub);
  const int last = GetMenuItemCount(popup(0)) - 1;
  W16MenuItem before[1];
  ASSERT_EQ(w16h_MenuItems(popup(0), before, 1), last + 1);
  call(item(0, last), "setLabel", "(Ljava/lang/String;)V", str("renamed"));
  W16MenuItem after[1];
  w16h_MenuItems(popup(0), after, 1);
  EXPECT_EQ(after[0].data, before[0].data);
  auto *label = reinterpret_cast<MenuLabel *>(static_cast<uintptr_t>(after[0].data));
  EXPECT_EQ(label->menu, static_cast<void *>(NativeMenuOfPeer(call(menu(0), "getPeer",
                                                                     "()Ljava/awt/peer/MenuComponentPeer;"))));
  int kept = 0;
  for (KeptLabel *k = NativeMenuOfPeer(call(menu(0), "getPeer", "()Ljava/awt/peer/MenuComponentPeer;"))->labels;
       k != nullptr; k = k->next)
    kept += k->id == sub;
  EXPECT_EQ(kept, 2);  // the submenu's and the item's
  // Relabelling the submenu replaces only its own label: the item's is
  // still kept and shown.
  call(item(0, 0), "setLabel", "(Ljava/lang/String;)V", str("Submenu"));
  std::vector<W16MenuItem> all(600);
  const INT16 n = w16h_MenuItems(popup(0), all.data(), 600);
  ASSERT_EQ(n, last + 1);
  bool itemsLabelKept = false;
  kept = 0;
  for (KeptLabel *k = NativeMenuOfPeer(call(menu(0), "getPeer", "()Ljava/awt/peer/MenuComponentPeer;"))->labels;
       k != nullptr; k = k->next) {
    kept += k->id == sub;
    itemsLabelKept |= !k->popup && static_cast<DWORD>(reinterpret_cast<uintptr_t>(k->label)) == all[last].data;
  }
  EXPECT_EQ(kept, 2);
  EXPECT_TRUE(itemsLabelKept);
  show();
  const UINT path[] = {0, 0, 0};
  EXPECT_TRUE(w16h_PickMenuPath(frame, path, 3));
  Settle();
  EXPECT_EQ(TakeLog(), "event 1001 x x\n");
}

TEST_F(OwnerDrawnMenuTest, EveryLabelLivesWithItsItemAndGoesWithItsMenu) {
  GetMenuFont();
  GetCheckMarkBitmap();
  // A first menu of the same shape, relabelled and with an item removed,
  // stays in the bar: the classes the menus below use are loaded before
  // the count and, having instances, no collection unloads them (a class
  // loaded again would hold blocks of its own).
  addMenus("Warm");
  addItems(0, "Open,>Recent,one,<,Quit,Gone");
  call(menu(0), "setLabel", "(Ljava/lang/String;)V", str("Up"));
  call(item(0, 0), "setLabel", "(Ljava/lang/String;)V", str("Open up"));
  call(item(0, 1), "setLabel", "(Ljava/lang/String;)V", str("Recent up"));
  call(menu(0), "remove", "(I)V", 3);
  const DWORD blocks = w16_GlobalBlockCount();
  addMenus("File,Edit");
  addItems(1, "Open,>Recent,one,<,Quit");
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    call(item(1, 0), "setLabel", "(Ljava/lang/String;)V", str(("Open " + n).c_str()));
    call(item(1, 1), "setLabel", "(Ljava/lang/String;)V", str(("Recent " + n).c_str()));
    call(menu(2), "setLabel", "(Ljava/lang/String;)V", str(("Edit " + n).c_str()));
  }
  W16MenuItem items[3];
  ASSERT_EQ(w16h_MenuItems(popup(1), items, 3), 3);
  EXPECT_NE(items[1].popup, 0);
  EXPECT_NE(items[1].flags & MF_OWNERDRAW, 0u);
  call(menu(1), "remove", "(I)V", 2);
  call(bar, "remove", "(I)V", 2);
  call(bar, "remove", "(I)V", 1);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

// A frame's own menu bar: the frame peer takes the bar's commands and its
// owner-drawn items.
TEST(FrameMenus, AFramesBarPostsPicksAndItsItemsAreDrawnByTheFrame) {
  for (bool multilingual : {false, true}) {
    SCOPED_TRACE(multilingual);
    SetIntlFunctions(multilingual);
    StartDispatcher();
    HObject *frame = tw::Frame("menus", 20, 20, 300, 200);
    HWND window = tw::WindowOf(frame);
    ASSERT_NE(window, 0);
    HObject *bar = CallStatic("tk/Menus", "barOf", "(Ljava/awt/Frame;)Ljava/awt/MenuBar;", frame);
    CallStatic("tk/Menus", "addMenus", "(Ljava/awt/MenuBar;Ljava/lang/String;)V", bar, str("Help,File"));
    HObject *file = CallStatic("tk/Menus", "menu", "(Ljava/awt/MenuBar;I)Ljava/awt/Menu;", bar, 1);
    CallStatic("tk/Menus", "addItems", "(Ljava/awt/Menu;Ljava/lang/String;)V", file, str("Open,*Wrap"));
    Settle();
    HMENU shown = GetMenu(window);
    ASSERT_NE(shown, 0);
    EXPECT_EQ(shown, AwtMenuBarHandle(AwtMenuBarOfPeer(call(bar, "getPeer", "()Ljava/awt/peer/MenuComponentPeer;"))));
    W16MenuItem items[2];
    ASSERT_EQ(w16h_MenuItems(shown, items, 2), 2);
    // (A pop-up's state has its item count in the high byte: its data tells
    // an owner-drawn one.)
    EXPECT_EQ(items[0].data != 0, multilingual);
    EXPECT_EQ(std::string(items[0].text), multilingual ? "" : "File");
    TakeLog();
    const UINT open[] = {0, 0}, wrap[] = {0, 1};
    EXPECT_TRUE(w16h_PickMenuPath(window, open, 2));
    Settle();
    EXPECT_TRUE(w16h_PickMenuPath(window, wrap, 2));
    Settle();
    EXPECT_EQ(TakeLog(), "event 1001 Open Open\nevent 1001 Wrap Wrap\n");
    if (multilingual) {
      ASSERT_TRUE(w16h_OpenMenuPath(window, open, 2));
      Settle();
      HWND popupWindow = w16h_MenuWindow(GetSubMenu(shown, 0));
      ASSERT_NE(popupWindow, 0);
      EXPECT_EQ(w16h_WindowPixel(popupWindow, 1, 1), pixelOf(GetSysColor(COLOR_HIGHLIGHT)));
      w16h_CloseMenus();
      Settle();
    }
    call(frame, "setMenuBar", "(Ljava/awt/MenuBar;)V", nullptr);
    Settle();
    EXPECT_EQ(GetMenu(window), 0);
    EXPECT_EQ(call(bar, "getPeer", "()Ljava/awt/peer/MenuComponentPeer;"), nullptr);
    call(frame, "dispose", "()V");
    Settle();
  }
  SetIntlFunctions(false);
}

TEST(Menus, NativesWithoutTheirObjectsDoNothing) {
  StartDispatcher();
  EXPECT_EQ(AwtMenuBarOfPeer(nullptr), nullptr);
  EXPECT_EQ(AwtMenuBarHandle(nullptr), 0);
  EXPECT_EQ(AwtMenuBarCommand(nullptr, 1), 0);
  basis_awt_windows_WMenuBarPeer_create(nullptr, nullptr);
  basis_awt_windows_WMenuBarPeer_dispose(nullptr);
  basis_awt_windows_WMenuPeer_createMenu(nullptr, nullptr, str("x"), PR_TRUE);
  basis_awt_windows_WMenuPeer_pEnable(nullptr, PR_TRUE);
  basis_awt_windows_WMenuPeer_pSetLabel(nullptr, str("x"));
  basis_awt_windows_WMenuPeer_dispose(nullptr);
  basis_awt_windows_WMenuItemPeer_create(nullptr, nullptr, str("x"), PR_TRUE);
  basis_awt_windows_WMenuItemPeer_pEnable(nullptr, nullptr, PR_TRUE);
  basis_awt_windows_WMenuItemPeer_pDispose(nullptr, nullptr);
  EXPECT_FALSE(basis_awt_windows_WCheckboxMenuItemPeer_getState(nullptr, nullptr));
  EXPECT_EQ(AwtDrawMenuItem(0, nullptr), 0);
  EXPECT_EQ(AwtMeasureMenuItem(0, nullptr), 0);
  basis_awt_windows_WCheckboxMenuItemPeer_pSetState(nullptr, nullptr, PR_TRUE);
}
