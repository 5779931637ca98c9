// moviefuzz_fixture.cpp: the runs of the movie and ADPCM fuzz targets.
#include "moviefuzz.h"

#include <algorithm>
#include <vector>

#include "vpadpcm.h"
#include "vpmovie.h"

namespace {

using namespace vp;

// Drives the movie loader and the ADPCM decoder with raw bytes and sums up what they reached.
// movie_Run loads, plays, jumps, refills the sound and runs the sprites on one MoviePlayer, so
// each step starts from the state the last one left. The hooks hand out the address of this
// variable as the sound channel, so no device is needed.
int gChannel;  // the streamed sound's stand-in channel

MovieHooks FuzzHooks() {
  MovieHooks h{};
  h.openStream = [](void *, Timeline &) { return reinterpret_cast<StreamChannel *>(&gChannel); };
  h.streamFrame = [](void *, StreamChannel *) { return int32_t{-1}; };
  return h;
}

int CountCharacters(const MoviePlayer &m) {
  int n = 0;
  for (const Character *c : m.buckets) {
    for (; c != nullptr; c = c->next) ++n;
  }
  return n;
}

int RunSprites(MoviePlayer &m) {
  int frames = 0;
  std::vector<const Character *> sprites;
  for (const Character *c : m.buckets) {
    for (; c != nullptr; c = c->next) {
      if (c->kind == kCharacterSprite) sprites.push_back(c);
    }
  }
  for (const Character *sprite : sprites) {
    Timeline t;
    InitTimeline(t);
    StartSpriteTimeline(t, m, *sprite, 1, nullptr);
    SeekFrame(t, 0x7FFF, false);
    // Frames count from 0, so stopping on frame 4 adds 5; a timeline that never reached a frame
    // adds nothing.
    frames += std::max<int>(t.currentFrame + 1, 0);
    FindLabel(t, "a");
    ReleaseTimeline(t);
  }
  return frames;
}

}  // namespace

MovieRun movie_Run(const uint8_t *data, size_t size, uint32_t chunkSeed, int16_t jump) {
  std::vector<uint8_t> copy(data, data + size);
  MovieHooks hooks = FuzzHooks();
  MoviePlayer m;
  InitMovie(m, &hooks);
  uint32_t state = chunkSeed;
  for (size_t at = 0; at < size;) {
    size_t piece = size - at;
    if (chunkSeed != 0) {
      // The top byte makes a piece of 1 to 256 bytes, so the loop always moves on, and the same
      // seed gives the same cuts.
      state = state * 1664525u + 1013904223u;
      piece = std::min<size_t>(piece, 1 + (state >> 24));
    }
    LoadData(m, copy.data() + at, static_cast<int32_t>(piece));
    at += piece;
  }
  MovieRun run{};
  m.loop = false;
  TimelinePlay(m, false);
  // 0x7FFF is the highest frame an int16_t can ask for, so this plays as far as the frames go. The
  // result is read before the jumps below change it.
  SeekFrame(m, 0x7FFF, false);
  run.lastFrame = m.currentFrame;
  SeekFrame(m, jump, true);
  SeekFrame(m, 0, true);
  FindLabel(m, "frame");
  m.stopped = false;
  // The limit of 64 ends the loop even if the stream never runs dry.
  for (int i = 0; i < 64 && StreamRefill(m); ++i) ++run.refills;
  run.spriteFrames = RunSprites(m);
  run.error = m.error;
  run.framesLoaded = m.framesLoaded;
  run.characters = CountCharacters(m);
  DestroyMovie(m);
  return run;
}

void movie_FuzzOne(const uint8_t *data, size_t size) {
  // A last byte of 0 loads everything at once. The jump is a single byte, so it is 0 to 255 and
  // never negative.
  uint32_t seed = size >= 1 ? data[size - 1] : 0;
  int16_t jump = size >= 2 ? data[size - 2] : 0;
  movie_Run(data, size, seed, jump);
}

int64_t adpcm_FuzzOne(const uint8_t *data, size_t size) {
  if (size < 5) return 0;
  uint8_t format = data[0];
  // Low byte first: 0x10, 0x02 is 16 + 512 = 528 frames.
  int32_t frames = data[1] | data[2] << 8;
  int32_t skip = data[3] | data[4] << 8;
  std::vector<uint8_t> copy(data + 5, data + size);
  AdpcmDecoder d;
  InitAdpcmDecoder(d, format, copy.data(), copy.data() + copy.size());
  SkipAdpcm(d, skip);
  // Room for two samples a frame covers stereo; entries left unwritten are 0 and do not change the
  // sum.
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  DecodeAdpcm(d, frames, out.data());
  int64_t sum = 0;
  for (int16_t s : out) sum += s;
  return sum;
}
