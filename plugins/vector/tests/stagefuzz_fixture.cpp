// stagefuzz_fixture.cpp: the run of the stage fuzz target.
#include "stagefuzz.h"

#include <vector>

#include "movie_fixture.h"

namespace {

using namespace vp;

// Plays fuzz bytes as a movie on a small stage and chains every picture into one hash. The result
// of loading is not checked, so a movie that fails to load is still shown and drawn. Going back to
// frame 0 and then to the middle exercises jumps after the forward play.
constexpr uint16_t kWidth = 48, kHeight = 32;
constexpr int kMaxFrames = 40;

struct Format {
  uint16_t bits;
  uint16_t depthCode;
};
constexpr Format kFormats[8] = {{1, 0xFFFF},      {4, 0xFFFF},  {8, 0xFFFF},  {16, kDepth555},
                                {16, kDepth565},  {24, 0xFFFF}, {32, 0xFFFF}, {32, 0xFFFF}};

// FNV-1a over whole rows, any padding included; a surface that cannot be locked leaves the hash
// unchanged.
uint32_t Hash(uint32_t h, Surface &s) {
  if (!SurfaceLock(s)) return h;
  for (uint16_t y = 0; y < s.height; ++y) {
    const uint8_t *row = s.bits + static_cast<int32_t>(y) * s.rowBytes;
    for (int16_t i = 0; i < s.rowBytes; ++i) h = (h ^ row[i]) * 16777619u;
  }
  SurfaceUnlock(s);
  return h;
}

}  // namespace

uint32_t stage_FuzzOne(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  uint8_t flags = data[0];
  std::vector<uint8_t> movie(data + 1, data + size);
  vprender::MovieStage stage;
  stage.Load(movie, (flags & 0x10) ? 7 : 0);
  const Format &f = kFormats[flags & 7];
  if (!stage.Show(f.bits, kWidth, kHeight, (flags & 0x08) != 0, kScaleShowAll, f.depthCode))
    return 0;
  uint32_t h = 2166136261u;
  stage.GotoFrame(0);
  stage.Render();
  h = Hash(h, stage.surface());
  // The cap bounds the run whatever frame count the movie claims; frame 0 is already drawn, so
  // ticking starts at 1.
  int frames = stage.movie().frameCount < kMaxFrames ? stage.movie().frameCount : kMaxFrames;
  for (int i = 1; i < frames; ++i) {
    stage.Tick();
    stage.Render();
    h = Hash(h, stage.surface());
  }
  stage.GotoFrame(0);
  stage.Render();
  h = Hash(h, stage.surface());
  stage.GotoFrame(static_cast<int16_t>(frames / 2));
  stage.Render();
  return Hash(h, stage.surface());
}
