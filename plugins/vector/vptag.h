/*
 * vptag.h: the ZRV movie file and the cursor that reads it.
 *
 * A ZRV file is an 8-byte header ("VRZ", a version byte, the U32 length of
 * the whole file), a movie header (frame RECT, U16 8.8 frame rate, U16
 * frame count), then tags.  A tag header is a U16, code << 6 | length; a
 * length of 63 means a U32 length follows (the long form, 6 bytes in all).
 * Integers are little-endian; bit fields run from the most significant bit
 * of consecutive bytes.
 *
 * A TagReader points into memory it does not own.  Invariants: no read
 * touches a byte at or past the reader's end (the tag end, never beyond the
 * extent the reader was made with); a read that runs into the end gives 0
 * for the bytes or bits beyond it and leaves the position at the end, so a
 * record whose counts claim more than its tag holds reads as zeros.  Byte
 * reads drop the bits left in the bit buffer: they go on at the next whole
 * byte, and the next bit field starts afresh.
 *
 * Tag codes are 10 bits (0..1023) and come back as they are; the player
 * skips the codes it does not handle, 512 and above among them.
 */
#ifndef VECPLAY_VPTAG_H
#define VECPLAY_VPTAG_H

#include <cstdint>

#include "vpcolor.h"
#include "vpgeom.h"

namespace vp {

// The file header.
constexpr int kFileHeaderSize = 8;
constexpr uint8_t kSignature[3] = {'V', 'R', 'Z'};

// The tag header's fields.
constexpr int kTagLengthBits = 6;
constexpr uint16_t kLongTagLength = 0x3F;  // a U32 length follows
constexpr int kShortTagHeader = 2;
constexpr int kLongTagHeader = 6;

// The tags the player reads (vptags.tbl).
enum TagCode : uint16_t {
#define TAGDEF(name, code, form) kTag##name = code,
#include "vptags.tbl"
#undef TAGDEF
};

// True for the tags that are always written with the long header.
constexpr bool TagNeedsLongHeader(uint16_t code) {
  constexpr bool TAG_LONG = true;
  constexpr bool TAG_ANY = false;
  switch (code) {
#define TAGDEF(name, code, form) \
  case code:                     \
    return form;
#include "vptags.tbl"
#undef TAGDEF
    default:
      return false;
  }
}

// The action codes (vpactions.tbl); codes from kActionHasBody up carry a
// U16 body length.
enum ActionCode : uint8_t {
#define ACTIONDEF(name, code) kAction##name = code,
#include "vpactions.tbl"
#undef ACTIONDEF
};
constexpr uint8_t kActionHasBody = 0x80;

// NextTag's answer while a tag is not complete below the limit.
constexpr int kTagIncomplete = -1;

struct TagReader {
  const uint8_t *buffer;  // the bytes read, from the start of the file or of some tag's data
  int32_t position;       // offset of the next byte to read
  uint8_t bitBuffer;      // the unread low bits of the last byte fetched for bit fields
  uint8_t bitCount;       // how many bits bitBuffer still holds, 0..8
  int32_t tagStart;       // position of the header of the tag read last
  int32_t tagEnd;         // position after that tag's body: the end of reading
  uint16_t tagCode;       // code of the tag read last
  int32_t extent;         // bytes of buffer that exist: no read and no limit goes past it
};

// Points a reader at buffer, at position, reading up to limit; limit is also
// the extent: the bytes from buffer up to limit must exist.  No reader is
// unbounded: a parse that is not bounded by one tag (a sprite's tag stream,
// a shape's or a glyph's records) passes the end of the bytes it may read,
// such as the end of the tag that holds them or of the file.
void ReaderInit(TagReader &r, const uint8_t *buffer, int32_t position, int32_t limit);

// Reads the tag header at the position; limit is the position up to which
// bytes have arrived (taken no further than the extent).  Returns the tag
// code with the position at the first body byte and tagStart, tagEnd and
// tagCode set, or kTagIncomplete with the position back at the header when
// the header or the body does not lie wholly below the limit.
int NextTag(TagReader &r, int32_t limit);

// The end of reading: the tag end, within the extent.
int32_t ReaderEnd(const TagReader &r);

uint8_t ReadU8(TagReader &r);
uint16_t ReadU16(TagReader &r);
uint32_t ReadU32(TagReader &r);
int16_t ReadS16(TagReader &r);
// Advances by n bytes, no further than the end.
void SkipBytes(TagReader &r, uint32_t n);
// Drops the bits left in the current byte.
void AlignBits(TagReader &r);
// An unsigned field of n bits (0..31; 0 reads nothing).
uint32_t ReadUBits(TagReader &r, int n);
// A signed field of n bits, its top bit the sign.
int32_t ReadSBits(TagReader &r, int n);

// A colour: RGB with alpha 255 unless withAlpha, then RGBA.
WideColor ReadRGB(TagReader &r, bool withAlpha);
// The same packed as red | green << 8 | blue << 16 | alpha << 24.
uint32_t ReadPackedRGB(TagReader &r, bool withAlpha);
// The bit-field records, each aligned first.
FixedRect ReadRect(TagReader &r);
FixedMatrix ReadMatrix(TagReader &r);
ColorTransform ReadCxform(TagReader &r, bool withAlpha);

// A copy of the string at the position with its terminating zero, in a
// MemAlloc block the caller frees; the position goes past the zero.  A
// string that runs into the end is cut there and still terminated.  Null
// when memory runs out (the position is past the string all the same).
char *ReadString(TagReader &r);
// Copies at most n bytes, no further than the end, and advances; the
// count copied.
int32_t CopyBody(TagReader &r, void *destination, int32_t n);

}  // namespace vp

#endif
