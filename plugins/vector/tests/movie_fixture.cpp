// movie_fixture.cpp: a movie drawn by the display list into a surface.
#include "movie_fixture.h"

#include <algorithm>
#include <vector>

#include "render_fixture.h"
#include "vpbitmap.h"

namespace vprender {

using namespace vp;

// Ties a display list, a movie and a surface together so that a movie can be drawn without a
// window. The list and the hooks are set up before the movie, which is given the hooks and then
// joins the list as a timeline. After that the order is Load, Show, GotoFrame or Tick, and Render:
// Show fits the view to the frame size the loaded movie holds, and Render needs the surface Show
// made. RenderMovieFrame runs this whole path once.
MovieStage::MovieStage() {
  InitDisplayList(list_);
  SetDisplayListHooks(hooks_);
  SetBitmapHooks(hooks_);
  list_.hooks.bitmapImage = BitmapImageHook;
  InitMovie(movie_, &hooks_);
  AddTimeline(movie_, list_);
}

MovieStage::~MovieStage() {
  DestroyMovie(movie_);
  DestroyDisplayList(list_);
  if (haveSurface_) SurfaceFree(surface_);
}

int MovieStage::Load(const std::vector<uint8_t> &bytes, size_t piece) {
  for (size_t at = 0; at < bytes.size();) {
    // Never 0 while bytes remain, so the loop ends: 10 bytes in pieces of 4 go in as 4, 4 and 2.
    size_t n = piece == 0 ? bytes.size() - at : std::min(piece, bytes.size() - at);
    LoadData(movie_, bytes.data() + at, static_cast<int32_t>(n));
    at += n;
  }
  return movie_.error;
}

bool MovieStage::Show(uint16_t bitsPerPixel, uint16_t width, uint16_t height, bool antialias,
                      uint16_t mode, uint16_t depthCode) {
  // The list lets go of the old surface before it is freed. The flag is cleared at once, so a
  // failed MakeSurface below does not make the destructor free it again.
  if (haveSurface_) {
    SetSurface(nullptr, list_);
    SurfaceFree(surface_);
    haveSurface_ = false;
  }
  if (!MakeSurface(bitsPerPixel, width, height, {0, 0, 0, 255}, surface_, depthCode)) return false;
  haveSurface_ = true;
  SetSurface(&surface_, list_);
  SetViewTransform(movie_.frame, {0, width, 0, height}, antialias, mode, list_);
  return true;
}

int MovieStage::GotoFrame(int16_t n) { return SeekFrame(movie_, n, true); }

void MovieStage::Tick() {
  // Advancing a frame can take timelines off the list, so the walk uses a copy. Each pointer is
  // looked up in the live list before it is followed, and timelines added during a tick wait for
  // the next one.
  std::vector<Timeline *> timelines;
  for (Timeline *t = list_.timelines; t != nullptr; t = t->nextTimeline) timelines.push_back(t);
  // Timelines removed by an earlier one's frame are no longer listed.
  for (Timeline *t : timelines) {
    bool listed = false;
    for (Timeline *u = list_.timelines; u != nullptr && !listed; u = u->nextTimeline)
      listed = u == t;
    if (listed) AdvanceFrame(*t);
  }
}

void MovieStage::Render() { RedrawDirty(list_); }

bool MovieStage::SavePNG(const std::string &path) {
  return haveSurface_ && SaveSurfacePNG(surface_, path);
}

int RenderMovieFrame(const std::vector<uint8_t> &movie, int16_t frame, uint16_t bitsPerPixel,
                     uint16_t width, uint16_t height, bool antialias, const std::string &png,
                     uint16_t depthCode) {
  MovieStage stage;
  int error = stage.Load(movie);
  if (error != 0) return error;
  if (!stage.Show(bitsPerPixel, width, height, antialias, kScaleShowAll, depthCode)) return 1;
  error = stage.GotoFrame(frame);
  if (error < 0) return error;
  stage.Render();
  return stage.SavePNG(png) ? 0 : 1;
}

}  // namespace vprender
