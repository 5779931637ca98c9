// vlmovie.cpp: reading a movie file's atoms into its description.
#include "vlmovie.h"

#include <algorithm>

namespace {

// Span::type packs its bytes with the same macro, so codes from the file and from literals compare
// equal.
DWORD fourcc(const char *s) { return VL_FOURCC(s[0], s[1], s[2], s[3]); }

// A bounded view of bytes read from the file.
struct Span {
  // Points into the "moov" buffer of vl_ReadMovieFile without owning it, so nothing kept after
  // parsing may hold a Span; user data is copied into strings for that reason.
  const BYTE *at;
  DWORD size;
  // Subtracts rather than adds so that huge values cannot wrap: with size 10, offset 8 and count
  // 0xFFFFFFFF, only 2 bytes are left and the answer is false.
  bool has(DWORD offset, DWORD count) const { return offset <= size && count <= size - offset; }
  // Neither this nor u16 and type check bounds; callers must ask has() or table() first.
  DWORD u32(DWORD offset) const {
    return DWORD(at[offset]) << 24 | DWORD(at[offset + 1]) << 16 | DWORD(at[offset + 2]) << 8 | at[offset + 3];
  }
  WORD u16(DWORD offset) const { return WORD(at[offset] << 8 | at[offset + 1]); }
  DWORD type(DWORD offset) const { return VL_FOURCC(at[offset], at[offset + 1], at[offset + 2], at[offset + 3]); }
};

// Calls visit(type, body) for each atom of `span`; false when one runs
// past it or `visit` refuses.
template <class Visit>
bool eachAtom(Span span, Visit &&visit) {
  DWORD at = 0;
  while (at < span.size) {
    if (!span.has(at, 8)) return false;
    DWORD size = span.u32(at);
    if (size == 0) size = span.size - at;  // to the end
    // A size under 8 would make the body size wrap below zero, and a size past the span would let
    // the body reach outside it.
    if (size < 8 || !span.has(at, size)) return false;
    if (!visit(span.type(at + 4), Span{span.at + at + 8, size - 8})) return false;
    at += size;
  }
  return true;
}

// A full atom's tables: version and flags, then a 32-bit count and rows of
// `rowBytes`; false when the rows would not fit.
bool table(Span body, DWORD rowBytes, DWORD headBytes, DWORD *count) {
  if (!body.has(0, headBytes + 4)) return false;
  *count = body.u32(headBytes);
  // Dividing the space left avoids the overflow that count times rowBytes could give. A 24-byte
  // body with a 4-byte head and 8-byte rows has room for (24 - 4 - 4) / 8 = 2 rows. The rows start
  // at headBytes + 4.
  return *count <= (body.size - headBytes - 4) / rowBytes;
}

struct TrackTables {
  std::vector<std::pair<DWORD, DWORD>> times;  // (count, delta)
  // One size per sample; when uniformSize is non-zero it holds a single element instead, the
  // sample count.
  std::vector<DWORD> sizes;
  DWORD uniformSize = 0;
  std::vector<DWORD> chunkOffsets;
  std::vector<DWORD> chunkRuns;  // stsc: first chunk, samples per chunk, pairs
  bool rawEntry = false;
  bool sawStts = false, sawStsz = false, sawStco = false;
};

bool readSampleDescriptions(Span body, TrackTables *t) {
  DWORD count;
  if (!table(body, 16, 4, &count) || count != 1) return false;
  // Skips version, flags and the entry count. The entry starts with its own size and type,
  // followed by 78 bytes of video fields, the depth being 74 bytes into those.
  Span entry{body.at + 8, body.size - 8};
  if (!entry.has(0, 8 + 78)) return false;
  // format "raw ", 24 bits deep
  t->rawEntry = entry.type(4) == fourcc("raw ") && entry.u16(8 + 74) == 24;
  // A refusal here passes up through every eachAtom, so a track in another format fails the whole
  // movie and is not merely skipped.
  return t->rawEntry;
}

bool readSampleTable(Span stbl, TrackTables *t) {
  return eachAtom(stbl, [&](DWORD type, Span body) {
    DWORD count;
    if (type == fourcc("stsd")) return readSampleDescriptions(body, t);
    if (type == fourcc("stts")) {
      if (!table(body, 8, 4, &count)) return false;
      for (DWORD i = 0; i < count; ++i) t->times.push_back({body.u32(8 + 8 * i), body.u32(12 + 8 * i)});
      t->sawStts = true;
      return true;
    }
    if (type == fourcc("stsz")) {
      if (!body.has(0, 12)) return false;
      t->uniformSize = body.u32(4);
      count = body.u32(8);
      if (t->uniformSize == 0) {
        if (count > (body.size - 12) / 4) return false;
        for (DWORD i = 0; i < count; ++i) t->sizes.push_back(body.u32(12 + 4 * i));
      } else {
        t->sizes.assign(1, count);  // the count alone, sizes uniform
      }
      t->sawStsz = true;
      return true;
    }
    if (type == fourcc("stsc")) {
      if (!table(body, 12, 4, &count)) return false;
      for (DWORD i = 0; i < count; ++i) {
        // Each 12-byte row is first chunk, samples per chunk and description number. The last is
        // left out, as there is only one description.
        t->chunkRuns.push_back(body.u32(8 + 12 * i));
        t->chunkRuns.push_back(body.u32(12 + 12 * i));
      }
      return true;
    }
    if (type == fourcc("stco")) {
      if (!table(body, 4, 4, &count)) return false;
      for (DWORD i = 0; i < count; ++i) t->chunkOffsets.push_back(body.u32(8 + 4 * i));
      t->sawStco = true;
      return true;
    }
    return true;
  });
}

// Lays the tables out as samples, each checked against the file.
LONG buildSamples(const TrackTables &t, DWORD fileSize, VlTrack *track) {
  // "stsc" is not required: without it each chunk holds one sample.
  if (!t.rawEntry || !t.sawStts || !t.sawStsz || !t.sawStco) return VLERR_BAD_MOVIE;
  const DWORD count = t.uniformSize != 0 ? t.sizes[0] : DWORD(t.sizes.size());
  uint64_t timed = 0;
  for (auto [n, delta] : t.times) timed += n;
  // The "stts" counts must add up to the "stsz" count. The timing loop below relies on it to fill
  // every sample and never index past the end.
  if (timed != count || count > fileSize) return VLERR_BAD_MOVIE;  // a frame takes bytes
  const uint64_t frameBytes = uint64_t(track->width) * track->height * 3;
  track->samples.resize(count);
  DWORD index = 0;
  uint64_t time = 0;
  for (auto [n, delta] : t.times)
    for (DWORD i = 0; i < n; ++i, ++index) {
      if (time + delta > 0xFFFFFFFFu) return VLERR_BAD_MOVIE;
      track->samples[index].time = DWORD(time);
      track->samples[index].duration = delta;
      time += delta;
    }
  // A media duration shorter than its samples is raised to their end: a header of 100 with samples
  // summing to 120 gives 120. A longer one is kept.
  track->mediaDuration = std::max<DWORD>(track->mediaDuration, DWORD(time));
  // Chunks: a run of stsc gives samples per chunk from its first chunk on
  // (one sample per chunk without a table).
  index = 0;
  for (DWORD chunk = 0; chunk < t.chunkOffsets.size() && index < count; ++chunk) {
    DWORD perChunk = 1;
    // First chunks count from 1 while `chunk` counts from 0. The last row that has started wins,
    // so rows (1, 3) and (4, 2) give three samples in each of chunks 1 to 3 and two from chunk 4
    // on.
    for (size_t r = 0; r + 1 < t.chunkRuns.size(); r += 2)
      if (t.chunkRuns[r] <= chunk + 1) perChunk = t.chunkRuns[r + 1];
    uint64_t at = t.chunkOffsets[chunk];
    if (chunk > 0 && t.chunkOffsets[chunk] < t.chunkOffsets[chunk - 1]) return VLERR_BAD_MOVIE;
    for (DWORD k = 0; k < perChunk && index < count; ++k, ++index) {
      const DWORD size = t.uniformSize != 0 ? t.uniformSize : t.sizes[index];
      // Frames have no row padding in the file: a 10 by 2 frame must be exactly 60 bytes.
      // vl_ReadFrame indexes the bytes by width and height and depends on this check.
      if (size != frameBytes || at + size > 0xFFFFFFFFu) return VLERR_BAD_MOVIE;
      track->samples[index].offset = DWORD(at);
      track->samples[index].size = size;
      at += size;
    }
  }
  // Chunks that run out before the samples make the movie bad; chunks left over are ignored.
  return index == count ? VLERR_NONE : VLERR_BAD_MOVIE;
}

LONG readTrack(Span trak, DWORD fileSize, VlTrack *track) {
  // The tables are gathered during the walk and laid out only after it, so "tkhd" may come after
  // "mdia" even though the frame size is needed to check the samples.
  TrackTables tables;
  bool ok = eachAtom(trak, [&](DWORD type, Span body) {
    if (type == fourcc("tkhd")) {
      if (!body.has(0, 84)) return false;
      // Width and height are 16.16 fixed point, of which the whole part is kept: 0x01400000 is
      // 320.
      track->width = WORD(body.u32(76) >> 16);
      track->height = WORD(body.u32(80) >> 16);
      return true;
    }
    if (type != fourcc("mdia")) return true;
    return eachAtom(body, [&](DWORD type2, Span body2) {
      if (type2 == fourcc("mdhd")) {
        if (!body2.has(0, 24)) return false;
        track->mediaScale = body2.u32(12);
        track->mediaDuration = body2.u32(16);
        return track->mediaScale != 0;
      }
      if (type2 != fourcc("minf")) return true;
      return eachAtom(body2, [&](DWORD type3, Span body3) {
        return type3 != fourcc("stbl") || readSampleTable(body3, &tables);
      });
    });
  });
  if (!ok || track->mediaScale == 0 || track->width == 0 || track->height == 0) return VLERR_BAD_MOVIE;
  return buildSamples(tables, fileSize, track);
}

LONG readMovieAtom(Span moov, DWORD fileSize, VlMovieFile *movie) {
  bool sawHeader = false;
  // Carries the track's own error out of the visitor, which can only answer false.
  LONG error = VLERR_NONE;
  bool ok = eachAtom(moov, [&](DWORD type, Span body) {
    if (type == fourcc("mvhd")) {
      if (!body.has(0, 20)) return false;
      movie->scale = body.u32(12);
      movie->duration = body.u32(16);
      sawHeader = movie->scale != 0;
      return sawHeader;
    }
    if (type == fourcc("trak")) {
      VlTrack track;
      error = readTrack(body, fileSize, &track);
      if (error != VLERR_NONE) return false;
      movie->tracks.push_back(std::move(track));
      return true;
    }
    if (type == fourcc("udta"))
      return eachAtom(body, [&](DWORD item, Span data) {
        movie->userData.push_back({item, std::string(reinterpret_cast<const char *>(data.at), data.size)});
        return true;
      });
    return true;
  });
  if (!ok || !sawHeader) return error != VLERR_NONE ? error : VLERR_BAD_MOVIE;
  return movie->videoTrack() != nullptr ? VLERR_NONE : VLERR_BAD_MOVIE;
}

}  // namespace

long VlTrack::sampleAt(DWORD t) const {
  if (samples.empty()) return -1;
  // The search ends at the first sample that starts after t, and the one before it is playing.
  // With starts 0, 10 and 20, t = 15 ends at index 2 and answers 1, and t = 99 answers 2. It needs
  // starts in ascending order, which buildSamples ensures by summing durations.
  size_t low = 0, high = samples.size();  // first sample starting after t
  while (low < high) {
    size_t mid = (low + high) / 2;
    if (samples[mid].time <= t) low = mid + 1; else high = mid;
  }
  return low == 0 ? 0 : long(low - 1);
}

const VlTrack *VlMovieFile::videoTrack() const {
  for (const VlTrack &t : tracks)
    if (!t.samples.empty()) return &t;
  return nullptr;
}

LONG vl_ReadMovieFile(const VlReadFn &read, DWORD fileSize, VlMovieFile *movie) {
  *movie = VlMovieFile{};
  movie->fileSize = fileSize;
  DWORD at = 0;
  // `at` cannot pass fileSize because each atom is checked against what is left, so the
  // subtraction does not wrap. Fewer than 8 bytes at the end are ignored.
  while (fileSize - at >= 8) {
    BYTE head[16];
    if (LONG e = read(at, 8, head); e != VLERR_NONE) return e;
    Span h{head, 8};
    uint64_t size = h.u32(0);
    DWORD headBytes = 8;
    // A size of 1 means the real size is a 64-bit number after the type, making the header 16
    // bytes long.
    if (size == 1) {
      if (fileSize - at < 16) return VLERR_BAD_MOVIE;
      if (LONG e = read(at + 8, 8, head + 8); e != VLERR_NONE) return e;
      size = uint64_t(Span{head + 8, 8}.u32(0)) << 32 | Span{head + 8, 8}.u32(4);
      headBytes = 16;
    } else if (size == 0) {
      size = fileSize - at;
    }
    if (size < headBytes || size > fileSize - at) return VLERR_BAD_MOVIE;
    if (h.type(4) == fourcc("moov")) {
      // Only the body of "moov" is read into memory; other atoms, frame data included, are passed
      // over by their size. The first "moov" decides the result and ends the walk.
      std::vector<BYTE> body(size - headBytes);
      if (LONG e = read(at + headBytes, DWORD(body.size()), body.data()); e != VLERR_NONE) return e;
      return readMovieAtom(Span{body.data(), DWORD(body.size())}, fileSize, movie);
    }
    at += DWORD(size);
  }
  return VLERR_BAD_MOVIE;
}
