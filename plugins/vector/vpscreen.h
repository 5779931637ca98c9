/*
 * vpscreen.h: surfaces in the format the display copies fastest.
 *
 * The format (a DepthCode and an orientation) is chosen once per screen
 * depth by timing one StretchDIBits of a 200 x 200 image per trial into a
 * memory context, formats the driver does not report it can show skipped;
 * the choice is kept for the process.  When the depth changes after one was
 * measured, the instances are told through a hook before the benchmark runs
 * again.  Invariants: a trial counts only when StretchDIBits drew, and the
 * first of equally fast trials wins, so a clock that stands still inside
 * StretchDIBits keeps the first accepted one.
 */
#ifndef VECPLAY_VPSCREEN_H
#define VECPLAY_VPSCREEN_H

#include <cstdint>

#include "vpsurface.h"
#include "win16/gdi.h"

namespace vp {

// What the instance code gives the screen's surfaces: the palette it keeps
// for the screen (palette formats take a reference; none fails them) and
// the notice that the screen changed (the instance invalidates its windows
// and rebuilds that palette).
struct ScreenHooks {
  void *context;
  SharedPalette *(*screenPalette)(void *context);
  void (*screenChanged)(void *context);
};
void SurfaceSetScreenHooks(const ScreenHooks &hooks);

// The benchmark's outcome, kept for the process.
struct ScreenFormat {
  uint16_t depth;  // bits per pixel x planes last measured; 0 before any
  uint16_t depthCode;
  uint16_t bottomUp;
};
const ScreenFormat &SurfaceScreenFormat();
// Forgets the measured depth and the hooks, as at process start.
void SurfaceResetScreen();

// A surface of the client rectangle in the screen's fastest format,
// measuring it first when the screen's depth is new; the bits movable and,
// with the surface's flag set, discardable.  False when the header, the
// palette or the bits cannot be had, or the rows are too wide.
bool SurfaceCreateForScreen(const RECT &client, Surface &s);

// One benchmark run over a memory context compatible with the screen.
struct DibBenchmark {
  HDC memoryDC;
  HBITMAP bitmap, oldBitmap;  // 200 x 200, compatible with the screen
  HGLOBAL image;              // the zeroed test image, locked
  const uint8_t *imageBits;
  uint16_t periodSet;  // a timer period is begun until the end
  uint16_t period;
  uint16_t bestCode;
  uint16_t bestBottomUp;
  uint32_t bestTime;  // ms; 0x7FF0 before any trial
};
// Starts with the depth's own code as the best, bottom-up.
void DibBenchmarkInit(DibBenchmark &b, HDC memoryDC, uint16_t depth);
// Times one StretchDIBits of a DIB of the code and orientation; it becomes
// the best when it drew and was faster.
void DibBenchmarkTrial(DibBenchmark &b, uint16_t code, bool bottomUp);
void DibBenchmarkEnd(DibBenchmark &b);

}  // namespace vp

#endif
