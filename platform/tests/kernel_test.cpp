// KERNEL's answers about the system and the calls recorded in place of
// what a user would see or hear: the version and flags (and a test's own),
// the error mode handed back, Yield and MessageBeep counted.
#include "win16/kernel.h"
#include "win16/msgbox.h"

#include <gtest/gtest.h>

TEST(Kernel, WindowsThreeTenInEnhancedModeUnlessATestSaysOtherwise) {
  DWORD v = GetVersion();
  EXPECT_EQ(v & 0xFF, 3u) << "major in the low byte";
  EXPECT_EQ((v >> 8) & 0xFF, 10u) << "minor in the high byte of the low word";
  EXPECT_EQ(v >> 16, 0x0500u) << "MS-DOS 5.00";
  EXPECT_EQ(GetWinFlags(), static_cast<DWORD>(WF_PMODE | WF_CPU386 | WF_ENHANCED));
  w16_SetVersion(0x0003);  // Windows 3.0
  w16_SetWinFlags(WF_PMODE | WF_CPU286 | WF_STANDARD);
  EXPECT_EQ(GetVersion(), 0x0003u);
  EXPECT_NE(GetWinFlags() & WF_CPU286, 0u);
  w16_SetVersion(0);
  w16_SetWinFlags(0);
  EXPECT_EQ(GetVersion(), v);
  EXPECT_EQ(GetWinFlags() & WF_CPU286, 0u);
}

TEST(Kernel, TheErrorModeIsRecordedAndHandedBack) {
  EXPECT_EQ(SetErrorMode(SEM_NOOPENFILEERRORBOX), 0);
  EXPECT_EQ(w16_KernelRecord().errorMode, SEM_NOOPENFILEERRORBOX);
  EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), SEM_NOOPENFILEERRORBOX);
  EXPECT_EQ(SetErrorMode(0), SEM_FAILCRITICALERRORS);
  W16KernelRecord r = w16_KernelRecord();
  EXPECT_EQ(r.errorModeCalls, 3u);
  EXPECT_EQ(r.errorMode, 0);
}

TEST(Kernel, YieldAndBeepsAreCounted) {
  const DWORD yields = w16_KernelRecord().yields, beeps = w16_BeepRecord().calls,
              boxes = w16_MessageBoxRecord().calls;
  for (int i = 0; i < 3; ++i) Yield();
  EXPECT_EQ(w16_KernelRecord().yields, yields + 3);
  MessageBeep(MB_ICONHAND);
  MessageBeep(0xFFFF);
  W16BeepRecord b = w16_BeepRecord();
  EXPECT_EQ(b.calls, beeps + 2);
  EXPECT_EQ(b.lastType, 0xFFFF);
  EXPECT_EQ(w16_MessageBoxRecord().calls, boxes) << "a beep is no box";
}
