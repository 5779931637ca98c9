// dialogfuzz_fixture.cpp: one run of a dialog template from an input, with
// the rule every run must keep: nothing it made is left behind.
#include "dialogfuzz.h"

#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/harness.h"
#include "win16/icon.h"
#include "win16/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Runs one dialog template taken from the input bytes and aborts the program when the counts of
// live windows, menus, icons, GDI objects or global blocks differ from those taken before.
// dialog_FuzzOne makes the owner window first and counts afterwards, so the owner, which stays
// from run to run, is in both counts. The modal and the modeless path share fuzzProc and the
// owner. dialog_FuzzDone sets g_owner back to 0, so a later input would go through the whole setup
// again.
HWND g_owner = 0;

BOOL fuzzProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && w16_CommandNotification(lParam) == BN_CLICKED) {
    EndDialog(hwnd, static_cast<INT16>(wParam));
    return TRUE;
  }
  return FALSE;
}

LRESULT ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The end comes last, so a dialog in which no earlier step pressed a button still closes.
void steps(const W16DialogReport *report, void *) {
  HWND d = report->dialog;
  w16h_DialogKey(d, VK_TAB, 0);
  w16h_DialogKey(d, VK_DOWN, 0);
  w16h_DialogKey(d, 'A', W16H_ALT);
  w16h_DialogKey(d, VK_RETURN, 0);
  w16h_DialogEnd(d, IDCANCEL);
}

void setUp() {
  if (g_owner != 0) return;
  if (!w16h_Begin(24)) std::abort();
  WNDCLASS wc{};
  wc.lpfnWndProc = ownerProc;
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "FuzzOwner";
  RegisterClass(&wc);
  g_owner = CreateWindow("FuzzOwner", "owner", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200, 0, 0, 0, nullptr);
  if (g_owner == 0) std::abort();
}

struct Counts {
  UINT windows, menus, icons;
  DWORD objects, blocks;
  bool operator==(const Counts &) const = default;
};

Counts counts() {
  return {w16h_LiveWindows(), w16h_LiveMenus(), w16h_LiveIcons(), w16h_LiveGdiObjects(), w16_GlobalBlockCount()};
}

void modeless(HGLOBAL block) {
  HWND d = CreateDialogIndirect(0, GlobalLock(block), g_owner, fuzzProc);
  GlobalUnlock(block);
  if (d == 0) return;
  for (UINT vk : {UINT{VK_TAB}, UINT{VK_DOWN}, UINT{'A'}, UINT{VK_RETURN}}) w16h_Key(vk, FALSE);
  MSG m;
  // The bound stops a dialog that keeps causing messages from holding the run for ever.
  for (int n = 0; n < 10000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++n)
    if (!IsWindow(d) || !IsDialogMessage(d, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  // The keys may already have led to the window's destruction, so it is destroyed here only if it
  // still exists.
  if (IsWindow(d)) DestroyWindow(d);
}

}  // namespace

void dialog_FuzzDone(void) {
  if (g_owner == 0) return;
  DestroyWindow(g_owner);
  g_owner = 0;
  UnregisterClass("FuzzOwner", 0);
  w16h_Pump();
}

bool dialog_FuzzOne(const uint8_t *data, size_t size) {
  setUp();
  if (size == 0) return false;
  BYTE how = data[0];
  ++data;
  --size;
  Counts before = counts();
  // An input of one byte leaves an empty template; one byte is asked for then, so that there is
  // still a block to lock.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size != 0 ? size : 1);
  if (size != 0) std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  DWORD shown = w16h_DialogRecord().shown;
  bool made = false;
  if ((how & 1) != 0) {
    w16h_SetDialogDriver((how & 2) != 0 ? nullptr : steps, nullptr);
    made = DialogBoxIndirect(0, block, g_owner, fuzzProc) != -1;
    // The driver is global to the harness; left installed, it would also act on the dialogs of
    // later inputs.
    w16h_SetDialogDriver(nullptr, nullptr);
  } else {
    modeless(block);
    // A modeless dialog counts as made only when the record of shown dialogs grew, so one that was
    // created but stayed hidden answers false.
    made = w16h_DialogRecord().shown != shown;
  }
  GlobalFree(block);
  // Messages still queued are handled before the second count, so that work they finish is not
  // taken for a leftover.
  w16h_Pump();
  Counts after = counts();
  if (!(after == before)) {
    std::fprintf(stderr,
                 "dialog fuzz: left behind: windows %u -> %u, menus %u -> %u, icons %u -> %u, GDI objects %lu -> %lu, "
                 "blocks %lu -> %lu\n",
                 before.windows, after.windows, before.menus, after.menus, before.icons, after.icons,
                 static_cast<unsigned long>(before.objects), static_cast<unsigned long>(after.objects),
                 static_cast<unsigned long>(before.blocks), static_cast<unsigned long>(after.blocks));
    std::abort();
  }
  return made;
}
