// avifuzz_fixture.cpp: one run of the avivideo device over an input, with
// the rule every run keeps: the device and its window go at the close.
#include "avifuzz.h"

#include "win16/dosfile.h"
#include "win16/gdibits.h"
#include "win16/harness.h"
#include "win16/mciavi.h"
#include "win16/paint.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Plays one input through the avivideo device: the bytes go to a file in a temporary DOS root, MCI
// opens it as a child of a host window, drive exercises it, and it is closed. The first run makes
// the host and the root, and later runs share them until avi_FuzzDone. A broken rule aborts in
// fail, so a fuzzer sees it as a crash.
HWND g_host = 0;
std::string g_root;

LRESULT hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void fail(const char *what) {
  std::fprintf(stderr, "avi fuzz: %s\n", what);
  std::abort();
}

void setUp() {
  // A live host window doubles as the mark that setup is done.
  if (g_host != 0) return;
  char tmpl[] = "/tmp/avifuzz-XXXXXX";
  if (mkdtemp(tmpl) == nullptr || !w16h_Begin(24)) fail("no DOS root or display");
  g_root = tmpl;
  if (!w16dos_SetRoot(tmpl)) fail("no DOS root");
  WNDCLASS wc{};
  wc.lpfnWndProc = hostProc;
  wc.lpszClassName = "AviFuzzHost";
  RegisterClass(&wc);
  g_host = CreateWindow("AviFuzzHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0, nullptr);
  if (g_host == 0) fail("no window");
}

DWORD address(const void *p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

void drive(MCIDEVICEID id) {
  MCI_DGV_STEP_PARMS p{g_host, 3};
  mciSendCommand(id, MCI_PLAY, 0, address(&p));
  // 100 steps of 10 make the 1000 of one second, with messages pumped after each.
  for (int t = 0; t < 1000; t += 10) {
    w16h_Advance(10);
    w16h_Pump();
  }
  mciSendCommand(id, MCI_PAUSE, 0, address(&p));
  mciSendCommand(id, MCI_STEP, MCI_DGV_STEP_FRAMES | MCI_DGV_STEP_REVERSE, address(&p));
  mciSendCommand(id, MCI_STEP, MCI_DGV_STEP_FRAMES, address(&p));
  mciSendCommand(id, MCI_SEEK, MCI_SEEK_TO_END, address(&p));
  HDC screen = GetDC(0);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
  HGDIOBJ old = SelectObject(memory, bitmap);
  MCI_DGV_UPDATE_PARMS u{};
  u.hDC = memory;
  mciSendCommand(id, MCI_UPDATE, MCI_DGV_UPDATE_HDC, address(&u));
  // The bitmap has to leave the context before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(0, screen);
}

}  // namespace

bool avi_FuzzOne(const uint8_t *data, size_t size) {
  setUp();
  // The temporary stream closes at the end of this statement, so the file is complete before MCI
  // opens it.
  std::ofstream(g_root + "/FUZZ.AVI", std::ios::binary).write(reinterpret_cast<const char *>(data), static_cast<long>(size));
  // Counted with the host already there, so a difference after the close is the device's doing.
  const UINT windows = w16h_LiveWindows();
  MCI_DGV_OPEN_PARMS p{};
  p.lpstrElementName = "C:\\FUZZ.AVI";
  p.dwStyle = WS_CHILD | WS_VISIBLE;
  p.hWndParent = g_host;
  bool opened = mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_DGV_OPEN_PARENT | MCI_DGV_OPEN_WS, address(&p)) == 0;
  if (opened) {
    drive(p.wDeviceID);
    if (mciSendCommand(p.wDeviceID, MCI_CLOSE, 0, 0) != 0) fail("the close failed");
  }
  w16h_Pump();
  if (w16h_LiveMciDevices() != 0) fail("a device is left");
  if (w16h_LiveWindows() != windows) fail("a window of the device is left");
  return opened;
}

void avi_FuzzDone(void) {
  if (g_host == 0) return;
  DestroyWindow(g_host);
  // Zero lets a later avi_FuzzOne set everything up again.
  g_host = 0;
  UnregisterClass("AviFuzzHost", 0);
  w16dos_SetRoot(nullptr);
  std::filesystem::remove_all(g_root);
}
