// vlwriter_fixture.cpp: writes movies for the runtime's tests.
#include "vlwriter.h"

namespace {

// A growing byte buffer that writes big-endian numbers. An atom is begun with open, which leaves
// its size 0 and answers its position, and finished with close, which fills in the distance to the
// buffer's end; inner atoms must therefore be closed before the ones around them.
struct Out {
  std::vector<uint8_t> b;
  void u8(uint32_t v) { b.push_back(uint8_t(v)); }
  void u16(uint32_t v) { u8(v >> 8); u8(v); }
  void u32(uint32_t v) { u16(v >> 16); u16(v); }
  void code(const char *c) { for (int i = 0; i < 4; ++i) u8(uint8_t(c[i])); }
  void zeros(size_t n) { b.insert(b.end(), n, 0); }
  size_t open(const char *type) { size_t at = b.size(); u32(0); code(type); return at; }
  void close(size_t at) {
    const uint32_t size = uint32_t(b.size() - at);
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(size >> (24 - 8 * i));
  }
};

void matrix(Out &o) {
  const uint32_t m[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
  for (uint32_t v : m) o.u32(v);
}

// Writes the whole header for one video track. Its length depends on the number of offsets and on
// ctyp, not on the offsets' values, and vlw_Write relies on that.
void moov(Out &o, const VlMovieSpec &s, const std::vector<uint32_t> &offsets, uint32_t frameBytes) {
  const uint32_t mediaDuration = s.frames * s.frameDuration;
  // The product is taken in 64 bits before dividing, as it can pass 32 bits; 10 units at media
  // scale 30 become 10 * 600 / 30 = 200.
  const uint32_t movieDuration = uint32_t(uint64_t(mediaDuration) * s.movieScale / s.mediaScale);
  size_t moov = o.open("moov");
  size_t a = o.open("mvhd");
  o.u32(0); o.u32(0); o.u32(0); o.u32(s.movieScale); o.u32(movieDuration);
  o.u32(0x10000); o.u16(0x100); o.zeros(10); matrix(o); o.zeros(24); o.u32(2);
  o.close(a);
  size_t trak = o.open("trak");
  a = o.open("tkhd");
  o.u32(3); o.u32(0); o.u32(0); o.u32(1); o.u32(0); o.u32(movieDuration); o.zeros(8);
  o.u16(0); o.u16(0); o.u16(0); o.u16(0); matrix(o); o.u32(uint32_t(s.width) << 16); o.u32(uint32_t(s.height) << 16);
  o.close(a);
  size_t mdia = o.open("mdia");
  a = o.open("mdhd");
  o.u32(0); o.u32(0); o.u32(0); o.u32(s.mediaScale); o.u32(mediaDuration); o.u16(0x55C4); o.u16(0);
  o.close(a);
  a = o.open("hdlr");
  o.u32(0); o.u32(0); o.code("vide"); o.zeros(12); o.u8(0);
  o.close(a);
  size_t minf = o.open("minf");
  a = o.open("vmhd");
  o.u32(1); o.zeros(8);
  o.close(a);
  size_t dinf = o.open("dinf");
  size_t dref = o.open("dref");
  o.u32(0); o.u32(1);
  a = o.open("url ");
  o.u32(1);
  o.close(a);
  o.close(dref);
  o.close(dinf);
  size_t stbl = o.open("stbl");
  a = o.open("stsd");
  o.u32(0); o.u32(1);
  size_t entry = o.open("raw ");
  o.zeros(6); o.u16(1); o.u16(0); o.u16(0); o.zeros(12); o.u16(s.width); o.u16(s.height);
  o.u32(0x480000); o.u32(0x480000); o.u32(0); o.u16(1); o.zeros(32); o.u16(24); o.u16(0xFFFF);
  o.close(entry);
  o.close(a);
  a = o.open("stts");
  // One run covers every frame, since all have the same duration.
  o.u32(0); o.u32(1); o.u32(s.frames); o.u32(s.frameDuration);
  o.close(a);
  a = o.open("stsc");
  // One sample to a chunk, so that "stco" below holds one offset for each frame.
  o.u32(0); o.u32(1); o.u32(1); o.u32(1); o.u32(1);
  o.close(a);
  a = o.open("stsz");
  // A common size other than 0 stands for all samples, so no table of sizes follows.
  o.u32(0); o.u32(frameBytes); o.u32(s.frames);
  o.close(a);
  a = o.open("stco");
  o.u32(0); o.u32(uint32_t(offsets.size()));
  for (uint32_t off : offsets) o.u32(off);
  o.close(a);
  o.close(stbl);
  o.close(minf);
  o.close(mdia);
  o.close(trak);
  if (!s.ctyp.empty()) {
    size_t udta = o.open("udta");
    a = o.open("ctyp");
    // Copies exactly four characters, so ctyp must be four long when it is set.
    o.code(s.ctyp.c_str());
    o.close(a);
    o.close(udta);
  }
  o.close(moov);
}

void frames(Out &o, const VlMovieSpec &s, std::vector<uint32_t> *offsets) {
  size_t mdat = o.open("mdat");
  for (uint32_t f = 0; f < s.frames; ++f) {
    // The offset is the position in the buffer, so o must already hold the file from its first
    // byte.
    offsets->push_back(uint32_t(o.b.size()));
    for (uint32_t y = 0; y < s.height; ++y)
      for (uint32_t x = 0; x < s.width; ++x) {
        const uint32_t p = vlw_Pixel(f, x, y);
        o.u8(p >> 16); o.u8(p >> 8); o.u8(p);
      }
  }
  o.close(mdat);
}

}  // namespace

// Each channel moves with the frame by its own step, so neighbouring frames differ at every pixel;
// pixel (0, 0) of frame 1 is 0x35115F, from 53, 17 and 64 + 31.
uint32_t vlw_Pixel(uint32_t frame, uint32_t x, uint32_t y) {
  return ((x * 16 + frame * 53) & 0xFF) << 16 | ((y * 32 + frame * 17) & 0xFF) << 8 | ((frame * 64 + 31) & 0xFF);
}

VlWrittenMovie vlw_Write(const VlMovieSpec &s) {
  VlWrittenMovie w;
  w.frameBytes = uint32_t(s.width) * s.height * 3;
  Out o;
  size_t ftyp = o.open("ftyp");
  o.code("qt  "); o.u32(0x200); o.code("qt  ");
  o.close(ftyp);
  if (s.samplesFirst) {
    frames(o, s, &w.offsets);
    moov(o, s, w.offsets, w.frameBytes);
  } else {
    // the header's size does not depend on the offsets' values
    Out probe;
    std::vector<uint32_t> guess(s.frames, 0);
    moov(probe, s, guess, w.frameBytes);
    // The frames begin after what is written so far, the header, and the 8 bytes that open "mdat".
    const uint32_t start = uint32_t(o.b.size() + probe.b.size() + 8);
    for (uint32_t f = 0; f < s.frames; ++f) w.offsets.push_back(start + f * w.frameBytes);
    moov(o, s, w.offsets, w.frameBytes);
    // The frames report their offsets again here; w.offsets already holds them, so this list is
    // dropped.
    std::vector<uint32_t> written;
    frames(o, s, &written);
  }
  w.bytes = std::move(o.b);
  return w;
}
