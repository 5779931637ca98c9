/*
 * vlmovie.h: the runtime's movie file, read into a movie's description.
 *
 * A movie file is a run of big-endian atoms (32-bit size, four-character
 * type, body), the box layout of the ISO base media file format cut to
 * what the runtime plays: "moov" holds "mvhd" (time scale, duration),
 * "trak" atoms (each "tkhd" with the frame size, "mdia" with "mdhd" for the
 * media's time scale and "minf"/"stbl" with the sample table: "stsd" one
 * "raw " entry of 24-bit depth, "stts" times, "stsz" sizes, "stsc" samples
 * per chunk, "stco" chunk offsets) and "udta" user data items (type, body).
 * Samples are uncompressed frames, rows top-down of R, G, B bytes, and may
 * lie before or after "moov".  Anything else is skipped.
 *
 * Reading checks every size against its atom and the file, so a file that
 * lies answers VLERR_BAD_MOVIE and never reads out of bounds: every sample
 * must be a whole frame within 32-bit offsets, the tables must agree on
 * the sample count, and time scales must be non-zero.  A sample may lie
 * past the end of the file, which is still arriving: reading that frame
 * fails until its bytes are there.
 */
#ifndef VLMOVIE_H
#define VLMOVIE_H

#include "vlim/vlim.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads `size` bytes at `offset` of the movie's data; 0 or an error.
using VlReadFn = std::function<LONG(DWORD offset, DWORD size, void *into)>;

struct VlSample {
  DWORD time;      // start in media time
  DWORD duration;  // in media time
  DWORD offset;    // in the file
  DWORD size;
};

struct VlTrack {
  DWORD mediaScale = 0;
  DWORD mediaDuration = 0;
  WORD width = 0, height = 0;  // of every frame
  std::vector<VlSample> samples;

  // The sample playing at media time t (the last one at or past the end);
  // -1 for a track without samples.
  long sampleAt(DWORD t) const;
};

struct VlUserItem {
  DWORD type;  // four-character code in memory order
  std::string body;
};

struct VlMovieFile {
  DWORD scale = 0;
  DWORD duration = 0;
  DWORD fileSize = 0;
  std::vector<VlTrack> tracks;
  std::vector<VlUserItem> userData;

  // The first track with frames, or null.
  const VlTrack *videoTrack() const;
};

// Reads the description of a movie of `fileSize` bytes; 0 or an error.
LONG vl_ReadMovieFile(const VlReadFn &read, DWORD fileSize, VlMovieFile *movie);

#endif
