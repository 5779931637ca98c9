// zrvfuzz_fixture.cpp: every tag body of a movie walked with the record readers.
#include "zrvfuzz.h"

#include <cstring>
#include <vector>

#include "vpmem.h"
#include "vprecord.h"
#include "vptag.h"

namespace {

using namespace vp;

// Streams run at depths 0 to 4, the movie's own being 0. A sprite found at depth 4 still counts as
// a tag, but its body is passed over, which bounds the recursion.
constexpr int kSpriteDepth = 4;

// Adds to the caller's ZrvWalk as a TagReader moves through the bytes: stream() finds the tags and
// body() picks the readers for each code. Nearly all values read are dropped; those kept steer the
// reading. The walk is held by reference and must outlive the Walker.
class Walker {
 public:
  explicit Walker(ZrvWalk &walk) : walk_(walk) {}

  void stream(TagReader &r, int32_t limit, int depth) {
    while (NextTag(r, limit) != kTagIncomplete) {
      ++walk_.tags;
      // Saved before body() runs, because a sprite's inner stream overwrites tagEnd and tagCode.
      // Putting the end back in both fields starts the next tag at the right place, however much
      // of the body was read.
      int32_t end = r.tagEnd;
      uint16_t code = r.tagCode;
      body(r, code, depth);
      r.position = end;
      r.tagEnd = end;
      if (code == kTagEnd) return;
    }
  }

 private:
  void count() { ++walk_.records; }

  void rect(TagReader &r) {
    ReadRect(r);
    count();
  }
  void matrix(TagReader &r) {
    ReadMatrix(r);
    count();
  }
  void cxform(TagReader &r, bool alpha) {
    ReadCxform(r, alpha);
    count();
  }
  void skip(TagReader &r, int bytes) { SkipBytes(r, static_cast<uint32_t>(bytes)); }

  // ReadString hands over a block that has to be freed here, since nothing keeps the text.
  void string(TagReader &r) {
    MemFree(ReadString(r));
    count();
  }

  // Drains the body through a fixed buffer, so a large image or sound needs no block of its own
  // size.
  void rest(TagReader &r) {
    uint8_t chunk[512];
    while (CopyBody(r, chunk, sizeof chunk) > 0) {
    }
  }

  // Reads fills, lines and index widths in body order. The widths go out through bits, since the
  // shape records that follow cannot be decoded without them.
  void styles(TagReader &r, bool alpha, StyleIndexBits &bits) {
    for (uint16_t n = ReadStyleCount(r); n > 0; --n) {
      FillStyle f;
      ReadFillStyle(r, alpha, f);
      count();
    }
    for (uint16_t n = ReadStyleCount(r); n > 0; --n) {
      LineStyle l;
      ReadLineStyle(r, alpha, l);
      count();
    }
    bits = ReadStyleIndexBits(r);
  }

  // Shape records up to the end record (zeros past the tag end give one).
  void records(TagReader &r, StyleIndexBits bits, bool alpha) {
    for (;;) {
      ShapeRecord rec;
      DecodeShapeRecord(r, bits, rec);
      count();
      if (rec.kind == ShapeRecordKind::End) return;
      // New styles bring new index widths. styles() overwrites the local bits, so the records
      // after this one are decoded with the new widths.
      if (rec.kind == ShapeRecordKind::StyleChange && (rec.flags & kShapeNewStyles))
        styles(r, alpha, bits);
    }
  }

  // Glyphs and morph outlines have no style arrays in front of their records, just the index
  // widths.
  void glyphShape(TagReader &r) { records(r, ReadStyleIndexBits(r), false); }

  // Action records up to the end of the list or of the reader.
  void actions(TagReader &r) {
    ActionRecord a;
    while (ReadAction(r, a)) {
      count();
      switch (a.code) {
        case kActionGotoFrame: ReadU16(r); break;
        case kActionGetURL:
          string(r);
          string(r);
          break;
        case kActionWaitForFrame: skip(r, 3); break;
        case kActionSetTarget:
        case kActionGotoLabel: string(r); break;
        default: break;
      }
      // The next record is found from this one's own end, not from what the switch consumed, so
      // unread operands do not shift the list.
      r.position = a.next;
    }
  }

  void soundInfo(TagReader &r) {
    SoundInfo info;
    ReadSoundInfo(r, &info);
    count();
  }

  void shape(TagReader &r, bool alpha) {
    ReadU16(r);
    rect(r);
    StyleIndexBits bits;
    styles(r, alpha, bits);
    records(r, bits, alpha);
  }

  void morph(TagReader &r) {
    ReadU16(r);
    rect(r);
    rect(r);
    uint32_t offset = ReadU32(r);
    // The offset counts from the byte after its own field. The sum is 64-bit because the offset
    // may be any 32-bit value: 0xFFFFFFFF at position 20 gives 4294967315, which fails the tagEnd
    // test below instead of wrapping.
    int64_t endShape = int64_t{r.position} + offset;
    for (uint16_t n = ReadStyleCount(r); n > 0; --n) {
      MorphFillStyle f;
      ReadMorphFillStyle(r, f);
      count();
    }
    for (uint16_t n = ReadStyleCount(r); n > 0; --n) {
      MorphLineStyle l;
      ReadMorphLineStyle(r, l);
      count();
    }
    glyphShape(r);
    if (endShape <= r.tagEnd) {
      r.position = static_cast<int32_t>(endShape);
      glyphShape(r);
    }
  }

  // The fields follow the flag bits from low to high, so the order of the tests is the order in
  // the body. Flags of 0x26 mean a depth, a 16-bit value, a matrix and a string.
  void placeObject2(TagReader &r) {
    uint8_t flags = ReadU8(r);
    ReadU16(r);
    if (flags & 0x02) ReadU16(r);
    if (flags & 0x04) matrix(r);
    if (flags & 0x08) cxform(r, true);
    if (flags & 0x10) ReadU16(r);
    if (flags & 0x20) string(r);
    if (flags & 0x40) ReadU16(r);
  }

  void buttonRecords(TagReader &r, bool withCxform) {
    ButtonRecord b;
    while (ReadButtonRecord(r, withCxform, b)) count();
  }

  void button2(TagReader &r) {
    ReadU16(r);
    ReadU8(r);
    // Taken before the offset is read, because the offset counts from its own field. Zero means
    // that no conditions follow the button records.
    int32_t field = r.position;
    uint16_t first = ReadU16(r);
    buttonRecords(r, true);
    if (first == 0) return;
    r.position = field + first;
    for (;;) {
      ButtonCondition c;
      ReadButtonCondition(r, c);
      count();
      actions(r);
      // A zero offset marks the last condition. Otherwise the next one starts at c.end, wherever
      // the action list stopped.
      if (c.nextOffset == 0 || c.end >= r.tagEnd) return;
      r.position = c.end;
    }
  }

  // Four slots, each a sound id followed by a sound info only when the id is not zero. Ids of 4,
  // 0, 4, 0 give two infos.
  void buttonSound(TagReader &r) {
    ReadU16(r);
    for (int i = 0; i < 4; ++i)
      if (ReadU16(r) != 0) soundInfo(r);
  }

  // Glyph shapes at the offsets of a font's table.
  void glyphs(TagReader &r, int32_t table, uint32_t count, bool wide) {
    // The count comes from the input, so the loop also stops once the table runs to the tag's end.
    // That test keeps tagEnd - table positive in the cast below.
    for (uint32_t i = 0; i < count && r.position < r.tagEnd; ++i) {
      r.position = table + static_cast<int32_t>(i * (wide ? 4 : 2));
      uint32_t offset = wide ? ReadU32(r) : ReadU16(r);
      if (offset >= static_cast<uint32_t>(r.tagEnd - table)) continue;
      // The glyph is read through a copy, which leaves r in the offset table for the next entry.
      TagReader glyph = r;
      glyph.position = table + static_cast<int32_t>(offset);
      glyphShape(glyph);
    }
  }

  void font(TagReader &r) {
    ReadU16(r);
    int32_t table = r.position;
    // The first glyph starts right after the table, so its offset is also the table's length: 4
    // means two 2-byte entries. glyphs() goes back to table and reads this entry again.
    uint16_t first = ReadU16(r);
    glyphs(r, table, first / 2u, false);
  }

  void font2(TagReader &r) {
    ReadU16(r);
    uint8_t flags = ReadU8(r);
    ReadU8(r);
    SkipBytes(r, ReadU8(r));
    uint16_t count = ReadU16(r);
    glyphs(r, r.position, count, (flags & 0x08) != 0);
  }

  // The two width bytes hold for every glyph in the tag, so they are read once, ahead of the
  // records.
  void text(TagReader &r, bool alpha) {
    ReadU16(r);
    rect(r);
    matrix(r);
    int glyphBits = ReadU8(r);
    int advanceBits = ReadU8(r);
    TextRecord t;
    while (ReadTextRecord(r, alpha, t)) {
      count();
      for (int i = 0; i < t.glyphCount; ++i) {
        ReadTextGlyph(r, glyphBits, advanceBits);
        count();
      }
    }
  }

  void body(TagReader &r, uint16_t code, int depth) {
    switch (code) {
      case kTagDefineShape:
      case kTagDefineShape2: shape(r, false); break;
      case kTagDefineShape3: shape(r, true); break;
      case kTagDefineMorphShape: morph(r); break;
      case kTagFreeCharacter:
      case kTagRemoveObject2: ReadU16(r); break;
      case kTagRemoveObject: skip(r, 4); break;
      case kTagPlaceObject:
        skip(r, 4);
        matrix(r);
        // The color transform is optional and has no flag; bytes left after the matrix show that
        // it is there.
        if (r.position < r.tagEnd) cxform(r, false);
        break;
      case kTagPlaceObject2: placeObject2(r); break;
      case kTagDefineBits:
      case kTagDefineBitsJPEG2:
        skip(r, 2);
        rest(r);
        break;
      case kTagDefineBitsJPEG3:
        skip(r, 2);
        ReadU32(r);  // the JPEG data's length; the alpha plane follows it
        rest(r);
        break;
      case kTagJPEGTables:
      case kTagSoundStreamBlock: rest(r); break;
      case kTagDefineBitsLossless:
      case kTagDefineBitsLossless2: {
        LosslessHeader h;
        ReadLosslessHeader(r, h);
        count();
        rest(r);
        break;
      }
      case kTagDefineButton:
        ReadU16(r);
        buttonRecords(r, false);
        actions(r);
        break;
      case kTagDefineButton2: button2(r); break;
      case kTagDefineButtonSound: buttonSound(r); break;
      case kTagDefineButtonCxform:
        ReadU16(r);
        while (r.position < r.tagEnd) cxform(r, false);
        break;
      case kTagSetBackgroundColor:
        ReadRGB(r, false);
        count();
        break;
      case kTagDefineFont: font(r); break;
      case kTagDefineFont2: font2(r); break;
      case kTagDefineFontInfo:
        skip(r, 2);
        rest(r);
        break;
      case kTagDefineText: text(r, false); break;
      case kTagDefineText2: text(r, true); break;
      case kTagDoAction: actions(r); break;
      case kTagDefineSound:
        skip(r, 7);
        rest(r);
        break;
      case kTagStartSound:
        skip(r, 2);
        soundInfo(r);
        break;
      case kTagSoundStreamHead:
      case kTagSoundStreamHead2: skip(r, 4); break;
      case kTagFrameLabel: string(r); break;
      case kTagDefineSprite:
        skip(r, 4);
        // The sprite's tagEnd is passed by value as the limit, so inner tags that change r.tagEnd
        // cannot widen it.
        if (depth < kSpriteDepth) stream(r, r.tagEnd, depth + 1);
        break;
      default: break;  // End, ShowFrame and every code the player skips
    }
  }

  ZrvWalk &walk_;
};

}  // namespace

ZrvWalk zrv_FuzzOne(const uint8_t *data, size_t size) {
  ZrvWalk walk = {false, 0, 0, 0};
  // Reader positions are int32_t, so a longer input is refused before the cast below and returns
  // an all-zero walk.
  if (size > INT32_MAX) return walk;
  std::vector<uint8_t> copy(data, data + size);  // ends where the input ends
  TagReader r;
  ReaderInit(r, copy.data(), 0, static_cast<int32_t>(size));
  // The size test comes first, so memcmp never runs on fewer bytes than a file header.
  if (size >= kFileHeaderSize && std::memcmp(copy.data(), kSignature, sizeof kSignature) == 0) {
    walk.movieHeader = true;
    r.position = kFileHeaderSize;
    ReadRect(r);
    ReadU16(r);
    ReadU16(r);
    walk.records = 1;
  }
  Walker(walk).stream(r, r.extent, 0);
  walk.end = r.position;
  return walk;
}
