// kernel.cpp: KERNEL's version and mode answers, the recorded error mode
// and Yield.
#include "win16/kernel.h"

namespace {

constexpr DWORD kVersion = 0x05000A03;  // Windows 3.10 on MS-DOS 5.00
constexpr DWORD kWinFlags = WF_PMODE | WF_CPU386 | WF_ENHANCED;

DWORD g_version = kVersion;
DWORD g_winFlags = kWinFlags;
W16KernelRecord g_record{};

}  // namespace

DWORD GetVersion(void) { return g_version; }
DWORD GetWinFlags(void) { return g_winFlags; }

UINT SetErrorMode(UINT mode) {
  UINT before = g_record.errorMode;
  g_record.errorMode = mode;
  g_record.errorModeCalls++;
  return before;
}

void Yield(void) { g_record.yields++; }

void w16_SetVersion(DWORD version) { g_version = version != 0 ? version : kVersion; }
void w16_SetWinFlags(DWORD flags) { g_winFlags = flags != 0 ? flags : kWinFlags; }
W16KernelRecord w16_KernelRecord(void) { return g_record; }
