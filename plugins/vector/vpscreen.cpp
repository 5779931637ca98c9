// vpscreen.cpp: the screen's surface format, measured by timing
// StretchDIBits, and surfaces made in it.
#include "vpscreen.h"

#include <cstring>
#include <iterator>

#include "vpmem.h"
#include "win16/mmtime.h"

namespace vp {

namespace {

constexpr int kTrialSize = 200;
// Sized for 32 bits a pixel, 160000 bytes; trials of smaller depths use only part of it.
constexpr DWORD kTrialImageBytes = kTrialSize * kTrialSize * 4;
// The best time before any trial, in milliseconds. It lies above kSlow16, so a 16-bit screen where
// no trial succeeded also tries 24 bits.
constexpr uint32_t kNoTime = 0x7FF0;
constexpr uint32_t kSlow16 = 0x7000;  // a 16-bit screen this slow also tries 24 bits
constexpr DWORD kMasks565[3] = {0xF800, 0x07E0, 0x001F};

// Depth 0 means the screen has not been measured yet.
ScreenFormat g_format;
ScreenHooks g_hooks;

// The first format to try, and the one kept if no trial succeeds. Depths not listed fall back to 8
// bits.
uint16_t InitialCode(uint16_t depth) {
  switch (depth) {
    case 1:
      return kDepth1;
    case 2:
      return kDepth2;
    case 4:
      return kDepth4;
    case 16:
      return kDepth555;
    case 24:
      return kDepth24;
    case 32:
      return kDepth32;
    default:
      return kDepth8;
  }
}

// A header for a DIB of the code: a colour table of alternating black and
// white for palette codes, the 5-6-5 masks for code 5.  Its size in bytes.
size_t TrialHeader(uint16_t code, bool bottomUp, uint8_t *out) {
  auto *h = reinterpret_cast<BITMAPINFOHEADER *>(out);
  uint16_t bits = kDepthBits[code];
  std::memset(h, 0, sizeof *h);
  h->biSize = sizeof *h;
  h->biWidth = kTrialSize;
  // A negative height marks a DIB whose first row is the top one.
  h->biHeight = bottomUp ? kTrialSize : -kTrialSize;
  h->biPlanes = 1;
  h->biBitCount = bits;
  h->biCompression = code == kDepth565 ? BI_BITFIELDS : BI_RGB;
  uint8_t *after = out + sizeof *h;
  if (code == kDepth565) {
    std::memcpy(after, kMasks565, sizeof kMasks565);
    return sizeof *h + sizeof kMasks565;
  }
  if (code > kDepth8) return sizeof *h;
  // One entry for each pixel value: 4 bits give 16 entries, 64 bytes.
  size_t count = size_t{1} << bits;
  for (size_t i = 0; i < count; ++i) {
    uint8_t level = i % 2 ? 255 : 0;
    uint8_t quad[4] = {level, level, level, 0};
    std::memcpy(after + 4 * i, quad, 4);
  }
  return sizeof *h + 4 * count;
}

// Whether the driver reports it shows DIBs of the header's format.
bool DriverShows(HDC dc, const uint8_t *header) {
  DWORD flags = 0;
  INT16 done = Escape(dc, QUERYDIBSUPPORT, sizeof(BITMAPINFOHEADER), header, &flags);
  // Escape returning a positive value only means the query was answered; the flag says whether
  // this format can go to the screen.
  return done > 0 && (flags & QDI_DIBTOSCREEN) != 0;
}

bool FirstTrialSetUp(DibBenchmark &b) {
  if (b.bitmap != 0) return true;
  // The bitmap is made from a screen DC because one made compatible with a fresh memory DC would
  // be monochrome.
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  b.bitmap = CreateCompatibleBitmap(screen, kTrialSize, kTrialSize);
  DeleteDC(screen);
  b.image = GlobalAlloc(GHND, kTrialImageBytes);
  b.imageBits = static_cast<const uint8_t *>(GlobalLock(b.image));
  if (b.bitmap == 0 || b.imageBits == nullptr) return false;
  // The previous bitmap is kept so that DibBenchmarkEnd can put it back.
  b.oldBitmap = SelectObject(b.memoryDC, b.bitmap);
  return true;
}

// Asks for the finest timer resolution once per benchmark. Failure is not an error: the trials
// then run at the current resolution. The period is stored because timeEndPeriod must be given the
// same value.
void BeginMinimumPeriod(DibBenchmark &b) {
  if (b.periodSet) return;
  TIMECAPS caps;
  if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR) return;
  if (timeBeginPeriod(caps.wPeriodMin) != TIMERR_NOERROR) return;
  b.period = static_cast<uint16_t>(caps.wPeriodMin);
  b.periodSet = 1;
}

struct Trial {
  uint16_t code;
  bool bottomUp;
};

void RunTrials(DibBenchmark &b, const Trial *trials, size_t count) {
  for (size_t i = 0; i < count; ++i) DibBenchmarkTrial(b, trials[i].code, trials[i].bottomUp);
}

// The trials of a screen depth, best kept in the benchmark.
void Measure(DibBenchmark &b, uint16_t depth) {
  if (depth == 16) {
    // Only a strictly faster trial replaces the best, so on equal times the earlier one stays:
    // bottom-up before top-down, 5-5-5 before 5-6-5. Running the first format twice can only lower
    // its time.
    const Trial first[] = {{kDepth555, true},
                           {kDepth555, true},
                           {kDepth555, false},
                           {kDepth565, true},
                           {kDepth565, false}};
    RunTrials(b, first, std::size(first));
    if (b.bestTime > kSlow16) DibBenchmarkTrial(b, kDepth24, true);
    DibBenchmarkTrial(b, kDepth565, false);
  } else if (depth == 24) {
    const Trial trials[] = {
        {kDepth24, true}, {kDepth24, true}, {kDepth24, false}, {kDepth32, true}, {kDepth32, false}};
    RunTrials(b, trials, std::size(trials));
  } else {
    // Other depths try only their own format, in both row orders.
    uint16_t code = InitialCode(depth);
    const Trial trials[] = {{code, true}, {code, true}, {code, false}};
    RunTrials(b, trials, std::size(trials));
  }
}

// The screen surface's header: masks for direct formats, the screen
// palette's colours for palette ones.
bool ScreenHeader(Surface &s) {
  if (s.depthCode > kDepth8) {
    // Room for the masks is reserved for each direct format, though only 5-6-5 fills them in.
    s.headerBytes = sizeof(BITMAPINFOHEADER) + sizeof kMasks565;
    auto *h = static_cast<BITMAPINFOHEADER *>(MemAlloc(s.headerBytes));
    if (h == nullptr) return false;
    std::memset(h, 0, s.headerBytes);
    h->biSize = sizeof *h;
    h->biWidth = s.width;
    h->biHeight = s.bottomUp ? s.height : -static_cast<LONG>(s.height);
    h->biPlanes = 1;
    h->biBitCount = s.bitsPerPixel;
    h->biCompression = s.depthCode == kDepth565 ? BI_BITFIELDS : BI_RGB;
    h->biSizeImage = static_cast<DWORD>(s.rowBytes) * s.height;
    if (s.depthCode == kDepth565) std::memcpy(h + 1, kMasks565, sizeof kMasks565);
    s.header = h;
    return true;
  }
  s.palette = g_hooks.screenPalette != nullptr ? g_hooks.screenPalette(g_hooks.context) : nullptr;
  if (s.palette == nullptr) return false;
  // The surface holds its own reference to the hook's palette, taken before the header is built
  // from it.
  SharedPaletteAddRef(s.palette);
  s.header = SurfacePaletteHeader(s, s.headerBytes);
  return s.header != nullptr;
}

}  // namespace

void SurfaceSetScreenHooks(const ScreenHooks &hooks) { g_hooks = hooks; }

const ScreenFormat &SurfaceScreenFormat() { return g_format; }

// Forgetting the format makes the next SurfaceCreateForScreen measure again, without calling
// screenChanged.
void SurfaceResetScreen() {
  g_format = {};
  g_hooks = {};
}

// Acquires nothing itself: the bitmap and image wait for the first trial. The memory DC stays the
// caller's, and DibBenchmarkEnd does not delete it.
void DibBenchmarkInit(DibBenchmark &b, HDC memoryDC, uint16_t depth) {
  b = {};
  b.memoryDC = memoryDC;
  b.bestCode = InitialCode(depth);
  b.bestBottomUp = 1;
  b.bestTime = kNoTime;
}

void DibBenchmarkTrial(DibBenchmark &b, uint16_t code, bool bottomUp) {
  if (!FirstTrialSetUp(b)) return;
  alignas(BITMAPINFOHEADER) uint8_t header[sizeof(BITMAPINFOHEADER) + 256 * 4];
  TrialHeader(code, bottomUp, header);
  uint16_t bits = kDepthBits[code];
  // Top-down formats and those of 16 or 32 bits run only if the driver reports support. Bottom-up
  // trials at other depths run without asking.
  if ((!bottomUp || bits == 16 || bits == 32) && !DriverShows(b.memoryDC, header)) return;
  BeginMinimumPeriod(b);
  DWORD start = timeGetTime();
  INT16 drawn = StretchDIBits(b.memoryDC, 0, 0, kTrialSize, kTrialSize, 0, 0, kTrialSize,
                              kTrialSize, b.imageBits, reinterpret_cast<const BITMAPINFO *>(header),
                              DIB_RGB_COLORS, SRCCOPY);
  // Unsigned subtraction stays right when the timer wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  DWORD time = timeGetTime() - start;
  // A failed call may return at once, so it must not count as the fastest.
  if (drawn > 0 && time < b.bestTime) {
    b.bestTime = time;
    b.bestCode = code;
    b.bestBottomUp = bottomUp ? 1 : 0;
  }
}

void DibBenchmarkEnd(DibBenchmark &b) {
  if (b.periodSet) timeEndPeriod(b.period);
  b.periodSet = 0;
  // The bitmap has to leave the DC before DeleteObject, which cannot delete a selected one. The
  // fields are cleared at the end so that a second call does nothing.
  if (b.oldBitmap != 0) SelectObject(b.memoryDC, b.oldBitmap);
  if (b.bitmap != 0) DeleteObject(b.bitmap);
  if (b.image != 0) {
    GlobalUnlock(b.image);
    GlobalFree(b.image);
  }
  b.bitmap = b.oldBitmap = 0;
  b.image = 0;
  b.imageBits = nullptr;
}

bool SurfaceCreateForScreen(const RECT &client, Surface &s) {
  SurfaceFree(s);
  HDC dc = CreateCompatibleDC(0);
  if (dc == 0) return false;
  // Planar screens spread a pixel over planes: 1 bit on 4 planes is depth 4.
  auto depth = static_cast<uint16_t>(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES));
  // The trials run only when the depth differs from the stored one; otherwise the earlier result
  // is reused. The hook is not called for the very first measurement.
  if (depth != g_format.depth) {
    if (g_format.depth != 0 && g_hooks.screenChanged != nullptr)
      g_hooks.screenChanged(g_hooks.context);
    DibBenchmark b;
    DibBenchmarkInit(b, dc, depth);
    Measure(b, depth);
    // Must run before DeleteDC, as it still selects into this DC.
    DibBenchmarkEnd(b);
    g_format = {depth, b.bestCode, b.bestBottomUp};
  }
  DeleteDC(dc);
  // Equal edges pass, giving a width or height of 0; only reversed ones are refused.
  if (client.right < client.left || client.bottom < client.top) return false;
  int32_t rowBytes = SurfaceRowBytes(kDepthBits[g_format.depthCode],
                                     static_cast<uint32_t>(client.right - client.left));
  // A negative row size is the failure result, so no surface is made.
  if (rowBytes < 0) return false;
  s.depthCode = g_format.depthCode;
  s.bottomUp = g_format.bottomUp;
  s.bitsPerPixel = kDepthBits[s.depthCode];
  s.width = static_cast<uint16_t>(client.right - client.left);
  s.height = static_cast<uint16_t>(client.bottom - client.top);
  s.rowBytes = static_cast<int16_t>(rowBytes);
  s.xOffset = 0;
  // ScreenHeader reads the size, depth and row fields set above. If it fails, SurfaceFree clears
  // what was filled in so far.
  if (!ScreenHeader(s)) {
    SurfaceFree(s);
    return false;
  }
  return SurfaceAllocateBits(s);
}

}  // namespace vp
