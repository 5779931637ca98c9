// The test module DLGBTEST (tests/data/dlgbtest.res) loaded for each test,
// with the checks every DLGBASE test ends with: no window, no dialog
// driver and no block of the task allocator left behind.
#ifndef DLGBASE_TESTS_DLGBTEST_FIXTURE_H
#define DLGBASE_TESTS_DLGBTEST_FIXTURE_H

#include "win16/compobj.h"
#include "win16/dialog.h"
#include "win16/harness.h"
#include "win16/module.h"
#include "win16/resource.h"

#include <gtest/gtest.h>

#include <string>

extern "C" const W16Resource dlgbtest_Resources[];

class DlgbtestModule : public ::testing::Test {
 protected:
  HINSTANCE module = 0;
  DWORD live = 0;

  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    live = w16h_LiveComBlocks();
    ASSERT_TRUE(w16_RegisterModule("dlgbtest", exports_));
    module = LoadLibrary("DLGBTEST.DLL");
    ASSERT_GE(module, 32);
  }
  void TearDown() override {
    w16h_SetDialogDriver(nullptr, nullptr);
    FreeLibrary(module);
    w16_UnregisterModule("dlgbtest");
    EXPECT_EQ(w16h_LiveWindows(), 0u);
    EXPECT_EQ(w16h_LiveComBlocks(), live) << "every block of the task allocator given back";
  }
  static std::string itemText(HWND dialog, INT16 id) {
    char text[64];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }

 private:
  const W16Export exports_[2] = {
      {"w16_Resources", reinterpret_cast<FARPROC>(const_cast<W16Resource *>(dlgbtest_Resources))}, {}};
};

#endif
