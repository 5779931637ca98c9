// vlruntime_fixture.cpp: the runtime's tests' fixture.
#include "vlruntime.h"

#include "win16/dosfile.h"
#include "win16/harness.h"
#include "win16/module.h"
#include "win16/window.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// A fatal assertion leaves the method at once, so the later steps can rely on the earlier ones:
// the DOS root is set before the modules load, and both modules are loaded before their entry
// points are looked up.
void VlRuntime::SetUp() {
  char folder[] = "/tmp/vlim-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  root = folder;
  ASSERT_TRUE(w16dos_SetRoot(folder));
  ASSERT_TRUE(w16h_Begin(24));
  vlim = LoadLibrary("VLIM.DLL");
  cmgr = LoadLibrary("VLIMCMGR.DLL");
  // LoadLibrary answers a value below 32 for an error, so a plain test against 0 would not do.
  ASSERT_GE(vlim, 32);
  ASSERT_GE(cmgr, 32);
  im = reinterpret_cast<VlImageEntry>(GetProcAddress(vlim, "_EntryPoint"));
  cm = reinterpret_cast<VlComponentEntry>(GetProcAddress(cmgr, "_EntryPoint"));
  ASSERT_NE(im, nullptr);
  ASSERT_NE(cm, nullptr);
}

void VlRuntime::TearDown() {
  if (auto terminate = reinterpret_cast<void (*)()>(GetProcAddress(cmgr, "_CMgrTerminate"))) terminate();
  std::system(("rm -rf " + root).c_str());
}

std::string VlRuntime::save(const std::string &name, const std::vector<uint8_t> &bytes) {
  FILE *f = std::fopen((root + "/" + name).c_str(), "wb");
  // A fatal assertion needs a function that returns void, so this one records the failure and the
  // null check guards the write.
  EXPECT_NE(f, nullptr);
  if (f != nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return "C:\\" + name;
}

LONG VlRuntime::open(const std::string &path, DWORD *movie) {
  WORD ref = 0;
  LONG e = LONG(im(VL_SEL_ImOpenFile, path.c_str(), &ref, 64));
  if (e != 0) return e;
  e = LONG(im(VL_SEL_ImMovieFromRefEx, movie, ref, 0, 0, 0, 0, 0, 0, 0));
  // The reference is closed whether or not the movie was made, and e already holds the result, so
  // closing cannot change the answer.
  im(VL_SEL_ImCloseFile, ref);
  return e;
}

HWND VlRuntime::window(INT16 width, INT16 height) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "VlTestWindow";
  RegisterClass(&wc);
  return CreateWindow("VlTestWindow", "movie", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, nullptr);
}
