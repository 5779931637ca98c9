// vlfuzz_fixture.cpp: the movie fuzz target's run.
#include "vlfuzz.h"

#include "vlim/vlim.h"
#include "win16/dosfile.h"
#include "win16/harness.h"
#include "win16/message.h"
#include "win16/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The selector is widened to DWORD because va_start needs a last named parameter that default
// promotion leaves alone.
DWORD controllerCall(DWORD selector, ...) {
  va_list args;
  va_start(args, selector);
  const DWORD result = vl_ControllerCall(WORD(selector), args);
  va_end(args);
  return result;
}

// The folder, screen and window shared by all runs in the process, built by the first run and
// removed with the folder when the process exits normally.
struct Stage {
  std::string folder;
  HWND window = 0;
  Stage() {
    char name[] = "/tmp/vlfuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    folder = name;
    w16dos_SetRoot(name);
    w16h_Begin(24);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VlFuzz";
    RegisterClass(&wc);
    window = CreateWindow("VlFuzz", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, 0, 0, 0, nullptr);
  }
  ~Stage() { std::system(("rm -rf " + folder).c_str()); }
};

}  // namespace

// Each run overwrites the same file and disposes of what it opened, so that runs do not fill the
// runtime's tables.
bool vl_FuzzOne(const uint8_t *data, size_t size) {
  static Stage stage;
  FILE *f = std::fopen((stage.folder + "/FUZZ.MOV").c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  WORD ref = 0;
  DWORD movie = 0;
  if (vl_ImageEntryPoint(VL_SEL_ImOpenFile, "C:\\FUZZ.MOV", &ref, 64) != 0) return false;
  const bool opened = vl_ImageEntryPoint(VL_SEL_ImMovieFromRefEx, &movie, ref, 0, 0, 0, 0, 0, 0, 0) == 0;
  // The file reference is closed whether or not the movie opened, before the early return.
  vl_ImageEntryPoint(VL_SEL_ImCloseFile, ref);
  if (!opened) return false;
  RECT rect = {0, 0, 48, 40};
  const BYTE mode = data[size - 1];  // opened: not empty
  const DWORD controller =
      vl_ImageEntryPoint(VL_SEL_ImNewController, movie, &rect, DWORD(mode & 0x0A), stage.window);
  // The bits of the last byte choose the mode. 0x25, for example, has bits 32, 4 and 1: looping,
  // back and forth, forwards at 2.5 times normal speed (0x28000). Without bit 32 it plays
  // backwards at normal speed.
  controllerCall(VL_SEL_CtlAction, controller, 21, DWORD(mode & 1));
  controllerCall(VL_SEL_CtlAction, controller, 23, DWORD(mode & 4));
  controllerCall(VL_SEL_CtlAction, controller, 40, DWORD(mode & 16));
  controllerCall(VL_SEL_CtlAction, controller, 8, DWORD(mode & 32 ? 0x28000 : -0x10000));
  const DWORD media = vl_ImageEntryPoint(VL_SEL_ImTrackMedia, vl_ImageEntryPoint(VL_SEL_ImTrackAt, movie, DWORD(1)));
  for (int i = 0; i < 30; ++i) {
    // 30 rounds of 100 ms make the three virtual seconds.
    w16h_Advance(100);
    controllerCall(VL_SEL_CtlEvent, controller, stage.window, WM_TIMER, 0, 0L);
    DWORD offset = 0, bytes = 0;
    // The times asked for run from 0 to 29 * 37 = 1073, so short movies are also asked beyond
    // their end. The answer is ignored.
    vl_ImageEntryPoint(VL_SEL_ImSampleLocation, media, &offset, &bytes, DWORD(i * 37));
    // Steps three frames back in rounds 9, 19 and 29, in the middle of playing.
    if (i % 10 == 9) controllerCall(VL_SEL_CtlAction, controller, 18, DWORD(-3));
  }
  vl_ImageEntryPoint(VL_SEL_ImDisposeController, controller);
  vl_ImageEntryPoint(VL_SEL_ImDisposeMovie, movie);
  return true;
}
