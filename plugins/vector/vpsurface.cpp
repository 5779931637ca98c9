// vpsurface.cpp: surfaces in fixed formats, their locks and their release.
#include "vpsurface.h"

#include <cstring>

#include "vpmem.h"

namespace vp {

namespace {

// Builds and releases off-screen bitmaps: a palette reference, a DIB header with its colour table,
// and a movable global block for the pixels. SurfaceCreate fills in the format first, since the
// header and the block size are worked out from those fields. Drawing then goes between
// SurfaceLock and SurfaceUnlock, which share a count so that nested users get one system lock.
// SurfaceFree undoes everything and also serves as the cleanup when creation fails.
constexpr int32_t kMaxRowBytes = INT16_MAX;

int DepthCodeOfBits(uint16_t bits) {
  switch (bits) {
    case 1: return kDepth1;
    case 4: return kDepth4;
    case 8: return kDepth8;
    // 16 bits means 555 here; 565 is not reachable through SurfaceCreate, and 2 bits is refused.
    case 16: return kDepth555;
    case 24: return kDepth24;
    case 32: return kDepth32;
    default: return -1;
  }
}

// The colours of a surface made without a palette.
void DefaultColors(uint16_t bits, ColorList &list) {
  if (bits == 1 || bits == 4) {
    list.count = bits == 1 ? 2 : 16;
    for (int t = 0; t < list.count; ++t) {
      // The greys step by 16 from 0 to 224; the last is set to 255 because 15 * 16 = 240 would
      // fall short of white.
      int level = bits == 1 ? t * 255 : (t < 15 ? t * 16 : 255);
      std::memset(list.colors[t], level, 3);
      list.colors[t][3] = 0;
    }
    return;
  }
  ColorCube(list);
}

}  // namespace

BITMAPINFOHEADER *SurfacePaletteHeader(const Surface &s, uint16_t &bytes) {
  uint16_t count = s.palette->list.count;
  // 10 words are the 40-byte info header and each colour takes one more: 16 colours give 104
  // bytes.
  bytes = static_cast<uint16_t>((count + 10) * 4);
  auto *h = static_cast<BITMAPINFOHEADER *>(MemAlloc(bytes));
  if (h == nullptr) return nullptr;
  std::memset(h, 0, sizeof *h);
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = s.width;
  // A negative height marks a top-down DIB.
  h->biHeight = s.bottomUp ? s.height : -static_cast<LONG>(s.height);
  h->biPlanes = 1;
  h->biBitCount = s.bitsPerPixel;
  h->biCompression = BI_RGB;
  h->biSizeImage = static_cast<DWORD>(s.rowBytes) * s.height;
  h->biClrUsed = h->biClrImportant = count;
  std::memcpy(reinterpret_cast<uint8_t *>(h) + sizeof *h, s.palette->list.colors, count * 4u);
  return h;
}

bool SurfaceAllocateBits(Surface &s) {
  UINT flags = GMEM_MOVEABLE | (s.discardable ? GMEM_DISCARDABLE : 0);
  s.bitsHandle = GlobalAlloc(flags, static_cast<DWORD>(s.rowBytes) * s.height);
  if (s.bitsHandle != 0) return true;
  // Failure drops the palette reference and the header too, so the caller has nothing left to
  // release.
  SurfaceFree(s);
  return false;
}

int32_t SurfaceRowBytes(uint16_t bitsPerPixel, uint32_t width) {
  // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, rounded to 128, or 16
  // bytes. The 64-bit product cannot wrap before the limit is tested.
  uint64_t bytes = ((static_cast<uint64_t>(bitsPerPixel) * width + 31) & ~uint64_t{31}) >> 3;
  return bytes <= kMaxRowBytes ? static_cast<int32_t>(bytes) : -1;
}

void SurfaceInit(Surface &s) { s = {}; }

bool SurfaceCreate(uint16_t bitsPerPixel, SharedPalette *palette, uint16_t width,
                   uint16_t height, bool bottomUp, Surface &s) {
  // The surface must have been through SurfaceInit, as its old contents are released here. That
  // comes before the new reference is taken, so the caller must hold its own on the palette. The
  // discardable flag is kept.
  SurfaceFree(s);
  int code = DepthCodeOfBits(bitsPerPixel);
  int32_t rowBytes = SurfaceRowBytes(bitsPerPixel, width);
  if (code < 0 || rowBytes < 0) return false;
  s.depthCode = static_cast<uint16_t>(code);
  s.bitsPerPixel = bitsPerPixel;
  s.width = width;
  s.height = height;
  s.bottomUp = bottomUp ? 1 : 0;
  s.rowBytes = static_cast<int16_t>(rowBytes);
  s.xOffset = 0;
  if (palette != nullptr) {
    SharedPaletteAddRef(palette);
    s.palette = palette;
  } else {
    ColorList list;
    DefaultColors(bitsPerPixel, list);
    s.palette = SharedPaletteAcquire(list);
  }
  if (s.palette == nullptr) return false;
  s.header = SurfacePaletteHeader(s, s.headerBytes);
  if (s.header == nullptr) {
    SurfaceFree(s);
    return false;
  }
  return SurfaceAllocateBits(s);
}

bool SurfaceLock(Surface &s) {
  if (s.lockCount == 0) {
    if (s.bitsHandle == 0) return false;
    s.bits = static_cast<uint8_t *>(GlobalLock(s.bitsHandle));
    // A discarded block keeps its handle but cannot be locked; the count stays 0, so a failed lock
    // needs no unlock.
    if (s.bits == nullptr) return false;
  }
  ++s.lockCount;
  return true;
}

void SurfaceUnlock(Surface &s) {
  if (s.lockCount == 0) return;
  if (--s.lockCount > 0) return;
  GlobalUnlock(s.bitsHandle);
  s.bits = nullptr;
}

// Tries a lock and undoes it, leaving the count as it was.
bool SurfaceIsValid(Surface &s) {
  if (!SurfaceLock(s)) return false;
  SurfaceUnlock(s);
  return true;
}

void SurfaceSetDiscardable(bool discardable, Surface &s) { s.discardable = discardable ? 1 : 0; }

void SurfaceFree(Surface &s) {
  SharedPaletteRelease(s.palette);
  s.palette = nullptr;
  while (s.lockCount > 0) SurfaceUnlock(s);
  if (s.bitsHandle != 0) GlobalFree(s.bitsHandle);
  // Cleared handles and pointers let the surface be freed again or created anew.
  s.bitsHandle = 0;
  MemFree(s.header);
  s.header = nullptr;
  s.headerBytes = 0;
}

}  // namespace vp
