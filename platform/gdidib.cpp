// gdidib.cpp: reading device-independent bitmaps of every format the
// stand-in takes, SetDIBitsToDevice, and the display driver's escapes, with
// the answers and costs tests give it (gdibits.h, gdi.h).
#include "w16gdi.h"

#include "win16/clock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

using namespace w16gdi;

namespace {

bool validDibBits(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The field of a colour mask: contiguous, 1 to 8 bits.
bool fieldOf(uint32_t mask, DibField *out) {
  // A zero mask must leave before countr_zero, which would give 32 and make the shift below
  // undefined.
  if (mask == 0) return false;
  int shift = std::countr_zero(mask);
  int width = std::popcount(mask);
  // Shifted down, a contiguous mask is all ones: 0x7C00 gives shift 10, width 5 and 0x1F, which
  // passes; 0x05 has two bits set but is not 3, so it fails.
  if (width > 8 || (mask >> shift) != (1u << width) - 1) return false;
  *out = {mask, shift, width};
  return true;
}

// The three colour fields of a direct-colour DIB: its masks with
// BI_BITFIELDS, else 5-5-5 at 16 bits and 8-8-8 at 32.
bool fieldsOf(const BITMAPINFOHEADER &h, const uint8_t *after, DibLayout *out) {
  if (h.biBitCount == 24) return h.biCompression == BI_RGB;
  uint32_t masks[3];
  if (h.biCompression == BI_RGB) {
    if (h.biBitCount == 16) {
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else {
      masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
  } else if (h.biCompression == BI_BITFIELDS) {
    std::memcpy(masks, after, sizeof masks);
  } else {
    return false;
  }
  // `seen` collects the masks accepted so far, so a bit claimed by two colours fails the format;
  // `room` refuses a mask that reaches above bit 15 of a 16-bit pixel.
  uint32_t seen = 0, room = h.biBitCount == 32 ? 0xFFFFFFFFu : 0xFFFFu;
  for (int i = 0; i < 3; ++i) {
    if (!fieldOf(masks[i], &out->fields[i]) || (masks[i] & seen) || (masks[i] & ~room))
      return false;
    seen |= masks[i];
  }
  return true;
}

// A field's value widened to 8 bits by repeating its bits, so that a full
// field is 255.
uint32_t widen(uint32_t raw, const DibField &f) {
  // The five-bit value 22 becomes 176 when moved to the top, then 176 >> 5 adds 5, giving 181. The
  // width must be 1 to 8, as fieldOf ensures: with zero the loop would never end.
  uint32_t v = (raw & f.mask) >> f.shift, out = 0;
  for (int filled = 0; filled < 8; filled += f.width) out |= (v << (8 - f.width)) >> filled;
  return out & 0xFF;
}

uint32_t quadRGB(const RGBQUAD &q) { return (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue; }

// What the display driver answers and costs, as tests set it.  Formats are
// keyed by bit count, colour masks and orientation.
using FormatKey = std::tuple<int, uint32_t, uint32_t, uint32_t, bool>;

struct Driver {
  std::map<FormatKey, DWORD> support;  // QUERYDIBSUPPORT answers set by tests
  std::map<FormatKey, DWORD> charge;   // milliseconds per call
  std::set<INT16> withdrawn;           // escapes the driver does not offer
};

Driver &driver() {
  static Driver d;
  return d;
}

// Masks take part only at 16 and 32 bits, so a BI_BITFIELDS header that spells out 5-5-5 shares
// its key with plain BI_RGB at 16 bits. Width, height and colour count do not enter the key.
FormatKey keyOf(const DibLayout &d) {
  bool direct = d.bits == 16 || d.bits == 32;
  return {d.bits, direct ? d.fields[0].mask : 0, direct ? d.fields[1].mask : 0,
          direct ? d.fields[2].mask : 0, d.topDown};
}

// The answer for a format nobody set: everything the stand-in does with it.
DWORD defaultSupport(const DibLayout &d) {
  DWORD flags = QDI_SETDIBITS | QDI_DIBTOSCREEN | QDI_STRETCHDIB;
  bool written = d.bits != 16 && d.bits != 32 && !d.topDown;  // what GetDIBits writes
  return written ? flags | QDI_GETDIBITS : flags;
}

// A stored answer of 0 still overrides the default, and a header that dibLayout refuses answers 0.
DWORD querySupport(const BITMAPINFO *info) {
  DibLayout d;
  if (!dibLayout(info, DIB_RGB_COLORS, &d)) return 0;
  auto it = driver().support.find(keyOf(d));
  return it != driver().support.end() ? it->second : defaultSupport(d);
}

bool offered(INT16 escape) {
  if (escape == QUERYESCSUPPORT) return true;
  return escape == QUERYDIBSUPPORT && driver().withdrawn.count(escape) == 0;
}

}  // namespace

namespace w16gdi {

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to 4
// words, or 16 bytes.
size_t dibStride(int width, int bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

bool dibSize(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= 32767 && height <= 32767 &&
         width * height <= 16 * 1024 * 1024;
}

// On success the colour table pointer still aims into the caller's header block, so that block
// must outlive the layout. On failure the output may be partly filled and must not be used.
bool dibLayout(const BITMAPINFO *info, UINT usage, DibLayout *out) {
  if (info == nullptr) return false;
  const BITMAPINFOHEADER &h = info->bmiHeader;
  // Widened before negating because the lowest 32-bit height has no positive 32-bit counterpart.
  int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  if (h.biSize < 40 || !validDibBits(h.biBitCount) || !dibSize(h.biWidth, height)) return false;
  const uint8_t *after = reinterpret_cast<const uint8_t *>(info) + h.biSize;
  *out = {};
  out->width = h.biWidth;
  out->height = static_cast<int>(height);
  out->bits = h.biBitCount;
  out->topDown = h.biHeight < 0;
  out->stride = dibStride(h.biWidth, h.biBitCount);
  out->usage = usage;
  if (h.biBitCount > 8) return usage == DIB_RGB_COLORS && fieldsOf(h, after, out);
  if (h.biCompression != BI_RGB || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
    return false;
  UINT full = 1u << h.biBitCount;
  out->table = after;
  // A 4-bit image with biClrUsed 5 has 5 entries; 0, or 16 and above, means the full 16. The count
  // is therefore at least 1, which the table_[0] fallback in DibColours needs.
  out->colourCount = h.biClrUsed != 0 && h.biClrUsed < full ? h.biClrUsed : full;
  return true;
}

uint32_t unpackPixel(const uint8_t *row, int i, int bits) {
  switch (bits) {
    case 1:
      return (row[i >> 3] >> (7 - (i & 7))) & 1;
    case 4:
      return (row[i >> 1] >> ((i & 1) ? 0 : 4)) & 15;
    case 8:
      return row[i];
    case 16:
      return row[2 * i] | (row[2 * i + 1] << 8);
    case 32: {
      uint32_t v;
      std::memcpy(&v, row + 4 * i, 4);
      return v;
    }
    default:
      return (row[3 * i + 2] << 16) | (row[3 * i + 1] << 8) | row[3 * i];  // B, G, R
  }
}

// Translating the table once for the target depth leaves one lookup per pixel. Palette usage reads
// 2-byte indexes, RGB usage 4-byte quads.
DibColours::DibColours(const DC &dc, BYTE to, const DibLayout &dib) : dc_(dc), to_(to), dib_(dib) {
  for (UINT i = 0; i < dib.colourCount; ++i) {
    if (dib.usage == DIB_PAL_COLORS) {
      WORD index;
      std::memcpy(&index, dib.table + 2 * i, 2);
      table_.push_back(deviceValueAt(dc, to, PALETTEINDEX(index)));
    } else {
      RGBQUAD q;
      std::memcpy(&q, dib.table + 4 * i, 4);
      table_.push_back(shown(quadRGB(q)));
    }
  }
}

uint32_t DibColours::operator()(uint32_t raw) const {
  // A pixel value past the end of a short colour table takes entry 0.
  if (dib_.bits <= 8) return raw < table_.size() ? table_[raw] : table_[0];
  uint32_t rgb = dib_.bits == 24
                     ? raw
                     : (widen(raw, dib_.fields[0]) << 16) | (widen(raw, dib_.fields[1]) << 8) |
                           widen(raw, dib_.fields[2]);
  if (to_ == 24) return rgb;
  // Below 24 bits each distinct colour is matched once and remembered, since shown may search a
  // whole palette.
  auto it = cache_.find(rgb);
  if (it != cache_.end()) return it->second;
  return cache_[rgb] = shown(rgb);
}

uint32_t DibColours::shown(uint32_t rgb) const {
  if (to_ != 8) return nearestValue(to_, rgb);
  return deviceValueAt(dc_, to_, PALETTERGB(rgb >> 16, rgb >> 8, rgb));
}

// Time advances only when the clock is driven and a charge was set for this exact format key.
void chargeDibCall(const DibLayout &dib) {
  auto it = driver().charge.find(keyOf(dib));
  if (it != driver().charge.end() && w16_ClockIsDriven()) w16_AdvanceClock(it->second);
}

}  // namespace w16gdi

INT16 SetDIBitsToDevice(HDC hdc, INT16 x, INT16 y, INT16 width, INT16 height, INT16 xSource,
                        INT16 ySource, UINT startScan, UINT scans, const void *bits,
                        const BITMAPINFO *info, UINT usage) {
  DC *dc = findDC(hdc);
  DibLayout dib;
  if (dc == nullptr || bits == nullptr || !dibLayout(info, usage, &dib) || width <= 0 ||
      height <= 0 || startScan >= static_cast<UINT>(dib.height) || scans == 0)
    return 0;
  // startScan is below the height by now, so the subtraction cannot wrap. Scans past the image are
  // dropped: start 90 and 20 scans of a 100-row image leave 10.
  int count = static_cast<int>(std::min<UINT>(scans, static_cast<UINT>(dib.height) - startScan));
  DibColours shown(*dc, dc->surface->bitsPixel, dib);
  const auto *rows = static_cast<const uint8_t *>(bits);
  // ySource counts from the bottom: for a 100-row image, ySource 10 and height 20 give topRow 70,
  // so j = 0 reads row 29 from the bottom and j = 19 reads row 10.
  int topRow = dib.height - ySource - height;  // of the source area, counted from the image's top
  BOOL done = transferPixels(*dc, x, y, width, height, SRCCOPY, [&](int i, int j) -> int64_t {
    int sx = xSource + i, fromBottom = dib.height - 1 - (topRow + j);
    // The 64-bit result keeps -1, meaning no source pixel, distinct from every 32-bit pixel value.
    if (sx < 0 || sx >= dib.width || fromBottom < 0 || fromBottom >= dib.height) return -1;
    int scan = dib.scanOfRow(fromBottom) - static_cast<int>(startScan);
    if (scan < 0 || scan >= count) return -1;  // a row the caller did not hand over
    return shown(unpackPixel(rows + static_cast<size_t>(scan) * dib.stride, sx, dib.bits));
  });
  if (!done) return 0;
  chargeDibCall(dib);
  return static_cast<INT16>(count);
}

INT16 Escape(HDC hdc, INT16 escape, INT16 inputBytes, const void *input, void *output) {
  if (findDC(hdc) == nullptr) return 0;
  switch (escape) {
    case QUERYESCSUPPORT: {
      INT16 asked;
      if (input == nullptr || inputBytes < 2) return 0;
      std::memcpy(&asked, input, 2);
      return offered(asked) ? 1 : 0;
    }
    case QUERYDIBSUPPORT: {
      if (!offered(escape) || input == nullptr || output == nullptr ||
          inputBytes < static_cast<INT16>(sizeof(BITMAPINFOHEADER)))
        return 0;
      DWORD flags = querySupport(static_cast<const BITMAPINFO *>(input));
      std::memcpy(output, &flags, sizeof flags);
      // Returning 1 means the question was answered: an unsupported format still gets 1, with
      // flags of 0 in the output.
      return 1;
    }
    default:
      return 0;
  }
}

void w16_SetEscapeOffered(INT16 escape, BOOL offer) {
  if (offer)
    driver().withdrawn.erase(escape);
  else
    driver().withdrawn.insert(escape);
}

BOOL w16_SetDibSupport(const BITMAPINFO *info, DWORD flags) {
  DibLayout d;
  if (!dibLayout(info, DIB_RGB_COLORS, &d)) return FALSE;
  // Stored under the format alone, so an answer set with a small header holds for images of other
  // sizes too.
  driver().support[keyOf(d)] = flags;
  return TRUE;
}

BOOL w16_SetDibCharge(const BITMAPINFO *info, DWORD millis) {
  DibLayout d;
  if (!dibLayout(info, DIB_RGB_COLORS, &d)) return FALSE;
  driver().charge[keyOf(d)] = millis;
  return TRUE;
}

void w16_ResetDibDriver(void) { driver() = {}; }
