// Resources of a test module compiled from its description at build time:
// found, sized, loaded, locked and freed; bitmaps, icons and accelerators.
#include "user_fixture.h"

#include "win16/memory.h"
#include "win16/module.h"
#include "win16/resource.h"

#include <cstring>

extern "C" const W16Resource w16test_Resources[];

// Presents the compiled table as the export of a module called restest and loads that module as a
// program would, so tests reach the resources through an ordinary module handle. A test has to
// free what it loads, since the teardown counts the global blocks.
class ResourceTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    ASSERT_TRUE(w16_RegisterModule("restest", exports));
    module = LoadLibrary("RESTEST.DLL");
    // Win16's LoadLibrary reports errors as values below 32, so a test against 0 would not be
    // enough.
    ASSERT_GE(module, 32);
  }
  void TearDown() override {
    // The library is released before its registration is withdrawn, and the block count is taken
    // after both.
    FreeLibrary(module);
    w16_UnregisterModule("restest");
    EXPECT_EQ(w16_GlobalBlockCount(), 0u) << "every loaded resource freed";
    UserTest::TearDown();
  }
  // The table is exported under the name w16_Resources; the pair of nulls ends the list.
  const W16Export exports[2] = {
      {"w16_Resources", reinterpret_cast<FARPROC>(const_cast<W16Resource *>(w16test_Resources))},
      {nullptr, nullptr}};
  HINSTANCE module = 0;
};

TEST_F(ResourceTest, FoundLoadedLockedAndFreed) {
  struct Case {
    const char *name;
    const char *type;
    const char *bytes;
    DWORD size;
  } cases[] = {
      {"UCS2_1252", RT_RCDATA, "A\0B\0C\0", 6},
      {"ucs2_1252", RT_RCDATA, "A\0B\0C\0", 6},  // names ignore case
      {MAKEINTRESOURCE(7), RT_RCDATA, "seven", 5},
      {"#7", RT_RCDATA, "seven", 5},
      {MAKEINTRESOURCE(1), RT_GROUP_ICON, "\0\0\1\0\1\0", 6},
  };
  for (const Case &c : cases) {
    HRSRC r = FindResource(module, c.name, c.type);
    // An integer name is a number held in a pointer and must not be printed as text, so the
    // message shows "id" for it.
    ASSERT_NE(r, 0) << (W16_IS_INT_NAME(c.name) ? "id" : c.name);
    EXPECT_EQ(SizeofResource(module, r), c.size);
    HGLOBAL h = LoadResource(module, r);
    ASSERT_NE(h, 0);
    const void *p = LockResource(h);
    ASSERT_NE(p, nullptr);
    // Compared by size, not as strings, because some of the data holds null bytes: "A\0B\0C\0" is
    // six bytes long.
    EXPECT_EQ(std::memcmp(p, c.bytes, c.size), 0);
    // GlobalUnlock answers FALSE once the lock count is back to zero, which the one lock above
    // needs.
    EXPECT_TRUE(GlobalUnlock(h) == FALSE);
    EXPECT_EQ(FreeResource(h), FALSE) << "FreeResource answers 0 when it freed the block";
  }
  EXPECT_EQ(FindResource(module, "UCS2_1252", RT_BITMAP), 0) << "the type counts";
  EXPECT_EQ(FindResource(module, "missing", RT_RCDATA), 0);
  EXPECT_EQ(FindResource(module, MAKEINTRESOURCE(8), RT_RCDATA), 0);
  EXPECT_EQ(FindResource(0, "UCS2_1252", RT_RCDATA), 0) << "the program has no table here";
  EXPECT_EQ(LoadResource(module, 0), 0);
  // FreeResource answers 0 for success, so a null handle must give something else.
  EXPECT_NE(FreeResource(0), FALSE);
}

TEST_F(ResourceTest, BitmapsAndIconsComeFromTheModule) {
  HBITMAP bm = LoadBitmap(module, MAKEINTRESOURCE(100));
  ASSERT_NE(bm, 0);
  // The four pixels have four different values, so a picture that is flipped or mirrored fails
  // here.
  EXPECT_EQ(w16_PixelRGB(bm, 0, 0), 0xFF0000u) << "rows are stored bottom-up";
  EXPECT_EQ(w16_PixelRGB(bm, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(w16_PixelRGB(bm, 0, 1), 0x0000FFu);
  EXPECT_EQ(w16_PixelRGB(bm, 1, 1), 0x00FF00u);
  DeleteObject(bm);
  EXPECT_EQ(LoadBitmap(module, MAKEINTRESOURCE(101)), 0);
  HICON icon = LoadIcon(module, MAKEINTRESOURCE(3));
  ASSERT_NE(icon, 0);
  // Freeing the icon here also keeps the block count in TearDown at zero.
  EXPECT_EQ(FreeResource(icon), FALSE) << "an icon is a global block";
  EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(1)), 0) << "a directory naming an image it lacks";
  EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(2)), 0);
}

TEST_F(ResourceTest, AcceleratorsTurnKeysIntoCommands) {
  HACCEL table = LoadAccelerators(module, MAKEINTRESOURCE(4000));
  ASSERT_NE(table, 0);
  HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  // Delivers the messages left from creating the window before recording starts.
  w16h_Pump();
  record({WM_COMMAND});
  // Empties the queue as a program's message loop does and returns the trace. A message the
  // accelerator table takes is not translated or dispatched as well, so only its command reaches
  // the window.
  auto run = [&] {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
      if (!TranslateAccelerator(w, table, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    return take();
  };
  using Lines = std::vector<std::string>;
  w16h_Key(VK_F1, FALSE);
  // WM_COMMAND has no entry in messageName and appears as 0x0111. 101 is the command, and 65536 is
  // a high word of 1 over a low word of 0, the mark of an accelerator.
  EXPECT_EQ(run(), (Lines{"w 0x0111 101 65536"}));
  w16h_KeyDown(VK_CONTROL, FALSE);
  w16h_Key('C', FALSE);
  w16h_KeyUp(VK_CONTROL, FALSE);
  EXPECT_EQ(run(), (Lines{"w 0x0111 102 65536"}));
  w16h_Key('C', FALSE);
  EXPECT_TRUE(run().empty()) << "Ctrl must be down, as the entry says";
  w16h_Type("q");
  EXPECT_EQ(run(), (Lines{"w 0x0111 103 65536"})) << "a character entry matches WM_CHAR";
  w16h_KeyDown(VK_MENU, FALSE);
  w16h_Key('X', FALSE);
  w16h_KeyUp(VK_MENU, FALSE);
  EXPECT_EQ(run(), (Lines{"w 0x0111 104 65536"})) << "with FALT, WM_SYSCHAR";
  // The table is a loaded resource too, and would otherwise be counted as a leftover block.
  EXPECT_EQ(FreeResource(table), FALSE);
}
