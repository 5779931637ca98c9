// Menu templates: the test library's menus read back item by item with
// their nesting, separators, grey, disabled and checked items, and
// templates in memory that end too soon or nest too deep refused whole.
#include "plattest_fixture.h"
#include "win16/harness.h"

namespace {

// Each item as "TEXT flags id", a pop-up's items after it, indented.
void list(HMENU m, const std::string &indent, Lines *out) {
  W16MenuItem items[16];
  INT16 n = w16h_MenuItems(m, items, 16);
  for (INT16 i = 0; i < n; ++i) {
    bool popup = items[i].popup != 0;
    UINT flags = popup ? items[i].flags & 0xFF : items[i].flags;  // a pop-up's count aside
    out->push_back(indent + items[i].text + " " + std::to_string(flags) + " " +
                   (popup ? "popup" : std::to_string(items[i].id)));
    if (popup) list(items[i].popup, indent + "  ", out);
  }
}

Lines listing(HMENU m) {
  Lines out;
  list(m, "", &out);
  return out;
}

std::string word(WORD w) { return {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; }

}  // namespace

TEST_F(PlattestTest, MenusComeBackItemByItem) {
  HMENU bar = LoadMenu(module, MAKEINTRESOURCE(200));
  ASSERT_NE(bar, 0);
  EXPECT_EQ(listing(bar), (Lines{"&File 16 popup", "  &New 0 101", "  &Open... 1 102", "   2048 0",
                                 "  &Recent 16 popup", "    First 8 111", "    Second 2 112",
                                 "  E&xit 0 103", "&Help 32 104"}));
  EXPECT_EQ(GetMenuState(bar, 2, MF_BYPOSITION), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(bar, 111, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  HMENU player = LoadMenu(module, "player");
  ASSERT_NE(player, 0) << "names ignore case";
  EXPECT_EQ(listing(GetSubMenu(player, 0)),
            (Lines{"&Play 0 401", "&Rewind 0 402", "&Loop 8 403", "&Quality 16 popup",
                   "  &High 0 411", "  &Low 1 412"}));
  EXPECT_EQ(LoadMenu(module, MAKEINTRESOURCE(201)), 0);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_TRUE(DestroyMenu(player));
}

TEST_F(PlattestTest, TemplatesInMemoryAreTakenWholeOrNotAtAll) {
  std::string header = word(0) + word(0);
  std::string one = header + word(MF_END) + word(7) + std::string("Seven\0", 6);
  HMENU m = LoadMenuIndirect(one.data());
  ASSERT_NE(m, 0);
  EXPECT_EQ(listing(m), (Lines{"Seven 0 7"}));
  DestroyMenu(m);
  // A separator written as flags 0, id 0 and no text; a pop-up's own end.
  std::string nested = header + word(MF_POPUP) + std::string("Pop\0", 4) + word(0) + word(0) +
                       std::string("\0", 1) + word(MF_END | MF_GRAYED) + word(9) +
                       std::string("Nine\0", 5) + word(MF_END) + word(3) +
                       std::string("Three\0", 6);
  m = LoadMenuIndirect(nested.data());
  ASSERT_NE(m, 0);
  EXPECT_EQ(listing(m), (Lines{"Pop 16 popup", "   2048 0", "  Nine 1 9", "Three 0 3"}));
  DestroyMenu(m);
  UINT menus = w16h_LiveMenus();
  std::string deep = header;
  for (int i = 0; i < 40; ++i) deep += word(MF_POPUP | MF_END) + std::string("p\0", 2);
  deep += word(MF_END) + word(1) + std::string("x\0", 2);
  EXPECT_EQ(LoadMenuIndirect(deep.data()), 0) << "pop-ups 40 deep";
  std::string versionOne = word(1) + word(0) + word(MF_END) + word(7) + std::string("x\0", 2);
  EXPECT_EQ(LoadMenuIndirect(versionOne.data()), 0) << "only version 0 templates";
  EXPECT_EQ(LoadMenuIndirect(nullptr), 0);
  EXPECT_EQ(w16h_LiveMenus(), menus) << "what was built of a refused template is gone";
}

TEST(MenuTemplates, AResourceThatEndsTooSoonMakesNoMenu) {
  // Two items, the second without its text's end and no MF_END anywhere.
  static const BYTE kCut[] = {0, 0, 0, 0, 0, 0, 5, 0, 'a', 0, 0, 0, 6, 0, 'b'};
  static const W16Resource kTable[] = {{4, nullptr, 1, kCut, sizeof kCut},
                                       {0, nullptr, 0, nullptr, 0}};
  static const W16Export kExports[] = {
      {"w16_Resources", reinterpret_cast<FARPROC>(const_cast<W16Resource *>(kTable))}, {}};
  ASSERT_TRUE(w16_RegisterModule("cutmenu", kExports));
  HINSTANCE h = LoadLibrary("cutmenu");
  ASSERT_GE(h, 32);
  UINT menus = w16h_LiveMenus();
  EXPECT_EQ(LoadMenu(h, MAKEINTRESOURCE(1)), 0);
  EXPECT_EQ(w16h_LiveMenus(), menus);
  FreeLibrary(h);
  w16_UnregisterModule("cutmenu");
}
