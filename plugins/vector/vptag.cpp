// vptag.cpp: tag headers and the bounded byte and bit-field reads.
#include "vptag.h"

#include <algorithm>
#include <cstring>

#include "vpmem.h"

namespace vp {

namespace {

// Reads tags and their contents from a byte buffer through a cursor that stops at the current
// tag's end. NextTag checks a whole tag against the bytes that have arrived and sets the bounds;
// the other reads then work within them. Byte and bit reads both draw on fetch, which yields zeros
// at the end, so record readers need no checks of their own. Whole-byte reads discard buffered
// bits first, while successive bit reads carry on within the same byte.
int32_t bytesLeft(const TagReader &r) {
  int32_t end = ReaderEnd(r);
  return r.position >= 0 && r.position < end ? end - r.position : 0;
}

// The next byte, or 0 at the end (where the position stays).
uint8_t fetch(TagReader &r) {
  if (bytesLeft(r) == 0) return 0;
  return r.buffer[r.position++];
}

// Does no bounds check: NextTag makes sure the bytes lie below the limit before it peeks.
uint16_t peekU16(const TagReader &r, int32_t at) {
  return static_cast<uint16_t>(r.buffer[at] | r.buffer[at + 1] << 8);
}

uint32_t peekU32(const TagReader &r, int32_t at) {
  return peekU16(r, at) | static_cast<uint32_t>(peekU16(r, at + 2)) << 16;
}

// ReadCxform's field widths come from 4 bits, at most 15, so the narrowing loses nothing.
int16_t readS16Bits(TagReader &r, int n) { return static_cast<int16_t>(ReadSBits(r, n)); }

}  // namespace

void ReaderInit(TagReader &r, const uint8_t *buffer, int32_t position, int32_t limit) {
  r = {};
  r.buffer = buffer;
  r.position = position;
  r.tagEnd = limit;
  // A negative limit gives an empty extent, and every read then yields zero.
  r.extent = std::max(limit, 0);
}

int32_t ReaderEnd(const TagReader &r) { return std::clamp(r.tagEnd, 0, r.extent); }

// Starts at the current position, not at the last tag's end, so the caller must move there before
// asking for the next tag. On an incomplete tag the position has not moved, and the call can be
// repeated once more bytes arrive.
int NextTag(TagReader &r, int32_t limit) {
  limit = std::min(limit, r.extent);
  r.tagStart = r.position;
  if (r.position < 0 || limit - r.position < kShortTagHeader) return kTagIncomplete;
  uint16_t header = peekU16(r, r.position);
  int32_t body = r.position + kShortTagHeader;
  // The header 0x0043 has code 1 and length 3. A body of exactly 63 bytes needs the long form,
  // since 63 is the marker.
  int64_t length = header & kLongTagLength;
  if (length == kLongTagLength) {
    if (limit - body < 4) return kTagIncomplete;
    length = peekU32(r, body);
    body += 4;
  }
  // Compared in 64 bits, so a huge U32 length fails here instead of turning negative in the cast
  // below.
  if (length > limit - body) return kTagIncomplete;
  r.position = body;
  r.tagEnd = body + static_cast<int32_t>(length);
  r.tagCode = static_cast<uint16_t>(header >> kTagLengthBits);
  r.bitCount = 0;
  r.bitBuffer = 0;
  return r.tagCode;
}

uint8_t ReadU8(TagReader &r) {
  AlignBits(r);
  return fetch(r);
}

uint16_t ReadU16(TagReader &r) {
  // The low byte is read in its own statement because the order in which the operands of | are
  // evaluated is not fixed.
  uint8_t low = ReadU8(r);
  return static_cast<uint16_t>(low | ReadU8(r) << 8);
}

uint32_t ReadU32(TagReader &r) {
  uint16_t low = ReadU16(r);
  return low | static_cast<uint32_t>(ReadU16(r)) << 16;
}

int16_t ReadS16(TagReader &r) { return static_cast<int16_t>(ReadU16(r)); }

void SkipBytes(TagReader &r, uint32_t n) {
  AlignBits(r);
  // The unsigned minimum caps a very large n at the bytes left before it becomes signed.
  r.position += static_cast<int32_t>(std::min<uint32_t>(n, bytesLeft(r)));
}

void AlignBits(TagReader &r) {
  // The position already lies past the buffered byte, so dropping its bits is enough to align.
  r.bitCount = 0;
  r.bitBuffer = 0;
}

uint32_t ReadUBits(TagReader &r, int n) {
  n = std::clamp(n, 0, 31);
  uint32_t result = 0;
  while (n > r.bitCount) {
    // Takes all the buffered bits as the upper part of the result, then fetches more. With 101
    // buffered and 5 bits wanted, this gives 20; the top two bits of a next byte 0xC0 add 3,
    // making 23 with 6 bits left over.
    result |= static_cast<uint32_t>(r.bitBuffer) << (n - r.bitCount);
    n -= r.bitCount;
    r.bitBuffer = fetch(r);
    r.bitCount = 8;
  }
  result |= static_cast<uint32_t>(r.bitBuffer) >> (r.bitCount - n);
  r.bitCount = static_cast<uint8_t>(r.bitCount - n);
  r.bitBuffer = static_cast<uint8_t>(r.bitBuffer & ((1u << r.bitCount) - 1));
  return result;
}

int32_t ReadSBits(TagReader &r, int n) {
  n = std::clamp(n, 0, 31);
  uint32_t v = ReadUBits(r, n);
  // Fills the bits above the field when its top bit is set: the 3-bit value 6 becomes -2. A width
  // of 0 is tested first, as it has no sign bit.
  if (n > 0 && (v >> (n - 1)) & 1) v |= ~0u << n;
  return static_cast<int32_t>(v);
}

WideColor ReadRGB(TagReader &r, bool withAlpha) {
  uint8_t red = ReadU8(r);
  uint8_t green = ReadU8(r);
  uint8_t blue = ReadU8(r);
  uint8_t alpha = withAlpha ? ReadU8(r) : 255;
  // The file stores red first, while WideColor is filled blue first.
  return {blue, green, red, alpha};
}

uint32_t ReadPackedRGB(TagReader &r, bool withAlpha) {
  WideColor c = ReadRGB(r, withAlpha);
  return PackColor(static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
                   static_cast<uint8_t>(c.blue), static_cast<uint8_t>(c.alpha));
}

FixedRect ReadRect(TagReader &r) {
  AlignBits(r);
  // One 5-bit width serves all four fields; a width of 0 gives an empty rectangle at the origin.
  int n = static_cast<int>(ReadUBits(r, 5));
  FixedRect rect;
  rect.xmin = ReadSBits(r, n);
  rect.xmax = ReadSBits(r, n);
  rect.ymin = ReadSBits(r, n);
  rect.ymax = ReadSBits(r, n);
  return rect;
}

FixedMatrix ReadMatrix(TagReader &r) {
  AlignBits(r);
  // The scale pair a, d and the pair b, c each follow a flag and keep their identity values when
  // it is clear; the translation has no flag and is read each time.
  FixedMatrix m = kIdentityMatrix;
  if (ReadUBits(r, 1)) {
    int n = static_cast<int>(ReadUBits(r, 5));
    m.a = ReadSBits(r, n);
    m.d = ReadSBits(r, n);
  }
  if (ReadUBits(r, 1)) {
    int n = static_cast<int>(ReadUBits(r, 5));
    m.b = ReadSBits(r, n);
    m.c = ReadSBits(r, n);
  }
  int n = static_cast<int>(ReadUBits(r, 5));
  m.tx = ReadSBits(r, n);
  m.ty = ReadSBits(r, n);
  return m;
}

ColorTransform ReadCxform(TagReader &r, bool withAlpha) {
  AlignBits(r);
  ColorTransform cx = kIdentityCxform;
  bool adds = ReadUBits(r, 1) != 0;
  bool multiplies = ReadUBits(r, 1) != 0;
  int n = static_cast<int>(ReadUBits(r, 4));
  // The add flag comes before the multiply flag, but the multiply terms come before the add terms.
  // Without withAlpha the alpha terms stay at identity.
  if (multiplies) {
    cx.mulR = readS16Bits(r, n);
    cx.mulG = readS16Bits(r, n);
    cx.mulB = readS16Bits(r, n);
    if (withAlpha) cx.mulA = readS16Bits(r, n);
  }
  if (adds) {
    cx.addR = readS16Bits(r, n);
    cx.addG = readS16Bits(r, n);
    cx.addB = readS16Bits(r, n);
    if (withAlpha) cx.addA = readS16Bits(r, n);
  }
  // Must follow the last term read, since the flags are updated from the finished transform.
  ColorTransformUpdateFlags(cx);
  return cx;
}

char *ReadString(TagReader &r) {
  AlignBits(r);
  int32_t left = bytesLeft(r);
  const uint8_t *start = r.buffer + std::max(r.position, 0);
  const void *zero = left > 0 ? std::memchr(start, 0, left) : nullptr;
  int32_t length = zero != nullptr ? static_cast<const uint8_t *>(zero) - start : left;
  // Moves on before allocating, so a failed allocation still leaves the reader at the next field.
  r.position += zero != nullptr ? length + 1 : length;
  auto *copy = static_cast<char *>(MemAlloc(static_cast<uint32_t>(length) + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, start, length);
  copy[length] = '\0';
  return copy;
}

int32_t CopyBody(TagReader &r, void *destination, int32_t n) {
  AlignBits(r);
  // A negative n copies nothing. When fewer bytes are left than asked for, the rest of the
  // destination is untouched, so the caller must look at the count.
  int32_t count = std::clamp(n, 0, bytesLeft(r));
  if (count > 0) std::memcpy(destination, r.buffer + r.position, count);
  r.position += count;
  return count;
}

}  // namespace vp
