// Frames per second of the gallery movie played on a 550 x 400 stage at
// every surface depth, aliased and anti-aliased, redrawing what each frame
// dirtied or the whole stage (reported only; never run by CTest).  Compare
// each depth's rate with the 32-bit one of the same kind.
#include <benchmark/benchmark.h>

#include "gallery_fixture.h"
#include "movie_fixture.h"

namespace {

using namespace vp;

struct Format {
  uint16_t bits;
  uint16_t depthCode;
};
constexpr Format kFormats[] = {{1, 0xFFFF}, {4, 0xFFFF},  {8, 0xFFFF}, {16, kDepth555},
                               {16, kDepth565}, {24, 0xFFFF}, {32, 0xFFFF}};

const zrv::ByteVector &Gallery() {
  static const zrv::ByteVector bytes = [] {
    vpgallery::Options o;
    o.width = 550;
    o.height = 400;
    o.frames = 24;
    return vpgallery::GalleryMovie(o).bytes();
  }();
  return bytes;
}

// Arguments: the format's index, anti-aliasing, the whole stage each frame.
void GalleryFrames(benchmark::State &state) {
  const Format &f = kFormats[state.range(0)];
  bool antialias = state.range(1) != 0, whole = state.range(2) != 0;
  vprender::MovieStage stage;
  stage.Load(Gallery());
  if (!stage.Show(f.bits, 550, 400, antialias, kScaleShowAll, f.depthCode)) {
    state.SkipWithError("no surface");
    return;
  }
  stage.GotoFrame(0);
  stage.Render();
  for (auto _ : state) {
    stage.Tick();
    if (whole) InvalidateAll(stage.list());
    stage.Render();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::to_string(f.bits) + (f.depthCode == kDepth565 ? " bits 5-6-5" : " bits") +
                 (antialias ? ", anti-aliased" : "") + (whole ? ", whole stage" : ""));
}
BENCHMARK(GalleryFrames)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
