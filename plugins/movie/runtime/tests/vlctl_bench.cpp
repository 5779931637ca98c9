// The controller's frames per second, reading, decoding and drawing a
// 320 x 240 writer movie, against plain StretchDIBits of the same frames
// (reported only; never run by CTest).
#include "vlim/vlim.h"
#include "vlwriter.h"

#include "win16/dosfile.h"
#include "win16/gdibits.h"
#include "win16/harness.h"
#include "win16/paint.h"
#include "win16/window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kFrames = 24;

// Turns a variadic call into the va_list that vl_ControllerCall takes. The selector is a DWORD
// here because va_start may not name a parameter that default promotion would widen, as it would a
// WORD.
DWORD controllerCall(DWORD selector, ...) {
  va_list args;
  va_start(args, selector);
  const DWORD result = vl_ControllerCall(WORD(selector), args);
  va_end(args);
  return result;
}

// Writes the movie once per process, on the first call, and keeps its folder for later ones. The
// screen and window are set up on each call, since the depth changes between runs.
HWND stage(BYTE depth) {
  static std::string folder;
  if (folder.empty()) {
    char name[] = "/tmp/vlbench-XXXXXX";
    folder = mkdtemp(name);
    VlMovieSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.frames = kFrames;
    FILE *f = std::fopen((folder + "/BENCH.MOV").c_str(), "wb");
    const std::vector<uint8_t> bytes = vlw_Write(spec).bytes;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // The folder becomes the root of the DOS paths, which is how C:\BENCH.MOV finds the file just
    // written.
    w16dos_SetRoot(folder.c_str());
  }
  w16h_Begin(depth);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "VlBench";
  RegisterClass(&wc);
  // The height of 260 leaves room for the 240 rows of the movie and the controller's 16-row bar
  // below them.
  return CreateWindow("VlBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 260, 0, 0, 0, nullptr);
}

void ControllerFrames(benchmark::State &state) {
  const HWND window = stage(BYTE(state.range(0)));
  WORD ref = 0;
  DWORD movie = 0;
  vl_ImageEntryPoint(VL_SEL_ImOpenFile, "C:\\BENCH.MOV", &ref, 64);
  vl_ImageEntryPoint(VL_SEL_ImMovieFromRefEx, &movie, ref, 0, 0, 0, 0, 0, 0, 0);
  vl_ImageEntryPoint(VL_SEL_ImCloseFile, ref);
  RECT rect = {0, 0, 320, 240};
  const DWORD controller = vl_ImageEntryPoint(VL_SEL_ImNewController, movie, &rect, DWORD(0), window);
  int direction = 1;
  // Only the loop is timed, so opening the movie and creating the controller do not count.
  for (auto _ : state) {
    controllerCall(VL_SEL_CtlAction, controller, 18, DWORD(direction));  // steps and draws
    DWORD now = vl_ImageEntryPoint(VL_SEL_ImCurrentTime, movie, nullptr);
    // Turns round at either end: the last frame starts at 150 * 23 = 3450. Without this, steps
    // past the last frame would stay on it and later iterations would not measure a new frame.
    if (now == 0 || now >= 150 * (kFrames - 1)) direction = -direction;
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  vl_ImageEntryPoint(VL_SEL_ImDisposeController, controller);
  vl_ImageEntryPoint(VL_SEL_ImDisposeMovie, movie);
  DestroyWindow(window);
}

// The baseline: the frames are computed before the timed loop, so what remains is the drawing,
// with no reading or decoding.
void PlainStretchDIBits(benchmark::State &state) {
  const HWND window = stage(BYTE(state.range(0)));
  std::vector<std::vector<BYTE>> dibs(kFrames);
  for (uint32_t f = 0; f < kFrames; ++f) {
    dibs[f].resize(320 * 240 * 3);
    for (uint32_t y = 0; y < 240; ++y)
      for (uint32_t x = 0; x < 320; ++x) {
        const uint32_t p = vlw_Pixel(f, x, y);
        // A row takes 320 * 3 = 960 bytes, already a multiple of four, so the DIB rows need no
        // padding.
        BYTE *to = &dibs[f][(y * 320 + x) * 3];
        to[0] = BYTE(p), to[1] = BYTE(p >> 8), to[2] = BYTE(p >> 16);
      }
  }
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, matching the loop above, which stores row 0
  // first.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 320, -240, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  uint32_t f = 0;
  for (auto _ : state) {
    HDC dc = GetDC(window);
    StretchDIBits(dc, 0, 0, 320, 240, 0, 0, 320, 240, dibs[f].data(), &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
    f = (f + 1) % kFrames;
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  DestroyWindow(window);
}

// The argument is the screen depth that stage receives through state.range(0).
BENCHMARK(ControllerFrames)->Arg(24)->Arg(8);
BENCHMARK(PlainStretchDIBits)->Arg(24)->Arg(8);

}  // namespace

