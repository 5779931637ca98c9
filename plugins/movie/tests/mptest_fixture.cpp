// mptest_fixture.cpp: the view tests' fixture (see mptest.h).
#include "mptest.h"

#include "win16/dosfile.h"
#include "win16/harness.h"
#include "win16/message.h"
#include "win16/window.h"

#include <cstdio>
#include <cstdlib>

// Each view test gets a temporary folder as drive C:, the window harness and a visible 200 x 150
// window, all taken down afterwards. The filter that fills this list is a plain function without a
// fixture pointer, so the list is static; set-up and record() both empty it, so a test sees no
// actions of an earlier one.
std::vector<SentAction> ViewTest::sent;

namespace {

DWORD recordAction(DWORD, WORD action, DWORD parameter, DWORD) {
  const bool timed = action == 12 || action == 29 || action == 30;
  DWORD value = parameter;
  // The time actions pass the address of a record, so its value is copied out during the call; a
  // null address is kept as 0.
  if (timed && parameter != 0) value = DWORD(reinterpret_cast<const MpTimeRecord *>(uintptr_t(parameter))->value);
  ViewTest::sent.push_back({action, value});
  return 0;
}

}  // namespace

void ViewTest::SetUp() {
  char folder[] = "/tmp/mpview-XXXXXX";
  // mkdtemp writes the name over the Xs, so the array must be writable.
  ASSERT_NE(mkdtemp(folder), nullptr);
  root = folder;
  ASSERT_TRUE(w16dos_SetRoot(folder));
  ASSERT_TRUE(w16h_Begin(24));
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "MpTestWindow";
  RegisterClass(&wc);
  window = CreateWindow("MpTestWindow", "movie", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, 0, 0, 0, nullptr);
  ASSERT_NE(window, 0);
  sent.clear();
}

void ViewTest::TearDown() {
  DestroyWindow(window);
  w16dos_SetRoot(nullptr);
  std::system(("rm -rf " + root).c_str());
}

std::string ViewTest::save(const std::string &name, const std::vector<uint8_t> &bytes, size_t count) {
  FILE *f = std::fopen((root + "/" + name).c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (f != nullptr) {
    // A count below the size leaves a truncated file; the default writes everything.
    std::fwrite(bytes.data(), 1, std::min(count, bytes.size()), f);
    std::fclose(f);
  }
  return "C:\\" + name;
}

std::vector<WORD> ViewTest::commands() {
  std::vector<WORD> ids;
  MSG msg;
  while (PeekMessage(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) ids.push_back(WORD(msg.wParam));
  return ids;
}

void ViewTest::record(MovieView &view) {
  sent.clear();
  CtlSetFilter(view.controller, recordAction, 0);
}

DWORD ViewTest::now(const MovieView &view) { return ImCurrentTime(view.Movie(), nullptr); }

VlMovieSpec mpt_Spec(uint32_t frames, bool samplesFirst, const char *ctyp) {
  VlMovieSpec spec;
  spec.width = 40;
  spec.height = 20;
  spec.frames = frames;
  spec.movieScale = 600;
  spec.mediaScale = 600;
  // 150 of 600 units a second: 8 frames last 1200 units, 2 seconds.
  spec.frameDuration = 150;
  spec.samplesFirst = samplesFirst;
  spec.ctyp = ctyp;
  return spec;
}
