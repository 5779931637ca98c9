// ctl3d.cpp: the 3-D control library's subclassing call, recorded only.
#include "win16/ctl3d.h"

namespace {
W16Ctl3dRecord g_record{};
}

BOOL Ctl3dSubclassCtlEx(HWND hwnd, INT16 types) {
  ++g_record.calls;
  g_record.lastWindow = hwnd;
  g_record.lastTypes = types;
  return TRUE;
}

W16Ctl3dRecord w16h_Ctl3dRecord(void) { return g_record; }
