// plattest_fixture.h: the test library PLATTEST loaded by name, as the
// project's libraries are, with what its LibMain says caught from the
// debugger's channel, and checks that every window, menu, icon and global
// block made from it is gone at the end.
#ifndef PLATFORM_TESTS_PLATTEST_FIXTURE_H
#define PLATFORM_TESTS_PLATTEST_FIXTURE_H

#include "user_fixture.h"
#include "win16/debug.h"
#include "win16/icon.h"
#include "win16/memory.h"
#include "win16/menu.h"
#include "win16/module.h"
#include "win16/resource.h"

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

class PlattestTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    w16_SetDebugSink(&PlattestTest::sink, this);
    menus_ = w16h_LiveMenus();
    blocks_ = w16_GlobalBlockCount();
    module = LoadLibrary("PLATTEST.DLL");
    ASSERT_GE(module, 32);
  }
  void TearDown() override {
    if (module >= 32) FreeLibrary(module);
    EXPECT_EQ(GetModuleHandle("plattest"), 0);
    EXPECT_EQ(w16h_LiveMenus(), menus_);
    EXPECT_EQ(w16h_LiveIcons(), 0u);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks_) << "every block made from a resource freed";
    w16_SetDebugSink(nullptr, nullptr);
    UserTest::TearDown();
  }

  // The bytes of a resource as FindResource and LoadResource give them.
  std::string bytes(const char *name, const char *type) {
    HRSRC r = FindResource(module, name, type);
    if (r == 0) return "(none)";
    HGLOBAL h = LoadResource(module, r);
    std::string out(static_cast<const char *>(LockResource(h)), SizeofResource(module, r));
    GlobalUnlock(h);
    FreeResource(h);
    return out;
  }

  HINSTANCE module = 0;
  std::vector<std::string> debugLines;

 private:
  static void sink(const char *text, void *self) {
    static_cast<PlattestTest *>(self)->debugLines.push_back(text);
  }
  UINT menus_ = 0;
  DWORD blocks_ = 0;
};

#endif
